// A voice's oscillators: pitch and level against the closed form, fixed frequencies, key scaling and LFO modes.
#include "SignalMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPower = 0.7071067811865475;

// Largest difference between the left channel and level x envelope x cos(2 pi f t) with the oscillator's phase
// advanced once before each sample. With no attack or decay time the envelope is 0 at the first sample, then 1.
double WorstClosedFormError(const std::vector<double>& out, double freq, double level)
{
  double worst = 0.0;
  for (size_t n = 0; n < out.size(); ++n)
  {
    const double env = n == 0 ? 0.0 : 1.0;
    const double expected = kHalfPower * level * env * std::cos(kTwoPi * freq * (n + 1) / VoiceRig::kRate);
    worst = std::max(worst, std::fabs(out[n] - expected));
  }
  return worst;
}

} // namespace

TEST(Oscillator, BareOscillatorFollowsTheClosedForm)
{
  const struct
  {
    const char* what;
    double note;
    double ratio;
    double level;
    double tuneA;
    double expectedHz;
  } cases[] = {
      {"A4 at ratio 1", 69, 1.0, 1.0, 440.0, 440.0},
      {"an octave up by ratio", 69, 2.0, 1.0, 440.0, 880.0},
      {"middle C at half ratio", 60, 0.5, 1.0, 440.0, 0.5 * 440.0 * std::exp2(-9.0 / 12.0)},
      {"fractional ratio and level", 57, 1.5, 0.3, 440.0, 1.5 * 220.0},
      {"other tuning", 81, 1.0, 0.8, 432.0, 864.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    VoiceRig rig;
    rig.SoloFirstOscillator();
    rig.State().mRatio[0] = c.ratio;
    rig.State().mAmpMatrix[6][0] = c.level;
    rig.State().mTuneA = c.tuneA;
    rig.NoteOn(c.note);
    rig.Render(9600);
    EXPECT_LT(WorstClosedFormError(rig.mL, c.expectedHz, c.level), 1e-9);
    EXPECT_EQ(rig.mL, rig.mR); // no cosine part: both channels alike
    EXPECT_NEAR(ZeroCrossingHz(rig.mL, 0, rig.mL.size(), VoiceRig::kRate), c.expectedHz, c.expectedHz * 1e-5);
  }
}

TEST(Oscillator, CosinePartEntersTheChannelsWithOppositeSigns)
{
  VoiceRig rig;
  rig.SoloFirstOscillator();
  rig.State().mSineLevel[0] = 0.0;
  rig.State().mCosineLevel[0] = 0.5; // cosine phase: a quarter cycle ahead
  rig.NoteOn(69);
  rig.Render(4800);
  double worst = 0.0;
  for (size_t n = 1; n < rig.mL.size(); ++n)
  {
    const double c = 0.5 * kHalfPower * std::cos(kTwoPi * (440.0 * (n + 1) / VoiceRig::kRate + 0.25));
    worst = std::max({worst, std::fabs(rig.mL[n] - c), std::fabs(rig.mR[n] + c)});
  }
  EXPECT_LT(worst, 1e-9);
}

TEST(Oscillator, FixedFrequencyIgnoresNoteBendGlideAndPitchEnvelope)
{
  VoiceRig rig;
  rig.SoloFirstOscillator();
  rig.State().mFixed[0] = true;
  rig.State().mFixedHz[0] = 1000.0;
  rig.State().mPitchSource = 1;
  rig.State().mEgToPitch = 12.0;
  rig.State().mGlideSec = 0.01;
  rig.Voice().mMono = true;
  rig.NoteOn(30);
  rig.NoteOn(80);                  // legato: a glide toward note 80
  rig.Voice().SetBend(1.0 / 12.0); // the wheel fully up
  rig.Render(4800);
  EXPECT_NEAR(rig.Voice().mCurPitch, NoteToPitch(80), 1e-12); // the note did glide
  EXPECT_LT(WorstClosedFormError(rig.mL, 1000.0, 1.0), 1e-9);
}

TEST(Oscillator, PitchBendUsesTheSoundsRanges)
{
  const struct
  {
    double wheel; // -1..1
    double expectedHz;
  } cases[] = {{1.0, 440.0 * std::exp2(3.0 / 12.0)},
               {-1.0, 440.0 * std::exp2(-7.0 / 12.0)},
               {0.5, 440.0 * std::exp2(1.5 / 12.0)}};
  for (const auto& c : cases)
  {
    VoiceRig rig;
    rig.SoloFirstOscillator();
    rig.State().mBendUp = 3.0;
    rig.State().mBendDown = 7.0;
    rig.NoteOn(69);
    rig.Voice().SetBend(c.wheel / 12.0);
    rig.Render(4800);
    EXPECT_LT(WorstClosedFormError(rig.mL, c.expectedHz, 1.0), 1e-9) << "wheel " << c.wheel;
  }
}

TEST(Oscillator, KeyLevelScalingInterpolatesAtTheNoteAndHoldsAtTheEdges)
{
  const struct
  {
    double note;
    double expectedGain;
  } cases[] = {{60.0, 60.0 / 127.0}, {60.5, 60.5 / 127.0}, {127.0, 1.0}, {133.0, 1.0}, {0.0, 0.0}, {-5.0, 0.0}};
  for (const auto& c : cases)
  {
    VoiceRig rig;
    rig.SoloFirstOscillator();
    for (int k = 0; k < 128; ++k) rig.State().mKlsGain[0][k] = k / 127.0;
    rig.NoteOn(c.note);
    rig.Render(2400);
    const double hz = 440.0 * std::exp2((c.note - 69.0) / 12.0);
    EXPECT_LT(WorstClosedFormError(rig.mL, hz, c.expectedGain), 1e-9) << "note " << c.note;
  }
}

TEST(Oscillator, KeyRateScalingSpeedsUpHigherNotes)
{
  // Attack of 960 samples at MIDI note 21; KbdRate 7 halves it two octaves up and quarters it four octaves up.
  const struct
  {
    double note;
    double kbdRate;
    int expectedAttack;
  } cases[] = {{21, 7.0, 960}, {45, 7.0, 480}, {69, 7.0, 240}, {69, 0.0, 960}, {10, 7.0, 960}};
  for (const auto& c : cases)
  {
    VoiceRig rig;
    rig.SoloFirstOscillator();
    rig.State().mKbdRate[0] = c.kbdRate;
    rig.Voice().mEnv[0].mAttackInc = 1.0 / 960.0;
    rig.NoteOn(c.note);
    int samples = 0;
    while (rig.Voice().mEnv[0].mStage == LUTEnvelope<double>::kAttack && samples < 10000)
    {
      rig.Render(1);
      ++samples;
    }
    EXPECT_NEAR(samples, c.expectedAttack, 1) << "note " << c.note << ", rate " << c.kbdRate;
  }
}

TEST(Oscillator, LfoRunsAtTempoAndStaysOutOfTheSum)
{
  const struct
  {
    double tempo;
    double ratio;
    double expectedHz;
  } cases[] = {{120.0, 1.0, 2.0}, {90.0, 2.0, 3.0}, {60.0, 0.25, 0.25}};
  for (const auto& c : cases)
  {
    VoiceRig rig;
    rig.SoloFirstOscillator();
    rig.State().mIsLFO[0] = true;
    rig.State().mTempo = c.tempo;
    rig.State().mRatio[0] = c.ratio;
    rig.State().mAmpMatrix[6][0] = 0.6; // an LFO's level is its modulation depth
    rig.NoteOn(90);                     // the note does not matter
    const int n = 30000;
    rig.Render(n);
    for (double v : rig.mL) ASSERT_EQ(v, 0.0);
    const double phase = c.expectedHz * n / VoiceRig::kRate;
    EXPECT_NEAR(rig.Voice().mPhase[0], phase - std::floor(phase), 1e-9);
    EXPECT_NEAR(rig.Voice().mLfoSine[0], 0.6 * std::cos(kTwoPi * phase), 1e-9);
    EXPECT_NEAR(rig.Voice().mLfoCos[0], 0.0, 1e-12); // no cosine level set
  }
}

TEST(Oscillator, BeatLockedLfoStartsOnTheBeatGrid)
{
  VoiceRig rig;
  rig.SoloFirstOscillator();
  rig.State().mIsLFO[0] = true;
  rig.State().mKeyMode[0] = false;
  rig.State().mRatio[0] = 0.5;
  rig.State().mBeatPos = 5.3;
  rig.NoteOn(60);
  rig.Render(1);
  EXPECT_NEAR(rig.Voice().mPhase[0], 0.65, 1e-12); // frac(5.3 x 0.5), no advance in that sample
  rig.Render(1);
  EXPECT_NEAR(rig.Voice().mPhase[0], 0.65 + 1.0 / VoiceRig::kRate, 1e-12);

  // A key-mode LFO starts from its reset phase instead.
  VoiceRig keyed;
  keyed.SoloFirstOscillator();
  keyed.State().mIsLFO[0] = true;
  keyed.State().mBeatPos = 5.3;
  keyed.NoteOn(60);
  keyed.Render(1);
  EXPECT_NEAR(keyed.Voice().mPhase[0], 2.0 / VoiceRig::kRate, 1e-15);
}

TEST(Oscillator, SineLevelIsCappedAfterModulation)
{
  VoiceRig rig;
  rig.SoloFirstOscillator();
  rig.State().mSineDyn[0] = 0.5; // level 1 + velocity x 0.5 would be 1.5
  rig.NoteOn(69, 1.0);
  rig.Render(2400);
  EXPECT_LT(WorstClosedFormError(rig.mL, 440.0, 1.0), 1e-9);
}

TEST(Oscillator, StripMutedAndOffOscillatorsStayOutOfTheSum)
{
  VoiceRig rig;
  rig.State().mAmpMatrix[6][1] = 1.0;
  rig.State().mStripMute[0] = true; // oscillator 1 muted, oscillator 2 audible at ratio 2
  rig.State().mRatio[1] = 2.0;
  rig.State().mOscOn[2] = false;
  rig.State().mAmpMatrix[6][2] = 1.0;
  rig.NoteOn(69);
  rig.Render(4800);
  EXPECT_LT(WorstClosedFormError(rig.mL, 880.0, 1.0), 1e-9);
}
