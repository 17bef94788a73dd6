// Framework timers on the platform layer's main-loop timer.
#include "IPlugin/APP/IPluginAPPTimer.h"

#include "IPlugin/IPluginTimer.h"
#include "platform/Timer.h"

namespace iplugin
{

namespace
{

class Timer_mainLoop final : public Timer
{
public:
  // The callback is shared with the platform timer's own copy, which lives until a firing returns, so the
  // callback may delete this timer.
  Timer_mainLoop(ITimerFunction callback, unsigned intervalMs)
      : mTimer([this, shared = std::make_shared<ITimerFunction>(std::move(callback))] { (*shared)(*this); }, intervalMs)
  {
  }
  void Stop() override { mTimer.Stop(); }
  bool IsRunning() const override { return mTimer.IsRunning(); }

private:
  platform::Timer mTimer;
};

std::unique_ptr<Timer> MakeMainLoopTimer(Timer::ITimerFunction callback, unsigned intervalMs)
{
  return std::make_unique<Timer_mainLoop>(std::move(callback), intervalMs);
}

} // namespace

void UseMainLoopTimers()
{
  Timer::SetMaker(&MakeMainLoopTimer);
}

} // namespace iplugin
