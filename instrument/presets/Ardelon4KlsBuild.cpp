// Keyboard level scaling: the curve shape per side and the levels it gives at the control points.
#include "instrument/presets/Ardelon4KlsBuild.h"

#include <algorithm>
#include <cmath>

namespace
{

double Finite(double v, double fallback)
{
  return std::isfinite(v) ? v : fallback;
}

// Shape of one side at r octaves from the break (r >= 0) with curve c in -100..100.
double SideShape(double c, double r)
{
  if (r <= 0.0) return 0.0;
  const double k = c / 100.0;
  if (c <= 0.0) return (1.0 + k) * r - k * std::log2(1.0 + r);
  return (1.0 - k) * r + k * (std::exp2(r) - 1.0);
}

// Level 0..1 (0.5 is 0 dB) at a key distance in semitones for a side of depth p and curve c.
float SideLevel(double p, double c, double keyDistance)
{
  const double dB = std::clamp(SideShape(c, std::max(0.0, keyDistance) / 12.0) * (p / 100.0) * 12.0, -48.0, 12.0);
  return float(dB < 0.0 ? dB / 48.0 * 0.5 + 0.5 : dB / 12.0 * 0.5 + 0.5);
}

} // namespace

void Ardelon4BuildKlsHandles(double breakNote, double lDepth, double rDepth, double lCurve, double rCurve,
                             KlsHandles& out)
{
  breakNote = Finite(breakNote, 60.0);
  lDepth = Finite(lDepth, 0.0);
  rDepth = Finite(rDepth, 0.0);
  lCurve = Finite(lCurve, 0.0);
  rCurve = Finite(rCurve, 0.0);

  const float m = std::clamp(float(breakNote / 127.0), 0.02f, 0.98f);
  const double b = double(m) * 127.0; // the break key

  auto left = [&](double x) { return SideLevel(lDepth, lCurve, b - x * 127.0); };
  auto right = [&](double x) { return SideLevel(rDepth, rCurve, x * 127.0 - b); };

  out.breakX = m;
  out.leftLevel = left(0.0);
  out.rightLevel = right(1.0);
  out.leftC1X = m / 3.0f;
  out.leftC1Y = left(out.leftC1X);
  out.leftC2X = 2.0f * m / 3.0f;
  out.leftC2Y = left(out.leftC2X);
  out.rightC1X = m + (1.0f - m) / 3.0f;
  out.rightC1Y = right(out.rightC1X);
  out.rightC2X = m + 2.0f * (1.0f - m) / 3.0f;
  out.rightC2Y = right(out.rightC2X);
}
