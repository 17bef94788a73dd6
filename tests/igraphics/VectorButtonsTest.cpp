// The vector push button, switch, toggle and tab switch on an image surface: their pressed and unpressed looks,
// label and value texts by pixels, and clicks as tables of the values they leave.
#include "VectorControlsRig.h"

#include "IGraphics/Controls/IVButtonControls.h"

namespace vector_controls_test
{
namespace
{

// Drives real button, switch, toggle and tab controls on an in-memory surface and checks their
// values, their actions or parameter messages, and the pixels drawn. A test attaches a control to
// a VRig, sets a value or clicks, then calls Draw and compares single pixels with Near and text
// with Ink. Draw must come between a change and a pixel check, since pixels are read from the last
// frame. Time moves only through the rig's manual clock. Each flat colour has one component at
// 200, above Ink's default limit of 128, so a flat body is not counted as text.
const IColor kBlue(255, 0, 0, 200);
const IColor kRed(255, 200, 0, 0);

// A flat look in two clear colours: no frame or shadow, unpressed blue, pressed red.
IVStyle FlatStyle()
{
  IVStyle style;
  style.drawFrame = style.drawShadows = false;
  // kFG fills the unpressed body and kPR the pressed one. Both are far outside Near's tolerance of
  // 3 from the default greys 200 and 240, so a control that ignored its style would fail.
  style.colorSpec.SetColor(kFG, kBlue);
  style.colorSpec.SetColor(kPR, kRed);
  return style;
}

TEST(VectorButton, PressedFromTheClickUntilItsAnimationEnds)
{
  struct Case
  {
    const char* what;
    IVStyle style;
    bool labelInButton;
    IColor body, pressed;
  };
  const Case cases[] = {
      {"default style, label in the button", DEFAULT_STYLE, true, Grey(200), Grey(240)},
      {"flat style, label above", FlatStyle(), false, kBlue, kRed},
  };
  for (const Case& c : cases)
  {
    // A new rig for each case starts the clock, the mouse and the action count afresh.
    VRig rig;
    int actions = 0;
    auto* button = rig.Attach(new IVButtonControl(
        IRECT(20, 20, 140, 80),
        [&](IControl* control)
        {
          // The counter shows how often the action ran. SplashClickActionFunc must still be
          // called, as it starts the animation whose end the later checks wait for.
          ++actions;
          SplashClickActionFunc(control);
        },
        "Go", c.style, c.labelInButton));
    const IRECT w = button->GetWidgetBounds();
    const IRECT label = button->GetLabelBounds();
    const float probeX = w.L + 5, probeY = w.B - 5; // clear of the label's text
    rig.Draw();
    EXPECT_TRUE(Near(rig.Pixel(probeX, probeY), c.body)) << c.what << ": " << Str(rig.Pixel(probeX, probeY));
    // Grey 200 and the flat blue both fail Ink's limit, so a count above zero can only come from
    // the dark label text, whether it lies on the body or above it.
    EXPECT_GT(rig.Ink(label), 0) << c.what;

    // The label outside the button takes no click.
    if (!c.labelInButton)
    {
      // y grows downwards, so a label bottom no greater than the widget's top means that the two
      // do not overlap.
      EXPECT_LE(label.B, w.T) << c.what;
      rig.Click(label.MW(), label.MH());
      EXPECT_EQ(actions, 0) << c.what;
    }

    // Press and release together must run the action once, not once for each.
    rig.Click(w.R - 5, w.MH());
    EXPECT_EQ(actions, 1) << c.what;
    EXPECT_EQ(button->GetValue(), 1.0) << c.what;
    // The clock has not moved since the click, so this frame shows the very start of the
    // animation.
    rig.Draw();
    EXPECT_TRUE(Near(rig.Pixel(probeX, probeY), c.pressed)) << c.what << ": " << Str(rig.Pixel(probeX, probeY));

    rig.clock.Advance(0.05);
    rig.Draw();
    EXPECT_EQ(button->GetValue(), 1.0) << c.what << " halfway through the animation";

    // 0.05 + 0.06 = 0.11 s since the click, which is past the animation's end. The Draw below runs
    // the frame that notices this and lets the value fall back to 0.
    rig.clock.Advance(0.06);
    rig.g.OnMouseOut(); // the mouse-over highlight would tint the body
    rig.Draw();
    EXPECT_EQ(button->GetValue(), 0.0) << c.what;
    EXPECT_TRUE(Near(rig.Pixel(probeX, probeY), c.body)) << c.what << ": " << Str(rig.Pixel(probeX, probeY));
  }
}

// With n states the values lie 1 / (n - 1) apart: three states give 0, 0.5 and 1. A click moves
// one step up, and a click at 1 goes back to 0.
TEST(VectorSwitch, ClicksStepThroughTheStatesAndWrap)
{
  struct Case
  {
    int states;
    double start;
    std::vector<double> after; // the value after each click
  };
  // The first row starts between the two states: a click at 0.3 leaves 0, and only the next one
  // gives 1.
  const Case cases[] = {
      {2, 0.3, {0.0, 1.0, 0.0}},
      {3, 1.0, {0.0, 0.5, 1.0, 0.0}},
      {4, 0.0, {1.0 / 3, 2.0 / 3, 1.0, 0.0}},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* sw =
        rig.Attach(new IVSwitchControl(IRECT(20, 20, 100, 60), SplashClickActionFunc, "", DEFAULT_STYLE, c.states));
    sw->SetValue(c.start);
    for (size_t i = 0; i < c.after.size(); ++i)
    {
      rig.Click(60, 40);
      // The thirds of the four-state switch have no exact binary form, so the values are compared
      // within 1e-9.
      EXPECT_NEAR(sw->GetValue(), c.after[i], 1e-9) << c.states << " states, click " << i + 1;
      // Ends the splash of this click, so that the next one meets a control at rest.
      rig.FinishAnimations();
    }
  }
}

TEST(VectorSwitch, LinkedSwitchShowsTheParameterAndLooksPressedWhileHeld)
{
  struct Case
  {
    const char* what;
    IVStyle style;
    bool valueInButton;
    IColor body, pressed;
  };
  const Case cases[] = {
      {"default style, value below", DEFAULT_STYLE, false, Grey(200), Grey(240)},
      {"flat style, value in the button", FlatStyle(), true, kBlue, kRed},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* sw = rig.Attach(new IVSwitchControl(IRECT(20, 20, 160, 100), kWave, "", c.style, c.valueInButton));
    // State count, label and value text come from the parameter.
    EXPECT_EQ(sw->GetNumStates(), 4) << c.what;
    // Label and value texts are checked before any value is sent: "Sine" is already there from the
    // parameter's default, 2.
    EXPECT_STREQ(sw->GetLabelString(), "Wave") << c.what;
    EXPECT_STREQ(sw->GetValueString(), "Sine") << c.what;
    if (c.valueInButton)
    {
      EXPECT_EQ(sw->GetText().valign, ETextAlignV::Middle) << c.what;
      EXPECT_EQ(sw->GetStyle().valueText.valign, ETextAlignV::Middle) << c.what;
      // With the value in the button its rectangle is the whole widget, so the text is centred on
      // the body instead of having a strip of its own.
      EXPECT_EQ(sw->GetValueBounds(), sw->GetWidgetBounds()) << c.what;
    }

    // 2/3 is state 2 of 4, the last but one. The press below therefore reaches 1, and the click
    // after it has to wrap.
    sw->SetValueFromDelegate(2.0 / 3);
    rig.Draw();
    const IRECT w = sw->GetWidgetBounds();
    const float probeX = w.L + 5, probeY = w.T + 5;
    EXPECT_TRUE(Near(rig.Pixel(probeX, probeY), c.body)) << c.what << ": " << Str(rig.Pixel(probeX, probeY));
    EXPECT_GT(rig.Ink(sw->GetLabelBounds()), 0) << c.what;
    EXPECT_GT(rig.Ink(sw->GetValueBounds()), 0) << c.what;

    // A click on the label is not taken.
    rig.Click(sw->GetLabelBounds().MW(), sw->GetLabelBounds().MH());
    EXPECT_NEAR(sw->GetValue(), 2.0 / 3, 1e-9) << c.what;

    // Only the press, without a release, so that the held look can be drawn. It lands at the lower
    // right, the probe is at the upper left.
    rig.Press(w.R - 5, w.B - 5);
    EXPECT_EQ(sw->GetValue(), 1.0) << c.what;
    EXPECT_EQ(rig.delegate.SentCount(kWave), 1) << c.what;
    // The new text depends on the delegate: VDelegate writes the sent value back into the
    // parameter, where 1.0 reads as "Noise".
    EXPECT_STREQ(sw->GetValueString(), "Noise") << c.what;
    rig.Draw();
    EXPECT_TRUE(Near(rig.Pixel(probeX, probeY), c.pressed)) << c.what << ": " << Str(rig.Pixel(probeX, probeY));
    rig.Release(w.R - 5, w.B - 5);
    rig.FinishAnimations();
    rig.g.OnMouseOut();
    rig.Draw();
    // The value is still 1 here, yet the body has its unpressed colour again: this switch's look
    // follows the press, not the value. The toggle below differs, its look follows the value.
    EXPECT_TRUE(Near(rig.Pixel(probeX, probeY), c.body)) << c.what << ": " << Str(rig.Pixel(probeX, probeY));

    // Past the last state back to the first.
    rig.Click(w.R - 5, w.B - 5);
    EXPECT_EQ(sw->GetValue(), 0.0) << c.what;
    EXPECT_STREQ(sw->GetValueString(), "Saw") << c.what;
  }
}

// The limit is strict: 0.5 still counts as off, and 0.51 is on. No mouse is used for the table, so
// the pressed look comes from the value alone.
TEST(VectorToggle, ShowsItsOwnTextAndPressedLookAboveOneHalf)
{
  // One of the two texts is empty, so ink in the value rectangle tells which text was drawn.
  struct Case
  {
    const char* offText;
    const char* onText;
    double value;
    bool pressed, ink;
  };
  const Case cases[] = {
      {"", "ON", 0.5, false, false},
      {"", "ON", 0.51, true, true},
      {"OFF", "", 0.5, false, true},
      {"OFF", "", 0.51, true, false},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* toggle = rig.Attach(
        new IVToggleControl(IRECT(20, 20, 140, 70), IControl::kNoParameter, "", FlatStyle(), c.offText, c.onText));
    toggle->SetValue(c.value);
    rig.Draw();
    const IRECT w = toggle->GetWidgetBounds();
    const IColor body = rig.Pixel(w.L + 5, w.T + 5);
    // Names the case in failure messages, for example "/ON at 0.510000", as std::to_string prints
    // six decimals.
    const std::string what =
        std::string(c.offText).append("/").append(c.onText).append(" at ").append(std::to_string(c.value));
    EXPECT_TRUE(Near(body, c.pressed ? kRed : kBlue)) << what << ": " << Str(body);
    // Level 60 counts only nearly black pixels, so neither the red nor the blue body, each with a
    // component of 200, can pass for text.
    EXPECT_EQ(rig.Ink(toggle->GetValueBounds(), 60) > 0, c.ink) << what;
  }

  // Clicks toggle; the action form starts in its initial state.
  VRig rig;
  // The last argument is the initial state, so the value is 1 before any click, and the first
  // click turns the toggle off.
  auto* toggle = rig.Attach(
      new IVToggleControl(IRECT(20, 20, 140, 70), SplashClickActionFunc, "", DEFAULT_STYLE, "off", "on", true));
  EXPECT_EQ(toggle->GetValue(), 1.0);
  rig.Click(80, 45);
  EXPECT_EQ(toggle->GetValue(), 0.0);
}

// --- Tab switch ---

TEST(VectorTabSwitch, ClickSelectsTheTabUnderIt)
{
  // Four tabs over a widget 200 wide from x = 20: each 50 wide.
  struct Case
  {
    float x;
    double value;
  };
  // Tab i gives the value i / 3. The tabs start at 20, 70, 120 and 170, so 120 and 170 test that a
  // shared edge belongs to the tab on its right, and 219 lies just inside the last one.
  const Case cases[] = {{25, 0.0}, {80, 1.0 / 3}, {120, 2.0 / 3}, {170, 1.0}, {219, 1.0}};
  VRig rig;
  int actions = 0;
  auto* tabs = rig.Attach(new IVTabSwitchControl(IRECT(20, 20, 220, 60),
                                                 [&](IControl* control)
                                                 {
                                                   ++actions;
                                                   SplashClickActionFunc(control);
                                                 },
                                                 {"A", "B", "C", "D"}));
  ASSERT_EQ(tabs->NTabs(), 4);
  EXPECT_EQ(tabs->GetTabRECT(1), IRECT(70, 20, 120, 60));
  for (const Case& c : cases)
  {
    rig.Click(c.x, 40);
    EXPECT_NEAR(tabs->GetValue(), c.value, 1e-9) << c.x;
    rig.FinishAnimations();
  }
  // The clicks at 170 and 219 hit the same tab, so five actions also show that clicking the
  // selected tab runs the action again.
  EXPECT_EQ(actions, 5);
  EXPECT_STREQ(tabs->GetSelectedLabelStr(), "D");

  // A disabled tab is only a look: a click still selects it. Outside the tabs nothing is taken.
  tabs->SetStateDisabled(0, true);
  rig.Click(30, 40);
  EXPECT_EQ(tabs->GetValue(), 0.0);
  // y 70 is below the control's bottom at 60. The count stays at 6, five from the table and one
  // from the disabled tab.
  rig.Click(30, 70);
  EXPECT_EQ(actions, 6);
}

TEST(VectorTabSwitch, SelectedTabPressedAndMouseOverOnOneTabOnly)
{
  struct Case
  {
    const char* what;
    IVStyle style;
    IColor body, pressed, over;
  };
  // The highlight (alpha 10 black) takes 200 down to 192, grey or blue.
  const Case cases[] = {
      {"default style", DEFAULT_STYLE, Grey(200), Grey(240), Grey(192)},
      {"flat style", FlatStyle(), kBlue, kRed, IColor(255, 0, 0, 192)},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* tabs = rig.Attach(
        new IVTabSwitchControl(IRECT(20, 20, 220, 60), IControl::kNoParameter, {"A", "B", "C", "D"}, "", c.style));
    tabs->SetValue(2.0 / 3);
    // Reads a point near the tab's upper left corner, clear of the text in the middle. It sees the
    // last frame drawn, so call Draw after each change before using it.
    auto probe = [&](int tab) { return rig.Pixel(tabs->GetTabRECT(tab).L + 8, tabs->GetTabRECT(tab).T + 6); };
    rig.Draw();
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(Near(probe(i), i == 2 ? c.pressed : c.body)) << c.what << " tab " << i << ": " << Str(probe(i));
    // Each tab's text is drawn in its middle.
    for (int i = 0; i < 4; ++i) EXPECT_GT(rig.Ink(tabs->GetTabRECT(i)), 0) << c.what << " tab " << i;

    // x 90 lies in tab 1, which spans 70 to 120. Tab 2 is the selected one, so highlight and
    // selection are seen side by side.
    rig.g.OnMouseOver(90, 40, IMouseMod());
    EXPECT_EQ(tabs->GetMouseOverButton(), 1);
    rig.Draw();
    for (int i = 0; i < 4; ++i)
    {
      const IColor expected = i == 1 ? c.over : i == 2 ? c.pressed : c.body;
      EXPECT_TRUE(Near(probe(i), expected)) << c.what << " over tab 1, tab " << i << ": " << Str(probe(i));
    }
    rig.g.OnMouseOut();
    // -1 stands for no tab under the mouse.
    EXPECT_EQ(tabs->GetMouseOverButton(), -1);
    rig.Draw();
    EXPECT_TRUE(Near(probe(1), c.body)) << c.what;
  }
}

TEST(VectorTabSwitch, LabelsFromTheParameterUnlessGiven)
{
  VRig rig;
  auto* fromParam = rig.Attach(new IVTabSwitchControl(IRECT(20, 20, 220, 60), kWave));
  EXPECT_EQ(fromParam->GetNumStates(), 4);
  ASSERT_EQ(fromParam->NTabs(), 4);
  const char* expected[] = {"Saw", "Square", "Sine", "Noise"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(fromParam->GetTabLabel(i), expected[i]) << i;
  EXPECT_STREQ(fromParam->GetLabelString(), "Wave");
  // Only the control is set here. Nothing goes to the delegate, or the count of 1 after the click
  // below would not hold.
  fromParam->SetValueFromDelegate(2.0 / 3);
  EXPECT_STREQ(fromParam->GetSelectedLabelStr(), "Sine"); // the parameter's default, 2

  // Placed below the first control, so a click at y 120 reaches only this one.
  auto* given = rig.Attach(new IVTabSwitchControl(IRECT(20, 100, 220, 140), kWave, {"w", "x", "y", "z"}));
  EXPECT_STREQ(given->GetTabLabel(0), "w");
  EXPECT_STREQ(given->GetLabelString(), "");
  // A click goes to the parameter.
  rig.Click(30, 120);
  EXPECT_EQ(rig.delegate.SentCount(kWave), 1);
  // The parameter's own value is the enum index: the first tab sends normalized 0, which is item
  // 0, "Saw".
  EXPECT_EQ(rig.delegate.GetParam(kWave)->Value(), 0.0);
}

TEST(VectorTabSwitch, VerticalEndsRoundedOnTheRightAndDisabledTabsDimmed)
{
  // Three tabs 60 x 30 down from (20, 20); no frame or shadow, so each tab's handle is its rectangle, and
  // roundness 1 gives corners of radius 15.
  VRig rig;
  IVStyle style;
  style.drawFrame = style.drawShadows = false;
  style.roundness = 1.0f;
  // With the tabs stacked vertically, TopRounded puts its round corners on the right: at the top
  // of the first tab and at the bottom of the last.
  auto* tabs = rig.Attach(new IVTabSwitchControl(IRECT(20, 20, 80, 110), IControl::kNoParameter, {"", "", ""}, "",
                                                 style, EVShape::TopRounded, EDirection::Vertical));
  tabs->SetValue(1.0);
  tabs->SetStateDisabled(1, true);
  rig.Draw();
  struct Probe
  {
    const char* where;
    float x, y;
    IColor expected;
  };
  // The rounded probes lie outside the arc. For the first tab the corner's centre is (65, 35), and
  // the pixel at (78, 21) is about 19 points from it, beyond the radius of 15, so the white
  // background shows.
  const Probe probes[] = {
      {"first tab, top right: rounded", 78, 21, COLOR_WHITE},
      {"first tab, top left: square", 21, 21, Grey(200)},
      {"first tab, bottom right: square", 78, 48, Grey(200)},
      {"middle tab, disabled", 30, 65, Grey(137)},
      {"last tab, bottom right: rounded", 78, 108, COLOR_WHITE},
      {"last tab, bottom left: square", 21, 108, Grey(240)},
      {"last tab, selected", 30, 95, Grey(240)},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(Near(rig.Pixel(p.x, p.y), p.expected)) << p.where << ": " << Str(rig.Pixel(p.x, p.y));

  // Clicking the middle tab selects it.
  rig.Click(50, 65);
  // Index 1 of three tabs is 1 / 2. The tab was disabled above and is selected all the same.
  EXPECT_EQ(tabs->GetValue(), 0.5);
}

} // namespace
} // namespace vector_controls_test
