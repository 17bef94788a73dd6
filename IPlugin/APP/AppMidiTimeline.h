// Where device MIDI falls in the audio buffers: a message plays one buffer period after it arrived, at the frame
// its arrival time gives, so notes keep the spacing they were played with whatever their place in the period.
#pragma once

#include <cmath>
#include <cstdint>

namespace iplugin
{

// Audio thread only. Each buffer plays what arrived during the period before its callback ran. The callback's
// own time wavers with the scheduler, so the timeline follows a smoothed estimate of it.
class AppMidiTimeline
{
public:
  // At the start of each buffer: when the callback ran (the clock of AppMidiClockNs), the buffer's frames and the
  // stream's rate. exact: nowNs is the buffer's own time (a sound server's cycle clock), taken as it is.
  void StartBuffer(int64_t nowNs, unsigned nFrames, double sampleRate, bool exact = false)
  {
    const int64_t period = int64_t(double(nFrames) * 1e9 / sampleRate);
    const int64_t predicted = mBufferNs + mPeriodNs;
    const int64_t error = nowNs - predicted;
    // The first buffer, or a stream that stalled or changed its period, starts the estimate anew.
    if (exact || !mStarted || period != mPeriodNs || error > period || error < -period)
      mBufferNs = nowNs;
    else
      mBufferNs = predicted + error / kSmoothing;
    mPeriodNs = period;
    mRate = sampleRate;
    mStarted = true;
  }

  // The frame of the current buffer for a message that arrived at timeNs; below 0 for one that is late (it plays
  // at once), at or past the buffer's end for one that belongs to a later buffer.
  int64_t FrameOf(int64_t timeNs) const
  {
    return int64_t(std::floor(double(timeNs - (mBufferNs - mPeriodNs)) * mRate / 1e9));
  }

  // A new stream: the next buffer starts the estimate.
  void Reset() { mStarted = false; }

private:
  static constexpr int64_t kSmoothing = 16; // a callback's lateness moves the estimate by this fraction

  bool mStarted = false;
  int64_t mBufferNs = 0; // the smoothed time of the current buffer's callback
  int64_t mPeriodNs = 0;
  double mRate = 48000.0;
};

} // namespace iplugin
