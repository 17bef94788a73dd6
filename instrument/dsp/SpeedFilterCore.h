// The per-channel arithmetic of the six "Speed" filter types, shared by every oscillator's filter and the master.
#pragma once

#include "instrument/dsp/CurveShape.h"
#include "instrument/dsp/Saturation.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

// Both filters run the same pole math; they differ only in where the coefficient comes from and in how the
// memories are laid out, so every kernel here works on one channel's memory arrays, handed in by the owner.
// A "coefficient" coef[j] is clamp(poleGain[j] x W, 0, 1) with W the normalised opening (1 = open); pole
// gains are the spread factors of SpeedPoleSpread. Callers pass 1..4 poles. Pure, audio thread, no
// allocation.

constexpr int kSpeedMaxPoles = 4;
constexpr int kSpeedBoxcarLength = 1024; // ring of one moving-average pole, single precision

// The power-curve tables (8196 entries: logical entry j, v = j / 8191, at index j + 2, with two guards at
// each end). Null tables mean no shaping: callers set them only while the curve power is in force.
struct SpeedCurve
{
  const double* a = nullptr; // v -> 1 - (1 - v)^power
  const double* b = nullptr; // its inverse

  bool On() const { return a != nullptr; }

  static double Read(const double* table, double v) { return CurveTableRead(table, v); }

  // sign(z) A(min(|z|, 1)) and sign(z) B(min(|z|, 1)).
  double ShapeIn(double z) const { return z < 0.0 ? -Read(a, -z) : Read(a, z); }
  double ShapeOut(double z) const { return z < 0.0 ? -Read(b, -z) : Read(b, z); }

  // A step e scaled by rate k through the curve: sign(e) B(clamp(A(min(|e|, 1)) k, 0, 1)).
  double Scaled(double e, double k) const
  {
    const double y = Read(b, std::clamp(Read(a, std::fabs(e)) * k, 0.0, 1.0));
    return e < 0.0 ? -y : y;
  }
};

// Pole gains for n poles spread by s (0..1): the outer poles sit 3 s dB above and below the set point and
// the inner ones evenly between; unused poles get 1.
inline void SpeedPoleSpread(int n, double s, double (&gain)[kSpeedMaxPoles])
{
  for (double& g : gain) g = 1.0;
  if (n < 2 || s == 0.0) return;
  n = std::min(n, kSpeedMaxPoles);
  const double h = (n - 1) / 2.0;
  for (int k = 0; k < n; ++k) gain[k] = std::pow(10.0, 3.0 * s * ((k - h) / h) / 20.0);
}

// Above full scale the signal bends softly toward 2 (reached 5 units over).
inline double SpeedSoftLimit(double v)
{
  if (v > 1.0) return 1.0 + SaturationCurve(v - 1.0);
  if (v < -1.0) return -1.0 - SaturationCurve(-v - 1.0);
  return v;
}

// Wet/dry: mix 0 is the dry signal, 1 the (optionally inverted) filtered one.
inline double SpeedWetDry(double dry, double wet, double mix, bool flip)
{
  return mix * ((flip ? -wet : wet) - dry) + dry;
}

// Type 0: each pole is a follower with momentum. v moves toward the scaled distance d and p accumulates v;
// without Brake, while |d| <= |v| the velocity moves at 1 - (1 - a) reso instead of a.
inline double SpeedFollowChain(double x, double* pos, double* vel, const double* coef, int n, double reso, bool brake,
                               const SpeedCurve& curve)
{
  for (int j = 0; j < n; ++j)
  {
    const double a = coef[j];
    const double e = x - pos[j];
    const double d = curve.On() ? curve.Scaled(e, a) : e * a;
    const double a2 = (brake || std::fabs(d) > std::fabs(vel[j])) ? a : 1.0 - (1.0 - a) * reso;
    const double g = d - vel[j];
    vel[j] += curve.On() ? curve.Scaled(g, a2) : g * a2;
    pos[j] += vel[j];
    x = pos[j];
  }
  return x;
}

// The followers' resonance at the rate they run at. While a follower slows, its velocity keeps the fraction
// (1 - a) reso of its way to the target each sample. a follows the rate already (the Speed coefficient is made
// for it), but a fixed reso kept its share per sample, not per second: the same setting rang longer at lower
// rates and faded as the rate rose, so a resonant sound lost its peak at 8x and 16x and at 192 kHz. The share
// is therefore reso to the power 96000 / rate, the same per second at every rate; at 96 kHz (48 kHz with the
// default 2x), where the setting is heard as set, it is reso itself, to the bit. 0 and 1 stay as they are.
// The last value is kept, since the resonance holds between knob moves.
class SpeedFollowResonance
{
public:
  static constexpr double kAsSetRate = 96000.0;

  void SetRate(double rate)
  {
    mPower = (rate > 0.0 && std::isfinite(rate)) ? kAsSetRate / rate : 1.0;
    mIn = mOut = 0.0;
  }

  double At(double reso) const
  {
    if (mPower == 1.0 || !(reso > 0.0 && reso < 1.0)) return reso;
    if (reso != mIn)
    {
      mIn = reso;
      mOut = std::pow(reso, mPower);
    }
    return mOut;
  }

private:
  double mPower = 1.0;
  mutable double mIn = 0.0, mOut = 0.0; // the last resonance asked for and its share
};

// The open type-0 filter: the memories track the input exactly so the filter engages without a step.
inline void SpeedFollowTrack(double x, double* pos, double* vel, int n)
{
  for (int j = 0; j < n; ++j)
  {
    vel[j] = x - pos[j];
    pos[j] = x;
  }
}

// Type 1: n one-poles, then feedback of the last pole's difference (negated with Brake).
inline double SpeedEcoChain(double x, double* pos, const double* coef, int n, double reso, bool brake)
{
  double in = x;
  for (int j = 0; j < n; ++j)
  {
    in = x;
    pos[j] += coef[j] * (x - pos[j]);
    x = pos[j];
  }
  const double fb = (brake ? -8.0 : 8.0) * n * reso;
  return (fb * (in - x) + x) / (std::fabs(reso) * n * 0.5 + 1.0);
}

// Type 2 set-up: tan(pi W') for W' = max(0.49 W, 0.00001) by a rational approximation, and the damping.
inline double SpeedSvfGain(double W)
{
  const double wc = std::max(0.49 * W, 0.00001) * std::numbers::pi;
  const double w2 = wc * wc;
  return wc * (105.0 - 10.0 * w2) / (105.0 - 45.0 * w2 + w2 * w2);
}

inline double SpeedSvfDamping(double reso)
{
  return std::max(2.0 * (1.0 - std::min(reso, 0.999)), 0.002);
}

// Type 2: n trapezoidal state-variable stages with memories ic1 (band) and ic2 (low). Each passes on its
// low-pass output; with Brake the last one gives band-pass.
inline double SpeedSvfChain(double x, double* ic1, double* ic2, const double* gain, double g, double k, int n,
                            bool brake)
{
  for (int j = 0; j < n; ++j)
  {
    const double gj = gain[j] * g;
    const double h = 1.0 / ((k + gj) * gj + 1.0);
    const double a1 = gj * h;
    const double a2 = gj * a1;
    const double y1 = h * ic1[j] + a1 * (x - ic2[j]);
    const double y2 = ic2[j] + a1 * ic1[j] + a2 * (x - ic2[j]);
    ic1[j] = 2.0 * y1 - ic1[j];
    ic2[j] = 2.0 * y2 - ic2[j];
    x = (brake && j == n - 1) ? y1 : y2;
  }
  return x;
}

// The ladder's feedback: min(4 reso, 3.5), held where the loop would ring at the top of the band.
//
// Why: the feedback reaches the input one sample late, so at the Nyquist frequency the loop gain is
// kq x product of c / (2 - c) over the stages up to the tapped one m, with the sign that adds up. A ladder opened
// near the top (coefficients near 1; all of them 1 when "Speed" is at 0 dB) then has a loop gain above 1 and
// turns into an oscillation at half the rate of full level that never ends, even with no input: the master
// filter went on sounding after every voice had stopped, and inside the oversampler that oscillation took the
// soft clip's headroom, so opening the filter made a resonant sound quieter. Below kq = 3.5 no other frequency
// crosses (the resonance peak needs 4), so only this top-of-band loop gain is held, at kLadderTopLoopGain; a
// ladder whose loop gain is already below it keeps its feedback to the bit. Coefficients of 0 leave it as it is.
constexpr double kLadderTopLoopGain = 0.5;

inline double SpeedLadderFeedback(double reso, const double* coef, int m)
{
  const double kq = std::min(4.0 * reso, 3.5);
  double rise = kLadderTopLoopGain; // kLadderTopLoopGain x product of (2 - c)
  double fall = 1.0;                // product of c
  for (int k = 0; k <= m; ++k)
  {
    rise *= 2.0 - coef[k];
    fall *= coef[k];
  }
  return kq * fall > rise ? rise / fall : kq;
}

// Types 3 and 4: a four-stage ladder whatever n is; n picks the output stage. With saturate set, every
// stage input passes through a half-scale saturator first.
inline double SpeedLadder(double x, double* stage, const double* coef, int n, double reso, bool saturate)
{
  const int m = std::clamp(n - 1, 0, 3);
  const double kq = SpeedLadderFeedback(reso, coef, m);
  double in = x - kq * SaturationCurve(stage[m]);
  for (int k = 0; k < 4; ++k)
  {
    if (saturate) in = 0.5 * SaturationCurve(2.0 * in);
    stage[k] += coef[k] * (in - stage[k]);
    in = stage[k];
  }
  return (1.0 + kq) * stage[m];
}

// Type 5 set-up: the unscaled window length for opening W (0 when open).
inline double SpeedFavBaseLength(double W)
{
  return (1.0 / std::max(W, 0.0001) - 1.0) * 4.09;
}

// A pole's next window length: its target is lround(base / gain) + 1 samples (1..1024) and the length moves
// toward it by at most one sample per sample, never below 1.
inline int32_t SpeedFavNextLength(int32_t current, double baseLength, double gain)
{
  const double t = baseLength / gain;
  const int32_t target = (t < 1023.0) ? static_cast<int32_t>(std::lround(std::max(t, 0.0))) : 1023; // NaN: 1023
  int32_t next = current;
  if (target >= current)
    next = current + 1;
  else if (target + 1 < current)
    next = current - 1;
  return std::max(next, int32_t{1});
}

// One moving-average pole: writes x at w, keeps the running sum over the window of newLength samples ending
// at w and returns the average. The sum adds x at full precision and removes what leaves the window as
// stored (single precision). A window of the full ring length removes the very slot it writes, so that
// sample is read before it is overwritten.
inline double SpeedFavPole(float* ring, double& sum, int32_t oldLength, int32_t newLength, int32_t w, double x)
{
  const float overwritten = ring[w];
  ring[w] = static_cast<float>(x);
  sum += x;
  for (int32_t k = 0; k <= oldLength - newLength; ++k)
  {
    const int32_t p = (w - oldLength + k) & (kSpeedBoxcarLength - 1);
    sum -= (p == w) ? overwritten : ring[p];
  }
  return sum / newLength;
}

// Type 5 output stage: feedback of the last pole's difference; with Brake the complement (high-pass) of the
// filter input.
inline double SpeedFavOutput(double filterIn, double lastIn, double y, int n, double reso, bool brake)
{
  const double r = n * reso;
  const double out = (8.0 * r * (lastIn - y) + y) / (0.5 * r + 1.0);
  return brake ? filterIn - out : out;
}
