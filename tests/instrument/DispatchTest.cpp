// Parameter dispatch: each family's conversion into engine units, slot recording, change counting, structural
// requests and the Space-parameter rules.
#include <cmath>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "instrument/sound/Ardelon4ParamConvert.h"
#include "InstrumentRig.h"
#include "InstrumentProbe.h"

using instrumenttest::InstrumentRig;

namespace
{

// One row of the dispatch table: setting param to value, in the units the user sees, must leave
// expected in the engine member that field reads back. The parameter is found by index and the
// result is read from the engine itself, so the whole path from edit to engine is covered, not
// just the conversion function.
struct DispatchCase
{
  // Printed when a row fails, as the loop's only clue to which conversion broke.
  const char* what;
  int param;
  double value; // display units
  // Takes the instrument as an argument because the table is built once, before any rig exists.
  std::function<double(Ardelon4&)> field;
  double expected; // engine units
};

// Most percentages divide by 100, but several rows follow other rules. CosPhase 90 gives 0.5, so
// it is divided by 180. SoftClip -20 dB becomes 10^(-20/20) = 0.1, while Speed Dyn stays in dB. A
// C.Thresh of 0 means off and gives 2.0, not the 1.0 that 0 dB would convert to. Space XFade 3
// gives 3 x 256 = 768, and Root Note 14 wraps to 14 - 12 = 2. Indices differ between rows so that
// a conversion writing to the wrong oscillator or cell shows up.
const DispatchCase kCases[] = {
    {"Sine percent", OscParam(0, kOscSine), 40,
     [](Ardelon4& p) { return double(Probe(p).Engine().mState.mSineLevel[0]); }, 0.4},
    {"CosPhase turns", OscParam(2, kOscCosPhase), 90,
     [](Ardelon4& p) { return double(Probe(p).Engine().mState.mCosPhase[2]); }, 0.5},
    {"Phase degrees", OscParam(5, kOscPhase), -45,
     [](Ardelon4& p) { return double(Probe(p).Engine().mState.mPhaseDeg[5]); }, -45},
    {"Sustain", OscParam(1, kOscSustain), 25, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mSustain[1]); },
     0.25},
    {"A/B", OscParam(3, kOscAB), 150, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mAB[3]); }, 1.5},
    {"AB/C Dyn", OscParam(3, kOscABCDyn), -30, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mABCDyn[3]); },
     -0.3},
    {"KbdRate", OscParam(4, kOscKbdRate), 3.5, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mKbdRate[4]); },
     3.5},
    {"On flag", OscParam(4, kOscOn), 0, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mOscOn[4]); }, 0},
    {"IsLFO flag", OscParam(4, kOscIsLFO), 1, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mIsLFO[4]); },
     1},
    {"Fixed flag", OscParam(0, kOscFixed), 1, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mFixed[0]); },
     1},
    {"Poles", OscParam(0, kOscSpdPoles), 4, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mOscPoles[0]); },
     4},
    {"Space XFade periods x 256", OscParam(1, kOscSpaceXFade), 3,
     [](Ardelon4& p) { return double(Probe(p).Engine().mState.mSpaceXFade[1]); }, 768},
    {"AM cell", AmMatrixParam(2, 6), 50, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mAmpMatrix[2][6]); },
     0.5},
    {"FM cell", FmMatrixParam(5, 0), -20,
     [](Ardelon4& p) { return double(Probe(p).Engine().mState.mPhaseMatrix[5][0]); }, -0.2},
    {"Octave", kParamOctave, -2, [](Ardelon4& p) { return double(Probe(p).OctaveShift()); }, -2},
    {"Dyn", kParamDyn, 50, [](Ardelon4& p) { return double(Probe(p).VelocityShape()); }, 0.5},
    {"AM Master", kParamAmMaster, 200, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mAmMaster); }, 2.0},
    {"SoftClip dB", kParamSoftClip, -20, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mSoftClip); }, 0.1},
    {"C.Thresh off", kParamCompThresh, 0, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mCompThresh); },
     2.0},
    {"C.Thresh dB", kParamCompThresh, -20, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mCompThresh); },
     0.1},
    {"Speed Dyn stays dB", kParamSpeedDyn, -6, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mSpeedDyn); },
     -6},
    {"EG>Pitch semitones", kParamEgToPitch, 12, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mEgToPitch); },
     12},
    {"Reso Feedback", kParamResoFeedback, -150,
     [](Ardelon4& p) { return double(Probe(p).Engine().mResonator.mFeedbackTarget); }, -1.5},
    {"Reso Mix", kParamResoMix, 30, [](Ardelon4& p) { return double(Probe(p).Engine().mResonator.mMixTarget); }, 0.3},
    {"Spd Master Poles", kParamSpdMasterPoles, 0,
     [](Ardelon4& p) { return double(Probe(p).Engine().mState.mMasterPoles); }, 0},
    {"Spd Power", kParamSpdPower, 2, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mSpeedPower); }, 2},
    {"Spd Sustain", kParamSpdSustain, 60, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mSpeedSustain); },
     0.6},
    {"Spd Type", kParamSpdType, 4, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mSpeedType); }, 4},
    {"Spd Brake", kParamSpdBrake, 1, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mBrake); }, 1},
    {"Tune A Hz", kParamTuneA, 432, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mTuneA); }, 432},
    {"Transpose", kParamTranspose, 5, [](Ardelon4& p) { return double(Probe(p).Transpose()); }, 5},
    {"Glide seconds", kParamGlide, 250, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mGlideSec); }, 0.25},
    {"PB Hi", kParamPbHi, 12, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mBendUp); }, 12},
    {"Reso FB Dyn", kParamResoFbDyn, -40, [](Ardelon4& p) { return double(Probe(p).Engine().mState.mResoFbDyn); },
     -0.4},
    {"Root Note pitch class", kParamRootNote, 14, [](Ardelon4& p) { return double(p.ActiveTuning().rootPitchClass); },
     2},
};

// All rows run in order on one instrument, so each meets the settings left by those before it. The
// two C.Thresh rows share a field, and the second also shows that the off value is left again.
TEST(Dispatch, EachFamilyReachesItsEngineField)
{
  InstrumentRig rig;
  rig.StartAudio();
  for (const DispatchCase& c : kCases)
  {
    rig.Set(c.param, c.value);
    // The tolerance forgives rounding in double arithmetic only. A value that passed through a
    // float would fail: 0.4 as a float is off by about 6e-9.
    EXPECT_NEAR(c.field(*rig.plug), c.expected, 1e-12) << c.what;
  }
}

// The ratio is rebuilt from Coarse, Denom and Detune together whenever one of them is set, so each
// check depends on the members set earlier and still in force.
TEST(Dispatch, RatioAndFixedFrequencyComeFromAllFourTuningMembers)
{
  InstrumentRig rig;
  // A reference to the live state, so each check below sees the result of the latest edit.
  const Ardelon4MatrixState& s = Probe(*rig.plug).Engine().mState;
  rig.Set(OscParam(0, kOscCoarse), 0);
  rig.Set(OscParam(0, kOscDenom), 1);
  rig.Set(OscParam(0, kOscDetune), 0);
  // Coarse 0 stands for one half, not zero: 0.5 / 1 = 0.5.
  EXPECT_DOUBLE_EQ(s.mRatio[0], 0.5);
  rig.Set(OscParam(0, kOscCoarse), 3);
  rig.Set(OscParam(0, kOscDenom), 2);
  rig.Set(OscParam(0, kOscDetune), 7);
  // 3 / 2 = 1.5, and Detune 7 raises it by 14 cents, two cents per step.
  EXPECT_DOUBLE_EQ(s.mRatio[0], 1.5 * std::pow(2.0, 14.0 / 1200.0));
  rig.Set(OscParam(0, kOscCoarse), 5);
  rig.Set(OscParam(0, kOscDetune), 0);
  rig.Set(OscParam(0, kOscFine), 50);
  // About 31.6 Hz, computed alongside the ratio. Denom is still 2 from above, which is why the
  // ratio checked next is 5 / 2 = 2.5.
  EXPECT_DOUBLE_EQ(s.mFixedHz[0], std::pow(10.0, 1.5));
  EXPECT_DOUBLE_EQ(s.mRatio[0], 2.5); // Fine leaves the ratio alone
}

TEST(Dispatch, CosineFlipNegatesCosineAmounts)
{
  InstrumentRig rig;
  // Must come before the two edits: the sign is applied while an amount is converted, and writing
  // the flag directly converts nothing.
  Probe(*rig.plug).Sound().cosineFlip[2] = true;
  rig.Set(OscParam(2, kOscCosine), 30);
  rig.Set(OscParam(2, kOscCosineDyn), 10);
  EXPECT_DOUBLE_EQ(Probe(*rig.plug).Engine().mState.mCosineLevel[2], -0.3);
  EXPECT_DOUBLE_EQ(Probe(*rig.plug).Engine().mState.mCosineDyn[2], -0.1);
}

TEST(Dispatch, PolarityFlipRewritesItsLevelAndCountsTwice)
{
  InstrumentRig rig;
  Ardelon4MatrixState& s = Probe(*rig.plug).Engine().mState;
  rig.Set(OscLevelParam(1), 80);
  // Row 6 of the amplitude matrix holds the output levels: column 1 is this oscillator's, and
  // column 6 is the master's.
  EXPECT_DOUBLE_EQ(s.mAmpMatrix[6][1], 0.8);

  // Read after the level edit, so that only the flip's own two counts are measured: one for the
  // flip, one for the level it rewrites.
  const uint64_t before = s.mParamChangeCount.load();
  rig.Set(FlipParam(1), 1);
  EXPECT_EQ(s.mParamChangeCount.load(), before + 2);
  EXPECT_DOUBLE_EQ(s.mAmpMatrix[6][1], -0.8);
  rig.Set(FlipParam(1), 0);
  EXPECT_DOUBLE_EQ(s.mAmpMatrix[6][1], 0.8);

  // The opposite order to the one above: the flip is already set when the level arrives, and 50
  // must still come out as -0.5.
  rig.Set(FlipParam(6), 1); // the master flip
  rig.Set(kParamMaster, 50);
  EXPECT_DOUBLE_EQ(s.mAmpMatrix[6][6], -0.5);

  // An ordinary parameter for contrast, which counts once.
  const uint64_t one = s.mParamChangeCount.load();
  rig.Set(kParamTime, 100);
  EXPECT_EQ(s.mParamChangeCount.load(), one + 1);
}

TEST(Dispatch, ActiveSlotRecordsSoundParametersOnly)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  Probe(p).Slots().SetActive(1);
  for (int idx : {0, 150, 401, 412})
  {
    // The maximum serves as a value that slot 0 does not already hold, otherwise the check that
    // slot 0 was left alone would fail.
    const double v = p.GetParam(idx)->GetMax();
    rig.Set(idx, v);
    EXPECT_EQ(Probe(p).Slots().Slot(1).params[idx], v) << idx;
    EXPECT_NE(Probe(p).Slots().Slot(0).params[idx], v) << idx;
  }
  // Relies on these parameters having consecutive indices. One added between the two bounds is
  // held to the same rule: its entry in the slot stays 0.
  for (int idx = kParamTuneA; idx <= kParamMaxVoices; ++idx)
  {
    rig.Set(idx, p.GetParam(idx)->GetMax());
    EXPECT_EQ(Probe(p).Slots().Slot(1).params[idx], 0.0) << idx;
  }

  Probe(p).Slots().SetTracking(false); // a recall: nothing recorded
  rig.Set(kParamTime, 300);
  EXPECT_NE(Probe(p).Slots().Slot(1).params[kParamTime], 300.0);
}

// Counts the key-scaling editors marked for redrawing, per oscillator.
struct KlsWatch : instrumenttest::QuietEditorView
{
  // Counts rather than flags, so that a second redraw request for the same edit would be noticed.
  int marked[Ardelon4::kNumOscs] = {};
  void MarkKlsEditorDirty(int osc) override { ++marked[osc]; }
};

TEST(Dispatch, KeyboardParametersReshapeTheCurveOnlyOnAHandEdit)
{
  InstrumentRig rig;
  rig.StartAudio();
  Ardelon4& p = *rig.plug;
  KlsWatch view;
  p.SetEditorView(&view);

  // A recall or a paste brings its own curve: the keyboard parameters leave it, its gains and the editor alone.
  const KlsHandles before = Probe(p).Sound().oscKlsHandles[2];
  // Either switch alone must be enough to hold the rebuild back, so each is tried by itself and
  // both are restored at the end of the pass.
  for (auto off : {std::function<void()>([&] { Probe(p).Slots().SetTracking(false); }),
                   std::function<void()>([&] { Probe(p).SuppressKlsRebuild() = true; })})
  {
    off();
    rig.Set(OscParam(2, kOscKbdLDepth), -100.0);
    Probe(p).TakeTables();
    EXPECT_EQ(std::memcmp(&Probe(p).Sound().oscKlsHandles[2], &before, sizeof(before)), 0);
    EXPECT_EQ(Probe(p).Engine().mState.mKlsGain[2][0], 1.0);
    EXPECT_EQ(view.marked[2], 0);
    Probe(p).Slots().SetTracking(true);
    Probe(p).SuppressKlsRebuild() = false;
  }

  // A hand edit rebuilds oscillator 3's curve and gains and marks its editor only.
  rig.Set(OscParam(2, kOscKbdLDepth), -100.0);
  Probe(p).TakeTables();
  // The depth was already -100 from the passes above, so it is the edit that triggers the rebuild,
  // not a difference in value.
  EXPECT_NE(std::memcmp(&Probe(p).Sound().oscKlsHandles[2], &before, sizeof(before)), 0);
  EXPECT_LT(Probe(p).Engine().mState.mKlsGain[2][0], 0.01);
  // Exactly one: the hand edit's mark, with nothing added by the two suppressed edits.
  EXPECT_EQ(view.marked[2], 1);
  EXPECT_EQ(view.marked[1] + view.marked[3], 0);
  // The view is a local declared after the rig and is destroyed first, so the instrument must let
  // go of it here.
  p.SetEditorView(nullptr);
}

TEST(Dispatch, SpeedCoefficientKeepsOneTimeConstantAtAnyRate)
{
  InstrumentRig rig;
  rig.StartAudio(48000.0);
  const Ardelon4MatrixState& s = Probe(*rig.plug).Engine().mState;
  rig.Set(kParamSpeed, 0);
  // Speed 0 means 10^0 = 1, the full distance in one step. The rate adjustment leaves that
  // unchanged, since 1 - (1 - 1)^2 = 1.
  EXPECT_EQ(s.mSpeedCoef, 1.0);
  // No block is rendered before the check below, so the coefficient has to follow the chosen
  // factor at once.
  rig.Set(kParamOversample, 2); // 4x: 192 kHz, the reference rate
  rig.Set(kParamSpeed, -48);
  // -48 is read as dB: 10^(-48/20) = 10^-2.4, about 0.00398.
  EXPECT_DOUBLE_EQ(s.mSpeedCoef, std::pow(10.0, -2.4));

  // At half the reference rate each step must cover twice as much: 1 - (1 - g)^2.
  const double g = std::pow(10.0, -2.4);
  // 2 x 48 kHz is half the reference rate. Two reference steps each leave 1 - g of the distance,
  // so a single step here covers about 0.00795.
  EXPECT_DOUBLE_EQ(SpeedCoefficient(-48, 2, 48000.0), 1.0 - (1.0 - g) * (1.0 - g));
  EXPECT_DOUBLE_EQ(SpeedCoefficient(-48, OversampleFactorOfChoice(9), 48000.0), g); // unknown choice counts as 4x
  EXPECT_EQ(SpeedCoefficient(-48, 4, 0.0), g);                                      // no rate: unadjusted
}

TEST(Dispatch, EnvelopeTimesBecomeIncrementsAtTheRunningRate)
{
  InstrumentRig rig;
  rig.StartAudio(48000.0); // oversampling "2x": envelopes run at 96 kHz
  Ardelon4& p = *rig.plug;
  rig.Set(kParamSpdAttack, 10);
  // 10 ms at 96 kHz is 960 samples, so each sample adds 1/960 of the full range.
  EXPECT_DOUBLE_EQ(Probe(p).Engine().mSpeedEnv.mAttackInc, (1.0 / 96000.0) / 0.010);
  rig.Set(kParamSpdRelease, 1000);
  EXPECT_DOUBLE_EQ(Probe(p).Engine().mSpeedEnv.mReleaseInc, (1.0 / 96000.0) / 1.0);
  rig.Set(OscParam(3, kOscDecay), 200);
  // A high voice index shows that an oscillator's time reaches the voices beyond the first.
  EXPECT_DOUBLE_EQ(Probe(p).Engine().GetVoice(7).GetEnvelope(3).mDecayInc, (1.0 / 96000.0) / 0.2);

  // Times are held between kMinEnvelopeMs and 60000 ms, and NaN falls to the minimum, so the
  // division always has a usable time.
  EXPECT_EQ(EnvelopeIncrement(0.01, 44100.0), EnvelopeIncrement(kMinEnvelopeMs, 44100.0));
  EXPECT_EQ(EnvelopeIncrement(100000.0, 44100.0), EnvelopeIncrement(60000.0, 44100.0));
  EXPECT_EQ(EnvelopeIncrement(NAN, 44100.0), EnvelopeIncrement(kMinEnvelopeMs, 44100.0));

  // A new rate after an oversampling switch re-dispatches the times.
  rig.Set(kParamOversample, 0);
  std::vector<double> l, r;
  // The switch takes effect in a block, so one must run before the new increment can be read. The
  // attack is not set again: the same 10 ms now spans 480 samples.
  rig.Render(1, l, r);
  EXPECT_DOUBLE_EQ(Probe(p).Engine().mSpeedEnv.mAttackInc, (1.0 / 48000.0) / 0.010);
}

TEST(Dispatch, ConversionGuards)
{
  // Out-of-range counts fall back to 1, but 0 is a valid setting and passes through.
  EXPECT_EQ(PoleCount(7), 1);
  EXPECT_EQ(PoleCount(-1), 1);
  EXPECT_EQ(PoleCount(0), 0);
  EXPECT_DOUBLE_EQ(TunedRatio(0, 0, 0), 0.5); // a zero denominator never divides
  EXPECT_EQ(TruncParam(NAN), 0);
  // Truncation goes toward zero, where rounding down would give -3. NaN is caught first because
  // converting it to an integer is undefined in C++.
  EXPECT_EQ(TruncParam(-2.7), -2);

  InstrumentRig rig;
  rig.Set(kParamResoCoarse, 0);
  rig.Set(kParamResoDenom, 4);
  // The resonator follows the oscillators' rule for Coarse 0: 0.5 / 4 = 0.125.
  EXPECT_DOUBLE_EQ(Probe(*rig.plug).Engine().mResonator.mTuneRatio, 0.125);
}

TEST(Dispatch, StructuralRequestsWaitForTheNextBlock)
{
  InstrumentRig rig;
  rig.StartAudio();
  std::vector<double> l, r;
  // Lets the requests made by the start itself be applied first, so that the ones below are the
  // only ones pending.
  rig.Render(2, l, r);
  Ardelon4& p = *rig.plug;
  const int32_t voicesBefore = Probe(p).Engine().mActiveVoiceCount;

  rig.Set(kParamMaxVoices, 0);  // "1"
  rig.Set(kParamOversample, 3); // "8x"
  // The pending value is the index of the choice, not the number of voices. Index 0 is a real
  // request, which is why -1 marks that nothing is pending.
  EXPECT_EQ(Probe(p).PendingVoiceCountIndex().load(), 0);
  EXPECT_EQ(Probe(p).Engine().mActiveVoiceCount, voicesBefore);
  EXPECT_EQ(Probe(p).Engine().mOversampleFactor, 2);

  // A note sent before the block that applies the requests is lost.
  p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 60, 100));
  EXPECT_EQ(Probe(p).Engine().mSynth.GetQueuedMessageCount(), 0);

  l.clear();
  r.clear();
  rig.Render(1, l, r);
  // The block that applies the requests is exactly silent.
  for (double s : l) EXPECT_EQ(s, 0.0);
  EXPECT_EQ(Probe(p).Engine().mActiveVoiceCount, 1);
  EXPECT_EQ(Probe(p).Engine().mOversampleFactor, 8);
  EXPECT_EQ(Probe(p).PendingVoiceCountIndex().load(), -1);
  EXPECT_EQ(Probe(p).PendingOversampleMode().load(), -1);

  // Afterwards a message reaches the front end at the oversampled offset.
  p.ProcessMidiMsg(iplugin::IMidiMsg(10, 0x90, 60, 100));
  p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0xF8)); // a system message is not handed on
  // Only the note is queued. Together with the 0 above, this shows that messages pass again once
  // the requests are applied.
  EXPECT_EQ(Probe(p).Engine().mSynth.GetQueuedMessageCount(), 1);
}

// The front end is the audio thread's (its RPN handling sets ranges too): a bend-range edit asks it to take the
// one-semitone range at its next block instead of writing the ranges under it.
TEST(Dispatch, BendRangeEditsReachTheFrontEndAtTheNextBlock)
{
  InstrumentRig rig;
  rig.StartAudio();
  Ardelon4& p = *rig.plug;
  // Channel index 3 matches the low digit of the 0xB3 status bytes sent below.
  const auto channelRange = [&] { return int(Probe(p).Engine().mSynth.GetChannelState(3).mPitchBendRange); };
  std::vector<double> l, r;
  rig.Render(1, l, r); // the start's requests
  // Controllers 101 and 100 at zero select RPN 0, the pitch bend range. The data entry that
  // follows sets it to 24 semitones.
  for (int v : {101, 100}) p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0xB3, uint8_t(v), 0));
  p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0xB3, 6, 24));
  rig.Render(1, l, r);
  // Stops the test here if the range never moved, since the later checks need a starting value
  // other than 1.
  ASSERT_EQ(channelRange(), 24);

  rig.Set(kParamPbHi, 5);
  EXPECT_EQ(channelRange(), 24);
  rig.Render(1, l, r);
  // The range becomes 1, not 5. The 5 goes to the engine's own mBendUp, as the table's PB Hi row
  // shows.
  EXPECT_EQ(channelRange(), 1);
}

// A Space key is applied partly through parameters. Without the flag, each of those edits would
// wipe the bodies and the stack that belong to the key.
TEST(Dispatch, SpaceParametersClearTheStackUnlessAKeyIsBeingApplied)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  const spacetables::SpaceTableKey key{};
  Probe(p).WaveStack(2).assign(3, key);
  p.SetOscBodies(2, 301, 0, Ardelon4::kNoModPlanet);

  p.SetApplyingSpaceKey(2, true);
  rig.Set(OscParam(2, kOscSpacePlanet), 5);
  EXPECT_EQ(p.WaveStackKeys(2).size(), 3u);
  EXPECT_EQ(p.OscSpaceKey(2).waveBody, 301);

  p.SetApplyingSpaceKey(2, false);
  rig.Set(OscParam(2, kOscSpaceCurve), 1); // the curve keeps stacked averaging
  EXPECT_EQ(p.WaveStackKeys(2).size(), 3u);
  // Gives the key a modulation body and planet, so that the resets below have something to clear.
  p.SetOscBodies(2, 301, 9, 4);
  // A hand edit of the modulation resets its body and planet and empties the stack, in the live
  // sound and the active slot alike.
  rig.Set(OscParam(2, kOscSpaceMod), 2);
  EXPECT_TRUE(p.WaveStackKeys(2).empty());
  EXPECT_EQ(Probe(p).Slots().Slot(0).sound.spaceStackCount[2], 0);
  EXPECT_EQ(p.OscSpaceKey(2).modBody, 0);
  EXPECT_EQ(p.OscSpaceKey(2).modPlanet, Ardelon4::kNoModPlanet);
  rig.Set(OscParam(2, kOscSpacePlanet), 6);
  // The wave body belongs to the planet chosen before, so picking another planet drops it.
  EXPECT_EQ(p.OscSpaceKey(2).waveBody, 0);
}

TEST(Dispatch, WaveModeActsOnlyOnAChange)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  rig.Set(OscParam(0, kOscWaveMode), 1);
  EXPECT_EQ(Probe(p).Engine().mState.mWaveMode[0], 1);
  const uint64_t count = Probe(p).Engine().mState.mParamChangeCount.load();
  rig.Set(OscParam(0, kOscWaveMode), 1);
  EXPECT_EQ(Probe(p).Engine().mState.mWaveMode[0], 1);
  // Repeating the same mode still counts as one dispatched change, though the mode stays as it
  // was.
  EXPECT_EQ(Probe(p).Engine().mState.mParamChangeCount.load(), count + 1);
  // Space, on a key whose table no file holds and nothing has built yet (the registry outlives each test's home and
  // may hold the default sound's): no table is installed.
  rig.Set(OscParam(0, kOscSpaceMode), 1);
  // The key is completed before the switch to Space, so that the switch looks up this year and not
  // the default sound's key.
  rig.Set(OscParam(0, kOscSpaceYear), 1899);
  rig.Set(OscParam(0, kOscWaveMode), 3);
  EXPECT_EQ(Probe(p).Engine().mState.mWaveMode[0], 3);
  // The mode changes even though no table was found, so mode 3 with a null table is a state that
  // readers of mSpaceTable must expect.
  EXPECT_EQ(Probe(p).Engine().mState.mSpaceTable[0].load(), nullptr);
}

} // namespace
