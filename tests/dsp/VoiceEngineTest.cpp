// The voice played through the engine from MIDI: measured pitch and level, release to silence, repeatable renders.
#include "SignalMeasure.h"
#include "instrument/dsp/Ardelon4Voice.h"
#include "instrument/dsp/OfflineRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
using Render = OfflineRender<Ardelon4Voice>;

std::unique_ptr<Render> MakeRender(int oversampleMode)
{
  Ardelon4Voice::ResetNoteSequences();
  auto r = std::make_unique<Render>(32);
  r->GetEngine().mRequestedOversampleMode = oversampleMode;
  r->Reset(kRate, 64);
  return r;
}
} // namespace

// Oscillator 1 alone at full level: each channel carries 0.7071 of the cosine, and the master chain halves it.
TEST(VoiceEngine, PlayedNoteHasItsPitchAndLevelAndEndsOnRelease)
{
  const struct
  {
    int mode;
    int note;
    double ratio;
    double expectedHz;
  } cases[] = {{0, 69, 1.0, 440.0}, {1, 69, 1.0, 440.0}, {1, 57, 3.0, 660.0}, {2, 81, 0.5, 440.0}};
  for (const auto& c : cases)
  {
    auto r = MakeRender(c.mode);
    r->State().mRatio[0] = c.ratio;
    r->Touch();
    std::vector<double> l, rr;
    ASSERT_TRUE(r->NoteOn(0, c.note, 100));
    r->Render(300, l, rr); // 0.4 s
    ASSERT_TRUE(r->NoteOff(0, c.note));
    r->Render(75, l, rr);
    EXPECT_NEAR(ZeroCrossingHz(l, 4800, 19200, kRate), c.expectedHz, 0.05) << "mode " << c.mode;
    EXPECT_NEAR(Rms(l, 4800, 19200), 0.5 * 0.7071067811865475 / std::sqrt(2.0), 0.002) << "mode " << c.mode;
    EXPECT_EQ(l, rr);
    EXPECT_LT(Rms(l, 19200 + 2400, l.size()), 1e-6) << "mode " << c.mode;
    for (int v = 0; v < r->GetEngine().GetNumVoices(); ++v) EXPECT_FALSE(r->GetEngine().GetVoice(v).GetBusy());
  }
}

// Random start phases come from the shared trigger sequence: after a sequence reset a render repeats exactly.
TEST(VoiceEngine, RandomPhaseChordRendersAgainBitForBit)
{
  auto play = []
  {
    auto r = MakeRender(1);
    r->State().mOscSyncMode = 2;
    r->State().mAmpMatrix[6][1] = 0.5;
    r->State().mRatio[1] = 2.0;
    r->Touch();
    std::vector<double> l, rr;
    for (int note : {60, 64, 67}) r->NoteOn(0, note, 90);
    r->Render(40, l, rr);
    return l;
  };
  const std::vector<double> first = play();
  EXPECT_EQ(first, play());
}

// The harness sets the front end up as the instrument does: a full bend up moves the note by "PB Hi" (2).
TEST(VoiceEngine, HarnessBendFollowsTheSoundsRange)
{
  auto r = MakeRender(1);
  std::vector<double> l, rr;
  ASSERT_TRUE(r->NoteOn(0, 69, 100));
  ASSERT_TRUE(r->QueueMidi(Render::Msg(0, 0xE0, 0x7F, 0x7F)));
  r->Render(300, l, rr);
  EXPECT_NEAR(ZeroCrossingHz(l, 9600, 19200, kRate), 440.0 * std::exp2(2.0 / 12 * 8191 / 8192), 0.05);
}
