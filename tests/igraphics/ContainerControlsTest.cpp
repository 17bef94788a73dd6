// Containers, the panel and the corner resizer on the headless graphics object: children made on attach and laid
// out on resize, hiding and disabling passed on, removal of children and containers leaving no pointer behind
// (run under AddressSanitizer), the panel's fill, and the resizer's place at each scale, its drag, its double
// click and its cursor.
#include "BasesRig.h"

#include "IGraphics/Controls/IContainerControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace
{

using namespace bases_test;

// Draws nothing, so the path commands a test finds in the log come from the container, panel or
// resizer and not from the children.
class Child : public IControl
{
public:
  explicit Child(const IRECT& bounds) : IControl(bounds) {}
  void Draw(IGraphics&) override {}
};

// Three children side by side across the container; the resize function lays them out again.
void AttachThree(IContainerBase* container, const IRECT& bounds)
{
  // Strips 10 units wide from the container's left edge, so the third spans 20 to 30 whatever the
  // container's width. That differs on purpose from what LayOutThree gives for a width of 90,
  // which lets a test tell which of the two placed a child. The children are handed over by bare
  // pointer and no test deletes them.
  for (int i = 0; i < 3; ++i)
    container->AddChildControl(new Child(IRECT(bounds.L + 10.0f * i, bounds.T, bounds.L + 10.0f * (i + 1), bounds.B)));
}
void LayOutThree(IContainerBase* container, const IRECT& bounds)
{
  // The children share the full width: 90 gives strips of 30, 300 gives strips of 100.
  const float w = bounds.W() / 3.0f;
  // The index passed in follows the order in which AttachThree added the children, so i = 2 is the
  // rightmost strip. Target and draw rectangle are set together and stay equal.
  container->ForAllChildrenFunc(
      [&](int i, IControl* child)
      { child->SetTargetAndDrawRECTs(IRECT(bounds.L + w * i, bounds.T, bounds.L + w * (i + 1), bounds.B)); });
}

TEST(Containers, ChildrenAreMadeOnAttachAndLaidOutOnResize)
{
  BasesRig rig;
  // Attached through the graphics object directly because the test needs the group argument, which
  // the children are expected to take over.
  auto* container = static_cast<IContainerBase*>(
      rig.graphics.AttachControl(new IContainerBase(IRECT(0, 0, 90, 30), AttachThree, LayOutThree), -1, "pane"));
  // Stops the test here if children are missing, since the loop below dereferences what GetChild
  // returns and an index past the end gives null.
  ASSERT_EQ(container->NChildren(), 3);
  // Children are counted in the graphics object's own list beside their container: 1 + 3.
  EXPECT_EQ(rig.graphics.NControls(), 4);
  for (int i = 0; i < 3; ++i)
  {
    IControl* child = container->GetChild(i);
    EXPECT_EQ(child->GetParent(), container);
    EXPECT_STREQ(child->GetGroup(), "pane");
    // AttachThree made strips of 10; strips of 30 show that the resize function also ran as part
    // of attaching, before any change of bounds.
    EXPECT_EQ(child->GetRECT(), IRECT(30.0f * i, 0, 30.0f * (i + 1), 30)) << "laid out once attached";
  }
  // Index 3 is one past the last child and gives a null pointer, not a read outside the list.
  EXPECT_EQ(container->GetChild(3), nullptr);

  // The new width of 300 gives strips of 100, so the third child runs from 200 to 300 and takes
  // the container's new top and bottom as well.
  rig.graphics.SetControlBounds(container, IRECT(0, 100, 300, 120));
  EXPECT_EQ(container->GetChild(2)->GetRECT(), IRECT(200, 100, 300, 120));

  // The third strip lies at 20 to 30 from AttachThree and must still be there, at the old height
  // too, after the container has moved and widened.
  auto* fixed = rig.Attach(new IContainerBase(IRECT(0, 200, 90, 230), AttachThree));
  rig.graphics.SetControlBounds(fixed, IRECT(0, 300, 300, 330));
  EXPECT_EQ(fixed->GetChild(2)->GetRECT(), IRECT(20, 200, 30, 230)) << "no resize function: children stay";

  auto* empty = rig.Attach(new IContainerBase(IRECT(0, 400, 90, 430), nullptr, LayOutThree));
  EXPECT_EQ(empty->NChildren(), 0);
  rig.graphics.SetControlBounds(empty, IRECT(0, 400, 30, 430)); // the resize function never runs

  // The container takes no clicks; its children do.
  rig.Press(45, 110);
  rig.Release(45, 110);
  // After the resize the first child covers x 0 to 100 and y 100 to 120, the same area as the
  // container's left third. The hit at (45, 110) must therefore name the child and not the
  // container beneath it.
  EXPECT_EQ(rig.graphics.GetMouseControlIdx(45, 110), rig.graphics.GetControlIdx(container->GetChild(0)));
}

TEST(Containers, HidingAndDisablingReachEveryChild)
{
  BasesRig rig;
  auto* container = rig.Attach(new IContainerBase(IRECT(0, 0, 90, 30), AttachThree));
  // One child is hidden on its own first, to find out what showing the container does to it.
  container->GetChild(1)->Hide(true);
  container->Hide(true);
  container->ForAllChildrenFunc([](int, IControl* child) { EXPECT_TRUE(child->IsHidden()); });
  EXPECT_TRUE(container->IsHidden());
  // Showing the container shows child 1 as well: a child's own earlier hidden state is not
  // remembered across hiding and showing the container.
  container->Hide(false);
  container->ForAllChildrenFunc([](int i, IControl* child) { EXPECT_FALSE(child->IsHidden()) << "child " << i; });
  EXPECT_FALSE(container->IsHidden());

  // Disabling passes to the children in the same way, and the blend weight follows the state on
  // both levels: 0.25 while disabled, 1 once enabled again.
  container->SetDisabled(true);
  container->ForAllChildrenFunc(
      [](int, IControl* child)
      {
        EXPECT_TRUE(child->IsDisabled());
        EXPECT_EQ(child->GetBlend().weight, 0.25f);
      });
  EXPECT_EQ(container->GetBlend().weight, 0.25f);
  container->SetDisabled(false);
  container->ForAllChildrenFunc([](int, IControl* child) { EXPECT_FALSE(child->IsDisabled()); });
  EXPECT_EQ(container->GetBlend().weight, 1.0f);
}

// Each way of removing leaves the graphics object and the containers with live pointers only: the passes, hides
// and frames that follow would touch a deleted control otherwise (AddressSanitizer reports it).
TEST(Containers, RemovingChildrenOrContainersLeavesNoDanglingPointer)
{
  // Each case runs on a rig of its own, so one removal does not build on another. The callback
  // gets both containers because they sit at different depths.
  struct Case
  {
    const char* name;
    // Removes something; returns the number of controls expected to remain of the 1 + 3 + 1 + 3.
    std::function<int(BasesRig&, IContainerBase* outer, IContainerBase* inner)> remove;
  };
  const Case cases[] = {
      {"a child through the graphics object",
       [](BasesRig& rig, IContainerBase* outer, IContainerBase*)
       {
         // The removal bypasses the container, which must still drop the child from its own list:
         // its 4 direct children (three strips and the inner container) become 3.
         rig.graphics.RemoveControl(outer->GetChild(1));
         EXPECT_EQ(outer->NChildren(), 3) << "two children and the inner container";
         return 7;
       }},
      {"a child through its container",
       [](BasesRig&, IContainerBase* outer, IContainerBase*)
       {
         // The null call must change nothing: 7 of 8 controls remain, so only the first call
         // removed something.
         outer->RemoveChildControl(outer->GetChild(0));
         outer->RemoveChildControl(nullptr);
         return 7;
       }},
      {"the inner container: its children go with it",
       [](BasesRig& rig, IContainerBase* outer, IContainerBase* inner)
       {
         // The inner container and its three children go, 8 - 4 = 4, while the outer container
         // loses a single entry from its own list.
         rig.graphics.RemoveControl(inner);
         EXPECT_EQ(outer->NChildren(), 3);
         return 4;
       }},
      {"the outer container: everything nested goes",
       [](BasesRig& rig, IContainerBase* outer, IContainerBase*)
       {
         // The removal has to work down two levels: the outer container's children include a
         // container with children of its own.
         rig.graphics.RemoveControl(outer);
         return 0;
       }},
      {"controls from the outer container on",
       [](BasesRig& rig, IContainerBase*, IContainerBase*)
       {
         // The outer container was attached first and has index 0, so removing from there on
         // empties the whole list.
         rig.graphics.RemoveControls(0);
         return 0;
       }},
      {"the outer container by its own child's animation, inside a pass",
       [](BasesRig& rig, IContainerBase* outer, IContainerBase*)
       {
         // The function belongs to a child of the container it removes, so the child goes while
         // its own function is running and while the frame is still working through the controls.
         // The duration is long, so that the animation does not end by itself first. The container
         // pointer is captured by value because the parameter it comes from is gone once this
         // callback returns.
         outer->GetChild(0)->SetAnimation([&rig, outer](IControl*) { rig.graphics.RemoveControl(outer); }, 1000.0);
         rig.graphics.RunFrame();
         return 0;
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BasesRig rig;
    // Filled in by the attach function below, which runs inside rig.Attach; it is captured by
    // reference and is set by the time the cases use it.
    IContainerBase* inner = nullptr;
    auto* outer = rig.Attach(new IContainerBase(IRECT(0, 0, 200, 100),
                                                [&inner](IContainerBase* container, const IRECT& bounds)
                                                {
                                                  AttachThree(container, bounds);
                                                  // Adding the inner container also runs its own
                                                  // AttachThree, so both levels are complete when the
                                                  // outer attach returns.
                                                  inner = static_cast<IContainerBase*>(container->AddChildControl(
                                                      new IContainerBase(IRECT(100, 0, 200, 100), AttachThree)));
                                                }));
    // Outer container, its three strips, inner container and its three strips. The cases count
    // down from this number, so a wrong start ends the test.
    ASSERT_EQ(rig.graphics.NControls(), 8);
    ASSERT_EQ(inner->GetParent(), outer);

    // From here on outer and inner may point to deleted controls, so the checks below reach
    // controls only through the graphics object's list.
    const int remaining = c.remove(rig, outer, inner);
    EXPECT_EQ(rig.graphics.NControls(), remaining);
    for (int i = 0; i < rig.graphics.NControls(); ++i)
    {
      // The links are checked both ways: a control's parent and a container's children must each
      // be found in the graphics object's list, where a negative index means not found.
      IControl* control = rig.graphics.GetControl(i);
      if (IControl* parent = control->GetParent())
      {
        EXPECT_GE(rig.graphics.GetControlIdx(parent), 0) << "a remaining child's container remains";
      }
      if (auto* container = dynamic_cast<IContainerBase*>(control))
        container->ForAllChildrenFunc([&](int, IControl* child) { EXPECT_GE(rig.graphics.GetControlIdx(child), 0); });
    }
    // Hiding a container walks its list of children, so this pass uses the containers' pointers as
    // well as the graphics object's.
    rig.graphics.ForStandardControlsFunc([](IControl* control) { control->Hide(true); });
    rig.graphics.ForStandardControlsFunc([](IControl* control) { control->Hide(false); });
    rig.graphics.SetAllControlsDirty();
    rig.graphics.RunFrame();
    // The point lies inside the outer container's area but on none of its children: the strips end
    // at x = 30 and the inner container starts at x = 100.
    rig.Press(50, 50);
    rig.Release(50, 50);
  }
}

TEST(Panels, PanelBackgroundFillsTheEditorAndAFramedPanelIsOutlined)
{
  BasesRig rig;
  // Attached before the background, so that finding the panel at index 0 shows it was put in front
  // of existing controls and not appended.
  rig.Attach(new Child(IRECT(10, 10, 20, 20)));
  AttachPanelBackground(rig.graphics, COLOR_RED);
  auto* panel = dynamic_cast<IPanelControl*>(rig.graphics.GetControl(0));
  ASSERT_NE(panel, nullptr) << "at the front of the list";
  EXPECT_EQ(panel->GetRECT(), IRECT(0, 0, 800, 600));
  // The panel covers the whole editor, so it must not take the mouse for itself.
  EXPECT_TRUE(panel->GetIgnoreMouse());
  rig.graphics.RunFrame();
  // The outline runs once round the 800 x 600 editor from the top left corner. The fill's colour
  // is written alpha first, so 255 255 0 0 is opaque red.
  const std::vector<std::string> path = {"PathMoveTo 0 0",   "PathLineTo 800 0", "PathLineTo 800 600",
                                         "PathLineTo 0 600", "PathClose",        "PathFill 255 255 0 0"};
  const auto& log = rig.graphics.Log();
  const auto start = std::find(log.begin(), log.end(), path[0]);
  ASSERT_NE(start, log.end());
  // Each line only has to begin with the expected text, so whatever the log writes after the
  // colour does not matter. The commands must follow one another without gaps.
  for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(std::string(start[i]).rfind(path[i], 0), 0u) << start[i];
  EXPECT_EQ(rig.Logged("PathStroke"), 0);

  rig.Attach(new IPanelControl(IRECT(100, 100, 200, 200), COLOR_BLUE, true));
  // Cleared so that the count below covers this frame alone; the background panel has no frame and
  // adds no stroke to it.
  rig.graphics.ClearLog();
  rig.graphics.RunFrame();
  EXPECT_EQ(rig.Logged("PathStroke 255 240 240 240 1"), 1) << "the light grey frame";
}

TEST(CornerResizer, KeepsItsScreenSizeInTheCornerAtEveryScale)
{
  struct Case
  {
    int w, h;
    float scale;
    IRECT expect;
  };
  // The handle is 20 window units, which is 20 / scale in layout units: 10 at scale 2, 40 at scale
  // 0.5 and 16 at scale 1.25. At 1000 x 700 and 1.25 it therefore starts at 1000 - 16 = 984 and
  // 700 - 16 = 684.
  const Case cases[] = {
      {800, 600, 1.0f, IRECT(780, 580, 800, 600)},
      {800, 600, 2.0f, IRECT(790, 590, 800, 600)},
      {800, 600, 0.5f, IRECT(760, 560, 800, 600)},
      {1000, 700, 1.25f, IRECT(984, 684, 1000, 700)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.scale);
    BasesRig rig;
    AttachCornerResizer(rig.graphics, EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20);
    ASSERT_NE(rig.graphics.GetCornerResizer(), nullptr);
    rig.graphics.Resize(c.w, c.h, c.scale, true);
    EXPECT_EQ(rig.graphics.GetCornerResizer()->GetRECT(), c.expect);
    EXPECT_EQ(rig.graphics.GetCornerResizer()->GetTargetRECT(), c.expect);
  }

  // A second one is discarded.
  BasesRig rig;
  AttachCornerResizer(rig.graphics, EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20);
  IControl* first = rig.graphics.GetCornerResizer();
  // Mode, colours and size all differ from the first call's, so a replacement would show; both the
  // pointer and the mode must stay the first one's.
  AttachCornerResizer(rig.graphics, EUIResizerMode::Size, false, COLOR_RED, COLOR_RED, COLOR_RED, 40);
  EXPECT_EQ(rig.graphics.GetCornerResizer(), first);
  EXPECT_EQ(rig.graphics.GetResizerMode(), EUIResizerMode::Scale);
}

TEST(CornerResizer, DragResizesAndDoubleClickReturnsToTheFirstSize)
{
  BasesRig rig;
  // Three different colours, so the log shows which state was drawn: the first one at rest, the
  // third one while dragging.
  AttachCornerResizer(rig.graphics, EUIResizerMode::Size, false, COLOR_TRANSLUCENT, COLOR_WHITE, COLOR_BLACK, 20);
  IControl* handle = rig.graphics.GetCornerResizer();
  rig.graphics.RunFrame();
  EXPECT_EQ(rig.Logged("PathFill 10 0 0 0"), 1) << "the normal colour";

  // Inside the handle, which covers 780 to 800 by 580 to 600.
  rig.Press(790, 590);
  EXPECT_TRUE(rig.graphics.IsDragResizing());
  rig.graphics.ClearLog();
  // Everything is marked for drawing again so that the next frame is sure to include the handle.
  rig.graphics.SetAllControlsDirty();
  rig.graphics.RunFrame();
  EXPECT_EQ(rig.Logged("PathFill 255 0 0 0"), 1) << "the drag colour";
  // In size mode the editor's corner goes to the mouse: the result is 900 x 700, not the old size
  // plus the travel, which would be 910 x 710.
  rig.Drag(900, 700, 110, 110);
  rig.Release(900, 700);
  EXPECT_FALSE(rig.graphics.IsDragResizing());
  EXPECT_EQ(rig.graphics.Width(), 900);
  EXPECT_EQ(rig.graphics.Height(), 700);
  EXPECT_EQ(handle->GetRECT(), IRECT(880, 680, 900, 700));

  // Size and scale are both moved away from their first values, so the double click has to restore
  // both. At scale 1.5 the handle is about 13.3 units wide and starts near 986.7, so the click at
  // 995 hits it.
  rig.graphics.Resize(1000, 750, 1.5f, true);
  EXPECT_TRUE(rig.graphics.OnMouseDblClick(995, 745, IMouseMod(true)));
  EXPECT_EQ(rig.graphics.Width(), 800);
  EXPECT_EQ(rig.graphics.Height(), 600);
  EXPECT_EQ(rig.graphics.GetDrawScale(), 1.0f);
  ASSERT_FALSE(rig.delegate.mResizes.empty());
  // The delegate must hear of the restored size too, as its latest resize.
  EXPECT_EQ(rig.delegate.mResizes.back(), std::make_pair(800, 600));
}

TEST(CornerResizer, ScaleModeDragRescalesAndTheHandleKeepsItsScreenSize)
{
  BasesRig rig;
  AttachCornerResizer(rig.graphics, EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20);
  IControl* handle = rig.graphics.GetCornerResizer();
  rig.Press(790, 590);
  rig.Drag(1185, 885, 395, 295); // 1.5 times the press position in both directions
  rig.Release(1185, 885);
  // Scale mode leaves the layout at 800 x 600 and changes the draw scale alone.
  EXPECT_EQ(rig.graphics.Width(), 800);
  EXPECT_EQ(rig.graphics.Height(), 600);
  EXPECT_FLOAT_EQ(rig.graphics.GetDrawScale(), 1.5f);
  const IRECT r = handle->GetRECT();
  // The handle is 20 / 1.5 = 13.33 layout units wide, which a float holds only roughly, hence the
  // tolerance.
  EXPECT_NEAR(r.W() * rig.graphics.GetDrawScale(), 20.0f, 1e-4f) << "20 window units at every scale";
  EXPECT_EQ(r.R, 800.0f);
  EXPECT_EQ(r.B, 600.0f);
}

// The editor grows no further than the room its window has (up to the screen's edges), whether its corner is dragged
// or double-clicked back to the first size; it may always be made smaller, and one already larger than its room is
// not made smaller by it.
TEST(CornerResizer, TheEditorGrowsNoLargerThanItsWindowsRoom)
{
  BasesRig rig;
  AttachCornerResizer(rig.graphics, EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20);
  rig.delegate.mRoom = {1000, 700}; // 1.25 times across, 7/6 down: the height decides
  rig.Press(790, 590);
  rig.Drag(1185, 885, 395, 295); // asks for 1.5
  rig.Release(1185, 885);
  // The drag asks for 1.5, but the smaller of 1000 / 800 and 700 / 600 limits it to about 1.167.
  EXPECT_NEAR(rig.graphics.GetDrawScale(), 700.0f / 600.0f, 1e-4f);
  ASSERT_FALSE(rig.delegate.mResizes.empty());
  // The width comes to about 933 and has room to spare; the height is what reaches its limit
  // exactly.
  EXPECT_LE(rig.delegate.mResizes.back().first, 1000);
  EXPECT_EQ(rig.delegate.mResizes.back().second, 700);
  EXPECT_EQ(rig.graphics.Width(), 800) << "the layout stays";

  rig.Press(795, 595);
  // The mouse ends at half its press position, which halves the scale in force at the press and
  // not the first scale: 0.5 x 1.167 = 0.583.
  rig.Drag(397.5f, 297.5f, -397.5f, -297.5f);
  rig.Release(397.5f, 297.5f);
  EXPECT_NEAR(rig.graphics.GetDrawScale(), 0.5f * 700.0f / 600.0f, 1e-3f) << "smaller is allowed";

  // The room's limit is the smaller of width / 800 and height / 600. 640 x 480 gives 0.8, below
  // the first scale of 1. 400 x 300 would give 0.5, less than the current 0.6, and must not shrink
  // the editor.
  const struct
  {
    std::pair<int, int> room;
    float expected; // the scale a double-click from 0.6 gives
  } cases[] = {
      {{640, 480}, 0.8f},  // room for less than the first size
      {{2000, 2000}, 1.f}, // room for more: the first size
      {{400, 300}, 0.6f},  // less room than the editor has already: it stays
      {{-1, -1}, 1.f},     // nothing known about the room
  };
  for (const auto& c : cases)
  {
    // Brings each case back to the same start, since the double click before it may have changed
    // the scale.
    rig.graphics.Resize(800, 600, 0.6f, true);
    rig.delegate.mRoom = c.room;
    EXPECT_TRUE(rig.graphics.OnMouseDblClick(790, 590, IMouseMod(true)));
    EXPECT_NEAR(rig.graphics.GetDrawScale(), c.expected, 1e-4f) << c.room.first << " x " << c.room.second;
  }
}

TEST(CornerResizer, SetsTheResizeCursorOnceAndRestoresThePreviousOne)
{
  BasesRig rig;
  rig.graphics.EnableMouseOver(true);
  AttachCornerResizer(rig.graphics, EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_WHITE, COLOR_BLACK, 20);
  // The cursor to come back at the end; it differs from the two set later, so the checks cannot be
  // mixed up.
  rig.graphics.SetMouseCursor(ECursor::Crosshair);
  rig.graphics.OnMouseOver(790, 590, IMouseMod());
  EXPECT_EQ(rig.graphics.GetCursor(), ECursor::ResizeNWSE);
  EXPECT_TRUE(rig.graphics.GetCornerResizer()->GetMouseIsOver());
  // Changed while the mouse is still over the handle. If the handle set its cursor at each move,
  // the next OnMouseOver would bring ResizeNWSE back.
  rig.graphics.SetMouseCursor(ECursor::IBeam);
  rig.graphics.OnMouseOver(795, 595, IMouseMod());
  EXPECT_EQ(rig.graphics.GetCursor(), ECursor::IBeam) << "set once while the mouse stays";
  rig.graphics.OnMouseOver(400, 300, IMouseMod());
  // The one restored is the cursor saved on entering the handle, not the IBeam set in between.
  EXPECT_EQ(rig.graphics.GetCursor(), ECursor::Crosshair) << "the cursor shown before comes back";
  EXPECT_FALSE(rig.graphics.GetCornerResizer()->GetMouseIsOver());
}

} // namespace
