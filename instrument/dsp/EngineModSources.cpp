// Controller sources, source sums, the no-voice modulation laws and the engine's "needs" predicates.
#include "instrument/dsp/EngineModSources.h"

#include <algorithm>

namespace engine_mod
{
namespace
{
constexpr int kSourceCC[5] = {128, 1, 2, 4, 11};

// Value of a published per-sample buffer at index, or fallback when there is none there.
double BufferAt(const double* buf, int len, int index, double fallback)
{
  return (buf && index >= 0 && index < len) ? buf[index] : fallback;
}
} // namespace

double ControllerTarget(const Ardelon4MatrixState& state, int source)
{
  if (source >= 0 && source < 5) return state.mCC[kSourceCC[source]];
  if (source < 5 || source >= kNumSources) return 0.0;
  const int cc = state.mUserCC[source - 5];
  return (cc >= 0 && cc <= 127) ? state.mCC[cc] : 0.0;
}

void ReadSources(const Ardelon4MatrixState& state, int index, double (&out)[kNumSources])
{
  const bool smoothed = index >= 0 && state.mSourceValues[0] && index < state.mSourceLen;
  for (int s = 0; s < kNumSources; ++s)
  {
    if (smoothed)
      out[s] = state.mSourceValues[s] ? state.mSourceValues[s][index] : 0.0;
    else
      out[s] = ControllerTarget(state, s);
  }
}

double SumSources(uint16_t mask, double velocity, double key, const double (&src)[kNumSources])
{
  if (mask == 0) return 1.0;
  // Bit order: velocity, key, CC1, pressure, CC4, CC2, CC11, user 1..3 (bit 10, random, adds nothing here).
  const double bySource[10] = {velocity, key, src[1], src[0], src[3], src[2], src[4], src[5], src[6], src[7]};
  double sum = 0.0;
  for (int b = 0; b < 10; ++b)
    if (mask & (1u << b)) sum += bySource[b];
  return std::min(sum, 1.0);
}

double ApplyLawWithoutVoice(int law, double x, const Ardelon4MatrixState& s, int index, double speedEnvValue,
                            double compGain)
{
  switch (law)
  {
  case 0:
    return x;
  case 7:
    return x * speedEnvValue;
  case 14:
    return x * 0.5 * (BufferAt(s.mSumL, s.mSumLen, index, 0.0) + BufferAt(s.mSumR, s.mSumLen, index, 0.0));
  case 15:
    return x * BufferAt(s.mDetector, s.mCompLen, index, 0.0);
  case 16:
    return x * compGain;
  case 17:
    return x * BufferAt(s.mResoLevel, s.mResoLen, index, 0.0);
  default:
    // 1..6 need envelope levels, 8..13 oscillator outputs and 18 a random value: none exist without a voice.
    return law > 18 ? x : 0.0;
  }
}

bool NeedsModSourceSmoothers(const Ardelon4MatrixState& state)
{
  return std::any_of(std::begin(state.mModRoute), std::end(state.mModRoute),
                     [](const auto& r) { return (r.mask & 0x3FC) != 0; });
}

bool NeedsResonatorMod(const Ardelon4MatrixState& state)
{
  return std::any_of(std::begin(state.mModRoute), std::end(state.mModRoute), [](const auto& r) { return r.law == 17; });
}

bool NeedsCompressorSidechain(const Ardelon4MatrixState& state)
{
  return std::any_of(std::begin(state.mModRoute), std::end(state.mModRoute),
                     [](const auto& r) { return r.law == 15 || r.law == 16; });
}
} // namespace engine_mod
