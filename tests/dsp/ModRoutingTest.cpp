// Modulation laws, the level range rule and a voice's routing of its sources.
#include "VoiceRig.h"
#include "instrument/dsp/ModLaw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A snapshot with two-sample "M", detector, compressor and resonator buffers published.
struct PublishedBlock
{
  std::unique_ptr<Ardelon4MatrixState> state = std::make_unique<Ardelon4MatrixState>();
  double sumL[2] = {0.2, 0.4}, sumR[2] = {0.6, -0.4}, detector[2] = {0.3, 0.9}, comp[2] = {0.5, 0.25},
         reso[2] = {0.7, 0.1};
  PublishedBlock()
  {
    state->mSumL = sumL;
    state->mSumR = sumR;
    state->mSumLen = 2;
    state->mDetector = detector;
    state->mCompGain = comp;
    state->mCompLen = 2;
    state->mResoLevel = reso;
    state->mResoLen = 2;
  }
};

// Pressure, CC1, CC2, CC4 and CC11 in the controller table (the engine's smoother order).
void SetControllers(Ardelon4MatrixState& s, const double (&values)[5])
{
  const int entries[5] = {128, 1, 2, 4, 11};
  for (int i = 0; i < 5; ++i) s.mCC[entries[i]] = values[i];
}
} // namespace

TEST(ModLaw, EachLawOnATableOfInputs)
{
  PublishedBlock block;
  Ardelon4MatrixState bare; // nothing published
  const double env[7] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
  const double outL[6] = {1.0, 0.5, 0.0, -1.0, 0.2, 0.4}, outR[6] = {0.0, 0.5, 1.0, -1.0, 0.0, 0.2};

  ModLawCtx voice;
  voice.mState = block.state.get();
  voice.mEnvLevels = env;
  voice.mIndex = 1;
  voice.mOscOutL = outL;
  voice.mOscOutR = outR;
  voice.mRandom = 0.25;
  voice.mHasVoice = true;

  ModLawCtx engine; // the post-sum chain's and the meters' context: no voice
  engine.mState = block.state.get();
  engine.mIndex = 0;
  engine.mSpeedEnvValue = 0.8;
  engine.mCompGain = 0.6;

  ModLawCtx unpublished = voice;
  unpublished.mState = &bare;
  ModLawCtx beyond = voice;
  beyond.mIndex = 2; // past the published length
  ModLawCtx noState = voice;
  noState.mState = nullptr;
  ModLawCtx noEnv = voice;
  noEnv.mEnvLevels = nullptr;

  const struct
  {
    const char* what;
    int law;
    double x;
    const ModLawCtx& ctx;
    double expected;
  } cases[] = {
      {"plain", 0, 0.7, voice, 0.7},
      {"envelope 1", 1, 0.5, voice, 0.05},
      {"envelope 6", 6, 0.5, voice, 0.3},
      {"envelope without levels", 3, 0.5, noEnv, 0.0},
      {"Speed envelope, voice", 7, 0.5, voice, 0.35},
      {"Speed envelope, engine", 7, 0.5, engine, 0.4},
      {"oscillator 1", 8, 0.5, voice, 0.25},
      {"oscillator 3", 10, 1.0, voice, 0.5},
      {"oscillator 4", 11, 1.0, voice, -1.0},
      {"oscillator without a voice", 8, 1.0, engine, 0.0},
      {"M peak", 14, 0.5, voice, 0.0},
      {"M peak at 0", 14, 1.0, engine, 0.4},
      {"M peak unpublished", 14, 1.0, unpublished, 0.0},
      {"M peak beyond the block", 14, 1.0, beyond, 0.0},
      {"M peak without a state", 14, 1.0, noState, 0.0},
      {"detector", 15, 0.5, voice, 0.45},
      {"detector unpublished", 15, 0.5, unpublished, 0.0},
      {"compressor gain", 16, 0.5, voice, 0.125},
      {"compressor gain unpublished", 16, 0.5, unpublished, 0.5},
      {"compressor gain beyond the block", 16, 0.5, beyond, 0.5},
      {"compressor gain without a voice", 16, 0.5, engine, 0.3},
      {"compressor gain without a state", 16, 0.5, noState, 0.5},
      {"resonator", 17, 1.0, voice, 0.1},
      {"resonator unpublished", 17, 1.0, unpublished, 0.0},
      {"random", 18, 0.8, voice, 0.2},
      {"random without a voice", 18, 0.8, engine, 0.0},
      {"past the table", 19, 0.6, voice, 0.6},
      {"far past the table", 255, 0.6, engine, 0.6},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ApplyModLaw<double>(c.law, c.x, c.ctx), c.expected) << c.what;
}

TEST(ModLaw, RangeRuleMovesTheLevelInsideItsWindow)
{
  const struct
  {
    double level, mod, range, expected;
  } cases[] = {
      {0.9, 1.0, 50.0, 1.0},    // window 0.65..1.0
      {0.9, 0.0, 50.0, 0.65},   //
      {0.9, 1.0, -50.0, 0.65},  // a negative range reverses the direction
      {0.9, 0.0, -50.0, 1.0},   //
      {-0.5, 1.0, 100.0, -1.0}, // a flipped level keeps its sign
      {0.1, 0.0, 100.0, 0.0},   // the window stops at 0
      {0.5, 0.5, 0.0, 0.5},     // no range: as set
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ApplyModRange(c.level, c.mod, c.range), c.expected) << c.level << " " << c.mod << " " << c.range;
}

TEST(ModRouting, SourcesSumCapAndPassThroughTheLaw)
{
  enum : uint16_t
  {
    kVel = 1 << 0,
    kKey = 1 << 1,
    kWheel = 1 << 2,
    kTouch = 1 << 3,
    kFoot = 1 << 4,
    kBreath = 1 << 5,
    kExpr = 1 << 6,
    kUser1 = 1 << 7,
    kUser2 = 1 << 8,
    kRandom = 1 << 10
  };
  const struct
  {
    const char* what;
    double note;
    double velocity;
    uint16_t mask;
    uint8_t law;
    double expected; // < 0: the voice's mRandom1
  } cases[] = {
      {"default route is the velocity", 60, 0.7, kVel, 0, 0.7},
      {"no sources pass 1 into the law", 60, 0.7, 0, 3, 0.3}, // oscillator 3's envelope level
      {"key at 127", 127, 0.5, kKey, 0, 1.0},
      {"key at 0", 0, 0.5, kKey, 0, 0.0},
      {"key above 127", 140, 0.5, kKey, 0, 1.0},
      {"key at 63.5", 63.5, 0.5, kKey, 0, 0.5},
      {"velocity and mod wheel cap at 1", 60, 0.8, kVel | kWheel, 0, 1.0},
      {"controllers in their bits", 60, 0.8, kTouch | kFoot, 0, 0.1 + 0.2},
      {"breath and expression", 60, 0.8, kBreath | kExpr, 0, 0.05 + 0.15},
      {"user controller 1 reads its number", 60, 0.8, kUser1, 0, 0.35},
      {"unassigned user controller reads 0", 60, 0.8, kUser2, 0, 0.0},
      {"velocity times envelope 2", 60, 0.5, kVel, 2, 0.1},
      {"random source", 60, 0.5, kRandom, 0, -1.0},
  };
  const double env[7] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
  for (const auto& c : cases)
  {
    VoiceRig rig;
    Ardelon4MatrixState& s = rig.State();
    SetControllers(s, {0.1, 0.5, 0.05, 0.2, 0.15});
    s.mCC[74] = 0.35;
    s.mUserCC[0] = 74;
    s.mUserCC[1] = -1;
    s.mModRoute[5] = {c.mask, c.law};
    rig.NoteOn(c.note, c.velocity);
    const double expected = c.expected < 0.0 ? rig.Voice().mRandom1 : c.expected;
    EXPECT_DOUBLE_EQ(rig.Voice().ResolveMod(5, 0, env, -1), expected) << c.what;
  }
}

TEST(ModRouting, PublishedSmoothedSourcesWinOverTheControllerTable)
{
  VoiceRig rig;
  const double pressure[4] = {0.0, 0.1, 0.2, 0.3};
  rig.State().mSourceValues[0] = pressure; // the others stay unpublished and read 0
  rig.State().mSourceLen = 4;
  rig.State().mCC[128] = 0.9;
  rig.State().mCC[1] = 0.9;
  rig.State().mModRoute[7] = {uint16_t(1 << 3 | 1 << 2), 0}; // aftertouch and mod wheel
  rig.NoteOn(60);
  EXPECT_DOUBLE_EQ(rig.Voice().ResolveMod(7, 0, nullptr, 2), 0.2);
  EXPECT_DOUBLE_EQ(rig.Voice().ResolveMod(7, 0, nullptr, 4), 1.0); // beyond the buffers: the table, capped
}

TEST(ModRouting, OscillatorLawSeesItsOwnOutputOneSampleLate)
{
  VoiceRig rig;
  rig.SoloFirstOscillator();
  rig.State().mModRoute[0] = {0, 8}; // oscillator 1's phase destination, law "OSC 1"
  rig.NoteOn(69);
  rig.Render(10);
  const double prev = 0.5 * (rig.Voice().mOutL[0] + rig.Voice().mOutR[0]);
  EXPECT_NE(prev, 0.0);
  EXPECT_DOUBLE_EQ(rig.Voice().ResolveMod(0, 0, nullptr, 0), prev);
}

TEST(ModRouting, VelocityMovesTheOscillatorLevelWithinTheStripRange)
{
  // Level 0.9 with a 50 % strip range: velocity 1 plays at 1.0, velocity 0 at 0.65.
  for (double velocity : {1.0, 0.0})
  {
    VoiceRig rig;
    rig.SoloFirstOscillator();
    rig.State().mAmpMatrix[6][0] = 0.9;
    rig.State().mModRoute[Ardelon4MatrixState::kDestOscLevel] = {1, 0};
    rig.NoteOn(69, velocity);
    rig.Render(600);
    const double level = velocity == 1.0 ? 1.0 : 0.65;
    // The peak over one cycle (440 Hz at 48 kHz: 109 samples) after the first sample is level x 0.7071.
    double peak = 0.0;
    for (int n = 480; n < 600; ++n) peak = std::max(peak, std::fabs(rig.mL[n]));
    EXPECT_NEAR(peak, 0.7071067811865475 * level, 1e-3) << "velocity " << velocity;
  }
}

TEST(ModRouting, EnvelopeTimeFollowsItsRoute)
{
  // Time 1 with Time Dyn 1 and velocity 1 doubles the time: a 480-sample attack takes 960 samples.
  for (double timeDyn : {0.0, 1.0})
  {
    VoiceRig rig;
    rig.SoloFirstOscillator();
    rig.State().mTimeDyn = timeDyn;
    rig.Voice().mEnv[0].mAttackInc = 1.0 / 480.0;
    rig.NoteOn(60, 1.0);
    int samples = 0;
    while (rig.Voice().mEnv[0].mStage == LUTEnvelope<double>::kAttack && samples < 5000)
    {
      rig.Render(1);
      ++samples;
    }
    EXPECT_NEAR(samples, 480 * (1.0 + timeDyn), 1) << "Time Dyn " << timeDyn;
  }
}

TEST(ModRouting, NoteStartSnapsTheEnginesSourceSmoothersToTheControllers)
{
  VoiceRig rig;
  double smoothed[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  rig.Voice().mSourceSmoothed = smoothed;
  Ardelon4MatrixState& s = rig.State();
  SetControllers(s, {0.1, 0.2, 0.3, 0.4, 0.5});
  s.mCC[20] = 0.6;
  s.mUserCC[0] = 20;
  s.mUserCC[1] = -1;  // unassigned
  s.mUserCC[2] = 128; // out of range
  rig.NoteOn(60);
  const double expected[8] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.0, 0.0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(smoothed[i], expected[i]) << "source " << i;
}

TEST(ModRouting, AControllerHeldThroughACallGivesTheSamplesItGivesReadAtEachSample)
{
  // The mod wheel's smoothed values for each 32-sample call, held at 0.6; in the last call one rig's wheel
  // moves at the last sample only. The held call resolves its routes once for the call, the other reads them
  // sample by sample: both give the same samples up to the move, and the move is heard.
  using State = Ardelon4MatrixState;
  constexpr uint16_t kWheel = 1 << 2;
  std::vector<double> last[2];
  for (int moves = 0; moves < 2; ++moves)
  {
    VoiceRig rig;
    State& s = rig.State();
    double pressure[VoiceRig::kBlock] = {}, wheel[VoiceRig::kBlock];
    std::fill(std::begin(wheel), std::end(wheel), 0.6);
    s.mSourceValues[0] = pressure;
    s.mSourceValues[1] = wheel;
    s.mSourceLen = VoiceRig::kBlock;
    s.mAmpMatrix[6][1] = 0.5;
    s.mPhaseMatrix[0][1] = 0.3;
    s.mRatio[1] = 2.0;
    s.mOscPoles[0] = 2;
    s.mSpeedCoef = 0.2;
    s.mSineDyn[0] = 0.8;
    s.mFmDyn = 0.5;
    s.mSpeedDyn = 12.0;
    s.mStripModRange[1] = 60.0;
    s.mModRoute[State::kDestSine] = {kWheel | 1, kModLawPlain};
    s.mModRoute[State::kDestFmDyn] = {kWheel, kModLawPlain};
    s.mModRoute[State::kDestSpeedDyn] = {kWheel, kModLawPlain};
    s.mModRoute[State::kDestOscLevel + 1] = {kWheel, kModLawRandom};
    for (int i = 2; i < State::kNumOscs; ++i) s.mOscOn[i] = false;
    rig.NoteOn(60, 0.3);
    rig.Render(8000); // past the smoothing of the parameters
    if (moves) wheel[VoiceRig::kBlock - 1] = 0.9;
    rig.Render(VoiceRig::kBlock);
    last[moves].assign(rig.mL.end() - VoiceRig::kBlock, rig.mL.end());
  }
  for (int n = 0; n < VoiceRig::kBlock - 1; ++n)
    EXPECT_EQ(std::memcmp(&last[0][n], &last[1][n], sizeof(double)), 0) << "sample " << n;
  EXPECT_GT(std::fabs(last[1].back() - last[0].back()), 1e-6);
}
