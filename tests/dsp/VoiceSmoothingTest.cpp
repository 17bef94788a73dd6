// A voice's smoothed copies: the step that visits only the values still moving gives what the full step gives.
#include "instrument/dsp/VoiceSmoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
constexpr int kDoubles = sizeof(SmoothedParams) / sizeof(double);
static_assert(sizeof(SmoothedParams) == kDoubles * sizeof(double), "the smoothed copies are doubles alone");

// Every value as a double of the struct, so that the test reaches values it does not name.
double* Values(SmoothedParams& p)
{
  return reinterpret_cast<double*>(&p);
}
} // namespace

// Starting from values that all differ from their targets (so a value the step forgot would stay behind), through
// wraps across -180/180, zeros of either sign, values that reach a resting point and targets that change in the
// middle: after every step both ways hold the same bits, and so does the step of a list of the moving values made
// once after each change, which drops the values that rest from the set as the step through the set does. Once the
// values rest, the moving set is empty.
TEST(VoiceSmoothing, StepOfTheMovingValuesMatchesTheFullStepBitForBit)
{
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  Ardelon4MatrixState state;
  SmoothedParams full;
  for (int i = 0; i < kDoubles; ++i) Values(full)[i] = angle(rng);
  full.mPhaseDeg[0] = -179.5; // the short way to 179 crosses -180
  state.mPhaseDeg[0] = 179.0;
  full.mSineDyn[1] = -0.0;   // -0 toward +0 moves once
  full.mCosineDyn[2] = -0.0; // -0 toward -0 turns +0 at the first step
  state.mCosineDyn[2] = -0.0;
  SmoothedParams moving = full;
  SmoothedParams::Motion motion;
  SmoothedParams listed = full;
  SmoothedParams::Motion listedMotion;
  SmoothedParams::MovingList list;
  ASSERT_TRUE(SmoothedParams::ListMoving(listedMotion, list));

  const double coef = 0.25; // large, so that the values come to rest within the test
  for (int step = 0; step < 3000; ++step)
  {
    if (step == 1000)
    {
      // A knob moves one value; its step starts over, every value may move again.
      state.mFmMaster = 0.3;
      state.mPhaseMatrix[2][5] = -0.7;
      motion.SetAll();
      listedMotion.SetAll();
      ASSERT_TRUE(SmoothedParams::ListMoving(listedMotion, list));
    }
    full.StepToward(state, coef);
    moving.StepToward(state, coef, motion);
    listed.StepListed(state, coef, listedMotion, list);
    ASSERT_EQ(std::memcmp(&full, &moving, sizeof full), 0) << "step " << step;
    ASSERT_EQ(std::memcmp(&full, &listed, sizeof full), 0) << "step " << step;
    ASSERT_EQ(std::memcmp(&motion, &listedMotion, sizeof motion), 0) << "step " << step;
  }
  for (uint64_t word : motion.words) EXPECT_EQ(word, 0u);
  EXPECT_EQ(list.count, 0);
}

// After a change the voice marks moving only what a step toward the new targets moves: the set must be the one the
// first step's pruning would leave of a full set, to the bit (a phase that wraps, a zero that changes sign, a value
// one rounding from its target, a NaN), and the glide from it must give the full step's values. A change that
// moves nothing and leaves every value at its target's bits leaves nothing to glide or snap.
TEST(VoiceSmoothing, ChangeMarksMovingWhatTheFirstStepMoves)
{
  struct Case
  {
    const char* name;
    void (*change)(SmoothedParams& p, Ardelon4MatrixState& s);
    bool still;
  };
  const Case cases[] = {
      {"nothing changes", [](SmoothedParams&, Ardelon4MatrixState&) {}, true},
      {"a ratio set to what it is", [](SmoothedParams& p, Ardelon4MatrixState& s) { s.mRatio[2] = p.mRatio[2]; }, true},
      {"a ratio turned", [](SmoothedParams&, Ardelon4MatrixState& s) { s.mRatio[2] = 1.5; }, false},
      {"a phase the short way across -180/180",
       [](SmoothedParams& p, Ardelon4MatrixState& s)
       {
         p.mPhaseDeg[1] = -179.5;
         s.mPhaseDeg[1] = 179.0;
       },
       false},
      {"a phase at -180 toward 180, the same angle: no step moves it, the snap does",
       [](SmoothedParams& p, Ardelon4MatrixState& s)
       {
         p.mPhaseDyn[3] = -180.0;
         s.mPhaseDyn[3] = 180.0;
       },
       false},
      {"a phase at 180 toward -180",
       [](SmoothedParams& p, Ardelon4MatrixState& s)
       {
         p.mPhaseDeg[5] = 180.0;
         s.mPhaseDeg[5] = -180.0;
       },
       false},
      {"-0 toward +0, which a step turns +0", [](SmoothedParams& p, Ardelon4MatrixState&) { p.mSineDyn[0] = -0.0; },
       false},
      {"+0 toward -0, which no step moves", [](SmoothedParams&, Ardelon4MatrixState& s) { s.mAmpMatrix[2][3] = -0.0; },
       false},
      {"-0 at a target of -0, which a step turns +0",
       [](SmoothedParams& p, Ardelon4MatrixState& s) { p.mABDyn[4] = s.mABDyn[4] = -0.0; }, false},
      {"a value one rounding below its target, where no step reaches",
       [](SmoothedParams& p, Ardelon4MatrixState& s) { p.mFmMaster = std::nextafter(s.mFmMaster, 0.0); }, false},
      {"a NaN target", [](SmoothedParams&, Ardelon4MatrixState& s) { s.mSpeedMix = std::nan(""); }, false},
  };
  const double coef = 1.0 - std::exp(-1.0 / (0.01 * 96000.0)); // a voice's at 2x
  for (const Case& c : cases)
  {
    Ardelon4MatrixState state;
    state.mFmMaster = 0.7;
    state.mPhaseMatrix[1][2] = 0.4;
    SmoothedParams before;
    before.SnapTo(state);
    c.change(before, state);

    bool atTargets = false;
    SmoothedParams::Motion marked = before.MovingToward(state, coef, atTargets);
    SmoothedParams full = before;
    SmoothedParams::Motion pruned;
    full.StepToward(state, coef, pruned);
    for (size_t w = 0; w < std::size(marked.words); ++w) EXPECT_EQ(marked.words[w], pruned.words[w]) << c.name;
    // Still as a whole copy tells it: the snap and a step both give the values as they are.
    SmoothedParams probe = before;
    probe.SnapTo(state);
    bool still = std::memcmp(&probe, &before, sizeof probe) == 0;
    probe = before;
    probe.StepToward(state, coef);
    still = still && std::memcmp(&probe, &before, sizeof probe) == 0;
    EXPECT_EQ(atTargets && marked.None(), still) << c.name;
    EXPECT_EQ(still, c.still) << c.name;

    SmoothedParams moving = before;
    full = before;
    for (int step = 0; step < 300; ++step)
    {
      full.StepToward(state, coef);
      moving.StepToward(state, coef, marked);
      ASSERT_EQ(std::memcmp(&full, &moving, sizeof full), 0) << c.name << ", step " << step;
    }
  }
}
