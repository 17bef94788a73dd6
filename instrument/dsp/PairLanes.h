// Two voices' values side by side in one SSE2 register, and the cosine-table read of both at once.
#pragma once

#include "instrument/dsp/CosineTable.h"

#include <emmintrin.h>

// A pair rendered in lockstep does each voice's arithmetic in its own lane: lane 0 is the first voice, lane 1
// the second. Every lane operation is the scalar operation of the single-voice render, in the same order (the
// build contracts no multiply-add), so each lane gives that voice's samples to the bit. Audio thread.
namespace pairlanes
{
using Pair = __m128d;

inline Pair Make(double a, double b)
{
  return _mm_set_pd(b, a);
}
inline double Lane0(Pair v)
{
  return _mm_cvtsd_f64(v);
}
inline double Lane1(Pair v)
{
  return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}
// Lanes where mask is set take a, the others b.
inline Pair Select(Pair mask, Pair a, Pair b)
{
  return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}
inline Pair Abs(Pair v)
{
  return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
}

// tonwell_sinlut::CosTab of each lane. Phases whose scaled value fits an int32 take the packed path (the floor
// of an exact integer conversion is the same in either width); others read lane by lane.
inline Pair CosTab(const double* lut, Pair phase)
{
  using tonwell_sinlut::kSize;
  const Pair x = phase * static_cast<double>(kSize);
  const Pair limit = _mm_set1_pd(2147483647.0);
  // Ordered compares: a NaN lane fails and goes the lane-by-lane way with the scalar reader's own guard.
  if (_mm_movemask_pd(_mm_cmplt_pd(Abs(x), limit)) != 3)
    return Make(tonwell_sinlut::CosTab(lut, Lane0(phase)), tonwell_sinlut::CosTab(lut, Lane1(phase)));
  const __m128i truncated = _mm_cvttpd_epi32(x);
  const Pair below = _mm_cmplt_pd(x, _mm_cvtepi32_pd(truncated));
  const Pair k = _mm_cvtepi32_pd(truncated) - _mm_and_pd(below, _mm_set1_pd(1.0)); // floor
  const Pair t = x - k;
  const __m128i index = _mm_and_si128(_mm_cvttpd_epi32(k), _mm_set1_epi32(kSize - 1));
  const double* a = lut + _mm_cvtsi128_si32(index);
  const double* b = lut + _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1));
  const Pair a01 = _mm_loadu_pd(a), a23 = _mm_loadu_pd(a + 2);
  const Pair b01 = _mm_loadu_pd(b), b23 = _mm_loadu_pd(b + 2);
  return tonwell_sinlut::CatmullRomPoints(_mm_unpacklo_pd(a01, b01), _mm_unpackhi_pd(a01, b01),
                                          _mm_unpacklo_pd(a23, b23), _mm_unpackhi_pd(a23, b23), t);
}
} // namespace pairlanes
