// The morph outline: corners at fixed levels with optional fillets.
#include "instrument/Ardelon4MorphWave.h"

namespace
{
constexpr float kMorphPointY[MorphPoints::kCorners] = {0, 0, 1, 1, 0, 0, -1, -1, 0, 0};
constexpr int kFilletPoints = 17;
} // namespace

int BuildMorphOutline(const float* x, float rounding, float* outX, float* outY)
{
  if (!x || !outX || !outY) return 0;
  // Vertices in the plane of x and half-level (-0.5..0.5), so that the fillet size weighs x and level alike.
  float vx[MorphPoints::kCorners];
  float vy[MorphPoints::kCorners];
  int nv = 0;
  for (int k = 0; k < MorphPoints::kCorners; ++k)
  {
    const float hx = x[k], hy = kMorphPointY[k] * 0.5f;
    // A corner that coincides with the last kept one is dropped, so the loop below meets no
    // zero-length side.
    if (nv > 0 && std::fabs(hx - vx[nv - 1]) < 1e-5f && std::fabs(hy - vy[nv - 1]) < 1e-5f) continue;
    vx[nv] = hx;
    vy[nv] = hy;
    ++nv;
  }

  int n = 0;
  auto emit = [&](float px, float py)
  {
    outX[n] = px;
    outY[n] = 2.0f * py;
    ++n;
  };
  emit(vx[0], vy[0]);
  // At most half of the shorter side goes to a fillet, so neighbouring fillets never overlap and x
  // keeps ascending: at rounding 1, sides 0.2 and 0.5 long give w = 0.1.
  const float g = rounding > 0.0f ? std::min(rounding, 1.0f) * 0.5f : 0.0f;
  for (int k = 1; k + 1 < nv; ++k)
  {
    const float inX = vx[k] - vx[k - 1], inY = vy[k] - vy[k - 1];
    const float outDX = vx[k + 1] - vx[k], outDY = vy[k + 1] - vy[k];
    const float a = std::hypot(inX, inY), b = std::hypot(outDX, outDY);
    const float w = std::min(a, b) * g;
    // Too small a fillet keeps the sharp corner; the negated test also catches NaN, and passing it
    // means a and b are above zero for the divisions.
    if (!(w >= 1e-4f))
    {
      emit(vx[k], vy[k]);
      continue;
    }
    const float ax = vx[k] - inX * w / a, ay = vy[k] - inY * w / a;
    const float bx = vx[k] + outDX * w / b, by = vy[k] + outDY * w / b;
    for (int j = 0; j < kFilletPoints; ++j)
    {
      const float t = static_cast<float>(j) / (kFilletPoints - 1), u = 1.0f - t;
      // Quadratic Bezier with the corner as control point: t = 0 gives a, t = 1 gives b, both
      // tangent to the sides.
      emit(u * u * ax + 2.0f * u * t * vx[k] + t * t * bx, u * u * ay + 2.0f * u * t * vy[k] + t * t * by);
    }
  }
  if (nv > 1) emit(vx[nv - 1], vy[nv - 1]);
  return n;
}
