// Composition of affine transforms.
#include "IGraphics/IMatrix.h"

#include <cmath>

namespace iplugin::igraphics
{

namespace
{
// Builds affine transforms in place, angles in degrees. Each operation acts on points before those
// already held: Translate(10, 0) then Scale(2, 2) takes (1, 0) to (12, 0). Calls therefore read
// from the outermost transform inwards.
float DegToRad(float degrees)
{
  return degrees / 180.0f * static_cast<float>(M_PI);
}
} // namespace

IMatrix& IMatrix::Translate(float x, float y)
{
  // The offset passes through the current axes: after a scale of 2, moving by 5 adds 10.
  tx += x * xx + y * xy;
  ty += x * yx + y * yy;
  return *this;
}

IMatrix& IMatrix::Scale(float sx, float sy)
{
  xx *= sx;
  yx *= sx;
  xy *= sy;
  yy *= sy;
  return *this;
}

IMatrix& IMatrix::Rotate(float degrees)
{
  const float r = DegToRad(degrees);
  const double c = std::cos(r), s = std::sin(r);
  // Copied because each new term needs old values that the assignments overwrite.
  const IMatrix m = *this;
  xx = c * m.xx + s * m.xy;
  yx = c * m.yx + s * m.yy;
  xy = c * m.xy - s * m.xx;
  yy = c * m.yy - s * m.yx;
  return *this;
}

IMatrix& IMatrix::Skew(float xa, float ya)
{
  const double p = std::tan(DegToRad(ya));
  const double q = std::tan(DegToRad(xa));
  const IMatrix m = *this;
  xx = m.xx + p * m.xy;
  yx = m.yx + p * m.yy;
  xy = m.xy + q * m.xx;
  yy = m.yy + q * m.yx;
  return *this;
}

IMatrix& IMatrix::Transform(const IMatrix& m)
{
  const IMatrix p = *this;
  xx = m.xx * p.xx + m.yx * p.xy;
  yx = m.xx * p.yx + m.yx * p.yy;
  xy = m.xy * p.xx + m.yy * p.xy;
  yy = m.xy * p.yx + m.yy * p.yy;
  tx = m.tx * p.xx + m.ty * p.xy + p.tx;
  ty = m.tx * p.yx + m.ty * p.yy + p.ty;
  return *this;
}

void IMatrix::TransformPoint(double& x, double& y) const
{
  // The second line still needs the original x.
  const double x0 = x;
  x = x0 * xx + y * xy + tx;
  y = x0 * yx + y * yy + ty;
}

} // namespace iplugin::igraphics
