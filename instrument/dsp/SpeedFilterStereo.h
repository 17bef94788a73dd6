// The pole chains of SpeedFilterCore.h for both channels at once, the left in the low half of a pair of doubles.
#pragma once

#include "instrument/dsp/SpeedFilterCore.h"

#include <emmintrin.h>

// Each function here is its single-channel namesake, operation for operation, on both channels side by side: the
// two chains of a stereo filter never meet, so they share the instructions and the coefficients, and each half
// gives its channel's samples to the bit. The memories stay in the owner's per-channel arrays. Without a power
// curve and for every type but the moving averages. Pure, audio thread, no allocation.
namespace speedstereo
{
using Pair = __m128d;

inline Pair Both(double v)
{
  return _mm_set1_pd(v);
}
inline Pair Load(const double* left, const double* right, int j)
{
  return _mm_setr_pd(left[j], right[j]);
}
inline void Store(double* left, double* right, int j, Pair v)
{
  _mm_storel_pd(&left[j], v);
  _mm_storeh_pd(&right[j], v);
}
// mask ? a : b, half by half.
inline Pair Select(Pair mask, Pair a, Pair b)
{
  return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}
inline Pair Abs(Pair v)
{
  return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
}

// SaturationCurve: holding at the sign of y past 5.
inline Pair Saturate(Pair y)
{
  const Pair y2 = y * y;
  const Pair curve = y * (y2 + Both(27.0)) / (Both(9.0) * y2 + Both(27.0));
  return Select(_mm_cmpgt_pd(y, Both(5.0)), Both(1.0), Select(_mm_cmplt_pd(y, Both(-5.0)), Both(-1.0), curve));
}

// SpeedFollowChain without a curve.
inline Pair FollowChain(Pair x, double* posL, double* posR, double* velL, double* velR, const double* coef, int n,
                        double reso, bool brake)
{
  for (int j = 0; j < n; ++j)
  {
    const double a = coef[j];
    const Pair pos = Load(posL, posR, j), vel = Load(velL, velR, j);
    const Pair d = (x - pos) * Both(a);
    const Pair a2 = brake ? Both(a) : Select(_mm_cmpgt_pd(Abs(d), Abs(vel)), Both(a), Both(1.0 - (1.0 - a) * reso));
    const Pair next = vel + (d - vel) * a2;
    x = pos + next;
    Store(velL, velR, j, next);
    Store(posL, posR, j, x);
  }
  return x;
}

// SpeedEcoChain.
inline Pair EcoChain(Pair x, double* posL, double* posR, const double* coef, int n, double reso, bool brake)
{
  Pair in = x;
  for (int j = 0; j < n; ++j)
  {
    in = x;
    const Pair pos = Load(posL, posR, j);
    x = pos + Both(coef[j]) * (x - pos);
    Store(posL, posR, j, x);
  }
  const double fb = (brake ? -8.0 : 8.0) * n * reso;
  return (Both(fb) * (in - x) + x) / Both(std::fabs(reso) * n * 0.5 + 1.0);
}

// SpeedSvfChain: the stage coefficients are worked out once for both channels.
inline Pair SvfChain(Pair x, double* ic1L, double* ic1R, double* ic2L, double* ic2R, const double* gain, double g,
                     double k, int n, bool brake)
{
  for (int j = 0; j < n; ++j)
  {
    const double gj = gain[j] * g;
    const double h = 1.0 / ((k + gj) * gj + 1.0);
    const double a1 = gj * h;
    const double a2 = gj * a1;
    const Pair ic1 = Load(ic1L, ic1R, j), ic2 = Load(ic2L, ic2R, j);
    const Pair y1 = Both(h) * ic1 + Both(a1) * (x - ic2);
    const Pair y2 = ic2 + Both(a1) * ic1 + Both(a2) * (x - ic2);
    Store(ic1L, ic1R, j, Both(2.0) * y1 - ic1);
    Store(ic2L, ic2R, j, Both(2.0) * y2 - ic2);
    x = (brake && j == n - 1) ? y1 : y2;
  }
  return x;
}

// SpeedLadder.
inline Pair Ladder(Pair x, double* stageL, double* stageR, const double* coef, int n, double reso, bool saturate)
{
  const int m = std::clamp(n - 1, 0, 3);
  const double kq = SpeedLadderFeedback(reso, coef, m);
  Pair in = x - Both(kq) * Saturate(Load(stageL, stageR, m));
  for (int k = 0; k < 4; ++k)
  {
    if (saturate) in = Both(0.5) * Saturate(Both(2.0) * in);
    const Pair stage = Load(stageL, stageR, k);
    in = stage + Both(coef[k]) * (in - stage);
    Store(stageL, stageR, k, in);
  }
  return Both(1.0 + kq) * Load(stageL, stageR, m);
}
} // namespace speedstereo
