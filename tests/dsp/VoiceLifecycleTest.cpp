// A voice's note lifecycle: seeded starts, retrigger and legato, glide, smoothing, stamps, busy state and reset.
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
uint32_t XorShift(uint32_t x)
{
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

constexpr double kTwoPowMinus32 = 1.0 / 4294967296.0;
constexpr int kSmoothLen = 7200; // 0.15 s at the rig's rate

// Renders a short chord of random-phase notes on two voices from a fresh process state.
std::vector<double> RenderRandomPhaseChord(bool resetSequences)
{
  if (resetSequences) Ardelon4Voice::ResetNoteSequences();
  Ardelon4MatrixState state;
  state.mOscSyncMode = 2;
  state.mAmpMatrix[6][1] = 0.5;
  state.mRatio[1] = 3.0;
  std::vector<double> out(2048, 0.0);
  TestVoice voices[2];
  for (int v = 0; v < 2; ++v)
  {
    voices[v].mState = &state;
    voices[v].SetSampleRateAndBlockSize(48000.0, 32);
    voices[v].SetPitch(NoteToPitch(60 + 7 * v));
    voices[v].Trigger(0.8, false);
    for (int pos = 0; pos < 2048; pos += 32)
    {
      double* outs[1] = {out.data() + pos};
      voices[v].ProcessSamplesAccumulating(nullptr, outs, 0, 1, 0, 32);
    }
  }
  return out;
}
} // namespace

TEST(VoiceLifecycle, StartPhasesComeFromTheVoiceSeedAndTheSharedTriggerSequence)
{
  VoiceRig a, b;
  a.State().mOscSyncMode = 2; // "Off": every oscillator starts at its random phase
  b.mVoice->mState = a.mState.get();
  a.NoteOn(60);
  b.NoteOn(60);

  // The first trigger of the process combines the sequence's first value with the seed "arde"; the second sees
  // the sequence one step on (2 x 0x9E3779B9 wraps past 32 bits).
  uint32_t x = 0x9E3779B9u ^ 0x61726465u, y = 0x3C6EF372u ^ 0x61726465u;
  for (int i = 0; i < 6; ++i)
  {
    x = XorShift(x);
    y = XorShift(y);
    EXPECT_EQ(a.Voice().mStartRand[i], x);
    EXPECT_EQ(b.Voice().mStartRand[i], y);
    EXPECT_EQ(a.Voice().mPhase[i], x * kTwoPowMinus32);
    EXPECT_NE(a.Voice().mPhase[i], b.Voice().mPhase[i]);
  }
  x = XorShift(x);
  EXPECT_EQ(a.Voice().mRandom1, x * kTwoPowMinus32);
  x = XorShift(x);
  EXPECT_EQ(a.Voice().mRandom2, x * kTwoPowMinus32);
  EXPECT_EQ(a.Voice().mSeed, x); // carried to the voice's next note
}

TEST(VoiceLifecycle, SyncModeChoosesZeroOrRandomStartPhases)
{
  for (int sync : {0, 1, 2})
  {
    VoiceRig rig;
    rig.State().mOscSyncMode = sync;
    rig.NoteOn(60);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(rig.Voice().mPhase[i], sync == 2 ? rig.Voice().mStartRand[i] * kTwoPowMinus32 : 0.0)
          << "sync " << sync << ", oscillator " << i;
  }
}

TEST(VoiceLifecycle, RendersRepeatExactlyAfterASequenceReset)
{
  const std::vector<double> first = RenderRandomPhaseChord(true);
  const std::vector<double> again = RenderRandomPhaseChord(true);
  const std::vector<double> carriedOn = RenderRandomPhaseChord(false);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, carriedOn);
}

TEST(VoiceLifecycle, RetriggerFadesThreeMillisecondsThenRestartsAtPhaseZero)
{
  VoiceRig rig;
  rig.State().mOscSyncMode = 2;
  rig.NoteOn(69);
  rig.Render(1000);
  rig.Voice().Trigger(1.0, true);
  int samples = 0;
  while (rig.Voice().mEnv[0].mStage == LUTEnvelope<double>::kRetriggerFade && samples < 1000)
  {
    rig.Render(1);
    ++samples;
  }
  EXPECT_NEAR(samples, 0.003 * VoiceRig::kRate, 1);
  // Reset to phase 0 in the sample the fade ended, then advanced once.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(rig.Voice().mPhase[i], 440.0 / VoiceRig::kRate, 1e-15) << i;
}

TEST(VoiceLifecycle, MonoVoiceWithAKeyHeldOnlyGlides)
{
  VoiceRig rig;
  rig.Voice().mMono = true;
  rig.NoteOn(60, 0.9);
  rig.Render(100);
  const double phase = rig.Voice().mPhase[0];
  rig.NoteOn(72, 0.2);
  EXPECT_EQ(rig.Voice().mVelocity, 0.9);
  EXPECT_EQ(rig.Voice().mEnv[0].mStage, LUTEnvelope<double>::kSustain);
  EXPECT_EQ(rig.Voice().mPhase[0], phase);
  rig.Render(1); // glide 0 ms: the new pitch at the next render
  EXPECT_EQ(rig.Voice().mCurPitch, NoteToPitch(72));
}

TEST(VoiceLifecycle, GlideMovesThePitchGeometricallyAndEndsOnTheTarget)
{
  VoiceRig rig;
  rig.SoloFirstOscillator();
  rig.Voice().mMono = true;
  rig.State().mGlideSec = 100.25 / VoiceRig::kRate; // 100 samples
  rig.NoteOn(57);
  rig.Render(10);
  rig.NoteOn(69); // an octave up, legato

  double increments[101] = {};
  for (int k = 1; k <= 100; ++k)
  {
    const double before = rig.Voice().mPhase[0];
    rig.Render(1);
    const double d = rig.Voice().mPhase[0] - before;
    increments[k] = d < 0.0 ? d + 1.0 : d;
  }
  const double start = 220.0 / VoiceRig::kRate;
  EXPECT_NEAR(increments[50] / start, std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(increments[100], 440.0 / VoiceRig::kRate, 1e-13);
  EXPECT_EQ(rig.Voice().mCurPitch, 0.0); // the target exactly, not the sum of steps
}

TEST(VoiceLifecycle, ParameterChangeSmoothsForAFifteenthOfASecondThenSnaps)
{
  VoiceRig rig;
  rig.State().mPhaseDeg[0] = 170.0;
  rig.NoteOn(69);
  rig.Render(64);
  EXPECT_EQ(rig.Voice().mSmoothed.mRatio[0], 1.0);

  rig.State().mRatio[0] = 2.0;
  rig.State().mPhaseDeg[0] = -170.0; // 20 degrees away across 180
  rig.ParamChanged();
  double nearestToZero = 180.0;
  for (int n = 1; n < kSmoothLen; ++n)
  {
    rig.Render(1);
    nearestToZero = std::min(nearestToZero, std::fabs(rig.Voice().mSmoothed.mPhaseDeg[0]));
    if (n == 480) // one 10 ms time constant
    {
      EXPECT_NEAR(rig.Voice().mSmoothed.mRatio[0], 2.0 - std::exp(-1.0), 1e-3);
    }
  }
  EXPECT_GE(nearestToZero, 170.0); // the short way round, through 180
  EXPECT_NE(rig.Voice().mSmoothed.mRatio[0], 2.0);
  EXPECT_NEAR(rig.Voice().mSmoothed.mRatio[0], 2.0, 1e-5);
  rig.Render(1);
  EXPECT_EQ(rig.Voice().mSmoothed.mRatio[0], 2.0);
  EXPECT_EQ(rig.Voice().mSmoothed.mPhaseDeg[0], -170.0);

  // A change that moves no smoothed value (a switch, a value set to what it is) leaves the voice settled.
  rig.State().mOscPoles[0] = 2;
  rig.State().mRatio[0] = 2.0;
  rig.ParamChanged();
  rig.Render(1);
  EXPECT_EQ(rig.Voice().mSmoothCount, rig.Voice().mSmoothLen);

  // A note started after a change takes the new values at once.
  rig.State().mRatio[0] = 3.0;
  rig.ParamChanged();
  rig.NoteOn(60);
  rig.Render(1);
  EXPECT_EQ(rig.Voice().mSmoothed.mRatio[0], 3.0);
}

TEST(VoiceLifecycle, PoleCountSwitchedMidNoteTakesItsSpreadGainsAtTheNextCall)
{
  // A pole count is a switch, not glided: nothing but the next call's start sees it change.
  VoiceRig rig;
  rig.State().mPoleSpread = 0.5;
  rig.State().mOscPoles[0] = 1;
  rig.NoteOn(60);
  rig.Render(64);
  for (int k = 0; k < kSpeedMaxPoles; ++k) EXPECT_EQ(rig.Voice().mPoleGain[3][k], 1.0) << k; // 3 not in use

  rig.State().mOscPoles[0] = 3;
  rig.Render(VoiceRig::kBlock);
  double spread[kSpeedMaxPoles];
  SpeedPoleSpread(3, 0.5, spread);
  for (int k = 0; k < kSpeedMaxPoles; ++k) EXPECT_EQ(rig.Voice().mPoleGain[3][k], spread[k]) << k;

  // Switched off, the oscillator fades out through its filter, and then its count is no longer in use.
  rig.State().mOscOn[0] = false;
  rig.Render(VoiceRig::kBlock);
  for (int k = 0; k < kSpeedMaxPoles; ++k) EXPECT_EQ(rig.Voice().mPoleGain[3][k], spread[k]) << k;
  rig.Render(int(Ardelon4Voice::kSpaceFadeInSeconds * VoiceRig::kRate) + VoiceRig::kBlock);
  for (int k = 0; k < kSpeedMaxPoles; ++k) EXPECT_EQ(rig.Voice().mPoleGain[3][k], 1.0) << k;
}

TEST(VoiceLifecycle, ReleaseStampsInReleaseOrderBelowEveryTrigger)
{
  VoiceRig a, b;
  EXPECT_EQ(a.Voice().GetLastTriggerTime(), std::numeric_limits<int64_t>::max());
  a.Voice().Release(); // idle, still stamped
  b.NoteOn(60);
  b.Voice().Release();
  EXPECT_EQ(a.Voice().GetLastTriggerTime(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(b.Voice().GetLastTriggerTime(), std::numeric_limits<int64_t>::min() + 1);
}

TEST(VoiceLifecycle, VoiceBeyondTheActiveCountIgnoresNotesAndReportsBusy)
{
  VoiceRig rig;
  const int32_t count = 1;
  rig.Voice().mVoiceIndex = 1;
  rig.Voice().mActiveVoiceCount = &count;
  rig.NoteOn(60);
  rig.Voice().Release();
  EXPECT_TRUE(rig.Voice().mEnv[0].IsIdle());
  EXPECT_EQ(rig.Voice().GetLastTriggerTime(), std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(rig.Voice().GetBusy());
  rig.Render(32);
  for (double v : rig.mL) EXPECT_EQ(v, 0.0);
}

TEST(VoiceLifecycle, VoiceEndsAfterReleaseEvenWithOscillatorsSwitchedOff)
{
  VoiceRig rig;
  rig.SoloFirstOscillator();
  rig.Voice().mEnv[0].mReleaseInc = 1.0 / 480.0;
  rig.NoteOn(60);
  rig.Render(256);
  EXPECT_TRUE(rig.Voice().GetBusy());
  rig.Voice().Release();
  rig.Render(512);
  EXPECT_FALSE(rig.Voice().GetBusy());
  for (size_t n = rig.mL.size() - 16; n < rig.mL.size(); ++n) EXPECT_EQ(rig.mL[n], 0.0);
}

TEST(VoiceLifecycle, OscillatorSwitchedOnDuringAHeldNoteResumesItsEnvelope)
{
  VoiceRig rig;
  rig.State().mOscOn[1] = false;
  rig.State().mAmpMatrix[6][1] = 1.0;
  rig.NoteOn(60);
  rig.Render(100);
  EXPECT_EQ(rig.Voice().mEnv[1].mStage, LUTEnvelope<double>::kAttack); // held where it was
  EXPECT_EQ(rig.Voice().mPrevEnvLevels[1], 0.0);
  rig.State().mOscOn[1] = true;
  rig.Render(2);
  EXPECT_EQ(rig.Voice().mPrevEnvLevels[1], 1.0);
}

TEST(VoiceLifecycle, HardResetSilencesAtOnce)
{
  VoiceRig rig;
  rig.NoteOn(60);
  rig.Render(100);
  rig.Voice().HardReset();
  EXPECT_FALSE(rig.Voice().GetBusy());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rig.Voice().mPhase[i], 0.0);
  const size_t before = rig.mL.size();
  rig.Render(64);
  for (size_t n = before; n < rig.mL.size(); ++n) EXPECT_EQ(rig.mL[n], 0.0);
}

TEST(VoiceLifecycle, AChangeTheLanesDoNotGlideTellsTheAllocatorBeforeItsFirstCall)
{
  // The allocator spreads the voices that render slowly over the render threads before it renders them: the call
  // that first sees a change must tell, not only the one after it.
  VoiceRig rig;
  rig.State().mPhaseMatrix[0][1] = 0.3;
  rig.NoteOn(60);
  rig.Render(64);
  EXPECT_FALSE(rig.Voice().GetRendersSlowly());

  rig.State().mFmMaster = 0.5; // the lanes glide these
  rig.State().mSineLevel[0] = 0.5;
  rig.ParamChanged();
  EXPECT_FALSE(rig.Voice().GetRendersSlowly());
  rig.Render(VoiceRig::kBlock);

  rig.State().mTime = 1.5; // the lanes do not
  rig.ParamChanged();
  EXPECT_TRUE(rig.Voice().GetRendersSlowly());
}
