// Timer: the framework's repeating main-thread timer (the 20 ms tick of the plug-in runs on it).
//
// The framework owns no main loop, so it does not make the timers that run on one: whoever owns the loop (the
// standalone host) installs a maker with SetMaker before any plug-in exists. Without a maker, Create gives a
// timer that is running and never fires, as a loop-backed timer behaves while no loop runs.
#pragma once

#include <functional>
#include <memory>

namespace iplugin
{

class Timer
{
public:
  using ITimerFunction = std::function<void(Timer&)>;
  using Maker = std::unique_ptr<Timer> (*)(ITimerFunction callback, unsigned intervalMs);

  // Starts a timer on the main loop: the first firing comes on the loop's next pass, then one every
  // intervalMs. Main thread only; the callback runs on the main thread.
  static std::unique_ptr<Timer> Create(ITimerFunction callback, unsigned intervalMs);
  // Installs the maker Create uses from now on (null: timers that never fire). Main thread, before any Create.
  static void SetMaker(Maker maker);

  // Destruction stops the timer.
  virtual ~Timer() = default;
  // After Stop the callback never runs again; a second Stop does nothing.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;

protected:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
};

} // namespace iplugin
