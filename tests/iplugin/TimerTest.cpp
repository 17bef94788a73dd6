// Tests of the framework's main-loop timer.
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <memory>

#include "IPlugin/APP/IPluginAPPTimer.h"
#include "IPlugin/IPluginTimer.h"

using namespace iplugin;

namespace
{

// Runs the main loop of this thread for ms milliseconds.
void RunMainLoopFor(int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
}

// Timers made by the maker the host installs, on this thread's main loop.
class MainLoopTimer : public ::testing::Test
{
protected:
  void SetUp() override { UseMainLoopTimers(); }
  void TearDown() override { Timer::SetMaker(nullptr); }
};

TEST(Timer, WithoutAMakerRunsAndNeverFires)
{
  int fired = 0;
  auto timer = Timer::Create([&](Timer&) { ++fired; }, 1);
  EXPECT_TRUE(timer->IsRunning());
  RunMainLoopFor(20);
  EXPECT_EQ(fired, 0);
  timer->Stop();
  EXPECT_FALSE(timer->IsRunning());
}

TEST_F(MainLoopTimer, FiresFirstOnTheNextLoopPassThenRepeats)
{
  int fired = 0;
  auto timer = Timer::Create([&](Timer&) { ++fired; }, 20);
  EXPECT_EQ(fired, 0); // nothing before the loop runs
  // The next firings are timed from the first one's dispatch, so the clock starts before it.
  const auto start = std::chrono::steady_clock::now();
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(fired, 1); // the first firing does not wait an interval
  // Two more firings take at least two intervals, however loaded the machine is; the deadline only bounds a hang.
  const auto deadline = start + std::chrono::seconds(10);
  while (fired < 3 && std::chrono::steady_clock::now() < deadline)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(fired, 3);
  EXPECT_GE(elapsed, std::chrono::milliseconds(38));
}

TEST_F(MainLoopTimer, StoppedTimerNoLongerFires)
{
  int fired = 0;
  auto timer = Timer::Create([&](Timer&) { ++fired; }, 5);
  RunMainLoopFor(20);
  timer->Stop();
  EXPECT_FALSE(timer->IsRunning());
  const int atStop = fired;
  RunMainLoopFor(30);
  EXPECT_EQ(fired, atStop);
  timer->Stop(); // a second stop does nothing
  timer.reset(); // destroying a stopped timer is safe
}

TEST_F(MainLoopTimer, MayBeStoppedOrDestroyedFromItsOwnCallback)
{
  int fired = 0;
  std::unique_ptr<Timer> timer;
  timer = Timer::Create(
      [&](Timer& t)
      {
        ++fired;
        EXPECT_EQ(&t, timer.get());
        timer.reset(); // ASan reports any use of the callback after this
      },
      1);
  RunMainLoopFor(20);
  EXPECT_EQ(fired, 1);
}

} // namespace
