// The wave loader row, the Space captions and the wave library sheet over a temporary wave bank: the row's menus
// list the bank and load what is chosen into the engine, the quick buttons page through sixteen entries at a
// time, arrows and arrow keys step on across kinds, the sheet sorts by every column and loads and stacks, and the
// captions offer the values that apply to the current table.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EditorRig.h"
#include "IGraphics/Controls/ITextControls.h"
#include "EditorTestAccess.h"
#include "instrument/editor/EditorKeys.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/SpaceEnumCaption.h"
#include "instrument/editor/WaveLibrarySheet.h"
#include "instrument/editor/TopBarControls.h"
#include "instrument/editor/WaveLoaderControls.h"
#include "platform/Prompts.h"
#include "tests/instrument/InstrumentProbe.h"
#include "tests/space/SpaceTestFiles.h"

namespace
{

using iplugin::igraphics::IControl;
using iplugin::igraphics::IKeyPress;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IRECT;
using spacetables::SpaceTableKey;
using spacetables::WaveBrowser;

constexpr int kBodies = 40;     // Cosmic entries of kind 0, catalogue 0..39 (periods 1..40 days)
constexpr int kVenusSun = 40;   // Cosmic, kind 4
constexpr int kMarsSun = 41;    // Cosmic, kind 4
constexpr int kEarthMoon = 42;  // Earth, kind 0
constexpr int kFirstBody = 101; // wave body of catalogue entry 0
constexpr int kTunedEntry = 5;  // the one entry with both variants

SpaceTableKey BodyKey(int i)
{
  SpaceTableKey k;
  k.planet = 0;
  k.waveBody = kFirstBody + i;
  return k;
}

void Write(const spacetest::TempWaveBank& bank, const std::string& relative, SpaceTableKey key, double periodDays)
{
  spacetest::SpcFile f;
  f.key = key;
  f.periodDays = periodDays;
  spacetest::WriteSpc(bank.PathOf(relative), f);
}

// The headless graphics object, noting which item each menu asked to be shown over its control.
class MenuNotingGraphics : public iplugin::igraphics::IGraphicsHeadless
{
public:
  using IGraphicsHeadless::IGraphicsHeadless;
  iplugin::igraphics::IPopupMenu* CreatePlatformPopupMenu(iplugin::igraphics::IPopupMenu& menu, const IRECT& bounds,
                                                          bool& isAsync) override
  {
    chosen.push_back(menu.GetChosenItemIdx());
    return IGraphicsHeadless::CreatePlatformPopupMenu(menu, bounds, isAsync);
  }
  std::vector<int> chosen;
};

// An editor over a bank of 43 tables, oscillator 0 in Space mode with its wave view on its shown page.
struct WaveRig : editortest::EditorRig
{
  spacetest::TempWaveBank bank;
  platform::TestPromptResponder responder;
  MenuNotingGraphics* menuGraphics = nullptr;

  WaveRig()
  {
    for (int i = 0; i < kBodies; ++i) Write(bank, "Cosmic/CA_b" + std::to_string(i) + ".spc", BodyKey(i), 1.0 + i);
    SpaceTableKey tuned = BodyKey(kTunedEntry);
    tuned.tune = 1;
    Write(bank, "Cosmic/CT_b" + std::to_string(kTunedEntry) + ".spc", tuned, 1.0 + kTunedEntry);
    SpaceTableKey venus, mars, moon;
    venus.planet = 2, venus.mod = 4;
    mars.planet = 4, mars.mod = 4;
    moon.planet = 0, moon.mode = 1, moon.year = 2001, moon.month = 2, moon.day = 3, moon.lonE2 = 1250;
    Write(bank, "Cosmic/CA_venus_sun.spc", venus, 500);
    Write(bank, "Cosmic/CA_mars_sun.spc", mars, 600);
    Write(bank, "Earth/EA_moon.spc", moon, 700);

    instrumenttest::StartAudio(*plug);
    auto noting = std::make_unique<MenuNotingGraphics>(*plug, 800, 600);
    menuGraphics = noting.get();
    graphics = std::move(noting);
    plug->SetupUILayout(graphics.get());
    // The oscillator pages attach these parts; without a page builder the test attaches them.
    Ardelon4EditorTestAccess access(Editor());
    for (int osc = 0; osc < 6; ++osc)
      if (!Editor().Registries().mWaveRowLoadButton[osc])
      {
        access.AttachOscWaveLoaderRow(osc);
        access.AttachOscSpaceCaptions(osc);
      }
    Announce(OscParam(0, kOscWaveMode), kWaveModeSpace);
    // The page opens as a user opens it: by its button in the page strip.
    graphics->ForControlInGroup("NAV",
                                [this](IControl* c)
                                {
                                  auto* b = dynamic_cast<PageNavButton*>(c);
                                  if (b && std::string(b->Group()) == kTabGroup[0]) ClickOn(b);
                                });
    EXPECT_STREQ(Editor().CurrentPage(), kTabGroup[0]);
  }

  void Announce(int idx, double value)
  {
    iplugin::IParam* p = plug->GetParam(idx);
    p->Set(value);
    plug->OnParamChange(idx);
    plug->SendParameterValueFromDelegate(idx, p->GetNormalized(), true);
  }
  double Value(int idx) { return plug->GetParam(idx)->Value(); }
  WaveBrowser& Browser() { return plug->WaveBrowse(); }
  EditorRegistries& Reg() { return Editor().Registries(); }
  const spacetables::SpaceTable* Installed(int osc) { return Probe(*plug).Engine().mState.mSpaceTable[osc].load(); }

  static void Click(IControl* control, bool shift = false)
  {
    const IRECT& r = control->GetRECT();
    control->OnMouseDown(r.MW(), r.MH(), IMouseMod(true, false, shift));
  }
  // The first control of oscillator osc's wave-loader section of type T (skip: how many to pass over).
  template <typename T> T* Find(int osc, int skip = 0)
  {
    for (IControl* control : Reg().mOscSpaceCtrls[osc])
      if (auto* found = dynamic_cast<T*>(control))
        if (skip-- == 0) return found;
    return nullptr;
  }
  WaveQuickButton* EntryButton(int i) { return static_cast<WaveQuickButton*>(Reg().mWaveRowEntryButtons[0][i]); }
  WaveQuickButton* KindButton(int i) { return static_cast<WaveQuickButton*>(Reg().mWaveRowKindButtons[0][i]); }
  WaveSheetPane* Sheet() { return dynamic_cast<WaveSheetPane*>(Reg().mWaveSheetPane); }

  // Answers the next menu with item `item` (-1: dismissed) and returns the menu as shown.
  platform::MenuPrompt Choose(IControl* control, int item)
  {
    responder.onMenu = [item](const platform::MenuPrompt&)
    { return item < 0 ? std::vector<int>{} : std::vector<int>{item}; };
    const size_t before = responder.menus.size();
    Click(control);
    EXPECT_EQ(responder.menus.size(), before + 1);
    platform::MenuPrompt shown = responder.menus.empty() ? platform::MenuPrompt{} : responder.menus.back();
    // The item the control asked to have placed over it.
    shown.chosen = menuGraphics->chosen.empty() ? -2 : menuGraphics->chosen.back();
    return shown;
  }
};

std::vector<std::string> Texts(const platform::MenuPrompt& menu)
{
  std::vector<std::string> texts;
  for (const auto& item : menu.items) texts.push_back(item.text);
  return texts;
}

} // namespace

TEST(WaveLoaderRow, AttachesEveryControlInItsRolesAndStartsHidden)
{
  WaveRig rig;
  EditorRegistries& reg = rig.Reg();
  EXPECT_EQ(reg.mWaveRowBrowseCtrls[0].size(), 38u);
  EXPECT_EQ(reg.mWaveRowKindButtons[0].size(), 16u);
  EXPECT_EQ(reg.mWaveRowEntryButtons[0].size(), 16u);
  EXPECT_NE(dynamic_cast<WaveLoadTuneToggle*>(reg.mWaveRowTuneToggle[0]), nullptr);
  int idleCaptions = 0, spaceCaptions = 0;
  for (IControl* c : reg.mWaveRowIdleCtrls[0]) idleCaptions += dynamic_cast<SpaceEnumCaption*>(c) != nullptr;
  for (IControl* c : reg.mWaveRowSpaceCtrls[0]) spaceCaptions += dynamic_cast<SpaceEnumCaption*>(c) != nullptr;
  EXPECT_EQ(idleCaptions, 3);
  EXPECT_EQ(spaceCaptions, 1);
  // Quick buttons share the span 15..785 in cells of 48.125 points, inset by half a point.
  EXPECT_FLOAT_EQ(reg.mWaveRowKindButtons[0][3]->GetRECT().L, 15.5f + 48.125f * 3);
  EXPECT_FLOAT_EQ(reg.mWaveRowEntryButtons[0][15]->GetRECT().R, 784.5f);
  EXPECT_FLOAT_EQ(reg.mWaveRowEntryButtons[0][0]->GetRECT().T, 347.f);

  // Space view shown, not browsing: the Load button and the idle captions, none of the browse controls; in Cosmic
  // mode without the date and place fields, which only Earth tables have.
  EXPECT_FALSE(reg.mWaveRowLoadButton[0]->IsHidden());
  for (IControl* c : reg.mWaveRowBrowseCtrls[0]) EXPECT_TRUE(c->IsHidden());
  const EditorCtrlList& earth = reg.mOscEarthCtrls[0];
  for (IControl* c : reg.mWaveRowIdleCtrls[0])
    EXPECT_EQ(c->IsHidden(), std::find(earth.begin(), earth.end(), c) != earth.end());
  // The other oscillators' pages are not shown.
  EXPECT_TRUE(reg.mWaveRowLoadButton[1]->IsHidden());
}

TEST(WaveLoaderRow, MenusListTheBankAndAChoicePlaysInTheEngine)
{
  WaveRig rig;
  EditorRegistries& reg = rig.Reg();
  WaveRig::Click(reg.mWaveRowLoadButton[0]);
  ASSERT_TRUE(rig.Browser().IsBrowsingWaves(0));
  EXPECT_EQ(reg.mWaveRowLoadButton[0]->GetValue(), 0.0); // the button does not stay pressed
  EXPECT_FALSE(reg.mWaveRowTuneToggle[0]->IsHidden());
  EXPECT_FALSE(rig.Sheet()->IsHidden());
  EXPECT_FALSE(rig.KindButton(1)->IsHidden());
  EXPECT_TRUE(rig.KindButton(2)->IsHidden()); // Cosmic has kinds 0 and 4 only

  auto* kinds = rig.Find<WaveListMenu>(0, 0);
  auto* entries = rig.Find<WaveListMenu>(0, 1);
  auto* top = rig.Find<WaveTopMenu>(0);
  ASSERT_TRUE(kinds && entries && top);

  platform::MenuPrompt shown = rig.Choose(kinds, 1);
  EXPECT_EQ(Texts(shown), (std::vector<std::string>{"0°Ari", "Sun"}));
  EXPECT_EQ(shown.chosen, 0);
  // Choosing kind "Sun" loads its first entry, Venus - Sun, into the engine.
  EXPECT_EQ(rig.Browser().CurrentWaveModIndex(0), 1);
  ASSERT_NE(rig.Installed(0), nullptr);
  EXPECT_EQ(rig.Installed(0)->key.planet, 2);
  EXPECT_EQ(rig.Installed(0)->key.mod, 4);
  EXPECT_EQ(kinds->CurrentText(), "Sun");

  shown = rig.Choose(entries, 1);
  ASSERT_EQ(shown.items.size(), 2u);
  EXPECT_EQ(shown.items[0].text.rfind("Venus", 0), 0u);
  EXPECT_NE(shown.items[0].text.find(" \xC2\xB7 1.37 yr"), std::string::npos); // 500 days with its period
  EXPECT_EQ(shown.chosen, 0);
  EXPECT_EQ(rig.Installed(0)->key.planet, 4); // Mars - Sun
  EXPECT_EQ(rig.Value(OscParam(0, kOscSpacePlanet)), 4.0);

  // Earth: its one kind, its one entry loaded; choosing the active mode again changes nothing.
  shown = rig.Choose(top, 1);
  EXPECT_EQ(Texts(shown), (std::vector<std::string>{"Cosmic", "Earth"}));
  EXPECT_EQ(shown.chosen, 0);
  EXPECT_EQ(rig.Installed(0)->key.mode, 1);
  EXPECT_EQ(rig.Value(OscParam(0, kOscSpaceMode)), 1.0);
  const spacetables::SpaceTable* earth = rig.Installed(0);
  rig.Choose(top, 1);
  EXPECT_EQ(rig.Installed(0), earth);
  EXPECT_EQ(rig.Browser().WaveCount(0), 1);

  // A dismissed menu changes nothing; an empty list opens no menu.
  rig.Choose(entries, -1);
  EXPECT_EQ(rig.Installed(0), earth);

  // Load again leaves browse: lists emptied, browse controls and sheet hidden.
  WaveRig::Click(reg.mWaveRowLoadButton[0]);
  EXPECT_FALSE(rig.Browser().IsBrowsingWaves(0));
  EXPECT_TRUE(rig.Sheet()->IsHidden());
  EXPECT_TRUE(reg.mWaveRowTuneToggle[0]->IsHidden());
  const size_t menus = rig.responder.menus.size();
  WaveRig::Click(entries);
  EXPECT_EQ(rig.responder.menus.size(), menus);
}

// The status line under the wave view says what the oscillator plays after the idle tick: the loaded table's
// figures, and nothing while its page is not shown.
TEST(WaveLoaderRow, StatusLineShowsTheInstalledTableAfterTheTick)
{
  WaveRig rig;
  auto* status = dynamic_cast<iplugin::igraphics::ITextControl*>(rig.Reg().mOscSpaceStatus[0]);
  ASSERT_NE(status, nullptr);
  WaveRig::Click(rig.Reg().mWaveRowLoadButton[0]);
  rig.Choose(rig.Find<WaveListMenu>(0, 0), 1); // Venus - Sun, 500 days
  ASSERT_NE(rig.Installed(0), nullptr);
  rig.plug->OnIdle();
  const std::string shown = status->GetStr();
  EXPECT_NE(shown.find(" p \xC2\xB7 a 500.00 d"), std::string::npos) << shown;

  ShowPageGroup(rig.graphics.get(), kTabGroup[1], &rig.Editor());
  status->SetStr("");
  rig.plug->OnIdle();
  EXPECT_STREQ(status->GetStr(), "") << "a hidden line is left alone";
}

// The entry buttons show the page of sixteen that holds the current entry; the ones past the list are hidden.
TEST(WaveLoaderRow, EntryButtonsPageBySixteen)
{
  WaveRig rig;
  rig.Browser().EnterWaveBrowse(0);
  ASSERT_EQ(rig.Browser().WaveCount(0), kBodies);
  struct Case
  {
    int entry;
    int pageStart;
    int visible;
  } cases[] = {{0, 0, 16}, {15, 0, 16}, {16, 16, 16}, {36, 32, 8}, {37, 32, 8}, {39, 32, 8}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.entry);
    rig.Browser().SelectWaveAt(0, c.entry);
    ASSERT_EQ(rig.Browser().CurrentWaveIndex(0), c.entry);
    for (int i = 0; i < 16; ++i)
    {
      EXPECT_EQ(rig.EntryButton(i)->IsHidden(), i >= c.visible) << i;
      EXPECT_EQ(rig.EntryButton(i)->Selected(), c.pageStart + i == c.entry) << i;
    }
    EXPECT_EQ(rig.EntryButton(0)->Label(), "SE" + std::to_string(kFirstBody + c.pageStart));
  }
  // On the page at 32, button 5 loads entry 37.
  WaveRig::Click(rig.EntryButton(5));
  EXPECT_EQ(rig.Browser().CurrentWaveIndex(0), 37);
  EXPECT_EQ(rig.Installed(0)->key.waveBody, kFirstBody + 37);
  EXPECT_TRUE(rig.EntryButton(5)->Selected());

  // A kind button picks the kind and loads its first entry; the kind buttons frame the current kind.
  WaveRig::Click(rig.KindButton(1));
  EXPECT_EQ(rig.Browser().CurrentWaveModIndex(0), 1);
  EXPECT_EQ(rig.Browser().CurrentWaveIndex(0), 0);
  EXPECT_TRUE(rig.KindButton(1)->Selected());
  EXPECT_FALSE(rig.KindButton(0)->Selected());
  EXPECT_EQ(rig.KindButton(1)->Label(), "Sun");
  EXPECT_FALSE(rig.EntryButton(1)->IsHidden());
  EXPECT_TRUE(rig.EntryButton(2)->IsHidden());
}

TEST(WaveLoaderRow, ArrowsAndArrowKeysStepAcrossKinds)
{
  WaveRig rig;
  rig.Browser().EnterWaveBrowse(0);
  rig.Browser().SelectWaveAt(0, kBodies - 1);
  auto* back = rig.Find<WaveArrowButton>(0, 0);
  auto* next = rig.Find<WaveArrowButton>(0, 1);
  ASSERT_TRUE(back && next);

  // Past the last entry of kind 0 on to the first of kind 4, and back.
  WaveRig::Click(next);
  EXPECT_EQ(rig.Browser().CurrentWaveModIndex(0), 1);
  EXPECT_EQ(rig.Installed(0)->key.planet, 2);
  EXPECT_EQ(next->GetValue(), 0.0);
  WaveRig::Click(back);
  EXPECT_EQ(rig.Browser().CurrentWaveModIndex(0), 0);
  EXPECT_EQ(rig.Installed(0)->key.waveBody, kFirstBody + kBodies - 1);

  // Keys: left and up step back, right and down forward, only while the shown oscillator page browses.
  struct Case
  {
    int vk;
    int expectedBody;
  } keys[] = {{37, kFirstBody + 38}, {38, kFirstBody + 37}, {39, kFirstBody + 38}, {40, kFirstBody + 39}};
  for (const Case& c : keys)
  {
    IKeyPress key;
    key.VK = c.vk;
    EXPECT_TRUE(EditorKeyHandler(rig.Editor(), key, false)) << c.vk;
    EXPECT_FALSE(EditorKeyHandler(rig.Editor(), key, true)) << c.vk; // key up does nothing
    EXPECT_EQ(rig.Installed(0)->key.waveBody, c.expectedBody) << c.vk;
  }
  rig.Browser().ExitWaveBrowse(0);
  IKeyPress right;
  right.VK = 39;
  EXPECT_FALSE(EditorKeyHandler(rig.Editor(), right, false));
  EXPECT_EQ(rig.Installed(0)->key.waveBody, kFirstBody + 39);
}

TEST(WaveLoaderRow, TunePreferenceWaitsForTheNextLoad)
{
  WaveRig rig;
  rig.Browser().EnterWaveBrowse(0);
  rig.Browser().SelectWaveAt(0, kTunedEntry);
  const spacetables::SpaceTable* avg = rig.Installed(0);
  ASSERT_NE(avg, nullptr);
  EXPECT_EQ(avg->key.tune, 0);
  WaveRig::Click(rig.Reg().mWaveRowTuneToggle[0]);
  EXPECT_TRUE(rig.Browser().WaveLoadTune(0));
  EXPECT_EQ(rig.Installed(0), avg); // no reload
  WaveRig::Click(rig.EntryButton(kTunedEntry));
  EXPECT_EQ(rig.Installed(0)->key.tune, 1);
  EXPECT_EQ(rig.Value(OscParam(0, kOscSpaceTune)), 1.0);
}

// Names are cut to ten bytes, never inside a character.
TEST(WaveLoaderRow, QuickButtonLabelsAreCutOnCharacterBoundaries)
{
  WaveRig rig;
  rig.Browser().EnterWaveBrowse(0);
  struct Case
  {
    const char* name;
    const char* label;
  } cases[] = {
      {"Short", "Short"},
      {"Mondfinsternis", "Mondfinste"},
      {"a\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6", "a\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4"}, // aÄÖÜäö: ö would split
      {"abcdefghi\xE2\x80\x94", "abcdefghi"},                                             // an em dash at byte 9
  };
  for (const Case& c : cases)
  {
    rig.Browser().Catalog()[0].name = c.name;
    EXPECT_EQ(rig.EntryButton(0)->Label(), c.label) << c.name;
  }
}

namespace
{
spacetables::WaveLibraryEntry Entry(uint8_t mode, bool avg, bool tune, uint8_t planet, int body, uint8_t modPlanet,
                                    int modBody, double period, double maxDev, double avgDev, double vel, double elli,
                                    int frames)
{
  spacetables::WaveLibraryEntry e;
  e.key.mode = mode, e.key.planet = planet, e.key.waveBody = body, e.key.modPlanet = modPlanet;
  e.key.modBody = modBody;
  e.hasAvg = avg, e.hasTune = tune;
  e.periodDays = period, e.maxDev = maxDev, e.avgDev = avgDev, e.vel = vel, e.elli = elli, e.frames = frames;
  return e;
}
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Clicks the middle of column c's header.
void ClickHeader(WaveSheetPane& sheet, int c)
{
  const IRECT h = sheet.HeaderRow();
  sheet.OnMouseDown(sheet.ColumnLeft(c) + sheet.ColumnWidth(c) / 2.f, h.MH(), IMouseMod(true));
}
} // namespace

// Every column sorts both ways in a total order: figures that are not numbers come last in either direction,
// infinities at the ends, equal keys in catalogue order.
TEST(WaveLibrarySheet, SortsByEveryColumnWithNaNLast)
{
  WaveRig rig;
  rig.Browser().EnterWaveBrowse(0);
  WaveSheetPane& sheet = *rig.Sheet();
  spacetables::WaveCatalog& cat = rig.Browser().Catalog();
  cat = {
      Entry(0, true, false, 2, 0, 255, 0, 5, 1.0, kNaN, 0, 0.5, 8),
      Entry(1, false, true, 0, 7, 3, 0, 500, kNaN, 0.2, 2, kInf, 4),
      Entry(0, true, true, 4, 0, 255, 12, 0, -kInf, 0.1, kNaN, 0, 8),
      Entry(1, true, false, 0, 0, 255, 0, 5, 3.0, kNaN, 1, kNaN, 2),
  };
  struct Case
  {
    int column;
    std::vector<int> ascending, descending;
  } cases[] = {
      {0, {0, 2, 1, 3}, {1, 3, 0, 2}}, // mode
      {1, {1, 0, 3, 2}, {2, 0, 3, 1}}, // averaged x 2 + tune
      {2, {2, 3, 0, 1}, {1, 0, 3, 2}}, // "Venus", "se7", "Mars", "Moon": byte order
      {3, {0, 3, 1, 2}, {2, 1, 0, 3}}, // "0Ari", "Earth", "se12", "0Ari"
      {4, {2, 0, 3, 1}, {1, 0, 3, 2}}, // 5, 500, 0, 5 days
      {5, {2, 0, 3, 1}, {3, 0, 2, 1}}, // 1, NaN, -inf, 3
      {6, {2, 1, 0, 3}, {1, 2, 0, 3}}, // NaN, 0.2, 0.1, NaN
      {7, {0, 3, 1, 2}, {1, 3, 0, 2}}, // 0, 2, NaN, 1
      {8, {2, 0, 1, 3}, {1, 0, 2, 3}}, // 0.5, inf, 0, NaN
      {9, {3, 1, 0, 2}, {0, 2, 1, 3}}, // frames 8, 4, 8, 2
  };
  // The default order is by period, ascending.
  sheet.BuildView();
  EXPECT_EQ(sheet.View(), cases[4].ascending);
  ClickHeader(sheet, 4);
  EXPECT_EQ(sheet.HeaderText(4), "Period \xE2\x96\xBE");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.column);
    ClickHeader(sheet, c.column);
    if (!sheet.Ascending()) ClickHeader(sheet, c.column);
    ASSERT_EQ(sheet.SortColumn(), c.column);
    sheet.BuildView();
    EXPECT_EQ(sheet.View(), c.ascending);
    EXPECT_NE(sheet.HeaderText(c.column).find(" \xE2\x96\xB4"), std::string::npos); // the ascending arrow
    ClickHeader(sheet, c.column);
    sheet.BuildView();
    EXPECT_EQ(sheet.View(), c.descending);
  }
  // The margin beside the columns hits nothing.
  const int column = sheet.SortColumn();
  const bool ascending = sheet.Ascending();
  sheet.OnMouseDown(sheet.Sheet().L + 3.f, sheet.HeaderRow().MH(), IMouseMod(true));
  EXPECT_EQ(sheet.SortColumn(), column);
  EXPECT_EQ(sheet.Ascending(), ascending);

  WaveSheetPane::Cells cells;
  sheet.FillCells(cat[2], cells);
  const char* expected[] = {"C", "A T", "Mars", "se12", "?", "-inf", "0.10", "\xE2\x80\x94", "\xE2\x80\x94", "8 p"};
  for (int i = 0; i < WaveSheetPane::kColumns; ++i) EXPECT_STREQ(cells[i].data(), expected[i]) << i;
  sheet.FillCells(cat[1], cells);
  EXPECT_STREQ(cells[1].data(), "T");
  EXPECT_STREQ(cells[2].data(), "se7");
  EXPECT_STREQ(cells[3].data(), "Earth");
  EXPECT_STREQ(cells[4].data(), "1.37 yr");
  EXPECT_STREQ(cells[8].data(), "inf");
  sheet.FillCells(cat[0], cells);
  EXPECT_STREQ(cells[4].data(), "5.000 d");
  cat[0].periodDays = 5000;
  sheet.FillCells(cat[0], cells);
  EXPECT_STREQ(cells[4].data(), "14 yr");
  // A modulator kind names its table: Saturn against the Moon is not Saturn against 0Ari.
  cat[0].key.mod = 1;
  sheet.FillCells(cat[0], cells);
  EXPECT_STREQ(cells[3].data(), "Moon");
}

TEST(WaveLibrarySheet, RowsLoadAndStackForTheLowestBrowsingRow)
{
  WaveRig rig;
  WaveSheetPane& sheet = *rig.Sheet();
  rig.Announce(OscParam(2, kOscWaveMode), kWaveModeSpace);
  rig.Browser().EnterWaveBrowse(2);
  rig.Browser().EnterWaveBrowse(0);
  ASSERT_FALSE(sheet.IsHidden());
  sheet.BuildView();
  ASSERT_EQ(sheet.View().size(), 43u);
  const IRECT list = sheet.ListArea();
  auto clickRow = [&](int i, bool shift = false)
  { sheet.OnMouseDown(list.MW(), list.T + 24.f * i + 12.f - sheet.Scroll(), IMouseMod(true, false, shift)); };

  // Sorted by period: row i is catalogue entry i. A click loads into oscillator 0, the lower browsing row.
  clickRow(3);
  ASSERT_NE(rig.Installed(0), nullptr);
  EXPECT_EQ(rig.Installed(0)->key.waveBody, kFirstBody + 3);
  EXPECT_EQ(rig.Browser().CurrentCatalogIndex(0), 3);
  EXPECT_EQ(rig.Browser().CurrentCatalogIndex(2), -1);
  EXPECT_NE(sheet.FooterText().find("43 waves  -  click a row to load"), std::string::npos);

  // Shift-click stacks (the loaded one with it); the footer counts the stack; again takes it out.
  clickRow(7, true);
  EXPECT_EQ(rig.Browser().WaveStackCount(0), 2);
  EXPECT_TRUE(rig.Browser().IsWaveInStack(0, 7));
  EXPECT_EQ(sheet.FooterText(), "43 waves  -  2 stacked (averaged)  -  Shift-click to add/remove");
  clickRow(7, true);
  EXPECT_EQ(rig.Browser().WaveStackCount(0), 0);
  EXPECT_FALSE(rig.Browser().IsWaveInStack(0, 7));

  // The wheel scrolls three rows a unit, from the top to where the last row meets the list's bottom.
  sheet.OnMouseWheel(0, 0, IMouseMod(), -1.f);
  EXPECT_FLOAT_EQ(sheet.Scroll(), 72.f);
  sheet.OnMouseWheel(0, 0, IMouseMod(), -100.f);
  EXPECT_FLOAT_EQ(sheet.Scroll(), 24.f * 43 - list.H());
  clickRow(42);
  EXPECT_EQ(rig.Installed(0)->key.mode, 1); // the Earth table, last by period
  sheet.OnMouseWheel(0, 0, IMouseMod(), 100.f);
  EXPECT_FLOAT_EQ(sheet.Scroll(), 0.f);

  // A click in the title band does nothing; outside the sheet or on its close button browse ends for the
  // lower row, and the sheet stays while the other one browses.
  sheet.OnMouseDown(sheet.Sheet().L + 40.f, sheet.Sheet().T + 10.f, IMouseMod(true));
  EXPECT_TRUE(rig.Browser().IsBrowsingWaves(0));
  sheet.OnMouseDown(5.f, 5.f, IMouseMod(true));
  EXPECT_FALSE(rig.Browser().IsBrowsingWaves(0));
  EXPECT_TRUE(rig.Browser().IsBrowsingWaves(2));
  EXPECT_FALSE(sheet.IsHidden());
  const IRECT close = sheet.CloseButton();
  sheet.OnMouseDown(close.MW(), close.MH(), IMouseMod(true));
  EXPECT_FALSE(rig.Browser().IsBrowsingWaves(2));
  EXPECT_TRUE(sheet.IsHidden());
}

// The arrow keys step through the library's rows as the sheet lists them, whatever mode, kind or sort they come
// in, round at either end and over a wave whose file no longer reads; the row stepped to comes into view.
TEST(WaveLibrarySheet, ArrowKeysStepTheRowsAsListed)
{
  WaveRig rig;
  WaveSheetPane& sheet = *rig.Sheet();
  rig.Browser().EnterWaveBrowse(0);
  ASSERT_FALSE(sheet.IsHidden());
  sheet.BuildView();
  ASSERT_EQ(sheet.View().size(), 43u);
  std::vector<uint8_t> cut = spacetest::SpcBytes(spacetest::SpcFile{});
  cut.resize(cut.size() / 2);
  spacetest::WriteBytes(rig.bank.PathOf("Cosmic/CA_mars_sun.spc"), cut); // after the scan: listed, unreadable

  const struct
  {
    const char* name;
    bool descending; // by period
    int startRow, vk, expectedRow;
  } cases[] = {
      {"up from the Earth table to the Cosmic row above it, over Mars", false, 42, 38, 40},
      {"down from the last row round to the first", false, 42, 40, 0},
      {"left from the first row round to the last", false, 0, 37, 42},
      {"right from Venus over Mars to the Earth table", false, 40, 39, 42},
      {"down from a body to the next", false, 3, 40, 4},
      {"down in the descending sort, over Mars", true, 0, 40, 2},
      {"up in the descending sort round to the last row", true, 0, 38, 42},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    if (c.descending != !sheet.Ascending()) ClickHeader(sheet, WaveSheetPane::kPeriodColumn);
    sheet.BuildView();
    ASSERT_TRUE(rig.Browser().LoadWaveByCatalogIndex(0, sheet.View()[c.startRow]));
    IKeyPress key;
    key.VK = c.vk;
    EXPECT_TRUE(EditorKeyHandler(rig.Editor(), key, false));
    const int expected = sheet.View()[c.expectedRow];
    EXPECT_EQ(rig.Browser().CurrentCatalogIndex(0), expected);
    ASSERT_NE(rig.Installed(0), nullptr);
    EXPECT_TRUE(spacetables::WaveLibraryKeysEqual(rig.Installed(0)->key, rig.Browser().WaveCatalogEntry(expected).key));
    const float top = 24.f * c.expectedRow;
    EXPECT_GE(top, sheet.Scroll());
    EXPECT_LE(top + 24.f, sheet.Scroll() + sheet.ListArea().H());
  }
}

TEST(WaveLibrarySheet, DrawsOnlyWhileARowBrowses)
{
  WaveRig rig;
  auto& g = *rig.graphics;
  rig.graphics->RunFrame();
  g.ClearLog();
  rig.Sheet()->Draw(g);
  EXPECT_TRUE(g.Log().empty());
  rig.Browser().EnterWaveBrowse(0);
  rig.Sheet()->Draw(g);
  bool title = false, footer = false;
  for (const std::string& line : g.Log())
  {
    title = title || line.find("DoDrawText Wave Library") == 0;
    footer = footer || line.find("DoDrawText 43 waves") == 0;
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(footer);

  // The current entry of the lowest browsing row is highlighted; its stacked entries are marked.
  auto count = [&](const char* prefix)
  {
    int n = 0;
    for (const std::string& line : g.Log()) n += line.rfind(prefix, 0) == 0;
    return n;
  };
  const char* kCurrentFill = "PathFill 95 200 175 110";
  const char* kStackFill = "PathFill 70 120 180 255";
  rig.Announce(OscParam(2, kOscWaveMode), kWaveModeSpace);
  rig.Browser().EnterWaveBrowse(2);
  rig.Browser().LoadWaveByCatalogIndex(2, 4);
  g.ClearLog();
  rig.Sheet()->Draw(g);
  EXPECT_EQ(count(kCurrentFill), 0); // row 2's entry: row 0 is the one the sheet serves
  rig.Browser().LoadWaveByCatalogIndex(0, 3);
  rig.Browser().ToggleWaveStackByCatalogIndex(0, 7);
  g.ClearLog();
  rig.Sheet()->Draw(g);
  EXPECT_EQ(count(kCurrentFill), 1);
  EXPECT_EQ(count(kStackFill), 2);
}

namespace
{
struct MenuItemView
{
  std::string text;
  bool enabled;
  bool checked;
};
} // namespace

// The captions' menus: which values each offers, greys out or leaves out for the current table.
TEST(SpaceCaptions, MenusOfferTheValuesThatApply)
{
  WaveRig rig;
  std::vector<SpaceEnumCaption*> captions;
  for (IControl* c : rig.Reg().mOscSpaceCtrls[0])
    if (auto* caption = dynamic_cast<SpaceEnumCaption*>(c)) captions.push_back(caption);
  ASSERT_EQ(captions.size(), 4u);
  SpaceEnumCaption& mode = *captions[0];
  SpaceEnumCaption& planet = *captions[1];
  SpaceEnumCaption& mod = *captions[2];
  SpaceEnumCaption& curve = *captions[3];
  EXPECT_EQ(mode.ParamIdx(), OscParam(0, kOscSpaceMode));
  EXPECT_EQ(planet.ParamIdx(), OscParam(0, kOscSpacePlanet));
  EXPECT_EQ(mod.ParamIdx(), OscParam(0, kOscSpaceMod));
  EXPECT_EQ(curve.ParamIdx(), OscParam(0, kOscSpaceCurve));

  struct Case
  {
    const char* name;
    double mode, planet;
    SpaceEnumCaption* caption;
    std::vector<std::string> enabled;  // selectable items, in order
    std::vector<std::string> disabled; // listed but greyed
    std::string checked;
  } cases[] = {
      {"Earth planets",
       1,
       0,
       &planet,
       {"Moon", "MeanNode", "TrueNode", "MeanLilith", "TrueLilith", "NatLilith", "Priapus", "Ascendant"},
       {},
       "Moon"},
      {"Cosmic planets",
       0,
       2,
       &planet,
       {"Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto", "Ceres", "Pallas",
        "Juno", "Vesta", "Chiron", "Pholus", "EMB"},
       {},
       "Venus"},
      {"planet not in the mode",
       1,
       2,
       &planet,
       {"Moon", "MeanNode", "TrueNode", "MeanLilith", "TrueLilith", "NatLilith", "Priapus", "Ascendant"},
       {},
       ""},
      {"curves",
       0,
       2,
       &curve,
       {"Longitude", "Latitude"},
       {"Distance", "Speed", "Declination", "Magnitude"},
       "Longitude"},
      {"Ascendant curves",
       1,
       16,
       &curve,
       {"Longitude"},
       {"Latitude", "Distance", "Speed", "Declination", "Magnitude"},
       "Longitude"},
      {"modes", 1, 0, &mode, {"Cosmic", "Earth"}, {}, "Earth"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    rig.Announce(OscParam(0, kOscSpaceMode), c.mode);
    rig.Announce(OscParam(0, kOscSpacePlanet), c.planet);
    const platform::MenuPrompt shown = rig.Choose(c.caption, -1);
    std::vector<std::string> enabled, disabled, checked;
    for (const auto& item : shown.items)
    {
      (item.enabled ? enabled : disabled).push_back(item.text);
      if (item.checked) checked.push_back(item.text);
    }
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(disabled, c.disabled);
    EXPECT_EQ(checked, c.checked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.checked});
    EXPECT_EQ(shown.chosen, -1);
  }
  // The caption still names a planet that its menu leaves out.
  rig.Announce(OscParam(0, kOscSpaceMode), 1);
  rig.Announce(OscParam(0, kOscSpacePlanet), 2);
  EXPECT_STREQ(planet.CurrentText(), "Venus");
  EXPECT_STREQ(mod.CurrentText(), "0°Ari");
}

TEST(SpaceCaptions, AChoiceSetsTheParameterAndADisabledOneNothing)
{
  WaveRig rig;
  SpaceEnumCaption* planet = nullptr;
  SpaceEnumCaption* curve = nullptr;
  for (IControl* c : rig.Reg().mOscSpaceCtrls[0])
    if (auto* caption = dynamic_cast<SpaceEnumCaption*>(c))
    {
      if (caption->ParamIdx() == OscParam(0, kOscSpacePlanet)) planet = caption;
      if (caption->ParamIdx() == OscParam(0, kOscSpaceCurve)) curve = caption;
    }
  ASSERT_TRUE(planet && curve);
  rig.Announce(OscParam(0, kOscSpaceMode), 0);

  // Item 3 of the Cosmic list is Mars (value 4): the parameter and its control follow.
  rig.Choose(planet, 3);
  EXPECT_EQ(rig.Value(OscParam(0, kOscSpacePlanet)), 4.0);
  EXPECT_STREQ(planet->CurrentText(), "Mars");
  rig.Choose(planet, -1);
  EXPECT_EQ(rig.Value(OscParam(0, kOscSpacePlanet)), 4.0);

  // A greyed curve coming back from the menu is refused; an available one is taken.
  rig.Choose(curve, -1);
  ASSERT_EQ(curve->ItemValues().size(), 6u);
  iplugin::igraphics::IPopupMenu answer;
  answer.AddItem("Distance");
  answer.SetChosenItemIdx(2);
  curve->OnPopupMenuSelection(&answer, 0);
  EXPECT_EQ(rig.Value(OscParam(0, kOscSpaceCurve)), 0.0);
  answer.SetChosenItemIdx(1);
  curve->OnPopupMenuSelection(&answer, 0);
  EXPECT_EQ(rig.Value(OscParam(0, kOscSpaceCurve)), 1.0);
  curve->OnPopupMenuSelection(nullptr, 0);
  answer.SetChosenItemIdx(9);
  curve->OnPopupMenuSelection(&answer, 0);
  EXPECT_EQ(rig.Value(OscParam(0, kOscSpaceCurve)), 1.0);
}
