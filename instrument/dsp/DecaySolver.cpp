// The decay-curve Bezier solver.
#include "instrument/dsp/DecaySolver.h"

#include <algorithm>
#include <cmath>

namespace ar4decay
{
float solveT(float x, float p0, float p1, float p2, float p3)
{
  if (!std::isfinite(x) || !std::isfinite(p0) || !std::isfinite(p1) || !std::isfinite(p2) || !std::isfinite(p3))
    return 0.0f;

  float t = (p3 > p0) ? (x - p0) / (p3 - p0) : 0.0f;
  for (int step = 0; step < 6; ++step)
  {
    const float u = 1.0f - t;
    const float slope = 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
    // This test comes before the division below, so a flat spot, such as four equal control
    // values, returns the current t instead of dividing by zero.
    if (std::fabs(slope) < 1e-6f) return t;
    const float b = u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
    // With control values 0, 0, 1, 1 and x = 0.25, the first pass has slope 1.125 and b = 0.15625,
    // moving t from 0.25 to about 0.333.
    t = std::clamp(t - (b - x) / slope, 0.0f, 1.0f);
  }
  return t;
}
} // namespace ar4decay
