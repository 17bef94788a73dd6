// The setup page, the bottom strip and the user tuning rows on the headless graphics object, with the prompt
// service's test responder answering menus, text entries and file choosers: where every control sits and with
// which tag, what starts hidden, which parameter each control changes, and the tuning rows' typed values and
// Scala files reaching the instrument's tuning.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EditorRig.h"
#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/Controls/IVMenuButtonControl.h"
#include "IGraphics/IClock.h"
#include "IGraphics/IControl.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/EditorSliders.h"
#include "instrument/editor/TuningRows.h"
#include "platform/Prompts.h"

using namespace editortest;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IMouseInfo;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::ITextControl;
using iplugin::igraphics::IVButtonControl;
using iplugin::igraphics::IVMenuButtonControl;
using iplugin::igraphics::IVTabSwitchControl;

namespace
{

struct SetupRig : EditorRig
{
  platform::TestPromptResponder prompts;
  iplugin::igraphics::IManualClock clock;

  SetupRig()
  {
    Open();
    graphics->SetClock(&clock);
  }
  // Lets a click's animation run out; a menu button opens its menu at the end of it.
  void FinishAnimations()
  {
    graphics->RunFrame();
    clock.Advance(0.11);
    graphics->RunFrame();
  }

  IControl* Tag(int tag) { return graphics->GetControlWithTag(tag); }
  // The page's untagged control linked to param.
  IControl* ByParam(int param)
  {
    for (int i = 0; i < graphics->NControls(); ++i)
      if (IControl* c = graphics->GetControl(i); c->GetParamIdx() == param) return c;
    return nullptr;
  }
  // The tag a control was attached with (the editor's tags are below 128), -1 for none.
  int TagOf(const IControl* control)
  {
    for (int tag = 0; tag < 128; ++tag)
      if (graphics->GetControlWithTag(tag) == control) return tag;
    return kTagNone;
  }
  void Show(const char* page) { ShowPageGroup(graphics.get(), page, &Editor()); }
  double Param(int idx) { return plug->GetParam(idx)->Value(); }
  // A value set as a control sets it: stored, dispatched, shown.
  void SetParam(int idx, double value)
  {
    iplugin::IParam* p = plug->GetParam(idx);
    plug->SendParameterValueFromUI(idx, p->ToNormalized(value));
  }

  void Click(float x, float y) { graphics->OnMouseDown({IMouseInfo{x, y, 0, 0, IMouseMod(true)}}); }
  void ClickUp(float x, float y) { graphics->OnMouseUp({IMouseInfo{x, y, 0, 0, IMouseMod(true)}}); }
  void ClickCentre(const IRECT& r)
  {
    Click(r.MW(), r.MH());
    ClickUp(r.MW(), r.MH());
  }
  void ClickTag(int tag) { ClickCentre(Tag(tag)->GetRECT()); }
  void Drag(const IRECT& r, float dy)
  {
    graphics->OnMouseDown({IMouseInfo{r.MW(), r.MH(), 0, 0, IMouseMod(true)}});
    graphics->OnMouseDrag({IMouseInfo{r.MW(), r.MH() + dy, 0, dy, IMouseMod(true)}});
    graphics->OnMouseUp({IMouseInfo{r.MW(), r.MH() + dy, 0, 0, IMouseMod(true)}});
  }

  // The setup page with the user tuning rows open.
  void OpenTuningRows()
  {
    Show(EditorPage::kSetup);
    SetParam(kParamTuning, kTuningUser);
    ClickTag(kTagTuningEdit);
    ASSERT_TRUE(plug->TuningEditOpen());
  }
  TuningField* Key(int row, int note)
  {
    return dynamic_cast<TuningField*>(Tag(kTagTuningFieldFirst + 12 * row + note));
  }
  const char* FileNameText(int row) { return static_cast<ITextControl*>(Tag(kTagScaleFileNameFirst + row))->GetStr(); }
  // Types text into a key through its entry; what the entry was filled with.
  std::string Type(int row, int note, std::optional<std::string> text)
  {
    std::string shown;
    prompts.onText = [&](const platform::TextPrompt& p)
    {
      shown = p.text;
      return text;
    };
    ClickCentre(Key(row, note)->GetRECT());
    prompts.onText = nullptr;
    return shown;
  }
  // The interval from key a up to key b, in semitones, as the instrument plays it.
  double Interval(int a, int b) { return 12.0 * (plug->MidiNoteToPitch(b) - plug->MidiNoteToPitch(a)); }
};

std::string Home()
{
  const char* home = std::getenv("HOME");
  return home ? home : "/tmp";
}

void ExpectRect(const IRECT& r, float l, float t, float rr, float b, const std::string& what)
{
  EXPECT_NEAR(r.L, l, 1e-3) << what;
  EXPECT_NEAR(r.T, t, 1e-3) << what;
  EXPECT_NEAR(r.R, rr, 1e-3) << what;
  EXPECT_NEAR(r.B, b, 1e-3) << what;
}

} // namespace

TEST(SetupPage, TaggedControlsSitAtTheirRectanglesOnTheirPage)
{
  SetupRig rig;
  struct Case
  {
    int tag;
    int param;
    float l, t, r, b;
  };
  const Case cases[] = {
      {kTagGlide, kParamGlide, 197, 343, 267, 413},
      {kTagTuningEdit, -1, 484, 100.5f, 540, 121.5f},
      {kTagSetupRoot, kParamRootNote, 372, 132, 428, 174},
      {kTagSilent, kParamRootOctave, 596, 90, 652, 132},
      {kTagPBLo, kParamPbLo, 253, 202, 323, 272},
      {kTagPBHi, kParamPbHi, 365, 202, 435, 272},
      {kTagTranspose, kParamTranspose, 477, 202, 547, 272},
      {kTagOversampleLabel, -1, 274, 304.5f, 526, 325.5f},
      {kTagOversample, kParamOversample, 274, 325.5f, 526, 346.5f},
      {kTagMaxVoicesLabel, -1, 274, 346.5f, 526, 367.5f},
      {kTagMaxVoices, kParamMaxVoices, 274, 367.5f, 526, 388.5f},
      // Scale row 0 at 84 points above the centre, row 1 at 15 below.
      {kTagScaleFileNameFirst, -1, 232, 205.5f, 568, 226.5f},
      {kTagScaleFileNameFirst + 1, -1, 232, 304.5f, 568, 325.5f},
      {kTagScaleLoadFirst, -1, 736, 271.65f, 792, 292.65f},
      {kTagScaleLoadFirst + 1, -1, 680, 271.65f, 736, 292.65f},
      {kTagScaleLoadFirst + 2, -1, 736, 370.65f, 792, 391.65f},
      {kTagScaleLoadFirst + 3, -1, 680, 370.65f, 736, 391.65f},
      // Keys: the root and the octave's top as white keys, degree 1 and 10 as black ones.
      {kTagTuningFieldFirst + 0, -1, 22, 248.55f, 106, 269.55f},
      {kTagTuningFieldFirst + 1, -1, 78, 227.55f, 162, 248.55f},
      {kTagTuningFieldFirst + 5, -1, 358, 248.55f, 442, 269.55f},
      {kTagTuningFieldFirst + 11, -1, 694, 248.55f, 778, 269.55f},
      {kTagTuningFieldFirst + 12 + 7, -1, 470, 347.55f, 554, 368.55f},
      {kTagTuningFieldFirst + 12 + 10, -1, 638, 326.55f, 722, 347.55f},
  };
  for (const Case& c : cases)
  {
    IControl* control = rig.Tag(c.tag);
    ASSERT_NE(control, nullptr) << "tag " << c.tag;
    ExpectRect(control->GetRECT(), c.l, c.t, c.r, c.b, "tag " + std::to_string(c.tag));
    EXPECT_STREQ(control->GetGroup(), EditorPage::kSetup) << "tag " << c.tag;
    EXPECT_EQ(control->GetParamIdx(), c.param) << "tag " << c.tag;
  }
  // Every key is a tuning field of its row and degree; the other row's tags hold the file names and buttons.
  for (int row = 0; row < 2; ++row)
    for (int note = 0; note < 12; ++note)
    {
      TuningField* key = rig.Key(row, note);
      ASSERT_NE(key, nullptr) << row << "/" << note;
      EXPECT_EQ(key->Row(), row);
      EXPECT_EQ(key->Note(), note);
      EXPECT_EQ(key->GetIgnoreMouse(), note == 0);
    }
  EXPECT_NE(dynamic_cast<IVButtonControl*>(rig.Tag(kTagScaleLoadFirst + 3)), nullptr);
  EXPECT_NE(dynamic_cast<IVTabSwitchControl*>(rig.Tag(kTagOversample)), nullptr);
  EXPECT_NE(dynamic_cast<IVMenuButtonControl*>(rig.Tag(kTagSilent)), nullptr);

  // The untagged ones: "Tune A" and the "Tuning" menu.
  IControl* tuneA = rig.ByParam(kParamTuneA);
  ASSERT_NE(dynamic_cast<RuvSmall*>(tuneA), nullptr);
  ExpectRect(tuneA->GetRECT(), 141, 76, 211, 146, "Tune A");
  IControl* tuning = rig.ByParam(kParamTuning);
  ASSERT_NE(dynamic_cast<IVMenuButtonControl*>(tuning), nullptr);
  ExpectRect(tuning->GetRECT(), 344, 90, 456, 132, "Tuning");
  EXPECT_EQ(rig.TagOf(tuning), kTagNone);
}

// The faders stand full height below the main page and make room for the other pages' lowest rows: the
// matrices' last row (down to 483) and the curve editors and pole counts (down to 452).
TEST(SetupPage, StripHoldsSevenFadersOnOneRowOnEveryPage)
{
  SetupRig rig;
  const auto& strip = rig.Editor().Registries().mStripSliders;
  struct Case
  {
    const char* page;
    float top;
  } cases[] = {{EditorPage::kMain, 394},        {EditorPage::kSetup, 457}, {EditorPage::kAmpMatrix, 520},
               {EditorPage::kPhaseMatrix, 520}, {EditorPage::kSpeed, 457}, {"3", 457},
               {EditorPage::kMain, 394}};
  for (const auto& [page, top] : cases)
  {
    rig.Show(page);
    for (int k = 0; k < 7; ++k)
    {
      auto* slider = dynamic_cast<RuvSlider*>(strip[k]);
      ASSERT_NE(slider, nullptr) << k;
      const float x = 36.f + 112.f * k;
      ExpectRect(slider->GetRECT(), x, top, x + 56, 575, std::string("strip ") + std::to_string(k) + " on " + page);
      EXPECT_FALSE(slider->IsHidden());
      EXPECT_STREQ(slider->GetGroup(), EditorPage::kBottom);
      EXPECT_EQ(slider->GetParamIdx(), k < 6 ? OscLevelParam(k) : kParamMaster);
      // Only the master fader has a tag, and only it is a master fader.
      EXPECT_EQ(rig.TagOf(slider), k < 6 ? kTagNone : kTagMasterFader);
      EXPECT_EQ(dynamic_cast<MasterFader*>(slider) != nullptr, k == 6);
    }
  }
  EXPECT_EQ(rig.Tag(kTagMasterFader), strip[6]);
  for (IControl* label : rig.Editor().Registries().mStripLabels) EXPECT_EQ(label, nullptr);
}

TEST(SetupPage, RowsEditAndGlideStartHiddenAndTheRestFollowsThePage)
{
  SetupRig rig;
  std::vector<int> hidden = {kTagGlide, kTagTuningEdit};
  for (int tag = kTagScaleLoadFirst; tag < kTagTuningFieldFirst + 24; ++tag) hidden.push_back(tag);
  for (int tag : hidden) EXPECT_TRUE(rig.Tag(tag)->IsHidden()) << "tag " << tag;
  // The main page is shown: nothing of the setup page is visible.
  for (int tag = kTagSetupRoot; tag <= kTagMaxVoices; ++tag) EXPECT_TRUE(rig.Tag(tag)->IsHidden()) << "tag " << tag;

  rig.SetParam(kParamTuning, kTuningEqual);
  rig.Show(EditorPage::kSetup);
  for (int tag : hidden) EXPECT_TRUE(rig.Tag(tag)->IsHidden()) << "tag " << tag;
  for (int tag = kTagPBLo; tag <= kTagMaxVoices; ++tag) EXPECT_FALSE(rig.Tag(tag)->IsHidden()) << "tag " << tag;
  // Equal temperament has no root to choose.
  EXPECT_TRUE(rig.Tag(kTagSetupRoot)->IsHidden());
  EXPECT_TRUE(rig.Tag(kTagSilent)->IsHidden());
  EXPECT_FALSE(rig.ByParam(kParamTuning)->IsHidden());
  EXPECT_FALSE(rig.ByParam(kParamTuneA)->IsHidden());
  // The file names start as "(unsaved)" and the keys show the built-in table.
  EXPECT_STREQ(rig.FileNameText(0), "(unsaved)");
  EXPECT_STREQ(rig.FileNameText(1), "(unsaved)");
  EXPECT_STREQ(rig.Key(0, 0)->GetStr(), "1/1");
  EXPECT_STREQ(rig.Key(0, 7)->GetStr(), "701.955");
}

TEST(SetupPage, ControlsChangeTheirParameters)
{
  SetupRig rig;
  rig.Show(EditorPage::kSetup);

  // The tuning menu: the answered item becomes the value, and "User" offers the rows' "Edit" button.
  rig.prompts.onMenu = [](const platform::MenuPrompt&) { return std::vector<int>{int(kTuningUser)}; };
  rig.ClickCentre(rig.ByParam(kParamTuning)->GetRECT());
  rig.FinishAnimations();
  EXPECT_EQ(rig.Param(kParamTuning), kTuningUser);
  EXPECT_FALSE(rig.Tag(kTagTuningEdit)->IsHidden());
  EXPECT_EQ(rig.plug->ActiveTuning().tuningChoice, kTuningUser);
  ASSERT_EQ(rig.prompts.menus.size(), 1u);
  rig.prompts.onMenu = [](const platform::MenuPrompt&) { return std::vector<int>{5}; };
  rig.ClickTag(kTagSetupRoot);
  rig.FinishAnimations();
  EXPECT_EQ(rig.Param(kParamRootNote), 5);
  rig.prompts.onMenu = nullptr;

  // The tab switches select the tab clicked; one voice brings the "Glide" knob.
  auto* oversample = static_cast<IVTabSwitchControl*>(rig.Tag(kTagOversample));
  rig.ClickCentre(oversample->GetTabRECT(3));
  EXPECT_EQ(rig.Param(kParamOversample), 3);
  auto* voices = static_cast<IVTabSwitchControl*>(rig.Tag(kTagMaxVoices));
  rig.ClickCentre(voices->GetTabRECT(0));
  EXPECT_EQ(rig.Param(kParamMaxVoices), 0);
  EXPECT_FALSE(rig.Tag(kTagGlide)->IsHidden());
  rig.ClickCentre(voices->GetTabRECT(5));
  EXPECT_EQ(rig.Param(kParamMaxVoices), 5);
  EXPECT_TRUE(rig.Tag(kTagGlide)->IsHidden());

  // Dragging up raises the pitch-bend and transpose knobs.
  for (int tag : {kTagPBLo, kTagPBHi, kTagTranspose})
  {
    const int param = rig.Tag(tag)->GetParamIdx();
    const double before = rig.Param(param);
    rig.Drag(rig.Tag(tag)->GetRECT(), -60.f);
    EXPECT_GT(rig.Param(param), before) << "tag " << tag;
  }
  EXPECT_TRUE(rig.prompts.texts.empty()) << "a knob without text entry opened one";
}

TEST(TuningRows, EditOpensTheRowsInPlaceOfTheSettings)
{
  SetupRig rig;
  rig.OpenTuningRows();
  for (int tag = kTagScaleLoadFirst; tag < kTagTuningFieldFirst + 24; ++tag)
    EXPECT_FALSE(rig.Tag(tag)->IsHidden()) << "tag " << tag;
  for (int tag = kTagPBLo; tag <= kTagMaxVoices; ++tag) EXPECT_TRUE(rig.Tag(tag)->IsHidden()) << "tag " << tag;
  EXPECT_EQ(rig.Tag(kTagTuningEdit)->GetValue(), 0.0) << "the button stays pressed";
  // The keys draw what they show, the file names too.
  rig.graphics->ClearLog();
  rig.graphics->SetAllControlsDirty();
  rig.graphics->RunFrame();
  auto drawn = [&](const std::string& text)
  {
    for (const std::string& line : rig.graphics->Log())
      if (line.rfind("DoDrawText " + text + " ", 0) == 0) return true;
    return false;
  };
  for (const char* text : {"1/1", "701.955", "(unsaved)", "Load", "Save"}) EXPECT_TRUE(drawn(text)) << text;

  rig.ClickTag(kTagTuningEdit);
  EXPECT_FALSE(rig.plug->TuningEditOpen());
  EXPECT_TRUE(rig.Key(0, 3)->IsHidden());
  EXPECT_FALSE(rig.Tag(kTagPBLo)->IsHidden());
}

TEST(TuningRows, TypedValuesReachTheTableOnlyWhenTheyAreUsablePitches)
{
  SetupRig rig;
  rig.OpenTuningRows();
  const double semi1200 = 12.0, fifth = 12.0 * std::log2(1.5);
  struct Case
  {
    const char* text;
    bool accepted;
    double semis;
    const char* shown;
  };
  const Case cases[] = {
      {"700", true, 7.0, "700.000"},
      {"3/2", true, fifth, "701.955"},
      {"1.5", true, fifth, "701.955"},
      {"2", true, semi1200, "1200.000"},
      {"  \t400", true, 4.0, "400.000"},
      {"20", true, 0.2, "20.000"},
      {"1299.99", true, 12.9999, "1299.990"},
      {" 5 / 4", true, 12.0 * std::log2(1.25), "386.314"},
      // A decimal comma, as a decimal-comma locale writes it, reads as the point.
      {"1,5", true, fifth, "701.955"},
      {"386,314", true, 3.86314, "386.314"},
      {"4,5/3", true, fifth, "701.955"},
      // Refused: out of the accepted ranges, not positive, not finite, not a number.
      {"", false, 0, nullptr},
      {"10", false, 0, nullptr},
      {"0", false, 0, nullptr},
      {"-700", false, 0, nullptr},
      {"1300", false, 0, nullptr},
      {"3/1", false, 0, nullptr},
      {"1/2", false, 0, nullptr},
      {"-5/4", false, 0, nullptr},
      {"-3/-2", false, 0, nullptr},
      {"0/0", false, 0, nullptr},
      {"3/0", false, 0, nullptr},
      {"nan", false, 0, nullptr},
      {"NaN/1", false, 0, nullptr},
      {"inf", false, 0, nullptr},
      {"-inf", false, 0, nullptr},
      {"inf/inf", false, 0, nullptr},
      {"1e400", false, 0, nullptr},
      {"abc", false, 0, nullptr},
      {"0x1.8p0", false, 0, nullptr},
      {"/", false, 0, nullptr},
  };
  for (const Case& c : cases)
  {
    // Degree 4 starts from a value of its own each time, so that a refused text shows it kept.
    rig.plug->SetUserTableValue(0, 4, 3.5);
    ASSERT_STREQ(rig.Key(0, 4)->GetStr(), "350.000");
    EXPECT_EQ(rig.Type(0, 4, c.text), "350.000") << "the entry starts from what the key shows";
    const double stored = rig.plug->UserTuningTables().Value(0, 4);
    if (c.accepted)
    {
      EXPECT_NEAR(stored, c.semis, 1e-9) << "'" << c.text << "'";
      EXPECT_STREQ(rig.Key(0, 4)->GetStr(), c.shown) << "'" << c.text << "'";
    }
    else
    {
      EXPECT_EQ(stored, 3.5) << "'" << c.text << "'";
      EXPECT_STREQ(rig.Key(0, 4)->GetStr(), "350.000") << "'" << c.text << "'";
    }
  }
  // The instrument plays what the key took: under C major, E sounds 400 cents above C.
  rig.SetParam(kParamRootNote, 0);
  rig.Type(0, 4, "400");
  EXPECT_NEAR(rig.Interval(60, 64), 4.0, 1e-9);

  // An abandoned entry and the root key change nothing; the root opens no entry at all.
  rig.Type(0, 4, std::nullopt);
  EXPECT_STREQ(rig.Key(0, 4)->GetStr(), "400.000");
  const size_t entries = rig.prompts.texts.size();
  rig.ClickCentre(rig.Key(1, 0)->GetRECT());
  rig.Key(1, 0)->OnMouseDown(1, 1, IMouseMod(true));
  EXPECT_EQ(rig.prompts.texts.size(), entries);
  EXPECT_STREQ(rig.Key(1, 0)->GetStr(), "1/1");
}

TEST(TuningRows, LoadAndSaveGoThroughTheFileChooserAndReachTheTuning)
{
  SetupRig rig;
  rig.OpenTuningRows();
  rig.SetParam(kParamRootNote, 0); // C major plays table 0

  // A scale whose fifth is 680 cents and whose other degrees are equal-tempered.
  const std::string scale = Home() + "/Wide Fifth.scl";
  {
    std::ofstream out(scale);
    out << "! Wide Fifth.scl\n!\nA narrow fifth\n 12\n!\n";
    for (int d = 1; d <= 11; ++d) out << " " << (d == 7 ? 680 : 100 * d) << ".0\n";
    out << " 2/1\n";
  }
  std::vector<std::string> answers = {scale};
  rig.prompts.onFile = [&](const platform::FilePrompt&)
  {
    platform::FileAnswer a;
    if (!answers.empty()) a.paths.push_back(answers.front());
    if (!answers.empty()) answers.erase(answers.begin());
    return a;
  };

  EXPECT_NEAR(rig.Interval(60, 67), 12.0 * std::log2(1.5), 1e-9) << "the built-in table plays a just fifth";
  rig.ClickTag(kTagScaleLoadFirst); // row 0's "Load"
  ASSERT_EQ(rig.prompts.files.size(), 1u);
  EXPECT_EQ(rig.prompts.files[0].kind, platform::FilePrompt::Kind::Open);
  EXPECT_NEAR(rig.plug->UserTuningTables().Value(0, 7), 6.8, 1e-9);
  EXPECT_NEAR(rig.Interval(60, 67), 6.8, 1e-9);
  EXPECT_STREQ(rig.Key(0, 7)->GetStr(), "680.000");
  EXPECT_STREQ(rig.FileNameText(0), "Wide Fifth.scl");
  EXPECT_STREQ(rig.FileNameText(1), "(unsaved)");
  EXPECT_EQ(rig.Tag(kTagScaleLoadFirst)->GetValue(), 0.0);

  // A cancelled chooser changes nothing.
  rig.ClickTag(kTagScaleLoadFirst + 2);
  EXPECT_NEAR(rig.plug->UserTuningTables().Value(1, 7), 12.0 * std::log2(1.5), 1e-9);
  EXPECT_STREQ(rig.FileNameText(1), "(unsaved)");

  // Row 0 saved, then read back into row 1: the same degrees, and each row names its file.
  rig.Type(0, 3, "333.33333");
  const std::string saved = Home() + "/Saved Row.scl";
  answers = {saved, saved};
  rig.ClickTag(kTagScaleLoadFirst + 1); // row 0's "Save"
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(rig.prompts.files.back().kind, platform::FilePrompt::Kind::Save);
  EXPECT_STREQ(rig.FileNameText(0), "Saved Row.scl");
  rig.ClickTag(kTagScaleLoadFirst + 2); // row 1's "Load"
  for (int d = 0; d < 12; ++d)
    EXPECT_NEAR(rig.plug->UserTuningTables().Value(1, d), rig.plug->UserTuningTables().Value(0, d), 1e-6) << d;
  EXPECT_STREQ(rig.FileNameText(1), "Saved Row.scl");
  EXPECT_STREQ(rig.Key(1, 3)->GetStr(), "333.333");

  // Under A minor the second table plays.
  rig.SetParam(kParamRootNote, 12 + 9);
  EXPECT_NEAR(rig.Interval(57, 64), 6.8, 1e-6);
}
