// The voice played through the engine from MIDI: measured pitch and level, release to silence, repeatable renders.
#include "SignalMeasure.h"
#include "instrument/dsp/Ardelon4Voice.h"
#include "instrument/dsp/OfflineRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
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
  } cases[] = {{0, 69, 1.0, 440.0}, {1, 69, 1.0, 440.0}, {1, 57, 3.0, 660.0},
               {2, 81, 0.5, 440.0}, {3, 69, 1.0, 440.0}, {4, 45, 4.0, 440.0}};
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

// A chord held by the pedal while one key is struck again and again, ten times a second: the chord keeps its
// voices and the sound is the chord with that key struck once, not a growing pile of the key's voices.
TEST(VoiceEngine, KeyRepeatedUnderThePedalKeepsTheChordAndItsLevel)
{
  constexpr int kStrikes = 12;
  for (int voiceChoice : {2, 5}) // 4 and 32 voices
  {
    SCOPED_TRACE(voiceChoice);
    auto play = [voiceChoice](bool repeat, bool& chordSounds)
    {
      auto r = MakeRender(0);
      std::vector<double> l, rr;
      r->RequestVoiceCount(voiceChoice);
      r->Render(1, l, rr); // the silent block that applies it
      r->QueueMidi(Render::Msg(0, 0xB0, 64, 127));
      for (int note : {48, 52, 55}) r->NoteOn(0, note, 100);
      r->Render(38, l, rr); // 50 ms
      for (int note : {48, 52, 55}) r->NoteOff(0, note);
      for (int s = 0; s < kStrikes; ++s)
      {
        if (repeat || s == kStrikes - 1) r->NoteOn(0, 72, 100);
        r->Render(23, l, rr); // 30 ms
        if (repeat) r->NoteOff(0, 72);
        r->Render(52, l, rr); // 70 ms
      }
      chordSounds = true;
      for (int note : {48, 52, 55})
      {
        bool found = false;
        for (int v = 0; v < r->GetEngine().GetNumVoices(); ++v)
          found = found || (r->GetEngine().GetVoice(v).GetBusy() && r->GetEngine().GetVoice(v).GetKey() == note);
        chordSounds = chordSounds && found;
      }
      return l;
    };
    bool chordKept = false, chordOnce = false;
    const std::vector<double> repeated = play(true, chordKept);
    const std::vector<double> once = play(false, chordOnce);
    EXPECT_TRUE(chordKept);
    ASSERT_TRUE(chordOnce);
    const size_t from = repeated.size() - 3600; // the last 75 ms, 25 ms after the last strike
    EXPECT_NEAR(20.0 * std::log10(Rms(repeated, from, repeated.size()) / Rms(once, from, once.size())), 0.0, 0.5);
  }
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

// A bright phase-modulated note: oscillator 2 (heard only as a modulator) swings oscillator 1's phase by up to
// ten cycles, which spreads A6 over harmonics up to about 80 kHz. Whatever of the output does not lie on a
// harmonic of 1760 Hz is aliasing; it must fall with every doubling of the factor, and be gone at 16x.
TEST(VoiceEngine, BrightPhaseModulatedNoteAliasesLessAsTheFactorRises)
{
  double previous = 1e9;
  for (int mode = 0; mode <= 4; ++mode)
  {
    auto r = MakeRender(mode);
    Ardelon4MatrixState& st = r->State();
    st.mOscOn[1] = true;
    st.mStripMute[1] = true;
    st.mAmpMatrix[6][1] = 1.0;
    st.mPhaseMatrix[0][1] = 1.0;
    st.mPhaseMode[0][1] = 2; // x10
    r->Touch();
    std::vector<double> l, rr;
    ASSERT_TRUE(r->NoteOn(0, 93, 100));
    r->Render(150, l, rr);

    const int n = 4800; // 10 Hz bins: the harmonics of 1760 Hz fall on every 176th
    const size_t from = l.size() - n;
    double harmonic = 0.0, alias = 0.0;
    for (int k = 1; k < n / 2; ++k)
    {
      std::complex<double> acc = 0.0;
      const std::complex<double> rot = std::polar(1.0, -2.0 * std::numbers::pi * k / n);
      std::complex<double> ph = 1.0;
      for (int i = 0; i < n; ++i, ph *= rot) acc += l[from + i] * ph;
      (k % 176 == 0 ? harmonic : alias) += std::norm(acc);
    }
    const double ratioDb = 10.0 * std::log10(alias / harmonic);
    if (mode == 0)
    {
      EXPECT_GT(ratioDb, -10.0); // bright enough to fold back heavily at the host rate
    }
    // Falling by at least 3 dB a doubling, until the spectrum fits below the raised Nyquist frequency and what
    // is left is the oversampler's stop band.
    EXPECT_TRUE(ratioDb < previous - 3.0 || ratioDb < -100.0) << "mode " << mode << ": " << ratioDb << " dB";
    previous = ratioDb;
  }
  EXPECT_LT(previous, -100.0);
}
