// Parameter unit conversions of the dispatch.
#include "instrument/sound/Ardelon4ParamConvert.h"

#include <algorithm>
#include <cmath>

namespace
{
double DetuneFactor(double detune)
{
  return std::pow(2.0, 2.0 * TruncParam(detune) / 1200.0);
}
} // namespace

int TruncParam(double v)
{
  if (!std::isfinite(v)) return 0;
  // Clamping comes before the cast because converting a double outside the int range is undefined.
  return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int RoundChoice(double v)
{
  return TruncParam(v + 0.5);
}

double DbToGain(double dB)
{
  return std::pow(10.0, dB / 20.0);
}

double TunedRatio(double coarse, double denom, double detune)
{
  const int c = TruncParam(coarse);
  const int q = std::max(TruncParam(denom), 1);
  // The 0.5 makes the whole choice a double, so the division keeps its fraction: coarse 3 over
  // denom 2 gives 1.5.
  return (c != 0 ? c : 0.5) / q * DetuneFactor(detune);
}

double FixedFrequency(double coarse, double fine, double detune)
{
  return std::pow(10.0, (TruncParam(coarse) & 3) + fine / 100.0) * DetuneFactor(detune);
}

int OversampleFactorOfChoice(int choice)
{
  return (choice >= 0 && choice <= 4) ? (1 << choice) : 4;
}

double SpeedCoefficient(double dB, int oversampleFactor, double sampleRate)
{
  double g = DbToGain(dB);
  const double rate = oversampleFactor * sampleRate;
  if (rate > 0.0 && std::isfinite(rate))
  {
    const double k = 192000.0 / rate;
    // One step at the running rate does the work of k steps at 192 kHz: at 96 kHz k is 2, and g =
    // 0.5 becomes 1 - 0.5^2 = 0.75.
    if (k != 1.0) g = 1.0 - std::pow(1.0 - g, k);
  }
  // Above 0 dB, 1 - g is negative and a fractional k makes its power NaN, which the clamp alone
  // would let through.
  return std::isnan(g) ? 1.0 : std::clamp(g, 0.0, 1.0);
}

double EnvelopeIncrement(double ms, double rate)
{
  ms = std::clamp(std::isnan(ms) ? 0.0 : ms, kMinEnvelopeMs, kMaxEnvelopeMs);
  if (!(rate > 0.0)) return 0.0;
  return (1.0 / rate) / (ms / 1000.0);
}

int PoleCount(double v)
{
  const int n = TruncParam(v);
  return (n >= 0 && n <= 4) ? n : 1;
}

double CompressorThreshold(double dB)
{
  return dB >= 0.0 ? 2.0 : DbToGain(dB);
}
