// The vector label, slide switch and radio buttons on an image surface: label shadow and frame by pixels, the
// slide's handle and value text frame by frame, and option clicks as tables.
#include "VectorControlsRig.h"

#include "IGraphics/Controls/IVLabelRadioControls.h"

namespace vector_controls_test
{
namespace
{

// The constructor takes alpha first, so this is opaque with blue 200. The colours lie far apart so
// that a pixel test with a tolerance can't take one for another.
const IColor kBlue(255, 0, 0, 200);
const IColor kRed(255, 200, 0, 0);
const IColor kGreen(255, 0, 160, 0);
const IColor kCream(255, 250, 240, 200);
const IColor kLightGrey = Grey(220);

// No frame or shadow, no label or value: the widget is the whole control. Unpressed blue, pressed red.
IVStyle FlatStyle()
{
  IVStyle style;
  style.drawFrame = style.drawShadows = false;
  style.showLabel = style.showValue = false;
  style.colorSpec.SetColor(kFG, kBlue);
  style.colorSpec.SetColor(kPR, kRed);
  style.colorSpec.SetColor(kSH, kLightGrey);
  return style;
}

// Pixels of r that are darker than the cream background and grey: the label's black text, dimmed or not, but not
// its red shadow.
int CountGreyInk(const VRig& rig, const IRECT& r)
{
  // The right and bottom edges are exclusive and the left and top ones truncated, so a rectangle
  // on whole points covers exactly width times height pixels.
  int n = 0;
  for (int y = static_cast<int>(r.T); y < r.B; ++y)
    for (int x = static_cast<int>(r.L); x < r.R; ++x)
    {
      const IColor c = rig.Pixel(x, y);
      // Cream itself has red 250 and green 240, only 10 apart, so the second test alone would
      // count the background. Black text blended over cream stays within that 10, while the
      // shadow's red 200 against green 0 fails the limit of 30.
      n += !Near(c, kCream, 25) && std::abs(c.R - c.G) < 30;
    }
  return n;
}

TEST(VectorLabel, TextShadowAndFrame)
{
  struct Case
  {
    const char* what;
    const char* text;
    bool shadows, frame, disabled;
    bool wantText, wantShadow, wantFrame;
  };
  // The disabled case leaves shadows switched on in the style, so the missing shadow must come
  // from the disabled state. Its text is still expected.
  const Case cases[] = {
      {"text with shadow and frame", "Wave", true, true, false, true, true, true},
      {"disabled: no shadow", "Wave", true, false, true, true, false, false},
      {"empty string: background and frame only", "", true, true, false, false, false, true},
      {"empty string without frame: background only", "", true, false, false, false, false, false},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    IVStyle style;
    style.drawShadows = c.shadows;
    style.drawFrame = c.frame;
    style.shadowOffset = 3.0f;
    style.frameThickness = 2.0f;
    style.valueText.size = 30.0f;
    style.valueText.valign = ETextAlignV::Middle;
    style.colorSpec.SetColor(kBG, kCream);
    style.colorSpec.SetColor(kSH, kRed);
    style.colorSpec.SetColor(kFR, kGreen);
    const IRECT bounds(20, 20, 180, 80);
    auto* label = rig.Attach(new IVLabelControl(bounds, c.text, style));
    label->SetDisabled(c.disabled);
    rig.Draw();

    // Four points in from each side clears the 2-point frame, so frame pixels can't spoil the
    // counts. It leaves 152 by 52 points.
    const IRECT inner(bounds.L + 4, bounds.T + 4, bounds.R - 4, bounds.B - 4);
    // Comparing the threshold's outcome with the flag checks presence and absence in one line.
    // Where no text is wanted, up to 20 stray pixels still pass.
    EXPECT_EQ(CountGreyInk(rig, inner) > 20, c.wantText) << c.what;
    EXPECT_EQ(CountNear(rig, inner, kRed, 60) > 10, c.wantShadow) << c.what;
    EXPECT_EQ(Near(rig.Pixel(bounds.L, bounds.MH()), kGreen, 40), c.wantFrame)
        << c.what << ": " << Str(rig.Pixel(bounds.L, bounds.MH()));
    // With neither text nor shadow, each of the 7904 inner pixels has to be background, which also
    // catches ink too faint or oddly coloured for the two counts above.
    if (!c.wantText && !c.wantShadow)
    {
      EXPECT_EQ(CountNear(rig, inner, kCream, 20), static_cast<int>(inner.W() * inner.H())) << c.what;
    }
  }
}

// The cell of state k of n across r.
IRECT Cell(const IRECT& r, int k, int n, EDirection dir)
{
  // States divide the rectangle evenly, counted from the left or the top: over x 20 to 200 with
  // three states, state 1 spans 80 to 140.
  if (dir == EDirection::Horizontal)
  {
    const float w = r.W() / n;
    return IRECT(r.L + k * w, r.T, r.L + k * w + w, r.B);
  }
  const float h = r.H() / n;
  return IRECT(r.L, r.T + k * h, r.R, r.T + k * h + h);
}

TEST(VectorSlideSwitch, ClicksSlideTheHandleToTheNextCell)
{
  struct Case
  {
    const char* what;
    EDirection dir;
    int states;
    // State k of n has the value k / (n - 1), so three states give 0, 0.5 and 1.
    std::vector<double> values; // after each click
    std::vector<int> cells;     // where each click's slide ends
  };
  const Case cases[] = {
      {"two states, there and back", EDirection::Horizontal, 2, {1.0, 0.0}, {1, 0}},
      {"three states wrap on the third click", EDirection::Horizontal, 3, {0.5, 1.0, 0.0}, {1, 2, 0}},
      {"three states, vertical", EDirection::Vertical, 3, {0.5, 1.0, 0.0}, {1, 2, 0}},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    int ended = 0;
    // The function passed here counts finished slides, which lets the loop tell the change of
    // value from the end of the animation.
    auto* sw = rig.Attach(new IVSlideSwitchControl(
        IRECT(20, 20, 200, 80), [&](IControl*) { ++ended; }, "", FlatStyle(), false, c.dir, c.states, 0));
    const IRECT w = sw->GetWidgetBounds();
    rig.Draw();
    EXPECT_EQ(sw->GetHandleRect(), Cell(w, 0, c.states, c.dir)) << c.what;

    int from = 0;
    for (size_t i = 0; i < c.values.size(); ++i)
    {
      // Each click lands on the same spot, the widget's middle, so the expected cells show that a
      // click steps to the next state rather than picking the cell under the pointer.
      rig.Click(w.MW(), w.MH());
      EXPECT_NEAR(sw->GetValue(), c.values[i], 1e-9) << c.what << ", click " << i;
      // At this point just the i earlier slides have reported, although the value has already
      // changed.
      EXPECT_EQ(ended, static_cast<int>(i)) << c.what << ": the caller's function waits for the slide";

      // Halfway through the slide the handle lies halfway between the two cells.
      rig.g.RunFrame();
      rig.clock.Advance(0.05);
      rig.g.RunFrame();
      // On the wrapping click of a three-state switch the slide runs from cell 2 back to cell 0,
      // so its halfway point is cell 1: the handle travels back across the track.
      const IRECT a = Cell(w, from, c.states, c.dir), b = Cell(w, c.cells[i], c.states, c.dir);
      const IRECT h = sw->GetHandleRect();
      EXPECT_NEAR(h.L, (a.L + b.L) / 2, 0.5) << c.what << ", click " << i;
      EXPECT_NEAR(h.T, (a.T + b.T) / 2, 0.5) << c.what << ", click " << i;
      const float hx = (h.L + h.R) / 2, hy = (h.T + h.B) / 2;
      EXPECT_TRUE(Near(rig.Pixel(hx, hy), kBlue, 20)) << c.what << ", click " << i << ": " << Str(rig.Pixel(hx, hy));

      // Together with the 0.05 before, this makes 0.11, past the end of a slide that was halfway
      // at 0.05. The handle must stop exactly on its cell and not overshoot.
      rig.clock.Advance(0.06);
      rig.g.RunFrame();
      EXPECT_EQ(sw->GetHandleRect(), b) << c.what << ", click " << i;
      EXPECT_EQ(ended, static_cast<int>(i) + 1) << c.what;
      EXPECT_TRUE(Near(rig.Pixel(b.MW(), b.MH()), kBlue, 20)) << c.what << ", click " << i;
      // The cell left behind shows the track.
      if (from != c.cells[i])
      {
        EXPECT_TRUE(Near(rig.Pixel(a.MW(), a.MH()), kLightGrey)) << c.what << ", click " << i;
      }
      // The next click's slide starts where this one ended, so the halfway check needs the old
      // cell.
      from = c.cells[i];
    }
  }
}

TEST(VectorSlideSwitch, ValueTextHidesDuringTheSlideAndFollowsTheHandle)
{
  VRig rig;
  IVStyle style = FlatStyle();
  style.showValue = true;
  style.valueText.size = 16.0f;
  // A handle this light doesn't count as ink, so the ink counts below see the value text alone,
  // even with handle and track in view.
  style.colorSpec.SetColor(kFG, Grey(235));
  // Linked to a four-valued parameter at "Sine" (state 2); the value is drawn in the handle.
  auto* sw =
      rig.Attach(new IVSlideSwitchControl(IRECT(10, 20, 250, 70), kWave, "", style, true, EDirection::Horizontal));
  // Four states lie at 0, 1/3, 2/3 and 1, so 2/3 is state 2, whose cell is the third.
  sw->SetValueFromDelegate(2.0 / 3);
  rig.Draw();
  const IRECT w = sw->GetWidgetBounds();
  EXPECT_EQ(sw->GetHandleRect(), Cell(w, 2, 4, EDirection::Horizontal));
  EXPECT_EQ(sw->GetValueBounds(), sw->GetHandleRect());
  EXPECT_GT(rig.Ink(Cell(w, 2, 4, EDirection::Horizontal)), 10);

  rig.Click(w.MW(), w.MH());
  // The string already names the new state while the slide is still to come; what waits is the
  // drawing of it.
  EXPECT_STREQ(sw->GetValueString(), "Noise");
  rig.g.RunFrame();
  rig.clock.Advance(0.05);
  rig.g.RunFrame();
  EXPECT_EQ(sw->GetValueBounds(), sw->GetHandleRect()) << "the value rectangle moves with the handle";
  EXPECT_EQ(rig.Ink(w), 0) << "no value text while sliding";

  rig.clock.Advance(0.06);
  rig.g.RunFrame();
  EXPECT_DOUBLE_EQ(sw->GetValue(), 1.0);
  EXPECT_EQ(sw->GetHandleRect(), Cell(w, 3, 4, EDirection::Horizontal));
  EXPECT_GT(rig.Ink(Cell(w, 3, 4, EDirection::Horizontal)), 10) << "the text is back in the final cell";
  EXPECT_EQ(rig.Ink(Cell(w, 2, 4, EDirection::Horizontal)), 0);

  // A value from the plug-in moves the handle at once, without a slide.
  sw->SetValueFromDelegate(0.0);
  EXPECT_EQ(sw->GetHandleRect(), Cell(w, 0, 4, EDirection::Horizontal));
  EXPECT_FALSE(sw->GetAnimationFunction());
}

TEST(VectorSlideSwitch, InitialStateBecomesTheStatesValue)
{
  // States out of range are clamped: 7 of three gives the last, 1.0, and -2 the first, 0.0. A
  // single state gives 0.0, where k / (n - 1) would divide by zero.
  const struct
  {
    int states, initial;
    double value;
  } cases[] = {{2, 0, 0.0}, {2, 1, 1.0}, {3, 1, 0.5}, {5, 3, 0.75}, {3, 7, 1.0}, {3, -2, 0.0}, {1, 1, 0.0}};
  for (const auto& c : cases)
  {
    // The control is never attached to a graphics object, so the value has to be right from the
    // constructor alone.
    IVSlideSwitchControl sw(IRECT(0, 0, 100, 20), nullptr, "", FlatStyle(), false, EDirection::Horizontal, c.states,
                            c.initial);
    EXPECT_DOUBLE_EQ(sw.GetValue(), c.value) << c.states << " states, state " << c.initial;
  }
}

TEST(VectorRadioButtons, ClicksSelectTheOptionUnderThePointer)
{
  // Three options in a column of 20-point cells from x = 20; buttons of 10 in a 30-point strip.
  struct Case
  {
    const char* what;
    bool buttonAreaOnly;
    float x, y;
    double value;
  };
  // The radio starts at 0.0, so that value means the click changed nothing; no row clicks option
  // 0, which would look the same. The last two rows sit exactly on the bottom and right edges,
  // which belong to no cell.
  const Case cases[] = {
      {"button of option 1", false, 35, 50, 0.5},           {"text of option 2", false, 120, 70, 1.0},
      {"button strip of option 2 only", true, 25, 70, 1.0}, {"text with the button area only", true, 120, 70, 0.0},
      {"below the last option", false, 35, 80, 0.0},        {"right edge of the cells", false, 220, 50, 0.0},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* radio = rig.Attach(new IVRadioButtonControl(
        IRECT(20, 20, 220, 80), [](IControl*) {}, {"Saw", "Square", "Sine"}, "", FlatStyle(), EVShape::Rectangle,
        EDirection::Vertical, 10.0f));
    radio->SetButtonAreaOnly(c.buttonAreaOnly);
    // The click points in the table assume these cells, so a different layout stops the test here
    // instead of failing as wrong values.
    ASSERT_EQ(radio->GetTabRECT(1), IRECT(20, 40, 220, 60));
    rig.Click(c.x, c.y);
    EXPECT_DOUBLE_EQ(radio->GetValue(), c.value) << c.what;
  }
}

TEST(VectorRadioButtons, SelectedButtonAndTextInThePressedColour)
{
  VRig rig;
  IVStyle style = FlatStyle();
  style.valueText.size = 18.0f;
  // Unselected texts take this colour and the selected one the pressed colour, so green and red
  // tell them apart.
  style.colorSpec.SetColor(kX1, kGreen);
  auto* radio = rig.Attach(new IVRadioButtonControl(
      IRECT(20, 20, 220, 80), [](IControl*) {}, {"Saw", "Square", "Sine"}, "", style, EVShape::Rectangle,
      EDirection::Vertical, 10.0f));
  radio->SetValue(0.5);
  rig.Draw();
  // Buttons centred at x = 35 on each cell's middle; texts from x = 50.
  const float ys[] = {30, 50, 70};
  for (int i = 0; i < 3; ++i)
  {
    const IColor want = i == 1 ? kRed : kBlue;
    EXPECT_TRUE(Near(rig.Pixel(35, ys[i]), want)) << "button " << i << ": " << Str(rig.Pixel(35, ys[i]));
    // A 10-point button centred at 35 spans 30 to 40, so 27 is inside the 30-point strip but
    // beside the button.
    EXPECT_TRUE(Near(rig.Pixel(27, ys[i]), COLOR_WHITE)) << "outside button " << i;
    const IRECT text(50, ys[i] - 10, 220, ys[i] + 10);
    EXPECT_GT(CountNear(rig, text, i == 1 ? kRed : kGreen, 60), 10) << "text " << i;
    // The other colour must be absent altogether, so a text drawn twice, once in each colour,
    // fails too.
    EXPECT_EQ(CountNear(rig, text, i == 1 ? kGreen : kRed, 60), 0) << "text " << i;
  }

  // A button smaller than a point is drawn a point wide.
  auto* tiny = rig.Attach(new IVRadioButtonControl(
      IRECT(20, 120, 220, 180), [](IControl*) {}, {"", "", ""}, "", FlatStyle(), EVShape::Rectangle,
      EDirection::Vertical, 0.2f));
  rig.Draw();
  const IRECT c0 = tiny->GetTabRECT(0);
  const float cx = c0.L + tiny->GetButtonAreaWidth() / 2;
  // A dot one point wide may be spread over neighbouring pixels and come out pale, so the test
  // asks for a pixel that isn't white, not for the full colour. The two checks that follow, 2
  // points away, keep the dot from being much larger.
  EXPECT_FALSE(Near(rig.Pixel(cx, c0.MH()), COLOR_WHITE, 20)) << Str(rig.Pixel(cx, c0.MH()));
  EXPECT_TRUE(Near(rig.Pixel(cx + 2, c0.MH()), COLOR_WHITE));
  EXPECT_TRUE(Near(rig.Pixel(cx, c0.MH() - 2), COLOR_WHITE));
}

} // namespace
} // namespace vector_controls_test
