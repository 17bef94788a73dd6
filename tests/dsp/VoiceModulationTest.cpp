// A whole voice with its matrices, tables and filters: who hears whom in which sample, table playback at a
// note's pitch, and the filter in the voice's signal path.
#include "instrument/dsp/Ardelon4Voice.h"
#include "instrument/space/SpaceTable.h"
#include "tests/dsp/TableFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kPeriod = 480; // 100 Hz at 48 kHz

struct TestVoice : Ardelon4Voice
{
  void SetPitch(double octaves) { mInputs[kVoiceControlPitch].mEndValue = octaves; }
};

// One voice on its own snapshot with only the given oscillators on, playing 100 Hz at full velocity.
struct Rig
{
  std::unique_ptr<Ardelon4MatrixState> state = std::make_unique<Ardelon4MatrixState>();
  std::unique_ptr<TestVoice> voice = std::make_unique<TestVoice>();
  std::vector<double> left, right;
  std::vector<std::array<double, 6>> oscL; // each oscillator's output per sample

  explicit Rig(std::initializer_list<int> on)
  {
    for (int i = 0; i < 6; ++i) state->mOscOn[i] = false;
    for (int i : on) state->mOscOn[i] = true;
    Ardelon4Voice::ResetNoteSequences();
    voice->mState = state.get();
    voice->SetSampleRateAndBlockSize(kRate, 32);
  }

  void Start()
  {
    voice->SetPitch(std::log2(100.0 / 440.0));
    voice->Trigger(1.0, false);
  }

  // Renders n samples one at a time, recording the oscillator outputs.
  void Render(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      double l = 0.0, r = 0.0;
      double* outs[2] = {&l, &r};
      voice->ProcessSamplesAccumulating(nullptr, outs, 0, 2, 0, 1);
      left.push_back(l);
      right.push_back(r);
      std::array<double, 6> o;
      std::copy(voice->mOutL, voice->mOutL + 6, o.begin());
      oscL.push_back(o);
    }
  }

  // Renders n samples in calls of block samples, as the engine hands them over, recording the output only.
  void RenderBlocks(int n, int block)
  {
    const size_t start = left.size();
    left.resize(start + n, 0.0);
    right.resize(start + n, 0.0);
    for (int done = 0; done < n; done += block)
    {
      double* outs[2] = {left.data() + start + done, right.data() + start + done};
      voice->ProcessSamplesAccumulating(nullptr, outs, 0, 2, 0, std::min(block, n - done));
    }
  }
};

// The largest step between neighbouring samples of x[from, to).
double LargestStep(const std::vector<double>& x, size_t from, size_t to)
{
  double step = 0.0;
  for (size_t n = from + 1; n < to; ++n) step = std::max(step, std::fabs(x[n] - x[n - 1]));
  return step;
}
} // namespace

TEST(VoiceModulation, AmplitudeCellsReadLaterOscillatorsAtOnceAndEarlierOnesOneSampleLate)
{
  // Oscillator indices count from 0 here: 0 is computed last in a sample, 5 first.
  const struct
  {
    int dest, src, lag;
  } cases[] = {{0, 5, 0}, {5, 0, 1}, {2, 2, 1}, {3, 1, 1}, {1, 3, 0}};
  for (const auto& c : cases)
  {
    // Alone, each oscillator plays its own sine; the source at a different ratio so the product is clear.
    Rig plain({c.dest, c.src}), ring({c.dest, c.src});
    for (Rig* rig : {&plain, &ring})
    {
      rig->state->mRatio[c.src] = c.src == c.dest ? 1.0 : 3.0;
      rig->state->mAmpMatrix[6][c.src] = 0.5; // heard in both renders
      rig->state->mPhaseDeg[c.src] = 30.0;
      rig->Start();
    }
    ring.state->mAmpMode[c.dest][c.src] = 1; // Ring at full depth: the destination times the source
    ring.state->mAmpMatrix[c.dest][c.src] = 1.0;
    ring.voice->SnapSmoothToTarget(*ring.state);
    plain.Render(200);
    ring.Render(200);

    double worst = 0.0;
    for (int n = 2; n < 200; ++n)
    {
      const double own = plain.oscL[n][c.dest];
      const double src = ring.oscL[n - c.lag][c.src];
      worst = std::max(worst, std::fabs(ring.oscL[n][c.dest] - own * src));
    }
    EXPECT_LT(worst, 1e-12) << "dest " << c.dest << " src " << c.src;
  }
}

TEST(VoiceModulation, PhaseCellsShiftTheCarrierBySameSampleSourcesScaledByTheMaster)
{
  // Oscillator 1 stands still at phase 0 (fixed at 0 Hz), so its left output is C cos(2 pi u0), with
  // u0 = 0.4 x min(master, 2) x the output of oscillator 5 in the same sample (5 is computed before 1).
  for (const double master : {0.0, 0.5, 2.5})
  {
    Rig rig({1, 5});
    rig.state->mFixed[1] = true;
    rig.state->mFixedHz[1] = 0.0;
    rig.state->mAmpMatrix[6][1] = 1.0;
    rig.state->mFmMaster = master;
    rig.state->mPhaseMatrix[1][5] = 0.4;
    rig.state->mRatio[5] = 2.0;
    rig.Start();
    rig.Render(400);

    const double c = rig.oscL[1][1] / std::cos(kTwoPi * 0.4 * std::min(master, 2.0) * rig.oscL[1][5]);
    ASSERT_GT(c, 0.1);
    double worst = 0.0;
    for (int n = 1; n < 400; ++n)
    {
      const double u0 = 0.4 * std::min(master, 2.0) * rig.oscL[n][5];
      worst = std::max(worst, std::fabs(rig.oscL[n][1] - c * std::cos(kTwoPi * u0)));
    }
    EXPECT_LT(worst, 1e-9) << "master " << master;
  }
}

TEST(VoiceModulation, TableAndSpaceOscillatorsPlayTheirTablesAtTheNotePitch)
{
  // Table at A/B 100 %: frame 0, harmonic 3 of the note.
  {
    Rig rig({0});
    rig.state->mWaveMode[0] = 1;
    rig.state->mWaveFrames[0] = SyntheticFrameSet().data();
    rig.Start();
    rig.Render(4 * kPeriod);
    const double* last = rig.left.data() + 3 * kPeriod;
    const double h3 = HarmonicOf(last, kPeriod, 3);
    EXPECT_GT(h3, 0.1);
    EXPECT_LT(HarmonicOf(last, kPeriod, 1), 1e-3 * h3);
    EXPECT_LT(HarmonicOf(last, kPeriod, 5), 1e-3 * h3);
  }

  // Space with AB/C 200 %: the main array alone, one frame per period, looping to frame 0 (no cross-fade).
  // Frame k sounds harmonic k + 1, so period p sounds harmonic p mod 3 + 1.
  spacetables::SpaceTable table;
  table.frames = 3;
  table.data = SyntheticSpaceArray(3, RisingHarmonics);
  Rig rig({0});
  rig.state->mWaveMode[0] = 3;
  rig.state->mABC[0] = 2.0;
  rig.state->mSpaceXFade[0] = 0;
  rig.state->mSpaceTable[0].store(&table);
  rig.Start();
  rig.Render(7 * kPeriod);
  for (int p = 1; p < 7; ++p)
  {
    const double* period = rig.left.data() + p * kPeriod;
    const int h = p % 3 + 1;
    const double own = HarmonicOf(period, kPeriod, h);
    EXPECT_GT(own, 0.1) << "period " << p;
    for (int other = 1; other <= 3; ++other)
      if (other != h)
      {
        EXPECT_LT(HarmonicOf(period, kPeriod, other), 0.02 * own) << "period " << p << " h " << other;
      }
  }

  // A missing table leaves the oscillator on its sine and cosine readings.
  Rig missing({0}), sine({0});
  missing.state->mWaveMode[0] = 3;
  missing.Start();
  sine.Start();
  missing.Render(100);
  sine.Render(100);
  EXPECT_EQ(missing.left, sine.left);
}

TEST(VoiceModulation, ASpaceTableReplacedUnderANoteHandsOverWithoutAClick)
{
  // The main array alone (AB/C 200 %): a one-frame table of the note's sine, one of its inverse, one whose eight
  // frames the note has run past when a two-frame table takes over (the note goes on from that table's loop frame). The
  // new reading comes in over 10 ms (480 samples), so no step between samples is larger than the note's own; from then
  // on the voice plays what it would have played with the new table (or its sine, when the table is gone) all along.
  auto oneCycle = [](double sign)
  {
    spacetables::SpaceTable t;
    t.frames = 1;
    t.data = SyntheticSpaceArray(1, [sign](int, double p) { return sign * std::sin(kTwoPi * p); });
    return t;
  };
  const spacetables::SpaceTable up = oneCycle(1.0), down = oneCycle(-1.0);
  spacetables::SpaceTable rising, pair;
  rising.frames = 8;
  rising.data = SyntheticSpaceArray(8, RisingHarmonics);
  pair.frames = 2;
  pair.data = SyntheticSpaceArray(2, [](int f, double p) { return -RisingHarmonics(f, p); });
  const struct
  {
    const char* name;
    const spacetables::SpaceTable* from;
    const spacetables::SpaceTable* to; // null: the table goes missing
    int block;
    double ratio;
  } cases[] = {
      {"to its inverse, in blocks", &up, &down, 32, 1.0},
      {"to its inverse, sample by sample", &up, &down, 1, 1.0},
      // At 50 Hz the note is early in frame 6 when the two-frame table comes: the rest of that period outlasts
      // the hand-over.
      {"to a shorter table past its end", &rising, &pair, 32, 0.5},
      {"to no table", &up, nullptr, 32, 1.0},
  };
  constexpr int kSwitchAt = 12 * kPeriod + 97; // inside a block, mid-cycle
  constexpr int kAfter = 3 * kPeriod;
  constexpr int kHandOver = 480;
  for (const auto& c : cases)
  {
    Rig switched({0}), all({0});
    for (Rig* rig : {&switched, &all})
    {
      rig->state->mWaveMode[0] = 3;
      rig->state->mABC[0] = 2.0;
      rig->state->mSpaceXFade[0] = 0;
      rig->state->mOscSyncMode = 0;
      rig->state->mRatio[0] = c.ratio;
    }
    switched.state->mSpaceTable[0].store(c.from);
    all.state->mSpaceTable[0].store(c.to);
    switched.Start();
    all.Start();
    const int first = kSwitchAt - kSwitchAt % c.block;
    switched.RenderBlocks(first, c.block);
    switched.state->mSpaceTable[0].store(c.to);
    switched.RenderBlocks(kAfter + kSwitchAt - first, c.block);
    all.RenderBlocks(kSwitchAt + kAfter, c.block);

    const double own = LargestStep(switched.left, kPeriod, first);
    EXPECT_GT(own, 0.0) << c.name;
    EXPECT_LT(LargestStep(switched.left, first - 1, first + 2 * kHandOver), 1.2 * own) << c.name;
    // No period goes quiet: the note's frame stays within the new table.
    for (size_t p = first; p + kPeriod <= switched.left.size(); p += kPeriod)
    {
      double power = 0.0;
      for (size_t n = p; n < p + kPeriod; ++n) power += switched.left[n] * switched.left[n];
      EXPECT_GT(std::sqrt(power / kPeriod), 0.3) << c.name << " period from " << p;
    }
    if (c.from == &rising) continue; // the frames differ from a note that had the short table all along
    for (size_t n = first + kHandOver + c.block; n < switched.left.size(); ++n)
      ASSERT_NEAR(switched.left[n], all.left[n], 1e-12) << c.name << " sample " << n;
  }
}

TEST(VoiceModulation, AnOscillatorNobodyHearsKeepsItsPhaseAndResumesInStep)
{
  // Oscillator 2 at level 0 feeds nothing for a while, then becomes audible: from then on it plays exactly
  // what it would have played had it been rendered all along.
  Rig skipped({0, 2}), full({0, 2});
  full.state->mPhaseMatrix[0][2] = 1e-300; // a cell that listens without changing anything
  for (Rig* rig : {&skipped, &full})
  {
    rig->state->mRatio[2] = 1.37;
    rig->Start();
    rig->Render(1000);
  }
  for (int n = 0; n < 1000; ++n) ASSERT_EQ(skipped.oscL[n][2], 0.0);
  for (Rig* rig : {&skipped, &full})
  {
    rig->state->mAmpMatrix[6][2] = 0.5;
    rig->voice->SnapSmoothToTarget(*rig->state);
    rig->Render(500);
  }
  for (int n = 1000; n < 1500; ++n) ASSERT_DOUBLE_EQ(skipped.oscL[n][2], full.oscL[n][2]) << n;
  EXPECT_GT(std::fabs(full.oscL[1200][2]) + std::fabs(full.oscL[1300][2]), 0.01);
}

TEST(VoiceModulation, TheFilterSitsBetweenLevelStageAndOutput)
{
  // A one-pole "Eco" filter at a low opening passes the 100 Hz note at the one-pole's gain; the open "Speed"
  // filter leaves it as it is.
  const double a = 0.01;
  const double w = kTwoPi * 100.0 / kRate;
  const double expected = a / std::abs(std::complex<double>(1.0) - (1.0 - a) * std::polar(1.0, -w));

  Rig open({0}), closed({0});
  closed.state->mSpeedType = kSpeedTypeEco;
  closed.state->mSpeedCoef = a;
  for (Rig* rig : {&open, &closed})
  {
    rig->Start();
    rig->Render(20 * kPeriod);
  }
  const double* o = open.left.data() + 19 * kPeriod;
  const double* c = closed.left.data() + 19 * kPeriod;
  EXPECT_NEAR(HarmonicOf(c, kPeriod, 1) / HarmonicOf(o, kPeriod, 1), expected, 1e-3);
}
