// IRECT: an axis-aligned rectangle in editor points, the toolkit's unit of area.
#pragma once

namespace iplugin::igraphics
{

// Left, top, right, bottom; y grows downwards. All four exactly 0 is the empty rectangle, which contains and
// intersects nothing. Nothing enforces L <= R or T <= B; the operations are written for well-formed rectangles.
// A plain value.
struct IRECT
{
  float L = 0.0f;
  float T = 0.0f;
  float R = 0.0f;
  float B = 0.0f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  float Area() const { return W() * H(); }

  // An exact test: a zero-sized rectangle away from the origin is not empty.
  bool Empty() const { return L == 0.0f && T == 0.0f && R == 0.0f && B == 0.0f; }
  // Left and top edges inside, right and bottom outside.
  bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  // Whether o lies wholly inside this one (both not empty).
  bool Contains(const IRECT& o) const { return !Empty() && !o.Empty() && o.L >= L && o.R <= R && o.T >= T && o.B <= B; }
  // Edges that touch count on this rectangle's right and bottom side only, so the test is not symmetric.
  bool Intersects(const IRECT& o) const { return !Empty() && !o.Empty() && R >= o.L && L < o.R && B >= o.T && T < o.B; }
  // The common part, or the empty rectangle when the two do not intersect.
  IRECT Intersect(const IRECT& o) const;
  // The smallest rectangle holding both; an empty operand gives the other one unchanged.
  IRECT Union(const IRECT& o) const;
  // Grown by p on every side; a negative p shrinks.
  IRECT GetPadded(float p) const { return IRECT(L - p, T - p, R + p, B + p); }
  // Left and top rounded down, right and bottom up, to whole device pixels at s pixels per point.
  IRECT GetPixelAligned(float s) const;
  // A rectangle of r's size centred on this one.
  IRECT GetCentredInside(const IRECT& r) const;
  void Translate(float dx, float dy)
  {
    L += dx;
    R += dx;
    T += dy;
    B += dy;
  }
};

} // namespace iplugin::igraphics
