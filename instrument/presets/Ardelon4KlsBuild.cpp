// Key-scaling handles from the five keyboard parameters, in single precision like the other handle builders.
#include "instrument/presets/Ardelon4KlsBuild.h"

#include <algorithm>
#include <cmath>

namespace
{

// Shape of one side at r octaves from the break (r >= 0) for curve c in -100..100.
float SideShape(float c, float r)
{
  if (r <= 0.0f) return 0.0f;
  const float k = c / 100.0f;
  if (c <= 0.0f) return (1.0f + k) * r - k * std::log2(1.0f + r);
  return (1.0f - k) * r + k * (std::exp2(r) - 1.0f);
}

// Handle level (0 is -48 dB, 0.5 is 0 dB, 1 is +12 dB) of a side with depth p at the given distance in keys.
float SideLevel(float depth, float curve, float distanceKeys)
{
  const float r = std::max(0.0f, distanceKeys) / 12.0f;
  const float dB = std::clamp(SideShape(curve, r) * (depth / 100.0f) * 12.0f, -48.0f, 12.0f);
  return dB < 0.0f ? dB / 48.0f * 0.5f + 0.5f : dB / 12.0f * 0.5f + 0.5f;
}

// A non-finite parameter reads as its flat default, so no NaN reaches a handle or a gain table.
double FiniteOr(double v, double fallback)
{
  return std::isfinite(v) ? v : fallback;
}

} // namespace

void Ardelon4BuildKlsHandles(double breakNote, double lDepth, double rDepth, double lCurve, double rCurve,
                             KlsHandles& out)
{
  breakNote = FiniteOr(breakNote, 60.0);
  lDepth = FiniteOr(lDepth, 0.0);
  rDepth = FiniteOr(rDepth, 0.0);
  lCurve = FiniteOr(lCurve, 0.0);
  rCurve = FiniteOr(rCurve, 0.0);
  const float m = std::clamp(float(breakNote) / 127.0f, 0.02f, 0.98f);
  const float b = m * 127.0f; // the break key
  const float ld = float(lDepth), lc = float(lCurve), rd = float(rDepth), rc = float(rCurve);

  out.breakX = m;
  out.leftLevel = SideLevel(ld, lc, b);
  out.rightLevel = SideLevel(rd, rc, 127.0f - b);

  out.leftC1X = m / 3.0f;
  out.leftC1Y = SideLevel(ld, lc, b - out.leftC1X * 127.0f);
  out.leftC2X = 2.0f * m / 3.0f;
  out.leftC2Y = SideLevel(ld, lc, b - out.leftC2X * 127.0f);

  out.rightC1X = m + (1.0f - m) / 3.0f;
  out.rightC1Y = SideLevel(rd, rc, out.rightC1X * 127.0f - b);
  out.rightC2X = m + 2.0f * (1.0f - m) / 3.0f;
  out.rightC2Y = SideLevel(rd, rc, out.rightC2X * 127.0f - b);
}
