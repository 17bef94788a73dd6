// The SVG reader's private pieces shared by its files: numbers, transforms and the path builder.
#pragma once

#include <vector>

namespace svgread
{

// Bounds that keep a hostile document from taking unbounded memory or time.
constexpr int kMaxDepth = 128;
constexpr int kMaxPoints = 1 << 20; // points of all paths of one image
constexpr int kMaxShapes = 1 << 16;
constexpr int kMaxGradients = 4096;
constexpr int kMaxStops = 256;

// An affine transform: x' = m[0] x + m[2] y + m[4], y' = m[1] x + m[3] y + m[5].
struct Xform
{
  float m[6] = {1.f, 0.f, 0.f, 1.f, 0.f, 0.f};
};

// a after b: applying the result is applying b, then a.
Xform Multiply(const Xform& a, const Xform& b);
// False when the transform is singular.
bool Invert(const Xform& t, Xform& out);
void Apply(const Xform& t, float x, float y, float& ox, float& oy);

// Skips spaces (and commas when asked) from p; never past the terminating zero.
const char* SkipSpace(const char* p, bool commas);
// Reads one number at p (sign, digits, fraction, exponent; at least one digit); null when there is none or it is
// not finite. `flag` reads a single 0 or 1 digit, as arc flags are written without separators.
const char* ReadNumber(const char* p, float& value, bool flag = false);

// Collects the subpaths of one shape as cubic segments in local coordinates.
struct PathBuilder
{
  struct Sub
  {
    std::vector<float> pts;
    bool closed = false;
  };
  std::vector<Sub> subs;
  int* pointBudget = nullptr; // points left for the whole image; false results when exhausted

  bool MoveTo(float x, float y);
  bool LineTo(float x, float y);
  bool CubicTo(float x1, float y1, float x2, float y2, float x, float y);
  bool QuadTo(float qx, float qy, float x, float y);
  bool ArcTo(float rx, float ry, float angleDeg, bool largeArc, bool sweep, float x, float y);
  void Close();
  bool Current(float& x, float& y) const;
};

// Appends the path data `d` to `builder`; false when the data is malformed or the point budget runs out.
bool ParsePathData(const char* d, PathBuilder& builder);

} // namespace svgread
