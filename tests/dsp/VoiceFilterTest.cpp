// The oscillator filter: each type's frequency response against its transfer function, the open path, the
// moving-average windows, mix, soft limit and the coefficient inputs.
#include "instrument/dsp/VoiceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;
const double kOnes[kSpeedMaxPoles] = {1.0, 1.0, 1.0, 1.0};

// Amplitude ratio of a small sine at f cycles per sample through oscillator 2's filter, after settling, by
// projection over a whole number of cycles (f = k / 1024).
double MeasuredGain(VoiceFilter& filter, int poles, double W, const VoiceFilter::Settings& s, double f)
{
  const double amp = 1e-3; // small, so the ladders' saturators are linear
  const int settle = 20000, length = 8192;
  double re = 0.0, im = 0.0;
  for (int i = 0; i < settle + length; ++i)
  {
    const double ph = 2.0 * kPi * f * i;
    double l = amp * std::sin(ph), r = l;
    filter.Process(2, poles, W, kOnes, false, s, l, r);
    EXPECT_EQ(l, r);
    if (i >= settle)
    {
      re += l * std::sin(ph);
      im += l * std::cos(ph);
    }
  }
  return 2.0 * std::hypot(re, im) / length / amp;
}

cd OnePole(double a, cd zi)
{
  return a / (1.0 - (1.0 - a) * zi);
}
} // namespace

TEST(VoiceFilter, EachTypeFollowsItsTransferFunction)
{
  // zi = z^-1 at the test frequency. a is the pole coefficient for W at unit gain.
  struct Case
  {
    const char* name;
    int type, poles;
    double W, reso;
    bool brake;
    std::function<cd(cd)> h;
  };
  const double g = SpeedSvfGain(0.3);
  const double k = SpeedSvfDamping(0.5);
  const std::vector<Case> cases = {
      // Type 0 with Brake (or reso 1) is linear: v += a (a (x - p) - v), p += v.
      {"Speed, brake", kSpeedTypeSpeed, 1, 0.2, 0.0, true,
       [](cd zi) { return 0.04 / ((1.0 - zi) * (1.0 - 0.8 * zi) + 0.04 * zi); }},
      {"Speed, reso 1", kSpeedTypeSpeed, 1, 0.2, 1.0, false,
       [](cd zi) { return 0.04 / ((1.0 - zi) * (1.0 - 0.8 * zi) + 0.04 * zi); }},
      {"Eco, 1 pole", kSpeedTypeEco, 1, 0.1, 0.0, false, [](cd zi) { return OnePole(0.1, zi); }},
      {"Eco, 2 poles, reso", kSpeedTypeEco, 2, 0.1, 0.05, false,
       [](cd zi)
       {
         const cd p = OnePole(0.1, zi);
         const double fb = 8.0 * 2 * 0.05;
         return (fb * (p - p * p) + p * p) / (0.05 * 2 * 0.5 + 1.0);
       }},
      // Trapezoidal SVF: the analog prototypes through the bilinear map, cut-off where tan(pi f) = g.
      {"SVF low-pass", kSpeedTypeSvf, 1, 0.3, 0.5, false,
       [g, k](cd zi)
       {
         const cd s = (1.0 - zi) / (1.0 + zi) / g;
         return 1.0 / (s * s + k * s + 1.0);
       }},
      {"SVF 2 poles, band-pass last", kSpeedTypeSvf, 2, 0.3, 0.5, true,
       [g, k](cd zi)
       {
         const cd s = (1.0 - zi) / (1.0 + zi) / g;
         return 1.0 / (s * s + k * s + 1.0) * (s / (s * s + k * s + 1.0));
       }},
      // Ladder: four one-poles with the output stage fed back one sample late, gain compensated.
      {"Moo, 4 poles", kSpeedTypeMoo, 4, 0.2, 0.5, false,
       [](cd zi)
       {
         const cd p4 = std::pow(OnePole(0.2, zi), 4);
         return 3.0 * p4 / (1.0 + 2.0 * p4 * zi);
       }},
      {"303, 2 poles (Brake: linear)", kSpeedType303, 2, 0.2, 0.25, true,
       [](cd zi)
       {
         const cd p = OnePole(0.2, zi);
         return 2.0 * p * p / (1.0 + p * p * zi);
       }},
      // Moving average: W = 1 / (1 + 7 / 4.09) gives a window of 8 samples.
      {"Fav, 1 pole", kSpeedTypeFav, 1, 1.0 / (1.0 + 7.0 / 4.09), 0.0, false,
       [](cd zi)
       {
         cd sum = 0.0;
         for (int j = 0; j < 8; ++j) sum += std::pow(zi, j);
         return sum / 8.0;
       }},
  };
  for (const Case& c : cases)
  {
    for (const int bin : {10, 41, 150})
    {
      const double f = bin / 1024.0;
      auto filter = std::make_unique<VoiceFilter>();
      VoiceFilter::Settings s;
      s.type = c.type;
      s.reso = c.reso;
      s.brake = c.brake;
      const double expected = std::abs(c.h(std::polar(1.0, -2.0 * kPi * f)));
      EXPECT_NEAR(MeasuredGain(*filter, c.poles, c.W, s, f), expected, 0.01 * expected + 1e-4)
          << c.name << " at bin " << bin;
    }
  }
}

TEST(VoiceFilter, OpenPathPassesTheSignalAndEngagesWithoutAStep)
{
  auto filter = std::make_unique<VoiceFilter>();
  VoiceFilter::Settings s; // "Speed", no spread
  for (const double x : {0.5, -0.3, 1.0, 1.5, -1.5, 7.0, -7.0})
  {
    double l = x, r = -x;
    filter->Process(0, 2, 1.0, kOnes, false, s, l, r);
    const double limited = std::fabs(x) <= 1.0 ? std::fabs(x) : 1.0 + SaturationCurve(std::fabs(x) - 1.0);
    EXPECT_DOUBLE_EQ(l, std::copysign(limited, x));
    EXPECT_DOUBLE_EQ(r, -l);
  }
  EXPECT_DOUBLE_EQ(SpeedSoftLimit(7.0), 2.0);

  // Held at 0.4 while open, the memories sit at the input with no velocity: closing keeps the level.
  for (int i = 0; i < 10; ++i)
  {
    double l = 0.4, r = 0.4;
    filter->Process(1, 3, 1.0, kOnes, false, s, l, r);
  }
  double l = 0.4, r = 0.4;
  filter->Process(1, 3, 0.05, kOnes, false, s, l, r);
  EXPECT_DOUBLE_EQ(l, 0.4);

  // Spread poles with more than one pole run the filter even when open: a step is then followed, not passed.
  double gain[kSpeedMaxPoles];
  SpeedPoleSpread(2, 0.5, gain);
  l = r = 1.0;
  filter->Process(3, 2, 1.0, gain, true, s, l, r);
  EXPECT_LT(l, 1.0);
}

// An oscillator's ladder opened to the top of the band rings out once the oscillator falls silent, and passes a low
// tone at its level; its late feedback made it oscillate at half the rate, at full level, for as long as the voice
// lasted.
TEST(VoiceFilter, OpenLadderRingsOutAndPassesLowTones)
{
  const struct
  {
    const char* name;
    int type, poles;
    double W, reso;
    bool brake;
  } cases[] = {
      {"Moo, 1 pole, open, reso 40 %", kSpeedTypeMoo, 1, 1.0, 0.4, false},
      {"Moo, 4 poles, open, reso 100 %", kSpeedTypeMoo, 4, 1.0, 1.0, false},
      {"303, 2 poles, nearly open, reso 100 %", kSpeedType303, 2, 0.95, 1.0, false},
      {"303 with Brake, 4 poles, open", kSpeedType303, 4, 1.0, 0.8, true},
  };
  for (const auto& k : cases)
  {
    auto filter = std::make_unique<VoiceFilter>();
    VoiceFilter::Settings s;
    s.type = k.type;
    s.reso = k.reso;
    s.brake = k.brake;
    double late = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
      double l = i < 400 ? 0.8 * std::sin(2.0 * kPi * i / 100.0) : 0.0, r = -l;
      filter->Process(1, k.poles, k.W, kOnes, false, s, l, r);
      if (i >= 2000) late = std::max({late, std::fabs(l), std::fabs(r)});
    }
    EXPECT_LT(late, 1e-9) << k.name;
    EXPECT_NEAR(MeasuredGain(*filter, k.poles, k.W, s, 1.0 / 1024.0), 1.0, 0.02) << k.name;
  }
}

TEST(VoiceFilter, PoleSpreadPlacesThePolesEvenlyInDecibels)
{
  const struct
  {
    int n;
    double dB[kSpeedMaxPoles];
  } cases[] = {{1, {0, 0, 0, 0}}, {2, {-3, 3, 0, 0}}, {3, {-3, 0, 3, 0}}, {4, {-3, -1, 1, 3}}};
  for (const auto& c : cases)
  {
    double gain[kSpeedMaxPoles];
    SpeedPoleSpread(c.n, 1.0, gain);
    for (int k = 0; k < kSpeedMaxPoles; ++k) EXPECT_NEAR(20.0 * std::log10(gain[k]), c.dB[k], 1e-12) << c.n;
  }
}

TEST(VoiceFilter, MovingAverageWindowsSettleAndKeepAnExactSumPerChannel)
{
  // W = 1: a window of one sample (output = input). W = 0.0001 and below: the full ring of 1024 samples,
  // whose running sum must still drop the oldest sample each step.
  struct Case
  {
    double W;
    int window;
  };
  for (const Case c : {Case{1.0, 1}, Case{0.0001, 1024}, Case{0.0, 1024}})
  {
    auto filter = std::make_unique<VoiceFilter>();
    VoiceFilter::Settings s;
    s.type = kSpeedTypeFav;
    std::vector<double> inL, inR;
    double worst = 0.0;
    for (int i = 0; i < 6000; ++i)
    {
      // Exactly representable in single precision, so the running sum has no rounding drift.
      inL.push_back(std::sin(0.01 * i) > 0 ? 0.25 : -0.5);
      inR.push_back(((i * 37) % 101) / 128.0);
      double l = inL.back(), r = inR.back();
      filter->Process(4, 1, c.W, kOnes, false, s, l, r);
      if (i < 2100) continue; // the window grows by one sample per sample
      double meanL = 0.0, meanR = 0.0;
      for (int j = 0; j < c.window; ++j)
      {
        meanL += inL[i - j];
        meanR += inR[i - j];
      }
      worst = std::max({worst, std::fabs(l - meanL / c.window), std::fabs(r - meanR / c.window)});
    }
    EXPECT_LT(worst, 1e-9) << "W " << c.W;
  }
}

TEST(VoiceFilter, MixFlipAndCurveShaping)
{
  // Identity curve tables (power 1) must leave every type's output as without shaping.
  std::vector<double> identity(8196);
  for (int k = 0; k < 8196; ++k) identity[k] = (k - 2) / 8191.0;
  for (int type = 0; type < kNumSpeedTypes; ++type)
  {
    auto plain = std::make_unique<VoiceFilter>();
    auto shaped = std::make_unique<VoiceFilter>();
    VoiceFilter::Settings s;
    s.type = type;
    s.reso = 0.3;
    VoiceFilter::Settings sc = s;
    sc.curve = {identity.data(), identity.data()};
    for (int i = 0; i < 500; ++i)
    {
      double l = 0.6 * std::sin(0.05 * i), r = 0.3 * std::cos(0.02 * i);
      double l2 = l, r2 = r;
      plain->Process(0, 3, 0.4, kOnes, false, s, l, r);
      shaped->Process(0, 3, 0.4, kOnes, false, sc, l2, r2);
      ASSERT_NEAR(l, l2, 1e-9) << "type " << type;
      ASSERT_NEAR(r, r2, 1e-9) << "type " << type;
    }
  }

  // Mix 0: dry. Mix 1 with flip: the filtered signal negated (the open "Eco" pole passes the input).
  const struct
  {
    double mix;
    bool flip;
    double expected;
  } mixes[] = {{0.0, true, 0.5}, {1.0, true, -0.5}, {1.0, false, 0.5}, {0.5, true, 0.0}};
  for (const auto& m : mixes)
  {
    auto filter = std::make_unique<VoiceFilter>();
    VoiceFilter::Settings s;
    s.type = kSpeedTypeEco;
    s.mix = m.mix;
    s.mixFlip = m.flip;
    double l = 0.5, r = 0.5;
    filter->Process(5, 1, 1.0, kOnes, false, s, l, r);
    EXPECT_DOUBLE_EQ(l, m.expected) << m.mix << " " << m.flip;
  }
}

TEST(VoiceFilter, CoefficientCombinesAmountKeyFollowAndVoiceSum)
{
  const struct
  {
    double amount, keyDb, src, sumL, sumR, expected;
  } cases[] = {
      {0.5, 0.0, 0.0, 0.9, 0.9, 0.5},                     // no source master: the sum is ignored
      {1.5, 0.0, 0.0, 0.0, 0.0, 1.0},                     // amount clamped
      {0.5, 6.0, 0.0, 0.0, 0.0, 0.5 * std::pow(10, 0.3)}, // +6 dB of key follow
      {0.5, 0.0, 0.5, 0.2, -0.2, 0.5 * (1 - 0.5 * 0.8)},  // opens with a louder voice sum
      {0.5, 0.0, -0.5, 0.2, -0.2, 0.5 * (1 - 0.5 * 0.2)}, // closes with it
      {0.5, 0.0, 1.0, 3.0, 3.0, 0.5},                     // the sum counts at most 1
  };
  for (const auto& c : cases) EXPECT_NEAR(VoiceFilterBase(c.amount, c.keyDb, c.src, c.sumL, c.sumR), c.expected, 1e-12);
  EXPECT_DOUBLE_EQ(VoiceFilterOpening(0.5, 0.0), 0.5);
  EXPECT_NEAR(VoiceFilterOpening(0.25, 20.0 * std::log10(2.0)), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(VoiceFilterOpening(0.5, 24.0), 1.0);
}
