// The title, the page navigation button and the main page on the headless graphics object: where each control
// sits and what it is bound to, Save and Load, the page button, the slot buttons and their menu, and a knob drag
// that reaches the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EditorRig.h"
#include "IGraphics/Controls/IVMenuButtonControl.h"
#include "IGraphics/IControl.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/EditorSliders.h"
#include "instrument/editor/TopBarControls.h"
#include "instrument/presets/LibraryPrompts.h"
#include "platform/Prompts.h"
#include "tests/instrument/InstrumentProbe.h"

using namespace editortest;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IMouseInfo;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IRECT;

namespace
{
// An opened editor whose menus and file panels the test answers.
struct MainRig : EditorRig
{
  platform::TestPromptResponder responder;

  MainRig() { Open(); }
  ~MainRig() { ResetLibraryPrompts(); }

  IControl* Tag(int tag) { return graphics->GetControlWithTag(tag); }
  void Click(IControl* c, bool right = false) { ClickOn(c, right); }
  // A right click on c whose menu is answered with item (-1: dismissed); the texts the menu offered.
  std::vector<std::string> ChooseFromMenu(IControl* c, int item)
  {
    responder.onMenu = [item](const platform::MenuPrompt&)
    { return item < 0 ? std::vector<int>{} : std::vector<int>{item}; };
    const size_t before = responder.menus.size();
    Click(c, true);
    std::vector<std::string> texts;
    if (responder.menus.size() > before)
      for (const platform::MenuPromptItem& it : responder.menus.back().items) texts.push_back(it.text);
    return texts;
  }
  // The controls the layout attached itself, in attach order (the inner buttons of containers left out).
  std::vector<IControl*> TopLevel()
  {
    std::vector<IControl*> list;
    for (int i = 0; i < graphics->NControls(); ++i)
      if (IControl* c = graphics->GetControl(i); c && !c->GetParent()) list.push_back(c);
    return list;
  }
  // The tag a control was attached with: the graphics object only looks up the other way.
  int TagOf(const IControl* c)
  {
    for (int tag = 0; tag <= kTagWaveSheet; ++tag)
      if (graphics->GetControlWithTag(tag) == c) return tag;
    return -1;
  }
  // Every attached control of class T, in attach order; only those of group when one is given.
  template <typename T> std::vector<T*> All(const char* group = nullptr)
  {
    std::vector<T*> found;
    for (IControl* c : TopLevel())
      if (auto* t = dynamic_cast<T*>(c); t && (!group || std::string(group) == c->GetGroup())) found.push_back(t);
    return found;
  }
  double Param(int idx) { return plug->GetParam(idx)->Value(); }
  // Outlines stroked in color when the whole editor draws once.
  int FrameStrokes(const IColor& color)
  {
    std::string stroke = "PathStroke ";
    for (int v : {color.A, color.R, color.G, color.B}) stroke.append(std::to_string(v)).append(" ");
    graphics->ClearLog();
    graphics->SetAllControlsDirty();
    graphics->RunFrame();
    int n = 0;
    for (const std::string& line : graphics->Log()) n += line.rfind(stroke, 0) == 0;
    return n;
  }
};

IRECT Centred(float dx, float dy, float w, float h)
{
  return IRECT(400.f + dx - w / 2.f, 300.f + dy - h / 2.f, 400.f + dx + w / 2.f, 300.f + dy + h / 2.f);
}

enum class Kind
{
  Title,
  Nav,
  Button,
  Load,
  Slot,
  Small,
  Double,
  Menu
};

bool IsKind(const IControl* c, Kind kind)
{
  switch (kind)
  {
  case Kind::Title:
    return dynamic_cast<const TitleLinkControl*>(c);
  case Kind::Nav:
    return dynamic_cast<const PageNavButton*>(c);
  case Kind::Button:
    return dynamic_cast<const iplugin::igraphics::IVButtonControl*>(c) && !dynamic_cast<const LoadButton*>(c) &&
           !dynamic_cast<const SlotButton*>(c) && !dynamic_cast<const PageNavButton*>(c);
  case Kind::Load:
    return dynamic_cast<const LoadButton*>(c);
  case Kind::Slot:
    return dynamic_cast<const SlotButton*>(c);
  case Kind::Small:
    return dynamic_cast<const RuvSmall*>(c) && !dynamic_cast<const DoubleKnob*>(c);
  case Kind::Double:
    return dynamic_cast<const DoubleKnob*>(c);
  case Kind::Menu:
    return dynamic_cast<const iplugin::igraphics::IVMenuButtonControl*>(c);
  }
  return false;
}

struct Row
{
  const char* name;
  Kind kind;
  int tag;
  const char* group;
  IRECT rect;
  int param;
};

// The layout's own controls in attach order; the preset browser's rows come between "Octave" and "Root".
const Row kOwnRows[] = {
    {"title", Kind::Title, -1, "", Centred(0, -279, 336, 21), -1},
    {"Set", Kind::Nav, -1, "NAV", Centred(364, -231, 42, 21), -1},
    {"Save", Kind::Button, -1, "M", Centred(-364, -231, 42, 21), -1},
    {"Load", Kind::Load, 5, "M", Centred(-308, -231, 42, 21), -1},
    {"A", Kind::Slot, 1, "M", Centred(-56, -210, 42, 21), -1},
    {"B", Kind::Slot, 2, "M", Centred(0, -210, 42, 21), -1},
    {"C", Kind::Slot, 3, "M", Centred(56, -210, 42, 21), -1},
    {"Octave", Kind::Small, -1, "M", Centred(224, -210, 70, 70), 0},
    {"Root", Kind::Menu, 0, "M", Centred(0, -147, 56, 42), 403},
    {"Dyn", Kind::Small, -1, "M", Centred(-280, -6, 98, 98), 1},
    {"AM", Kind::Double, -1, "M", Centred(-140, -6, 98, 98), 2},
    {"FM", Kind::Double, -1, "M", Centred(0, -6, 98, 98), 3},
    {"Speed", Kind::Double, -1, "M", Centred(140, -6, 98, 98), 4},
    {"Time", Kind::Double, -1, "M", Centred(280, -6, 98, 98), 5},
};
constexpr int kRowsBeforeBrowser = 8;
constexpr int kBrowserRows = 21; // three drop-downs, sixteen quick buttons, two arrows: tags 6..26

bool IsBrowserTag(int tag)
{
  return tag >= 6 && tag <= 26;
}
} // namespace

TEST(MainPage, ControlsSitAtTheirPlacesWithTheirTagsInAttachOrder)
{
  MainRig rig;
  const std::vector<IControl*> list = rig.TopLevel();
  size_t at = 0;
  while (at < list.size() && !dynamic_cast<TitleLinkControl*>(list[at])) ++at;
  ASSERT_LT(at, list.size()) << "no title";

  int browserRows = 0;
  std::set<int> tags;
  for (int i = 0; i < static_cast<int>(std::size(kOwnRows)); ++i)
  {
    if (i == kRowsBeforeBrowser)
      for (; at < list.size() && IsBrowserTag(rig.TagOf(list[at])); ++at, ++browserRows)
      {
        EXPECT_STREQ(list[at]->GetGroup(), "M");
        EXPECT_TRUE(tags.insert(rig.TagOf(list[at])).second) << rig.TagOf(list[at]);
      }
    const Row& row = kOwnRows[i];
    ASSERT_LT(at, list.size()) << row.name;
    IControl* c = list[at++];
    EXPECT_TRUE(IsKind(c, row.kind)) << row.name;
    EXPECT_EQ(rig.TagOf(c), row.tag) << row.name;
    EXPECT_STREQ(c->GetGroup(), row.group) << row.name;
    EXPECT_EQ(c->GetRECT(), row.rect) << row.name;
    EXPECT_EQ(c->GetParamIdx(0), row.param) << row.name;
    if (row.tag >= 0)
    {
      EXPECT_TRUE(tags.insert(row.tag).second) << row.name;
    }
  }
  // The whole browser, every row of it: 35 controls before the pages.
  EXPECT_EQ(browserRows, kBrowserRows);
  EXPECT_EQ(static_cast<int>(std::size(kOwnRows)) + browserRows, 35);
  // Only the overlays and the other pages follow; nothing else joins the main page.
  int mainCount = 0;
  for (IControl* c : list) mainCount += std::string(c->GetGroup()) == "M";
  EXPECT_EQ(mainCount, 12 + kBrowserRows);
  // The master fader, which the meters reach by its tag, sits on the bottom strip.
  IControl* master = rig.Tag(kTagMasterFader);
  ASSERT_NE(master, nullptr);
  EXPECT_NE(dynamic_cast<MasterFader*>(master), nullptr);
  EXPECT_STREQ(master->GetGroup(), EditorPage::kBottom);

  ASSERT_EQ(rig.All<TitleLinkControl>().size(), 1u);
  TitleLinkControl* title = rig.All<TitleLinkControl>()[0];
  EXPECT_STREQ(title->GetStr(), "Ardelon 4");
  EXPECT_FALSE(title->GetIgnoreMouse());
}

// The four double knobs: their "Dyn" parameters, meters, anchors, and which of them keep their "Dyn" arc inside
// the sweep. "Time" lets its arc run past the sweep's end, as its knob family draws it.
TEST(MainPage, DoubleKnobsCarryTheirDynParametersMetersAndClamps)
{
  MainRig rig;
  struct Case
  {
    const char* label;
    int dyn;
    int meter;
    float anchor;
    bool clamped;
  } cases[] = {{"AM", 15, 36, -135.f, true},
               {"FM", 16, 37, -135.f, true},
               {"Speed", 17, 38, 135.f, true},
               {"Time", 18, 39, 0.f, false}};
  const std::vector<DoubleKnob*> knobs = rig.All<DoubleKnob>(EditorPage::kMain);
  ASSERT_EQ(knobs.size(), std::size(cases));
  for (size_t i = 0; i < knobs.size(); ++i)
  {
    const Case& c = cases[i];
    DoubleKnob* knob = knobs[i];
    EXPECT_STREQ(knob->GetLabelString(), c.label);
    EXPECT_EQ(knob->DynParamIdx(), c.dyn) << c.label;
    EXPECT_EQ(knob->ModMeterTarget(), c.meter) << c.label;
    EXPECT_EQ(knob->AnchorAngle(), c.anchor) << c.label;
    EXPECT_EQ(knob->StartAngle(), -135.f);
    EXPECT_EQ(knob->EndAngle(), 135.f);
    // Main value at its top, "Dyn" at its top: the arc starts at 135 degrees and wants to run on past it.
    iplugin::IParam* main = rig.plug->GetParam(knob->GetParamIdx(0));
    iplugin::IParam* dyn = rig.plug->GetParam(c.dyn);
    main->Set(main->GetMax());
    dyn->Set(dyn->GetMax());
    float from = 0.f, to = 0.f;
    ASSERT_TRUE(knob->DynArc(from, to)) << c.label;
    EXPECT_FLOAT_EQ(from, 135.f) << c.label;
    if (c.clamped)
    {
      EXPECT_FLOAT_EQ(to, 135.f) << c.label;
    }
    else
    {
      EXPECT_GT(to, 135.f) << c.label;
    }
  }
}

TEST(MainPage, TitleOpensTheMakersPageWithTheHandCursor)
{
  MainRig rig;
  ASSERT_EQ(rig.All<TitleLinkControl>().size(), 1u);
  TitleLinkControl* title = rig.All<TitleLinkControl>()[0];
  ASSERT_FALSE(title->Url().empty());
  rig.graphics->ClearLog();
  rig.Click(title);
  bool opened = false;
  for (const std::string& line : rig.graphics->Log()) opened |= line == "OpenURL " + title->Url();
  EXPECT_TRUE(opened);

  title->OnMouseOver(400, 21, {});
  EXPECT_EQ(rig.graphics->SetMouseCursor(iplugin::igraphics::ECursor::Arrow),
            iplugin::igraphics::ECursor::PointingHand);
  title->OnMouseOver(400, 21, {});
  title->OnMouseOut();
  EXPECT_EQ(rig.graphics->SetMouseCursor(iplugin::igraphics::ECursor::Arrow), iplugin::igraphics::ECursor::Arrow);
}

TEST(MainPage, SaveWritesThePresetChosenInTheFilePanel)
{
  MainRig rig;
  const std::string path = Ardelon4PresetRoot() + "Mine/Pads/Saved.adl4";
  std::filesystem::create_directories(Ardelon4PresetRoot() + "Mine/Pads");
  rig.responder.onFile = [&path](const platform::FilePrompt&) { return platform::FileAnswer{{path}, 0}; };
  rig.plug->GetParam(kParamAmMaster)->Set(37.0);

  // "Save" is the main page's first plain button.
  IControl* save = nullptr;
  for (IControl* c : rig.TopLevel())
    if (!save && IsKind(c, Kind::Button) && std::string(c->GetGroup()) == "M") save = c;
  rig.Click(save);

  ASSERT_EQ(rig.responder.files.size(), 1u);
  EXPECT_EQ(rig.responder.files[0].kind, platform::FilePrompt::Kind::Save);
  ASSERT_TRUE(std::filesystem::exists(path));
  Ardelon4Preset loaded;
  ASSERT_TRUE(LoadArdelon4PresetJson(path.c_str(), loaded));
  EXPECT_DOUBLE_EQ(loaded.params[kParamAmMaster], 37.0);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), path);
  EXPECT_EQ(save->GetValue(0), 0.0); // momentary

  // A cancelled panel writes nothing.
  rig.responder.onFile = [](const platform::FilePrompt&) { return platform::FileAnswer{}; };
  std::filesystem::remove(path);
  rig.Click(save);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MainPage, LoadOpensAndClosesTheBrowserAndRevealsThePreset)
{
  MainRig rig;
  const std::string preset = rig.WritePreset("Bank", "Pads", "a", kParamAmMaster, 40.0);
  ASSERT_FALSE(preset.empty());
  IControl* load = rig.Tag(kTagLoad);
  ASSERT_FALSE(rig.plug->PresetBrowse().Browsing());
  // The active slot's frame is drawn in the same colour as the open browser's.
  const int slotFrame = rig.FrameStrokes(Ardelon4Colors::kAccentBorder);
  EXPECT_EQ(slotFrame, 2);

  rig.Click(load);
  EXPECT_TRUE(rig.plug->PresetBrowse().Browsing());
  EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), 0);
  EXPECT_FALSE(rig.Tag(kTagBrowseFirst + 2) && rig.Tag(kTagBrowseFirst + 2)->IsHidden());
  EXPECT_EQ(load->GetValue(0), 0.0);
  // The Load button's frame, and those of the selected folder and preset quick buttons ("A" and "1").
  EXPECT_EQ(rig.FrameStrokes(Ardelon4Colors::kAccentBorder), slotFrame + 2 + 4);
  rig.Click(load);
  EXPECT_FALSE(rig.plug->PresetBrowse().Browsing());
  EXPECT_EQ(rig.FrameStrokes(Ardelon4Colors::kAccentBorder), slotFrame);

  // The menu's one item shows the current preset, or the library's root while there is none, in the file
  // browser through the library's own reveal.
  std::vector<std::string> revealed;
  Ardelon4LibraryPrompts().reveal = [&revealed](const std::string& p) { revealed.push_back(p); };
  EXPECT_EQ(rig.ChooseFromMenu(load, -1), std::vector<std::string>{"Reveal Preset Location"});
  EXPECT_TRUE(revealed.empty());
  rig.ChooseFromMenu(load, 0);
  ASSERT_TRUE(rig.plug->ApplyPresetFromFile(preset.c_str()));
  rig.ChooseFromMenu(load, 0);
  EXPECT_EQ(revealed, (std::vector<std::string>{Ardelon4PresetRoot(), preset}));
  EXPECT_FALSE(rig.plug->PresetBrowse().Browsing()); // a right click is no click
}

TEST(MainPage, SetFlipsBetweenTheSetupAndTheMainPage)
{
  MainRig rig;
  // "Set" is the one button of the setup page; the page strip's "Main" is the main page's.
  PageNavButton *set = nullptr, *main = nullptr;
  for (PageNavButton* b : rig.All<PageNavButton>("NAV"))
  {
    if (std::string(b->Group()) == "ST") set = set ? nullptr : b;
    if (std::string(b->Group()) == "M") main = b;
  }
  ASSERT_NE(set, nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(set->GetLabelString(), std::string("Set"));
  EXPECT_EQ(set->Menu().NItems(), 0);
  auto frames = [&] { return rig.FrameStrokes(Ardelon4Colors::kAccentBorderSolid); };
  EXPECT_STREQ(rig.Editor().CurrentPage(), "M");
  EXPECT_EQ(frames(), 2); // "Main", the page shown
  EXPECT_EQ(main->GetValue(0), 1.0);

  struct Step
  {
    bool right;
    const char* page;
  } steps[] = {{false, "ST"}, {false, "M"}, {true, "ST"}, {true, "M"}};
  for (const Step& s : steps)
  {
    rig.Click(set, s.right);
    EXPECT_STREQ(rig.Editor().CurrentPage(), s.page) << s.right;
    const bool onSetup = std::string(s.page) == "ST";
    EXPECT_EQ(frames(), 2) << s.page; // one button framed: the shown page's
    EXPECT_EQ(set->GetValue(0), onSetup ? 1.0 : 0.0) << s.page;
    EXPECT_EQ(main->GetValue(0), onSetup ? 0.0 : 1.0) << s.page;
    EXPECT_EQ(rig.Tag(kTagLoad)->IsHidden(), onSetup);
    EXPECT_FALSE(set->IsHidden());
  }
  EXPECT_TRUE(rig.responder.menus.empty());
}

// Slots hold 20, 80 and 50 in "AM Master"; slot A is live.
TEST(MainPage, SlotButtonsRecallCopyAndPasteWholeSlots)
{
  MainRig rig;
  const double values[] = {20.0, 80.0, 50.0};
  for (int s = 0; s < 3; ++s)
  {
    rig.plug->GetParam(kParamAmMaster)->Set(values[s]);
    rig.plug->CaptureToSlot(s);
  }
  rig.plug->SetActiveSlot(0);
  ASSERT_DOUBLE_EQ(rig.Param(kParamAmMaster), 20.0);
  IControl *a = rig.Tag(1), *b = rig.Tag(2), *c = rig.Tag(3);
  auto slotAm = [&](int s) { return rig.plug->Slots().Slot(s).params[kParamAmMaster]; };
  auto engineAm = [&] { return double(Probe(*rig.plug).Engine().mState.mAmMaster); };
  const double liveEngine = engineAm();

  // Paste before any copy: nothing changes.
  EXPECT_EQ(rig.ChooseFromMenu(c, 1), (std::vector<std::string>{"Copy", "Paste"}));
  EXPECT_DOUBLE_EQ(slotAm(2), 50.0);
  // Copy B, paste onto C while A is live: C's whole record changes, the sound does not.
  rig.ChooseFromMenu(b, 0);
  rig.ChooseFromMenu(c, 1);
  EXPECT_DOUBLE_EQ(slotAm(2), 80.0);
  EXPECT_TRUE(std::equal(std::begin(rig.plug->Slots().Slot(2).params), std::end(rig.plug->Slots().Slot(2).params),
                         std::begin(rig.plug->Slots().Slot(1).params)));
  EXPECT_DOUBLE_EQ(rig.Param(kParamAmMaster), 20.0);
  EXPECT_EQ(engineAm(), liveEngine);
  EXPECT_EQ(rig.plug->ActiveSlot(), 0);
  // A dismissed menu does nothing.
  rig.ChooseFromMenu(a, -1);
  EXPECT_DOUBLE_EQ(slotAm(0), 20.0);
  // Pasting onto the live slot recalls it at once.
  rig.ChooseFromMenu(a, 1);
  EXPECT_DOUBLE_EQ(rig.Param(kParamAmMaster), 80.0);
  EXPECT_NE(engineAm(), liveEngine);

  // A click recalls its slot and makes it the active one; the button springs back.
  rig.plug->GetParam(kParamAmMaster)->Set(values[0]);
  rig.plug->CaptureToSlot(0);
  rig.Click(a);
  EXPECT_EQ(rig.plug->ActiveSlot(), 0);
  EXPECT_DOUBLE_EQ(rig.Param(kParamAmMaster), 20.0);
  rig.Click(b);
  EXPECT_EQ(rig.plug->ActiveSlot(), 1);
  EXPECT_DOUBLE_EQ(rig.Param(kParamAmMaster), 80.0);
  EXPECT_EQ(b->GetValue(0), 0.0);
}

// A drag up on each knob's disc raises its parameter; the engine hears "AM Master" at once.
TEST(MainPage, KnobDragsChangeTheirParametersAndTheSound)
{
  MainRig rig;
  const std::vector<RuvSmall*> knobs = rig.All<RuvSmall>(EditorPage::kMain);
  ASSERT_EQ(knobs.size(), 6u);
  for (RuvSmall* knob : knobs)
  {
    const int idx = knob->GetParamIdx(0);
    iplugin::IParam* p = rig.plug->GetParam(idx);
    p->Set(p->GetMin());
    knob->SetValueFromDelegate(0.0, 0);
    const double engineBefore = Probe(*rig.plug).Engine().mState.mAmMaster;
    const IRECT w = knob->GetWidgetBounds();
    const float x = w.MW(), y = w.MH();
    rig.graphics->OnMouseDown({IMouseInfo{x, y, 0, 0, IMouseMod(true)}});
    for (int step = 1; step <= 10; ++step)
      rig.graphics->OnMouseDrag({IMouseInfo{x, y - 20.f * step, 0, -20.f, IMouseMod(true)}});
    rig.graphics->OnMouseUp({IMouseInfo{x, y - 200.f, 0, 0, IMouseMod(true)}});
    EXPECT_GT(p->Value(), p->GetMin()) << p->GetName();
    if (idx == kParamAmMaster)
    {
      EXPECT_GT(Probe(*rig.plug).Engine().mState.mAmMaster, engineBefore);
    }
  }
}

// The navigation menu of an oscillator's or the Speed section's page button: "LFO" only for oscillators 4 to 6,
// and a choice reaches the oscillator.
TEST(MainPage, PageButtonMenusOfferTheirItemsAndActOnTheChoice)
{
  MainRig rig;
  // The page strip's oscillator and Speed buttons.
  struct Case
  {
    const char* label;
    int osc;
    std::vector<std::string> items;
  } cases[] = {
      {"1", 0, {"Osc", "Fix", "Off", "", "Copy Osc", "Paste Osc"}},
      {"3", 2, {"Osc", "Fix", "Off", "", "Copy Osc", "Paste Osc"}},
      {"4", 3, {"Osc", "Fix", "LFO", "Off", "", "Copy Osc", "Paste Osc"}},
      {"6", 5, {"Osc", "Fix", "LFO", "Off", "", "Copy Osc", "Paste Osc"}},
      {"Speed", 6, {"Copy ADSR + Curves", "Paste ADSR + Curves"}},
  };
  for (const Case& c : cases)
  {
    PageNavButton* button = nullptr;
    for (PageNavButton* b : rig.All<PageNavButton>("NAV"))
      if (b->GetLabelString() == std::string(c.label)) button = b;
    ASSERT_NE(button, nullptr) << c.label;
    EXPECT_EQ(button->Osc(), c.osc) << c.label;
    EXPECT_EQ(rig.ChooseFromMenu(button, -1), c.items) << c.osc;
    EXPECT_STREQ(rig.Editor().CurrentPage(), "M") << c.osc; // a right click with a menu switches no page
    if (c.osc < 6)
    {
      const int on = OscParam(c.osc, kOscOn);
      rig.plug->GetParam(on)->Set(1.0);
      const int off = static_cast<int>(std::find(c.items.begin(), c.items.end(), "Off") - c.items.begin());
      rig.ChooseFromMenu(button, off);
      EXPECT_EQ(rig.Param(on), 0.0) << c.osc;
    }
    rig.Click(button);
    EXPECT_STREQ(rig.Editor().CurrentPage(), button->Group()) << c.osc;
    ShowPageGroup(rig.graphics.get(), EditorPage::kMain, &rig.Editor());
  }
}
