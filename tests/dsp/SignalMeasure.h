// Measurements of rendered signals shared by the engine and voice tests: pitch, RMS and peak.
#pragma once

#include <algorithm>
#include <cmath>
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
