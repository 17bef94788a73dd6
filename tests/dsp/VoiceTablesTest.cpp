// Table, Morph and Space playback of synthetic tables whose spectrum is known, and the space frame counter.
#include "instrument/dsp/VoiceTables.h"
#include "instrument/dsp/CosineTable.h"
#include "KIT/KIT_FlushDenormals.h"
#include "tests/dsp/TableFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace
{
// Four-point interpolation over 256 samples a period: harmonics up to 7 come out within 1e-4, and a frame's
// neighbours leak about as much into its edges.
constexpr double kSpaceTol = 1e-4;

// Amplitude of harmonic h of a function over one cycle.
double Harmonic(const std::function<double(double)>& fn, int h)
{
  std::vector<double> x(512);
  for (size_t i = 0; i < x.size(); ++i) x[i] = fn(double(i) / x.size());
  return HarmonicOf(x.data(), static_cast<int>(x.size()), h);
}

// The cosine readings of an oscillator at phase p: a pure first harmonic on every channel.
OscReadings Cosines(double p)
{
  const double c = std::cos(kTwoPi * p);
  return {c, c, c};
}

// A space table of F frames where frame k of the main array is harmonic k + 1 of a 256-sample period; each
// optional array is one fixed harmonic.
struct SpaceFixture
{
  int32_t frames;
  std::vector<double> main, aux[SpaceTableView::kNumAux];

  explicit SpaceFixture(int32_t f, std::vector<int> auxHarmonics = {}) : frames(f)
  {
    main = SyntheticSpaceArray(f, RisingHarmonics);
    for (size_t j = 0; j < auxHarmonics.size(); ++j)
      if (auxHarmonics[j] > 0)
        aux[j] = SyntheticSpaceArray(f, [h = auxHarmonics[j]](int, double p) { return std::sin(kTwoPi * h * p); });
  }

  SpaceTableView View() const
  {
    SpaceTableView v;
    v.main = main.data();
    v.frames = frames;
    for (int j = 0; j < SpaceTableView::kNumAux; ++j) v.aux[j] = aux[j].empty() ? nullptr : aux[j].data();
    return v;
  }
};
} // namespace

TEST(VoiceTables, TableAndMorphBlendTheFrameSet)
{
  const double* frames = SyntheticFrameSet().data();
  struct Case
  {
    const char* name;
    int mode;
    double ab, abc;
    double h1, h3, h5; // expected harmonic amplitudes of the left reading
  };
  const Case cases[] = {
      {"Table 100 %: frame 0 alone", 1, 1.0, 0.0, 0.0, 1.0, 0.0},
      {"Table 0 %: the cosine readings", 1, 0.0, 0.0, 1.0, 0.0, 0.0},
      {"Table 50 %: half of each, frame 511.5", 1, 0.5, 0.0, 0.5, 0.5 * (1 - 511.5 / 1023), 0.5 * 511.5 / 1023},
      {"Table 150 %: frame 0 extrapolated away from the cosine", 1, 1.5, 0.0, 0.5, 1.5, 0.0},
      {"Morph AB/C 0 %: the cosine readings whatever A/B", 2, 0.2, 0.0, 1.0, 0.0, 0.0},
      {"Morph A/B 0 %, AB/C 100 %: frame 1023", 2, 0.0, 1.0, 0.0, 0.0, 1.0},
      {"Morph A/B above 100 % stays on frame 0", 2, 1.7, 1.0, 0.0, 1.0, 0.0},
      {"Morph AB/C 200 %: twice the step from the cosine", 2, 1.0, 2.0, 1.0, 2.0, 0.0},
  };
  for (const Case& c : cases)
  {
    auto left = [&](double p)
    {
      OscReadings r = Cosines(p);
      BlendFrameSet(c.mode, frames, c.ab, c.abc, p, p, p, r);
      EXPECT_DOUBLE_EQ(r.sineL, r.sineR);
      EXPECT_DOUBLE_EQ(r.sineL, r.cosine);
      return r.sineL;
    };
    EXPECT_NEAR(Harmonic(left, 1), c.h1, 1e-6) << c.name;
    EXPECT_NEAR(Harmonic(left, 3), c.h3, 1e-6) << c.name;
    EXPECT_NEAR(Harmonic(left, 5), c.h5, 1e-6) << c.name;
  }

  // Each of the three readings follows its own phase; a missing frame set leaves them alone.
  OscReadings r{0.0, 0.0, 0.0};
  BlendFrameSet(1, frames, 1.0, 0.0, 0.05, 0.1, 0.25, r);
  EXPECT_NEAR(r.sineL, std::sin(kTwoPi * 0.15), 1e-9);
  EXPECT_NEAR(r.sineR, std::sin(kTwoPi * 0.3), 1e-9);
  EXPECT_NEAR(r.cosine, std::sin(kTwoPi * 0.75), 1e-9);
  OscReadings untouched{0.1, 0.2, 0.3};
  BlendFrameSet(1, nullptr, 1.0, 0.0, 0.05, 0.1, 0.25, untouched);
  EXPECT_EQ(untouched.sineR, 0.2);
}

TEST(VoiceTables, SpaceFrameCounterStartsLoopsAndCrossFades)
{
  // Sync "On" starts at 0; the other modes start on a random frame in the first three quarters.
  EXPECT_EQ(SpaceStartFrame(0, 12345u, 100), 0);
  for (const int sync : {1, 2})
  {
    int32_t highest = 0;
    for (uint32_t rnd = 0; rnd < 1000; ++rnd)
      highest = std::max(highest, SpaceStartFrame(sync, rnd * 2654435761u, 100));
    EXPECT_EQ(highest, 74) << sync;
    EXPECT_EQ(SpaceStartFrame(sync, 0xffffffffu, 1), 0);
  }

  const struct
  {
    int32_t frames, xfade, frame, next;
  } steps[] = {
      {8, 0, 3, 4},   {8, 0, 7, 0},    // no cross-fade: a hard loop to frame 0
      {8, 512, 7, 2}, {8, 5000, 7, 4}, // the loop frame is at most half the table
      {1, 512, 0, 0}, {8, -256, 7, 0},
  };
  for (const auto& s : steps)
    EXPECT_EQ(SpaceNextFrame(s.frame, s.xfade, s.frames), s.next) << s.frames << " " << s.xfade << " " << s.frame;

  const struct
  {
    int32_t frames, xfade, frame;
    double phase, fade;
  } fades[] = {
      {8, 512, 5, 0.9, 0.0}, {8, 512, 6, 0.5, 0.25}, {8, 512, 7, 0.5, 0.75}, {8, 0, 7, 0.9, 0.0}, {1, 512, 0, 0.5, 0.0},
  };
  for (const auto& f : fades)
    EXPECT_DOUBLE_EQ(SpaceCursorAt(f.frame, f.xfade, f.frames, f.phase).fade, f.fade) << f.frame << " " << f.phase;
}

TEST(VoiceTables, SpaceReadsPlayOneFramePerPeriodAndFadeIntoTheLoop)
{
  const SpaceFixture table(4);
  // Frame 2 carries harmonic 3.
  const SpaceCursor at2 = SpaceCursorAt(2, 0, 4, 0.0);
  auto frame2 = [&](double p) { return SpaceRead(table.main.data(), 4, at2, p); };
  EXPECT_NEAR(Harmonic(frame2, 3), 1.0, kSpaceTol);
  EXPECT_NEAR(Harmonic(frame2, 2), 0.0, kSpaceTol);

  // In the last period before the end with a one-period cross-fade, halfway through, the reading is the
  // mean of frame 3 and frame 0 at the same phase.
  const SpaceCursor fading = SpaceCursorAt(3, 256, 4, 0.5);
  ASSERT_DOUBLE_EQ(fading.fade, 0.5);
  const double p = 0.3;
  EXPECT_NEAR(SpaceRead(table.main.data(), 4, fading, p), 0.5 * (std::sin(kTwoPi * 4 * p) + std::sin(kTwoPi * p)),
              kSpaceTol);

  // Positions far outside the table (strong modulation) stay inside it.
  const SpaceCursor start = SpaceCursorAt(0, 0, 4, 0.0);
  EXPECT_DOUBLE_EQ(SpaceRead(table.main.data(), 4, start, -1000.25), table.main[1]);
  EXPECT_DOUBLE_EQ(SpaceRead(table.main.data(), 4, start, std::nan("")), table.main[1]);
  EXPECT_NEAR(SpaceRead(table.main.data(), 4, start, -0.7), std::sin(kTwoPi * 4 * 0.3), kSpaceTol); // wrapped once
}

TEST(VoiceTables, SpaceBlendMixesTheArraysByABAndABC)
{
  // Main: harmonic 1 on frame 0. aux1 harmonic 2, aux2 harmonic 3, aux5 harmonic 4; aux3 and aux4 harmonics 6
  // and 7 only where a case says so.
  const SpaceFixture plain(1);
  const SpaceFixture withAux(1, {2, 3, 0, 0, 4});
  const SpaceFixture withCD(1, {2, 3, 6, 7, 4});
  const SpaceCursor cur = SpaceCursorAt(0, 0, 1, 0.0);
  struct Case
  {
    const char* name;
    const SpaceFixture* table;
    double ab, abc;
    std::vector<std::pair<int, double>> left, cosine; // expected harmonic amplitudes
  };
  // The readings start at zero so that only table material is heard.
  const std::vector<Case> cases = {
      {"AB/C 0: untouched", &plain, 1.0, 0.0, {{1, 0.0}}, {{1, 0.0}}},
      {"main only, AB/C 100 %", &plain, 0.5, 1.0, {{1, 1.0}}, {{1, 1.0}}},
      {"optional arrays weighted by A/B", &withAux, 0.5, 1.0, {{1, 1.0}, {2, 0.5}}, {{4, 1.0}, {3, 0.5}}},
      {"A/B 150 %: half way to aux1 alone", &withAux, 1.5, 1.0, {{1, 0.5}, {2, 1.0}}, {{4, 0.5}, {3, 1.0}}},
      {"AB/C 200 %: the main array alone", &withAux, 0.5, 2.0, {{1, 1.0}, {2, 0.0}}, {{4, 1.0}, {3, 0.0}}},
      {"aux3/aux4 replace the cosine reading", &withCD, 0.5, 1.0, {{1, 1.0}, {2, 0.5}}, {{6, 1.0}, {7, 0.5}, {4, 0.0}}},
  };
  for (const Case& c : cases)
  {
    const SpaceTableView view = c.table->View();
    auto blended = [&](double p, bool cosine)
    {
      OscReadings r{0.0, 0.0, 0.0};
      BlendSpaceTable(view, cur, {p, p, p, p}, c.ab, c.abc, r);
      return cosine ? r.cosine : r.sineL;
    };
    for (const auto& [h, amp] : c.left)
      EXPECT_NEAR(Harmonic([&](double p) { return blended(p, false); }, h), amp, kSpaceTol) << c.name << " left " << h;
    for (const auto& [h, amp] : c.cosine)
      EXPECT_NEAR(Harmonic([&](double p) { return blended(p, true); }, h), amp, kSpaceTol) << c.name << " cos " << h;
  }

  // An invalid table leaves the readings alone (the oscillator plays its sine and cosine readings).
  OscReadings r{0.1, 0.2, 0.3};
  BlendSpaceTable(SpaceTableView{}, cur, {0.1, 0.1, 0.1, 0.1}, 1.0, 1.0, r);
  EXPECT_EQ(r.cosine, 0.3);
}

TEST(VoiceTables, AnUnheardCosineSideIsLeftAloneAndTheSidesBlendAsWhenHeard)
{
  const double* frames = SyntheticFrameSet().data();
  const SpaceFixture withCD(2, {2, 3, 6, 7, 4});
  const SpaceTableView view = withCD.View();
  const SpaceCursor cur = SpaceCursorAt(1, 256, 2, 0.7); // in the cross-fade
  struct Case
  {
    int mode; // 1 Table, 2 Morph, 3 Space
    double ab, abc;
  };
  const Case cases[] = {{1, 0.5, 1.0}, {1, 1.5, 1.0}, {2, 0.3, 0.6}, {3, 0.5, 1.0}, {3, 1.5, 1.7}};
  for (const Case& c : cases)
    for (const double pL : {0.0, 0.2, 0.71})
      for (const double pR : {pL, pL + 0.13}) // equal sides are read once
      {
        OscReadings heard{0.1, 0.2, 0.3}, unheard{0.1, 0.2, 0.3, false};
        for (OscReadings* r : {&heard, &unheard})
        {
          if (c.mode == 3)
            BlendSpaceTable(view, cur, {pL, pR, (pL + pR) / 2.0, 0.4}, c.ab, c.abc, *r);
          else
            BlendFrameSet(c.mode, frames, c.ab, c.abc, pL, pR, 0.4, *r);
        }
        EXPECT_EQ(unheard.sineL, heard.sineL) << c.mode << " " << pL << " " << pR;
        EXPECT_EQ(unheard.sineR, heard.sineR) << c.mode << " " << pL << " " << pR;
        EXPECT_EQ(unheard.cosine, 0.3) << c.mode;
        EXPECT_NE(heard.cosine, 0.3) << c.mode;
      }
}

TEST(VoiceTables, SpaceViewDropsArraysThatDoNotFitTheTable)
{
  spacetables::SpaceTable rec;
  rec.frames = 2;
  rec.scale = 1.0, rec.scaleB = 2.0, rec.scaleA = 3.0, rec.scaleC = 4.0, rec.scaleD = 5.0, rec.scaleE = 6.0;
  const size_t size = 2 * kSpaceFrameLength + 3;
  rec.data.resize(size);
  rec.extraB.resize(size);
  rec.extraC.resize(size - 1); // wrong length
  rec.extraD.resize(size);     // aux3 without aux4
  rec.extraA.resize(size);
  spacetables::FinishSpaceTable(rec);
  rec.segments[spacetables::kSpaceExtraD].resize(size - 3); // segments of an array the view drops go with it
  SpaceTableView v = MakeSpaceTableView(&rec);
  ASSERT_TRUE(v.Valid());
  EXPECT_EQ(v.aux[SpaceTableView::kAux1], rec.extraB.data());
  EXPECT_EQ(v.aux[SpaceTableView::kAux2], nullptr);
  EXPECT_EQ(v.aux[SpaceTableView::kAux3], nullptr);
  EXPECT_EQ(v.aux[SpaceTableView::kAux5], rec.extraA.data());
  EXPECT_EQ(v.scale[SpaceTableView::kScaleAux5], 3.0);
  EXPECT_EQ(v.scale[SpaceTableView::kScaleAux4], 6.0);
  EXPECT_EQ(v.mainSegments, rec.segments[spacetables::kSpaceData].data());
  EXPECT_EQ(v.auxSegments[SpaceTableView::kAux1], rec.segments[spacetables::kSpaceExtraB].data());
  EXPECT_EQ(v.auxSegments[SpaceTableView::kAux5], rec.segments[spacetables::kSpaceExtraA].data());
  for (int k : {SpaceTableView::kAux2, SpaceTableView::kAux3, SpaceTableView::kAux4})
    EXPECT_EQ(v.auxSegments[k], nullptr) << k;
  // Segments in pairs only where the view keeps both arrays' segments: main and aux1, not aux5 without aux2.
  EXPECT_EQ(v.sidePairs, rec.segmentPairs[spacetables::kSpacePairSides].data());
  EXPECT_EQ(v.meanPairs, nullptr);
  rec.extraC.resize(size);
  spacetables::FinishSpaceTable(rec);
  rec.extraB.resize(size - 1); // the view drops aux1, and the side pairs with it
  v = MakeSpaceTableView(&rec);
  EXPECT_EQ(v.sidePairs, nullptr);
  EXPECT_EQ(v.meanPairs, rec.segmentPairs[spacetables::kSpacePairMean].data());
  EXPECT_NE(v.meanPairs, nullptr);
  rec.extraB.resize(size);

  rec.frames = 0;
  EXPECT_FALSE(MakeSpaceTableView(&rec).Valid());
  rec.frames = 3; // the main array no longer fits
  EXPECT_FALSE(MakeSpaceTableView(&rec).Valid());
  EXPECT_EQ(MakeSpaceTableView(&rec).mainSegments, nullptr);
  EXPECT_FALSE(MakeSpaceTableView<spacetables::SpaceTable>(nullptr).Valid());
}

// A table's cubic segments give every read of its samples to the bit, in the floating-point mode the audio thread
// renders in (denormals flushed) as in the default one, for samples of every size the segments are kept for;
// samples whose reads they could not reproduce, and tables too long to be worth their memory, keep none.
TEST(VoiceTables, SpaceSegmentsReadAsTheSamplesDo)
{
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double magnitudes[] = {1.0, 0x1p-899, 0x1p899, 1e-17};
  spacetables::SpaceTable t;
  t.frames = 2;
  const size_t size = 2 * kSpaceFrameLength + 3;
  std::vector<double>* arrays[] = {&t.data, &t.extraA, &t.extraB, &t.extraC};
  for (size_t k = 0; k < std::size(arrays); ++k)
  {
    arrays[k]->resize(size);
    for (double& y : *arrays[k])
    {
      const double u = unit(random);
      y = std::copysign(0.5 + 0.5 * std::fabs(u), u) * magnitudes[k]; // within a factor of 2 below the magnitude
    }
    (*arrays[k])[5] = 0.0;
  }
  // Beside one sample each that the segments could not reproduce: a denormal, an overflowing size, not finite.
  t.extraD.assign(size, 0.5);
  t.extraE.assign(size, 0.5);
  t.extraD[7] = 0x1p-1030;
  t.extraE[9] = std::nan("");
  spacetables::FinishSpaceTable(t);
  EXPECT_TRUE(t.segments[spacetables::kSpaceExtraD].empty());
  EXPECT_TRUE(t.segments[spacetables::kSpaceExtraE].empty());
  t.extraE[9] = 0x1p901;
  spacetables::FinishSpaceTable(t);
  EXPECT_TRUE(t.segments[spacetables::kSpaceExtraE].empty());

  const spacetables::SpaceArray kept[] = {spacetables::kSpaceData, spacetables::kSpaceExtraA, spacetables::kSpaceExtraB,
                                          spacetables::kSpaceExtraC};
  for (bool flushed : {false, true})
  {
    std::optional<KIT_FlushDenormals> flush;
    if (flushed) flush.emplace();
    for (size_t k = 0; k < std::size(kept); ++k)
    {
      const std::vector<double>& a = *arrays[k];
      const std::vector<spacetables::SpaceSegment>& segments = t.segments[kept[k]];
      ASSERT_EQ(segments.size(), size - 3) << k;
      for (size_t m = 0; m < segments.size(); ++m)
        for (double f : {0.0, 0x1p-60, 0.25, unit(random) * 0.5 + 0.5, 0.999999999})
        {
          const spacetables::SpaceSegment& s = segments[m];
          const double read = tonwell_sinlut::CatmullRom(a.data() + m, f);
          ASSERT_EQ(std::bit_cast<uint64_t>(KIT_SegmentAt(s.a, s.b, s.c, s.d, f)), std::bit_cast<uint64_t>(read))
              << "array " << k << " segment " << m << " at " << f << (flushed ? " flushed" : "");
        }
    }
  }

  spacetables::SpaceTable longTable = RisingSpaceTable(spacetables::kSpaceSegmentMaxFrames + 1);
  EXPECT_TRUE(longTable.segments[spacetables::kSpaceData].empty());
  EXPECT_FALSE(RisingSpaceTable(spacetables::kSpaceSegmentMaxFrames).segments[spacetables::kSpaceData].empty());
}
