// The record check: finiteness and range of every field of a sound before it is applied.
#include "instrument/presets/Ardelon4PresetCheck.h"

#include <cmath>

namespace
{

template <typename T> bool AllIn(const T* v, int n, T lo, T hi)
{
  for (int i = 0; i < n; ++i)
    if (!(v[i] >= lo && v[i] <= hi)) return false; // NaN fails both comparisons
  return true;
}

// Handle records are flat runs of floats (their layout is asserted where they are declared).
template <typename T> bool HandlesIn(const T* records, int n)
{
  const float* v = reinterpret_cast<const float*>(records);
  return AllIn(v, int(n * sizeof(T) / sizeof(float)), -kArdelon4HandleLimit, kArdelon4HandleLimit);
}

bool ParamsSound(const double* params, const Ardelon4ParamRange* ranges)
{
  for (int p = 0; p < kNumArdelon4Params; ++p)
  {
    if (!std::isfinite(params[p])) return false;
    const bool partOfSound = p < kParamTuneA || p > kParamMaxVoices;
    if (ranges && partOfSound && !(params[p] >= ranges[p].min && params[p] <= ranges[p].max)) return false;
  }
  return true;
}

} // namespace

const char* Ardelon4PresetFault(const Ardelon4Preset& r, const Ardelon4ParamRange* paramRanges)
{
  using P = Ardelon4Preset;
  constexpr int kOscs = P::kNumOscs;
  const uint8_t kOne = 1;

  if (!ParamsSound(r.params, paramRanges)) return "params";
  if (!AllIn<uint8_t>(r.sound.ampMode, P::kAmpCells, 0, kArdelon4AmpModes - 1)) return "ampMode";
  if (!AllIn<uint8_t>(r.sound.phaseScale, P::kPhaseCells, 0, kArdelon4PhaseScales - 1)) return "phaseScale";
  if (!AllIn(r.sound.tuningTable, P::kTuningDegrees, -kArdelon4TuningLimit, kArdelon4TuningLimit)) return "tuningTable";
  if (!AllIn<uint8_t>(r.sound.cosineFlip, kOscs, 0, kOne)) return "cosineFlip";
  if (!AllIn<uint8_t>(r.sound.cosineMod, kOscs, 0, kOne)) return "cosineMod";
  if (!AllIn<uint8_t>(r.sound.showTable, kOscs, 0, kArdelon4PageViews - 1)) return "showTable";
  if (!HandlesIn(&r.sound.oscEnvHandles[0][0], kOscs * P::kEnvStages)) return "oscEnvHandles";
  if (!HandlesIn(r.sound.monoEnvHandles, P::kEnvStages)) return "monoEnvHandles";
  if (!HandlesIn(r.sound.oscDecayHandles, kOscs)) return "oscDecayHandles";
  if (!HandlesIn(r.sound.oscTableHandles, kOscs)) return "oscTableHandles";
  if (!HandlesIn(r.sound.morphFirst, kOscs)) return "morphFirst";
  if (!HandlesIn(r.sound.morphLast, kOscs)) return "morphLast";
  if (!HandlesIn(r.sound.oscKlsHandles, kOscs)) return "oscKlsHandles";
  for (const P::ModRoute& route : r.sound.modRouting)
    if (route.mask > kArdelon4ModSourceMask || route.law >= kArdelon4ModLaws) return "modRouting";
  if (!AllIn(r.sound.stripModScale, P::kStripSliders, -kArdelon4StripScaleLimit, kArdelon4StripScaleLimit))
    return "stripModScale";
  if (!AllIn<uint8_t>(r.sound.oscStripMute, kOscs, 0, kOne)) return "oscStripMute";
  if (!AllIn<int32_t>(r.sound.userCC, P::kUserCCs, -1, 127)) return "userCC";
  if (!AllIn<uint8_t>(r.sound.spaceStackCount, kOscs, 0, P::kMaxStackKeys)) return "spaceStack";
  // Keys past an oscillator's count travel unchanged and mean nothing; only the keys in use are looked at. Their
  // remaining fields are names the space library resolves (or refuses) itself.
  for (int osc = 0; osc < kOscs; ++osc)
    for (int k = 0; k < r.sound.spaceStackCount[osc]; ++k)
      if (r.sound.spaceStack[osc][k].mode >= kArdelon4SpaceModes) return "spaceStack";
  return nullptr;
}
