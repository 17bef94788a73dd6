// ControlRampProcessor: moves one voice control ramp toward a target over a number of samples, a sub-block at a time.
#pragma once

#include "IPlugin/Extras/Synth/SynthVoice.h"

#include <bit>
#include <cstdint>

namespace iplugin
{

// Audio thread only. The allocator aims it with SetTarget and advances it once per sub-block with Process.
struct ControlRampProcessor
{
  ControlRamp* mRamp = nullptr;
  double mTarget = 0.0;
  double mStep = 0.0; // value per sample
  int32_t mTransitionSamples = 0;
  int32_t mSamplesRemaining = 0;
  int32_t mStartOffset = 0; // sample offset inside the sub-block where the ramp starts

  // Ramps from the ramp's current end value to target over max(samples, 1) samples, starting at offset.
  void SetTarget(double target, int samples, int offset)
  {
    const int n = samples > 1 ? samples : 1;
    mTarget = target;
    mTransitionSamples = n;
    mSamplesRemaining = n;
    mStep = (target - mRamp->mEndValue) / n;
    mStartOffset = offset > 0 ? offset : 0;
  }

  // Jumps to value at once: this sub-block and the following ones read value throughout.
  void Snap(double value)
  {
    mTarget = value;
    mStep = 0.0;
    mSamplesRemaining = 0;
    mStartOffset = 0;
    mRamp->mStartValue = mRamp->mEndValue = value;
    mRamp->mTransitionStart = mRamp->mTransitionEnd = 0;
  }

  // Settled, with its start at its end to the bit: advancing it over a sub-block would change nothing.
  bool AtRest() const
  {
    return mSamplesRemaining <= 0 &&
           std::bit_cast<uint64_t>(mRamp->mStartValue) == std::bit_cast<uint64_t>(mRamp->mEndValue);
  }

  // Advances the ramp over one sub-block of n samples.
  void Process(int n)
  {
    ControlRamp& r = *mRamp;
    r.mStartValue = r.mEndValue;
    if (mSamplesRemaining <= 0) return;
    // A ramp that starts in this sub-block runs from its offset; one that continues runs from 0. A ramp no longer
    // than the sub-block reaches its target here, even when it started late in it.
    const int from = mSamplesRemaining == mTransitionSamples ? mStartOffset : 0;
    if (mSamplesRemaining > n)
    {
      const int span = n > from ? n - from : 0;
      r.mEndValue += span * mStep;
      r.mTransitionStart = from;
      r.mTransitionEnd = n;
      mSamplesRemaining -= span;
    }
    else
    {
      r.mEndValue = mTarget;
      r.mTransitionStart = from;
      r.mTransitionEnd = from + mSamplesRemaining;
      mSamplesRemaining = 0;
    }
    // A ramp aimed at the very end of a sub-block starts moving with the next one instead of waiting for ever.
    mStartOffset = 0;
  }
};

} // namespace iplugin
