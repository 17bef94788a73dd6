// IMatrix: a 2-D affine transform, applied to drawing and to paints.
#pragma once

namespace iplugin::igraphics
{

// A point (x, y) maps to (x xx + y xy + tx, x yx + y yy + ty). Translate, Scale, Rotate, Skew and Transform
// compose after the existing transform (post-multiplication, in place), so the newest applies to points first.
// Angles in degrees; with y downwards a positive rotation turns clockwise on screen. A plain value.
struct IMatrix
{
  double xx = 1.0;
  double yx = 0.0;
  double xy = 0.0;
  double yy = 1.0;
  double tx = 0.0;
  double ty = 0.0;

  IMatrix() = default;
  IMatrix(double xx_, double yx_, double xy_, double yy_, double tx_, double ty_)
      : xx(xx_), yx(yx_), xy(xy_), yy(yy_), tx(tx_), ty(ty_)
  {
  }

  bool operator==(const IMatrix& o) const
  {
    return xx == o.xx && yx == o.yx && xy == o.xy && yy == o.yy && tx == o.tx && ty == o.ty;
  }

  IMatrix& Translate(float x, float y);
  IMatrix& Scale(float sx, float sy);
  IMatrix& Rotate(float degrees);
  IMatrix& Skew(float xa, float ya);
  IMatrix& Transform(const IMatrix& m);
  void TransformPoint(double& x, double& y) const;
};

} // namespace iplugin::igraphics
