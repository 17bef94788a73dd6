// The lookup-table builders: curve-handle records into envelope stage tables, decay tables, wave frames and
// key-level-scaling gains.
//
// Every builder is a pure function of its record: it keeps no state, allocates nothing and may run on any thread
// (the instrument runs them on the main thread, the morph baker's worker runs the wave rasterizer). Handle
// evaluation is single precision, results are stored as doubles. A record may hold anything a file or a paste
// brought in: a field that is not finite is read as the default record's field, so no NaN or infinity ever
// reaches a table, and out-of-range controls are clamped where the curve needs it.
#pragma once

#include <cmath>
#include <cstring>

#include "instrument/sound/Ardelon4CurveHandles.h"
#include "instrument/presets/Ardelon4KlsBuild.h" // Ardelon4BuildKlsHandles
#include "instrument/dsp/DecaySolver.h"

// Sizes of the tables the builders write.
constexpr int kEnvLUTSize = 1024;          // envelope stage and decay blend tables
constexpr int kWaveFrameSamples = 4096;    // one cycle of a wave frame
constexpr int kWaveFrameLength = 4096 + 3; // guard, the cycle, two guards
constexpr int kKlsKeys = 128;              // key-level-scaling gains, one per MIDI key

// The record with every non-finite field replaced by the default record's field.
template <typename Record> Record FiniteHandles(const Record& in)
{
  constexpr int kCount = sizeof(Record) / sizeof(float);
  static_assert(sizeof(Record) == kCount * sizeof(float), "handle records are flat runs of floats");
  float values[kCount];
  float defaults[kCount];
  const Record fallback{};
  std::memcpy(values, &in, sizeof(Record));
  std::memcpy(defaults, &fallback, sizeof(Record));
  for (int i = 0; i < kCount; ++i)
    if (!std::isfinite(values[i])) values[i] = defaults[i];
  Record out;
  std::memcpy(&out, values, sizeof(Record));
  return out;
}

// The curve parameter t in 0..1 at which the unit cubic x(t) = 3 (1 - t)^2 t x1 + 3 (1 - t) t^2 x2 + t^3 reaches x:
// Newton steps from t = x, at most five, each clamped to 0..1; a flat curve (|x'| < 1e-5) keeps the current t.
float SolveForT(float x, float x1, float x2);

// The two-curve envelope stage at one x, curve B of curve A of x, not clamped; handles taken as they are (the
// editor draws its curve with it, the table below samples it).
float EnvStageValue(const EnvCurveHandles& handles, float x);

// The two-curve envelope stage (curve B of curve A of x) at count points x = i / (count - 1), clamped to 0..1.
void BuildEnvStageLUT(const EnvCurveHandles& handles, double* out, int count = kEnvLUTSize);

// The decay stage: level and blend tables of count points. Section 1 runs from (0, startLevel) to the knee and is
// clamped to 0..1 with a blend of 0; section 2 runs from the knee to (1, 0) unclamped, its blend rising as
// (3 - 2t) t^2. The envelope reads both through its DecayLevel.
template <typename T> void BuildDecayAB(const DecayHandles& handles, T* level, T* blend, int count)
{
  const DecayHandles h = FiniteHandles(handles);
  auto clampTo = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  const float k = clampTo(h.kneeX, 0.02f, 0.98f);
  // Section 1 x controls stay left of the knee, section 2 controls right of it.
  const float a1 = std::fmax(0.001f, std::fmin(h.startOutX, k - 0.001f));
  const float a2 = std::fmax(0.001f, std::fmin(k + h.kneeInDX, k - 0.001f));
  const float b1 = clampTo(k + h.kneeOutDX, k + 0.001f, 0.999f);
  const float b2 = clampTo(1.0f + h.endInDX, k + 0.001f, 0.999f);
  if (count < 1 || !level || !blend) return;

  const float y0 = clampTo(h.startLevel, 0.0f, 1.0f);
  const float yk = clampTo(h.kneeLevel, 0.0f, 1.0f);
  const float c1 = y0 + h.startOutDY, c2 = yk + h.kneeInDY;
  const float d1 = yk + h.kneeOutDY, d2 = h.endInY;
  for (int i = 0; i < count; ++i)
  {
    const float x = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    if (x <= k)
    {
      const float t = ar4decay::solveT(x, 0.0f, a1, a2, k), u = 1.0f - t;
      const float y = u * u * u * y0 + 3.0f * u * u * t * c1 + 3.0f * u * t * t * c2 + t * t * t * yk;
      level[i] = std::isfinite(y) ? clampTo(y, 0.0f, 1.0f) : 0.0f;
      blend[i] = 0;
    }
    else
    {
      const float t = ar4decay::solveT(x, k, b1, b2, 1.0f), u = 1.0f - t;
      const float y = u * u * u * yk + 3.0f * u * u * t * d1 + 3.0f * u * t * t * d2;
      level[i] = std::isfinite(y) ? y : 0.0f; // huge finite controls can overflow a float
      blend[i] = (3.0f - 2.0f * t) * t * t;
    }
  }
}

// One wave frame of kWaveFrameLength doubles from a drawn table: out[1..4096] hold the cycle sampled at
// x = j / 4096, clamped to -1..1; out[0] repeats the last sample and out[4097], out[4098] the first two, so a
// reader interpolates around any position without wrapping.
void RasterizeTableHandlesToLUT(const TableHandles& handles, double* out);

// The 128 per-key linear gains of a key-level-scaling curve.
void BuildKlsLut(const KlsHandles& handles, double* gains);
