// A voice's smoothed copies: the step that visits only the values still moving gives what the full step gives.
#include "instrument/dsp/VoiceSmoothing.h"

#include <gtest/gtest.h>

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
// middle: after every step both ways hold the same bits. Once the values rest, the moving set is empty.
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

  const double coef = 0.25; // large, so that the values come to rest within the test
  for (int step = 0; step < 3000; ++step)
  {
    if (step == 1000)
    {
      // A knob moves one value; its step starts over, every value may move again.
      state.mFmMaster = 0.3;
      state.mPhaseMatrix[2][5] = -0.7;
      motion.SetAll();
    }
    full.StepToward(state, coef);
    moving.StepToward(state, coef, motion);
    ASSERT_EQ(std::memcmp(&full, &moving, sizeof full), 0) << "step " << step;
  }
  for (uint64_t word : motion.words) EXPECT_EQ(word, 0u);
}
