// The vector knob and slider: geometry, the pointer, arc, track and handle by pixels on an image surface, their
// value texts, and drags, clicks and double clicks as tables of the values they leave.
#include "VectorControlsRig.h"

#include <cmath>

#include "IGraphics/Controls/IVKnobSliderControls.h"

namespace vector_controls_test
{
namespace
{

// Checks the knob and the slider on an in-memory surface: where their parts lie, what is drawn for
// a value, and how mouse input changes it. Most tests walk a table with a new VRig for each row,
// attach a control, send presses and drags through the graphics object and read the value back.
// For controls linked to a parameter, VDelegate logs each value sent and stores it in the
// parameter, which the text checks depend on. Pixel checks need a Draw after the last change.
// Drags pass both the new position and the distance moved, and the two must agree.
constexpr float kPi = 3.14159265f;

// Only the widget: no label or value strip, so the widget is the control's rectangle.
IVStyle WidgetOnly()
{
  IVStyle style;
  style.showLabel = style.showValue = false;
  return style;
}

// The point at radius r and angle a (degrees, 0 up, clockwise) from (cx, cy).
void Polar(float cx, float cy, float r, float a, float& x, float& y)
{
  // Screen y grows downwards, hence the minus before the cosine. Around (70, 70) with radius 30, 0
  // degrees gives (70, 40) and 90 degrees gives (100, 70).
  x = cx + r * std::sin(a * kPi / 180.0f);
  y = cy - r * std::cos(a * kPi / 180.0f);
}

// The radius is half the shorter side less half the track: 60 / 2 - 2 / 2 = 29. The handle's
// radius is 5 less, 24, which around (30, 30) gives 6 to 54.
TEST(VectorKnob, GeometryFromTheWidgetRectangle)
{
  struct Case
  {
    const char* what;
    IRECT bounds;
    float trackSize, radius;
    IRECT handle, dragBounds;
  };
  // In a widget wider than tall the drag bounds keep the full height and take half of it as width:
  // 100 x 40 gives 20 x 40 in the middle. The square ones keep the width and halve the height. In
  // the 8 x 8 row the radius 3 leaves nothing after the 5 points are taken off, so the handle
  // falls back to one point.
  const Case cases[] = {
      {"60 x 60, track 2", IRECT(0, 0, 60, 60), 2, 29, IRECT(6, 6, 54, 54), IRECT(0, 15, 60, 45)},
      {"100 x 40: drag bounds half as wide as tall", IRECT(0, 0, 100, 40), 2, 19, IRECT(36, 6, 64, 34),
       IRECT(40, 0, 60, 40)},
      {"no track: the radius reaches the side", IRECT(0, 0, 60, 60), 0, 30, IRECT(5, 5, 55, 55), IRECT(0, 15, 60, 45)},
      {"too small for a handle: 1 point", IRECT(0, 0, 8, 8), 2, 3, IRECT(3.5f, 3.5f, 4.5f, 4.5f), IRECT(0, 2, 8, 6)},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* knob = rig.Attach(new IVKnobControl(c.bounds, IControl::kNoParameter, "", WidgetOnly(), false, false, -135,
                                              135, -135, EDirection::Vertical, kDefaultGearing, c.trackSize));
    EXPECT_EQ(knob->GetWidgetBounds(), c.bounds) << c.what;
    EXPECT_FLOAT_EQ(knob->GetRadius(), c.radius) << c.what;
    EXPECT_EQ(knob->GetHandleBounds(), c.handle) << c.what;
    EXPECT_EQ(knob->GetKnobDragBounds(), c.dragBounds) << c.what;
  }
}

TEST(VectorKnob, PointerAndArcFollowTheValue)
{
  // A 100-point knob centred on (70, 70): the arc (track 2) on radius 49, the handle's radius 44, so the pointer
  // runs from 17.6 to 46.2; it is probed at radius 30, the arc at 49.
  const IColor kRedArc(255, 220, 0, 0), kBluePointer(255, 0, 0, 220);
  IVStyle custom = WidgetOnly();
  custom.colorSpec.SetColor(kX1, kRedArc);
  custom.colorSpec.SetColor(kFR, kBluePointer);
  struct Case
  {
    const char* what;
    // A reference, so the styles named in the table must be declared before it and outlive the
    // loop.
    const IVStyle& style;
    // The angle where the arc begins. It runs from here to the pointer in either direction: -135
    // fills from the start, 0 fills from the middle to one side.
    float anchor;
    double value;
    float pointerAngle;
    std::vector<float> arcAt, noArcAt;
  };
  const IVStyle plain = WidgetOnly();
  // The pointer's angle is -135 + 270 * value, so 0.25 gives -67.5 and 0.75 gives 67.5. The arcAt
  // angles lie between anchor and pointer, the noArcAt angles outside.
  const Case cases[] = {
      {"at 0 no arc", plain, -135, 0.0, -135, {}, {-100, -45, 0, 90}},
      {"at 0.5 straight up", plain, -135, 0.5, 0, {-100, -45}, {30, 90}},
      {"at 1 round to 135", plain, -135, 1.0, 135, {-100, 0, 90}, {}},
      {"bipolar at 0.25: from -67.5 to 0", custom, 0, 0.25, -67.5f, {-45, -20}, {-100, 30, 90}},
      {"bipolar at 0.75: from 0 to 67.5", custom, 0, 0.75, 67.5f, {20, 45}, {-45, 100}},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* knob = rig.Attach(new IVKnobControl(IRECT(20, 20, 120, 120), IControl::kNoParameter, "", c.style, false,
                                              false, -135, 135, c.anchor));
    knob->SetValue(c.value);
    rig.Draw();
    const IColor pointer = c.style.colorSpec.GetColor(kFR), arc = c.style.colorSpec.GetColor(kX1);
    float x, y;
    Polar(70, 70, 30, c.pointerAngle, x, y);
    // Polar gives fractions that Pixel truncates, so a 3 x 3 block is searched instead of one
    // pixel.
    EXPECT_TRUE(rig.NearAround(x, y, pointer)) << c.what << ": pointer at " << c.pointerAngle;
    Polar(70, 70, 30, c.pointerAngle + 90, x, y);
    // A quarter turn on there must be no pointer colour, which shows that the first check found
    // the pointer and not the handle's own body.
    EXPECT_FALSE(rig.NearAround(x, y, pointer)) << c.what << ": pointer a quarter turn on";
    for (float a : c.arcAt)
    {
      Polar(70, 70, 49, a, x, y);
      // The arc is only 2 points wide, so the tolerance is 60 instead of 40 to let partly covered
      // pixels count.
      EXPECT_TRUE(rig.NearAround(x, y, arc, 60)) << c.what << ": arc at " << a;
    }
    for (float a : c.noArcAt)
    {
      Polar(70, 70, 49, a, x, y);
      EXPECT_FALSE(rig.NearAround(x, y, arc, 60)) << c.what << ": no arc at " << a;
    }
  }
}

TEST(VectorKnob, LabelAndValueTextFollowTheParameter)
{
  struct Case
  {
    const char* what;
    IVStyle style;
    bool labelInk, valueInk;
  };
  IVStyle noLabel;
  noLabel.showLabel = false;
  // Dark blue with no component above 90, so this text still counts as ink at the default level of
  // 128.
  noLabel.valueText.fgColor = IColor(255, 0, 0, 90);
  noLabel.valueText.valign = ETextAlignV::Top;
  const Case cases[] = {
      {"default style: label above, value below", DEFAULT_STYLE, true, true},
      {"no label, value on top", noLabel, false, true},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* knob = rig.Attach(new IVKnobControl(IRECT(20, 20, 120, 160), kLevel, "", c.style));
    // The label text is set from the parameter even when showLabel is off. Only the drawing,
    // checked by ink below, depends on the style.
    EXPECT_STREQ(knob->GetLabelString(), "Level") << c.what;
    EXPECT_STREQ(knob->GetValueString(), "25.0 %") << c.what;
    rig.Draw();
    EXPECT_EQ(rig.Ink(knob->GetLabelBounds()) > 0, c.labelInk) << c.what;
    EXPECT_GT(rig.Ink(knob->GetValueBounds()), 0) << c.what;
    // The value bounds lie outside the widget, on the side the value text's alignment names.
    if (c.style.valueText.valign == ETextAlignV::Top)
      EXPECT_LE(knob->GetValueBounds().B, knob->GetWidgetBounds().T) << c.what;
    else
      EXPECT_GE(knob->GetValueBounds().T, knob->GetWidgetBounds().B) << c.what;

    // From the plug-in side (as the delegate hands it on, with the parameter already set) and from a drag.
    rig.delegate.GetParam(kLevel)->Set(50.0);
    // 50 in a range of 0 to 100 is 0.5 normalized, so the value handed to the knob agrees with the
    // parameter set just before.
    knob->SetValueFromDelegate(0.5);
    EXPECT_EQ(knob->GetValue(), 0.5) << c.what;
    EXPECT_STREQ(knob->GetValueString(), "50.0 %") << c.what;
    const IRECT w = knob->GetWidgetBounds();
    rig.Press(w.MW(), w.MH());
    rig.Drag(w.MW(), w.MH() - 10, 0, -10);
    rig.Release(w.MW(), w.MH() - 10);
    // Only the direction is checked here, as the exact distance is the subject of the drag table
    // below.
    EXPECT_GT(knob->GetValue(), 0.5) << c.what;
    EXPECT_STRNE(knob->GetValueString(), "50.0 %") << c.what;
    KIT_String shown;
    // The drag's value went through the delegate into the parameter, so the parameter's own
    // display text is what the knob must show.
    rig.delegate.GetParam(kLevel)->GetDisplayWithLabel(shown);
    EXPECT_STREQ(knob->GetValueString(), shown.Get()) << c.what;
  }
}

TEST(VectorKnob, DragsMoveTheValueByTheDragBoundsAndGearing)
{
  // A 60-point knob: its drag bounds are 30 tall, so a drag of 30 points up at gearing 1 spans the whole range.
  struct Case
  {
    const char* what;
    int param;
    double gearing;
    float dY;
    IMouseMod mod;
    double expected;
  };
  const IMouseMod plain(true), shift(true, false, true);
  // The change is the distance up / 30 / gearing: 15 / 30 / 4 = 0.125. Shift makes it ten times
  // finer. The stepped row starts at 0.3 and adds 4 / 30, which gives 0.433 and snaps to 0.4, as
  // ten steps lie 0.1 apart.
  const Case cases[] = {
      {"10 up at gearing 1", IControl::kNoParameter, 1, -10, plain, 1.0 / 3},
      {"15 up at gearing 4", IControl::kNoParameter, 4, -15, plain, 0.125},
      {"10 up, fine with Shift", IControl::kNoParameter, 1, -10, shift, 1.0 / 30},
      {"down past 0 stops at 0", IControl::kNoParameter, 1, 10, plain, 0.0},
      {"a stepped parameter keeps whole steps", kSteps, 1, -4, plain, 0.4},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* knob = rig.Attach(new IVKnobControl(IRECT(20, 20, 80, 80), c.param, "", WidgetOnly(), false, false, -135, 135,
                                              -135, EDirection::Vertical, c.gearing));
    // Linked knobs start at step 3 of 10. The others start at 0, so their expected values are the
    // change alone.
    if (c.param >= 0) knob->SetValueFromDelegate(0.3);
    rig.Press(50, 50, c.mod);
    rig.Drag(50, 50 + c.dY, 0, c.dY, c.mod);
    // The looser 1e-6 leaves room for the single-precision mouse distances.
    EXPECT_NEAR(knob->GetValue(), c.expected, 1e-6) << c.what;
    // Held: the handle is drawn pressed (below right of the centre, clear of the pointer).
    EXPECT_TRUE(knob->GetMouseDown()) << c.what;
    rig.Draw();
    // (60, 60) is at 135 degrees from the centre, where the pointer comes only at value 1, which
    // none of the rows reaches.
    EXPECT_TRUE(Near(rig.Pixel(60, 60), Grey(240))) << c.what << ": " << Str(rig.Pixel(60, 60));
    rig.Release(50, 50 + c.dY, c.mod);
    EXPECT_FALSE(knob->GetMouseDown()) << c.what;
    // Without this the mouse-over highlight would darken the handle and miss Grey(200).
    rig.g.OnMouseOut();
    rig.Draw();
    EXPECT_TRUE(Near(rig.Pixel(60, 60), Grey(200))) << c.what << ": " << Str(rig.Pixel(60, 60));
    if (c.param >= 0)
    {
      // Once from the drag and once more at the release.
      EXPECT_EQ(rig.delegate.SentCount(c.param), 2) << c.what;
      // Snapping to whole steps removes the rounding of the mouse distance, so the value sent can
      // be held to 1e-9.
      EXPECT_NEAR(rig.delegate.mSent.back().second, c.expected, 1e-9) << c.what;
    }
  }
}

// An editable value text opens the prompt wherever it lies. A fixed one inside the widget leaves
// the press to the knob, and a fixed one below it takes nothing.
TEST(VectorKnob, ValueTextTakesTheClickOnlyWhenEditable)
{
  struct Case
  {
    const char* what;
    bool editable, valueInWidget;
    bool prompt, drag;
  };
  const Case cases[] = {
      {"editable value below: prompt, no drag", true, false, true, false},
      {"fixed value below: not taken", false, false, false, false},
      {"fixed value in the widget: drag", false, true, false, true},
      {"editable value in the widget: prompt", true, true, true, false},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* knob =
        rig.Attach(new IVKnobControl(IRECT(20, 20, 120, 160), kLevel, "", DEFAULT_STYLE, c.editable, c.valueInWidget));
    knob->SetValueFromDelegate(0.25);
    const IRECT v = knob->GetValueBounds();
    // Stops here if there is no value rectangle, as its middle would then be no meaningful place
    // to press.
    ASSERT_FALSE(v.Empty()) << c.what;
    rig.Press(v.MW(), v.MH());
    EXPECT_EQ(rig.responder.texts.size(), c.prompt ? 1u : 0u) << c.what;
    // The mouse-down state tells whether a drag began. A press that opens the prompt must not
    // start one as well.
    EXPECT_EQ(knob->GetMouseDown(), c.drag) << c.what;
    rig.Release(v.MW(), v.MH());
    EXPECT_EQ(knob->GetValue(), 0.25) << c.what;
    if (c.prompt)
    {
      // The prompt is given the bare number, without the "%" that the drawn text carries.
      EXPECT_EQ(rig.responder.texts[0].text, "25.0") << c.what;
      EXPECT_EQ(rig.responder.texts[0].paramIdx, kLevel) << c.what;
    }

    // Hovering marks the value text only while it may be edited.
    rig.g.OnMouseOver(v.MW(), v.MH(), IMouseMod());
    EXPECT_EQ(knob->GetValueMouseOver(), c.editable) << c.what;
    rig.g.OnMouseOut();
    EXPECT_FALSE(knob->GetValueMouseOver()) << c.what;
  }
}

TEST(VectorKnobSlider, DoubleClickReturnsToTheDefault)
{
  VRig rig;
  auto* knob = rig.Attach(new IVKnobControl(IRECT(20, 20, 80, 80), kLevel, "", WidgetOnly()));
  auto* slider =
      rig.Attach(new IVSliderControl(IRECT(100, 20, 220, 60), kLevel, "", WidgetOnly(), false, EDirection::Horizontal));
  IControl* controls[] = {knob, slider};
  for (IControl* control : controls)
  {
    // The log is shared by both controls, so it is cleared to keep the knob's messages from
    // answering for the slider.
    rig.delegate.mSent.clear();
    control->SetValueFromDelegate(0.9);
    const IRECT r = control->GetRECT();
    EXPECT_TRUE(rig.g.OnMouseDblClick(r.MW(), r.MH(), IMouseMod(true)));
    // The parameter's default is 25 of 0 to 100, so 0.25 normalized. Starting at 0.9 makes sure
    // that the double click has something to change.
    EXPECT_EQ(control->GetValue(), 0.25);
    // Must be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(rig.delegate.mSent.empty());
    // The cast gives the pair the same type as the log's entries, an int and a double.
    EXPECT_EQ(rig.delegate.mSent.back(), std::make_pair(int(kLevel), 0.25));
  }
}

// --- Slider ---

TEST(VectorSlider, TrackFilledToTheValueAndHandleAtItsEnd)
{
  const IColor kRedFill(255, 220, 0, 0), kBlueTrack(255, 0, 0, 200), kGreenHandle(255, 0, 160, 0);
  IVStyle custom = WidgetOnly();
  custom.drawFrame = false;
  custom.colorSpec.SetColor(kX1, kRedFill);
  custom.colorSpec.SetColor(kSH, kBlueTrack);
  custom.colorSpec.SetColor(kFG, kGreenHandle);
  struct Probe
  {
    float x, y;
    IColor expected;
  };
  struct Case
  {
    const char* what;
    IRECT bounds;
    EDirection direction;
    IVStyle style;
    double value;
    IRECT track, handle;
    std::vector<Probe> probes;
  };
  // Handle size 10 and track size 3: the track runs 10 points in from the widget's ends and is 6 thick.
  const Case cases[] = {
      {"horizontal at 0.25: the first 25 of 100 points filled",
       IRECT(20, 20, 140, 60),
       EDirection::Horizontal,
       WidgetOnly(),
       0.25,
       IRECT(30, 37, 130, 43),
       IRECT(45, 30, 65, 50),
       {{35, 40, COLOR_BLACK}, {100, 40, Grey(195)}, {55, 40, Grey(200)}}},
      {"vertical at 0.75 in the custom style: filled from the bottom",
       IRECT(20, 20, 60, 140),
       EDirection::Vertical,
       custom,
       0.75,
       IRECT(37, 30, 43, 130),
       IRECT(30, 45, 50, 65),
       {{40, 100, kRedFill}, {40, 36, kBlueTrack}, {40, 55, kGreenHandle}}},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* slider = rig.Attach(
        new IVSliderControl(c.bounds, IControl::kNoParameter, "", c.style, false, c.direction, 1.0, 10.0f, 3.0f));
    slider->SetValue(c.value);
    EXPECT_EQ(slider->GetTrack(), c.track) << c.what;
    EXPECT_EQ(slider->GetHandleBounds(), c.handle) << c.what;
    rig.Draw();
    // The probes take the filled part, the unfilled part and the handle's middle, where the handle
    // has to cover the track.
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Near(rig.Pixel(p.x, p.y), p.expected))
          << c.what << " at " << p.x << "," << p.y << ": " << Str(rig.Pixel(p.x, p.y));
  }
}

TEST(VectorSlider, ClicksJumpAndDragsFollowOrMoveRelatively)
{
  // Horizontal, track from x 30 to 130 (100 points), gearing 1.
  struct Case
  {
    const char* what;
    int param;
    bool hideCursor;
    float pressX, dragX;
    double afterPress, afterDrag;
  };
  // On 100 points a press at 55 gives (55 - 30) / 100 = 0.25. The stepped row stays at 0.3 on the
  // press, then adds 17 / 100 and snaps 0.47 to 0.5. Following the mouse position would give 0.42
  // and snap to 0.4, so this row tells the two ways apart.
  const Case cases[] = {
      {"jumps to the click, then follows the mouse", IControl::kNoParameter, false, 55, 80, 0.25, 0.5},
      {"jumps, then moves relatively while the cursor hides", IControl::kNoParameter, true, 55, 65, 0.25, 0.35},
      {"a stepped slider does not jump; its drag keeps whole steps", kSteps, true, 55, 72, 0.3, 0.5},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    IVStyle style = WidgetOnly();
    style.hideCursor = c.hideCursor;
    auto* slider = rig.Attach(new IVSliderControl(IRECT(20, 20, 140, 60), c.param, "", style, false,
                                                  EDirection::Horizontal, 1.0, 10.0f, 3.0f));
    if (c.param >= 0) slider->SetValueFromDelegate(0.3);
    rig.Press(c.pressX, 40);
    EXPECT_NEAR(slider->GetValue(), c.afterPress, 1e-9) << c.what;
    EXPECT_TRUE(slider->GetMouseDown()) << c.what;
    // The distance is taken from the press point, as this is the only move between press and
    // release.
    rig.Drag(c.dragX, 40, c.dragX - c.pressX, 0);
    EXPECT_NEAR(slider->GetValue(), c.afterDrag, 1e-9) << c.what;
    rig.Release(c.dragX, 40);
    EXPECT_FALSE(slider->GetMouseDown()) << c.what;
    if (c.param >= 0)
    {
      // The press sends nothing for a stepped slider, because it does not jump.
      EXPECT_EQ(rig.delegate.SentCount(c.param), 2) << c.what << ": the drag and the release";
      // 0.5 of the range 0 to 10 is step 5, and this parameter has no unit to show after it.
      EXPECT_STREQ(slider->GetValueString(), "5") << c.what;
    }
  }
}

TEST(VectorSlider, EditableValueTextPromptsInsteadOfJumping)
{
  VRig rig;
  auto* slider = rig.Attach(new IVSliderControl(IRECT(20, 20, 80, 180), kLevel, "", DEFAULT_STYLE, true));
  EXPECT_STREQ(slider->GetLabelString(), "Level");
  EXPECT_STREQ(slider->GetValueString(), "25.0 %");
  slider->SetValueFromDelegate(0.25);
  rig.Draw();
  EXPECT_GT(rig.Ink(slider->GetLabelBounds()), 0);
  EXPECT_GT(rig.Ink(slider->GetValueBounds()), 0);
  const IRECT v = slider->GetValueBounds();
  rig.Click(v.MW(), v.MH());
  // One prompt for the whole click: the release must not open another.
  EXPECT_EQ(rig.responder.texts.size(), 1u);
  // The value stays as it was, so the click on the text was not also taken as a jump along the
  // track.
  EXPECT_EQ(slider->GetValue(), 0.25);
}

} // namespace
} // namespace vector_controls_test
