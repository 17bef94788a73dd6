// The clock device MIDI is stamped with: the raw monotonic clock in nanoseconds, which a JACK server's times use.
#pragma once

#include <cstdint>
#include <ctime>

namespace iplugin
{

inline int64_t AppMidiClockNs()
{
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_RAW, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace iplugin
