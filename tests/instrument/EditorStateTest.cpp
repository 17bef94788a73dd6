// The sound settings the editor edits outside the parameters (cell modes, strip modulation, cosine flags) and
// controller learning, with the engine's copy and the active slot kept in step; and the editor as the instrument
// sees it: a view its maker builds, which every editor-side step reaches.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "IGraphics/IGraphicsHeadless.h"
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

// A stand-in editor that writes down what the instrument asks of it; its panes open while hasPanes is set.
struct RecordingView : instrumenttest::QuietEditorView
{
  std::vector<std::string>& log;
  bool hasPanes = true;
  explicit RecordingView(std::vector<std::string>& to) : log(to) {}
  ~RecordingView() override { log.push_back("dropped"); }
  void ShowParamChange(int idx) override { log.push_back("param " + std::to_string(idx)); }
  void RefreshOscPageVisibility(int osc) override { log.push_back("osc view " + std::to_string(osc)); }
  void RefreshSpeedPageVisibility() override { log.push_back("speed view"); }
  void RefreshTuningEditVisibility() override { log.push_back("tuning rows"); }
  void RedrawStripSlider(int strip) override { log.push_back("strip " + std::to_string(strip)); }
  void RefreshWholeSound() override { log.push_back("whole sound"); }
  void RedrawCurveEditors() override { log.push_back("curves"); }
  void RefreshWaveBrowseUI(int row) override { log.push_back("wave row " + std::to_string(row)); }
  bool OpenKnobSetPane(int dest) override
  {
    log.push_back("knob pane " + std::to_string(dest));
    return hasPanes;
  }
  bool OpenSliderSetPane(int strip) override
  {
    log.push_back("slider pane " + std::to_string(strip));
    return hasPanes;
  }
};

bool Logged(const std::vector<std::string>& log, const std::string& entry)
{
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// The instrument builds its editor only through the maker installed on it, and every editor-side step of the
// instrument reaches the view the maker built, whatever object implements it.
TEST(EditorState, EditorStepsReachTheViewTheMakerBuilt)
{
  Rig rig;
  Ardelon4& p = *rig.plug;
  iplugin::igraphics::IGraphicsHeadless graphics(p, Ardelon4::kEditorWidth, Ardelon4::kEditorHeight);

  // Without a maker the window stays empty and the instrument runs without a view.
  p.SetupUILayout(&graphics);
  EXPECT_EQ(p.EditorView(), nullptr);

  std::vector<std::string> log;
  RecordingView* built = nullptr;
  p.SetEditorMaker(
      [&](Ardelon4& instrument, iplugin::igraphics::IGraphics& g) -> std::unique_ptr<Ardelon4EditorView>
      {
        EXPECT_EQ(&instrument, &p);
        EXPECT_EQ(&g, &graphics);
        auto view = std::make_unique<RecordingView>(log);
        built = view.get();
        return view;
      });
  p.SetupUILayout(nullptr); // no graphics object: nothing is built
  EXPECT_EQ(built, nullptr);
  p.SetupUILayout(&graphics);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(p.EditorView(), built);

  const int sustain = OscParam(1, kOscSustain);
  struct Case
  {
    const char* step;
    std::function<void()> run;
    std::vector<std::string> expected;
  } cases[] = {
      {"a parameter shown",
       [&] { p.OnParamChangeUI(sustain, iplugin::kParamSourceHost); },
       {"param " + std::to_string(sustain)}},
      {"a page view", [&] { p.SetOscPageView(2, kOscViewKeyScaling); }, {"osc view 2"}},
      {"the Speed view", [&] { p.SetSpeedPageView(kSpeedViewMods); }, {"speed view"}},
      {"the tuning rows", [&] { p.ToggleTuningEdit(); }, {"tuning rows"}},
      {"a strip mute", [&] { p.SetOscStripMute(3, true); }, {"strip 3"}},
      {"a wave row", [&] { p.RefreshWaveBrowseUI(4); }, {"wave row 4"}},
      {"a knob's pane", [&] { p.OpenKnobSetPane(7); }, {"knob pane 7"}},
      {"a strip's pane", [&] { p.OpenSliderSetPane(6); }, {"slider pane 6"}},
  };
  for (const Case& c : cases)
  {
    log.clear();
    c.run();
    EXPECT_EQ(log, c.expected) << c.step;
  }

  // A recall shows the recalled curves and the whole sound, besides each parameter.
  log.clear();
  ASSERT_TRUE(p.RecallSlot(1));
  EXPECT_TRUE(Logged(log, "curves"));
  EXPECT_TRUE(Logged(log, "whole sound"));
  EXPECT_TRUE(Logged(log, "param " + std::to_string(sustain)));

  // Opening a pane stops learning, but only when the editor has the pane to open.
  built->hasPanes = false;
  p.StartUserCCLearn(1);
  p.OpenKnobSetPane(7);
  p.OpenSliderSetPane(0);
  EXPECT_EQ(p.UserCCLearnSource(), 1);
  built->hasPanes = true;
  p.OpenSliderSetPane(0);
  EXPECT_EQ(p.UserCCLearnSource(), -1);

  // Closing drops the view before the graphics object goes; a second open builds a fresh one.
  log.clear();
  p.OnUIClose();
  EXPECT_EQ(p.EditorView(), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"dropped"});
  p.SetupUILayout(&graphics);
  EXPECT_EQ(p.EditorView(), built);
  p.OnUIClose();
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
