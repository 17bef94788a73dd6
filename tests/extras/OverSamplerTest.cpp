// Half-band stages and the oversampler: frequency response, latency, block alignment and bad block sizes.
#include "IPlugin/Extras/Oversampler/OverSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using iplugin::EFactor;
using iplugin::OverSampler;

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Db(double gain)
{
  return 20.0 * std::log10(gain);
}

// Amplitude and phase delay (in samples) of a tone of frequency f (cycles per sample) in y, measured by
// quadrature over a window of whole periods: y[m] ~ A sin(2 pi f (m - d)).
struct Tone
{
  double amplitude;
  double delay;
};
Tone MeasureTone(const std::vector<double>& y, size_t start, size_t count, double f)
{
  double s = 0.0, c = 0.0;
  for (size_t m = start; m < start + count; ++m)
  {
    s += y[m] * std::sin(kTwoPi * f * m);
    c += y[m] * std::cos(kTwoPi * f * m);
  }
  const double amplitude = 2.0 * std::hypot(s, c) / count;
  return {amplitude, std::atan2(-c, s) / (kTwoPi * f)};
}

double Rms(const std::vector<double>& y, size_t start, size_t count)
{
  double sum = 0.0;
  for (size_t m = start; m < start + count; ++m) sum += y[m] * y[m];
  return std::sqrt(sum / count);
}

constexpr size_t kSettle = 8192; // low-rate samples: the slowest cell (a = 0.988) has decayed by > 300 dB
constexpr size_t kWindow = 4096;

// Gain of a down stage for a high-rate tone of frequency fHigh (cycles per high-rate sample).
template <int NC> double DownStageGain(const double* coefs, double fHigh)
{
  halfband::Downsampler2xFPU<NC, double> stage;
  stage.set_coefs(coefs);
  stage.clear_buffers();
  const size_t n = kSettle + kWindow;
  std::vector<double> in(2 * n), out(n);
  for (size_t k = 0; k < in.size(); ++k) in[k] = std::cos(kTwoPi * fHigh * k);
  stage.process_block(out.data(), in.data(), static_cast<long>(n));
  return Rms(out, kSettle, kWindow) * std::numbers::sqrt2;
}

// Gain of an up stage for a low-rate tone of frequency fLow, at the tone itself and at its image 1 - fLow
// (both in cycles per low-rate sample; measured on the high-rate output).
template <int NC> std::pair<double, double> UpStageGains(const double* coefs, double fLow)
{
  halfband::Upsampler2xFPU<NC, double> stage;
  stage.set_coefs(coefs);
  stage.clear_buffers();
  const size_t n = kSettle + kWindow;
  std::vector<double> in(n), out(2 * n);
  for (size_t k = 0; k < n; ++k) in[k] = std::sin(kTwoPi * fLow * k);
  stage.process_block(out.data(), in.data(), static_cast<long>(n));
  const Tone wanted = MeasureTone(out, 2 * kSettle, 2 * kWindow, fLow / 2.0);
  const Tone image = MeasureTone(out, 2 * kSettle, 2 * kWindow, (1.0 - fLow) / 2.0);
  return {wanted.amplitude, image.amplitude};
}

struct StageCase
{
  int nc;
  double passEdge; // fraction of the high rate up to which the stage must be flat where it is used
  double stopEdge; // fraction of the high rate from which images must be rejected where it is used
  double (*down)(const double*, double);
  std::pair<double, double> (*up)(const double*, double);
  const double* coefs;
};

// The base stage must pass almost to half the base rate; a higher stage only has to pass the base band and
// reject what folds onto it. Edges: base band <= 0.48 of the base rate at the 12-cell stage, and the base band
// at the higher stages (half the base rate is 1/8, 1/16, 1/32 of their high rate).
const StageCase kStages[] = {
    {12, 0.24, 0.26, &DownStageGain<12>, &UpStageGains<12>, halfband::kCoefs2x},
    {4, 0.125, 0.375, &DownStageGain<4>, &UpStageGains<4>, halfband::kCoefs4x},
    {3, 0.0625, 0.4375, &DownStageGain<3>, &UpStageGains<3>, halfband::kCoefs8x},
    {2, 0.03125, 0.46875, &DownStageGain<2>, &UpStageGains<2>, halfband::kCoefs16x},
};
} // namespace

TEST(HalfbandStage, PassBandIsFlatAndStopBandRejectsMoreThan100dB)
{
  for (const StageCase& s : kStages)
  {
    SCOPED_TRACE(s.nc);
    for (double edgeFraction : {0.0625, 0.25, 0.5, 1.0})
    {
      // Whole periods in the measuring windows, so the tone and its image stay orthogonal.
      const double f = std::round(edgeFraction * s.passEdge * 8192.0) / 8192.0;
      EXPECT_NEAR(Db(s.down(s.coefs, f)), 0.0, 0.001) << "down stage at " << f;
      // Up stage: the low-rate tone f x 2 keeps unit gain and its image above the new band is removed.
      const auto [wanted, image] = s.up(s.coefs, 2.0 * f);
      EXPECT_NEAR(Db(wanted), 0.0, 0.001) << "up stage at " << f;
      EXPECT_LT(Db(image), -100.0) << "up stage image of " << f;
    }
    for (double f : {s.stopEdge, 0.5 * (s.stopEdge + 0.5), 0.499})
      EXPECT_LT(Db(s.down(s.coefs, f)), -100.0) << "down stage at " << f;
  }
}

TEST(HalfbandStage, ConstantInputSettlesAtOneOnBothPaths)
{
  halfband::Upsampler2xFPU<12, double> up;
  up.set_coefs(halfband::kCoefs2x);
  up.clear_buffers();
  halfband::Downsampler2xFPU<12, double> down;
  down.set_coefs(halfband::kCoefs2x);
  down.clear_buffers();
  std::vector<double> ones(4000, 1.0), upOut(8000), downOut(2000);
  up.process_block(upOut.data(), ones.data(), 4000);
  down.process_block(downOut.data(), ones.data(), 2000);
  EXPECT_NEAR(upOut[7998], 1.0, 1e-12);
  EXPECT_NEAR(upOut[7999], 1.0, 1e-12);
  EXPECT_NEAR(downOut[1999], 1.0, 1e-12);
}

namespace
{
// Runs the oversampler as the engine does (no inputs; the function synthesises at the high rate) for
// nBlocks blocks of blockSize frames, the function writing a tone of base-rate frequency f on both outputs.
std::vector<double> RenderHighRateTone(EFactor order, int blockSize, size_t nFrames, double f)
{
  OverSampler<double> os(order, true, 0, 2);
  os.Reset(blockSize);
  const int factor = os.GetFactor();
  std::vector<double> left(nFrames), right(nFrames);
  long t = 0; // high-rate sample clock
  for (size_t pos = 0; pos < nFrames; pos += blockSize)
  {
    const int n = static_cast<int>(std::min<size_t>(blockSize, nFrames - pos));
    double* outs[2] = {left.data() + pos, right.data() + pos};
    os.ProcessBlock(nullptr, outs, n, 0, 2,
                    [&](double**, double** o, int frames)
                    {
                      for (int k = 0; k < frames; ++k, ++t) o[0][k] = o[1][k] = std::sin(kTwoPi * f * t / factor);
                    });
  }
  return left;
}

struct FactorCase
{
  EFactor order;
  double downDelay;      // base-rate samples, from the cascade's phase response at f = 1/64
  double roundTripDelay; // up and down again
};
// Phase delays of the cascades computed independently from the cells' transfer functions
// H(z) = (A0(z^2) + z^-1 A1(z^2)) / 2 at each boundary, with the half-sample offset of each decimation.
const FactorCase kFactors[] = {
    {iplugin::k2x, 1.486633, 3.473266},
    {iplugin::k4x, 1.915611, 4.581222},
    {iplugin::k8x, 2.067851, 5.010703},
    {iplugin::k16x, 2.106152, 5.149804},
};
} // namespace

TEST(OverSampler, EachFactorPassesTheBaseBandWithItsFixedLatency)
{
  const double f = 1.0 / 64.0;
  for (const FactorCase& c : kFactors)
  {
    SCOPED_TRACE(c.order);
    const std::vector<double> y = RenderHighRateTone(c.order, 64, kSettle + kWindow, f);
    const Tone tone = MeasureTone(y, kSettle, kWindow, f);
    EXPECT_NEAR(Db(tone.amplitude), 0.0, 0.001);
    EXPECT_NEAR(tone.delay, c.downDelay, 0.002);
  }
}

TEST(OverSampler, ToneAboveTheBaseBandIsRejectedAtEveryFactor)
{
  // A high-rate tone at k - f (base-rate units) folds onto f when decimated; every fold must be removed.
  const double f = 1.0 / 64.0;
  for (const FactorCase& c : kFactors)
  {
    const int factor = 1 << c.order;
    for (int k = 1; k < factor; ++k)
    {
      SCOPED_TRACE(testing::Message() << "factor " << factor << " image " << k);
      const std::vector<double> y = RenderHighRateTone(c.order, 64, kSettle + kWindow, k - f);
      EXPECT_LT(Db(Rms(y, kSettle, kWindow) * std::numbers::sqrt2), -100.0);
    }
  }
}

TEST(OverSampler, RoundTripThroughUpAndDownStagesKeepsTheTone)
{
  const double f = 1.0 / 64.0;
  for (const FactorCase& c : kFactors)
  {
    SCOPED_TRACE(c.order);
    OverSampler<double> os(c.order, true, 1, 1);
    os.Reset(64);
    const size_t n = kSettle + kWindow;
    std::vector<double> in(n), out(n);
    for (size_t k = 0; k < n; ++k) in[k] = std::sin(kTwoPi * f * k);
    for (size_t pos = 0; pos < n; pos += 64)
    {
      double* ins[1] = {in.data() + pos};
      double* outs[1] = {out.data() + pos};
      os.ProcessBlock(ins, outs, 64, 1, 1,
                      [](double** i, double** o, int frames) { std::copy(i[0], i[0] + frames, o[0]); });
    }
    const Tone tone = MeasureTone(out, kSettle, kWindow, f);
    EXPECT_NEAR(Db(tone.amplitude), 0.0, 0.001);
    EXPECT_NEAR(tone.delay, c.roundTripDelay, 0.002);
  }
}

TEST(OverSampler, OutputDoesNotDependOnTheBlockSize)
{
  // Stretches are consecutive and filter state carries across blocks, so any split of the same high-rate
  // signal gives the same output.
  for (const FactorCase& c : kFactors)
  {
    SCOPED_TRACE(c.order);
    const std::vector<double> a = RenderHighRateTone(c.order, 64, 1000, 0.013);
    const std::vector<double> b = RenderHighRateTone(c.order, 37, 1000, 0.013);
    for (size_t k = 0; k < a.size(); ++k) ASSERT_NEAR(a[k], b[k], 1e-12) << k;
  }
}

TEST(OverSampler, FunctionRunsFactorTimesOnConsecutiveStretches)
{
  OverSampler<double> os(iplugin::k16x, true, 0, 2);
  os.Reset(64);
  std::vector<double> l(64), r(64);
  double* outs[2] = {l.data(), r.data()};
  std::vector<double*> starts;
  os.ProcessBlock(nullptr, outs, 64, 0, 2,
                  [&](double** in, double** o, int frames)
                  {
                    EXPECT_EQ(frames, 64);
                    EXPECT_EQ(in, nullptr); // no input channels: nothing to read
                    starts.push_back(o[0]);
                  });
  ASSERT_EQ(starts.size(), 16u);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 64);

  // Factor 1: the caller's arrays and frame count, once.
  OverSampler<double> direct(iplugin::kNone, true, 0, 2);
  int calls = 0;
  direct.ProcessBlock(nullptr, outs, 64, 0, 2,
                      [&](double**, double** o, int frames)
                      {
                        ++calls;
                        EXPECT_EQ(o, outs);
                        EXPECT_EQ(frames, 64);
                      });
  EXPECT_EQ(calls, 1);
}

// One call for the whole block gets every stretch back to back: a function that walks them in order gives what
// ProcessBlock's one call per stretch gives, to the bit, at every factor, inputs raised and outputs lowered alike.
TEST(OverSampler, OneCallForAllStretchesGivesWhatOneCallPerStretchGives)
{
  for (const EFactor order : {iplugin::kNone, iplugin::k2x, iplugin::k4x, iplugin::k8x, iplugin::k16x})
  {
    SCOPED_TRACE(1 << order);
    OverSampler<double> perStretch(order, true, 1, 2), whole(order, true, 1, 2);
    perStretch.Reset(48);
    whole.Reset(48);
    std::vector<double> in(48), a(96), b(96);
    long clockA = 0, clockB = 0;
    // A tone from a running clock plus the input: each sample depends on where the function stands in the block.
    const auto body = [](double** i, double** o, int frames, long& clock)
    {
      for (int k = 0; k < frames; ++k, ++clock)
      {
        o[0][k] = std::sin(0.01 * double(clock)) + 0.5 * i[0][k];
        o[1][k] = std::cos(0.013 * double(clock));
      }
    };
    for (int block = 0; block < 3; ++block)
    {
      for (int k = 0; k < 48; ++k) in[k] = std::sin(0.2 * (48 * block + k));
      double* ins[1] = {in.data()};
      double* outsA[2] = {a.data(), a.data() + 48};
      double* outsB[2] = {b.data(), b.data() + 48};
      perStretch.ProcessBlock(ins, outsA, 48, 1, 2, [&](double** i, double** o, int n) { body(i, o, n, clockA); });
      int calls = 0;
      whole.ProcessStretches(ins, outsB, 48, 1, 2,
                             [&](double** i, double** o, int n, int stretches)
                             {
                               ++calls;
                               EXPECT_EQ(stretches, 1 << order);
                               body(i, o, n * stretches, clockB);
                             });
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(a, b);
    }
  }
}

TEST(OverSampler, InputChannelsWithNoInputsHoldNullPointers)
{
  OverSampler<double> os(iplugin::k2x, true, 2, 2);
  std::vector<double> l(32), r(32);
  double* outs[2] = {l.data(), r.data()};
  os.ProcessBlock(nullptr, outs, 32, 0, 2,
                  [](double** in, double**, int)
                  {
                    ASSERT_NE(in, nullptr);
                    EXPECT_EQ(in[0], nullptr);
                    EXPECT_EQ(in[1], nullptr);
                  });
}

TEST(OverSampler, BlocksTooLongOrEmptyAreRefusedWithSilence)
{
  struct Case
  {
    int resetSize;
    int nFrames;
    bool accepted;
  };
  const Case cases[] = {
      {64, 64, true}, {64, 65, false}, {64, 4096, false}, {64, 0, false}, {64, -5, false}, {2048, 2048, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.resetSize << " / " << c.nFrames);
    OverSampler<double> os(iplugin::k8x, true, 1, 1);
    os.Reset(64);
    os.Reset(c.resetSize); // a larger size grows the buffers here, never in ProcessBlock
    const int n = std::max(c.nFrames, 1);
    std::vector<double> in(n, 0.5), out(n, 7.0);
    double* ins[1] = {in.data()};
    double* outs[1] = {out.data()};
    int calls = 0;
    os.ProcessBlock(ins, outs, c.nFrames, 1, 1,
                    [&](double** i, double** o, int frames)
                    {
                      ++calls;
                      std::copy(i[0], i[0] + frames, o[0]);
                    });
    EXPECT_EQ(calls, c.accepted ? 8 : 0);
    EXPECT_EQ(os.GetRefusedBlocks(), c.accepted ? 0 : 1);
    if (!c.accepted && c.nFrames > 0)
    {
      for (double v : out) ASSERT_EQ(v, 0.0);
    }
  }
}

TEST(OverSampler, EmptyFunctionRendersSilence)
{
  OverSampler<double> os(iplugin::k2x, true, 0, 1);
  std::vector<double> out(16, 3.0);
  double* outs[1] = {out.data()};
  os.ProcessBlock(nullptr, outs, 16, 0, 1, std::function<void(double**, double**, int)>());
  for (double v : out) EXPECT_EQ(v, 0.0);
}

TEST(OverSampler, OrderOutsideTheRangeTakesTheNearestValidOne)
{
  const struct
  {
    int order;
    int factor;
  } cases[] = {{-3, 1}, {0, 1}, {2, 4}, {4, 16}, {5, 16}, {99, 16}};
  for (const auto& c : cases)
  {
    OverSampler<double> os(static_cast<EFactor>(c.order), true, 0, 1);
    EXPECT_EQ(os.GetFactor(), c.factor) << c.order;
    os.SetOrder(iplugin::k2x);
    os.SetOrder(static_cast<EFactor>(c.order));
    EXPECT_EQ(os.GetFactor(), c.factor) << c.order;
  }
}

TEST(OverSampler, ResetSilencesEveryStage)
{
  OverSampler<double> os(iplugin::k16x, true, 1, 1);
  os.Reset(64);
  std::vector<double> in(64), out(64);
  double* ins[1] = {in.data()};
  double* outs[1] = {out.data()};
  auto copy = [](double** i, double** o, int frames) { std::copy(i[0], i[0] + frames, o[0]); };
  for (int k = 0; k < 64; ++k) in[k] = (k % 7) - 3.0;
  os.ProcessBlock(ins, outs, 64, 1, 1, copy);
  os.Reset(64);
  std::fill(in.begin(), in.end(), 0.0);
  os.ProcessBlock(ins, outs, 64, 1, 1, copy);
  for (double v : out) EXPECT_EQ(v, 0.0);
}
