// Waiting in a test for something another thread or process does: a bounded poll, so a run that goes wrong fails
// instead of hanging, and one on a busy machine takes the time it needs instead of a fixed guess.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport
{

// Calls ready every few milliseconds until it answers true or seconds pass; true when it did.
template <class F> bool PollFor(double seconds, F&& ready, double step = 0.02)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!ready())
  {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::duration<double>(step));
  }
  return true;
}

} // namespace testsupport
