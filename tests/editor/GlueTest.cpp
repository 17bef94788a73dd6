// The instrument's editor glue on the headless graphics object: parameter changes from every source reach their
// controls, controls reach the parameters, page views, greying and the tuning rows follow, panes open, and the
// key handler steps presets.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EditorRig.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IGraphicsHeadless.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorKeys.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/KnobSetPane.h"
#include "instrument/editor/SliderSetPane.h"
#include "instrument/editor/SmallPageControls.h"
#include "instrument/editor/SpaceFallbackAlert.h"
#include "instrument/editor/EditorPages.h"
#include "tests/instrument/InstrumentProbe.h"

namespace
{

using iplugin::igraphics::IControl;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IGraphicsHeadless;
using iplugin::igraphics::IKeyPress;
using iplugin::igraphics::IRECT;

// Plug-in instance with its timer callback exposed, so a test decides when queued values are
// delivered instead of waiting for a real timer. The inherited constructors let GlueRig build it
// from a plain InstanceInfo.
class Ticked : public Ardelon4
{
public:
  using Ardelon4::Ardelon4;
  // Runs the timer callback synchronously on the calling thread. It dereferences mTimer, so the
  // timer must already exist.
  void Tick() { OnTimer(*mTimer); }
  // The delegate opens a headless editor, so that its sends reach the controls.
  IGraphics* CreateGraphics() override { return new IGraphicsHeadless(*this, kEditorWidth, kEditorHeight); }
};

// A control that only holds its value.
class Probe1 : public IControl
{
public:
  // The default of -1 binds the probe to no parameter. Probes share the same 10 by 10 rectangle,
  // which does no harm because the tests reach them by pointer or tag and not by position.
  explicit Probe1(int param = -1) : IControl(IRECT(0, 0, 10, 10), param) {}
  void Draw(IGraphics&) override {}
};
// Differs from Probe1 only by the title role. The greying test relies on that: on the same page
// the plain probe is disabled and this one is not.
class TitleProbe : public Probe1, public IOscTitleRole
{
};
// Opens a complete plug-in window without a screen for the length of one test. Member order
// matters: home is built before plug and destroyed after it, so the instance lives entirely inside
// the temporary home.
struct GlueRig
{
  instrumenttest::TempHome home;
  std::unique_ptr<Ticked> plug = std::make_unique<Ticked>(iplugin::InstanceInfo{});
  // Not owned. It points at the graphics object of the open window, and is null until the
  // constructor has opened it.
  IGraphics* graphics = nullptr;

  // The order counts: the editor is installed on the instance before OpenWindow builds the window,
  // and GetUI has a graphics object to return only after that. The resource folder is set first so
  // that it is in place while the layout loads its bitmaps.
  GlueRig()
  {
    iplugin::igraphics::SetResourceFolder(ARDELON4_BUILD_RESOURCE_DIR);
    instrumenttest::StartAudio(*plug);
    InstallArdelon4Editor(*plug);
    plug->OpenWindow(nullptr);
    graphics = plug->GetUI();
  }
  // Closes the window while plug is still alive, since members are destroyed only after this body
  // has run. The resource folder is set through a free function and would outlast the rig, so it
  // is reset here.
  ~GlueRig()
  {
    plug->CloseWindow();
    iplugin::igraphics::SetResourceFolder("");
  }
  // The cast is unchecked and the pointer is dereferenced, so this is valid only while the window
  // is open; the rig keeps it open for its whole life.
  Ardelon4Editor& Editor() { return *static_cast<Ardelon4Editor*>(plug->EditorView()); }
  // The graphics object takes ownership of the control, so callers pass a fresh allocation and
  // keep the returned pointer just for checks. A tag of -1 means untagged.
  IControl* Add(IControl* control, int tag, const char* group) { return graphics->AttachControl(control, tag, group); }
  void Show(const char* page) { ShowPageGroup(graphics, page, &Editor()); }
  // The host's announcement of a new value: stored, dispatched, shown at once.
  void Announce(int idx, double value)
  {
    // The value is in the parameter's own units, such as 2.0 for a tuning choice, and is
    // normalized only for the send to the controls. Storing comes before OnParamChange so that
    // whatever reacts to the change reads the new value.
    iplugin::IParam* p = plug->GetParam(idx);
    p->Set(value);
    plug->OnParamChange(idx);
    plug->SendParameterValueFromDelegate(idx, p->GetNormalized(), true);
  }
  // Dereferences the lookup without a check, so the tag must belong to an attached control. The
  // tuning test fills free tags with probes for this reason.
  bool Hidden(int tag) { return graphics->GetControlWithTag(tag)->IsHidden(); }
};

TEST(EditorGlue, ParameterChangesShowOnTheirControlsAfterTheTick)
{
  GlueRig rig;
  Ticked& p = *rig.plug;
  const int coarse = OscParam(0, kOscCoarse);
  IControl* coarseCtrl = rig.Add(new Probe1(coarse), -1, EditorPage::kNone);
  IControl* rootCtrl = rig.Add(new Probe1(kParamRootNote), -1, EditorPage::kNone);

  // The host, from its own thread: queued, shown by the next tick.
  const double norm = p.GetParam(coarse)->ToNormalized(5.0);
  // The host path takes normalized values, hence the conversion of 5.0 above. The control is
  // checked after Tick, because the send from the API is queued and not applied at once.
  p.SetParameterValue(coarse, norm);
  p.SendParameterValueFromAPI(coarse, norm, true);
  p.Tick();
  EXPECT_DOUBLE_EQ(coarseCtrl->GetValue(), norm);

  // A root-selection key from the device sets "Root Note" on the audio thread (once the block that applies the
  // start-up requests has run).
  std::vector<double> l(64), r(64);
  double* outs[2] = {l.data(), r.data()};
  p.ProcessBlock(nullptr, outs, 64);
  // The key is chosen five semitones from the current root, wrapped within the octave, so it
  // always differs from the present value. With root 9 it is (9 + 5) % 12 = 2, and the note sent
  // is zone + 2.
  const int zone = 12 * static_cast<int>(p.GetParam(kParamRootOctave)->Value());
  const int key = (static_cast<int>(p.GetParam(kParamRootNote)->Value()) + 5) % 12;
  p.ProcessMidiMsg({0, uint8_t(0x90), uint8_t(zone + key), uint8_t(100)});
  p.Tick();
  EXPECT_DOUBLE_EQ(rootCtrl->GetValue(), p.GetParam(kParamRootNote)->ToNormalized(key));

  // A preset load.
  const std::string dir = Ardelon4PresetRoot() + "Top/Folder";
  std::filesystem::create_directories(dir);
  Ardelon4Preset record;
  // The record starts as a copy of the current sound and changes one value, so it is a complete
  // preset. 9.0 differs from the 5.0 set earlier, so a control that was not refreshed would fail
  // the check.
  p.CaptureCurrentSound(record);
  record.params[coarse] = 9.0;
  const std::string path = dir + "/Nine.adl4";
  ASSERT_TRUE(SaveArdelon4PresetJson(path.c_str(), record, "Nine"));
  ASSERT_TRUE(p.LoadPresetIntoActiveSlot(path));
  p.Tick();
  EXPECT_DOUBLE_EQ(coarseCtrl->GetValue(), p.GetParam(coarse)->ToNormalized(9.0));

  // A control's change reaches the parameter and the engine.
  const int cosine = OscParam(2, kOscCosine);
  IControl* cosineCtrl = rig.Add(new Probe1(cosine), -1, EditorPage::kNone);
  cosineCtrl->SetValue(p.GetParam(cosine)->ToNormalized(30.0));
  // Passing true makes the control send its value on to the parameter; SetValue alone would change
  // just the control. The engine holds the level as a fraction, so 30 arrives there as 0.3.
  cosineCtrl->SetDirty(true);
  EXPECT_DOUBLE_EQ(p.GetParam(cosine)->Value(), 30.0);
  EXPECT_DOUBLE_EQ(Probe(p).Engine().mState.mCosineLevel[2], 0.3);
}

// Turning one of an oscillator's ratio knobs redraws the knob and the ratio readout that shows the new ratio, not
// the whole editor at every step of the drag.
TEST(EditorGlue, RatioKnobsRedrawTheirReadoutNotTheWholeEditor)
{
  GlueRig rig;
  // Page "2" belongs to oscillator index 1. It is shown before the search so that the hidden
  // readouts of other pages can be skipped.
  rig.Show("2");
  RatioReadout* readout = nullptr;
  for (int i = 0; i < rig.graphics->NControls(); ++i)
    if (auto* r = dynamic_cast<RatioReadout*>(rig.graphics->GetControl(i)); r && !r->IsHidden()) readout = r;
  ASSERT_NE(readout, nullptr);
  struct Case
  {
    int param;
    double value;
    // The cases build on each other: coarse 3 reads "3", a denominator of 2 then makes it "3/2",
    // and the detune leaves that text as it is. The last case still expects the readout to be
    // dirty.
    const char* reading;
  } cases[] = {{kOscCoarse, 3.0, "3"}, {kOscDenom, 2.0, "3/2"}, {kOscDetune, 2.0, "3/2"}};
  for (const Case& c : cases)
  {
    const int idx = OscParam(1, c.param);
    IControl* knob = nullptr;
    for (int i = 0; i < rig.graphics->NControls(); ++i)
      if (IControl* control = rig.graphics->GetControl(i); !control->IsHidden() && control->GetParamIdx() == idx)
        knob = control;
    ASSERT_NE(knob, nullptr) << c.param;
    // Clears the marks left by opening the page and by the previous case, so that everything dirty
    // afterwards comes from this one knob change.
    rig.graphics->SetAllControlsClean();
    knob->SetValueFromUserInput(rig.plug->GetParam(idx)->ToNormalized(c.value));
    EXPECT_DOUBLE_EQ(rig.plug->GetParam(idx)->Value(), c.value);
    EXPECT_EQ(readout->Reading(), c.reading);
    EXPECT_TRUE(readout->IsDirty()) << c.param;
    // Besides the knob and the readout only controls of the same parameter may be redrawn.
    int others = 0;
    for (int i = 0; i < rig.graphics->NControls(); ++i)
    {
      IControl* control = rig.graphics->GetControl(i);
      // A negative LinkedToParam result means the control has no link to this parameter. Such a
      // control counts as a needless redraw unless it is the knob or the readout.
      if (control->IsDirty() && control != knob && control != readout && control->LinkedToParam(idx) < 0) ++others;
    }
    EXPECT_EQ(others, 0) << c.param << ": other controls redrawn";
  }
}

TEST(EditorGlue, SlotRecallRefreshesControlsAndViews)
{
  GlueRig rig;
  Ticked& p = *rig.plug;
  const int wave = OscParam(0, kOscWaveMode);
  IControl* waveCtrl = rig.Add(new Probe1(wave), -1, EditorPage::kNone);
  rig.Announce(wave, kWaveModeTable);
  p.SetOscPageView(0, 2);
  // Slot 1 now holds Table mode together with view 2. The changes that follow affect the live
  // sound, giving the recall something to undo in both the mode and the view.
  p.CaptureToSlot(1);
  rig.Announce(wave, kWaveModeSine);
  rig.Announce(wave, kWaveModeMorph); // a wave mode chosen now selects the wave view
  EXPECT_EQ(p.GetOscPageView(0), 1);
  // No Tick follows: the recall itself must refresh the control. It also restores a wave mode,
  // which must not select the wave view as a choice by hand does, or the stored view 2 would be
  // lost.
  p.SetActiveSlot(1);
  EXPECT_DOUBLE_EQ(waveCtrl->GetValue(), p.GetParam(wave)->ToNormalized(kWaveModeTable));
  // The recalled sound keeps the key-scaling view stored with it.
  EXPECT_EQ(p.GetOscPageView(0), 2);
}

TEST(EditorGlue, WaveModeDrivesThePageViewAndItsButtons)
{
  GlueRig rig;
  Ticked& p = *rig.plug;
  EditorRegistries& reg = rig.Editor().Registries();
  const int wave = OscParam(0, kOscWaveMode);
  // An assertion and not an expectation, because the checks below index all three buttons.
  ASSERT_EQ(reg.mOscViewButtons[0].size(), 3u); // the page's own view buttons
  rig.Show("1");

  rig.Announce(wave, kWaveModeTable);
  p.SetOscPageView(0, 1);
  EXPECT_EQ(p.GetOscPageView(0), 1);
  // With a table the three buttons share 224 points, each one point narrower than its third: 224 /
  // 3 - 1, about 73.67.
  EXPECT_FLOAT_EQ(reg.mOscViewButtons[0][0]->GetRECT().W(), 224.f / 3.f - 1.f);

  rig.Announce(wave, kWaveModeSine);
  EXPECT_EQ(p.GetOscPageView(0), 0);
  // The forced return to view 0 must also reach the sound stored in the active slot, not just the
  // page on display.
  EXPECT_EQ(Probe(p).Slots().Slot(p.ActiveSlot()).sound.showTable[0], 0);
  EXPECT_TRUE(reg.mOscViewButtons[0][0]->IsHidden());
  EXPECT_FALSE(reg.mOscViewButtons[0][1]->IsHidden());
  // Sine mode hides the first button and the other two split the 224 points into halves of 112, so
  // the second starts at 288.5 and the third at 288.5 + 112 = 400.5.
  EXPECT_FLOAT_EQ(reg.mOscViewButtons[0][1]->GetRECT().L, 288.5f);
  EXPECT_FLOAT_EQ(reg.mOscViewButtons[0][2]->GetRECT().L, 400.5f);
  EXPECT_FLOAT_EQ(reg.mOscViewButtons[0][2]->GetRECT().T, 163.5f + 0.5f);

  rig.Announce(wave, kWaveModeMorph);
  EXPECT_EQ(p.GetOscPageView(0), 1);

  // Views and oscillators out of range change nothing.
  p.SetOscPageView(0, 3);
  p.SetOscPageView(6, 2);
  p.SetOscPageView(-1, 2);
  EXPECT_EQ(p.GetOscPageView(0), 1);
  // Oscillator indices run from 0 to 5. Reading the view of index 6 yields 0.
  EXPECT_EQ(p.GetOscPageView(6), 0);
}

TEST(EditorGlue, WaveRowShowsOnlyInTheSpaceWaveView)
{
  GlueRig rig;
  Ticked& p = *rig.plug;
  Ardelon4Editor& editor = rig.Editor();
  EditorRegistries& reg = editor.Registries();
  using Role = Ardelon4Editor::WaveRowRole;
  // Probes stand in for the parts of the wave row, one for each role. The load button and the kind
  // button are also entered in the registries, as the editor finds those two there.
  IControl* browse = editor.AttachWaveRowCtrl(0, Role::Browse, new Probe1);
  IControl* idle = editor.AttachWaveRowCtrl(0, Role::Idle, new Probe1);
  reg.mWaveRowLoadButton[0] = editor.AttachWaveRowCtrl(0, Role::Space, new Probe1);
  reg.mWaveRowKindButtons[0].push_back(rig.Add(new Probe1, -1, "1"));
  rig.Show("1");

  rig.Announce(OscParam(0, kOscWaveMode), kWaveModeSpace);
  EXPECT_EQ(p.GetOscPageView(0), 1);
  EXPECT_FALSE(idle->IsHidden());
  EXPECT_FALSE(reg.mWaveRowLoadButton[0]->IsHidden());
  EXPECT_TRUE(browse->IsHidden());
  EXPECT_TRUE(reg.mWaveRowKindButtons[0][0]->IsHidden());
  EXPECT_TRUE(reg.mWaveSheetPane->IsHidden());

  // The wave mode is still Space here, so it is the change of view alone that hides the row.
  p.SetOscPageView(0, 2);
  EXPECT_TRUE(idle->IsHidden());
  EXPECT_TRUE(reg.mWaveRowLoadButton[0]->IsHidden());
}

TEST(EditorGlue, SwitchedOffOscillatorGreysItsControls)
{
  GlueRig rig;
  EditorRegistries& reg = rig.Editor().Registries();
  IControl* plain = rig.Add(new Probe1, -1, "3");
  IControl* title = rig.Add(new TitleProbe, -1, "3");
  // Oscillator 3 has index 2. The matrix cells built with a 2 among their two indices must grey
  // with it, while the cell from 0 to 6 must not: index 6 is no oscillator.
  IControl* cellFrom3 = rig.Add(new MatrixKnobControl(IRECT(0, 0, 10, 10), -1, 0, 2, true, {}), -1, "A");
  IControl* cellMaster = rig.Add(new MatrixKnobControl(IRECT(0, 0, 10, 10), -1, 0, 6, true, {}), -1, "A");
  IControl* phaseTo3 = rig.Add(new MatrixKnobControl(IRECT(0, 0, 10, 10), -1, 2, 6, false, {}), -1, "P");
  // Strips 0 to 5 belong to the oscillators and strip 6 does not, so switching an oscillator off
  // must leave the last slider enabled.
  for (int i = 0; i < 7; ++i) reg.mStripSliders[i] = rig.Add(new Probe1, -1, EditorPage::kBottom);

  rig.Announce(OscParam(2, kOscOn), 0.0);
  EXPECT_TRUE(plain->IsDisabled());
  EXPECT_FALSE(title->IsDisabled());
  EXPECT_TRUE(cellFrom3->IsDisabled());
  EXPECT_FALSE(cellMaster->IsDisabled());
  EXPECT_TRUE(phaseTo3->IsDisabled());
  EXPECT_TRUE(reg.mStripSliders[2]->IsDisabled());
  EXPECT_FALSE(reg.mStripSliders[6]->IsDisabled());

  // Greying has to be undone by the same parameter, or controls would stay dead after the
  // oscillator returns.
  rig.Announce(OscParam(2, kOscOn), 1.0);
  EXPECT_FALSE(plain->IsDisabled());
  EXPECT_FALSE(cellFrom3->IsDisabled());
}

TEST(EditorGlue, TuningRowsOpenOnlyOnTheSetupPageWithTheUserTuning)
{
  GlueRig rig;
  Ticked& p = *rig.plug;
  // The setup page's own controls hold these tags; a probe stands in only for a tag the layout left free.
  for (int tag = kTagGlide; tag < kTagTuningFieldFirst + 24; ++tag)
    if (!rig.graphics->GetControlWithTag(tag)) rig.Add(new Probe1, tag, EditorPage::kSetup);
  rig.Announce(kParamMaxVoices, 0.0); // one voice: "Glide" may show
  rig.Show(EditorPage::kSetup);

  rig.Announce(kParamTuning, 0.0);
  EXPECT_TRUE(rig.Hidden(kTagSetupRoot));
  EXPECT_TRUE(rig.Hidden(kTagSilent));
  EXPECT_TRUE(rig.Hidden(kTagTuningEdit));
  EXPECT_FALSE(rig.Hidden(kTagGlide));

  // The user tuning reveals the root and edit controls, but the tuning fields stay hidden until
  // the edit is opened.
  rig.Announce(kParamTuning, 2.0);
  EXPECT_FALSE(rig.Hidden(kTagSetupRoot));
  EXPECT_FALSE(rig.Hidden(kTagTuningEdit));
  EXPECT_TRUE(rig.Hidden(kTagTuningFieldFirst));

  // Opening the edit swaps rows: bend, voices and glide give way to the scale and tuning fields.
  // The first and the last of the 24 fields are checked, offsets 0 and 23.
  p.ToggleTuningEdit();
  EXPECT_TRUE(p.TuningEditOpen());
  for (int tag : {int(kTagPBLo), int(kTagMaxVoices), int(kTagGlide)}) EXPECT_TRUE(rig.Hidden(tag)) << tag;
  for (int tag :
       {int(kTagScaleLoadFirst), int(kTagScaleFileNameFirst), int(kTagTuningFieldFirst), kTagTuningFieldFirst + 23})
    EXPECT_FALSE(rig.Hidden(tag)) << tag;

  // Leaving the user tuning must close the edit as well, otherwise the ordinary rows would stay
  // hidden with no edit button to bring them back.
  rig.Announce(kParamTuning, 0.0);
  EXPECT_FALSE(p.TuningEditOpen());
  EXPECT_TRUE(rig.Hidden(kTagTuningFieldFirst));
  EXPECT_FALSE(rig.Hidden(kTagPBLo));

  // The root menu on the main page follows the tuning too: hidden at 0, and shown as soon as 1 is
  // announced, without showing the page again.
  rig.Show(EditorPage::kMain);
  EXPECT_TRUE(rig.Hidden(kTagRootMenu));
  rig.Announce(kParamTuning, 1.0);
  EXPECT_FALSE(rig.Hidden(kTagRootMenu));
}

TEST(EditorGlue, PanesOpenForTheirDestinationAndStopLearning)
{
  GlueRig rig;
  Ticked& p = *rig.plug;
  auto* knobPane = dynamic_cast<KnobSetPane*>(rig.graphics->GetControlWithTag(kTagKnobSetPane));
  auto* sliderPane = dynamic_cast<SliderSetPane*>(rig.graphics->GetControlWithTag(kTagSliderSetPane));
  // The casts give null for a missing control or one of another type, so this stops the test
  // before either pane is used.
  ASSERT_TRUE(knobPane && sliderPane);

  // Learning is started before each opening, so the later -1 proves that opening the pane
  // cancelled it.
  p.StartUserCCLearn(1);
  p.OpenKnobSetPane(37);
  EXPECT_EQ(knobPane->mDest, 37);
  EXPECT_FALSE(knobPane->IsHidden());
  EXPECT_EQ(p.UserCCLearnSource(), -1);

  p.StartUserCCLearn(0);
  // Imitates a drag left over from an earlier use. Opening must clear it, or the pane would begin
  // in the middle of a drag.
  sliderPane->mDragging = true;
  p.OpenSliderSetPane(6);
  EXPECT_EQ(sliderPane->mStrip, 6);
  // A strip's destination is 40 plus its index: strip 6 gives 46, and strip 2 gives 42 in the
  // callback test below.
  EXPECT_EQ(sliderPane->mDest, 46);
  EXPECT_FALSE(sliderPane->mDragging);
  EXPECT_FALSE(sliderPane->IsHidden());
  EXPECT_EQ(p.UserCCLearnSource(), -1);
}

TEST(EditorGlue, LayoutCallbacksFollowTheInstrument)
{
  GlueRig rig;
  Ticked& p = *rig.plug;

  // Buttons never stay pressed.
  Probe1 button;
  int runs = 0;
  button.SetValue(1.0);
  // The wrapper runs the action and then sets the caller's value back to 0. It must also accept a
  // null caller and still run the action, as the second call shows.
  Momentary([&](IControl*) { ++runs; })(&button);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(button.GetValue(), 0.0);
  Momentary([&](IControl*) { ++runs; })(nullptr);
  EXPECT_EQ(runs, 2);

  rig.Announce(kParamTuning, 2.0);
  rig.Show(EditorPage::kSetup);
  button.SetValue(1.0);
  MakeEditAction(p)(&button);
  EXPECT_TRUE(p.TuningEditOpen());
  EXPECT_EQ(button.GetValue(), 0.0);

  MakeKnobOpener(p, 36)();
  EXPECT_EQ(dynamic_cast<KnobSetPane*>(rig.graphics->GetControlWithTag(kTagKnobSetPane))->mDest, 36);
  MakeStripOpener(p, 2)();
  EXPECT_EQ(dynamic_cast<SliderSetPane*>(rig.graphics->GetControlWithTag(kTagSliderSetPane))->mDest, 42);

  // Muting strip 3 must show on that strip alone; strip 6 is included because it has no oscillator
  // behind it.
  p.SetOscStripMute(3, true);
  EXPECT_TRUE(MakeStripMuted(p, 3)());
  EXPECT_FALSE(MakeStripMuted(p, 2)());
  EXPECT_FALSE(MakeStripMuted(p, 6)());
  rig.Announce(FlipParam(6), 1.0);
  EXPECT_TRUE(MakeStripFlipped(p, 6)());
  EXPECT_FALSE(MakeStripFlipped(p, 5)());

  struct MaskCase
  {
    int mode, planet;
    // Expected bit masks. 0xFE03FE sets bits 1 to 9 and 17 to 23, and 0x1FC01 sets bits 0 and 10
    // to 16, so the two modes divide 24 bits between them. For the curves, 62 sets bits 1 to 5 and
    // 60 drops bit 1; in these cases that depends on the planet and not on the mode.
    unsigned planets, curves;
  } masks[] = {{1, 16, 0xFE03FE, 62}, {0, 16, 0x1FC01, 62}, {1, 0, 0xFE03FE, 60}, {0, 2, 0x1FC01, 60}};
  for (const MaskCase& c : masks)
  {
    // Set stores the value without dispatching a change, so the masks have to come from the
    // parameters themselves.
    p.GetParam(OscParam(4, kOscSpaceMode))->Set(c.mode);
    p.GetParam(OscParam(4, kOscSpacePlanet))->Set(c.planet);
    EXPECT_EQ(MakePlanetMask(p, 4)(), c.planets) << c.mode << " " << c.planet;
    EXPECT_EQ(MakeCurveMask(p, 4)(), c.curves) << c.mode << " " << c.planet;
  }
}

TEST(EditorGlue, ArrowKeysStepPresetsOnlyOnTheMainPageWhileBrowsing)
{
  GlueRig rig;
  Ticked& p = *rig.plug;
  const std::vector<std::string> paths = editortest::WritePresetFolder(p, "Top", "Folder", {"P1", "P2", "P3"});
  ASSERT_EQ(paths.size(), 3u);
  struct Case
  {
    int vk;
    bool isUp;
    const char* page;
    bool browsing;
    bool handled;
    // Every case starts at the middle preset, leaving room for a step either way. Codes 37 to 40
    // are the arrow keys; 36 and 41 lie just outside and test the limits of the range.
    int to; // preset index afterwards, starting at 1
  } cases[] = {
      {39, false, EditorPage::kMain, true, true, 2},
      {40, false, EditorPage::kMain, true, true, 2},
      {37, false, EditorPage::kMain, true, true, 0},
      {38, false, EditorPage::kMain, true, true, 0},
      {39, true, EditorPage::kMain, true, false, 1},
      {65, false, EditorPage::kMain, true, false, 1},
      {36, false, EditorPage::kMain, true, false, 1},
      {41, false, EditorPage::kMain, true, false, 1},
      {39, false, EditorPage::kMain, false, false, 1},
      {39, false, EditorPage::kSetup, true, false, 1},
      {39, false, "1", true, false, 1},
      {39, false, nullptr, true, false, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "vk " << c.vk << " up " << c.isUp << " page " << (c.page ? c.page : "-")
                                    << " browsing " << c.browsing);
    // Reloads the middle preset each time, since a handled key in the previous case has moved the
    // selection. Browsing is entered at the same path so that the step counts from index 1.
    ASSERT_TRUE(p.LoadPresetIntoActiveSlot(paths[1]));
    p.EnterPresetBrowse(paths[1].c_str());
    if (!c.browsing) p.ExitPresetBrowse();
    rig.Show(c.page);
    // A space table that an earlier test's home took away raises the fallback alert, which takes the keys while
    // shown: a player clicks it away first.
    if (IControl* alert = rig.Editor().Registries().mSpaceAlert; alert && !alert->IsHidden())
      alert->OnMouseDown(1, 1, iplugin::igraphics::IMouseMod(true));
    IKeyPress key;
    key.VK = c.vk;
    // The return value matters as much as the step: an unhandled key must report false and leave
    // the preset alone.
    EXPECT_EQ(EditorKeyHandler(rig.Editor(), key, c.isUp), c.handled);
    EXPECT_EQ(p.CurrentPresetPath(), paths[c.to]);
  }
}

} // namespace
