// Defaults of the parameter snapshot before any parameter is dispatched.
#include "instrument/dsp/Ardelon4MatrixState.h"

#include <gtest/gtest.h>

#include <memory>

using State = Ardelon4MatrixState;

TEST(MatrixState, FreshSnapshotSoundsOscillatorOneOnlyAsASine)
{
  const auto s = std::make_unique<State>();
  // Output levels: oscillator 1 and the master at full, the others silent.
  EXPECT_EQ(s->mAmpMatrix[6][0], 1.0);
  EXPECT_EQ(s->mAmpMatrix[6][6], 1.0);
  for (int i = 1; i < State::kNumOscs; ++i) EXPECT_EQ(s->mAmpMatrix[6][i], 0.0) << i;
  // The level destinations carry no route, so velocity cannot lift a silent oscillator into the sum.
  for (int d = State::kDestOscLevel; d <= State::kDestMasterLevel; ++d)
  {
    EXPECT_EQ(s->mModRoute[d].mask, 0) << d;
    EXPECT_EQ(s->mModRoute[d].law, 0) << d;
  }
  EXPECT_EQ(s->mRatio[0], 1.0);
  EXPECT_EQ(s->mSineLevel[0], 1.0);
  EXPECT_EQ(s->mCosineLevel[0], 0.0);
  EXPECT_EQ(s->mWaveMode[0], 0);
  EXPECT_EQ(s->mSpaceTable[0].load(), nullptr);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c)
    {
      EXPECT_EQ(s->mAmpMatrix[r][c], 0.0);
      EXPECT_EQ(s->mPhaseMatrix[r][c], 0.0);
    }
}

TEST(MatrixState, DefaultRoutingMatchesANewInstrument)
{
  const auto s = std::make_unique<State>();
  for (int i = 0; i < State::kNumOscs; ++i)
  {
    for (int k : {State::kDestPhase, State::kDestSine, State::kDestCosine, State::kDestCosPhase})
    {
      EXPECT_EQ(s->mModRoute[6 * i + k].mask, 1);
      EXPECT_EQ(s->mModRoute[6 * i + k].law, 0);
    }
    // A/B and AB/C follow velocity times the oscillator's own envelope (law = oscillator number).
    for (int k : {State::kDestAB, State::kDestABC})
    {
      EXPECT_EQ(s->mModRoute[6 * i + k].mask, 1);
      EXPECT_EQ(s->mModRoute[6 * i + k].law, i + 1);
    }
  }
  for (int d :
       {State::kDestAmDyn, State::kDestFmDyn, State::kDestSpeedDyn, State::kDestTimeDyn, State::kDestResoFeedback})
  {
    EXPECT_EQ(s->mModRoute[d].mask, 1) << d;
    EXPECT_EQ(s->mModRoute[d].law, 0) << d;
  }
  for (int d = 0; d < State::kNumModDestinations; ++d)
  {
    EXPECT_EQ(s->mModRoute[d].mask, State::DefaultModRoute(d).mask) << d;
    EXPECT_EQ(s->mModRoute[d].law, State::DefaultModRoute(d).law) << d;
  }
}

TEST(MatrixState, NeutralTablesAndControllers)
{
  const auto s = std::make_unique<State>();
  for (int i = 0; i < State::kNumOscs; ++i)
    for (int n = 0; n < 128; ++n) ASSERT_EQ(s->mKlsGain[i][n], 1.0);
  for (int d = 0; d < 12; ++d) EXPECT_EQ(s->mTuning[d], d);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(s->mUserCC[c], -1);
  EXPECT_EQ(s->mPhaseMode[0][0], 1); // x1
  EXPECT_EQ(s->mCurvePower, -1.0);   // curve tables not built yet
  EXPECT_EQ(s->mParamChangeCount.load(), 0u);
}
