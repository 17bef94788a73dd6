// The sound settings the editor edits outside the parameters (cell modes, strip modulation, cosine flags) and
// controller learning, with the engine's copy and the active slot kept in step.
#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "InstrumentProbe.h"
#include "InstrumentRig.h"

namespace
{

class Ticked : public Ardelon4
{
public:
  using Ardelon4::Ardelon4;
  void Tick() { OnTimer(*mTimer); }
};

struct Rig
{
  instrumenttest::TempHome home;
  std::unique_ptr<Ticked> plug = std::make_unique<Ticked>(iplugin::InstanceInfo{});
  Rig() { instrumenttest::StartAudio(*plug); }
  Ardelon4MatrixState& State() { return Probe(*plug).Engine().mState; }
  const Ardelon4Preset& ActiveSlot() { return Probe(*plug).Slots().Slot(plug->ActiveSlot()); }
};

TEST(EditorState, CellModesKeepTheirRangesAndReachTheSlot)
{
  Rig rig;
  Ardelon4& p = *rig.plug;
  struct Case
  {
    bool amp;
    int i, j, mode;
    bool taken;
  } cases[] = {
      {true, 6, 6, 2, true},   {true, 0, 3, 1, true},   {true, 7, 0, 1, false},   {true, -1, 0, 1, false},
      {true, 0, 7, 1, false},  {true, 0, 0, 3, false},  {false, 5, 6, 4, true},   {false, 0, 0, 0, true},
      {false, 6, 0, 2, false}, {false, 0, 0, 5, false}, {false, 0, -1, 2, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.amp ? "amp " : "phase ") << c.i << "," << c.j << " <- " << c.mode);
    const int before = c.amp ? p.GetAmpMode(c.i, c.j) : p.GetPhaseScale(c.i, c.j);
    if (c.amp)
      p.SetAmpMode(c.i, c.j, c.mode);
    else
      p.SetPhaseScale(c.i, c.j, c.mode);
    const int after = c.amp ? p.GetAmpMode(c.i, c.j) : p.GetPhaseScale(c.i, c.j);
    EXPECT_EQ(after, c.taken ? c.mode : before);
    if (!c.taken) continue;
    const int cell = 7 * c.i + c.j;
    EXPECT_EQ(c.amp ? rig.ActiveSlot().sound.ampMode[cell] : rig.ActiveSlot().sound.phaseScale[cell], c.mode);
  }
  EXPECT_STREQ(p.MatrixCellLabel(true, 6, 6), "Pong");
  EXPECT_STREQ(p.MatrixCellLabel(false, 5, 6), "isqrt");
  EXPECT_STREQ(p.MatrixCellLabel(true, 6, 0), "AM");
  EXPECT_STREQ(p.MatrixCellLabel(false, 6, 0), ""); // the phase matrix has six rows
  EXPECT_STREQ(p.MatrixCellLabel(true, 0, 7), "");
  EXPECT_EQ(p.GetPhaseScale(6, 0), 1);

  // A damaged stored value reads as the default and stays stored.
  rig.State().mAmpMode[1][1] = 9;
  rig.State().mPhaseMode[1][1] = 7;
  EXPECT_EQ(p.GetAmpMode(1, 1), 0);
  EXPECT_EQ(p.GetPhaseScale(1, 1), 1);
  EXPECT_STREQ(p.MatrixCellLabel(false, 1, 1), "x1");
  EXPECT_EQ(rig.State().mAmpMode[1][1], 9);
}

TEST(EditorState, StripScalesClampMutesAndCosineFlagsReachEngineAndSlot)
{
  Rig rig;
  Ardelon4& p = *rig.plug;
  p.SetStripModScale(2, 250.0);
  EXPECT_DOUBLE_EQ(p.Sound().stripModScale[2], 100.0);
  EXPECT_DOUBLE_EQ(rig.State().mStripModRange[2], 100.0);
  EXPECT_DOUBLE_EQ(rig.ActiveSlot().sound.stripModScale[2], 100.0);
  p.SetStripModScale(6, -300.0);
  EXPECT_DOUBLE_EQ(rig.State().mStripModRange[6], -100.0);
  const Ardelon4Sound before = p.Sound();
  p.SetStripModScale(7, 0.0);
  p.SetStripModScale(-1, 0.0);
  p.SetOscStripMute(6, true);
  p.SetCosineMode(6, true, true);
  const Ardelon4Sound& now = p.Sound();
  EXPECT_TRUE(std::equal(std::begin(now.stripModScale), std::end(now.stripModScale), before.stripModScale));
  EXPECT_TRUE(std::equal(std::begin(now.oscStripMute), std::end(now.oscStripMute), before.oscStripMute));
  EXPECT_TRUE(std::equal(std::begin(now.cosineFlip), std::end(now.cosineFlip), before.cosineFlip));
  EXPECT_TRUE(std::equal(std::begin(now.cosineMod), std::end(now.cosineMod), before.cosineMod));

  p.SetOscStripMute(4, true);
  EXPECT_TRUE(rig.State().mStripMute[4]);
  EXPECT_EQ(rig.ActiveSlot().sound.oscStripMute[4], 1);

  // The cosine amounts are converted again with the new sign.
  iplugin::IParam* cosine = p.GetParam(OscParam(1, kOscCosine));
  cosine->Set(40.0);
  p.OnParamChange(OscParam(1, kOscCosine));
  p.SetCosineMode(1, true, true);
  EXPECT_DOUBLE_EQ(rig.State().mCosineLevel[1], -0.4);
  EXPECT_DOUBLE_EQ(rig.State().mCosineMultiply[1], 1.0);
  EXPECT_EQ(rig.ActiveSlot().sound.cosineFlip[1], 1);
  EXPECT_EQ(rig.ActiveSlot().sound.cosineMod[1], 1);
  p.SetCosineMode(1, false, false);
  EXPECT_DOUBLE_EQ(rig.State().mCosineLevel[1], 0.4);
  EXPECT_DOUBLE_EQ(rig.State().mCosineMultiply[1], 0.0);

  // A wholesale replacement reaches the engine through the push.
  Probe(p).Sound().stripModScale[0] = -25.0;
  Probe(p).Sound().oscStripMute[0] = 1;
  p.PushStripModToDSP();
  EXPECT_DOUBLE_EQ(rig.State().mStripModRange[0], -25.0);
  EXPECT_TRUE(rig.State().mStripMute[0]);
}

TEST(EditorState, LearningStartsOnlyForAUserSource)
{
  Rig rig;
  Ardelon4& p = *rig.plug;
  p.StartUserCCLearn(2);
  EXPECT_EQ(p.UserCCLearnSource(), 2);
  p.StartUserCCLearn(3);
  p.StartUserCCLearn(-1);
  EXPECT_EQ(p.UserCCLearnSource(), 2);
  p.CancelUserCCLearn();
  EXPECT_EQ(p.UserCCLearnSource(), -1);
}

// The audio thread takes learned numbers while the main thread starts and cancels learning and runs the idle
// tick: every number learned ends up in the live sound and the active slot alike.
TEST(EditorState, LearningFromTheAudioThreadCompletesOnTheIdleTick)
{
  Rig rig;
  Ticked& p = *rig.plug;
  std::atomic<bool> stop{false};
  std::thread audio(
      [&]
      {
        for (int n = 0; !stop.load(); ++n) p.ProcessMidiMsg({0, uint8_t(0xB0), uint8_t(20 + n % 3), uint8_t(64)});
      });
  for (int tick = 0; tick < 300; ++tick)
  {
    if (tick % 4 == 3)
      p.CancelUserCCLearn();
    else
      p.StartUserCCLearn(tick % 3);
    p.Tick();
  }
  stop = true;
  audio.join();
  p.CancelUserCCLearn();
  p.Tick();
  for (int s = 0; s < 3; ++s)
  {
    EXPECT_EQ(rig.ActiveSlot().sound.userCC[s], p.Sound().userCC[s]);
    EXPECT_EQ(rig.State().mUserCC[s], p.Sound().userCC[s]);
  }
}

} // namespace
