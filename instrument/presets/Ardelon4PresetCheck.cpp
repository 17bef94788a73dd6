// The record check: finiteness of every number of a sound, and the bound of its curve handles, before it is applied.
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

template <typename T> bool AllFinite(const T* v, int n)
{
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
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

  if (!ParamsSound(r.params, paramRanges)) return "params";
  if (!AllFinite(r.sound.tuningTable, P::kTuningDegrees)) return "tuningTable";
  if (!HandlesIn(&r.sound.oscEnvHandles[0][0], kOscs * P::kEnvStages)) return "oscEnvHandles";
  if (!HandlesIn(r.sound.monoEnvHandles, P::kEnvStages)) return "monoEnvHandles";
  if (!HandlesIn(r.sound.oscDecayHandles, kOscs)) return "oscDecayHandles";
  if (!HandlesIn(r.sound.oscTableHandles, kOscs)) return "oscTableHandles";
  if (!HandlesIn(r.sound.morphFirst, kOscs)) return "morphFirst";
  if (!HandlesIn(r.sound.morphLast, kOscs)) return "morphLast";
  if (!HandlesIn(r.sound.oscKlsHandles, kOscs)) return "oscKlsHandles";
  if (!AllFinite(r.sound.stripModScale, P::kStripSliders)) return "stripModScale";
  return nullptr;
}
