// platform::Timer: a repeating callback on the main loop of the process (main thread only).
#pragma once

#include <functional>

namespace platform
{

// Fires on the default main context, so it keeps firing inside nested loops, menus and modal dialogs.
// The first firing comes on the first pass of the main loop after construction (or, with firstAfterInterval,
// intervalMs after it), then one every intervalMs. Create it on the main thread; it may be stopped or destroyed
// from inside its own callback, and from another thread (the callback then runs at most once more, already
// under way on the main thread).
class Timer
{
public:
  Timer(std::function<void()> callback, unsigned intervalMs, bool firstAfterInterval = false);
  ~Timer();

  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // After Stop the callback never runs again; a second Stop does nothing.
  void Stop();
  bool IsRunning() const { return mSourceId != 0; }
  unsigned IntervalMs() const { return mIntervalMs; }

private:
  unsigned mSourceId = 0; // id of the main-loop source, 0 once stopped
  unsigned mIntervalMs;
};

} // namespace platform
