// The process-wide cosine table and its four-point reader, shared by every voice of every instance.
#pragma once

#include <cmath>

namespace tonwell_sinlut
{
// Points per cycle; the table holds one guard entry before and two after the cycle.
constexpr int kSize = 16384;
constexpr int kTableLength = kSize + 3;

// The table: entry k + 1 = cos(2 pi k / kSize) for k = -1 .. kSize + 1. Built once, on the first call, by a
// thread-safe one-time initialisation that allocates nothing on the heap; call it once before audio starts.
// Read-only afterwards, from any thread.
template <typename T> const T* GetLUT();

template <> const double* GetLUT<double>();

// The four-point Catmull-Rom cubic between y[1] (t = 0) and y[2] (t = 1); every table reader of the voice
// uses it.
inline double CatmullRom(const double* y, double t)
{
  const double y0 = y[0], y1 = y[1], y2 = y[2], y3 = y[3];
  const double a = 0.5 * (y3 - y0) + 1.5 * (y1 - y2);
  const double b = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3;
  const double c = 0.5 * (y2 - y0);
  return ((a * t + b) * t + c) * t + y1;
}

// cos(2 pi phase) by Catmull-Rom interpolation between table points. Any phase is accepted: only its
// fraction counts. A fraction that rounds up to a full cycle reads as phase 0, and a non-finite phase reads
// as phase 0, so the read never leaves the table.
inline double CosTab(const double* lut, double phase)
{
  double f = phase - std::floor(phase);
  if (!(f >= 0.0 && f < 1.0)) f = 0.0;
  const double x = f * kSize;
  const int i = static_cast<int>(x); // 0 .. kSize - 1: f below 1 scales exactly below kSize
  return CatmullRom(lut + i, x - i);
}
} // namespace tonwell_sinlut
