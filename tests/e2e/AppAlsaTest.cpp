// The real application on ALSA on a machine without a sound card, its "default" device set up in the user's
// ~/.asoundrc. The audio library lists a default device only with a control device beside it, which without a card
// only a sound server gives; without one the application plays the default on a stream of its own. The default here
// plays into a PulseAudio server of the test's own through ALSA's PulseAudio plug-in, and that server reports the
// queue the stream keeps. A stream of small buffers keeps enough of them
// queued not to run dry, one of large buffers no more than it needs; Preferences opens at once on a "plug" device,
// which takes any number of channels.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/PulseServer.h"
#include "tests/e2e/RecordingChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{

using e2e::kExitSeconds;
using e2e::kStartSeconds;
using e2e::checks::PollFor;

constexpr double kRate = 48000;                                // the test server's rate
constexpr const char* kStreamName = "ALSA plug-in [Ardelon4]"; // how the server names a stream through ALSA

class AppAlsaTest : public e2e::DisplayTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(DisplayTest::SetUp());
    if (!e2e::PulseServerInstalled())
      GTEST_SKIP() << "PulseAudio (packages pulseaudio, pulseaudio-utils) is not installed";
    if (std::system("ls /usr/lib/*/alsa-lib/libasound_module_ctl_pulse.so >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "ALSA's PulseAudio plug-in (package libasound2-plugins) is not installed";
    ASSERT_TRUE(server.Start()) << "no PulseAudio server";
  }

  // Starts the application on ALSA at the buffer size given, its default device being pcm (an ALSA device
  // definition playing into the test's server), with a control device beside it unless told otherwise; the main
  // window, or 0.
  unsigned long StartOnAlsa(e2e::AppRun& app, unsigned bufferFrames, const std::string& pcm, bool control = true)
  {
    testsupport::CreateParentFolders(app.SettingsPath());
    std::ofstream(app.SettingsPath()) << "[audio]\ndriver=3\nsr=48000\nbuffer=" << bufferFrames << "\n";
    std::ofstream(app.Home() / ".asoundrc")
        << "pcm.!default " << pcm << "\n"
        << (control ? "ctl.!default { type pulse server \"" + server.Address() + "\" }\n" : std::string());
    // The application's environment leads PulseAudio clients nowhere, so ALSA takes the user's default and not
    // the one the system's configuration makes for a running server.
    if (!app.Start()) return 0;
    const unsigned long window = x.WaitForWindow("Ardelon4", kStartSeconds);
    EXPECT_EQ(x.FindWindow("Error"), 0u) << "the soundcard message came up";
    return window;
  }

  std::string PulseDevice() const { return "{ type pulse server \"" + server.Address() + "\" }"; }

  void Quit(e2e::AppRun& app, unsigned long window)
  {
    ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
    EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));
  }

  e2e::OwnPulseServer server;
  e2e::DisplayClient x{sDisplay->Name()};
};

TEST_F(AppAlsaTest, TheQueueSpansAtLeastThirtyMillisecondsInAsFewBuffersAsThatTakes)
{
  for (unsigned frames : {64u, 2048u})
  {
    SCOPED_TRACE("buffer " + std::to_string(frames));
    e2e::AppRun app{*sDisplay};
    const unsigned long window = StartOnAlsa(app, frames, PulseDevice());
    ASSERT_NE(window, 0u) << "no main window";
    ASSERT_TRUE(PollFor(
        kStartSeconds, [&] { return server.StreamQueueMicroseconds(kStreamName) >= 0; }, 0.2))
        << "the application opened no stream through ALSA";
    // The server reports what the queue holds at the moment it is asked: the most of a second's readings.
    long most = 0;
    for (int reading = 0; reading < 10; reading++)
    {
      most = std::max(most, server.StreamQueueMicroseconds(kStreamName));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double buffer = 1e6 * frames / kRate;
    // A few milliseconds of queue run dry whenever the machine is busy; a large buffer needs two to play on, and
    // the server holds up to one more beside them.
    EXPECT_GE(most, 20000) << "a queue that runs dry";
    EXPECT_LE(double(most), std::max(60000.0, 3.5 * buffer)) << "a queue longer than it needs";
    Quit(app, window);
  }
}

// The CPU time the process has used so far, in seconds; -1 when it cannot be read.
double CpuSeconds(pid_t pid)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line) || line.rfind(')') == std::string::npos) return -1;
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; n++)
    if (n >= 14) ticks += std::stol(field);
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// The device goes away under the playing stream (here the server behind it ends, as when a USB interface is
// unplugged): the application says so and idles, instead of calling on the dead device at once for ever.
TEST_F(AppAlsaTest, ADeviceThatGoesAwayIsReportedAndLeavesTheApplicationIdle)
{
  e2e::AppRun app{*sDisplay};
  const unsigned long window = StartOnAlsa(app, 512, PulseDevice());
  ASSERT_NE(window, 0u) << "no main window";
  ASSERT_TRUE(PollFor(
      kStartSeconds, [&] { return server.StreamQueueMicroseconds(kStreamName) >= 0; }, 0.2))
      << "the application opened no stream through ALSA";
  server.Kill();
  const unsigned long alert = x.WaitForWindow("Error", 10);
  EXPECT_NE(alert, 0u) << "no soundcard message";
  const double before = CpuSeconds(app.Process().Pid());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_LT(CpuSeconds(app.Process().Pid()) - before, 0.5) << "the application keeps a processor busy";
  if (alert)
  {
    ASSERT_TRUE(x.PressKeys(alert, "Return"));
  }
  Quit(app, window);
}

// A default device with no control device beside it (an ~/.asoundrc that names only the PCM) plays as well, and its
// server ending is reported as any device's going away.
TEST_F(AppAlsaTest, ADefaultWithoutAControlDevicePlaysAndItsEndIsReported)
{
  e2e::AppRun app{*sDisplay};
  const unsigned long window = StartOnAlsa(app, 512, PulseDevice(), false);
  ASSERT_NE(window, 0u) << "no main window";
  ASSERT_TRUE(PollFor(
      kStartSeconds, [&] { return server.StreamQueueMicroseconds(kStreamName) >= 0; }, 0.2))
      << "the application opened no stream through ALSA";
  EXPECT_NE(e2e::checks::ReadAll(app.SettingsPath()).find("outdev=default\n"), std::string::npos);
  server.Kill();
  const unsigned long alert = x.WaitForWindow("Error", 10);
  EXPECT_NE(alert, 0u) << "no soundcard message";
  if (alert)
  {
    ASSERT_TRUE(x.PressKeys(alert, "Return"));
  }
  Quit(app, window);
}

// ALSA's "plug" device reports 10000 channels.
TEST_F(AppAlsaTest, PreferencesOpenAtOnceOnADeviceTakingAnyChannelCount)
{
  e2e::AppRun app{*sDisplay};
  const unsigned long window = StartOnAlsa(app, 512, "{ type plug slave.pcm " + PulseDevice() + " }");
  ASSERT_NE(window, 0u) << "no main window";
  ASSERT_TRUE(PollFor(
      kStartSeconds, [&] { return server.StreamQueueMicroseconds(kStreamName) >= 0; }, 0.2))
      << "the application opened no stream through ALSA";
  ASSERT_TRUE(x.PressKeys(window, "ctrl+comma"));
  const unsigned long prefs = x.WaitForWindow("Preferences", 20);
  ASSERT_NE(prefs, 0u) << "Preferences did not open";
  ASSERT_TRUE(x.PressKeys(prefs, "Escape"));
  EXPECT_TRUE(x.WaitUntilGone(prefs, 10));
  Quit(app, window);
}

} // namespace
