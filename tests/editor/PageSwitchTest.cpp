// Page switching over the editor's groups: exactly the chosen page's controls show, the groups outside the pages
// stay as they are, and the page-dependent rules (LFO toggles, Speed views, Glide) apply after the groups.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EditorRig.h"
#include "IGraphics/IControl.h"
#include "instrument/editor/EditorPages.h"

using namespace editortest;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IRECT;

namespace
{
class Probe : public IControl
{
public:
  Probe() : IControl(IRECT(10, 10, 20, 20)) {}
  void Draw(IGraphics&) override {}
};

// The editor open with two probes in every group, the page groups and the others.
struct PageRig : EditorRig
{
  std::map<std::string, std::vector<IControl*>> probes;
  const std::vector<std::string> others = {"NAV", "BOT", ""};

  PageRig()
  {
    Open();
    for (const char* group : kPageGroups) AddProbes(group);
    for (const std::string& group : others) AddProbes(group.c_str());
  }
  void AddProbes(const char* group)
  {
    for (int i = 0; i < 2; ++i) probes[group].push_back(graphics->AttachControl(new Probe, -1, group));
  }
  void Show(const char* page) { ShowPageGroup(graphics.get(), page, &Editor()); }
};
} // namespace

TEST(PageSwitch, ShowsExactlyThePageGroupAndLeavesTheOthers)
{
  PageRig rig;
  rig.probes["NAV"][1]->Hide(true); // a page switch never touches groups outside the pages
  for (const char* page : kPageGroups)
  {
    rig.Show(page);
    EXPECT_STREQ(rig.Editor().CurrentPage(), page);
    for (const char* group : kPageGroups)
      for (IControl* c : rig.probes[group])
        EXPECT_EQ(c->IsHidden(), std::string(group) != page) << "page " << page << ", group " << group;
    EXPECT_FALSE(rig.probes["NAV"][0]->IsHidden());
    EXPECT_TRUE(rig.probes["NAV"][1]->IsHidden());
    EXPECT_FALSE(rig.probes["BOT"][0]->IsHidden());
    EXPECT_FALSE(rig.probes[""][0]->IsHidden());
  }
  // The overlays stay hidden through every switch.
  EXPECT_TRUE(rig.graphics->GetControlWithTag(68)->IsHidden());
  EXPECT_EQ(rig.Editor().IsMainPageShown(), false);
  rig.Show("M");
  EXPECT_TRUE(rig.Editor().IsMainPageShown());
}

TEST(PageSwitch, NullPageHidesEveryPageAndNullEditorChangesNoState)
{
  PageRig rig;
  rig.Show(nullptr);
  EXPECT_EQ(rig.Editor().CurrentPage(), nullptr);
  for (const char* group : kPageGroups)
    for (IControl* c : rig.probes[group]) EXPECT_TRUE(c->IsHidden()) << group;
  EXPECT_FALSE(rig.probes["BOT"][0]->IsHidden());

  rig.Show("M");
  ShowPageGroup(rig.graphics.get(), "ST", nullptr);
  EXPECT_STREQ(rig.Editor().CurrentPage(), "M");
  EXPECT_FALSE(rig.probes["ST"][0]->IsHidden());
  EXPECT_TRUE(rig.probes["M"][0]->IsHidden());
}

// "Max Voices" at its first entry (one voice): Glide shows on the setup page only; otherwise never.
TEST(PageSwitch, GlideShowsOnTheSetupPageWithOneVoiceOnly)
{
  struct Case
  {
    double voices;
    bool shownOnSetup;
  };
  for (const Case c : {Case{0.0, true}, Case{1.0, false}, Case{3.0, false}})
  {
    PageRig rig;
    IControl* glide = rig.graphics->GetControlWithTag(kTagGlide); // the setup page's own knob
    ASSERT_NE(glide, nullptr);
    rig.plug->GetParam(kParamMaxVoices)->Set(c.voices);
    rig.Show("ST");
    EXPECT_EQ(glide->IsHidden(), !c.shownOnSetup) << c.voices;
    EXPECT_FALSE(rig.probes["ST"][0]->IsHidden());
    rig.Show("M");
    EXPECT_TRUE(glide->IsHidden()) << c.voices;
  }
}

// The "DAW"/"Key" toggle of oscillators 4..6 stays hidden on its page unless the oscillator runs as an LFO.
TEST(PageSwitch, LfoTogglesFollowTheOscillatorsLfoSwitch)
{
  PageRig rig;
  IControl* toggle = rig.probes["5"][1];
  rig.Editor().Registries().mOscLfoCtrls[4].push_back(toggle);
  const int isLfo = 27 + 44 * 4 + 28;
  ASSERT_STREQ(rig.plug->GetParam(isLfo)->GetName(), "Osc5 IsLFO");
  rig.plug->GetParam(isLfo)->Set(0.0);
  rig.Show("5");
  EXPECT_TRUE(toggle->IsHidden());
  EXPECT_FALSE(rig.probes["5"][0]->IsHidden());
  rig.plug->GetParam(isLfo)->Set(1.0);
  rig.Show("5");
  EXPECT_FALSE(toggle->IsHidden());
}

// The Speed page shows its envelope view (view 0) and hides its modulation view.
TEST(PageSwitch, SpeedPageShowsOneViewOnly)
{
  PageRig rig;
  EditorRegistries& reg = rig.Editor().Registries();
  reg.mSpeedAdsrCtrls.push_back(rig.probes["S"][0]);
  reg.mSpeedModsCtrls.push_back(rig.probes["S"][1]);
  rig.Show("S");
  EXPECT_FALSE(rig.probes["S"][0]->IsHidden());
  EXPECT_TRUE(rig.probes["S"][1]->IsHidden());
}

// The preset browser is refreshed with the page: its controls show only on the main page while browsing.
TEST(PageSwitch, PresetBrowserFollowsTheMainPage)
{
  PageRig rig;
  // The main page's own control with the tag, or a probe while the page has none.
  auto pageControl = [&rig](int tag)
  {
    IControl* own = rig.graphics->GetControlWithTag(tag);
    return own ? own : rig.graphics->AttachControl(new Probe, tag, "M");
  };
  IControl* load = pageControl(kTagLoad);
  IControl* arrow = pageControl(kTagPresetArrowFirst);
  ASSERT_TRUE(load && arrow);
  const std::string preset = rig.WritePreset("Bank", "Pads", "a", 37, 40.0);
  ASSERT_TRUE(rig.plug->ApplyPresetFromFile(preset.c_str()));
  rig.plug->EnterPresetBrowse(preset.c_str());
  ASSERT_TRUE(rig.plug->PresetBrowse().Browsing());
  rig.Show("ST");
  EXPECT_TRUE(arrow->IsHidden());
  rig.Show("M");
  EXPECT_FALSE(arrow->IsHidden());
  EXPECT_FALSE(load->IsHidden());
}

// Wave-loader controls join their oscillator's page, its wave-loader section and their role's list, in attach
// order; the oscillator page hides them with the rest of the page.
TEST(PageSwitch, WaveRowControlsRegisterByRoleAndFollowTheirPage)
{
  PageRig rig;
  Ardelon4Editor& editor = rig.Editor();
  using Role = Ardelon4Editor::WaveRowRole;
  // The page's own wave-loader controls come first.
  const EditorCtrlList own = editor.Registries().mOscSpaceCtrls[2];
  const size_t ownOther = editor.Registries().mOscSpaceCtrls[1].size();
  IControl* browse = editor.AttachWaveRowCtrl(2, Role::Browse, new Probe);
  IControl* idle = editor.AttachWaveRowCtrl(2, Role::Idle, new Probe);
  IControl* space = editor.AttachWaveRowCtrl(2, Role::Space, new Probe);
  EXPECT_EQ(editor.AttachWaveRowCtrl(6, Role::Idle, new Probe), nullptr);

  EditorRegistries& reg = editor.Registries();
  EditorCtrlList expected = own;
  expected.insert(expected.end(), {browse, idle, space});
  EXPECT_EQ(reg.mOscSpaceCtrls[2], expected);
  EXPECT_EQ(reg.mWaveRowBrowseCtrls[2].back(), browse);
  EXPECT_EQ(reg.mWaveRowIdleCtrls[2].back(), idle);
  EXPECT_EQ(reg.mWaveRowSpaceCtrls[2].back(), space);
  EXPECT_EQ(reg.mOscSpaceCtrls[1].size(), ownOther);
  EXPECT_STREQ(browse->GetGroup(), "3");

  // The wave row belongs to the wave view of a Space oscillator.
  rig.plug->GetParam(OscParam(2, kOscWaveMode))->Set(kWaveModeSpace);
  rig.plug->SetOscPageView(2, 1);
  rig.Show("3");
  EXPECT_FALSE(idle->IsHidden());
  rig.Show("M");
  EXPECT_TRUE(idle->IsHidden());

  // A reopened editor starts with the lists empty.
  rig.Close();
  rig.Open();
  EXPECT_EQ(rig.Editor().Registries().mOscSpaceCtrls[2].size(), own.size());
}
