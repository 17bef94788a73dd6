// The "Spd Power" curve tables: v -> 1 - (1 - v)^power and its inverse, their build, hand-over and reads.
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

// Both tables for one power, built off the audio thread and handed over whole: the instrument builds them where
// "Spd Power" is dispatched and publishes them, and the audio thread points the state at the newest at the start
// of a block (UseCurveTables). A build costs 2 x 8196 powers, far more than a parameter change may cost a block.
struct CurveTables
{
  double a[Ardelon4MatrixState::kCurveTableSize]; // 1 - x^power
  double b[Ardelon4MatrixState::kCurveTableSize]; // 1 - x^(1/power)
  double power = -1.0;                            // -1 until built
};

// Fills both tables for power p (above 0); any thread, on tables no reader holds.
inline void BuildCurveTables(CurveTables& t, double p)
{
  for (int k = 0; k < Ardelon4MatrixState::kCurveTableSize; ++k)
  {
    const double x = std::max(0.0, 1.0 - (k - 2) / 8191.0);
    t.a[k] = 1.0 - std::pow(x, p);
    t.b[k] = 1.0 - std::pow(x, 1.0 / p);
  }
  t.power = p;
}

// Whether a power needs tables other than those built for `built`: not at 1 (the tables are kept and not read)
// nor for a power that is not above 0.
inline bool CurveTablesWanted(double p, double built)
{
  return p != 1.0 && p > 0.0 && p != built;
}

// Points the state's readers at built tables (audio thread at block start, or before audio runs). The tables
// must stay unchanged until the state is pointed elsewhere.
inline void UseCurveTables(Ardelon4MatrixState& s, const CurveTables& t)
{
  if (!(t.power > 0.0)) return;
  s.mCurveA = t.a;
  s.mCurveB = t.b;
  s.mCurvePower = t.power;
}

// Shaping is in force while the power differs from 1 and tables were handed over. While a new power's tables are
// on their way (a block at most), the readers go on with the last power's curve rather than dropping the shaping.
inline bool CurveShapingActive(const Ardelon4MatrixState& s)
{
  const double p = s.mSpeedPower;
  return p != 1.0 && p > 0.0 && s.mCurvePower > 0.0;
}
