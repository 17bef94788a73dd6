// The resonator: tap periods, stealing and release, bounds, and silence before it has a rate.
#include "instrument/dsp/Resonator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;

// Impulse response of one tap (feedback 0, mix 1, unit gains) over n samples, small enough to stay linear.
std::vector<double> TapImpulse(double frequency, double ratio, int n)
{
  Resonator r;
  r.mMixTarget = 1.0;
  r.mTuneRatio = ratio;
  r.SetSampleRate(kRate);
  r.NoteOn(60, frequency, 1.0);
  for (int i = 0; i < 200; ++i) // let the 1.5 ms attack finish on silence
  {
    double l, rr;
    r.ProcessSample(0, 0, 1, 1, 0, l, rr);
  }
  std::vector<double> out(n);
  for (int i = 0; i < n; ++i)
  {
    double l, rr;
    r.ProcessSample(i == 0 ? 0.005 : 0.0, 0.0, 1.0, 1.0, 0.0, l, rr); // below the soft clip
    out[i] = l;
  }
  return out;
}

double RunFor(Resonator& r, int n, double in = 0.0)
{
  double peak = 0.0;
  for (int i = 0; i < n; ++i)
  {
    double l, rr;
    r.ProcessSample(in, in, 1, 1, 0, l, rr);
    peak = std::max(peak, std::fabs(l));
  }
  return peak;
}
} // namespace

// A tap is a pure delay of the line: its response is the shortest tap's response delayed (by whole samples
// and a linearly interpolated fraction), and a tuning ratio acts as a factor on the frequency. How long the
// delay is follows from the ring's pitch (RingsAtTheNotesPitch in the engine tests).
TEST(Resonator, TapIsAFractionalDelayOfTheLine)
{
  struct Case
  {
    double frequency, ratio;
  } cases[] = {{480.0, 1.0}, {240.0, 2.0}, {1000.0, 1.0}, {12000.0, 0.5}};
  const std::vector<double> shortest = TapImpulse(40000.0, 1.0, 600); // above rate / 2: delay 1
  int first = 0;
  while (shortest[first] == 0.0) ++first;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.frequency);
    const std::vector<double> out = TapImpulse(c.frequency, c.ratio, 600);
    int k = 0;
    while (out[k] == 0.0) ++k;
    // Less than one period back: the loop's filters take the rest of it.
    EXPECT_LT(k - first, kRate / (c.frequency * c.ratio) - 2.0);
    const int shift = k - first;
    const double w = out[k] / shortest[first]; // the weight of the later of the two samples read
    ASSERT_GT(w, 0.0);
    ASSERT_LE(w, 1.0);
    for (int i = k; i < 600; ++i)
      ASSERT_NEAR(out[i], w * shortest[i - shift] + (1.0 - w) * shortest[i - shift - 1], 1e-12) << i;
  }
  EXPECT_EQ(TapImpulse(480.0, 1.0, 600), TapImpulse(240.0, 2.0, 600));
}

TEST(Resonator, LowestNotesStopAtTheLongestDelay)
{
  Resonator r;
  r.SetSampleRate(44100.0);
  ASSERT_EQ(r.GetLineLength(), 4096);
  r.NoteOn(0, 5.0, 1.0);
  EXPECT_EQ(r.GetTap(0).mDelay, 4096 - 3); // loop at 44100 / 4094 = 10.77 Hz
  r.SetSampleRate(16 * 48000.0);
  EXPECT_EQ(r.GetLineLength(), 65536);
}

TEST(Resonator, StealsTheOldestTapAndReleasesEveryTapOfANote)
{
  Resonator r;
  r.SetSampleRate(kRate);
  for (int n = 0; n < Resonator::kNumTaps; ++n) r.NoteOn(40 + n, 200.0 + n, 1.0);
  RunFor(r, 40); // every tap partly up its attack
  const double gainBefore = r.GetTap(0).mGain;
  ASSERT_GT(gainBefore, 0.0);
  r.NoteOn(100, 300.0, 0.5);
  EXPECT_EQ(r.GetTap(0).mNote, 100);
  EXPECT_EQ(r.GetTap(0).mGain, gainBefore); // keeps its gain and ramps on from there
  EXPECT_EQ(r.GetTap(1).mNote, 41);

  // A held note played again takes a second tap; one note-off releases both.
  Resonator s;
  s.SetSampleRate(kRate);
  s.NoteOn(60, 261.6, 0.8);
  s.NoteOn(60, 261.6, 0.8);
  RunFor(s, 200);
  s.NoteOff(60);
  EXPECT_TRUE(s.GetTap(0).mNoteReleased && s.GetTap(1).mNoteReleased);
  s.NoteOff(61); // a note no tap plays changes nothing
  EXPECT_EQ(s.GetTap(2).mNote, -1);

  // A released tap at gain 0.8 goes idle after ceil(0.8 / step) samples, step = 1 / (0.5 x rate).
  const int idleAfter = static_cast<int>(std::ceil(0.8 * 0.5 * kRate));
  RunFor(s, idleAfter - 1);
  EXPECT_EQ(s.GetTap(0).mNote, 60);
  RunFor(s, 1);
  EXPECT_EQ(s.GetTap(0).mNote, -1);
  EXPECT_EQ(s.GetTap(1).mNote, -1);
}

TEST(Resonator, StaysBoundedWithFullFeedback)
{
  Resonator r;
  r.mFeedbackTarget = 2.0;
  r.mMixTarget = 1.0;
  r.SetSampleRate(kRate);
  for (int n = 0; n < Resonator::kNumTaps; ++n) r.NoteOn(n, 100.0 + 37.0 * n, 1.0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-4.0, 4.0);
  double peak = 0.0;
  for (int i = 0; i < 48000; ++i)
  {
    double l, rr;
    r.ProcessSample(noise(rng), noise(rng), 1.0, 1.0, 5.0, l, rr);
    ASSERT_TRUE(std::isfinite(l) && std::isfinite(rr));
    peak = std::max({peak, std::fabs(l), std::fabs(rr)});
  }
  EXPECT_LT(peak, 2.1); // tap sum below 1.0315, the tone filters and DC blocker add at most a small overshoot
  EXPECT_GT(peak, 0.1);
}

TEST(Resonator, MixZeroSilencesButStillMeasuresTheLevel)
{
  Resonator r;
  r.SetSampleRate(kRate);
  r.NoteOn(69, 440.0, 1.0);
  double levelPeak = 0.0;
  for (int i = 0; i < 2000; ++i)
  {
    double l, rr;
    r.ProcessSample(0.5, 0.5, 1.0, 1.0, 0.0, l, rr);
    EXPECT_EQ(l, 0.0);
    levelPeak = std::max(levelPeak, r.GetLevel());
  }
  EXPECT_GT(levelPeak, 0.01);
}

// Before it has a rate the resonator has no lines: notes are ignored and processing is silent.
TEST(Resonator, IsSilentAndSafeBeforeItsRateIsSet)
{
  Resonator r;
  r.mMixTarget = 1.0;
  r.NoteOn(60, 261.6, 1.0);
  EXPECT_EQ(r.GetTap(0).mNote, -1);
  double l = 1.0, rr = 1.0;
  r.ProcessSample(1.0, 1.0, 1.0, 1.0, 0.0, l, rr);
  EXPECT_EQ(l, 0.0);
  EXPECT_EQ(rr, 0.0);
  EXPECT_EQ(r.GetLevel(), 0.0);

  // A rate that is not a number counts as 44100.
  r.SetSampleRate(std::nan(""));
  EXPECT_EQ(r.GetSampleRate(), 44100.0);
  r.NoteOn(60, std::nan(""), 1.0);
  EXPECT_EQ(r.GetTap(0).mNote, -1);
}

TEST(Resonator, SameLengthRateClearsWithoutReallocating)
{
  Resonator r;
  r.mMixTarget = 1.0;
  r.SetSampleRate(44100.0);
  r.NoteOn(60, 261.6, 1.0);
  ASSERT_GT(RunFor(r, 3000, 0.3), 0.0);
  const double* line = r.GetLineData();
  r.SetSampleRate(48000.0);
  EXPECT_EQ(r.GetLineData(), line);
  EXPECT_EQ(r.GetTap(0).mNote, -1);
  EXPECT_EQ(RunFor(r, 5000), 0.0);
}
