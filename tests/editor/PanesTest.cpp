// The modulation set-up panes and the space fallback alert in the built editor, driven by the graphics object's
// mouse events: opening from knobs and strip faders, routing, laws, modes, the strip scale drag, typed and learned
// controllers, the alert's text, drawing and dismissal, and what the host hears while any sheet is shown.
#include <atomic>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EditorRig.h"
#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IGraphicsHeadless.h"
#include "IGraphics/IResourceSearch.h"
#include "IPlugin/AppHostLink.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/EditorPalette.h"
#include "instrument/editor/EditorSliders.h"
#include "instrument/editor/KnobSetPane.h"
#include "instrument/editor/SliderSetPane.h"
#include "instrument/editor/SpaceFallbackAlert.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "platform/Prompts.h"
#include "tests/instrument/InstrumentProbe.h"
#include "tests/instrument/InstrumentRig.h"

namespace
{

using namespace iplugin::igraphics;

class PanePlug : public Ardelon4
{
public:
  using Ardelon4::Ardelon4;
  // One 20 ms tick of the framework's timer: queues drained, then the idle tick.
  void Tick() { OnTimer(*mTimer); }
  IGraphics* CreateGraphics() override { return new IGraphicsHeadless(*this, kEditorWidth, kEditorHeight); }
};

// A control that only holds its parameter's value.
class Follower : public IControl
{
public:
  using IControl::IControl;
  void Draw(IGraphics&) override {}
};

// The panes' geometry, written out here rather than taken from the panes: the editor's centre is (400, 300),
// columns are 150 wide every 164 points from 14 inside the pane, rows 22 high from 52 below the pane's top.
struct PaneGeometry
{
  float width, height;
  float L() const { return 400.f - width / 2.f; }
  float T() const { return 300.f - height / 2.f; }
  float ColumnLeft(int c) const { return L() + 14.f + 164.f * c; }
  // A point on the label of a row, clear of the badge.
  float RowX(int c) const { return ColumnLeft(c) + 60.f; }
  float RowY(int row) const { return T() + 52.f + 22.f * row + 11.f; }
  float BadgeX(int c) const { return ColumnLeft(c) + 150.f - 20.f; }
  float CloseX() const { return L() + width - 17.f; }
  float CloseY() const { return T() + 17.f; }
};
constexpr PaneGeometry kTwoColumns{342.f, 500.f};
constexpr PaneGeometry kThreeColumns{506.f, 500.f};
constexpr PaneGeometry kSliderPane{506.f, 498.f};

// The standalone host as the editor reaches it: it records whether the editor says a sheet is shown.
class SheetHost : public iplugin::AppHostLink
{
public:
  bool SendMidiOut(const uint8_t*, int) override { return false; }
  bool GetMainWindowRects(iplugin::AppWindowRect&, iplugin::AppWindowRect&) override { return false; }
  void SetMainWindowPos(int, int, int, int) override {}
  void SetEditorSheetShown(bool shown) override { mTold.push_back(shown); }
  std::vector<bool> mTold;
};

struct PaneRig
{
  instrumenttest::TempHome home;
  std::unique_ptr<PanePlug> plug;
  IGraphicsHeadless* g = nullptr;
  platform::TestPromptResponder responder;
  KnobSetPane* knobPane = nullptr;
  SliderSetPane* sliderPane = nullptr;
  SpaceFallbackAlert* alert = nullptr;
  float mLastX = 0.f, mLastY = 0.f;

  explicit PaneRig(iplugin::AppHostLink* host = nullptr) : plug(std::make_unique<PanePlug>(iplugin::InstanceInfo{host}))
  {
    SetResourceFolder(ARDELON4_BUILD_RESOURCE_DIR);
    instrumenttest::StartAudio(*plug);
    InstallArdelon4Editor(*plug);
    plug->OpenWindow(nullptr);
    g = static_cast<IGraphicsHeadless*>(plug->GetUI());
    knobPane = dynamic_cast<KnobSetPane*>(g->GetControlWithTag(kTagKnobSetPane));
    sliderPane = dynamic_cast<SliderSetPane*>(g->GetControlWithTag(kTagSliderSetPane));
    alert = dynamic_cast<SpaceFallbackAlert*>(Editor().Registries().mSpaceAlert);
    EXPECT_TRUE(knobPane && sliderPane && alert);
    // The process-wide space-table registry outlives each test's home: a build an earlier test left running fails
    // when that home goes, and the failure of the default sound's table is shown as the editor opens. A player
    // clicks it away first.
    if (alert && !alert->IsHidden()) alert->OnMouseDown(1, 1, IMouseMod(true));
  }
  ~PaneRig()
  {
    plug->CloseWindow();
    SetResourceFolder("");
  }
  Ardelon4Editor& Editor() { return *static_cast<Ardelon4Editor*>(plug->EditorView()); }
  Ardelon4TestAccess Access() { return Probe(*plug); }

  void Press(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    mLastX = x;
    mLastY = y;
    g->OnMouseDown({IMouseInfo{x, y, 0, 0, mod}});
  }
  void Release(float x, float y) { g->OnMouseUp({IMouseInfo{x, y, 0, 0, IMouseMod(true)}}); }
  void Click(float x, float y)
  {
    Press(x, y);
    Release(x, y);
  }
  // A move of the held mouse from where it was last pressed or dragged to.
  void Drag(float x, float y)
  {
    g->OnMouseDrag({IMouseInfo{x, y, x - mLastX, y - mLastY, IMouseMod(true)}});
    mLastX = x;
    mLastY = y;
  }
  // What a person's double click delivers: a click, then the double click.
  void DoubleClick(float x, float y)
  {
    Click(x, y);
    g->OnMouseDblClick(x, y, IMouseMod(true));
  }
  // Draws a frame and gives the texts drawn in it.
  std::vector<std::string> DrawnTexts()
  {
    g->ClearLog();
    g->SetAllControlsDirty();
    g->RunFrame();
    std::vector<std::string> texts;
    for (const std::string& line : g->Log())
      if (line.rfind("DoDrawText ", 0) == 0) texts.push_back(line.substr(11));
    return texts;
  }
  bool Drew(const std::string& text)
  {
    for (const std::string& line : DrawnTexts())
      if (line.rfind(text + " ", 0) == 0) return true;
    return false;
  }
  Ardelon4MatrixState::ModRoute EngineRoute(int dest) { return Access().Engine().mState.mModRoute[dest]; }
  Ardelon4MatrixState::ModRoute SlotRoute(int dest) { return Access().Slots().ActiveSlot().sound.modRouting[dest]; }
};

void ExpectRoute(PaneRig& rig, int dest, unsigned mask, int law, const std::string& what)
{
  const auto live = rig.plug->GetModRouting(dest);
  EXPECT_EQ(live.mask, mask) << what;
  EXPECT_EQ(live.law, law) << what;
  EXPECT_EQ(rig.EngineRoute(dest).mask, mask) << what;
  EXPECT_EQ(rig.EngineRoute(dest).law, law) << what;
  EXPECT_EQ(rig.SlotRoute(dest).mask, mask) << what;
  EXPECT_EQ(rig.SlotRoute(dest).law, law) << what;
}

} // namespace

TEST(EditorPanes, KnobsAndStripFadersOpenTheirPanes)
{
  PaneRig rig;
  EditorStyles styles = MakeEditorStyles();
  // A double knob and a strip fader in the top-left corner, which no pane covers, with the layout's openers.
  auto* knob = new DoubleKnob(IRECT(0, 0, 40, 40), kParamAmMaster, kParamAmDyn, 36, true, "AM",
                              styles.Knob(Ardelon4Colors::kCyan), -135.f, 135.f, -135.f);
  knob->SetOpener(MakeKnobOpener(*rig.plug, 36));
  rig.g->AttachControl(knob, -1, EditorPage::kNone);
  auto* fader = new RuvSlider(IRECT(0, 50, 20, 150), 6, styles.plainKnob, -1, -1);
  fader->SetOpener(MakeStripOpener(*rig.plug, 6));
  rig.g->AttachControl(fader, -1, EditorPage::kNone);

  rig.plug->StartUserCCLearn(2);
  rig.Press(20, 20, IMouseMod(false, true));
  EXPECT_FALSE(rig.knobPane->IsHidden());
  EXPECT_EQ(rig.knobPane->mDest, 36);
  EXPECT_EQ(rig.plug->UserCCLearnSource(), -1); // opening stops learning
  EXPECT_TRUE(rig.Drew("AM Dyn"));

  rig.Press(10, 100, IMouseMod(false, true));
  EXPECT_FALSE(rig.sliderPane->IsHidden());
  EXPECT_EQ(rig.sliderPane->mStrip, 6);
  EXPECT_EQ(rig.sliderPane->mDest, 46);
  EXPECT_TRUE(rig.Drew("Master  Strip"));
}

TEST(EditorPanes, KnobPaneSizeAndTitleFollowTheDestination)
{
  PaneRig rig;
  struct Case
  {
    int dest;
    float width;
    const char* title;
  } cases[] = {
      {0, 342, "Osc1  Phase"},     {1, 506, "Osc1  Sine"},  {8, 506, "Osc2  Cosine"},
      {33, 342, "Osc6  CosPhase"}, {35, 342, "Osc6  AB/C"}, {36, 342, "AM Dyn"},
      {39, 342, "Time Dyn"},       {42, 342, "Modulation"}, {47, 342, "FB Dyn"},
  };
  for (const Case& c : cases)
  {
    rig.plug->OpenKnobSetPane(c.dest);
    EXPECT_EQ(rig.knobPane->PaneRect(), IRECT(400 - c.width / 2, 50, 400 + c.width / 2, 550)) << c.dest;
    EXPECT_TRUE(rig.Drew(c.title)) << c.dest;
  }
}

TEST(EditorPanes, KnobPaneClicksChangeSourcesAndLaws)
{
  // Destination 36 ("AM Dyn") starts with velocity alone and law 0; its pane has the sources column at 0 and the
  // mods column at 1.
  const PaneGeometry& p = kTwoColumns;
  struct Case
  {
    const char* what;
    float x, y;
    unsigned mask;
    int law;
  } cases[] = {
      {"Key ticked", p.RowX(0), p.RowY(1), 0x3, 0},
      {"the only source unticked", p.RowX(0), p.RowY(0), 0x0, 0},
      {"Random ticked", p.RowX(0), p.RowY(10), 0x401, 0},
      {"a user row beside its badge", p.RowX(0), p.RowY(8), 0x101, 0},
      {"law M.Peak", p.RowX(1), p.RowY(14), 0x1, 14},
      {"last law", p.RowX(1), p.RowY(18), 0x1, 18},
      {"below the last source", p.RowX(0), p.RowY(11), 0x1, 0},
      {"between the columns", p.ColumnLeft(1) - 7, p.RowY(3), 0x1, 0},
      {"below the last law", p.RowX(1), p.RowY(19), 0x1, 0},
  };
  PaneRig rig;
  rig.plug->OpenKnobSetPane(36);
  for (const Case& c : cases)
  {
    rig.plug->SetModRouting(36, 0x1, 0);
    rig.g->RunFrame();
    rig.Press(c.x, c.y);
    ExpectRoute(rig, 36, c.mask, c.law, c.what);
    EXPECT_FALSE(rig.knobPane->IsHidden()) << c.what;
    // Empty space inside the pane neither changes nor redraws anything.
    const bool changed = c.mask != 0x1 || c.law != 0;
    EXPECT_EQ(rig.knobPane->IsDirty(), changed) << c.what;
    rig.Release(c.x, c.y);
  }

  // The law already chosen is written again: the engine and the slot take the routing the pane shows.
  rig.plug->SetModRouting(36, 0x1, 0);
  rig.Access().Engine().mState.mModRoute[36] = {0x7, 5};
  rig.Click(p.RowX(1), p.RowY(0));
  ExpectRoute(rig, 36, 0x1, 0, "the chosen law again");

  // Ticks and laws show on the pane.
  rig.Click(p.RowX(0), p.RowY(2));
  EXPECT_TRUE(rig.plug->GetModRouting(36).mask & 0x4);
  const std::vector<std::string> texts = rig.DrawnTexts();
  for (const char* label : {"Velocity", "Mod Wheel", "Random", "1\xC3\x97 (off)", "ADSR 7", "OSC 6", "M.C.CV", "Reso"})
  {
    bool found = false;
    for (const std::string& t : texts) found = found || t.rfind(std::string(label) + " ", 0) == 0;
    EXPECT_TRUE(found) << label;
  }
}

TEST(EditorPanes, KnobPaneClosesOnItsButtonOrOutsideAndStopsLearning)
{
  struct Case
  {
    const char* what;
    float x, y;
  } cases[] = {
      {"close button", kTwoColumns.CloseX(), kTwoColumns.CloseY()},
      {"left of the pane", 100, 300},
      {"above the pane", 400, 30},
      {"right of the pane", 700, 300},
  };
  for (const Case& c : cases)
  {
    PaneRig rig;
    rig.plug->OpenKnobSetPane(37);
    rig.Click(kTwoColumns.BadgeX(0), kTwoColumns.RowY(9)); // learning user source 3
    ASSERT_EQ(rig.plug->UserCCLearnSource(), 2) << c.what;
    rig.Click(c.x, c.y);
    EXPECT_TRUE(rig.knobPane->IsHidden()) << c.what;
    EXPECT_EQ(rig.plug->UserCCLearnSource(), -1) << c.what;
    ExpectRoute(rig, 37, 0x1, 0, c.what);
  }
}

TEST(EditorPanes, ModeColumnSetsWaveModeAndCosineFlags)
{
  PaneRig rig;
  const PaneGeometry& p = kThreeColumns;
  const int osc = 1;
  const int waveMode = OscParam(osc, kOscWaveMode);
  // A control of the wave mode parameter follows the pane.
  auto* follower = new Follower(IRECT(0, 0, 1, 1), waveMode);
  rig.g->AttachControl(follower, -1, EditorPage::kNone);

  rig.plug->OpenKnobSetPane(6 * osc + 1);
  for (int mode : {3, 1, 1, 2, 0})
  {
    rig.Click(p.RowX(0), p.RowY(mode));
    EXPECT_EQ(rig.plug->GetParam(waveMode)->Value(), mode);
    EXPECT_DOUBLE_EQ(follower->GetValue(), rig.plug->GetParam(waveMode)->ToNormalized(mode));
  }
  EXPECT_TRUE(rig.Drew("Morph"));
  rig.Click(p.RowX(0), p.RowY(4)); // below the four modes: nothing
  EXPECT_EQ(rig.plug->GetParam(waveMode)->Value(), 0);

  // The Cosine target: sign in bit 0, m in bit 1, applied to the engine's cosine amount.
  rig.plug->GetParam(OscParam(osc, kOscCosine))->Set(40.0);
  rig.plug->OnParamChange(OscParam(osc, kOscCosine));
  rig.plug->OpenKnobSetPane(6 * osc + 2);
  struct Case
  {
    int mode;
    int flip, mod;
    const char* label;
  } cases[] = {{1, 1, 0, "\xE2\x88\x92"}, {2, 0, 1, "m+"}, {3, 1, 1, "m-"}, {0, 0, 0, "+"}};
  for (const Case& c : cases)
  {
    rig.Click(p.RowX(0), p.RowY(c.mode));
    const Ardelon4Sound& sound = rig.plug->Sound();
    EXPECT_EQ(sound.cosineFlip[osc], c.flip) << c.mode;
    EXPECT_EQ(sound.cosineMod[osc], c.mod) << c.mode;
    const Ardelon4MatrixState& s = rig.Access().Engine().mState;
    EXPECT_DOUBLE_EQ(s.mCosineLevel[osc], c.flip ? -0.4 : 0.4) << c.mode;
    EXPECT_EQ(s.mCosineMultiply[osc], c.mod ? 1.0 : 0.0) << c.mode;
    EXPECT_EQ(rig.Access().Slots().ActiveSlot().sound.cosineFlip[osc], c.flip) << c.mode;
    EXPECT_TRUE(rig.Drew(c.label)) << c.mode;
  }

  // The sources column of a three-column pane is the middle one.
  rig.Click(p.RowX(1), p.RowY(3));
  ExpectRoute(rig, 6 * osc + 2, 0x9, 0, "aftertouch on the Cosine target");
}

TEST(EditorPanes, TypedControllerNumbersAreTakenOnlyWhenInRange)
{
  struct Case
  {
    const char* text;
    int expected; // -1: cleared; -2: refused, the number stays
  } cases[] = {
      {"", -1},      {"   ", -1}, {"0", 0},     {"127", 127}, {" 42 ", 42}, {"+7", 7},     {"007", 7},
      {"128", -2},   {"300", -2}, {"-1", -2},   {"-0", -2},   {"nan", -2},  {"inf", -2},   {"1e2", -2},
      {"12abc", -2}, {"abc", -2}, {"0x10", -2}, {"4.5", -2},  {"1 2", -2},  {"99999", -2}, {"0127", 127},
  };
  const PaneGeometry& p = kTwoColumns;
  PaneRig rig;
  rig.plug->OpenKnobSetPane(38);
  for (const Case& c : cases)
  {
    rig.plug->SetUserCC(1, 20);
    std::vector<std::string> prefills;
    rig.responder.onText = [&](const platform::TextPrompt& prompt) -> std::optional<std::string>
    {
      prefills.push_back(prompt.text);
      return std::string(c.text);
    };
    rig.DoubleClick(p.BadgeX(0), p.RowY(8));
    ASSERT_EQ(prefills, std::vector<std::string>{"20"}) << c.text;
    const int want = c.expected == -2 ? 20 : c.expected;
    EXPECT_EQ(rig.plug->Sound().userCC[1], want) << '"' << c.text << '"';
    EXPECT_EQ(rig.Access().Engine().mState.mUserCC[1], want) << '"' << c.text << '"';
    EXPECT_EQ(rig.Access().Slots().ActiveSlot().sound.userCC[1], want) << '"' << c.text << '"';
    EXPECT_EQ(rig.plug->UserCCLearnSource(), -1) << '"' << c.text << '"'; // the entry ends learning
    EXPECT_TRUE(rig.Drew(want < 0 ? "set" : std::to_string(want))) << '"' << c.text << '"';
  }

  // An empty badge opens an empty entry; the slider pane's badges lie in its middle column.
  std::vector<std::string> prefills;
  rig.responder.onText = [&](const platform::TextPrompt& prompt) -> std::optional<std::string>
  {
    prefills.push_back(prompt.text);
    return std::string("64");
  };
  rig.plug->OpenSliderSetPane(3);
  rig.DoubleClick(kSliderPane.BadgeX(1), kSliderPane.RowY(7));
  EXPECT_EQ(prefills, std::vector<std::string>{""});
  EXPECT_EQ(rig.plug->Sound().userCC[0], 64);
  // A double click away from the badges opens nothing.
  rig.DoubleClick(kSliderPane.RowX(1), kSliderPane.RowY(7));
  EXPECT_EQ(prefills.size(), 1u);
}

TEST(EditorPanes, LearnedControllerArrivesOnTheIdleTickAndDrivesTheDestination)
{
  PaneRig rig;
  PanePlug& plug = *rig.plug;
  const PaneGeometry& p = kTwoColumns;
  plug.OpenKnobSetPane(36);
  rig.Click(p.RowX(0), p.RowY(0)); // velocity off
  rig.Click(p.RowX(0), p.RowY(7)); // user source 1 on
  ExpectRoute(rig, 36, 0x80, 0, "user source 1 alone");

  // The badge toggles learning; a second click on it ends learning.
  rig.Click(p.BadgeX(0), p.RowY(7));
  EXPECT_EQ(plug.UserCCLearnSource(), 0);
  EXPECT_TRUE(rig.Drew("L"));
  rig.Click(p.BadgeX(0), p.RowY(7));
  EXPECT_EQ(plug.UserCCLearnSource(), -1);
  EXPECT_TRUE(rig.Drew("set"));
  rig.Click(p.BadgeX(0), p.RowY(8));
  rig.Click(p.BadgeX(0), p.RowY(7)); // another badge moves learning over
  EXPECT_EQ(plug.UserCCLearnSource(), 0);

  std::vector<double> l(64), r(64);
  double* outs[2] = {l.data(), r.data()};
  auto render = [&](int blocks)
  {
    for (int b = 0; b < blocks; ++b) plug.ProcessBlock(nullptr, outs, 64);
  };
  render(1);
  // The controller arrives on the audio thread; the pane and the sound take it at the next tick.
  plug.ProcessMidiMsg({0, uint8_t(0xB0), uint8_t(20), uint8_t(0)});
  EXPECT_EQ(plug.UserCCLearnSource(), -1);
  EXPECT_EQ(plug.Sound().userCC[0], -1);
  rig.g->RunFrame();
  EXPECT_FALSE(rig.knobPane->IsDirty());
  plug.Tick();
  EXPECT_EQ(plug.Sound().userCC[0], 20);
  EXPECT_EQ(rig.Access().Slots().ActiveSlot().sound.userCC[0], 20);
  EXPECT_TRUE(rig.knobPane->IsDirty()); // 'uCCL' reached the pane
  EXPECT_TRUE(rig.Drew("20"));

  // The learned controller moves the destination's source sum, which the engine meters.
  render(150);
  std::atomic<float>& meter = rig.Access().Engine().mModSourceMeters[36];
  meter.store(0.f);
  render(1);
  EXPECT_LT(meter.load(), 0.01f);
  plug.ProcessMidiMsg({0, uint8_t(0xB0), uint8_t(20), uint8_t(127)});
  render(200);
  meter.store(0.f);
  render(1);
  EXPECT_NEAR(meter.load(), 1.0f, 0.01f);
  // Another controller does not.
  plug.ProcessMidiMsg({0, uint8_t(0xB0), uint8_t(20), uint8_t(0)});
  plug.ProcessMidiMsg({0, uint8_t(0xB0), uint8_t(21), uint8_t(127)});
  render(200);
  meter.store(0.f);
  render(1);
  EXPECT_LT(meter.load(), 0.01f);
}

TEST(EditorPanes, SliderPaneEditsTheStripRoutingAndDragsItsScale)
{
  PaneRig rig;
  const PaneGeometry& p = kSliderPane;
  rig.plug->OpenSliderSetPane(2);
  EXPECT_EQ(rig.sliderPane->PaneRect(), IRECT(147, 51, 653, 549));
  // The strip's sources and law are the routing of destination 42, as the knob pane edits it.
  rig.Click(p.RowX(1), p.RowY(5));
  rig.Click(p.RowX(2), p.RowY(17));
  ExpectRoute(rig, 42, 0x20, 17, "strip 3 routing");
  EXPECT_TRUE(rig.Drew("Scale  +50%"));

  // A press on the scale row changes and redraws nothing until the mouse moves.
  const float rowY = p.RowY(0);
  rig.g->RunFrame();
  rig.Press(p.RowX(0), rowY);
  EXPECT_FALSE(rig.sliderPane->IsDirty());
  EXPECT_EQ(rig.plug->Sound().stripModScale[2], 50.0);

  struct Step
  {
    float y;
    double scale;
  } steps[] = {
      {rowY - 20, 60},                      // 2 points up, one percent
      {rowY + 80, 10},                      //
      {rowY + 380, -100},                   // the scale stops at -100
      {rowY + 420, -100},                   // and stays there
      {600, -100},                          // outside the pane: ignored, the anchor stays
      {rowY + 400, -90},                    // back inside: on from the last anchor
      {rowY + 400, -90},  {rowY - 30, 100}, // 430 points up: +215, stopped at +100
  };
  for (const Step& s : steps)
  {
    rig.Drag(p.RowX(0), s.y);
    EXPECT_DOUBLE_EQ(rig.plug->Sound().stripModScale[2], s.scale) << s.y;
    EXPECT_DOUBLE_EQ(rig.Access().Engine().mState.mStripModRange[2], s.scale) << s.y;
    EXPECT_DOUBLE_EQ(rig.Access().Slots().ActiveSlot().sound.stripModScale[2], s.scale) << s.y;
  }
  EXPECT_TRUE(rig.Drew("Scale  +100%"));
  rig.Release(p.RowX(0), rowY);
  rig.Drag(p.RowX(0), rowY + 100);
  EXPECT_EQ(rig.plug->Sound().stripModScale[2], 100.0); // released: no more drag

  // Zero carries a plus sign.
  rig.plug->SetStripModScale(2, 0.0);
  EXPECT_TRUE(rig.Drew("Scale  +0%"));

  // Reopening cancels a drag; the close button closes.
  rig.Press(p.RowX(0), rowY);
  rig.plug->OpenSliderSetPane(6);
  rig.Drag(p.RowX(0), rowY - 40);
  EXPECT_EQ(rig.plug->Sound().stripModScale[6], 50.0);
  rig.Click(p.CloseX(), p.CloseY());
  EXPECT_TRUE(rig.sliderPane->IsHidden());
}

TEST(EditorPanes, MasterStripPaneDrawsInTheAmplitudeColour)
{
  struct Case
  {
    int strip;
    IColor role;
  } cases[] = {{6, Ardelon4Colors::kClrAM}, {0, Ardelon4Colors::kClrDyn}};
  PaneRig rig;
  for (const Case& c : cases)
  {
    rig.plug->OpenSliderSetPane(c.strip);
    rig.Click(kSliderPane.BadgeX(1), kSliderPane.RowY(8)); // learning user source 2
    rig.DrawnTexts();
    auto logged = [&](const std::string& prefix)
    {
      for (const std::string& line : rig.g->Log())
        if (line.rfind(prefix, 0) == 0) return true;
      return false;
    };
    const IColor& k = c.role;
    std::string rgb;
    for (int v : {k.R, k.G, k.B}) rgb.append(" ").append(std::to_string(v));
    std::string border("PathStroke ");
    border.append(std::to_string(k.A)).append(rgb).append(" 1.5");
    std::string badge("PathFill 191");
    badge.append(rgb);
    EXPECT_TRUE(logged(border)) << c.strip;
    EXPECT_TRUE(logged(badge)) << c.strip; // the learning badge
  }
}

TEST(EditorPanes, AlertShowsTheQueuedLinesAndTheFirstClickOnlyDismissesIt)
{
  PaneRig rig;
  PanePlug& plug = *rig.plug;
  plug.OpenKnobSetPane(36);
  plug.NoteSpaceFallback(0, "Jupiter not found, playing Sine");
  plug.NoteSpaceFallback(3, "averaged 2 of 3 stacked tables");
  plug.FlushSpaceFallbackAlerts();
  EXPECT_FALSE(rig.alert->IsHidden());
  EXPECT_EQ(rig.alert->Text(), "Osc 1: Jupiter not found, playing Sine\nOsc 4: averaged 2 of 3 stacked tables");
  EXPECT_EQ(rig.alert->BoxRect(), IRECT(160, 204, 640, 396));
  const std::vector<std::string> texts = rig.DrawnTexts();
  auto drawn = [&](const std::string& t)
  {
    for (const std::string& line : texts)
      if (line.rfind(t + " ", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(drawn("Space wave not found"));
  EXPECT_TRUE(drawn("click to dismiss"));

  // An empty flush leaves it as it is; a new alert replaces the text.
  plug.FlushSpaceFallbackAlerts();
  EXPECT_FALSE(rig.alert->IsHidden());
  plug.NoteSpaceFallback(1, "Sine");
  plug.FlushSpaceFallbackAlerts();
  EXPECT_EQ(rig.alert->Text(), "Osc 2: Sine");

  // A click on a law of the pane under the alert only dismisses the alert; the next one reaches the pane.
  const float x = kTwoColumns.RowX(1), y = kTwoColumns.RowY(5);
  rig.Click(x, y);
  EXPECT_TRUE(rig.alert->IsHidden());
  EXPECT_FALSE(rig.knobPane->IsHidden());
  EXPECT_EQ(plug.GetModRouting(36).law, 0);
  rig.Click(x, y);
  EXPECT_EQ(plug.GetModRouting(36).law, 5);
}

// The standalone's status line lies over the editor: its host hears when a sheet comes over the pages and when the
// last one goes, whichever way each sheet opens and closes, and when the editor closes over one.
TEST(EditorPanes, TheHostHearsWhileAnySheetCoversTheEditor)
{
  SheetHost host;
  PaneRig rig(&host);
  PanePlug& plug = *rig.plug;
  EXPECT_TRUE(host.mTold.empty() || host.mTold.back() == false);
  const float outside = 5.f; // inside the editor, outside every pane and the library's sheet
  struct Case
  {
    const char* what;
    std::function<void()> open;
    float closeX, closeY;
  } cases[] = {
      {"knob pane", [&] { plug.OpenKnobSetPane(36); }, outside, outside},
      {"slider pane", [&] { plug.OpenSliderSetPane(0); }, outside, outside},
      {"wave library", [&] { plug.WaveBrowse().EnterWaveBrowse(0); }, outside, outside},
      {"alert", [&] { plug.ShowSpaceFallbackAlert("Osc 1: Sine"); }, 400.f, 300.f},
  };
  for (const Case& c : cases)
  {
    host.mTold.clear();
    c.open();
    EXPECT_EQ(host.mTold, std::vector<bool>{true}) << c.what;
    rig.Click(c.closeX, c.closeY);
    EXPECT_EQ(host.mTold, (std::vector<bool>{true, false})) << c.what;
  }

  // Sheets over sheets: the host hears once, and only when the last one goes.
  host.mTold.clear();
  plug.OpenKnobSetPane(36);
  plug.ShowSpaceFallbackAlert("Osc 1: Sine");
  rig.Click(400.f, 300.f); // the alert goes, the pane stays
  EXPECT_EQ(host.mTold, std::vector<bool>{true});
  plug.CloseWindow();
  EXPECT_EQ(host.mTold, (std::vector<bool>{true, false}));
}

// The alert on the image-surface graphics object: what it draws differs from the editor underneath.
TEST(EditorPanes, AlertDrawsItsBoxOverTheEditor)
{
  instrumenttest::TempHome home;
  SetResourceFolder(ARDELON4_BUILD_RESOURCE_DIR);
  auto plug = std::make_unique<Ardelon4>(iplugin::InstanceInfo{});
  InstallArdelon4Editor(*plug);
  {
    IGraphicsSurface g(*plug, 800, 600);
    plug->SetupUILayout(&g);
    g.RunFrame();
    struct Spot
    {
      int x, y;
    } spots[] = {{40, 40}, {400, 120}, {165, 300}, {400, 215}, {630, 390}};
    std::vector<IColor> before;
    for (const Spot& s : spots) before.push_back(g.Pixel(s.x, s.y));

    auto* alert =
        static_cast<SpaceFallbackAlert*>(static_cast<Ardelon4Editor*>(plug->EditorView())->Registries().mSpaceAlert);
    alert->Show("Osc 1: Moon not found\nplaying Sine");
    g.RunFrame();
    for (size_t i = 0; i < std::size(spots); ++i)
    {
      const IColor now = g.Pixel(spots[i].x, spots[i].y);
      const IColor was = before[i];
      EXPECT_NE(now, was) << spots[i].x << "," << spots[i].y;
    }
    // Outside the box the editor is dimmed to about a fifth.
    const IColor dim = g.Pixel(40, 40);
    EXPECT_LE(dim.R + dim.G + dim.B, (before[0].R + before[0].G + before[0].B) / 4 + 6);
    // Inside the box, clear of the texts, its dark red fill (alpha 0.92 over the dimmed editor).
    const IColor fill = g.Pixel(165, 300);
    EXPECT_NEAR(fill.R, 105, 8);
    EXPECT_NEAR(fill.G, 35, 8);
    EXPECT_NEAR(fill.B, 55, 8);
    // The message is drawn in white on its two lines.
    int white = 0;
    for (int y = 242; y < 364; ++y)
      for (int x = 176; x < 624; ++x)
      {
        const IColor c = g.Pixel(x, y);
        white += c.R > 200 && c.G > 200 && c.B > 200;
      }
    EXPECT_GT(white, 50);

    // The first click dismisses it and the editor shows again.
    g.OnMouseDown({IMouseInfo{400, 300, 0, 0, IMouseMod(true)}});
    EXPECT_TRUE(alert->IsHidden());
    g.RunFrame();
    for (size_t i = 0; i < std::size(spots); ++i) EXPECT_EQ(g.Pixel(spots[i].x, spots[i].y), before[i]);
    plug->OnUIClose();
  }
  SetResourceFolder("");
}

// Keys reach the editor through the graphics object at the mouse, as the view hands them over. A sheet takes every
// click while shown, and so the keys that would act behind it: with the preset browser open on the main page, an
// arrow key over a pane, the library or the alert loads no other preset, and a page key shows no other page under
// it. Once the sheet is gone the same keys step presets and switch pages again.
TEST(EditorPanes, KeysOverASheetChangeNothingBehindIt)
{
  PaneRig rig;
  PanePlug& plug = *rig.plug;
  const std::vector<std::string> paths = editortest::WritePresetFolder(plug, "Top", "Folder", {"P1", "P2", "P3"});
  ASSERT_EQ(paths.size(), 3u);
  auto key = [](int vk, bool ctrl)
  {
    IKeyPress k;
    k.VK = vk;
    k.C = ctrl;
    return k;
  };
  const IKeyPress keys[] = {key(37, false), key(38, false), key(39, false),
                            key(40, false), key('1', true), key('S', true)};
  struct Case
  {
    const char* what;
    std::function<void()> open;
    IControl* sheet;
    float closeX, closeY;
  } cases[] = {
      {"knob pane", [&] { plug.OpenKnobSetPane(36); }, rig.knobPane, 5.f, 5.f},
      {"slider pane", [&] { plug.OpenSliderSetPane(6); }, rig.sliderPane, 5.f, 5.f},
      {"wave library", [&] { plug.WaveBrowse().EnterWaveBrowse(0); }, rig.Editor().Registries().mWaveSheetPane, 5.f,
       5.f},
      {"alert", [&] { plug.ShowSpaceFallbackAlert("Osc 1: Sine"); }, rig.alert, 400.f, 300.f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(plug.LoadPresetIntoActiveSlot(paths[1]));
    plug.EnterPresetBrowse(paths[1].c_str());
    if (!rig.alert->IsHidden()) rig.Click(400.f, 300.f); // a table the recalled sound lacks
    ShowPageGroup(rig.g, EditorPage::kMain, &rig.Editor());
    c.open();
    ASSERT_FALSE(c.sheet->IsHidden());
    for (const IKeyPress& k : keys)
      for (const float where : {5.f, 300.f})
      {
        rig.g->OnKeyDown(where, where, k);
        rig.g->OnKeyUp(where, where, k);
        EXPECT_EQ(plug.CurrentPresetPath(), paths[1]) << "vk " << k.VK << " at " << where;
        EXPECT_TRUE(rig.Editor().IsCurrentPage(EditorPage::kMain)) << "vk " << k.VK << " at " << where;
        EXPECT_FALSE(c.sheet->IsHidden()) << "vk " << k.VK << " at " << where;
      }
    rig.Click(c.closeX, c.closeY);
    ASSERT_TRUE(c.sheet->IsHidden());
    rig.g->OnKeyDown(300.f, 300.f, key(39, false));
    EXPECT_EQ(plug.CurrentPresetPath(), paths[2]);
    rig.g->OnKeyDown(300.f, 300.f, key('1', true));
    EXPECT_TRUE(rig.Editor().IsCurrentPage("1"));
  }
}
