// Text controls on the recording back end: setting and fitting the text, captions showing a parameter's display
// text with its label and value-menu triangle, the caption's prompt, the link, the text toggle and the
// placeholder's measurements. The headless back end measures text as size / 2 points a byte and size points high.
#include "BasesRig.h"

#include "IGraphics/Controls/ITextControls.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace bases_test;

// The text of the last "DoDrawText" line, or "(none)".
std::string LastDrawnText(const IGraphicsHeadless& g)
{
  // Differs from an empty string, so "nothing drawn" and "empty text drawn" can be told apart.
  std::string text = "(none)";
  for (const std::string& line : g.Log())
    if (line.rfind("DoDrawText ", 0) == 0)
    {
      // "DoDrawText <text> L T R B[ blend method weight]": the text is what precedes the four numbers.
      std::string rest = line.substr(11);
      // The blend suffix goes first, otherwise its words would be counted among the four numbers
      // cut off next.
      if (const size_t blend = rest.rfind(" blend "); blend != std::string::npos) rest.resize(blend);
      // Cutting from the right keeps blanks inside and after the text: "440.0 Hz 0 0 100 20"
      // becomes "440.0 Hz", and "Noise " keeps its trailing blank.
      for (int i = 0; i < 4; ++i) rest = rest.substr(0, rest.rfind(' '));
      text = rest;
    }
  return text;
}

// Draws one frame with everything dirty and returns the text drawn last.
std::string DrawAndRead(BasesRig& rig)
{
  // Lines of earlier frames are dropped first, so both the returned text and any later count of
  // log lines belong to this one frame.
  rig.graphics.ClearLog();
  rig.graphics.SetAllControlsDirty();
  rig.graphics.RunFrame();
  return LastDrawnText(rig.graphics);
}

// The last constructor argument turns fitting on. The rectangle then shrinks to the measured text
// about the centre of the old one, here (50, 10).
TEST(TextControls, SetStrChangesRedrawsAndRefitsOnlyWhenTheTextChanges)
{
  BasesRig rig;
  const IText size10(10.0f, COLOR_BLACK);
  auto* fitted = rig.Attach(new ITextControl(IRECT(0, 0, 100, 20), "abcdefgh", size10, DEFAULT_BGCOLOR, true));
  EXPECT_EQ(fitted->GetRECT(), IRECT(30, 5, 70, 15)) << "8 bytes of size 10 measure 40 x 10, same centre";
  EXPECT_EQ(fitted->GetTargetRECT(), IRECT(30, 5, 70, 15));

  // A drawn frame clears the dirty flag left by attaching, so the flag checked next can come only
  // from SetStr.
  rig.graphics.RunFrame();
  fitted->SetStr("abcdefgh");
  EXPECT_FALSE(fitted->IsDirty()) << "the same text changes nothing";
  EXPECT_EQ(fitted->GetRECT(), IRECT(30, 5, 70, 15));

  fitted->SetStr("abcd");
  EXPECT_TRUE(fitted->IsDirty());
  // 4 bytes of size 10 measure 20 x 10, still about (50, 10).
  EXPECT_EQ(fitted->GetRECT(), IRECT(40, 5, 60, 15));

  // Null is taken as the empty string, so GetStr stays usable.
  fitted->SetStr(nullptr);
  EXPECT_STREQ(fitted->GetStr(), "");

  // Fits the control to a width of 10, the baseline for the next step: "value" would need 25 if
  // formatting refitted.
  fitted->SetStr("ab");
  fitted->SetStrFmt(5, "%s-%d", "value", 12345);
  EXPECT_STREQ(fitted->GetStr(), "value") << "cut to 5 characters";
  EXPECT_EQ(fitted->GetRECT().W(), 10.0f) << "formatting never refits";

  // Null is accepted by the constructor as well, and a plain text control lets the mouse through
  // by default.
  auto* plain = rig.Attach(new ITextControl(IRECT(0, 30, 100, 50), nullptr));
  EXPECT_STREQ(plain->GetStr(), "");
  EXPECT_TRUE(plain->GetIgnoreMouse());
  plain->ClearStr();
  EXPECT_STREQ(plain->GetStr(), "");
}

// With the label shown, a blank and the label are added after the text even when the label is
// empty, which is why some expected strings end in a blank.
TEST(TextControls, CaptionShowsTheParameterDisplayTextAndLabel)
{
  struct Case
  {
    const char* name;
    int param;
    double units;
    bool showLabel;
    const char* expect;
  };
  const Case cases[] = {
      {"enumerated: the display text", kMode, 1.0, false, "Square"},
      {"enumerated with an empty label: one blank follows", kMode, 3.0, true, "Noise "},
      {"number with its label", kFreq, 440.0, true, "440.0 Hz"},
      {"number without the label", kFreq, 1000.0, false, "1000.0"},
      {"number with an empty label", kMix, 42.5, true, "42.5 "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BasesRig rig;
    rig.Attach(new ICaptionControl(IRECT(0, 0, 100, 20), c.param, DEFAULT_TEXT, COLOR_WHITE, c.showLabel));
    // Set on the parameter after the caption was attached, so the text has to be taken from the
    // parameter when drawing, not when attaching.
    rig.delegate.GetParam(c.param)->Set(c.units);
    EXPECT_EQ(DrawAndRead(rig), c.expect);
  }
}

TEST(TextControls, CaptionOfAMissingParameterKeepsItsLastText)
{
  BasesRig rig;
  auto* caption = rig.Attach(new ICaptionControl(IRECT(0, 0, 100, 20), kMode));
  // The label is shown by default, and this parameter's label is empty, hence the trailing blank.
  EXPECT_EQ(DrawAndRead(rig), "Sine ");
  // An index past the last parameter, so the lookup finds none. The caption must then keep its old
  // text, skip the triangle and open no prompt on a click.
  caption->SetParamIdx(kNumParams + 5);
  EXPECT_EQ(DrawAndRead(rig), "Sine ");
  EXPECT_EQ(rig.Logged("PathFill"), 1) << "the background only: no triangle without a parameter";
  caption->OnMouseDown(10, 10, IMouseMod(true));
  EXPECT_TRUE(rig.graphics.mPrompts.empty());
}

// The triangle takes the end opposite the text. Both places are 7 wide, 3.5 in from the edge of
// the 100-point bounds and centred on y 10.
TEST(TextControls, CaptionTriangleMarksEnumeratedParametersOnly)
{
  struct Case
  {
    const char* name;
    int param;
    ETextAlignH align;
    IRECT expect;
  };
  const Case cases[] = {
      {"enumerated, left-aligned: at the right end", kMode, ETextAlignH::Left, IRECT(89.5f, 7.69f, 96.5f, 12.31f)},
      {"enumerated, right-aligned: at the left end", kMode, ETextAlignH::Right, IRECT(3.5f, 7.69f, 10.5f, 12.31f)},
      {"a number has none", kFreq, ETextAlignH::Left, IRECT()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BasesRig rig;
    IText style(14.0f, COLOR_BLACK, nullptr, c.align);
    auto* caption = rig.Attach(new ICaptionControl(IRECT(0, 0, 100, 20), c.param, style));
    const IRECT& t = caption->GetTriangleRect();
    EXPECT_NEAR(t.L, c.expect.L, 1e-4);
    EXPECT_NEAR(t.T, c.expect.T, 1e-4);
    EXPECT_NEAR(t.R, c.expect.R, 1e-4);
    EXPECT_NEAR(t.B, c.expect.B, 1e-4);
    DrawAndRead(rig);
    // DrawAndRead cleared the log before drawing, so the count covers a single frame.
    EXPECT_EQ(rig.Logged("PathFill"), c.param == kMode ? 2 : 1) << "background, then the triangle";
  }
}

TEST(TextControls, CaptionClickPromptsOverItselfAndHidesItsTextWhileEdited)
{
  BasesRig rig;
  auto* caption = rig.Attach(new ICaptionControl(IRECT(0, 0, 100, 20), kFreq));
  for (const IMouseMod& mod : {IMouseMod(true), IMouseMod(false, true)}) caption->OnMouseDown(10, 10, mod);
  // ASSERT, because the lines below index into the list.
  ASSERT_EQ(rig.graphics.mPrompts.size(), 2u) << "left and right button alike";
  EXPECT_EQ(rig.graphics.mPrompts[0].control, caption);
  EXPECT_EQ(rig.graphics.mPrompts[1].bounds, IRECT(0, 0, 100, 20));
  EXPECT_EQ(rig.graphics.mPrompts[1].valIdx, 0);

  // A text entry that stays open (the prompt service answers nothing).
  struct OpenEntryGraphics : IGraphicsHeadless
  {
    using IGraphicsHeadless::IGraphicsHeadless;
    void CreatePlatformTextEntry(int, const IText&, const IRECT&, int, const char*) override {}
  };
  BasesDelegate delegate;
  OpenEntryGraphics g(delegate, 800, 600);
  auto* edited = g.AttachControl(new ICaptionControl(IRECT(0, 0, 100, 20), kFreq));
  // The entry is opened directly on the graphics object, with no click, so the caption's drawing
  // is tested apart from its prompt.
  g.CreateTextEntry(*edited, DEFAULT_TEXT, edited->GetRECT(), "440", 0);
  ASSERT_EQ(g.GetControlInTextEntry(), edited);
  g.SetAllControlsDirty();
  g.RunFrame();
  // This graphics object has drawn no other frame, so no text line at all means the caption held
  // its text back while being edited.
  EXPECT_EQ(LastDrawnText(g), "(none)");
  g.SetControlValueAfterTextEdit("880");
  g.SetAllControlsDirty();
  g.ClearLog();
  g.RunFrame();
  EXPECT_EQ(LastDrawnText(g), "440.0 Hz") << "drawn again once the entry has closed";
}

TEST(TextControls, LinkTextToggleAndPlaceHolder)
{
  BasesRig rig;
  // The pointing hand depends on hover tracking, so it has to be switched on before the mouse
  // moves.
  rig.graphics.EnableMouseOver(true);
  rig.Attach(new ITextControl(IRECT(0, 0, 800, 600))); // the background, which mouse-over never finds
  auto* link = rig.Attach(new IURLControl(IRECT(0, 0, 100, 20), "site", "https://example.org/"));
  rig.graphics.OnMouseOver(10, 10, IMouseMod());
  EXPECT_EQ(rig.graphics.GetCursor(), ECursor::PointingHand);
  rig.Press(10, 10);
  rig.Release(10, 10);
  EXPECT_EQ(rig.Logged("OpenURL https://example.org/"), 1);
  EXPECT_TRUE(link->GetClicked());
  rig.graphics.OnMouseOver(500, 500, IMouseMod());
  EXPECT_EQ(rig.graphics.GetCursor(), ECursor::Arrow);
  // Leaves just the next frame's strokes in the log, so the underline is counted once.
  rig.graphics.ClearLog();
  rig.graphics.SetAllControlsDirty();
  rig.graphics.RunFrame();
  EXPECT_EQ(rig.Logged("PathStroke 255 0 0 255"), 1) << "underlined in the clicked colour";

  auto* toggle = rig.Attach(new ITextToggleControl(IRECT(0, 40, 100, 60), kSteps, "off", "on"));
  EXPECT_STREQ(toggle->GetStr(), "off");
  rig.Press(10, 50);
  // The text changes on the press, before the button is released.
  EXPECT_STREQ(toggle->GetStr(), "on");
  // Switching on also sends the new value to the delegate, which sees it as 10 in the parameter's
  // own units.
  EXPECT_NEAR(rig.delegate.LastSentUnits(kSteps), 10.0, 1e-9);
  rig.Release(10, 50);
  rig.Press(10, 50);
  EXPECT_STREQ(toggle->GetStr(), "off");
  rig.Release(10, 50);
  toggle->SetValueFromDelegate(0.8);
  // 0.8 is short of the full value 1 and still reads "on", so the text does not depend on an exact
  // match.
  EXPECT_STREQ(toggle->GetStr(), "on") << "the plug-in's value shows too";

  auto* holder = rig.Attach(new PlaceHolder(IRECT(10, 100, 110.25f, 150)));
  EXPECT_STREQ(holder->GetPositionStr(), "10.0, 100.0");
  // The width is 100.25, which binary floating point holds exactly; printing one decimal breaks
  // the tie to the even digit, 100.2.
  EXPECT_STREQ(holder->GetWidthStr(), "100.2");
  EXPECT_STREQ(holder->GetHeightStr(), "50.0");
  rig.graphics.SetControlBounds(holder, IRECT(0, 0, 40, 30));
  // No frame has run since the bounds changed, so the strings must follow the change and not the
  // next draw.
  EXPECT_STREQ(holder->GetPositionStr(), "0.0, 0.0");
  EXPECT_STREQ(holder->GetWidthStr(), "40.0");
}

} // namespace
