// The layout frame on the headless graphics object: frame controls, overlays and tags, registries across
// reopening, the first preset, and the alerts of fallbacks that happened before it opened.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "EditorRig.h"
#include "IGraphics/IBitmapControl.h"
#include "IPlugin/IPluginIOConfig.h"
#include "tests/instrument/FakeSpaceBuilder.h"
#include "instrument/editor/KnobSetPane.h"
#include "instrument/editor/SliderSetPane.h"
#include "instrument/editor/SpaceFallbackAlert.h"

using namespace editortest;
using iplugin::igraphics::IBitmapControl;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IRECT;

namespace
{
// A parameter the first preset carries into the sound ("Osc1 Sustain", 0..100).
constexpr int kSoundParam = 37;

int ListCount(EditorRegistries& reg)
{
  int lists = 0;
  reg.ForEachList([&](EditorCtrlList&) { ++lists; });
  return lists;
}
size_t ControlsInLists(EditorRegistries& reg)
{
  size_t n = 0;
  reg.ForEachList([&](EditorCtrlList& l) { n += l.size(); });
  return n;
}
} // namespace

TEST(EditorFrame, FrameControlsOverlaysAndTags)
{
  EditorRig rig;
  rig.Open();
  auto& g = *rig.graphics;
  Ardelon4Editor& editor = rig.Editor();
  EditorRegistries& reg = editor.Registries();

  // The background lies first, under everything, over the whole editor.
  auto* background = dynamic_cast<IBitmapControl*>(g.GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->GetRECT(), IRECT(0, 0, 800, 600));
  EXPECT_TRUE(background->GetBitmap().IsValid());

  ASSERT_NE(g.GetCornerResizer(), nullptr);
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), IRECT(780, 580, 800, 600));

  struct Overlay
  {
    int tag;
    IControl* registered;
  };
  const Overlay overlays[] = {{68, reg.mKnobSetPane}, {69, reg.mSliderSetPane}, {71, reg.mWaveSheetPane}};
  for (const Overlay& o : overlays)
  {
    IControl* c = g.GetControlWithTag(o.tag);
    ASSERT_NE(c, nullptr) << o.tag;
    EXPECT_EQ(c, o.registered) << o.tag;
    EXPECT_EQ(c->GetRECT(), IRECT(0, 0, 800, 600)) << o.tag;
    EXPECT_TRUE(c->IsHidden()) << o.tag;
    EXPECT_STREQ(c->GetGroup(), "") << o.tag;
  }
  EXPECT_NE(dynamic_cast<KnobSetPane*>(reg.mKnobSetPane), nullptr);
  EXPECT_EQ(static_cast<KnobSetPane*>(reg.mKnobSetPane)->mDest, -1);
  EXPECT_EQ(static_cast<KnobSetPane*>(reg.mKnobSetPane)->mInstrument, rig.plug.get());
  EXPECT_EQ(static_cast<SliderSetPane*>(reg.mSliderSetPane)->mStrip, 0);
  EXPECT_FALSE(static_cast<SliderSetPane*>(reg.mSliderSetPane)->mDragging);
  EXPECT_EQ(g.GetControlWithTag(70), nullptr);

  // The alert is last, on top of everything, with no tag.
  auto* alert = dynamic_cast<SpaceFallbackAlert*>(g.GetControl(g.NControls() - 1));
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(reg.mSpaceAlert, alert);
  EXPECT_TRUE(alert->IsHidden());
  EXPECT_EQ(alert->GetRECT(), IRECT(0, 0, 800, 600));

  EXPECT_STREQ(editor.CurrentPage(), "M");
  EXPECT_TRUE(editor.IsMainPageShown());
  EXPECT_EQ(rig.plug->EditorView(), &editor);
  EXPECT_TRUE(g.MouseOverEnabled());
  EXPECT_FALSE(g.TooltipsEnabled());
  EXPECT_TRUE(static_cast<bool>(g.GetKeyHandlerFunc()));
  EXPECT_EQ(ListCount(reg), 98);
}

TEST(EditorFrame, ReopeningRefillsFromScratchAndLoadsNoSecondPreset)
{
  EditorRig rig;
  ASSERT_STREQ(rig.plug->GetParam(kSoundParam)->GetName(), "Osc1 Sustain");
  rig.Open();
  EXPECT_EQ(rig.plug->CurrentPresetPath(), "");
  const size_t firstCount = ControlsInLists(rig.Editor().Registries());
  rig.Close();
  EXPECT_EQ(rig.plug->EditorView(), nullptr);

  // A preset that appears later is not loaded: only the first open of an instance may load one.
  ASSERT_FALSE(rig.WritePreset("Bank", "Pads", "a", kSoundParam, 40.0).empty());
  const double before = rig.plug->GetParam(kSoundParam)->Value();
  rig.Open();
  EditorRegistries& reg = rig.Editor().Registries();
  EXPECT_EQ(rig.plug->CurrentPresetPath(), "");
  EXPECT_DOUBLE_EQ(rig.plug->GetParam(kSoundParam)->Value(), before);
  EXPECT_EQ(ControlsInLists(reg), firstCount) << "no control doubled, none of the old editor kept";
  // The panes are those of the new graphics object.
  EXPECT_EQ(reg.mKnobSetPane, rig.graphics->GetControlWithTag(68));
  EXPECT_EQ(reg.mSpaceAlert, rig.graphics->GetControl(rig.graphics->NControls() - 1));
}

// The first preset in scan order becomes the sound and the browser opens at it.
TEST(EditorFrame, FirstOpenLoadsTheFirstPresetAndBrowsesIt)
{
  EditorRig rig;
  const std::string first = rig.WritePreset("Bank", "Pads", "a", kSoundParam, 40.0);
  ASSERT_FALSE(first.empty());
  rig.Open();
  EXPECT_EQ(rig.plug->CurrentPresetPath(), first);
  EXPECT_TRUE(rig.plug->PresetBrowse().Browsing());
  EXPECT_DOUBLE_EQ(rig.plug->GetParam(kSoundParam)->Value(), 40.0);
}

TEST(EditorFrame, RestoredStateKeepsItsSoundAtFirstOpen)
{
  EditorRig rig;
  ASSERT_FALSE(rig.WritePreset("Bank", "Pads", "a", kSoundParam, 40.0).empty());
  {
    Ardelon4 other(iplugin::InstanceInfo{});
    other.GetParam(kSoundParam)->Set(25.0);
    other.OnParamChange(kSoundParam);
    iplugin::IByteChunk chunk;
    ASSERT_TRUE(other.SerializeState(chunk));
    ASSERT_GT(rig.plug->UnserializeState(chunk, 0), 0);
  }
  rig.Open();
  EXPECT_EQ(rig.plug->CurrentPresetPath(), "");
  EXPECT_FALSE(rig.plug->PresetBrowse().Browsing());
  EXPECT_DOUBLE_EQ(rig.plug->GetParam(kSoundParam)->Value(), 25.0);
}

TEST(EditorFrame, FirstPresetInScanOrderAndNoneWhenFolderEmpty)
{
  {
    EditorRig rig;
    rig.Open();
    EXPECT_EQ(rig.plug->CurrentPresetPath(), "");
    EXPECT_FALSE(rig.plug->PresetBrowse().Browsing());
  }
  EditorRig rig;
  ASSERT_FALSE(rig.WritePreset("Bank", "Pads", "b", kSoundParam, 30.0).empty());
  const std::string first = rig.WritePreset("bank", "Leads", "a", kSoundParam, 20.0);
  rig.Open();
  EXPECT_EQ(rig.plug->CurrentPresetPath(), first);
  EXPECT_DOUBLE_EQ(rig.plug->GetParam(kSoundParam)->Value(), 20.0);
}

// Fallbacks that happen before the editor opens (a fresh start: the builds of the default sound's tables fail) are
// shown when it opens, after the first preset has loaded; so are those that happen while it is closed.
TEST(EditorFrame, FallbacksBeforeTheEditorOpensAreShownWhenItOpens)
{
  EditorRig rig;
  instrumenttest::FakeBuilder builder; // every build fails
  ASSERT_FALSE(rig.WritePreset("Bank", "Pads", "a", kSoundParam, 40.0).empty());
  std::string failed;
  for (int tick = 0; tick < 6000 && failed != instrumenttest::FakeBuilder::kBuildFailure; ++tick)
  {
    rig.plug->OnIdle();
    failed = rig.plug->SpaceStatusText(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(failed, instrumenttest::FakeBuilder::kBuildFailure);
  for (int tick = 0; tick < 10; ++tick) rig.plug->OnIdle();

  rig.Open();
  auto* alert = static_cast<SpaceFallbackAlert*>(rig.Editor().Registries().mSpaceAlert);
  EXPECT_FALSE(alert->IsHidden());
  std::string expected;
  for (int osc = 1; osc <= 6; ++osc)
  {
    if (osc > 1) expected.append("\n");
    expected.append("Osc ")
        .append(std::to_string(osc))
        .append(": Venus not found on disk and could not be built (")
        .append(instrumenttest::FakeBuilder::kBuildFailure)
        .append("), switching to: Sine mode");
  }
  EXPECT_EQ(alert->Text(), expected);

  // A click anywhere dismisses it; a later flush shows the new text alone.
  alert->OnMouseDown(10, 10, {});
  EXPECT_TRUE(alert->IsHidden());
  rig.plug->NoteSpaceFallback(2, "Sine");
  rig.plug->FlushSpaceFallbackAlerts();
  EXPECT_FALSE(alert->IsHidden());
  EXPECT_EQ(alert->Text(), "Osc 3: Sine");

  // With the editor closed the lines wait for it.
  rig.Close();
  rig.plug->NoteSpaceFallback(3, "Sine");
  rig.plug->FlushSpaceFallbackAlerts();
  rig.Open();
  alert = static_cast<SpaceFallbackAlert*>(rig.Editor().Registries().mSpaceAlert);
  EXPECT_FALSE(alert->IsHidden());
  EXPECT_EQ(alert->Text(), "Osc 4: Sine");
}
