// Plain rectangle type shared by the platform classes; screen rectangles grow upward from the lower-left.
#pragma once

namespace platform
{

// A rectangle in points. For screens and windows the origin is the lower-left corner of the primary screen and
// y grows upward; for views inside a window the meaning of y is the parent's (see View::SetFrame).
struct Rect
{
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;

  bool operator==(const Rect&) const = default;
};

} // namespace platform
