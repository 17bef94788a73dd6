// KIT_CubicSegment: the four-point Catmull-Rom cubic split into its coefficients and their evaluation.
#pragma once

// Every table reader of the synthesizer interpolates with this one cubic. It is written here, below the layers,
// so that a reader that works the coefficients out at each read and a table that keeps them worked out ahead
// (once per segment, when the table is made) run the very same operations and so give the same bits: the build
// contracts no multiply-add. T is double or a vector of doubles, whose lanes each take the scalar arithmetic.

// The cubic a t^3 + b t^2 + c t + d of one segment, t = 0..1.
template <typename T> struct KIT_CubicSegment
{
  T a, b, c, d;
};

// The segment between y1 (t = 0) and y2 (t = 1) with neighbours y0 and y3.
template <typename T> inline KIT_CubicSegment<T> KIT_CatmullRomSegment(T y0, T y1, T y2, T y3)
{
  return {0.5 * (y3 - y0) + 1.5 * (y1 - y2), y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3, 0.5 * (y2 - y0), y1};
}

// The segment's value at t, in Horner's order.
template <typename T> inline T KIT_SegmentAt(T a, T b, T c, T d, T t)
{
  return ((a * t + b) * t + c) * t + d;
}
