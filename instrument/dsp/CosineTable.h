// The process-wide cosine table and its four-point reader, shared by every voice of every instance.
#pragma once

#include "KIT/KIT_CubicSegment.h"

#include <cmath>
#include <cstdint>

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

// The cubics between the table's points, built with the table (GetLUT warms both): entry k (0 .. kSize - 1)
// holds the coefficients a, b, c and the point y1 of the cubic that starts at point k, four doubles, aligned to
// 32 bytes. A reader that takes the cubic from here gives CosTab's bits with a third of its arithmetic.
const double* GetCosineCubics();

// The four-point Catmull-Rom cubic between y[1] (t = 0) and y[2] (t = 1); every table reader of the voice
// uses it. Its coefficients depend on the points alone, so a reader that stays between the same points may
// keep them and take only the polynomial at each t: the same arithmetic, the same bits.
// T is double or a vector of doubles, whose lanes each take the scalar arithmetic.
// The arithmetic is KIT_CubicSegment's, which the space tables' kept segments share.
template <typename T> inline T CatmullRomAt(T a, T b, T c, T y1, T t)
{
  return KIT_SegmentAt(a, b, c, y1, t);
}

template <typename T> inline void CatmullRomCoefficients(T y0, T y1, T y2, T y3, T& a, T& b, T& c)
{
  const KIT_CubicSegment<T> s = KIT_CatmullRomSegment(y0, y1, y2, y3);
  a = s.a;
  b = s.b;
  c = s.c;
}

template <typename T> inline T CatmullRomPoints(T y0, T y1, T y2, T y3, T t)
{
  T a, b, c;
  CatmullRomCoefficients(y0, y1, y2, y3, a, b, c);
  return CatmullRomAt(a, b, c, y1, t);
}

inline double CatmullRom(const double* y, double t)
{
  return CatmullRomPoints(y[0], y[1], y[2], y[3], t);
}

// cos(2 pi phase) by Catmull-Rom interpolation between table points. Any phase is accepted: only its
// fraction counts. A fraction that rounds up to a full cycle reads as phase 0, and a non-finite phase reads
// as phase 0, so the read never leaves the table.
inline double CosTab(const double* lut, double phase)
{
  // Scaling by the (power of two) table size is exact, so the point index and the fraction between points
  // come from one floor of the scaled phase: the same values as scaling the phase's fraction, with fewer
  // dependent steps on the audio path.
  const double x = phase * kSize;
  if (!(x > -4.0e18 && x < 4.0e18)) return lut[1]; // non-finite or beyond exact integers: phase 0
  int64_t k = static_cast<int64_t>(x);
  k -= (x < static_cast<double>(k)); // floor
  const double t = x - static_cast<double>(k);
  const int i = static_cast<int>(k & (kSize - 1));
  return CatmullRom(lut + i, t);
}
} // namespace tonwell_sinlut
