// The oscillator, matrix and Speed pages on the headless graphics object: every page built, hidden after the
// layout and shown when switched to, its controls at their places with their parameters and registries; and the
// small controls those pages hold (title, ratio readout, compact field, view buttons) as the user meets them.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EditorRig.h"
#include "IGraphics/Controls/ITextControls.h"
#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/Controls/IVKnobSliderControls.h"
#include "IGraphics/IControl.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/SmallPageControls.h"
#include "platform/Prompts.h"
#include "tests/instrument/InstrumentProbe.h"

using namespace editortest;
using iplugin::igraphics::ICaptionControl;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IMouseInfo;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::ITextControl;
using iplugin::igraphics::IVectorBase;
using iplugin::igraphics::IVSliderControl;
using iplugin::igraphics::IVToggleControl;

namespace
{
constexpr float yr2 = -231.f, yr3 = -189.f, yr4 = -147.f, yr6 = -63.f, yr8 = 36.f, yr9 = 78.f;
constexpr const char* kMark = "\xE2\x96\xBE";

struct PagesRig : EditorRig
{
  platform::TestPromptResponder prompts;

  PagesRig() { Open(); }
  EditorRegistries& Reg() { return Editor().Registries(); }
  std::vector<IControl*> Group(const char* group)
  {
    std::vector<IControl*> controls;
    graphics->ForControlInGroup(group, [&](IControl* c) { controls.push_back(c); });
    return controls;
  }
  void Show(const char* page) { ShowPageGroup(graphics.get(), page, &Editor()); }
  iplugin::IParam& Param(int idx) { return *plug->GetParam(idx); }
  // A value as the host announces it: stored, converted, shown.
  void Announce(int idx, double value)
  {
    Param(idx).Set(value);
    plug->OnParamChange(idx);
    plug->OnParamChangeUI(idx, iplugin::kParamSourceDelegate);
  }
  void Click(IControl* c, IMouseMod mod = IMouseMod(true))
  {
    const IRECT r = c->GetRECT();
    Press(r.MW(), r.MH(), mod);
    graphics->OnMouseUp({IMouseInfo{r.MW(), r.MH(), 0, 0, mod}});
  }
  void Press(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    graphics->OnMouseDown({IMouseInfo{x, y, 0, 0, mod}});
  }
  void Drag(float x, float y, float dY, IMouseMod mod = IMouseMod(true))
  {
    graphics->OnMouseDrag({IMouseInfo{x, y, 0, dY, mod}});
  }
  void Release(float x, float y) { graphics->OnMouseUp({IMouseInfo{x, y, 0, 0, IMouseMod(true)}}); }
};

IRECT Place(float dx, float dy, float w, float h)
{
  return IRECT(400.f + dx - w / 2.f, 300.f + dy - h / 2.f, 400.f + dx + w / 2.f, 300.f + dy + h / 2.f);
}

::testing::AssertionResult SameRect(const IRECT& a, const IRECT& b)
{
  const float tol = 0.01f;
  if (std::fabs(a.L - b.L) < tol && std::fabs(a.T - b.T) < tol && std::fabs(a.R - b.R) < tol &&
      std::fabs(a.B - b.B) < tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.L << ", " << a.T << ", " << a.R << ", " << a.B << ") vs (" << b.L
                                       << ", " << b.T << ", " << b.R << ", " << b.B << ")";
}

// What a control is, in the pages' terms; the most derived match first.
std::string Kind(IControl* c)
{
  if (dynamic_cast<OscTitleToggle*>(c)) return "title";
  if (dynamic_cast<RatioReadout*>(c)) return "ratio";
  if (dynamic_cast<CompactControl*>(c)) return "field";
  if (dynamic_cast<OscPageViewButton*>(c)) return "view";
  if (dynamic_cast<SpeedViewButton*>(c)) return "speedview";
  if (dynamic_cast<MatrixKnobControl*>(c)) return "cell";
  if (dynamic_cast<MixFlipKnob*>(c)) return "mixflip";
  if (dynamic_cast<SineDoubleKnob*>(c)) return "sine";
  if (dynamic_cast<CosineDoubleKnob*>(c)) return "cosine";
  if (dynamic_cast<MixABDoubleKnob*>(c)) return "mixab";
  if (dynamic_cast<DoubleKnob*>(c)) return "double";
  if (dynamic_cast<RuvSmall*>(c)) return "knob";
  if (dynamic_cast<IVToggleControl*>(c)) return "toggle";
  if (dynamic_cast<IVSliderControl*>(c)) return "slider";
  if (dynamic_cast<ICaptionControl*>(c)) return "caption";
  if (dynamic_cast<ITextControl*>(c)) return "text";
  return "other";
}

std::string Label(IControl* c)
{
  if (auto* field = dynamic_cast<CompactControl*>(c)) return field->Name();
  if (auto* vector = dynamic_cast<IVectorBase*>(c)) return vector->GetLabelString();
  if (auto* text = dynamic_cast<ITextControl*>(c)) return text->GetStr();
  return "";
}

int Meter(IControl* c)
{
  auto* target = dynamic_cast<IModMeterTarget*>(c);
  return target ? target->ModMeterTarget() : -1;
}

// One control of a page table: its place in the page's attach order, kind, parameter, label and placement.
struct Row
{
  int index;
  const char* kind;
  int param;         // -1 none
  const char* label; // null: the stock default, the parameter's name
  IRECT rect;
};

void CheckRows(const std::vector<IControl*>& page, const std::vector<Row>& rows)
{
  for (const Row& row : rows)
  {
    SCOPED_TRACE(testing::Message() << "row at " << row.index << " (" << row.label << ")");
    ASSERT_LT(row.index, static_cast<int>(page.size()));
    IControl* c = page[row.index];
    EXPECT_EQ(Kind(c), row.kind);
    EXPECT_EQ(c->GetParamIdx(0), row.param);
    if (row.label)
    {
      EXPECT_EQ(Label(c), row.label);
    }
    EXPECT_TRUE(SameRect(c->GetRECT(), row.rect));
  }
}

// The controls the page's hooks attached to an oscillator page: curve, table and morph editors and the
// wave-loader section beyond the page's own seven Space fields and status line.
size_t HookControls(EditorRegistries& reg, int osc)
{
  return reg.mOscEnvEditors[osc].size() + reg.mOscKeySCtrls[osc].size() + reg.mOscTableCtrls[osc].size() +
         reg.mOscMorphCtrls[osc].size() + (reg.mOscSpaceCtrls[osc].size() - 7);
}

// Every parameter of every slot of the page's controls, in attach order, without those of the LFO toggle.
std::vector<int> PageParams(const std::vector<IControl*>& page, const EditorCtrlList& skip)
{
  std::vector<int> params;
  for (IControl* c : page)
  {
    if (std::find(skip.begin(), skip.end(), c) != skip.end()) continue;
    for (int v = 0; v < c->NVals(); ++v)
      if (c->GetParamIdx(v) >= 0) params.push_back(c->GetParamIdx(v));
  }
  return params;
}
} // namespace

// --- Oscillator pages ---

TEST(OscPages, ControlsSitAtTheirPlacesWithTheirParameters)
{
  PagesRig rig;
  const IRECT viewCell0(288.5f, 164.f, 288.f + 224.f / 3.f - 0.5f, 184.f);
  const IRECT viewCell2(288.f + 448.f / 3.f + 0.5f, 164.f, 511.5f, 184.f);
  for (int osc : {0, 4})
  {
    SCOPED_TRACE(osc);
    const auto p = [osc](int member) { return OscParam(osc, member); };
    const int lfoRow = osc >= 3 ? 1 : 0; // row 20 shifts the rows after it
    const std::vector<Row> rows = {
        {0, "title", -1, "", Place(0, yr2, 224, 21)},
        {1, "ratio", -1, "", Place(-140, yr2, 112, 21)},
        {2, "knob", p(kOscCoarse), "Nom", Place(-112, yr3, 70, 70)},
        {4, "knob", p(kOscDetune), "Fine", Place(112, yr3, 70, 70)},
        {7, "field", p(kOscKbdBreak), "Break", Place(0, -168, 89.6f, 21)},
        {9, "field", p(kOscKbdRCurve), "R.Crv", Place(84, yr4, 89.6f, 21)},
        {10, "view", -1, "Table", viewCell0},
        {12, "view", -1, "KeyS", viewCell2},
        {13, "sine", p(kOscSine), "Sine", Place(-336, -210, 70, 70)},
        {15, "double", p(kOscCosPhase), "CosPhase", Place(-224, yr4, 70, 70)},
        {16, "mixab", p(kOscAB), "A/B", Place(224, -210, 70, 70)},
        {18, "double", p(kOscPhase), "Phase", Place(-336, yr4, 70, 70)},
        {19 + lfoRow, "field", p(kOscAttack), "Attack", Place(-252, -69, 112, 35)},
        {21 + lfoRow, "slider", p(kOscKbdRate), nullptr, Place(-126, yr8, 28, 232)},
        {25 + lfoRow, "field", p(kOscRelease), "Release", Place(252, -69, 112, 35)},
    };
    const std::vector<IControl*> page = rig.Group(kTabGroup[osc]);
    CheckRows(page, rows);
    if (osc >= 3) CheckRows(page, {{19, "toggle", p(kOscKeyMode), nullptr, Place(-280, yr4, 28, 21)}});

    // The Space section's own fields, found through its registries.
    EditorRegistries& reg = rig.Reg();
    ASSERT_FALSE(reg.mWaveRowSpaceCtrls[osc].empty());
    CheckRows(reg.mWaveRowSpaceCtrls[osc], {{0, "field", p(kOscSpaceXFade), "XFade", Place(0, -84, 112, 35)}});
    ASSERT_EQ(reg.mOscEarthCtrls[osc].size(), 5u);
    CheckRows(reg.mOscEarthCtrls[osc], {{0, "field", p(kOscSpaceYear), "Year", Place(-224, yr9, 112, 35)},
                                        {4, "field", p(kOscSpaceLat), "Lat", Place(224, yr9, 112, 35)}});
    ASSERT_NE(reg.mOscSpaceStatus[osc], nullptr);
    CheckRows({reg.mOscSpaceStatus[osc]}, {{0, "text", -1, "", Place(0, 137.5f, 384, 21)}});
    EXPECT_EQ(reg.mOscSpaceCtrls[osc].back(), reg.mOscSpaceStatus[osc]);
    EXPECT_EQ(reg.mOscSpaceCtrls[osc].front(), reg.mWaveRowSpaceCtrls[osc].front());
    // The date and place fields are idle controls of the wave row, after whatever the hooks put there.
    const EditorCtrlList& idle = reg.mWaveRowIdleCtrls[osc];
    ASSERT_GE(idle.size(), 5u);
    EXPECT_TRUE(std::equal(idle.end() - 5, idle.end(), reg.mOscEarthCtrls[osc].begin()));
  }
}

TEST(OscPages, RegistriesCountsAndParametersPerOscillator)
{
  PagesRig rig;
  EditorRegistries& reg = rig.Reg();
  for (int osc = 0; osc < 6; ++osc)
  {
    SCOPED_TRACE(osc);
    const std::vector<IControl*> page = rig.Group(kTabGroup[osc]);
    // 84 controls on pages "1".."3", 85 with the LFO clock toggle on "4".."6"; 51 of them come with the hooks.
    const size_t own = osc >= 3 ? 34 : 33;
    EXPECT_EQ(page.size(), own + HookControls(reg, osc));
    EXPECT_EQ(reg.mOscLfoCtrls[osc].size(), osc >= 3 ? 1u : 0u);
    EXPECT_EQ(reg.mOscAdsrCtrls[osc].size(), 7u);
    EXPECT_EQ(reg.mOscHiddenCtrls[osc].size(), 5u);
    ASSERT_EQ(reg.mOscViewButtons[osc].size(), 3u);
    const int views[] = {1, 0, 2};
    for (int b = 0; b < 3; ++b)
      EXPECT_EQ(static_cast<OscPageViewButton*>(reg.mOscViewButtons[osc][b])->View(), views[b]);
    EXPECT_EQ(Kind(reg.mOscMixABKnob[osc]), "mixab");
    EXPECT_EQ(reg.mOscABCKnob[osc]->GetParamIdx(0), OscParam(osc, kOscABC));
    EXPECT_EQ(reg.mOscAdsrCtrls[osc][2]->GetParamIdx(0), OscParam(osc, kOscKbdRate));
    EXPECT_EQ(reg.mOscAdsrCtrls[osc][5]->GetParamIdx(0), OscParam(osc, kOscSustain));
    EXPECT_TRUE(reg.mOscWaveCtrls[osc].empty());
  }

  // Page n is page 1 (or page 4, for the LFO oscillators) moved by 44 parameters and 6 meter targets per
  // oscillator.
  for (int osc = 1; osc < 6; ++osc)
  {
    SCOPED_TRACE(osc);
    const int base = osc >= 3 ? 3 : 0;
    const std::vector<IControl*> page = rig.Group(kTabGroup[osc]);
    const std::vector<IControl*> first = rig.Group(kTabGroup[base]);
    std::vector<int> expected = PageParams(first, {});
    for (int& idx : expected) idx += kOscParamCount * (osc - base);
    EXPECT_EQ(PageParams(page, {}), expected);
    ASSERT_EQ(page.size(), first.size());
    for (size_t i = 0; i < page.size(); ++i)
    {
      if (Meter(first[i]) < 0) continue;
      EXPECT_EQ(Meter(page[i]), Meter(first[i]) + 6 * (osc - base)) << i;
    }
  }
  // Pages 4..6 are pages 1..3 plus the LFO clock toggle.
  std::vector<int> fourth = PageParams(rig.Group("4"), reg.mOscLfoCtrls[3]);
  for (int& idx : fourth) idx -= 3 * kOscParamCount;
  EXPECT_EQ(fourth, PageParams(rig.Group("1"), {}));
  const std::vector<IControl*> first = rig.Group("1");
  EXPECT_EQ(Meter(first[13]), 1);
  EXPECT_EQ(Meter(first[18]), 0);
  EXPECT_EQ(Meter(first[16]), 4);

  // Only the detune has a knob; the fine frequency shows in the ratio readout.
  const std::vector<int> params = PageParams(first, {});
  EXPECT_EQ(std::count(params.begin(), params.end(), OscParam(0, kOscDetune)), 1);
  EXPECT_EQ(std::count(params.begin(), params.end(), OscParam(0, kOscFine)), 0);
}

TEST(OscPages, HiddenAfterTheLayoutAndShownByTheirPageAndView)
{
  PagesRig rig;
  for (const char* group : {"1", "2", "3", "4", "5", "6", "A", "P", "S"})
    for (IControl* c : rig.Group(group)) EXPECT_TRUE(c->IsHidden()) << group << " " << Kind(c) << " " << Label(c);

  EditorRegistries& reg = rig.Reg();
  rig.Announce(OscParam(4, kOscWaveMode), kWaveModeSine);
  rig.Announce(OscParam(4, kOscIsLFO), 0.0);
  rig.Show("5");
  const std::vector<IControl*> page = rig.Group("5");
  for (int i : {0, 1, 2, 3, 4, 11, 12, 13, 14, 15, 18}) EXPECT_FALSE(page[i]->IsHidden()) << Kind(page[i]) << i;
  for (IControl* c : reg.mOscHiddenCtrls[4]) EXPECT_TRUE(c->IsHidden());
  EXPECT_TRUE(reg.mOscLfoCtrls[4][0]->IsHidden()) << "the clock toggle waits for the LFO switch";
  EXPECT_TRUE(reg.mOscMixABKnob[4]->IsHidden()) << "no A/B mix for a sine";
  EXPECT_TRUE(reg.mOscViewButtons[4][0]->IsHidden()) << "no wave view for a sine";
  for (IControl* c : reg.mOscAdsrCtrls[4]) EXPECT_FALSE(c->IsHidden());
  for (IControl* c : reg.mOscSpaceCtrls[4]) EXPECT_TRUE(c->IsHidden());

  // The Space wave view shows the Space section with its status line; Cosmic tables hide the date fields.
  rig.Announce(OscParam(4, kOscWaveMode), kWaveModeSpace);
  rig.Announce(OscParam(4, kOscIsLFO), 1.0);
  EXPECT_EQ(rig.plug->GetOscPageView(4), 1);
  EXPECT_FALSE(reg.mOscLfoCtrls[4][0]->IsHidden());
  EXPECT_FALSE(reg.mOscSpaceStatus[4]->IsHidden());
  EXPECT_FALSE(reg.mWaveRowSpaceCtrls[4][0]->IsHidden());
  for (IControl* c : reg.mOscAdsrCtrls[4]) EXPECT_TRUE(c->IsHidden());
  EXPECT_EQ(Label(reg.mOscViewButtons[4][0]), "Space");

  rig.Show("M");
  for (IControl* c : rig.Group("5")) EXPECT_TRUE(c->IsHidden());
}

// --- Matrix pages ---

TEST(MatrixPages, TitleFieldsAndTheGridOfCells)
{
  PagesRig rig;
  struct Page
  {
    const char* group;
    bool isAmp;
    const char* title;
    int master, dyn, base;
    const char* masterName;
    const char* dynName;
    float dynValueSize;
    iplugin::igraphics::IColor above, below;
  };
  const Page pages[] = {
      {"A", true, "Amplitude", kParamAmMaster, kParamAmDyn, 291, "AM", "AM Dyn", 18.f, Ardelon4Colors::kCyan,
       Ardelon4Colors::kClrAmpLat},
      {"P", false, "Phase", kParamFmMaster, kParamFmDyn, 333, "FM", "FM Dyn", 12.f, Ardelon4Colors::kMagenta,
       Ardelon4Colors::kClrPhaseLat},
  };
  for (const Page& pg : pages)
  {
    SCOPED_TRACE(pg.group);
    const std::vector<IControl*> page = rig.Group(pg.group);
    ASSERT_EQ(page.size(), 45u);
    CheckRows(page, {
                        {0, "text", -1, pg.title, Place(0, yr2, 336, 21)},
                        {1, "field", pg.master, pg.masterName, Place(224, yr2, 112, 21)},
                        {2, "field", pg.dyn, pg.dynName, Place(-224, yr2, 112, 21)},
                        {3, "cell", pg.base, nullptr, IRECT(32.5f, 105.f, 95.5f, 168.f)},
                        {3 + 7 * 5 + 6, "cell", pg.base + 41, nullptr, IRECT(704.5f, 420.f, 767.5f, 483.f)},
                    });
    EXPECT_EQ(static_cast<CompactControl*>(page[1])->Style().valueText.size, 18.f);
    EXPECT_EQ(static_cast<CompactControl*>(page[2])->Style().valueText.size, pg.dynValueSize);
    // Parameters base..base + 41 each have one cell, in index order, row by row.
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 7; ++c)
      {
        auto* cell = dynamic_cast<MatrixKnobControl*>(page[3 + 7 * r + c]);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetParamIdx(0), pg.base + 7 * r + c);
        EXPECT_EQ(cell->Row(), r);
        EXPECT_EQ(cell->Column(), c);
        EXPECT_EQ(cell->IsAmp(), pg.isAmp);
        EXPECT_TRUE(SameRect(cell->GetRECT(), Place(-336.f + 112.f * c, -163.5f + 63.f * r, 63, 63)));
        const auto& expected = c == r ? Ardelon4Colors::kClrSelf : (c > r && c < 6) ? pg.above : pg.below;
        EXPECT_EQ(cell->GetRoleColor(iplugin::igraphics::kFG), expected) << r << "," << c;
      }
  }
}

TEST(MatrixPages, EveryCellDrivesItsMatrixEntryAndItsMode)
{
  PagesRig rig;
  Ardelon4MatrixState& state = Probe(*rig.plug).Engine().mState;
  for (const char* group : {"A", "P"})
  {
    const bool amp = group[0] == 'A';
    rig.Show(group);
    const std::vector<IControl*> page = rig.Group(group);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 7; ++c)
      {
        IControl* cell = page[3 + 7 * r + c];
        // A distinct value per cell, so that a cell wired to its neighbour's entry shows.
        const double value = -90.0 + 4.0 * (7 * r + c);
        cell->SetValue(rig.Param(cell->GetParamIdx(0)).ToNormalized(value));
        cell->SetDirty(true);
        EXPECT_NEAR(rig.Param(cell->GetParamIdx(0)).Value(), value, 1e-9) << group << r << c;
      }
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 7; ++c)
      {
        const double entry = amp ? state.mAmpMatrix[r][c] : state.mPhaseMatrix[r][c];
        EXPECT_NEAR(entry, (-90.0 + 4.0 * (7 * r + c)) / 100.0, 1e-12) << group << r << c;
      }
  }

  // A cell's right click offers its modes with the current one checked; the choice reaches the engine and the
  // cell's label.
  struct Case
  {
    const char* group;
    int r, c, choice;
    std::vector<std::string> items;
    int checked;
    const char* label;
  };
  const Case cases[] = {
      {"A", 2, 5, 2, {"AM", "Ring", "Pong"}, 0, "Pong"},
      {"A", 4, 6, 1, {"AM", "Ring", "Pong"}, 0, "Ring"}, // the strip covers the centres of the last row
      {"P", 0, 3, 4, {"x0.1", "x1.0", "x10.0", "sqrt", "isqrt"}, 1, "isqrt"},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.group << k.r << k.c);
    rig.Show(k.group);
    auto* cell = static_cast<MatrixKnobControl*>(rig.Group(k.group)[3 + 7 * k.r + k.c]);
    rig.prompts.menus.clear();
    rig.prompts.onMenu = [&](const platform::MenuPrompt&) { return std::vector<int>{k.choice}; };
    const IRECT rect = cell->GetRECT();
    rig.Press(rect.MW(), rect.MH(), IMouseMod(false, true));
    ASSERT_EQ(rig.prompts.menus.size(), 1u);
    std::vector<std::string> texts;
    for (const auto& item : rig.prompts.menus[0].items) texts.push_back(item.text);
    EXPECT_EQ(texts, k.items);
    EXPECT_TRUE(rig.prompts.menus[0].items[k.checked].checked);
    const bool amp = k.group[0] == 'A';
    EXPECT_EQ(amp ? state.mAmpMode[k.r][k.c] : state.mPhaseMode[k.r][k.c], k.choice);
    EXPECT_STREQ(rig.plug->MatrixCellLabel(amp, k.r, k.c), k.label);
    EXPECT_EQ(amp ? rig.plug->GetAmpMode(k.r, k.c) : rig.plug->GetPhaseScale(k.r, k.c), k.choice);
  }

  // A damaged stored scale shows "x1.0" checked; dismissing the menu keeps what is stored.
  state.mPhaseMode[1][1] = 7;
  rig.prompts.menus.clear();
  rig.prompts.onMenu = nullptr;
  const IRECT rect = rig.Group("P")[3 + 7 + 1]->GetRECT();
  rig.Press(rect.MW(), rect.MH(), IMouseMod(false, true));
  ASSERT_EQ(rig.prompts.menus.size(), 1u);
  EXPECT_TRUE(rig.prompts.menus[0].items[1].checked);
  EXPECT_EQ(state.mPhaseMode[1][1], 7);
}

// --- Speed page ---

TEST(SpeedPage, ControlsViewsAndPoleCaptions)
{
  PagesRig rig;
  EditorRegistries& reg = rig.Reg();
  const std::vector<IControl*> page = rig.Group("S");
  // 45 controls, the three envelope editors coming with their hook.
  const size_t editors = reg.mSpeedAdsrCtrls.size() - 5;
  EXPECT_EQ(page.size(), 42u + editors);
  CheckRows(page, {
                      {0, "caption", kParamSpdType, "", Place(0, yr2, 112, 21)},
                      {1, "speedview", -1, "ADSR", Place(-28, -126, 56, 21)},
                      {2, "speedview", -1, "Mods", Place(28, -126, 56, 21)},
                      {3, "knob", kParamSpeed, "Speed", Place(-336, -178.5f, 70, 70)},
                      {6, "toggle", kParamSpdBrake, nullptr, Place(-168, -220.5f, 42, 14)},
                      {11, "mixflip", kParamSpdMix, "Mix", Place(336, -178.5f, 70, 70)},
                      {12, "caption", 59, "", Place(-336, 120, 42, 21)},
                      {18, "caption", kParamSpdMasterPoles, "", Place(336, 120, 42, 21)},
                      {20, "text", -1, "PEG Src", Place(-252, yr6, 84, 21)},
                      {24, "knob", kParamSoftClip, "Soft", Place(336, -42, 63, 63)},
                      {28, "caption", kParamSpdMonoSrc, "", Place(-28, -42, 56, 21)},
                      {33, "double", kParamResoFeedback, "FB", Place(0, 57, 70, 70)},
                      {36, "knob", kParamCompThresh, "C.Thres", Place(336, 57, 70, 70)},
                      {37, "field", kParamSpdAttack, "Attack", Place(-252, -69, 112, 35)},
                      {40, "slider", kParamSpdSustain, nullptr, Place(126, yr8, 28, 232)},
                      {41, "field", kParamSpdRelease, "Release", Place(252, -69, 112, 35)},
                  });
  EXPECT_EQ(Meter(page[33]), 47);
  EXPECT_EQ(static_cast<DoubleKnob*>(page[33])->DynParamIdx(), kParamResoFbDyn);
  const std::vector<int> poles = {59, 103, 147, 191, 235, 279};
  for (int osc = 0; osc < 6; ++osc) EXPECT_EQ(reg.mSpdPolesCaptions[osc]->GetParamIdx(0), poles[osc]);

  ASSERT_EQ(reg.mSpeedModsCtrls.size(), 25u);
  EXPECT_TRUE(std::equal(reg.mSpeedModsCtrls.begin(), reg.mSpeedModsCtrls.end(), page.begin() + 12));
  ASSERT_GE(reg.mSpeedAdsrCtrls.size(), 5u);
  EXPECT_TRUE(std::equal(reg.mSpeedAdsrCtrls.begin(), reg.mSpeedAdsrCtrls.begin() + 5, page.begin() + 37));

  // View 0 hides the modulation rows, view 1 the envelope rows; the rows above both always show. The view
  // buttons switch it; the current view's button does nothing.
  const auto shown = [](const EditorCtrlList& list, bool visible)
  { return std::all_of(list.begin(), list.end(), [visible](IControl* c) { return c->IsHidden() != visible; }); };
  rig.Show("S");
  ASSERT_EQ(rig.plug->SpeedPageView(), 0);
  EXPECT_TRUE(shown(reg.mSpeedAdsrCtrls, true));
  EXPECT_TRUE(shown(reg.mSpeedModsCtrls, false));
  EXPECT_TRUE(shown(EditorCtrlList(page.begin(), page.begin() + 12), true));
  auto* adsr = static_cast<SpeedViewButton*>(page[1]);
  auto* mods = static_cast<SpeedViewButton*>(page[2]);
  EXPECT_TRUE(adsr->Selected());
  rig.Click(mods);
  EXPECT_EQ(rig.plug->SpeedPageView(), 1);
  EXPECT_TRUE(mods->Selected());
  EXPECT_FALSE(adsr->Selected());
  EXPECT_DOUBLE_EQ(mods->GetValue(), 0.0) << "a view button runs no press of its own";
  EXPECT_TRUE(shown(reg.mSpeedAdsrCtrls, false));
  EXPECT_TRUE(shown(reg.mSpeedModsCtrls, true));
  rig.Click(mods);
  EXPECT_EQ(rig.plug->SpeedPageView(), 1);
  // The view outlives the page: another page hides both lists, coming back shows the stored view.
  rig.Show("M");
  EXPECT_TRUE(shown(reg.mSpeedModsCtrls, false));
  rig.Show("S");
  EXPECT_TRUE(shown(reg.mSpeedModsCtrls, true));
  EXPECT_TRUE(shown(reg.mSpeedAdsrCtrls, false));
  rig.Click(adsr);
  EXPECT_EQ(rig.plug->SpeedPageView(), 0);
  EXPECT_TRUE(shown(reg.mSpeedAdsrCtrls, true));
}

// --- Small controls ---

TEST(SmallControls, RatioReadoutTexts)
{
  PagesRig rig;
  struct Case
  {
    bool fixed;
    double coarse, denom, fine;
    const char* text;
    double detune = 0; // the "Fine" knob: 2 cents a step
    bool lfo = false;
  };
  // The last four: the frequency the voices play, detuned, and an LFO's cycles per beat whatever its fixed switch.
  const Case cases[] = {
      {false, 3, 2, 0, "3/2"},    {false, 0, 3, 0, "0.17"},        {false, 5, 1, 40, "5"},
      {false, 0, 1, 0, "0.50"},   {true, 2, 1, 50, "316Hz"},       {true, 3, 1, 0, "1.00k"},
      {true, 6, 4, 50, "316Hz"},  {true, 0, 1, 0, "1Hz"},          {true, 3, 1, 99.0, "9.77k"},
      {true, 1, 1, 0, "10Hz"},    {true, 3, 1, 0, "1.01k", 7},     {true, 2, 1, 50, "314Hz", -7},
      {false, 3, 2, 0, "3/2", 7}, {true, 5, 2, 0, "5/2", 0, true},
  };
  auto* readout = static_cast<RatioReadout*>(rig.Group("2")[1]);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    rig.Param(OscParam(1, kOscFixed)).Set(c.fixed ? 1.0 : 0.0);
    rig.Param(OscParam(1, kOscIsLFO)).Set(c.lfo ? 1.0 : 0.0);
    rig.Param(OscParam(1, kOscCoarse)).Set(c.coarse);
    rig.Param(OscParam(1, kOscDenom)).Set(c.denom);
    rig.Param(OscParam(1, kOscFine)).Set(c.fine);
    rig.Param(OscParam(1, kOscDetune)).Set(c.detune);
    readout->Draw(*rig.graphics);
    EXPECT_STREQ(readout->GetStr(), c.text);
  }
}

TEST(SmallControls, OscillatorTitleTextsAndMenu)
{
  PagesRig rig;
  struct Case
  {
    int osc;
    bool on, lfo, fixed;
    std::string title;
  };
  const Case cases[] = {
      {1, true, true, false, std::string("Oscillator 2 ") + kMark}, // LFO needs an oscillator that may be one
      {4, true, true, false, std::string("LFO 5 ") + kMark},
      {4, true, true, true, std::string("LFO 5 ") + kMark},
      {0, true, false, true, std::string("Osc 1 Fix ") + kMark},
      {5, true, false, false, std::string("Oscillator 6 ") + kMark},
      {2, false, true, true, std::string("Osc 3 Off ") + kMark},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.title);
    rig.Param(OscParam(c.osc, kOscOn)).Set(c.on);
    rig.Param(OscParam(c.osc, kOscIsLFO)).Set(c.lfo);
    rig.Param(OscParam(c.osc, kOscFixed)).Set(c.fixed);
    auto* title = static_cast<OscTitleToggle*>(rig.Group(kTabGroup[c.osc])[0]);
    title->Draw(*rig.graphics);
    EXPECT_EQ(title->GetStr(), c.title);
  }

  // Drawn in the frame loop, the title takes its text and the page settles: a text that stays the same asks for
  // no further frame.
  rig.Show("1");
  int frames = 0;
  while (rig.graphics->RunFrame() && frames < 5) ++frames;
  EXPECT_LE(frames, 2);
  EXPECT_EQ(static_cast<OscTitleToggle*>(rig.Group("1")[0])->GetStr(), std::string("Osc 1 Fix ") + kMark);
  EXPECT_STREQ(static_cast<RatioReadout*>(rig.Group("1")[1])->GetStr(), "10Hz"); // fixed, coarse 1

  // The menu: "LFO" only for oscillators 4..6; a click with either button opens it at the pointer.
  for (int osc : {2, 3})
  {
    rig.Show(kTabGroup[osc]);
    auto* title = static_cast<OscTitleToggle*>(rig.Group(kTabGroup[osc])[0]);
    EXPECT_FALSE(title->GetIgnoreMouse());
    for (bool right : {false, true})
    {
      rig.prompts.menus.clear();
      rig.Click(title, IMouseMod(!right, right));
      ASSERT_EQ(rig.prompts.menus.size(), 1u);
      std::vector<std::string> texts;
      for (const auto& item : rig.prompts.menus[0].items) texts.push_back(item.text);
      const std::vector<std::string> expected = osc >= 3 ? std::vector<std::string>{"Osc", "Fix", "LFO", "Off"}
                                                         : std::vector<std::string>{"Osc", "Fix", "Off"};
      EXPECT_EQ(texts, expected);
      EXPECT_EQ(rig.prompts.menus[0].title, "");
    }
  }

  // The choices switch the oscillator's mode; a dismissed menu changes nothing.
  struct Choice
  {
    int osc;
    const char* item;
    bool on, lfo, fixed;
  };
  const Choice choices[] = {
      {3, "LFO", true, true, false},  {3, "Fix", true, false, true}, {3, "Off", false, false, true},
      {3, "Osc", true, false, false}, {1, "Fix", true, false, true}, {1, "Off", false, false, true},
  };
  for (const Choice& c : choices)
  {
    SCOPED_TRACE(testing::Message() << c.osc << " " << c.item);
    rig.Show(kTabGroup[c.osc]);
    auto* title = static_cast<OscTitleToggle*>(rig.Group(kTabGroup[c.osc])[0]);
    rig.prompts.onMenu = [&](const platform::MenuPrompt& menu)
    {
      for (size_t i = 0; i < menu.items.size(); ++i)
        if (menu.items[i].text == c.item) return std::vector<int>{static_cast<int>(i)};
      return std::vector<int>{};
    };
    rig.Click(title);
    EXPECT_EQ(rig.Param(OscParam(c.osc, kOscOn)).Value() >= 0.5, c.on);
    EXPECT_EQ(rig.Param(OscParam(c.osc, kOscIsLFO)).Value() >= 0.5, c.lfo);
    EXPECT_EQ(rig.Param(OscParam(c.osc, kOscFixed)).Value() >= 0.5, c.fixed);
  }
  // Switched off, the page greys out but its title stays usable.
  auto* title = static_cast<OscTitleToggle*>(rig.Group("2")[0]);
  EXPECT_TRUE(rig.Group("2")[2]->IsDisabled());
  EXPECT_FALSE(title->IsDisabled());
  rig.prompts.onMenu = nullptr;
  rig.Show("2");
  rig.Click(title);
  EXPECT_LT(rig.Param(OscParam(1, kOscOn)).Value(), 0.5);
}

TEST(SmallControls, CompactFieldDragsByWhereItIsPressed)
{
  PagesRig rig;
  rig.Show("A");
  auto* field = static_cast<CompactControl*>(rig.Group("A")[1]); // "AM", 0..200 %
  const IRECT r = field->GetRECT();
  iplugin::IParam& master = rig.Param(kParamAmMaster);
  EXPECT_EQ(field->ShownText(), "AM");

  // The change one drag of the field's height makes, pressed at x.
  const auto change = [&](float x, IMouseMod mod)
  {
    field->SetValue(0.5);
    field->SetDirty(true);
    rig.Press(x, r.MH(), mod);
    const double before = field->GetValue();
    EXPECT_TRUE(field->GetMouseDown());
    rig.Drag(x, r.MH(), -r.H() / 2.f, mod);
    const double after = field->GetValue();
    rig.Release(x, r.MH());
    return after - before;
  };
  const double left = change(r.L, IMouseMod(true));
  // The last point inside the field, as near the right end as a press can be.
  const float rightEnd = r.R - 0.01f;
  const double right = change(rightEnd, IMouseMod(true));
  const double middle = change(r.MW(), IMouseMod(true));
  const double fine = change(r.L, IMouseMod(true, false, true));
  EXPECT_NEAR(left, 0.5 / 4.0, 1e-6) << "half the height at the base gearing";
  EXPECT_NEAR(left / right, std::pow(40.0, (rightEnd - r.L) / r.W()), 1e-3);
  EXPECT_NEAR(left / right, 40.0, 0.02);
  EXPECT_NEAR(left / middle, std::sqrt(40.0), 1e-3);
  EXPECT_NEAR(left / fine, 10.0, 1e-3);
  EXPECT_DOUBLE_EQ(field->GetGearing(), 4.0 * 1.0) << "the last press, at the left end";
  EXPECT_DOUBLE_EQ(field->BaseGearing(), 4.0);
  EXPECT_NEAR(master.GetNormalized(), field->GetValue(), 0.01);

  // The value shows while the mouse is over the field, the name again once it leaves.
  rig.graphics->OnMouseOver(r.MW(), r.MH(), IMouseMod());
  KIT_String display;
  master.GetDisplayWithLabel(display, true);
  EXPECT_EQ(field->ShownText(), display.Get());
  rig.graphics->OnMouseOut();
  EXPECT_EQ(field->ShownText(), "AM");

  // A double click goes back to the default. The field has no text entry: a right click opens nothing.
  rig.graphics->OnMouseDblClick(r.MW(), r.MH(), IMouseMod(true));
  EXPECT_DOUBLE_EQ(master.Value(), master.GetDefault());
  EXPECT_NEAR(Probe(*rig.plug).Engine().mState.mAmMaster, master.GetDefault() / 100.0, 1e-9);
  rig.Press(r.MW(), r.MH(), IMouseMod(false, true));
  EXPECT_TRUE(rig.prompts.menus.empty());
  EXPECT_TRUE(rig.prompts.texts.empty());
  EXPECT_FALSE(field->GetMouseDown());
}

TEST(SmallControls, OscillatorViewButtonsSwitchTheView)
{
  PagesRig rig;
  EditorRegistries& reg = rig.Reg();
  rig.Announce(OscParam(0, kOscWaveMode), kWaveModeTable);
  rig.Show("1");
  auto* table = static_cast<OscPageViewButton*>(reg.mOscViewButtons[0][0]);
  auto* adsr = static_cast<OscPageViewButton*>(reg.mOscViewButtons[0][1]);
  auto* keys = static_cast<OscPageViewButton*>(reg.mOscViewButtons[0][2]);
  ASSERT_EQ(rig.plug->GetOscPageView(0), 1);
  EXPECT_TRUE(table->Selected());

  rig.Click(keys);
  EXPECT_EQ(rig.plug->GetOscPageView(0), 2);
  EXPECT_EQ(Probe(*rig.plug).Slots().Slot(rig.plug->ActiveSlot()).sound.showTable[0], 2);
  EXPECT_TRUE(keys->Selected());
  EXPECT_FALSE(table->Selected());
  for (IControl* c : reg.mOscAdsrCtrls[0]) EXPECT_TRUE(c->IsHidden());
  rig.Click(adsr);
  EXPECT_EQ(rig.plug->GetOscPageView(0), 0);
  for (IControl* c : reg.mOscAdsrCtrls[0]) EXPECT_FALSE(c->IsHidden());
  EXPECT_DOUBLE_EQ(adsr->GetValue(), 0.0) << "a view button runs no press of its own";

  // The selected button draws pressed with the accent frame, the others plainly.
  const auto frames = [&](IControl* button)
  {
    rig.graphics->ClearLog();
    button->Draw(*rig.graphics);
    return std::count_if(rig.graphics->Log().begin(), rig.graphics->Log().end(),
                         [](const std::string& line) { return line.rfind("PathStroke 255 211 187 124", 0) == 0; });
  };
  EXPECT_EQ(frames(adsr), 2);
  EXPECT_DOUBLE_EQ(adsr->GetValue(), 1.0);
  EXPECT_EQ(frames(keys), 0);
  EXPECT_DOUBLE_EQ(keys->GetValue(), 0.0);

  // A sine has no wave view: its "Table" button (hidden, pressed all the same) selects the envelope view, and
  // pressing "ADSR" again changes nothing.
  rig.Announce(OscParam(0, kOscWaveMode), kWaveModeSine);
  EXPECT_TRUE(table->IsHidden());
  rig.Click(keys);
  EXPECT_EQ(rig.plug->GetOscPageView(0), 2);
  table->OnMouseDown(table->GetRECT().MW(), table->GetRECT().MH(), IMouseMod(true));
  EXPECT_EQ(rig.plug->GetOscPageView(0), 0);
  rig.Click(adsr);
  EXPECT_EQ(rig.plug->GetOscPageView(0), 0);
}
