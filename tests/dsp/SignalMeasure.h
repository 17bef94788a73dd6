// Measurements of rendered signals shared by the engine and voice tests: pitch, RMS and peak.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

// Frequency in Hz from the rising zero crossings of x[from, to), interpolated between samples; 0 with fewer
// than two crossings.
inline double ZeroCrossingHz(const std::vector<double>& x, size_t from, size_t to, double rate)
{
  double first = -1.0, last = -1.0;
  int count = 0;
  for (size_t i = from + 1; i < to; ++i)
    if (x[i - 1] < 0.0 && x[i] >= 0.0)
    {
      const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0)
        first = t;
      else
        ++count;
      last = t;
    }
  return count > 0 ? count * rate / (last - first) : 0.0;
}

inline double Rms(const std::vector<double>& x, size_t from, size_t to)
{
  double s = 0.0;
  for (size_t i = from; i < to; ++i) s += x[i] * x[i];
  return std::sqrt(s / (to - from));
}

inline double Peak(const std::vector<double>& x, size_t from, size_t to)
{
  double p = 0.0;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}

// Frequency in Hz at which x rings near f0: the pole of a second-order rational model fitted by least squares
// to x's spectrum at 15 points within +-span cents of the estimate, refitted three times about the pole found.
// A strongly damped ring has a broad spectral peak that the slope of everything else in the loop moves, so
// its pitch is read from the pole (the decaying oscillation itself), not from the peak. The model works in
// t = (e^-jw / e^-jw0 - 1) / delta, which keeps the normal equations well conditioned at low notes.
inline double RingHz(const std::vector<double>& x, double rate, double f0, double spanCents = 200.0)
{
  using C = std::complex<double>;
  constexpr int kPoints = 15, kUnknowns = 5;
  double f = f0;
  for (int round = 0; round < 3; ++round)
  {
    const double w0 = 2.0 * std::numbers::pi * f / rate;
    const double delta = w0 * (std::exp2(spanCents / 1200.0) - 1.0);
    const C u0 = std::polar(1.0, -w0);
    C m[kUnknowns][kUnknowns] = {}, v[kUnknowns] = {};
    for (int k = 0; k < kPoints; ++k)
    {
      const double w = w0 * std::exp2((2.0 * k / (kPoints - 1) - 1.0) * spanCents / 1200.0);
      const C rot = std::polar(1.0, -w);
      C y = 0.0, ph = 1.0;
      for (double s : x)
      {
        y += s * ph;
        ph *= rot;
      }
      // y = a0 + a1 t + a2 t^2 - b1 y t - b2 y t^2
      const C t = (rot / u0 - 1.0) / delta;
      const C row[kUnknowns] = {1.0, t, t * t, -y * t, -y * t * t};
      for (int i = 0; i < kUnknowns; ++i)
      {
        for (int j = 0; j < kUnknowns; ++j) m[i][j] += std::conj(row[i]) * row[j];
        v[i] += std::conj(row[i]) * y;
      }
    }
    for (int i = 0; i < kUnknowns; ++i)
      for (int r = i + 1; r < kUnknowns; ++r)
      {
        const C g = m[r][i] / m[i][i];
        for (int j = i; j < kUnknowns; ++j) m[r][j] -= g * m[i][j];
        v[r] -= g * v[i];
      }
    C sol[kUnknowns];
    for (int i = kUnknowns - 1; i >= 0; --i)
    {
      C s = v[i];
      for (int j = i + 1; j < kUnknowns; ++j) s -= m[i][j] * sol[j];
      sol[i] = s / m[i][i];
    }
    // Poles: 1 + b1 t + b2 t^2 = 0; the one nearest the estimate.
    const C b1 = sol[3], b2 = sol[4], root = std::sqrt(b1 * b1 - 4.0 * b2);
    const C t1 = (-b1 + root) / (2.0 * b2), t2 = (-b1 - root) / (2.0 * b2);
    const C pole = u0 * (1.0 + delta * (std::abs(t1) < std::abs(t2) ? t1 : t2));
    f = -std::arg(pole) * rate / (2.0 * std::numbers::pi);
  }
  return f;
}
