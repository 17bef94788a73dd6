// The rectangle operations that take more than a line.
#include "IGraphics/IRECT.h"

#include <algorithm>
#include <cmath>

namespace iplugin::igraphics
{

IRECT IRECT::Intersect(const IRECT& o) const
{
  // Disjoint rectangles would otherwise give L > R or T > B. Spans 0..10 and 10..20 touch and
  // yield zero width at 10.
  if (!Intersects(o)) return IRECT();
  return IRECT(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
}

IRECT IRECT::Union(const IRECT& o) const
{
  // Without these tests an empty operand's zeros would stretch the union to the origin.
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
}

IRECT IRECT::GetPixelAligned(float s) const
{
  const float inv = 1.0f / s;
  // At s = 2, L 1.3 becomes 1.0 and R 3.3 becomes 3.5.
  return IRECT(std::floor(L * s) * inv, std::floor(T * s) * inv, std::ceil(R * s) * inv, std::ceil(B * s) * inv);
}

IRECT IRECT::GetCentredInside(const IRECT& r) const
{
  const float l = MW() - r.W() / 2.0f;
  const float t = MH() - r.H() / 2.0f;
  return IRECT(l, t, l + r.W(), t + r.H());
}

} // namespace iplugin::igraphics
