// The button, switch, knob and slider bases driven through the graphics object's mouse dispatch, measured as the
// parameter values the plug-in receives: drag direction and gearing, fine adjustment, step snapping, wheel
// steps, double click to default, switch cycling, and drags over an extent without length.
#include "BasesRig.h"

#include "IGraphics/Controls/IControlBases.h"
#include "IGraphics/IControlActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace bases_test;

// Values pass through normalising, stepping and sums such as 0.5 + 0.1, so they are compared
// within a tolerance and not bit for bit.
constexpr double kTol = 1e-9;
const IRECT kKnobRect(100.0f, 100.0f, 200.0f, 200.0f);   // drag bounds 100 x 100
const IRECT kSliderRect(100.0f, 100.0f, 140.0f, 300.0f); // vertical track 200 high

// A knob whose drag bounds a test can replace, to give extents that its rectangle would not lead
// to.
class TestKnob : public IKnobControlBase
{
public:
  using IKnobControlBase::IKnobControlBase;
  void Draw(IGraphics&) override {}
  // Without replaced bounds the base class's own answer is used, so the other knob tests measure
  // the unchanged behaviour.
  IRECT GetKnobDragBounds() override { return mUseDragBounds ? mDragBounds : IKnobControlBase::GetKnobDragBounds(); }
  void SetDragBounds(const IRECT& r)
  {
    mDragBounds = r;
    mUseDragBounds = true;
  }

private:
  IRECT mDragBounds;
  // A separate flag, because bounds of zero width or height are just what a test wants to set;
  // emptiness could not serve as the sign for not set.
  bool mUseDragBounds = false;
};

class TestSlider : public ISliderControlBase
{
public:
  using ISliderControlBase::ISliderControlBase;
  void Draw(IGraphics&) override {}
  // Overwrites the inherited track directly, so the track can have no length while the control's
  // rectangle still takes the click.
  void SetTrack(const IRECT& r) { mTrack = r; }
};

class TestSwitch : public ISwitchControlBase
{
public:
  using ISwitchControlBase::ISwitchControlBase;
  void Draw(IGraphics&) override {}
};

class TestButton : public IButtonControlBase
{
public:
  using IButtonControlBase::IButtonControlBase;
  void Draw(IGraphics&) override {}
};

// The first flag is the left button, held throughout a drag; the third is shift and, below, the
// fourth is control.
IMouseMod Shift()
{
  return IMouseMod(true, false, true);
}
IMouseMod Control()
{
  return IMouseMod(true, false, false, true);
}

// Takes the value in the parameter's own units, so 3 steps of 10 are stored as 0.3. Setting a
// value sends nothing to the plug-in, so what the delegate records afterwards comes from the
// mouse.
void SetUnits(IControl& control, int paramIdx, double units)
{
  control.SetValue(control.GetDelegate()->GetParam(paramIdx)->ToNormalized(units), 0);
}

TEST(ControlBases, KnobDragsMoveTheParameterByDirectionGearingAndFineModifier)
{
  struct Case
  {
    const char* name;
    int param;
    EDirection direction;
    double gearing;
    double startUnits;
    // Several events in one case show whether the knob adds up its travel between them.
    std::vector<std::pair<float, float>> drags; // dX, dY of each drag event
    IMouseMod mod;
    double expectUnits;
  };
  const EDirection V = EDirection::Vertical, H = EDirection::Horizontal;
  // Up is negative y, and the change is travel / (extent x gearing): 10 / 100 = 0.1, and 40 / (100
  // x 4) = 0.1. The clamped case stops at 1.0 and not 1.3, so 10 back gives 0.9 at once. In the
  // slow stepped drag 0.34 still rounds to step 3, and 0.38 then to step 4; starting again from
  // the rounded 0.3 each time would stay at 3. Down 6 gives 0.24, which rounds to step 2.
  const Case cases[] = {
      {"up 10 of 100 raises by a tenth", kLevel, V, 1.0, 0.5, {{0, -10}}, IMouseMod(true), 0.6},
      {"down 10 lowers by a tenth", kLevel, V, 1.0, 0.5, {{0, 10}}, IMouseMod(true), 0.4},
      {"gearing 4 needs four times the travel", kLevel, V, 4.0, 0.5, {{0, -40}}, IMouseMod(true), 0.6},
      {"shift is ten times finer", kLevel, V, 1.0, 0.5, {{0, -10}}, Shift(), 0.51},
      {"control is ten times finer", kLevel, V, 1.0, 0.5, {{0, -10}}, Control(), 0.51},
      {"horizontal: right raises", kLevel, H, 1.0, 0.5, {{10, 0}}, IMouseMod(true), 0.6},
      {"horizontal: vertical moves do nothing", kLevel, H, 1.0, 0.5, {{0, -10}}, IMouseMod(true), 0.5},
      {"clamped at the top, and back from there", kLevel, V, 1.0, 0.5, {{0, -80}, {0, 10}}, IMouseMod(true), 0.9},
      {"stepped: 3 + 1.2 stores 4", kSteps, V, 1.0, 3.0, {{0, -12}}, IMouseMod(true), 4.0},
      {"stepped: slow drags accumulate across a step", kSteps, V, 1.0, 3.0, {{0, -4}, {0, -4}}, IMouseMod(true), 4.0},
      {"stepped: down past half a step", kSteps, V, 1.0, 3.0, {{0, 6}}, IMouseMod(true), 2.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BasesRig rig;
    auto* knob = rig.Attach(new TestKnob(kKnobRect, c.param, c.direction, c.gearing));
    SetUnits(*knob, c.param, c.startUnits);
    rig.Press(150, 150, c.mod);
    // The cursor is hidden from press to release, so both ends are checked.
    EXPECT_TRUE(rig.graphics.CursorHidden());
    // The position passed is the press point plus this event's travel alone, not the running sum;
    // a knob goes by the deltas, so the repeated drags still add up.
    for (const auto& [dX, dY] : c.drags) rig.Drag(150 + dX, 150 + dY, dX, dY, c.mod);
    rig.Release(150, 150, c.mod);
    EXPECT_FALSE(rig.graphics.CursorHidden());
    EXPECT_NEAR(rig.delegate.LastSentUnits(c.param), c.expectUnits, kTol);
    if (c.param == kSteps)
    {
      // Looks at every value sent and not just the last: the unrounded 0.34 kept during the slow
      // drag must reach the plug-in as 0.3.
      for (const auto& [idx, value] : rig.delegate.mSent)
        EXPECT_NEAR(value * 10.0, std::round(value * 10.0), kTol) << "a stepped knob sends whole steps only";
    }
  }
}

TEST(ControlBases, WheelMovesOneStepOrByTheIncrementOnKnobsAndSliders)
{
  struct Case
  {
    const char* name;
    int param;
    double startUnits;
    float d;
    IMouseMod mod;
    double expectUnits;
  };
  // On a stepped parameter only the sign of d counts: 3 and -0.5 each move one step. Otherwise the
  // change is d x 0.01, or d x 0.001 with shift or control, held within 0 to 1. A NaN must leave
  // the value alone, since once stored it would spoil each later sum.
  const Case cases[] = {
      {"stepped: d = 3 is one step up", kSteps, 3.0, 3.0f, IMouseMod(), 4.0},
      {"stepped: d = -0.5 is one step down", kSteps, 3.0, -0.5f, IMouseMod(), 2.0},
      {"stepped: d = 0 leaves it", kSteps, 3.0, 0.0f, IMouseMod(), 3.0},
      {"stepped: at the top stays there", kSteps, 10.0, 1.0f, IMouseMod(), 10.0},
      {"unstepped: d = 3 adds 0.03", kLevel, 0.5, 3.0f, IMouseMod(), 0.53},
      {"unstepped: shift adds 0.003", kLevel, 0.5, 3.0f, IMouseMod(false, false, true), 0.503},
      {"unstepped: control adds 0.003", kLevel, 0.5, 3.0f, IMouseMod(false, false, false, true), 0.503},
      {"past the top gives 1", kLevel, 0.99, 5.0f, IMouseMod(), 1.0},
      {"past the bottom gives 0", kLevel, 0.02, -5.0f, IMouseMod(), 0.0},
      {"a NaN turn moves nothing", kLevel, 0.5, std::nanf(""), IMouseMod(), 0.5},
  };
  for (const bool slider : {false, true})
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(slider ? "slider: " : "knob: ").append(c.name));
      BasesRig rig;
      // The cast gives both branches of the conditional a common type; the two control classes
      // have no conversion to each other.
      IControl* control = slider ? static_cast<IControl*>(rig.Attach(new TestSlider(kSliderRect, c.param)))
                                 : rig.Attach(new TestKnob(kKnobRect, c.param));
      SetUnits(*control, c.param, c.startUnits);
      // The point (120, 150) lies inside both the knob's and the slider's rectangle, so one call
      // serves for either.
      rig.graphics.OnMouseWheel(120, 150, c.mod, c.d);
      EXPECT_NEAR(rig.delegate.LastSentUnits(c.param), c.expectUnits, kTol);
    }
}

TEST(ControlBases, DoubleClickRestoresTheDefaultOnKnobsAndSliders)
{
  for (const int param : {kLevel, kSteps})
    for (const bool slider : {false, true})
    {
      SCOPED_TRACE(std::string(slider ? "slider " : "knob ").append(std::to_string(param)));
      BasesRig rig;
      IControl* control = slider ? static_cast<IControl*>(rig.Attach(new TestSlider(kSliderRect, param)))
                                 : rig.Attach(new TestKnob(kKnobRect, param));
      // 0.9 is neither parameter's default, so the double click has to change something in each
      // case.
      control->SetValue(0.9, 0);
      EXPECT_TRUE(rig.graphics.OnMouseDblClick(120, 150, IMouseMod(true)));
      const double expected = param == kLevel ? 0.5 : 3.0;
      EXPECT_NEAR(rig.delegate.LastSentUnits(param), expected, kTol);
      // Checks the control's own value as well as the one sent, so that the two cannot drift apart
      // unnoticed.
      EXPECT_NEAR(rig.delegate.GetParam(param)->FromNormalized(control->GetValue()), expected, kTol);
    }
}

TEST(ControlBases, SliderJumpsToTheClickThenFollowsRelativelyOrExactly)
{
  {
    SCOPED_TRACE("unstepped click jumps, quantised to 0.001");
    BasesRig rig;
    rig.Attach(new TestSlider(kSliderRect, kLevel, EDirection::Vertical, 1.0));
    rig.Press(120, 150.13f); // 1 - 50.13 / 200 = 0.74935
    // 0.74935 is stored as 0.749, to the nearest thousandth.
    EXPECT_NEAR(rig.delegate.LastSentUnits(kLevel), 0.749, kTol);
    EXPECT_TRUE(rig.graphics.CursorHidden());
    rig.Drag(120, 130.13f, 0, -20); // relative: 20 of 200 at gearing 1
    EXPECT_NEAR(rig.delegate.LastSentUnits(kLevel), 0.849, kTol);
    rig.Release(120, 130);
    EXPECT_FALSE(rig.graphics.CursorHidden());
  }
  {
    SCOPED_TRACE("with the cursor shown the drag follows the mouse");
    BasesRig rig;
    auto* slider = rig.Attach(new TestSlider(kSliderRect, kLevel, EDirection::Vertical, 1.0));
    // This switches the drag from relative to exact: with the cursor visible, the value belongs to
    // the point under it.
    slider->SetHideCursorOnDrag(false);
    rig.Press(120, 200);
    // The position decides: 20 below the track's top is 1 - 20 / 200 = 0.9.
    rig.Drag(120, 120, 0, -80);
    EXPECT_NEAR(rig.delegate.LastSentUnits(kLevel), 0.9, kTol);
    EXPECT_FALSE(rig.graphics.CursorHidden());
  }
  {
    SCOPED_TRACE("stepped: a click does not move it, drags are relative and whole steps");
    BasesRig rig;
    auto* slider = rig.Attach(new TestSlider(kSliderRect, kSteps, EDirection::Vertical, 1.0));
    slider->SetHideCursorOnDrag(false);
    SetUnits(*slider, kSteps, 3.0);
    rig.Press(120, 120);
    // A jump to y = 120 would have given 0.9. The empty list also shows that setting the start
    // value sent nothing.
    EXPECT_TRUE(rig.delegate.mSent.empty());
    EXPECT_NEAR(slider->GetValue(), 0.3, kTol);
    // The drag stays relative on a stepped slider although the cursor is shown; following the
    // mouse to y = 90, above the track, would give the top value.
    rig.Drag(120, 90, 0, -30); // 0.3 + 0.15 = 0.45: 4.5 rounds to 5
    EXPECT_NEAR(rig.delegate.LastSentUnits(kSteps), 5.0, kTol);
  }
  {
    SCOPED_TRACE("horizontal, fine");
    BasesRig rig;
    rig.Attach(new TestSlider(IRECT(100, 100, 300, 120), kLevel, EDirection::Horizontal, 1.0));
    rig.Press(150, 110); // 50 of 200
    EXPECT_NEAR(rig.delegate.LastSentUnits(kLevel), 0.25, kTol);
    // Shift divides the travel by ten: 20 / 200 / 10 = 0.01 on top of 0.25.
    rig.Drag(170, 110, 20, 0, Shift());
    EXPECT_NEAR(rig.delegate.LastSentUnits(kLevel), 0.26, kTol);
  }
}

// Drag bounds or a track without length along the drag would divide by zero; a gearing of 0 likewise.
TEST(ControlBases, DragsOverAnExtentWithoutLengthAreIgnored)
{
  struct Case
  {
    const char* name;
    bool slider;
    EDirection direction;
    IRECT extent; // knob drag bounds or slider track
    double gearing;
  };
  const EDirection V = EDirection::Vertical, H = EDirection::Horizontal;
  // The slider with gearing 0 keeps its full track, so its click does jump. With this rectangle
  // the jump lands on 1 - 100 / 200 = 0.5, the start value, so any other value must come from the
  // drag.
  const IRECT sliderRect(100, 50, 140, 250); // a click at y = 150 is 0.5
  const Case cases[] = {
      {"knob, drag bounds 0 high", false, V, IRECT(100, 150, 200, 150), 1.0},
      {"knob, drag bounds 0 wide", false, H, IRECT(150, 100, 150, 200), 1.0},
      {"knob, gearing 0", false, V, kKnobRect, 0.0},
      {"slider, track 0 high", true, V, IRECT(100, 150, 140, 150), 1.0},
      {"slider, track 0 wide", true, H, IRECT(120, 100, 120, 300), 1.0},
      {"slider, gearing 0", true, V, sliderRect, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BasesRig rig;
    IControl* control = nullptr;
    if (c.slider)
    {
      auto* slider = rig.Attach(new TestSlider(sliderRect, kLevel, c.direction, c.gearing));
      // Set after attaching, so that it replaces the track the slider has by then.
      slider->SetTrack(c.extent);
      control = slider;
    }
    else
    {
      auto* knob = rig.Attach(new TestKnob(kKnobRect, kLevel, c.direction, c.gearing));
      knob->SetDragBounds(c.extent);
      control = knob;
    }
    control->SetValue(0.5, 0);
    rig.Press(120, 150);
    // Both deltas differ from 0, so the drag has travel along either direction, and three events
    // would show a change that builds up.
    for (int i = 0; i < 3; ++i) rig.Drag(125, 140, 5, -10);
    rig.Release(125, 140);
    // Compared exactly: the value must be untouched, and a NaN from a division of 0 by 0 would
    // compare unequal and fail here.
    EXPECT_EQ(control->GetValue(), 0.5);
    for (const auto& [idx, value] : rig.delegate.mSent) EXPECT_EQ(value, 0.5) << "nothing but the start is sent";
  }
}

TEST(ControlBases, SwitchesStepThroughTheirStatesAndWrap)
{
  struct Case
  {
    const char* name;
    int param;
    int numStates;
    double start;
    // The value expected after each click in turn; its length is also the number of clicks.
    std::vector<double> afterClicks;
  };
  // State i of n has the value i / (n - 1), so a click adds 1 / (n - 1) and one past the top goes
  // to 0. Three states give 0.5, 1, 0. From 0.3 with two states the step of 1 passes the top,
  // hence 0. With one state n - 1 is 0, which must not become a division. The linked row passes 2
  // but follows the parameter's four states.
  const Case cases[] = {
      {"two states: 0.3 goes to 0", -1, 2, 0.3, {0.0, 1.0}},
      {"two states: 0 goes to 1 and back", -1, 2, 0.0, {1.0, 0.0}},
      {"three states", -1, 3, 0.0, {0.5, 1.0, 0.0}},
      {"four states: the summed thirds still reach the last", -1, 4, 0.0, {1.0 / 3, 2.0 / 3, 1.0, 0.0}},
      {"one state stays at 0", -1, 1, 0.0, {0.0, 0.0}},
      {"linked: the state count comes from the parameter", kMode, 2, 0.0, {1.0 / 3, 2.0 / 3, 1.0, 0.0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BasesRig rig;
    int actions = 0;
    auto* sw = rig.Attach(new TestSwitch(
        IRECT(10, 10, 50, 30), c.param, [&](IControl*) { ++actions; }, c.numStates));
    sw->SetValue(c.start, 0);
    for (size_t i = 0; i < c.afterClicks.size(); ++i)
    {
      rig.Press(20, 20);
      EXPECT_TRUE(sw->GetMouseDown());
      rig.Release(20, 20);
      EXPECT_FALSE(sw->GetMouseDown());
      // Adding thirds three times may miss 1 by a rounding error, which must not count as past the
      // end; the tolerance allows for the same error.
      EXPECT_NEAR(sw->GetValue(), c.afterClicks[i], 1e-12) << "click " << i + 1;
    }
    // Each click runs the action once, also with a single state, where the value does not change.
    EXPECT_EQ(actions, static_cast<int>(c.afterClicks.size()));
    if (c.param == kMode)
    {
      // The fourth click wraps round to the first state, and the plug-in must have received that
      // as well.
      EXPECT_NEAR(rig.delegate.LastSentUnits(kMode), 0.0, kTol);
    }
  }
}

TEST(ControlBases, SwitchStateFlagsStayInsideTheList)
{
  BasesRig rig;
  auto* sw = rig.Attach(new TestSwitch(IRECT(10, 10, 50, 30), -1, nullptr, 3));
  sw->SetStateDisabled(1, true);
  EXPECT_TRUE(sw->GetStateDisabled(1));
  // One below and one past the three states: both read as not disabled and do not reach outside
  // the list.
  EXPECT_FALSE(sw->GetStateDisabled(-1));
  EXPECT_FALSE(sw->GetStateDisabled(3));
  sw->SetAllStatesDisabled(true);
  // State 1 was disabled on its own above, so the other two show that the call reached the whole
  // list.
  EXPECT_TRUE(sw->GetStateDisabled(0) && sw->GetStateDisabled(2));

  // Two flags from the constructor, four states from the parameter: the states beyond have no flag.
  auto* linked = rig.Attach(new TestSwitch(IRECT(60, 10, 100, 30), kMode, nullptr, 2));
  ASSERT_EQ(linked->GetNumStates(), 4);
  // State 3 exists but has no flag, so the call must write nothing; the read of it below
  // accordingly still gives false.
  linked->SetStateDisabled(3, true);
  linked->SetAllStatesDisabled(true);
  EXPECT_TRUE(linked->GetStateDisabled(1));
  EXPECT_FALSE(linked->GetStateDisabled(3));
}

TEST(ControlBases, ButtonShowsOneUntilItsClickAnimationEnds)
{
  BasesRig rig;
  // The action starts the click animation, and the button's value goes back to 0 when that ends.
  auto* button = rig.Attach(new TestButton(IRECT(10, 10, 50, 30), DefaultClickActionFunc));
  rig.Press(20, 20);
  rig.Release(20, 20);
  EXPECT_EQ(button->GetValue(), 1.0);
  // Half of the animation's 0.1 seconds: the frame must leave the value at 1.
  rig.clock.Advance(0.05);
  rig.graphics.RunFrame();
  EXPECT_EQ(button->GetValue(), 1.0);
  // 0.05 + 0.06 = 0.11 seconds, just past the end. The end is noticed when a frame runs, not when
  // the clock moves.
  rig.clock.Advance(0.06);
  rig.graphics.RunFrame();
  EXPECT_EQ(button->GetValue(), 0.0);
  // The function is cleared at the end, or the button would go on animating and asking to be
  // drawn.
  EXPECT_FALSE(button->GetAnimationFunction());

  // A fast second click presses it again.
  EXPECT_TRUE(rig.graphics.OnMouseDblClick(20, 20, IMouseMod(true)));
  // The double click counts as a press like any other and starts from the 0 left by the finished
  // animation.
  EXPECT_EQ(button->GetValue(), 1.0);
}

} // namespace
