// The main page's preset browser on the headless graphics object: where its rows sit and when they show, the
// drop-down menus, the quick buttons and arrows, a DX7 bank opened through Load's reveal, and entries that lead
// nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorRig.h"
#include "IGraphics/IControl.h"
#include "instrument/editor/PresetBrowserControls.h"
#include "platform/Prompts.h"
#include "tests/presets/DX7SyxBuilder.h"

using namespace editortest;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IMouseInfo;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IRECT;

namespace
{
namespace fs = std::filesystem;

// "Osc1 Sustain" (0..100): each preset of the fixture carries its own value, so the sound tells which one loaded.
constexpr int kSoundParam = 37;

struct BrowserRig : EditorRig
{
  platform::TestPromptResponder prompts;
  // Keys: the folders Empty (no presets), Hard (h1) and Soft (p1..p3); Pads: Warm (w1, w2); Vacant: no folders.
  std::string h1, p1, p2, p3, w1, w2;

  BrowserRig()
  {
    h1 = WritePreset("Keys", "Hard", "h1", kSoundParam, 40.0);
    p1 = WritePreset("Keys", "Soft", "p1", kSoundParam, 10.0);
    p2 = WritePreset("Keys", "Soft", "p2", kSoundParam, 20.0);
    p3 = WritePreset("Keys", "Soft", "p3", kSoundParam, 30.0);
    w1 = WritePreset("Pads", "Warm", "w1", kSoundParam, 50.0);
    w2 = WritePreset("Pads", "Warm", "w2", kSoundParam, 60.0);
    fs::create_directories(Ardelon4PresetRoot() + "Keys/Empty");
    fs::create_directories(Ardelon4PresetRoot() + "Vacant");
    Open();
    // Whatever the first open loaded, the browser starts at Keys/Hard/h1.
    plug->ApplyPresetFromFile(h1.c_str());
    plug->EnterPresetBrowse(h1.c_str());
  }

  IControl* Tag(int tag) { return graphics->GetControlWithTag(tag); }
  BrowseDropDown* DropDown(EBrowseLevel level)
  {
    return dynamic_cast<BrowseDropDown*>(Tag(kTagBrowseFirst + static_cast<int>(level)));
  }
  BrowseQuickButton* FolderQuick(int k) { return dynamic_cast<BrowseQuickButton*>(Tag(kTagFolderQuickFirst + k)); }
  BrowseQuickButton* PresetQuick(int k) { return dynamic_cast<BrowseQuickButton*>(Tag(kTagPresetQuickFirst + k)); }
  BrowseArrowButton* Arrow(int step)
  {
    return dynamic_cast<BrowseArrowButton*>(Tag(kTagPresetArrowFirst + (step > 0 ? 1 : 0)));
  }

  void Click(IControl* c) { ClickOn(c); }
  // Opens the drop-down and answers its menu with item (-1: closed without a choice); the menu shown.
  platform::MenuPrompt Choose(EBrowseLevel level, int item)
  {
    prompts.onMenu = [item](const platform::MenuPrompt&)
    { return item < 0 ? std::vector<int>{} : std::vector<int>{item}; };
    const size_t before = prompts.menus.size();
    Click(DropDown(level));
    return prompts.menus.size() > before ? prompts.menus.back() : platform::MenuPrompt{};
  }

  double Sound() const { return plug->GetParam(kSoundParam)->Value(); }
  const PresetBrowseState& State() const { return plug->PresetBrowse(); }

  // The texts the control draws.
  std::vector<std::string> DrawnTexts(IControl* c)
  {
    graphics->ClearLog();
    c->Draw(*graphics);
    std::vector<std::string> texts;
    for (const std::string& line : graphics->Log())
      if (line.rfind("DoDrawText ", 0) == 0) texts.push_back(line);
    return texts;
  }
  // Strokes in the accent colour (the selection frame) the control draws.
  int AccentStrokes(IControl* c)
  {
    graphics->ClearLog();
    c->Draw(*graphics);
    const auto& log = graphics->Log();
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [](const std::string& l) { return l.rfind("PathStroke 125 211 187 124 1", 0) == 0; }));
  }
};

std::vector<std::string> ItemTexts(const platform::MenuPrompt& menu)
{
  std::vector<std::string> texts;
  for (const auto& item : menu.items) texts.push_back(item.text);
  return texts;
}

int CheckedItem(const platform::MenuPrompt& menu)
{
  for (size_t i = 0; i < menu.items.size(); ++i)
    if (menu.items[i].checked) return static_cast<int>(i);
  return -1;
}
} // namespace

TEST(PresetBrowser, RowsSitInTheMainPageTableAndShowOnlyWhileBrowsing)
{
  BrowserRig rig;
  // Attach order: box, letter row, box, digit row, box, "<", ">", one after the other in group "M".
  std::vector<int> order = {kTagBrowseFirst};
  for (int k = 0; k < 8; ++k) order.push_back(kTagFolderQuickFirst + k);
  order.push_back(kTagBrowseFirst + 1);
  for (int k = 0; k < 8; ++k) order.push_back(kTagPresetQuickFirst + k);
  order.push_back(kTagBrowseFirst + 2);
  order.push_back(kTagPresetArrowFirst);
  order.push_back(kTagPresetArrowFirst + 1);
  const int first = rig.graphics->GetControlIdx(rig.Tag(order[0]));
  for (size_t i = 0; i < order.size(); ++i)
  {
    ASSERT_NE(rig.Tag(order[i]), nullptr) << order[i];
    EXPECT_EQ(rig.graphics->GetControlIdx(rig.Tag(order[i])), first + static_cast<int>(i)) << order[i];
    EXPECT_STREQ(rig.Tag(order[i])->GetGroup(), "M") << order[i];
  }

  struct Place
  {
    IControl* control;
    IRECT rect;
  };
  for (const Place& p :
       {Place{rig.DropDown(kBrowseTopFolder), IRECT(15, 85.5f, 225, 106.5f)},
        Place{rig.DropDown(kBrowseFolder), IRECT(15, 135.5f, 225, 156.5f)},
        Place{rig.DropDown(kBrowsePreset), IRECT(15, 185.5f, 225, 206.5f)},
        Place{rig.FolderQuick(0), IRECT(15.5f, 113, 40.75f, 133)},
        Place{rig.FolderQuick(7), IRECT(199.25f, 113, 224.5f, 133)},
        Place{rig.PresetQuick(3), IRECT(94.25f, 163, 119.5f, 183)}, Place{rig.Arrow(-1), IRECT(127, 58.5f, 169, 79.5f)},
        Place{rig.Arrow(+1), IRECT(183, 58.5f, 225, 79.5f)}})
  {
    ASSERT_NE(p.control, nullptr);
    const IRECT& r = p.control->GetRECT();
    EXPECT_FLOAT_EQ(r.L, p.rect.L);
    EXPECT_FLOAT_EQ(r.T, p.rect.T);
    EXPECT_FLOAT_EQ(r.R, p.rect.R);
    EXPECT_FLOAT_EQ(r.B, p.rect.B);
  }
  EXPECT_STREQ(rig.FolderQuick(2)->GetLabelString(), "C");
  EXPECT_STREQ(rig.PresetQuick(7)->GetLabelString(), "8");
  EXPECT_STREQ(rig.Arrow(-1)->GetLabelString(), "<");

  // Browsing Keys (three folders) at Hard (one preset): boxes and arrows show, "A".."C" and "1" only.
  for (int tag = kTagBrowseFirst; tag <= kTagPresetArrowFirst + 1; ++tag) EXPECT_FALSE(rig.Tag(tag)->IsHidden()) << tag;
  for (int k = 0; k < 8; ++k)
  {
    EXPECT_EQ(rig.FolderQuick(k)->IsHidden(), k >= 3) << k;
    EXPECT_EQ(rig.PresetQuick(k)->IsHidden(), k >= 1) << k;
  }
  // Once the browser closes, all of them hide.
  rig.plug->ExitPresetBrowse();
  for (int tag = kTagBrowseFirst; tag < kTagPresetQuickFirst + 8; ++tag) EXPECT_TRUE(rig.Tag(tag)->IsHidden()) << tag;
}

TEST(PresetBrowser, DropDownsListTheLevelsAndTheChoiceLoads)
{
  BrowserRig rig;
  platform::MenuPrompt menu = rig.Choose(kBrowseTopFolder, 1); // Pads
  EXPECT_EQ(ItemTexts(menu), (std::vector<std::string>{"Keys", "Pads", "Vacant"}));
  EXPECT_EQ(CheckedItem(menu), 0);
  EXPECT_EQ(rig.State().TopIndex(), 1);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.w1); // the first preset of the first folder
  EXPECT_DOUBLE_EQ(rig.Sound(), 50.0);
  EXPECT_EQ(rig.DrawnTexts(rig.DropDown(kBrowseTopFolder)).size(), 1u);
  EXPECT_EQ(rig.DrawnTexts(rig.DropDown(kBrowseTopFolder))[0].rfind("DoDrawText Pads ", 0), 0u);

  menu = rig.Choose(kBrowsePreset, 1);
  EXPECT_EQ(ItemTexts(menu), (std::vector<std::string>{"w1", "w2"}));
  EXPECT_EQ(CheckedItem(menu), 0);
  EXPECT_DOUBLE_EQ(rig.Sound(), 60.0);
  EXPECT_EQ(rig.State().PresetIndex(), 1);
  EXPECT_EQ(rig.DrawnTexts(rig.DropDown(kBrowsePreset))[0].rfind("DoDrawText w2 ", 0), 0u);

  // The folder already chosen, chosen again, is scanned again and its first preset loads again.
  menu = rig.Choose(kBrowseFolder, 0);
  EXPECT_EQ(ItemTexts(menu), std::vector<std::string>{"Warm"});
  EXPECT_DOUBLE_EQ(rig.Sound(), 50.0);
  EXPECT_EQ(rig.State().PresetIndex(), 0);

  // A menu closed without a choice changes nothing.
  rig.Choose(kBrowsePreset, -1);
  rig.Choose(kBrowseTopFolder, -1);
  EXPECT_EQ(rig.State().TopIndex(), 1);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.w1);
}

TEST(PresetBrowser, ArrowsStepThroughThePresetsInOrderAndWrapAcrossFolders)
{
  BrowserRig rig;
  // Keys holds Empty, Hard (h1), Soft (p1..p3): ">" goes on into the next folder with presets, wraps past the
  // last one and skips the empty folder; "<" from a folder's first preset goes to the previous folder's last.
  struct Step
  {
    int step;
    const std::string* path;
    double sound;
  };
  for (const Step& s : {Step{+1, &rig.p1, 10.0}, Step{+1, &rig.p2, 20.0}, Step{+1, &rig.p3, 30.0},
                        Step{+1, &rig.h1, 40.0}, Step{-1, &rig.p3, 30.0}, Step{-1, &rig.p2, 20.0}})
  {
    rig.Click(rig.Arrow(s.step));
    EXPECT_EQ(rig.plug->CurrentPresetPath(), *s.path);
    EXPECT_DOUBLE_EQ(rig.Sound(), s.sound);
    EXPECT_EQ(rig.Arrow(s.step)->GetValue(), 0.0); // sprung back
  }
  EXPECT_EQ(rig.State().FolderIndex(), 2);
  EXPECT_EQ(rig.DrawnTexts(rig.DropDown(kBrowseFolder))[0].rfind("DoDrawText Soft ", 0), 0u);
}

TEST(PresetBrowser, QuickButtonsPickTheirEntryAndFrameTheSelection)
{
  BrowserRig rig;
  rig.Click(rig.FolderQuick(2)); // "C": Soft
  EXPECT_EQ(rig.State().FolderIndex(), 2);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.p1);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(rig.PresetQuick(k)->IsHidden(), k >= 3) << k;

  rig.Click(rig.PresetQuick(2)); // "3"
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.p3);
  EXPECT_DOUBLE_EQ(rig.Sound(), 30.0);
  EXPECT_EQ(rig.PresetQuick(2)->GetValue(), 0.0);

  // The 2-point accent frame marks the selected entry of each row and no other button.
  EXPECT_EQ(rig.AccentStrokes(rig.PresetQuick(2)), 2);
  EXPECT_EQ(rig.AccentStrokes(rig.FolderQuick(2)), 2);
  EXPECT_EQ(rig.AccentStrokes(rig.PresetQuick(0)), 0);
  EXPECT_EQ(rig.AccentStrokes(rig.FolderQuick(1)), 0);

  // A button past the end of its list (hidden, so only a direct press reaches it) does nothing.
  rig.PresetQuick(5)->OnMouseDown(0, 0, IMouseMod(true));
  rig.FolderQuick(6)->OnMouseDown(0, 0, IMouseMod(true));
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.p3);
  EXPECT_EQ(rig.State().FolderIndex(), 2);
}

TEST(PresetBrowser, EmptyListsVanishedFoldersAndStaleChoicesDoNothing)
{
  BrowserRig rig;
  // A top folder without folders: the lower boxes show nothing, every quick button hides, and the preset box
  // opens no menu.
  rig.Choose(kBrowseTopFolder, 2);
  EXPECT_EQ(rig.State().TopIndex(), 2);
  EXPECT_TRUE(rig.State().Folders().empty());
  EXPECT_TRUE(rig.State().Presets().empty());
  EXPECT_TRUE(rig.DrawnTexts(rig.DropDown(kBrowseFolder)).empty());
  EXPECT_TRUE(rig.DrawnTexts(rig.DropDown(kBrowsePreset)).empty());
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(rig.FolderQuick(k)->IsHidden() && rig.PresetQuick(k)->IsHidden()) << k;
  const size_t menus = rig.prompts.menus.size();
  rig.Click(rig.DropDown(kBrowsePreset));
  rig.Click(rig.DropDown(kBrowseFolder));
  EXPECT_EQ(rig.prompts.menus.size(), menus);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.h1); // the sound stays that of the last preset loaded
  EXPECT_DOUBLE_EQ(rig.Sound(), 40.0);

  // A folder removed from disk after the scan: choosing it by its quick button finds no presets, and its box,
  // opened, finds it gone and offers no menu; both keep the sound.
  rig.Choose(kBrowseTopFolder, 1);
  fs::remove_all(fs::path(rig.w1).parent_path());
  rig.Click(rig.FolderQuick(0));
  EXPECT_TRUE(rig.State().Presets().empty());
  const size_t beforeGone = rig.prompts.menus.size();
  rig.Click(rig.DropDown(kBrowseFolder));
  EXPECT_EQ(rig.prompts.menus.size(), beforeGone);
  EXPECT_TRUE(rig.State().Folders().empty());
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.w1);

  // A list that shrank while its menu was open: the answer is an index it no longer has.
  rig.Choose(kBrowseTopFolder, 0);
  rig.plug->SelectFolder(2); // Soft: three presets
  rig.prompts.onMenu = [&](const platform::MenuPrompt&)
  {
    rig.plug->SelectFolder(1); // Hard: one preset
    return std::vector<int>{2};
  };
  rig.Click(rig.DropDown(kBrowsePreset));
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.h1);
  EXPECT_EQ(rig.State().PresetIndex(), 0);

  // Without an instrument, or with no such level, a box draws empty and opens nothing.
  for (BrowseDropDown* box :
       {new BrowseDropDown(IRECT(300, 300, 400, 320), kBrowsePreset, nullptr),
        new BrowseDropDown(IRECT(300, 330, 400, 350), static_cast<EBrowseLevel>(5), rig.plug.get())})
  {
    rig.graphics->AttachControl(box);
    box->Hide(false);
    EXPECT_EQ(box->NameAt(0), "");
    rig.Click(box);
    EXPECT_TRUE(rig.DrawnTexts(box).empty());
  }
  EXPECT_EQ(rig.prompts.menus.size(), menus + 3); // the three drop-down menus above, none for these
}

TEST(PresetBrowser, ALongNameIsDrawnWholeAndSmallerInsideItsBoxOrKeepsItsEnds)
{
  BrowserRig rig;
  const iplugin::igraphics::IText text(13.f, iplugin::igraphics::COLOR_WHITE, "Roboto-Regular");
  const float width = 202.f; // a drop-down's box inside its padding
  // The rig's text measure: half the size per byte.
  auto measured = [](const FittedName& f) { return f.text.size * 0.5f * static_cast<float>(f.name.size()); };
  struct Case
  {
    std::string name;
    float size; // the size drawn
    bool whole;
  };
  const std::string forty(40, 'n'), sixty = "Start" + std::string(50, 'm') + "Close";
  const std::string accented =
      "Pad " + std::string(30, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(30, 'y');
  for (const Case& c : {Case{"w1", 13.f, true}, Case{std::string(31, 'a'), 13.f, true}, Case{forty, 10.1f, true},
                        Case{sixty, kMinFittedNameSize, false}, Case{accented, kMinFittedNameSize, false}})
  {
    const FittedName f = FitNameToWidth(*rig.graphics, text, c.name, width);
    EXPECT_NEAR(f.text.size, c.size, 0.01f) << c.name;
    EXPECT_LE(measured(f), width) << c.name;
    if (c.whole)
    {
      EXPECT_EQ(f.name, c.name);
      continue;
    }
    const size_t cut = f.name.find("\xE2\x80\xA6");
    ASSERT_NE(cut, std::string::npos) << f.name;
    EXPECT_GT(measured(f), width - 3 * kMinFittedNameSize * 0.5f) << f.name; // no more cut than needed
    EXPECT_EQ(c.name.compare(0, cut, f.name, 0, cut), 0) << f.name;          // the start kept
    const std::string end = f.name.substr(cut + 3);
    EXPECT_EQ(c.name.compare(c.name.size() - end.size(), end.size(), end), 0) << f.name; // the end kept
    for (const std::string& part : {f.name.substr(0, cut), end})                         // no character split
      EXPECT_EQ(std::count_if(part.begin(), part.end(), [](char ch) { return (ch & 0xC0) == 0xC0; }),
                std::count_if(part.begin(), part.end(), [](char ch) { return (ch & 0xC0) == 0x80; }))
          << f.name;
  }

  // Drawn: the preset box shows the fitted name, centred in the whole box.
  const std::string path = rig.WritePreset("Keys", "Soft", sixty.c_str(), kSoundParam, 70.0);
  rig.plug->ApplyPresetFromFile(path.c_str());
  rig.plug->EnterPresetBrowse(path.c_str());
  const std::vector<std::string> drawn = rig.DrawnTexts(rig.DropDown(kBrowsePreset));
  ASSERT_EQ(drawn.size(), 1u);
  const IRECT box = rig.DropDown(kBrowsePreset)->GetRECT();
  char where[96];
  snprintf(where, sizeof where, " %g %g %g %g", box.L, box.T, box.R, box.B);
  EXPECT_EQ(drawn[0].rfind("DoDrawText " + FitNameToWidth(*rig.graphics, text, sixty, box.W() - 8.f).name + where, 0),
            0u)
      << drawn[0];
}

TEST(PresetBrowser, LoadOpensTheBrowserEvenWhenTheCurrentPresetCannotBeShown)
{
  // The current preset's file gone (moved or deleted after it loaded), or lying in the root where no level shows it:
  // Load, pressed to close the browser and again to open it, opens it at the first preset of the tree and keeps
  // the sound.
  struct Case
  {
    const char* what;
    bool rootPreset;
  };
  for (const Case& c : {Case{"file removed", false}, Case{"preset in the root", true}})
  {
    BrowserRig rig;
    IControl* load = rig.Tag(kTagLoad);
    std::string current = rig.h1;
    if (c.rootPreset)
    {
      current = Ardelon4PresetRoot() + "loose.adl4";
      fs::copy_file(rig.w2, current);
      ASSERT_TRUE(rig.plug->ApplyPresetFromFile(current.c_str())) << c.what;
    }
    rig.Click(load);
    ASSERT_FALSE(rig.State().Browsing()) << c.what;
    if (!c.rootPreset) fs::remove(current);
    const double sound = rig.Sound();

    rig.Click(load);
    ASSERT_TRUE(rig.State().Browsing()) << c.what;
    EXPECT_FALSE(rig.DropDown(kBrowsePreset)->IsHidden()) << c.what;
    EXPECT_EQ(rig.State().TopIndex(), 0) << c.what; // Keys
    EXPECT_EQ(rig.State().Presets().at(rig.State().PresetIndex()), c.rootPreset ? rig.h1 : rig.p1) << c.what;
    EXPECT_DOUBLE_EQ(rig.Sound(), sound) << c.what;
    EXPECT_EQ(rig.plug->CurrentPresetPath(), current) << c.what;
  }
}

TEST(PresetBrowser, ADX7BankOpenedThroughLoadBecomes32PresetsAndIsSelected)
{
  EditorRig rig;
  platform::TestPromptResponder prompts;
  rig.Open();
  std::vector<double> before;
  for (int p = 0; p < kNumArdelon4Params; ++p) before.push_back(rig.plug->GetParam(p)->Value());

  fs::create_directories(Ardelon4PresetRoot());
  const dx7test::Bytes bank = dx7test::NumberedBank("VOICE ");
  ASSERT_EQ(bank.size(), 4104u);
  std::ofstream(Ardelon4PresetRoot() + "Bank.syx", std::ios::binary)
      .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));

  rig.plug->RevealLoadControls(); // what Load does while the browser is closed
  const PresetBrowseState& s = rig.plug->PresetBrowse();
  ASSERT_TRUE(s.Browsing());
  auto* top = dynamic_cast<BrowseDropDown*>(rig.graphics->GetControlWithTag(kTagBrowseFirst));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->NameAt(s.TopIndex()), "Bank");
  size_t presets = 0;
  for (const std::string& folder : s.Folders())
  {
    std::vector<std::string> list;
    Ardelon4ScanFolderPresets(folder.c_str(), list);
    presets += list.size();
  }
  EXPECT_EQ(presets, 32u);
  EXPECT_EQ(s.Folders().size(), 4u);
  for (int k = 0; k < 8; ++k)
  {
    EXPECT_EQ(rig.graphics->GetControlWithTag(kTagFolderQuickFirst + k)->IsHidden(), k >= 4) << k;
    EXPECT_FALSE(rig.graphics->GetControlWithTag(kTagPresetQuickFirst + k)->IsHidden()) << k;
  }

  // Its second preset, picked with "2", becomes the sound.
  rig.ClickOn(rig.graphics->GetControlWithTag(kTagPresetQuickFirst + 1));
  auto* presetBox = dynamic_cast<BrowseDropDown*>(rig.graphics->GetControlWithTag(kTagBrowseFirst + 2));
  ASSERT_NE(presetBox, nullptr);
  EXPECT_EQ(s.PresetIndex(), 1);
  EXPECT_EQ(presetBox->NameAt(s.PresetIndex()), "VOICE 2");
  EXPECT_EQ(rig.plug->CurrentPresetPath(), s.Presets()[1]);
  bool changed = false;
  for (int p = 0; p < kNumArdelon4Params; ++p) changed |= rig.plug->GetParam(p)->Value() != before[size_t(p)];
  EXPECT_TRUE(changed);
}

TEST(PresetBrowser, APresetSavedWhileBrowsingIsListedAndReachedByTheArrows)
{
  BrowserRig rig;
  rig.Click(rig.FolderQuick(2)); // Soft: p1..p3, p1 loaded
  ASSERT_EQ(rig.plug->CurrentPresetPath(), rig.p1);
  iplugin::igraphics::IControl* save = nullptr;
  for (int i = 0; i < rig.graphics->NControls() && !save; ++i)
  {
    auto* button = dynamic_cast<iplugin::igraphics::IVButtonControl*>(rig.graphics->GetControl(i));
    if (button && std::string(button->GetLabelString()) == "Save") save = button;
  }
  ASSERT_NE(save, nullptr);

  // Saved beside p1 (sorting between p1 and p2), then into a new folder of the same top folder.
  const std::string beside = Ardelon4PresetRoot() + "Keys/Soft/p1b.adl4";
  const std::string elsewhere = Ardelon4PresetRoot() + "Keys/New ✓/n1.adl4";
  for (const std::string* path : {&beside, &elsewhere})
  {
    rig.prompts.onFile = [path](const platform::FilePrompt&) { return platform::FileAnswer{{*path}, 0}; };
    rig.Click(save);
    ASSERT_TRUE(fs::exists(*path));
  }

  // The browser stands on the preset saved last, the sound now, and its boxes and quick buttons list what is now
  // on disk.
  EXPECT_EQ(rig.State().TopIndex(), 0);
  EXPECT_EQ(rig.State().FolderIndex(), 2); // the new folder, before Soft
  EXPECT_EQ(rig.State().PresetIndex(), 0);
  EXPECT_EQ(rig.DrawnTexts(rig.DropDown(kBrowseFolder))[0].rfind("DoDrawText New ✓ ", 0), 0u);
  EXPECT_EQ(rig.DrawnTexts(rig.DropDown(kBrowsePreset))[0].rfind("DoDrawText n1 ", 0), 0u);
  EXPECT_EQ(ItemTexts(rig.Choose(kBrowseFolder, -1)), (std::vector<std::string>{"Empty", "Hard", "New ✓", "Soft"}));
  EXPECT_EQ(ItemTexts(rig.Choose(kBrowsePreset, -1)), std::vector<std::string>{"n1"});
  for (int k = 0; k < 8; ++k)
  {
    EXPECT_EQ(rig.FolderQuick(k)->IsHidden(), k >= 4) << k;
    EXPECT_EQ(rig.PresetQuick(k)->IsHidden(), k >= 1) << k;
  }

  // ">" goes on from it into Soft, where the preset saved beside p1 is reached in its turn.
  for (const std::string* path :
       std::initializer_list<const std::string*>{&rig.p1, &beside, &rig.p2, &rig.p3, &rig.h1, &elsewhere})
  {
    rig.Click(rig.Arrow(+1));
    EXPECT_EQ(rig.plug->CurrentPresetPath(), *path);
  }
  EXPECT_EQ(ItemTexts(rig.Choose(kBrowsePreset, -1)), std::vector<std::string>{"n1"});
  rig.Click(rig.FolderQuick(3)); // Soft
  EXPECT_EQ(ItemTexts(rig.Choose(kBrowsePreset, -1)), (std::vector<std::string>{"p1", "p1b", "p2", "p3"}));
}

// A drop-down lists what its folder holds when it opens: presets and folders added or removed outside the
// application since the browser looked show as they are, and the boxes stay on the preset that is heard.
TEST(PresetBrowser, ADropDownListsWhatIsOnDiskWhenItOpens)
{
  BrowserRig rig;
  rig.Click(rig.FolderQuick(2)); // Soft: p1..p3, p1 loaded
  fs::remove(rig.p2);
  const std::string added = rig.WritePreset("Keys", "Soft", "p0", kSoundParam, 5.0);
  fs::create_directories(Ardelon4PresetRoot() + "Keys/Bright");
  fs::create_directories(Ardelon4PresetRoot() + "Leads");
  struct Case
  {
    EBrowseLevel level;
    std::vector<std::string> items;
    int checked;
  };
  for (const Case& c :
       {Case{kBrowsePreset, {"p0", "p1", "p3"}, 1}, Case{kBrowseFolder, {"Bright", "Empty", "Hard", "Soft"}, 3},
        Case{kBrowseTopFolder, {"Keys", "Leads", "Pads", "Vacant"}, 0}})
  {
    const platform::MenuPrompt menu = rig.Choose(c.level, -1);
    EXPECT_EQ(ItemTexts(menu), c.items) << c.level;
    EXPECT_EQ(CheckedItem(menu), c.checked) << c.level;
  }
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.p1);
  EXPECT_EQ(rig.DrawnTexts(rig.DropDown(kBrowsePreset))[0].rfind("DoDrawText p1 ", 0), 0u);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(rig.PresetQuick(k)->IsHidden(), k >= 3) << k;

  // Chosen from the menu, the preset added outside loads.
  rig.Choose(kBrowsePreset, 0);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), added);
  EXPECT_DOUBLE_EQ(rig.Sound(), 5.0);
}
