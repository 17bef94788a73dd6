// Timer creation through the maker the main loop's owner installed.
#include "IPlugin/IPluginTimer.h"

#include <atomic>

namespace iplugin
{

namespace
{

// Running until stopped, never firing: the timer of a process whose main loop does not run timers.
class Timer_idle final : public Timer
{
public:
  void Stop() override { mRunning = false; }
  bool IsRunning() const override { return mRunning; }

private:
  bool mRunning = true;
};

std::atomic<Timer::Maker> gMaker{nullptr};

} // namespace

std::unique_ptr<Timer> Timer::Create(ITimerFunction callback, unsigned intervalMs)
{
  if (Maker maker = gMaker.load()) return maker(std::move(callback), intervalMs);
  return std::make_unique<Timer_idle>();
}

void Timer::SetMaker(Maker maker)
{
  gMaker.store(maker);
}

} // namespace iplugin
