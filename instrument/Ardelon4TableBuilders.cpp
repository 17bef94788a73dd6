// The lookup-table builders: envelope stages, wave-frame rasterizer and key-level scaling.
#include "instrument/Ardelon4TableBuilders.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace
{
// A unit cubic from 0 to 1 with control values p1, p2, and its slope.
float UnitCubic(float t, float p1, float p2)
{
  const float u = 1.0f - t;
  return 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t;
}

// Derivative of UnitCubic in t, which the Newton step divides by. With p1 = 1/3 and p2 = 2/3 the
// cubic is the straight line y = t, and this gives 1 at every t.
float UnitCubicSlope(float t, float p1, float p2)
{
  const float u = 1.0f - t;
  return 3.0f * u * u * p1 + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (1.0f - p2);
}

struct Point
{
  float x, y;
};

// One cubic Bezier section in the plane. The curve passes through p0 at t = 0 and p3 at t = 1,
// while p1 and p2 only pull it. Since x is itself a cubic in t, finding y at a given x means
// solving for t first.
struct Section
{
  Point p0, p1, p2, p3;

  Point At(float t) const
  {
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
  }
};

} // namespace

float SolveForT(float x, float x1, float x2)
{
  float t = x;
  for (int step = 0; step < 5; ++step)
  {
    const float d = UnitCubicSlope(t, x1, x2);
    // Leaving before the division matters at a flat end: with x1 = 0 and x = 0 the slope at t = 0
    // is 0, and t = 0 is already the answer.
    if (!(std::fabs(d) >= 1e-5f)) return t; // also stops on a NaN slope
    t = std::clamp(t - (UnitCubic(t, x1, x2) - x) / d, 0.0f, 1.0f);
  }
  return t;
}

float EnvStageValue(const EnvCurveHandles& h, float x)
{
  // Curve A's result becomes the x of curve B. It is not clamped in between, so ay1 or ay2 outside
  // 0..1 can start the second solve outside that range.
  const float u = UnitCubic(SolveForT(x, h.ax1, h.ax2), h.ay1, h.ay2);
  return UnitCubic(SolveForT(u, h.bx1, h.bx2), h.by1, h.by2);
}

void BuildEnvStageLUT(const EnvCurveHandles& handles, double* out, int count)
{
  if (!out || count < 1) return;
  const EnvCurveHandles h = FiniteHandles(handles);
  for (int i = 0; i < count; ++i)
  {
    // A count of 1 would divide 0 by 0, so its single point is taken at x = 0.
    const float x = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    const float y = EnvStageValue(h, x);
    // Finite handles can still overflow in the products, and std::clamp would let a NaN through,
    // hence the separate test.
    out[i] = std::isfinite(y) ? std::clamp(y, 0.0f, 1.0f) : 0.0f;
  }
}

void RasterizeTableHandlesToLUT(const TableHandles& handles, double* out)
{
  if (!out) return;
  const TableHandles h = FiniteHandles(handles);
  const Point a1{h.anchor1X, h.anchor1Y}, a2{h.anchor2X, 0.0f}, a3{h.anchor3X, h.anchor3Y};
  // Five end points bound four sections. Both cycle ends and the second anchor lie at y = 0; only
  // the first and third anchors carry a height.
  const Point ends[5] = {{0.0f, 0.0f}, a1, a2, a3, {1.0f, 0.0f}};
  Section sections[4];
  for (int s = 0; s < 4; ++s)
  {
    const float* c = h.section[s];
    sections[s] = {ends[s], {c[0], c[1]}, {c[2], c[3]}, ends[s + 1]};
  }

  // The section index only moves forward, because x rises with j.
  int s = 0;
  for (int j = 0; j < kWaveFrameSamples; ++j)
  {
    // Dividing by 4096 rather than 4095 leaves out x = 1, which is x = 0 of the next cycle.
    const float x = static_cast<float>(j) / static_cast<float>(kWaveFrameSamples);
    while (s < 3 && x > sections[s].p3.x) ++s;
    const Section& sec = sections[s];
    const float width = sec.p3.x - sec.p0.x;
    // The first guess is the share of the section's width: x = 0.375 between 0.25 and 0.5 gives t
    // = 0.5. A section without width starts in its middle instead of dividing by zero.
    float t = std::clamp(width > 1e-7f ? (x - sec.p0.x) / width : 0.5f, 0.0f, 1.0f);
    for (int step = 0; step < 6; ++step)
    {
      const float u = 1.0f - t;
      // The section's dx/dt, from the differences of neighbouring control points.
      const float d =
          3.0f * (u * u * (sec.p1.x - sec.p0.x) + 2.0f * u * t * (sec.p2.x - sec.p1.x) + t * t * (sec.p3.x - sec.p2.x));
      if (!(std::fabs(d) >= 1e-7f)) break;
      const float next = std::clamp(t - (sec.At(t).x - x) / d, 0.0f, 1.0f);
      // A step that leaves t where it is, to the bit, would be repeated unchanged by every step after it.
      if (std::bit_cast<uint32_t>(next) == std::bit_cast<uint32_t>(t)) break;
      t = next;
    }
    const float y = sec.At(t).y;
    out[j + 1] = std::isfinite(y) ? std::clamp(y, -1.0f, 1.0f) : 0.0f;
  }
  // The guards copy finished samples, so they must follow the loop.
  out[0] = out[kWaveFrameSamples];
  out[kWaveFrameSamples + 1] = out[1];
  out[kWaveFrameSamples + 2] = out[2];
}

// Samples both Bezier sections into one polyline, then interpolates linearly at each key, so no
// solve for t is needed.
void BuildKlsLut(const KlsHandles& handles, double* gains)
{
  if (!gains) return;
  const KlsHandles h = FiniteHandles(handles);
  constexpr int kSteps = 256;
  constexpr int kPoints = 2 * kSteps + 2; // 257 on the left section, 257 on the right
  Point pts[kPoints];
  const Section leftSec{{0.0f, h.leftLevel}, {h.leftC1X, h.leftC1Y}, {h.leftC2X, h.leftC2Y}, {h.breakX, 0.5f}};
  const Section rightSec{{h.breakX, 0.5f}, {h.rightC1X, h.rightC1Y}, {h.rightC2X, h.rightC2Y}, {1.0f, h.rightLevel}};
  for (int i = 0; i <= kSteps; ++i) pts[i] = leftSec.At(static_cast<float>(i) / kSteps);
  // The break point is pinned at index 256 and comes again at 257 as the right section's t = 0.
  // The right loop ends at t = 255/256, and the line after it writes the point at t = 1.
  pts[kSteps] = {h.breakX, 0.5f};
  for (int i = kSteps + 1; i < kPoints - 1; ++i) pts[i] = rightSec.At(static_cast<float>(i - kSteps - 1) / kSteps);
  pts[kPoints - 1] = {1.0f, h.rightLevel};

  int seg = 0;
  for (int n = 0; n < kKlsKeys; ++n)
  {
    const float x = static_cast<float>(n) / 127.0f;
    while (seg < kPoints - 1 && x > pts[seg + 1].x) ++seg;
    float y = h.rightLevel;
    if (seg < kPoints - 1)
    {
      const Point& p = pts[seg];
      const Point& q = pts[seg + 1];
      const float w = q.x - p.x;
      // A segment with no forward width takes its first point's level, which avoids dividing by
      // zero.
      y = w > 0.0f ? p.y + (q.y - p.y) * ((x - p.x) / w) : p.y;
    }
    const double dev = static_cast<double>(y) - 0.5;
    // Level 0.5 is 0 dB, with 48 dB of cut below it and 12 dB of boost above: 0.25 gives -24 dB,
    // 0.75 gives +6 dB.
    const double dB = dev < 0.0 ? 2.0 * dev * 48.0 : 2.0 * dev * 12.0;
    // The factor is log2(10) / 20, so this equals 10^(dB / 20); +6 dB comes out near 1.995.
    const double gain = std::exp2(dB * 0.1660964047443681);
    gains[n] = std::isfinite(gain) ? gain : 1.0; // an overflowing level plays at 0 dB rather than poisoning a voice
  }
}
