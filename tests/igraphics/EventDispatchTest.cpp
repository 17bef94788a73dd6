// Event dispatch on the headless graphics object: which control a press, drag, release, double click, wheel, key
// or drop reaches, capture, the right-click context menu, mouse-over, the corner resizer's drag.
#include "DispatchRig.h"

#include <gtest/gtest.h>

#include "platform/Prompts.h"

namespace
{

using namespace igraphics_test;
using Lines = std::vector<std::string>;

// Each case presses the overlap of "under" and "top", since (60, 60) lies inside both. An exact
// log comparison then shows that one control got the press and the others got nothing.
TEST(EventDispatchTest, PressesGoToTheTopmostControlThatTakesTheMouse)
{
  struct Case
  {
    const char* what;
    std::function<void(IControl* top)> setUp;
    const char* reached;
  };
  const Case cases[] = {
      {"visible on top", [](IControl*) {}, "top down"},
      {"hidden", [](IControl* top) { top->Hide(true); }, "under down"},
      {"ignores the mouse", [](IControl* top) { top->SetIgnoreMouse(true); }, "under down"},
      {"disabled", [](IControl* top) { top->SetDisabled(true); }, "under down"},
      {"disabled, events allowed",
       [](IControl* top)
       {
         // Disabling alone sends the press to the control below. The second flag is set on top of
         // it, so this case differs from the previous one only in that flag and the press comes
         // back to "top".
         top->SetDisabled(true);
         top->SetMouseEventsWhenDisabled(true);
       },
       "top down"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    DispatchRig rig;
    rig.Add("bg", IRECT(0, 0, 800, 600));
    rig.Add("under", IRECT(10, 10, 100, 100));
    c.setUp(rig.Add("top", IRECT(50, 50, 150, 150)));
    rig.graphics.OnMouseDown(At(60, 60));
    // The first press is never released, so this one carries touch id 1 instead of the default. It
    // is therefore a separate touch and is expected to reach the background, not the control still
    // held by the first.
    rig.graphics.OnMouseDown(At(400, 400, IMouseMod(true, false, false, false, false, 1)));
    EXPECT_EQ(rig.log.Lines(), (Lines{c.reached, "bg down"}));
  }
}

TEST(EventDispatchTest, MouseOverNeverFindsTheBackgroundAndFollowsDisabledRules)
{
  DispatchRig rig;
  rig.Add("bg", IRECT(0, 0, 800, 600));
  ProbeControl* knob = rig.Add("knob", IRECT(10, 10, 100, 100));
  EXPECT_FALSE(rig.graphics.OnMouseOver(50, 50, IMouseMod())) << "tracking is off";
  rig.graphics.EnableMouseOver(true);
  // The point is inside "bg" and no other control. The background is the first control attached,
  // and it is not reported as a mouse-over target even though it takes presses.
  EXPECT_FALSE(rig.graphics.OnMouseOver(400, 400, IMouseMod()));
  EXPECT_EQ(rig.graphics.GetMouseOver(), nullptr);
  EXPECT_TRUE(rig.graphics.OnMouseOver(50, 50, IMouseMod()));
  EXPECT_EQ(rig.graphics.GetMouseOver(), knob);
  // The index counts from the background at 0, so the second control added is 1.
  EXPECT_EQ(rig.graphics.GetMouseOverIdx(), 1);

  knob->SetDisabled(true);
  // The same point gives the opposite answer once the control is disabled, and the control that
  // was under the mouse is left in the same call.
  EXPECT_FALSE(rig.graphics.OnMouseOver(50, 50, IMouseMod()));
  EXPECT_FALSE(knob->GetMouseIsOver()) << "the control left gets OnMouseOut";
  knob->SetMouseOverWhenDisabled(true);
  EXPECT_TRUE(rig.graphics.OnMouseOver(50, 50, IMouseMod()));
  // Leaving the editor resets the pointer and the index together: nullptr goes with -1.
  rig.graphics.OnMouseOut();
  EXPECT_EQ(rig.graphics.GetMouseOver(), nullptr);
  EXPECT_EQ(rig.graphics.GetMouseOverIdx(), -1);
}

// The knob is linked to parameter 0, so its press and release are bracketed by "begin 0" and "end
// 0". "other" has no link and would show up in the log only if the drag or the release went to the
// control under the mouse.
TEST(EventDispatchTest, APressedControlKeepsDragsAndTheMouseUntilReleasedOutside)
{
  DispatchRig rig;
  rig.graphics.EnableMouseOver(true);
  rig.Add("bg", IRECT(0, 0, 800, 600));
  ProbeControl* knob = rig.Add("knob", IRECT(10, 10, 100, 100), 0);
  ProbeControl* other = rig.Add("other", IRECT(300, 300, 400, 400));

  rig.graphics.OnMouseDown(At(50, 50));
  // The drag ends inside "other", 300 points away from the press, but still goes to the control
  // that was pressed.
  rig.graphics.OnMouseDrag(At(350, 350, IMouseMod(true), 300, 300));
  rig.graphics.OnMouseDrag(At(350, 350, IMouseMod(true), 0, 0)); // no movement: not delivered
  // With the button held, moving over "other" does not change the mouse-over. It moves there only
  // with the release below.
  rig.graphics.OnMouseOver(350, 350, IMouseMod(true));
  EXPECT_EQ(rig.graphics.GetMouseOver(), knob);
  rig.graphics.OnMouseUp(At(350, 350));
  EXPECT_EQ(rig.log.Lines(), (Lines{"begin 0", "knob down", "knob drag 350 350", "knob up", "end 0"}));
  EXPECT_EQ(rig.graphics.GetMouseOver(), other) << "the release refreshes the mouse-over";
  EXPECT_FALSE(rig.graphics.ControlIsCaptured(knob));

  rig.log.Clear();
  // The movement is 5, 5 and not zero, so an empty log here can only come from the missing
  // capture, not from the rule that drops drags without movement.
  rig.graphics.OnMouseDrag(At(50, 50, IMouseMod(true), 5, 5));
  rig.graphics.OnMouseUp(At(50, 50));
  EXPECT_TRUE(rig.log.Lines().empty()) << "nothing is captured after the release";
}

TEST(EventDispatchTest, DoubleClickWheelKeysAndDrops)
{
  DispatchRig rig;
  rig.Add("bg", IRECT(0, 0, 800, 600));
  ProbeControl* plain = rig.Add("plain", IRECT(10, 10, 100, 100));
  ProbeControl* single = rig.Add("single", IRECT(200, 10, 300, 100));
  // With this flag a double click arrives as an ordinary press, so the log has "single down" where
  // "plain" gets "plain dblclick".
  single->SetDoubleClickAsSingle(true);
  std::vector<bool> handled;
  // The handler records whether each key it gets is a release and claims it by returning true,
  // which is why the declined key below still counts as handled.
  rig.graphics.SetKeyHandlerFunc(
      [&](const IKeyPress&, bool isUp)
      {
        handled.push_back(isUp);
        return true;
      });

  EXPECT_TRUE(rig.graphics.OnMouseDblClick(50, 50, IMouseMod(true)));
  rig.graphics.OnMouseUp(At(50, 50)); // the double click holds the control until the release
  EXPECT_TRUE(rig.graphics.OnMouseDblClick(250, 50, IMouseMod(true)));
  rig.graphics.OnMouseUp(At(250, 50));
  EXPECT_TRUE(rig.graphics.OnMouseWheel(50, 50, IMouseMod(), -1.5f));
  EXPECT_TRUE(rig.graphics.OnDrop("/tmp/a.wav", 250, 50));
  // Two paths are dropped but the log holds one line, with the first path.
  EXPECT_TRUE(rig.graphics.OnDropMultiple({"/tmp/b.wav", "/tmp/c.wav"}, 50, 50));
  EXPECT_FALSE(rig.graphics.OnDrop("/tmp/d.wav", 500, 500)); // the background takes no drop

  EXPECT_TRUE(rig.graphics.OnKeyDown(50, 50, IKeyPress{})); // the control takes it
  // The control is still asked first and logs the key, which is why "plain key" appears twice. Its
  // refusal then passes the key on to the handler.
  plain->mTakesKeys = false;
  EXPECT_TRUE(rig.graphics.OnKeyDown(50, 50, IKeyPress{}));   // declined: the handler
  EXPECT_TRUE(rig.graphics.OnKeyDown(500, 500, IKeyPress{})); // over the background: straight to the handler
  EXPECT_EQ(rig.log.Lines(), (Lines{"plain dblclick", "plain up", "single down", "single up", "plain wheel -1.500000",
                                    "single drop /tmp/a.wav", "plain drop /tmp/b.wav", "plain key", "plain key"}));
  // Two entries, both key-downs: the first key stopped at the control and never got here.
  EXPECT_EQ(handled, (std::vector<bool>{false, false}));

  // With no handler and only the background under the mouse, nobody is left to take the key, so
  // the call reports false.
  rig.graphics.SetKeyHandlerFunc(nullptr);
  EXPECT_FALSE(rig.graphics.OnKeyUp(500, 500, IKeyPress{}));
  // (900, 900) is outside the 800 by 600 background too, so no control is hit at all.
  EXPECT_FALSE(rig.graphics.OnMouseWheel(900, 900, IMouseMod(), 1.0f));
  EXPECT_FALSE(rig.graphics.OnMouseDblClick(900, 900, IMouseMod(true)));
}

// Four neighbouring controls cover the cases: linked with menu items, linked without, unlinked,
// and with no parameter slots. The linked ones lose the right press to the context menu, even when
// it is empty, so "noMenu" leaves no trace in the log. The other two get an ordinary right press
// and release.
TEST(EventDispatchTest, RightClickOnALinkedControlOpensItsContextMenuInstead)
{
  platform::TestPromptResponder responder;
  // Answers every menu with index 1, the second item, which comes back to the control as "context
  // 1".
  responder.onMenu = [](const platform::MenuPrompt&) { return std::vector<int>{1}; };
  DispatchRig rig;
  ProbeControl* withMenu = rig.Add("withMenu", IRECT(0, 0, 100, 100), 0);
  withMenu->mContextItems = {"Learn", "Forget"};
  rig.Add("noMenu", IRECT(100, 0, 200, 100), 2);
  rig.Add("unlinked", IRECT(200, 0, 300, 100));
  // Built directly, because this control needs an empty parameter list.
  rig.graphics.AttachControl(new ProbeControl(rig.log, "noSlots", IRECT(300, 0, 400, 100), {}));

  const IMouseMod right(false, true);
  rig.Click(50, 50, right);
  // An assertion that stops the test, since the lines below index the first menu.
  ASSERT_EQ(responder.menus.size(), 1u);
  EXPECT_EQ(responder.menus[0].items.size(), 2u);
  EXPECT_EQ(responder.menus[0].x, 50.0);
  rig.Click(150, 50, right);
  EXPECT_EQ(responder.menus.size(), 1u) << "an empty context menu does not open";
  rig.Click(250, 50, right);
  rig.Click(350, 50, right);
  // The menu's completion ends the change the press never began, as a menu opened from a press does.
  EXPECT_EQ(rig.log.Lines(),
            (Lines{"withMenu context 1", "end 0", "unlinked down R", "unlinked up", "noSlots down R", "noSlots up"}));
}

// Removes itself from the editor when released.
class SelfRemovingControl : public ProbeControl
{
public:
  using ProbeControl::ProbeControl;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override
  {
    // The base call logs through this object, so it has to come before the removal. Nothing may
    // use the object after RemoveControl.
    ProbeControl::OnMouseUp(x, y, mod);
    GetUI()->RemoveControl(this);
  }
};

TEST(EventDispatchTest, AControlRemovedInItsOwnReleaseIsNotTouchedAfterIt)
{
  DispatchRig rig;
  rig.graphics.EnableMouseOver(true);
  rig.Add("bg", IRECT(0, 0, 800, 600));
  // Linked to two parameters, so the release has two changes to end. Both "end" lines are expected
  // although the control is already gone when its OnMouseUp returns.
  rig.graphics.AttachControl(new SelfRemovingControl(rig.log, "gone", IRECT(10, 10, 100, 100), {0, 2}));
  rig.Click(50, 50);
  EXPECT_EQ(rig.log.Lines(), (Lines{"begin 0", "begin 2", "gone down", "gone up", "end 0", "end 2"}));
  EXPECT_EQ(rig.graphics.NControls(), 1);
  // The release refreshes the mouse-over. It must not keep the removed control, and the background
  // left at that point does not count.
  EXPECT_EQ(rig.graphics.GetMouseOver(), nullptr);
}

TEST(EventDispatchTest, TheCornerResizerDragsTheSizeOrTheScale)
{
  struct Case
  {
    EUIResizerMode mode;
    float toX, toY;
    int w, h;
    float scale;
  };
  // The press is at (790, 590), and in Scale mode the new scale is the drag position divided by
  // it: 1185 / 790 and 885 / 590 are both 1.5. In the second case 700 / 590, about 1.19, is
  // smaller than 1.5 and wins. Size mode leaves the scale at 1 and drops the fraction, so 1000.7
  // gives 1000.
  const Case cases[] = {
      {EUIResizerMode::Scale, 1185.0f, 885.0f, 800, 600, 1.5f},
      {EUIResizerMode::Scale, 1185.0f, 700.0f, 800, 600, 700.0f / 590.0f}, // the smaller ratio keeps the aspect
      {EUIResizerMode::Size, 1000.7f, 700.2f, 1000, 700, 1.0f},
  };
  for (const Case& c : cases)
  {
    DispatchRig rig;
    rig.graphics.AttachCornerResizer(new ProbeControl(rig.log, "corner", IRECT(780, 580, 800, 600)), c.mode, false);
    rig.graphics.OnMouseDown(At(790, 590));
    rig.graphics.StartDragResize(); // the resizer's own press does this
    // The movement is non-zero because a drag without movement is not delivered. The expected
    // sizes follow from the position, not from these 10 points.
    rig.graphics.OnMouseDrag(At(c.toX, c.toY, IMouseMod(true), 10, 10));
    rig.graphics.OnMouseUp(At(c.toX, c.toY));
    EXPECT_EQ(rig.graphics.Width(), c.w);
    EXPECT_EQ(rig.graphics.Height(), c.h);
    EXPECT_FLOAT_EQ(rig.graphics.GetDrawScale(), c.scale);
    EXPECT_FALSE(rig.graphics.IsDragResizing());
  }
}

TEST(EventDispatchTest, TheAutomationHookRemembersTheLastParameterOnce)
{
  DispatchRig rig;
  rig.Add("bg", IRECT(0, 0, 800, 600));
  rig.Add("knob", IRECT(10, 10, 100, 100), 2);
  EXPECT_EQ(rig.graphics.GetParamIdxForPTAutomation(50, 50), 2);
  // Reading the remembered parameter also clears it, so the first call gives 2 and the second -1.
  EXPECT_EQ(rig.graphics.GetLastClickedParamForPTAutomation(), 2);
  EXPECT_EQ(rig.graphics.GetLastClickedParamForPTAutomation(), -1);
  EXPECT_EQ(rig.graphics.GetParamIdxForPTAutomation(500, 500), -1) << "the background is not linked";
}

} // namespace
