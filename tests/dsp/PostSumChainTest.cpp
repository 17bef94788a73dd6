// The post-sum chain: limiter, soft clip, master filter responses, glides, sidechain and published buffers.
#include "instrument/dsp/EngineModSources.h"
#include "instrument/dsp/PostSumChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
const double kCoef = 1.0 - std::exp(-1.0 / (0.01 * kRate));

// A chain on its own snapshot and resonator, reset at 48 kHz for blocks of up to 8192 samples.
struct Chain
{
  Ardelon4MatrixState state;
  Resonator reso;
  PostSumChain chain{state, reso};

  Chain()
  {
    reso.SetSampleRate(kRate);
    EXPECT_TRUE(chain.Prepare(8192));
    chain.SetRates(kRate, static_cast<int>(0.15 * kRate));
    chain.Reset();
  }

  // Runs one block of a mono signal on both channels; returns channel 0.
  std::vector<double> Block(const std::vector<double>& in)
  {
    std::vector<double> l = in, r = in;
    double* outs[2] = {l.data(), r.data()};
    chain.Process(outs, 2, static_cast<int>(in.size()), nullptr, kCoef);
    return l;
  }

  double One(double in) { return Block({in})[0]; }

  // Steady-state gain (RMS ratio) for a sine of f Hz at amplitude a after the chain's x 0.5.
  double SineGain(double f, double a = 1.0)
  {
    const int n = 4800;
    std::vector<double> in(n);
    double sumSq = 0.0;
    for (int b = 0; b < 6; ++b)
    {
      for (int i = 0; i < n; ++i) in[i] = 2.0 * a * std::sin(2.0 * std::numbers::pi * f * (b * n + i) / kRate);
      const std::vector<double> out = Block(in);
      if (b == 5)
        for (double v : out) sumSq += v * v;
    }
    return std::sqrt(2.0 * sumSq / n) / a;
  }
};
} // namespace

// Above full scale the limiter bends into the saturation curve: 1 + L(|y| - 1), L(1) = 28 / 36.
TEST(PostSumChain, LimiterHoldsTheCeiling)
{
  Chain c; // one Speed pole, fully open: the filter passes the signal as it is
  const struct
  {
    double in, out;
  } cases[] = {{0.4, 0.4}, {-1.0, -1.0}, {2.0, 1.0 + 28.0 / 36.0}, {-2.0, -(1.0 + 28.0 / 36.0)}, {7.0, 2.0}};
  for (const auto& k : cases) EXPECT_NEAR(c.One(2.0 * k.in), k.out, 1e-12) << k.in;

  c.state.mMasterPoles = 0; // no filter, no mix, no limiter; the master level still applies
  c.state.mAmpMatrix[6][6] = 0.5;
  c.chain.Reset();
  EXPECT_NEAR(c.One(2.0 * 1.5), 0.75, 1e-12);
}

TEST(PostSumChain, SoftClipBendsAboveItsThreshold)
{
  const struct
  {
    double thresholdDb, in, out;
  } cases[] = {
      {-6.0206, 0.3, 0.3},                       // below T passes
      {-6.0206, 1.0, 0.5 + 0.5 * (28.0 / 36.0)}, // T + (1 - T) L(1)
      {-6.0206, -1.0, -(0.5 + 0.5 * (28.0 / 36.0))},
      {0.0, 0.999, 0.999}, // 0 dB: no clip
  };
  for (const auto& k : cases)
  {
    Chain c;
    c.state.mSoftClip = std::pow(10.0, k.thresholdDb / 20.0);
    c.chain.Reset();
    EXPECT_NEAR(c.One(2.0 * k.in), k.out, 1e-5) << k.thresholdDb << " " << k.in;
  }
  // -0.1 dB still acts on a sample just below full scale, and the clip meter sees what it removed.
  Chain c;
  c.state.mSoftClip = std::pow(10.0, -0.1 / 20.0);
  c.chain.Reset();
  const double out = c.One(2.0 * 0.995);
  EXPECT_LT(out, 0.995);
  EXPECT_NEAR(c.chain.mClipMeter.load(), 0.995 - out, 1e-6);
}

// Master filter responses against their analytic forms.
TEST(PostSumChain, MasterFilterResponses)
{
  // Eco, one pole, coefficient c: |H| = c / |1 - (1 - c) e^-jw|.
  for (double f : {100.0, 1000.0, 6000.0})
  {
    Chain c;
    c.state.mSpeedType = 1;
    c.state.mSpeedCoef = 0.05;
    c.chain.Reset();
    const double w = 2.0 * std::numbers::pi * f / kRate;
    const double expect = 0.05 / std::hypot(1.0 - 0.95 * std::cos(w), 0.95 * std::sin(w));
    EXPECT_NEAR(c.SineGain(f), expect, 0.01 * expect) << f;
  }

  // SVF, one stage, no resonance: cutoff at 0.49 G x rate, where a Q of 0.5 gives half the level.
  {
    Chain c;
    c.state.mSpeedType = 2;
    c.state.mSpeedCoef = 0.02;
    c.chain.Reset();
    EXPECT_NEAR(c.SineGain(0.49 * 0.02 * kRate), 0.5, 0.01);
    EXPECT_GT(c.SineGain(50.0), 0.98);
  }

  // Fav, one pole: a window of 4 samples nulls a quarter of the rate and passes DC.
  {
    Chain c;
    c.state.mSpeedType = 5;
    c.state.mSpeedCoef = 1.0 / (1.0 + 3.0 / 4.09);
    c.chain.Reset();
    EXPECT_LT(c.SineGain(kRate / 4.0), 1e-6);
    EXPECT_NEAR(c.SineGain(10.0), 1.0, 1e-3);
  }

  // Fav with G = 1 and Moo/303 wide open pass quiet low frequencies through.
  for (int type : {3, 4, 5})
  {
    Chain c;
    c.state.mSpeedType = type;
    c.state.mMasterPoles = 4;
    c.chain.Reset();
    EXPECT_NEAR(c.SineGain(50.0, 0.05), 1.0, 0.01) << type;
  }

  // Mix Flip with mix 1 outputs the negated wet signal.
  Chain c;
  c.state.mSpeedType = 1;
  c.state.mMixFlip = true;
  c.chain.Reset();
  EXPECT_NEAR(c.One(2.0 * 0.3), -0.3, 1e-12);
}

// A ladder opened to the top of the band, at any resonance, dies away once its input stops. Its feedback arrives a
// sample late, so there the loop can ring at half the rate; that ringing must not outlast the sound (it went on at
// full level for ever, after every voice had ended).
TEST(PostSumChain, OpenLadderFallsSilentAfterItsInput)
{
  const struct
  {
    const char* name;
    int type, poles;
    double coef, reso;
    bool brake;
  } cases[] = {
      {"Moo, 1 pole, open, reso 40 %", 3, 1, 1.0, 0.4, false},
      {"Moo, 4 poles, open, reso 100 %", 3, 4, 1.0, 1.0, false},
      {"303, 2 poles, open, reso 100 %", 4, 2, 1.0, 1.0, false},
      {"303 with Brake, 3 poles, open", 4, 3, 1.0, 0.7, true},
      {"Moo, 4 poles, nearly open", 3, 4, 0.9, 1.0, false},
      {"Moo with Brake, 4 poles, open", 3, 4, 1.0, 1.0, true},
  };
  for (const auto& k : cases)
  {
    Chain c;
    c.state.mSpeedType = k.type;
    c.state.mMasterPoles = k.poles;
    c.state.mSpeedCoef = k.coef;
    c.state.mSpeedReso = k.reso;
    c.state.mBrake = k.brake;
    c.chain.Reset();
    std::vector<double> in(480);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 1.6 * std::sin(2.0 * std::numbers::pi * 440.0 * i / kRate);
    const std::vector<double> sound = c.Block(in);
    const std::vector<double> after = c.Block(std::vector<double>(4800, 0.0));
    double sumSq = 0.0, late = 0.0;
    for (double v : sound) sumSq += v * v;
    for (size_t i = 2400; i < after.size(); ++i) late = std::max(late, std::fabs(after[i]));
    EXPECT_GT(std::sqrt(sumSq / sound.size()), 0.1) << k.name; // the tone came through
    EXPECT_LT(late, 1e-9) << k.name;
  }
}

// A window of the full 1024 samples must take out the sample that shares its slot with the newest one.
TEST(PostSumChain, FavFullWindowAveragesExactly)
{
  Chain c;
  c.state.mSpeedType = 5;
  c.state.mSpeedCoef = 0.0001; // target window 1024
  c.chain.Reset();
  std::vector<double> in(4096);
  for (int i = 0; i < 4096; ++i) in[i] = 2.0 * ((i % 3) == 0 ? 1.0 : -0.5); // mean 0 over every 3 samples
  std::vector<double> out = c.Block(in);
  out = c.Block(in);
  // Over a 1024-sample window the mean of this pattern is at most 1/1024 away from 0.
  for (int i = 0; i < 4096; ++i) ASSERT_LT(std::fabs(out[i]), 2.0 / 1024.0) << i;
}

TEST(PostSumChain, GlidesOnlyAfterAParameterChange)
{
  Chain c;
  c.state.mMasterPoles = 0;
  const int glide = static_cast<int>(0.15 * kRate);
  std::vector<double> ones(glide / 2, 2.0);
  EXPECT_EQ(c.Block(ones).back(), 1.0);

  c.state.mAmpMatrix[6][6] = 0.5; // without a change count the new level is not taken
  EXPECT_EQ(c.Block(ones).back(), 1.0);

  c.state.mParamChangeCount.fetch_add(1);
  std::vector<double> first = c.Block(ones);
  EXPECT_LT(first.front(), 1.0);
  EXPECT_GT(first.back(), 0.5);
  std::vector<double> second = c.Block(ones);
  EXPECT_GT(second[glide - glide / 2 - 2], 0.5);
  EXPECT_EQ(second.back(), 0.5); // ends on the exact target
}

// The gain computer follows a loud output once a law reads it; it is never applied to the output.
TEST(PostSumChain, SidechainRunsOnlyWhenALawReadsIt)
{
  Chain c;
  c.state.mMasterPoles = 0;
  std::vector<double> loud(4096, 2.0 * 0.9);
  c.Block(loud);
  EXPECT_EQ(c.chain.GetCompGain(), 1.0);

  c.state.mModRoute[0].law = 16;
  c.state.mCompThresh = 0.1;
  for (int b = 0; b < 10; ++b) EXPECT_EQ(c.Block(loud).back(), 0.9);
  EXPECT_LT(c.chain.GetCompGain(), 0.5);
  EXPECT_GT(c.chain.mCompMeters[1].load(), 0.5);

  c.state.mCompThresh = 2.0; // "C.Thresh" 0 dB: the detector runs, the gain stays 1
  c.chain.Reset();
  for (int b = 0; b < 10; ++b) c.Block(loud);
  EXPECT_EQ(c.chain.GetCompGain(), 1.0);
}

// The voice sum is published for the next block; a block longer than prepared is refused instead of moving
// the buffers the snapshot points at.
TEST(PostSumChain, PublishedBuffersStayPut)
{
  Chain c;
  c.Block(std::vector<double>(64, 0.25));
  c.chain.PublishPrevious();
  const double* sum = c.state.mSumL;
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(c.state.mSumLen, 64);
  EXPECT_EQ(sum[10], 0.25);

  const std::vector<double> out = c.Block(std::vector<double>(9000, 0.5));
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(c.chain.GetRefusedBlocks(), 1);
  c.chain.PublishPrevious();
  EXPECT_EQ(c.state.mSumL, sum);
  EXPECT_EQ(c.state.mSumLen, 0);
}

// The voice sum the voices read back (the matrices' "M" column, the M.Peak law) is the sum itself within full scale,
// bent toward 2 above it, and silence where it is no number: a chord far above full scale, fed back through an
// amplitude cell, must not multiply the next block's sum without end.
TEST(PostSumChain, PublishedVoiceSumStaysBounded)
{
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> in = {0.25, -1.0, 1.5, -3.0, 40.0, -1e300, inf, -inf, std::nan("")};
  for (bool sampleLoop : {false, true})
  {
    SCOPED_TRACE(sampleLoop ? "sample loop" : "steady passes");
    Chain c;
    c.chain.SetReferenceLoop(sampleLoop);
    c.Block(in);
    c.chain.PublishPrevious();
    ASSERT_EQ(c.state.mSumLen, static_cast<int32_t>(in.size()));
    for (const double* sum : {c.state.mSumL, c.state.mSumR})
    {
      EXPECT_EQ(sum[0], 0.25);
      EXPECT_EQ(sum[1], -1.0);
      EXPECT_GT(sum[2], 1.0);
      EXPECT_LT(sum[2], 1.5);
      EXPECT_LT(sum[3], -1.0);
      EXPECT_GT(sum[3], -2.0);
      EXPECT_LE(sum[4], 2.0);
      EXPECT_GE(sum[5], -2.0);
      for (size_t i = 6; i < in.size(); ++i) EXPECT_EQ(sum[i], 0.0) << in[i];
    }
  }
}

// Master level modulated by the mono velocity inside a window of the strip range around the set level.
TEST(PostSumChain, MasterLevelFollowsItsModulation)
{
  const struct
  {
    double level, range, velocity, out;
  } cases[] = {{0.9, 50.0, 1.0, 1.0}, {0.9, 50.0, 0.0, 0.65}, {0.9, -50.0, 1.0, 0.65}, {-0.5, 100.0, 1.0, -1.0}};
  for (const auto& k : cases)
  {
    Chain c;
    c.state.mMasterPoles = 0;
    c.state.mAmpMatrix[6][6] = k.level;
    c.state.mStripModRange[6] = k.range;
    c.state.mModRoute[Ardelon4MatrixState::kDestMasterLevel].mask = 1;
    c.state.mMonoVelocity = k.velocity;
    c.chain.Reset();
    EXPECT_NEAR(c.One(2.0), k.out, 1e-12) << k.level << " " << k.range << " " << k.velocity;
  }
}

// User controller sources read their assigned controller; unassigned or out-of-range numbers read 0.
TEST(EngineModSources, UserControllersNeverIndexOutsideTheTable)
{
  Ardelon4MatrixState s;
  for (int cc = 0; cc < 129; ++cc) s.mCC[cc] = 0.5;
  s.mCC[7] = 0.25;
  const struct
  {
    int number;
    double value;
  } cases[] = {{7, 0.25}, {-1, 0.0}, {128, 0.0}, {1000, 0.0}, {-200, 0.0}};
  for (const auto& k : cases)
  {
    s.mUserCC[1] = k.number;
    EXPECT_EQ(engine_mod::ControllerTarget(s, 6), k.value) << k.number;
  }
  double src[engine_mod::kNumSources];
  engine_mod::ReadSources(s, 0, src);
  EXPECT_EQ(src[5], 0.0);                                        // user source 1 unassigned by default
  EXPECT_EQ(engine_mod::SumSources(0x0081, 0.8, 0.0, src), 0.8); // velocity + user 1 (0)
  EXPECT_EQ(engine_mod::SumSources(0x0005, 0.8, 0.0, src), 1.0); // velocity + mod wheel capped
}

// The steady passes give what the per-sample loop gives, to the bit: outputs, published buffers, meters and the
// state carried to the next block, over blocks of several lengths with a glide starting between them and ending
// inside a later one.
TEST(PostSumChain, SteadyPassesMatchTheSampleLoop)
{
  using S = Ardelon4MatrixState;
  const struct
  {
    const char* name;
    int outputs;
    void (*set)(S&);
  } cases[] = {
      {"open one-pole", 2, [](S&) {}},
      {"open, mono, soft clip", 1, [](S& s) { s.mSoftClip = 0.6; }},
      {"open three poles, opening follows the envelope", 2,
       [](S& s) { s.mMasterPoles = 3, s.mFollowOwn = 0.1, s.mFollowSpeed = -0.3; }},
      {"no filter, mono", 1, [](S& s) { s.mMasterPoles = 0; }},
      {"three outputs", 3, [](S& s) { s.mSpeedCoef = 0.3; }},
      {"momentum, spread, flip, brake", 2,
       [](S& s)
       {
         s.mMasterPoles = 3;
         s.mSpeedCoef = 0.2;
         s.mPoleSpread = 0.5;
         s.mMixFlip = true;
         s.mBrake = true;
         s.mSpeedMix = 0.6;
       }},
      {"eco", 2, [](S& s) { s.mSpeedType = 1, s.mMasterPoles = 4, s.mSpeedCoef = 0.1, s.mSpeedReso = 0.5; }},
      {"state-variable", 2, [](S& s) { s.mSpeedType = 2, s.mMasterPoles = 2, s.mSpeedCoef = 0.1; }},
      {"ladder", 2, [](S& s) { s.mSpeedType = 3, s.mMasterPoles = 4, s.mSpeedCoef = 0.05; }},
      {"303", 2, [](S& s) { s.mSpeedType = 4, s.mMasterPoles = 4, s.mSpeedCoef = 0.05; }},
      {"moving averages", 2, [](S& s) { s.mSpeedType = 5, s.mMasterPoles = 4, s.mSpeedCoef = 0.01; }},
      {"soft clip", 2, [](S& s) { s.mMasterPoles = 0, s.mSoftClip = 0.3; }},
      {"sidechain", 2, [](S& s) { s.mModRoute[0].law = 16, s.mCompThresh = 0.05; }},
      {"key and envelope follow, amp", 2,
       [](S& s)
       {
         s.mSpeedCoef = 0.2;
         s.mKeyFollow = 3.0;
         s.mMonoNote = 74;
         s.mFollowOwn = 0.4;
         s.mFollowSpeed = -0.1;
         s.mMonoToAmp = 0.5;
       }},
      {"master level by velocity and key", 2,
       [](S& s) { s.mModRoute[S::kDestMasterLevel].mask = 3, s.mStripModRange[6] = -50.0, s.mMonoVelocity = 0.3; }},
      {"master level by the Speed envelope", 2,
       [](S& s)
       {
         s.mModRoute[S::kDestMasterLevel].mask = 1;
         s.mModRoute[S::kDestMasterLevel].law = kModLawSpeedEnv;
         s.mStripModRange[6] = 50.0;
         s.mMonoVelocity = 0.8;
       }},
      {"master level by the moving mod wheel", 2,
       [](S& s)
       {
         static std::vector<double> wheel(8192);
         for (size_t i = 0; i < wheel.size(); ++i) wheel[i] = 0.5 + 0.5 * std::sin(0.01 * i);
         for (auto& values : s.mSourceValues) values = wheel.data();
         s.mSourceLen = static_cast<int32_t>(wheel.size());
         s.mModRoute[S::kDestMasterLevel].mask = 4;
         s.mStripModRange[6] = 80.0;
       }},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.name);
    Chain ref, steady;
    ref.chain.SetReferenceLoop(true);
    for (Chain* c : {&ref, &steady})
    {
      k.set(c->state);
      c->chain.Reset();
    }
    uint32_t seed = 1;
    int t = 0;
    for (int len : {64, 37, 1, 500, 3000, 4000, 64, 0, 64})
    {
      if (len == 500) // a glide starts here and runs across the next block
        for (Chain* c : {&ref, &steady})
        {
          c->state.mAmpMatrix[6][6] = 0.7;
          c->state.mSpeedMix = c->state.mSpeedMix * 0.5;
          c->state.mParamChangeCount.fetch_add(1);
        }
      std::vector<std::vector<double>> in(k.outputs, std::vector<double>(len));
      std::vector<double> env(len);
      for (int i = 0; i < len; ++i, ++t)
      {
        for (auto& ch : in)
        {
          seed = seed * 1664525u + 1013904223u;
          ch[i] = 3.0 * std::sin(0.01 * t) + (seed >> 8) * (0.5 / 16777216.0) - 0.25;
        }
        env[i] = std::max(0.0, std::sin(0.003 * t)); // at 0 for a while, where nothing follows it
      }
      std::vector<std::vector<double>> outs[2] = {in, in};
      for (int which = 0; which < 2; ++which)
      {
        Chain& c = which == 0 ? ref : steady;
        std::vector<double*> ptrs;
        for (auto& ch : outs[which]) ptrs.push_back(ch.data());
        c.chain.Process(ptrs.data(), k.outputs, len, env.data(), kCoef);
        c.chain.PublishPrevious();
      }
      for (int ch = 0; ch < k.outputs; ++ch)
        for (int i = 0; i < len; ++i)
          ASSERT_EQ(std::bit_cast<uint64_t>(outs[0][ch][i]), std::bit_cast<uint64_t>(outs[1][ch][i]))
              << "block of " << len << " channel " << ch << " sample " << i;
      for (int i = 0; i < len; ++i)
        for (auto buf : {&S::mSumL, &S::mSumR, &S::mDetector, &S::mCompGain, &S::mResoLevel})
          ASSERT_EQ(std::bit_cast<uint64_t>((ref.state.*buf)[i]), std::bit_cast<uint64_t>((steady.state.*buf)[i]))
              << "block of " << len << " sample " << i;
      ASSERT_TRUE(ref.chain.GetRestMark() == steady.chain.GetRestMark()) << "block of " << len;
      for (int g = 0; g < PostSumChain::kNumGlides; ++g) ASSERT_EQ(ref.chain.GetGlided(g), steady.chain.GetGlided(g));
    }
    EXPECT_EQ(ref.chain.mClipMeter.load(), steady.chain.mClipMeter.load());
    EXPECT_EQ(ref.chain.mCompMeters[0].load(), steady.chain.mCompMeters[0].load());
    EXPECT_EQ(ref.chain.mCompMeters[1].load(), steady.chain.mCompMeters[1].load());
  }
}
