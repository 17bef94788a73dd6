// The control base on a headless graphics object: value slots and their roads to the plug-in and the peers,
// defaults, menus, jump-to-mouse, rectangles, animation on a hand-driven clock, gestures and bad slot indices.
#include "HeadlessRig.h"

#include "IGraphics/IControlActions.h"
#include "IGraphics/IPopupMenu.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace igraphics_test;
using Sent = std::vector<std::pair<int, double>>;

// Counts its action and records the prompts it asks the graphics object for.
class PromptingGraphics : public IGraphicsHeadless
{
public:
  using IGraphicsHeadless::IGraphicsHeadless;
  // Records the request instead of opening anything, so a test can check which control asked,
  // where and for which slot.
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx) override
  {
    mPrompts.push_back({&control, bounds, valIdx});
  }
  // Marks a control as held without a press, so that none of a press's other effects come into
  // play.
  void Capture(IControl* control) { mCapturedMap[0] = control; }
  struct Prompt
  {
    IControl* control;
    IRECT bounds;
    int valIdx;
  };
  std::vector<Prompt> mPrompts;
};

class ControlTest : public ::testing::Test
{
protected:
  // The clock is set before any control is attached, so animation times move only when a test
  // advances it.
  ControlTest() { graphics.SetClock(&clock); }

  RecordingControl* Attach(RecordingControl* control)
  {
    return static_cast<RecordingControl*>(graphics.AttachControl(control));
  }

  // The delegate and the clock are declared before the graphics object, which uses both: members
  // are destroyed in reverse order, so they outlive it.
  RigDelegate delegate;
  IManualClock clock;
  PromptingGraphics graphics{delegate, 800, 600};
  int actions = 0;
  ControlActionFunc countAction = [this](IControl*) { ++actions; };
};

TEST_F(ControlTest, SetDirtyClampsSendsToThePlugInAndPeersThenRunsTheActionOnce)
{
  // Slot 0 is linked to parameter 0 and slot 1 to parameter 2, which the peer shares; that makes
  // the peer due for an update when slot 1 is sent.
  auto* pair = Attach(new RecordingControl("pair", IRECT(), {0, 2}));
  auto* peer = Attach(new RecordingControl("peer", IRECT(), 2));
  auto* unlinked = Attach(new RecordingControl("unlinked", IRECT()));
  pair->SetActionFunction(countAction);
  unlinked->SetActionFunction(countAction);

  pair->SetValue(1.7, 0);
  pair->SetValue(std::nan(""), 1);
  peer->SetClean();
  // With false the values are only brought into range, 1.7 to 1.0 and NaN to 0; nothing is sent
  // and no action runs.
  pair->SetDirty(false);
  EXPECT_EQ(pair->GetValue(0), 1.0);
  EXPECT_EQ(pair->GetValue(1), 0.0) << "a NaN becomes 0";
  EXPECT_TRUE(delegate.mSent.empty());
  EXPECT_EQ(actions, 0);

  pair->SetValue(0.25, 1);
  pair->SetDirty(true); // all slots
  // One entry for each linked slot in slot order, carrying the clamped 1.0, while the action runs
  // once for the whole call.
  EXPECT_EQ(delegate.mSent, (Sent{{0, 1.0}, {2, 0.25}}));
  EXPECT_EQ(peer->GetValue(), 0.25);
  EXPECT_TRUE(peer->IsDirty());
  EXPECT_EQ(actions, 1);

  delegate.mSent.clear();
  unlinked->SetDirty(true, 5); // one slot: any index means slot 0
  EXPECT_TRUE(delegate.mSent.empty());
  EXPECT_EQ(actions, 2);

  // A control built from an empty list has no slots: nothing is sent, the action still runs.
  auto* none = Attach(new RecordingControl("none", IRECT(), std::initializer_list<int>{}));
  none->SetActionFunction(countAction);
  none->SetDirty(true);
  // With no slots there is no index to give, not even 0.
  EXPECT_EQ(none->GetValIdxForPos(0, 0), -1);
  EXPECT_EQ(actions, 3);
}

TEST_F(ControlTest, ValuesFromTheDelegateAndFromUserInput)
{
  auto* knob = Attach(new RecordingControl("knob", IRECT(), 0));
  knob->SetActionFunction(countAction);
  knob->SetValueFromDelegate(0.5);
  knob->SetClean();
  // The control was cleaned in between, so a dirty flag now could come only from this second,
  // equal value.
  knob->SetValueFromDelegate(0.5);
  EXPECT_FALSE(knob->IsDirty()) << "an unchanged value marks nothing";

  graphics.Capture(knob);
  knob->SetValueFromDelegate(0.9);
  EXPECT_EQ(knob->GetValue(), 0.5) << "a held control ignores its echo";
  graphics.ReleaseMouseCapture();

  // Still 0.5, because the 0.9 was refused while the control was held; this call therefore brings
  // no change.
  knob->SetValueFromUserInput(0.5);
  EXPECT_EQ(actions, 0) << "an unchanged value runs no action";
  knob->SetValueFromUserInput(0.75);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(delegate.mSent, (Sent{{0, 0.75}}));
}

TEST_F(ControlTest, DefaultsAndMenuChoicesInParameterUnits)
{
  auto* cutoff = Attach(new RecordingControl("cutoff", IRECT(), 0));
  // The middle slot has no parameter, so the calls for all slots have to pass over it and go on to
  // the last one.
  auto* multi = Attach(new RecordingControl("multi", IRECT(), {0, -1, 1}));
  multi->SetValue(0.9, 1);

  cutoff->OnMouseDblClick(0, 0, IMouseMod());
  EXPECT_DOUBLE_EQ(cutoff->GetValue(), 0.25); // 2.5 of 0..10
  // -1 stands for all slots; those with a parameter take its default.
  multi->SetValueToDefault(-1);
  EXPECT_DOUBLE_EQ(multi->GetValue(0), 0.25);
  EXPECT_DOUBLE_EQ(multi->GetValue(1), 0.9) << "an unlinked slot keeps its value";
  EXPECT_DOUBLE_EQ(multi->GetValue(2), 2.0 / 3.0); // enum 2 of 0..3
  // One send from the double click and two from the linked slots of the second control; the
  // unlinked slot sends nothing, so the third entry is for parameter 1.
  ASSERT_EQ(delegate.mSent.size(), 3u);
  EXPECT_EQ(delegate.mSent[2].first, 1);

  // A value menu's choice: item index 3 of the enum is its last value. Prompts start disabled.
  IPopupMenu menu("", 0, false, {"a", "b", "c", "d"});
  menu.SetChosenItemIdx(3);
  multi->OnPopupMenuSelection(&menu, 2);
  // The choice is ignored while prompts are disabled, so the value is still the default of enum 2.
  EXPECT_DOUBLE_EQ(multi->GetValue(2), 2.0 / 3.0);
  multi->DisablePrompt(false);
  multi->OnPopupMenuSelection(&menu, 2);
  // Item 3 of the values 0 to 3 is 3 / 3 = 1.
  EXPECT_DOUBLE_EQ(multi->GetValue(2), 1.0);
  multi->OnPopupMenuSelection(&menu, 1); // unlinked slot
  EXPECT_DOUBLE_EQ(multi->GetValue(1), 0.9);
}

TEST_F(ControlTest, PromptsOpenOverTheControlOnlyWhenEnabled)
{
  auto* knob = Attach(new RecordingControl("knob", IRECT(0, 0, 100, 50), 0));
  auto* menu = Attach(new RecordingControl("menu", IRECT(200, 0, 300, 20), 1));
  IMouseMod right(false, true);
  knob->OnMouseDown(10, 10, right);
  EXPECT_TRUE(graphics.mPrompts.empty()) << "prompts start disabled";

  knob->DisablePrompt(false);
  menu->DisablePrompt(false);
  knob->OnMouseDown(10, 10, right);
  menu->OnMouseDown(210, 10, right);
  knob->OnMouseDown(10, 10, IMouseMod(true)); // a left click prompts nothing
  // Indices start at 0, so the parameter count itself is the first index without a parameter.
  knob->SetParamIdx(RigDelegate::kParams);    // a parameter the plug-in lacks: nothing to prompt for
  knob->OnMouseDown(10, 10, right);
  // Two of the five presses open something: not the one while disabled, the left click or the one
  // without a parameter.
  ASSERT_EQ(graphics.mPrompts.size(), 2u);
  // The centre of the 100 x 50 control is (50, 25), so the entry runs from 50 - 20 to 50 + 20 and
  // from 25 - 8 to 25 + 8.
  EXPECT_EQ(graphics.mPrompts[0].bounds, IRECT(30, 17, 70, 33)) << "a text entry, 40 x 16 in the middle";
  EXPECT_EQ(graphics.mPrompts[1].bounds, IRECT(200, 0, 300, 20)) << "a value menu over the control";
}

TEST_F(ControlTest, SnapToMouseQuantisesToThousandths)
{
  auto* slider = Attach(new RecordingControl("slider", IRECT(0, 0, 20, 100), 2));
  const IRECT track(0, 0, 20, 100);
  struct Case
  {
    float y;
    double expected;
  };
  // The value is 1 - y / 100, held within 0 to 1 for points off the track and rounded to three
  // places: 33.3333 gives 0.666667 and so 0.667, 50.04 gives 0.4996 and so 0.5.
  const Case cases[] = {{100, 0.0}, {150, 0.0}, {0, 1.0}, {-3, 1.0}, {33.3333f, 0.667}, {50.04f, 0.5}};
  for (const Case& c : cases)
  {
    slider->SnapToMouse(10, c.y, EDirection::Vertical, track);
    EXPECT_NEAR(slider->GetValue(), c.expected, 1e-12) << "y " << c.y;
  }
  // x = 5 of 20 is 0.25, below the lower limit of 0.3 given here, so the limit is stored and sent.
  slider->SnapToMouse(5, 0, EDirection::Horizontal, track, -1, 0.3, 0.6);
  EXPECT_NEAR(slider->GetValue(), 0.3, 1e-12);
  EXPECT_NEAR(delegate.mSent.back().second, 0.3, 1e-12);
}

TEST_F(ControlTest, PositionAndSizeMoveBothRectangles)
{
  auto* c = Attach(new RecordingControl("c", IRECT(10, 10, 30, 20)));
  c->SetTargetRECT(IRECT(12, 12, 28, 18));
  // The negative x becomes 0. Both rectangles move by the same distance, -10 and +90, so the
  // target keeps its inset of 2.
  c->SetPosition(-5, 100);
  EXPECT_EQ(c->GetRECT(), IRECT(0, 100, 20, 110));
  EXPECT_EQ(c->GetTargetRECT(), IRECT(2, 102, 18, 108));
  // The negative width becomes 0. Unlike a move, a new size makes the target equal to the whole
  // rectangle and drops the inset.
  c->SetSize(-1, 40);
  EXPECT_EQ(c->GetRECT(), IRECT(0, 100, 0, 140));
  EXPECT_EQ(c->GetTargetRECT(), c->GetRECT());
  EXPECT_FALSE(c->IsHit(0, 120)) << "a zero-width control is hit nowhere";

  c->SetDisabled(true);
  EXPECT_FLOAT_EQ(c->GetBlend().weight, 0.25f);
  c->SetDisabled(false);
  EXPECT_FLOAT_EQ(c->GetBlend().weight, 1.0f);
  c->SetPTParameterHighlight(true, 2);
  // After the call with index 7 the colour is still the green of index 2.
  c->SetPTParameterHighlight(true, 7);
  EXPECT_EQ(c->GetPTHighlightColor(), COLOR_GREEN);

  // The highlight dot: a green circle of radius 2 at five points left of and below the target's top right corner
  // (0, 100, 0, 140 by now).
  graphics.ClearLog();
  c->DrawPTHighlight(graphics);
  bool arc = false, fill = false;
  // Lines are matched by their beginning, since the log may write more after the numbers checked
  // here.
  for (const std::string& line : graphics.Log())
  {
    arc |= line.rfind("PathArc -5 105 2 ", 0) == 0;
    fill |= line.rfind("PathFill 255 0 255 0", 0) == 0;
  }
  EXPECT_TRUE(arc && fill) << ::testing::PrintToString(graphics.Log());
  c->SetPTParameterHighlight(false, 0);
  graphics.ClearLog();
  c->DrawPTHighlight(graphics);
  EXPECT_TRUE(graphics.Log().empty());
}

TEST_F(ControlTest, ClickAnimationRunsOnTheClockAndEndsOnce)
{
  auto* button = Attach(new RecordingControl("button", IRECT(0, 0, 10, 10), 2));
  int ends = 0;
  button->SetAnimationEndActionFunction([&ends](IControl*) { ++ends; });
  button->SetActionFunction(DefaultClickActionFunc);
  EXPECT_EQ(button->GetAnimationProgress(), 0.0);

  // Runs the action, which is what starts the animation.
  button->SetDirty(true);
  graphics.RunFrame();
  clock.Advance(0.05);
  // 0.05 seconds is half of the click animation's 0.1.
  EXPECT_DOUBLE_EQ(button->GetAnimationProgress(), 0.5);
  EXPECT_TRUE(button->IsDirty()) << "an animating control is dirty every frame";
  EXPECT_TRUE(graphics.RunFrame());
  // 0.05 + 0.051 = 0.101 seconds, just past the end.
  clock.Advance(0.051);
  EXPECT_TRUE(graphics.RunFrame()); // the animation ends in this frame's dirty test and draws once more
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(button->GetAnimationFunction());
  // With the animation over nothing is dirty, so this frame has nothing to draw and must not run
  // the end action again.
  EXPECT_FALSE(graphics.RunFrame());
  EXPECT_EQ(ends, 1);
}

TEST_F(ControlTest, GesturesGoToTheFirstFunctionAttachedForTheirType)
{
  auto* pad = Attach(new RecordingControl("pad", IRECT(0, 0, 50, 50)));
  std::vector<int> calls;
  EXPECT_FALSE(pad->GetWantsGestures());
  pad->AttachGestureRecognizer(EGestureType::Pinch, [&calls](IControl*, const IGestureInfo&) { calls.push_back(1); });
  // The second function for the same type is not used: the one pinch below records 1 alone, and
  // the type is registered once.
  pad->AttachGestureRecognizer(EGestureType::Pinch, [&calls](IControl*, const IGestureInfo&) { calls.push_back(2); });
  EXPECT_TRUE(pad->GetWantsGestures());
  EXPECT_EQ(graphics.GetRegisteredGestures(), std::vector<EGestureType>{EGestureType::Pinch});

  IGestureInfo info;
  info.type = EGestureType::Pinch;
  EXPECT_TRUE(pad->OnGesture(info));
  info.type = EGestureType::SwipeUp;
  // A type without a function is reported as not handled and does not replace the last gesture,
  // which stays the pinch.
  EXPECT_FALSE(pad->OnGesture(info));
  EXPECT_EQ(calls, std::vector<int>{1});
  EXPECT_EQ(pad->GetLastGesture(), EGestureType::Pinch);

  pad->SetAnimation(DefaultAnimationFunc, 100);
  EXPECT_FALSE(pad->GetWantsGestures()) << "not while animating";
}

TEST_F(ControlTest, SlotIndicesTheControlLacksAreIgnored)
{
  auto* c = Attach(new RecordingControl("c", IRECT(), {0, 1}));
  // One below the first slot, one past the last and one far outside.
  for (int bad : {-1, 2, 1000})
  {
    SCOPED_TRACE(bad);
    c->SetValue(0.5, bad);
    c->SetValueFromDelegate(0.5, bad);
    c->SetValueFromUserInput(0.5, bad);
    // For SetDirty -1 means all slots and would send both, so 7 takes its place.
    c->SetDirty(true, bad == -1 ? 7 : bad);
    EXPECT_EQ(c->GetValue(bad), 0.0);
    EXPECT_EQ(c->GetParamIdx(bad), -1);
    EXPECT_EQ(c->GetParam(bad), nullptr);
  }
  EXPECT_TRUE(delegate.mSent.empty());
  // Relinking a slot the control lacks is the caller's fault: a debug build stops there, a release build
  // ignores it.
  EXPECT_DEBUG_DEATH(c->SetParamIdx(2, 5), "no such value slot");
  EXPECT_EQ(c->GetParamIdx(0), 0);
  EXPECT_EQ(c->GetParamIdx(1), 1);
  // Relinking slot 1, which exists, still works after the refused call.
  c->SetParamIdx(2, 1);
  EXPECT_EQ(c->GetParamIdx(1), 2);
}

} // namespace
