// The engine at rest: blocks that skip the render give exactly the samples of rendered ones, before and after.
#include "instrument/dsp/OfflineRender.h"
#include "instrument/Ardelon4EngineVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
using Render = OfflineRender<Ardelon4EngineVoice>;
using State = Ardelon4MatrixState;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBlocksPerSecond = 188;

// When the engine comes to rest after the last note of the take.
enum class Rest
{
  kAtSilence, // as soon as the output is exactly zero: every memory reached zero with it
  kLater,     // before the take's last second: memories that no longer reach the output settle (or freeze) later
  kNotInTake  // not within the take: a memory still decays, far below the output's resolution
};

struct Scenario
{
  const char* name;
  int oversampleMode;
  int voiceCount; // voice count choice, -1 for all 32
  std::function<void(Render&)> setUp;
  Rest rest;
};

struct Take
{
  std::vector<double> samples;
  std::vector<bool> skipped; // per block
};

void Audible(State& s)
{
  for (int i = 0; i < 6; ++i)
  {
    s.mAmpMatrix[6][i] = 0.4;
    s.mRatio[i] = 1.0 + 0.5 * i;
  }
}

// A chord and its release, a long silence, a controller moved and a parameter changed in the silence, a note
// that starts in it and its release, and a last silence.
Take Play(const Scenario& sc, bool skip)
{
  Ardelon4Voice::ResetNoteSequences();
  auto r = std::make_unique<Render>(32);
  r->GetEngine().mRequestedOversampleMode = sc.oversampleMode;
  r->GetEngine().SetRestSkip(skip);
  Audible(r->State());
  sc.setUp(*r);
  r->Touch();
  r->Reset(kRate, kBlock);
  if (sc.voiceCount >= 0) r->RequestVoiceCount(sc.voiceCount);

  Take t;
  std::vector<double> l, rr;
  const int blocks = 8 * kBlocksPerSecond;
  for (int b = 0; b < blocks; ++b)
  {
    if (b == 4)
      for (int k = 0; k < 3; ++k) r->NoteOn(13 * k, 55 + 5 * k, 90);
    if (b == 40)
      for (int k = 0; k < 3; ++k) r->NoteOff(7 * k, 55 + 5 * k);
    if (b == 2 * kBlocksPerSecond) r->QueueMidi(Render::Msg(30, 0xB0, 1, 70)); // mod wheel
    if (b == 2 * kBlocksPerSecond + 20)
    {
      r->State().mSoftClip = 0.8;
      r->Touch();
    }
    if (b == 3 * kBlocksPerSecond) r->NoteOn(100, 64, 110);
    if (b == 3 * kBlocksPerSecond + 30) r->NoteOff(0, 64);
    const int64_t before = r->GetEngine().GetRestBlocks();
    r->Render(1, l, rr);
    t.skipped.push_back(r->GetEngine().GetRestBlocks() != before);
  }
  t.samples = l;
  t.samples.insert(t.samples.end(), rr.begin(), rr.end());
  return t;
}

// The first block from which the take is exactly zero to its end (its length when it never falls silent).
size_t SilentFrom(const Take& t)
{
  const size_t half = t.samples.size() / 2;
  size_t last = 0;
  for (size_t i = 0; i < half; ++i)
    if (t.samples[i] != 0.0 || t.samples[half + i] != 0.0) last = i / kBlock + 1;
  return last;
}

// The first block from which every block to the end was skipped (the take's length when the last was not).
size_t SkippingFrom(const Take& t)
{
  size_t b = t.skipped.size();
  while (b > 0 && t.skipped[b - 1]) --b;
  return b;
}
} // namespace

TEST(EngineRest, SkippedBlocksMatchRenderedOnesBitForBit)
{
  const Scenario scenarios[] = {
      {"plain sound at 2x", 1, -1, [](Render&) {}, Rest::kAtSilence},
      {"no oversampling, eight voices", 0, 3, [](Render&) {}, Rest::kAtSilence},
      // Flush-to-zero freezes these decays in tiny cycles that never reach zero: they rest all the same.
      {"16x, ladder with two poles and resonance", 4, -1,
       [](Render& r)
       {
         State& s = r.State();
         s.mSpeedType = kSpeedTypeMoo;
         s.mMasterPoles = 2;
         s.mSpeedCoef = 0.3;
         s.mSpeedReso = 0.5;
       },
       Rest::kLater},
      {"state-variable master filter, negative master level", 1, -1,
       [](Render& r)
       {
         State& s = r.State();
         s.mSpeedType = kSpeedTypeSvf;
         s.mMasterPoles = 3;
         s.mSpeedCoef = 0.2;
         s.mAmpMatrix[kAmpOutputRow][kMasterColumn] = -0.7;
       },
       Rest::kLater},
      // The resonator's output follows the Speed envelope, silent at once; its loop settles seconds later.
      {"resonator ringing with feedback", 1, -1,
       [](Render& r)
       {
         r.GetEngine().mResonator.mFeedbackTarget = 0.9;
         r.GetEngine().mResonator.mMixTarget = 0.5;
       },
       Rest::kLater},
      // The sidechain's detector decays by its own time constant, tens of seconds to reach zero.
      {"compressor sidechain and mod wheel read by the master level", 1, -1,
       [](Render& r)
       {
         State& s = r.State();
         s.mModRoute[State::kDestMasterLevel] = {1u << 3, 15};
         s.mStripModRange[kMasterColumn] = 60.0;
         s.mCompThresh = 0.05;
       },
       Rest::kNotInTake},
      // Its running sums take their samples away at a lower precision than they add them: once the rings hold
      // nothing but zeros the sums are zero too, and the filter falls silent with the notes.
      {"moving-average master filter", 1, -1,
       [](Render& r)
       {
         State& s = r.State();
         s.mSpeedType = kSpeedTypeFav;
         s.mMasterPoles = 2;
         s.mSpeedCoef = 0.1;
       },
       Rest::kAtSilence},
  };

  for (const Scenario& sc : scenarios)
  {
    SCOPED_TRACE(sc.name);
    const Take rendered = Play(sc, false);
    const Take resting = Play(sc, true);
    ASSERT_EQ(rendered.samples.size(), resting.samples.size());
    int mismatches = 0;
    for (size_t i = 0; i < rendered.samples.size(); ++i)
      if (std::memcmp(&rendered.samples[i], &resting.samples[i], sizeof(double)) != 0 && ++mismatches <= 3)
        ADD_FAILURE() << "sample " << i << ": " << rendered.samples[i] << " rendered, " << resting.samples[i]
                      << " skipping";
    EXPECT_EQ(mismatches, 0);

    // Rendered while anything sounds; skipping from the moment the rest is proven to the end of the take.
    const size_t silent = SilentFrom(rendered);
    const size_t rest = SkippingFrom(resting);
    const size_t lastNoteOff = 3 * kBlocksPerSecond + 30;
    switch (sc.rest)
    {
    case Rest::kAtSilence:
      EXPECT_LT(silent, lastNoteOff + 2 * kBlocksPerSecond);
      EXPECT_LE(rest, silent + 2);
      break;
    case Rest::kLater:
      EXPECT_LT(rest, resting.skipped.size() - kBlocksPerSecond);
      break;
    case Rest::kNotInTake:
      EXPECT_EQ(rest, resting.skipped.size());
      break;
    }
    EXPECT_GT(rest, lastNoteOff);
  }
}

// A fresh engine rests from its first blocks, and one note ends the rest at once.
TEST(EngineRest, FreshEngineRestsUntilANote)
{
  auto r = std::make_unique<Render>(32);
  Audible(r->State());
  r->Touch();
  r->Reset(kRate, kBlock);
  std::vector<double> l, rr;
  r->Render(10, l, rr);
  EXPECT_GE(r->GetEngine().GetRestBlocks(), 8);

  const int64_t rested = r->GetEngine().GetRestBlocks();
  r->NoteOn(0, 69, 100);
  r->Render(1, l, rr);
  EXPECT_EQ(r->GetEngine().GetRestBlocks(), rested);
  double peak = 0.0;
  for (size_t i = l.size() - kBlock; i < l.size(); ++i) peak = std::max(peak, std::fabs(l[i]));
  EXPECT_GT(peak, 1e-3);
}
