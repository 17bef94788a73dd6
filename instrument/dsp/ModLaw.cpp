// The modulation laws and the level range rule.
#include "instrument/dsp/ModLaw.h"

#include <algorithm>
#include <cmath>

namespace
{
// Value of a previous-block buffer at index, or fallback when the buffer is missing or too short.
template <typename T> T BlockValue(const double* buffer, int32_t length, int32_t index, T fallback)
{
  return (buffer && index >= 0 && index < length) ? static_cast<T>(buffer[index]) : fallback;
}
} // namespace

template <typename T> T ApplyModLaw(int law, T x, const ModLawCtx& ctx)
{
  const Ardelon4MatrixState* s = ctx.mState;
  // Laws that index an array are tested as ranges first, since the law number minus the range's
  // first law is the array index. The Speed envelope sits just past this range because it has a
  // fallback when there are no levels; here a null array gives 0.
  if (law >= kModLawEnv1 && law < kModLawSpeedEnv) return ctx.mEnvLevels ? x * ctx.mEnvLevels[law - kModLawEnv1] : 0;
  if (law >= kModLawOsc1 && law < kModLawMPeak)
  {
    if (!ctx.mHasVoice || !ctx.mOscOutL || !ctx.mOscOutR) return 0;
    const int k = law - kModLawOsc1;
    return x * 0.5 * (ctx.mOscOutL[k] + ctx.mOscOutR[k]);
  }
  switch (law)
  {
  case kModLawSpeedEnv:
    return (ctx.mHasVoice && ctx.mEnvLevels) ? x * ctx.mEnvLevels[kModLawSpeedEnv - kModLawEnv1]
                                             : x * ctx.mSpeedEnvValue;
  case kModLawMPeak:
    if (!s) return 0;
    return x * 0.5 *
           (BlockValue<T>(s->mSumL, s->mSumLen, ctx.mIndex, 0) + BlockValue<T>(s->mSumR, s->mSumLen, ctx.mIndex, 0));
  case kModLawDetector:
    return s ? x * BlockValue<T>(s->mDetector, s->mCompLen, ctx.mIndex, 0) : 0;
  case kModLawCompGain:
    if (!ctx.mHasVoice) return x * ctx.mCompGain;
    // The fallback is 1, not the 0 used for the other buffers: a gain with no value must leave x
    // as it is.
    return s ? x * BlockValue<T>(s->mCompGain, s->mCompLen, ctx.mIndex, 1) : x;
  case kModLawResonator:
    return s ? x * BlockValue<T>(s->mResoLevel, s->mResoLen, ctx.mIndex, 0) : 0;
  case kModLawRandom:
    return ctx.mHasVoice ? x * ctx.mRandom : 0;
  default: // plain, and any law number past the table
    return x;
  }
}

// The template's body is in this file, so other files can link only to the instances listed here;
// a second T needs its own line.
template double ApplyModLaw<double>(int law, double x, const ModLawCtx& ctx);

double ApplyModRange(double level, double mod, double rangePercent)
{
  const double half = std::max(0.0, std::fabs(rangePercent) / 100.0) / 2.0;
  const double magnitude = std::fabs(level);
  // Each edge is clamped by itself, so a window near a limit shrinks instead of shifting. Level
  // -0.9 with range 40 has half 0.2 and runs from 0.7 to 1; mod 0.25 gives 0.775, returned as
  // -0.775.
  const double lo = std::max(magnitude - half, 0.0);
  const double hi = std::min(magnitude + half, 1.0);
  const double out = lo + (hi - lo) * (rangePercent < 0.0 ? 1.0 - mod : mod);
  return level < 0.0 ? -out : out;
}
