// Reads of the "Spd Power" curve tables: v -> 1 - (1 - v)^power and its inverse, by 4-point interpolation.
#pragma once

#include "instrument/dsp/Ardelon4MatrixState.h"

#include <algorithm>
#include <cmath>

// The tables hold 8196 entries: logical entry j (v = j / 8191) sits at index j + 2, and the two entries
// before and after the ends are guards, so the interpolation never needs a bounds test. Pure, audio thread.
inline double CurveTableRead(const double* table, double v)
{
  v = (v >= 0.0) ? std::min(v, 1.0) : 0.0; // NaN reads as 0
  const double p = v * 8191.0;
  const int i = std::clamp(static_cast<int>(p), 0, 8191);
  const double f = p - i;
  const double* t = table + i + 1; // logical i - 1
  const double w0 = -f * (f - 1.0) * (f - 2.0) / 6.0;
  const double w1 = (f + 1.0) * (f - 1.0) * (f - 2.0) / 2.0;
  const double w2 = -(f + 1.0) * f * (f - 2.0) / 2.0;
  const double w3 = (f + 1.0) * f * (f - 1.0) / 6.0;
  return w0 * t[0] + w1 * t[1] + w2 * t[2] + w3 * t[3];
}

// Signed forms: S(z) = sign(z) A(|z|), S'(z) = sign(z) B(|z|).
inline double CurveShapeA(const Ardelon4MatrixState& s, double z)
{
  const double y = CurveTableRead(s.mCurveA, z < 0.0 ? -z : z);
  return z < 0.0 ? -y : y;
}

inline double CurveShapeB(const Ardelon4MatrixState& s, double z)
{
  const double y = CurveTableRead(s.mCurveB, z < 0.0 ? -z : z);
  return z < 0.0 ? -y : y;
}

// Rebuilds both tables for power p unless p is 1 or the tables already match it (audio thread, block start).
inline void RebuildCurveTables(Ardelon4MatrixState& s)
{
  const double p = s.mSpeedPower;
  if (p == 1.0 || p == s.mCurvePower || !(p > 0.0)) return;
  for (int k = 0; k < Ardelon4MatrixState::kCurveTableSize; ++k)
  {
    const double x = std::max(0.0, 1.0 - (k - 2) / 8191.0);
    s.mCurveA[k] = 1.0 - std::pow(x, p);
    s.mCurveB[k] = 1.0 - std::pow(x, 1.0 / p);
  }
  s.mCurvePower = p;
}

// Shaping is in force only while the power differs from 1 and the tables were built for it.
inline bool CurveShapingActive(const Ardelon4MatrixState& s)
{
  return s.mSpeedPower != 1.0 && s.mSpeedPower == s.mCurvePower;
}
