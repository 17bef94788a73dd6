// Timer: the framework's repeating main-thread timer (the 20 ms tick of the plug-in runs on it).
#pragma once

#include <functional>
#include <memory>

namespace iplugin
{

class Timer
{
public:
  using ITimerFunction = std::function<void(Timer&)>;

  // Starts a timer on the main loop: the first firing comes on the loop's next pass, then one every
  // intervalMs. Main thread only; the callback runs on the main thread.
  static std::unique_ptr<Timer> Create(ITimerFunction callback, unsigned intervalMs);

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
