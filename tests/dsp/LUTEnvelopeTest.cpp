// The table envelope: table reads, stage timing and shapes, fades, and the decay-curve solver.
#include "instrument/dsp/DecaySolver.h"
#include "instrument/dsp/LUTEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Env = LUTEnvelope<double>;

namespace
{
// 0.25 + 0.5 x^2 sampled at the 1024 table points: distinct ends, and a quadratic, which the four-point
// Catmull-Rom read reproduces exactly between the table's second and second-to-last points.
std::vector<double> QuadraticTable(double offset, double scale)
{
  std::vector<double> t(Env::kLUTSize);
  for (int i = 0; i < Env::kLUTSize; ++i)
  {
    const double x = i / 1023.0;
    t[i] = offset + scale * x * x;
  }
  return t;
}

std::vector<double> Render(Env& env, int n, double sustain)
{
  std::vector<double> out;
  for (int k = 0; k < n; ++k) out.push_back(env.Process(sustain, 1.0, 1.0));
  return out;
}
} // namespace

TEST(LutRead, InterpolatesInsideAndClampsAtTheEnds)
{
  const std::vector<double> table = QuadraticTable(0.25, 0.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    double x;
    double expected;
  } cases[] = {
      {0.0, 0.25},
      {1.0, 0.75},
      {-2.0, 0.25},
      {7.0, 0.75},
      {nan, 0.25},
      {0.3, 0.25 + 0.5 * 0.09},
      {0.5123, 0.25 + 0.5 * 0.5123 * 0.5123},
      {0.99, 0.25 + 0.5 * 0.99 * 0.99},
  };
  for (const auto& c : cases) EXPECT_NEAR(Env::LutRead(table.data(), c.x), c.expected, 1e-12) << c.x;

  // No table: a straight line over the clamped position.
  EXPECT_DOUBLE_EQ(Env::LutRead(nullptr, 0.3), 0.3);
  EXPECT_DOUBLE_EQ(Env::LutRead(nullptr, 2.0), 1.0);
  EXPECT_DOUBLE_EQ(Env::LutRead(nullptr, -1.0), 0.0);
}

TEST(LUTEnvelope, StagesFollowTheirTablesAndIncrements)
{
  // Attack over 8 samples, decay over 4, release over 4, sustain 0.5, each read before its increment.
  const std::vector<double> curve = QuadraticTable(0.0, 1.0);
  for (bool shaped : {false, true})
  {
    SCOPED_TRACE(shaped ? "x^2 tables" : "no tables");
    auto shape = [&](double x) { return shaped ? x * x : x; };
    Env env;
    if (shaped) env.mAttackLUT = env.mDecayLUT = env.mReleaseLUT = curve.data();
    env.mAttackInc = 1.0 / 8.0;
    env.mDecayInc = 0.25;
    env.mReleaseInc = 0.25;
    int ends = 0;
    env.mEndFunc = [&] { ++ends; };
    env.Start(1.0, 0.0, 0.5);
    EXPECT_DOUBLE_EQ(env.mPeakLevel, 1.0);

    const std::vector<double> out = Render(env, 14, 0.5);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(out[k], shape(k / 8.0), 1e-12) << "attack " << k;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[8 + k], 1.0 - 0.5 * shape(k / 4.0), 1e-12) << "decay " << k;
    EXPECT_DOUBLE_EQ(out[11], 0.5); // the decay's last sample already sits on the sustain level
    EXPECT_DOUBLE_EQ(out[13], 0.5);
    EXPECT_EQ(env.mStage, Env::kSustain);
    EXPECT_DOUBLE_EQ(env.Process(0.3, 1.0, 1.0), 0.3); // sustain follows its level at every sample

    env.Release();
    const std::vector<double> rel = Render(env, 5, 0.3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(rel[k], 0.3 * (1.0 - shape(k / 4.0)), 1e-12) << "release " << k;
    EXPECT_EQ(rel[3], 0.0);
    EXPECT_TRUE(env.IsIdle());
    EXPECT_EQ(ends, 1);
  }
}

TEST(LUTEnvelope, TimeScalesMultiplyEveryIncrement)
{
  Env env;
  env.mAttackInc = 1.0 / 8.0;
  env.Start(1.0, 0.0, 1.0);
  env.mTimeScale = 2.0; // the voices scale by note time and key rate: 2 x 2 = 4 times as fast
  for (int k = 0; k < 2; ++k) env.Process(1.0, 2.0, 1.0);
  EXPECT_EQ(env.mStage, Env::kDecay);
}

TEST(LUTEnvelope, VelocityMovesTheDecayStartAndThePeak)
{
  const struct
  {
    double velocity;
    double decayLow;
    double decayStart;
  } cases[] = {{1.0, 1.0, 0.0}, {0.0, 1.0, 1.0}, {0.5, 0.5, 0.25}, {-1.0, 0.6, 0.6}, {3.0, 0.6, 0.0}, {0.0, 4.0, 1.0}};
  for (const auto& c : cases)
  {
    Env env;
    env.Start(c.velocity, c.decayLow, 0.4);
    EXPECT_DOUBLE_EQ(env.mDecayStart, c.decayStart) << c.velocity << " " << c.decayLow;
    EXPECT_DOUBLE_EQ(env.mPeakLevel, 1.0 - 0.6 * c.decayStart); // the attack ends on the decay curve
  }

  // Decay start 1: the attack ends on the sustain level and the decay lasts one sample.
  Env env;
  env.mAttackInc = 0.5;
  env.mDecayInc = 0.01;
  env.Start(0.0, 1.0, 0.4);
  const std::vector<double> out = Render(env, 4, 0.4);
  EXPECT_DOUBLE_EQ(out[1], 0.2);
  EXPECT_DOUBLE_EQ(out[2], 0.4);
  EXPECT_EQ(env.mStage, Env::kSustain);
}

TEST(LUTEnvelope, ZeroAttackIncrementLastsOneSample)
{
  Env env;
  env.mDecayInc = 0.5;
  env.Start(0.5, 0.5, 0.0); // decay start 0.25, peak 0.75
  env.mStartLevel = 0.1;
  EXPECT_DOUBLE_EQ(env.Process(0.0, 1.0, 1.0), 0.1);
  EXPECT_EQ(env.mStage, Env::kDecay);
  EXPECT_DOUBLE_EQ(env.Process(0.0, 1.0, 1.0), 0.75); // the decay begins at its start position
}

TEST(LUTEnvelope, WithoutSustainTheDecayFlowsIntoTheRelease)
{
  Env env;
  env.mSustainEnabled = false;
  env.mAttackInc = 1.0;
  env.mDecayInc = 0.25;
  env.mReleaseInc = 0.25;
  env.Start(1.0, 0.0, 0.5);
  const std::vector<double> out = Render(env, 7, 0.5);
  // attack 0; decay 1, 0.875, 0.75, 0.625; then release from the level before the decay's last sample
  EXPECT_DOUBLE_EQ(out[4], 0.625);
  EXPECT_EQ(env.mStage, Env::kRelease);
  EXPECT_TRUE(env.mReleased);
  EXPECT_DOUBLE_EQ(out[5], 0.75);
  EXPECT_DOUBLE_EQ(out[6], 0.5625);
}

TEST(LUTEnvelope, ReleaseDuringTheAttackFadesFromTheCurrentLevel)
{
  Env env;
  env.mAttackInc = 1.0 / 8.0;
  env.mReleaseInc = 0.25;
  env.Start(1.0, 0.0, 1.0);
  Render(env, 3, 1.0); // 0, 1/8, 2/8
  env.Release();
  const std::vector<double> out = Render(env, 4, 1.0);
  EXPECT_DOUBLE_EQ(out[0], 0.25);
  EXPECT_DOUBLE_EQ(out[1], 0.1875);
  EXPECT_DOUBLE_EQ(out[2], 0.125);
  EXPECT_EQ(out[3], 0.0);
  EXPECT_TRUE(env.IsIdle());
  env.Release(); // an idle envelope stays idle
  EXPECT_TRUE(env.IsIdle());
}

TEST(LUTEnvelope, RetriggerFadesOutInThreeMillisecondsThenAttacks)
{
  for (double rate : {44100.0, 48000.0, 192000.0})
  {
    SCOPED_TRACE(rate);
    Env env;
    env.SetRate(rate);
    env.mAttackInc = 0.001;
    int done = 0;
    env.mRetriggerDoneFunc = [&] { ++done; };
    env.Start(1.0, 0.0, 1.0);
    Render(env, 200, 1.0);
    const double sounding = env.mOutput;
    env.Retrigger(1.0, 0.0, 1.0);
    double previous = sounding;
    int samples = 0;
    while (env.mStage == Env::kRetriggerFade && samples < 100000)
    {
      const double v = env.Process(1.0, 1.0, 1.0);
      EXPECT_LE(v, previous);
      previous = v;
      ++samples;
    }
    EXPECT_NEAR(samples, 0.003 * rate, 1.0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(env.mStage, Env::kAttack);
    EXPECT_DOUBLE_EQ(env.mLevelScale, 1.0);
    EXPECT_DOUBLE_EQ(env.Process(1.0, 1.0, 1.0), 0.0); // the new attack starts from silence
  }
}

TEST(LUTEnvelope, EarlyReleaseFadesToIdleAndScalesApply)
{
  Env env;
  int ends = 0;
  env.mEndFunc = [&] { ++ends; };
  env.mStage = Env::kEarlyRelease;
  env.mReleaseLevel = 0.8;
  env.mFade = 1.0;
  env.mEarlyReleaseInc = 0.5;
  env.mLevelScale = 0.5;
  EXPECT_DOUBLE_EQ(env.Process(1.0, 1.0, 1.0), 0.2);
  EXPECT_EQ(env.Process(1.0, 1.0, 1.0), 0.0);
  EXPECT_TRUE(env.IsIdle());
  EXPECT_EQ(env.mLevelScale, 0.0);
  EXPECT_EQ(ends, 1);
}

TEST(LUTEnvelope, ResetSilencesASoundingEnvelope)
{
  Env env;
  env.mAttackInc = 0.1;
  env.Start(1.0, 0.5, 0.2);
  Render(env, 3, 0.2);
  env.Reset();
  EXPECT_TRUE(env.IsIdle());
  EXPECT_EQ(env.mOutput, 0.0);
  EXPECT_EQ(env.mDecayStart, 0.0);
  EXPECT_EQ(env.mPeakLevel, 1.0);
  EXPECT_EQ(env.Process(0.2, 1.0, 1.0), 0.0);
}

TEST(LUTEnvelope, BlendTableAddsToTheDecayWithinZeroToOne)
{
  const std::vector<double> decay(Env::kLUTSize, 0.9), blend(Env::kLUTSize, 0.5);
  Env env;
  env.mDecayLUT = decay.data();
  env.mDecayBlendLUT = blend.data();
  EXPECT_DOUBLE_EQ(env.DecayLevel(0.4, 0.1), 0.95);
  EXPECT_DOUBLE_EQ(env.DecayLevel(0.4, 0.4), 1.0);
  EXPECT_DOUBLE_EQ(env.DecayLevel(0.4, -3.0), 0.0);
}

namespace
{
double Bezier(float t, float p0, float p1, float p2, float p3)
{
  const double u = 1.0 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + double(t) * t * t * p3;
}
} // namespace

TEST(DecaySolver, FindsTheCurveParameterOfX)
{
  const struct
  {
    float p0, p1, p2, p3;
  } curves[] = {{0.f, 0.2f, 0.8f, 1.f}, {0.f, 0.5f, 0.5f, 1.f}, {0.3f, 0.35f, 0.5f, 0.7f}, {0.f, 0.05f, 0.1f, 0.6f}};
  for (const auto& c : curves)
    for (int k = 0; k <= 20; ++k)
    {
      const float x = c.p0 + (c.p3 - c.p0) * k / 20.0f;
      const float t = ar4decay::solveT(x, c.p0, c.p1, c.p2, c.p3);
      EXPECT_GE(t, 0.0f);
      EXPECT_LE(t, 1.0f);
      EXPECT_NEAR(Bezier(t, c.p0, c.p1, c.p2, c.p3), x, 2e-6) << c.p1 << " " << c.p2 << " x " << x;
    }
  // Evenly spaced control values make B linear: t is x itself.
  EXPECT_FLOAT_EQ(ar4decay::solveT(0.3f, 0.f, 1.f / 3, 2.f / 3, 1.f), 0.3f);
}

TEST(DecaySolver, EdgeGuessesAreKept)
{
  // p3 <= p0: the first guess is 0; flat there, so 0 comes back.
  EXPECT_EQ(ar4decay::solveT(0.5f, 1.f, 1.f, 0.f, 0.f), 0.0f);
  // Falling curve with a slope: Newton from 0 finds the middle.
  EXPECT_NEAR(ar4decay::solveT(0.5f, 1.f, 0.5f, 0.5f, 0.f), 0.5f, 1e-6);
  // The curve is flat at the first guess t = 2 (outside 0..1), which is returned unchanged.
  EXPECT_EQ(ar4decay::solveT(2.f, 0.f, 0.8f, 1.f, 1.f), 2.0f);
  EXPECT_EQ(ar4decay::solveT(std::nanf(""), 0.f, 0.2f, 0.8f, 1.f), 0.0f);
}
