// Controller sources, source sums, the no-voice modulation laws and the engine's "needs" predicates.
#include "instrument/dsp/EngineModSources.h"

#include "instrument/dsp/ModLaw.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

#include <algorithm>
#include <cstring>

namespace engine_mod
{
namespace
{
// Pressure sits at entry 128, just past the 0..127 controllers, so the range check on user sources
// also keeps them from reading it.
constexpr int kSourceCC[5] = {128, 1, 2, 4, 11};
// The buffer each controller source bit (2..9) reads, in SumSources' bit order.
constexpr int kBufferOfBit[8] = {1, 0, 3, 2, 4, 5, 6, 7};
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
  // Only the first buffer decides whether the block counts as published; the others are tested one
  // by one below and read 0 when null. A negative index selects the raw values.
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
  // Only the top is capped: velocity 0.8 plus key 0.5 gives 1, not 1.3. A mask with nothing but
  // bit 10 sums to 0, unlike mask 0, which gives 1.
  return std::min(sum, 1.0);
}

double ApplyLawWithoutVoice(int law, double x, const Ardelon4MatrixState& s, int index, double speedEnvValue,
                            double compGain)
{
  // The fields are filled by position, so this list must keep the member order of ModLawCtx.
  const ModLawCtx ctx{&s, nullptr, index, speedEnvValue, compGain, nullptr, nullptr, 0.0, false};
  return ApplyModLaw<double>(law, x, ctx);
}

uint16_t HeldSourceBits(const Ardelon4MatrixState& state, uint16_t mask, int from, int count)
{
  // Subtracting count from the length, rather than adding it to from, avoids integer overflow for
  // a large from. With 64 samples and a count of 16, the last accepted from is 48.
  if (from < 0 || count < 1 || !state.mSourceValues[0] || from > state.mSourceLen - count) return 0;
  uint16_t held = 0;
  for (int bit = 2; bit < 10; ++bit)
  {
    if (!(mask & (1u << bit))) continue;
    const double* values = state.mSourceValues[kBufferOfBit[bit - 2]];
    bool still = true;
    // A null buffer skips the loop and counts as held, matching the constant 0 that ReadSources
    // gives for it. Comparing bytes rather than values makes 0.0 and -0.0 differ, while a NaN with
    // unchanged bits counts as held.
    for (int i = from + 1; values && still && i < from + count; ++i)
      still = std::memcmp(&values[i], &values[from], sizeof(double)) == 0;
    if (still) held |= static_cast<uint16_t>(1u << bit);
  }
  return held;
}

bool NeedsModSourceSmoothers(const Ardelon4MatrixState& state)
{
  // 0x3FC is bits 2 to 9, so velocity, key and random (bits 0, 1 and 10) do not count.
  return std::any_of(std::begin(state.mModRoute), std::end(state.mModRoute),
                     [](const auto& route) { return (LoadShared(route).mask & 0x3FC) != 0; });
}

bool NeedsResonatorMod(const Ardelon4MatrixState& state)
{
  return std::any_of(std::begin(state.mModRoute), std::end(state.mModRoute),
                     [](const auto& route) { return LoadShared(route).law == kModLawResonator; });
}

bool NeedsCompressorSidechain(const Ardelon4MatrixState& state)
{
  return std::any_of(std::begin(state.mModRoute), std::end(state.mModRoute),
                     [](const auto& route)
                     {
                       // The route is loaded once, so both comparisons judge the same law.
                       const uint8_t law = LoadShared(route).law;
                       return law == kModLawDetector || law == kModLawCompGain;
                     });
}

bool ReadsPostSum(const Ardelon4MatrixState& state)
{
  return std::any_of(std::begin(state.mModRoute), std::end(state.mModRoute),
                     [](const auto& route)
                     {
                       // The range test relies on these law numbers being contiguous; a law
                       // numbered between the two ends would count as well.
                       const uint8_t law = LoadShared(route).law;
                       return law >= kModLawMPeak && law <= kModLawResonator;
                     });
}
} // namespace engine_mod
