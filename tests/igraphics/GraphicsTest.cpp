// The graphics object's registry: attaching, finding by tag, group and parameter, the order of passes, removal
// (also from inside a pass), and resizing and rescaling.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

using namespace igraphics_test;

// Logs its deletion into a list the test keeps.
class TrackedControl : public RecordingControl
{
public:
  // The list is held by reference. Both tests that use it declare it after the graphics object, so
  // it is destroyed first; they must therefore end with every tracked control already deleted, or
  // this destructor would write to a dead vector.
  TrackedControl(std::string name, std::vector<std::string>& deleted, int paramIdx = -1)
      : RecordingControl(std::move(name), IRECT(), paramIdx), mDeleted(deleted)
  {
  }
  // The base class is still whole while this body runs, so its name can be read here.
  ~TrackedControl() override { mDeleted.push_back(Name()); }

private:
  std::vector<std::string>& mDeleted;
};

// Reaches the special-control slots and the pointer state that event dispatch will fill.
class SpecialGraphics : public IGraphicsHeadless
{
public:
  using IGraphicsHeadless::AttachSpecialControl;
  using IGraphicsHeadless::ESpecialControl;
  using IGraphicsHeadless::IGraphicsHeadless;
  // Stores a plain pointer, replacing whatever the same touch held before; ownership stays with
  // the graphics object.
  void Capture(uint64_t touch, IControl* control) { mCapturedMap[touch] = control; }
  void SetMouseOver(IControl* control) { mMouseOver = control; }
  IControl* MouseOver() const { return mMouseOver; }
};

std::vector<std::string> Names(IGraphics& g)
{
  std::vector<std::string> names;
  // The cast is unchecked, so this helper may only be used when every attached control, special
  // ones included, is a RecordingControl.
  g.ForAllControlsFunc([&names](IControl* c) { names.push_back(static_cast<RecordingControl*>(c)->Name()); });
  return names;
}

TEST(GraphicsTest, AttachAndFindByTagGroupAndParameter)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  RecordingControl* first = rig.Attach("first", IRECT(), 0, 5, "osc");
  auto* refused = new RecordingControl("refused", IRECT());
  // Tag 5 already belongs to "first", so the attach is refused and the control does not enter the
  // list, which is why four controls, not five, are counted below.
  EXPECT_EQ(g.AttachControl(refused, 5), nullptr);
  delete refused; // still the caller's
  RecordingControl* second = rig.Attach("second", IRECT(), 1, -1, "osc");
  RecordingControl* third = rig.Attach("third", IRECT(), -1, -1, "");
  auto* both = static_cast<RecordingControl*>(g.AttachControl(new RecordingControl("both", IRECT(), {1, 2})));

  EXPECT_EQ(g.NControls(), 4);
  EXPECT_EQ(g.GetControlWithTag(5), first);
  // -1 is the tag of a control attached without one. Three controls here carry it, and the lookup
  // must still find none of them.
  EXPECT_EQ(g.GetControlWithTag(-1), nullptr);
  // "both" is linked to parameter 1 as well; the control attached earlier wins.
  EXPECT_EQ(g.GetControlWithParamIdx(1), second);
  EXPECT_EQ(g.GetControlWithParamIdx(7), nullptr);
  EXPECT_EQ(first->GetDelegate(), &rig.delegate);
  EXPECT_EQ(first->GetUI(), &g);

  std::vector<IControl*> visited;
  const auto visit = [&visited](IControl* c) { visited.push_back(c); };
  g.ForControlInGroup("osc", visit);
  EXPECT_EQ(visited, (std::vector<IControl*>{first, second}));
  visited.clear();
  g.ForControlInGroup("", visit);
  EXPECT_TRUE(visited.empty()) << "the empty group matches nothing";
  // Controls form the outer loop and the given indices the inner one, with no removal of
  // duplicates. "second" matches only the 1 and is visited once; "both" matches 2, 1 and 2 again
  // and is visited three times in a row.
  g.ForControlWithParam({2, 1, 2}, visit);
  EXPECT_EQ(visited, (std::vector<IControl*>{second, both, both, both}));
  visited.clear();
  g.ForControlWithParam(1, visit);
  EXPECT_EQ(visited, (std::vector<IControl*>{second, both}));

  // The number is a parameter index, not a position in the list: parameter 1 reaches "second" and
  // "both", while parameter 2 below reaches "both" but not "second".
  g.HideControl(1, true);
  g.DisableControl(2, true);
  EXPECT_TRUE(second->IsHidden() && both->IsHidden());
  EXPECT_FALSE(first->IsHidden() || third->IsHidden());
  EXPECT_TRUE(both->IsDisabled());
  EXPECT_FALSE(second->IsDisabled());

  g.AssignParamNameToolTips();
  EXPECT_STREQ(first->GetTooltip(), "Cutoff");
  // With parameters 1 and 2 linked, the tooltip is the name of the one listed first.
  EXPECT_STREQ(both->GetTooltip(), "Mode");
  EXPECT_STREQ(third->GetTooltip(), "");
}

TEST(GraphicsTest, PassesVisitTheListThenTheSpecialControlsInOrder)
{
  RigDelegate delegate;
  SpecialGraphics g(delegate, 400, 300);
  g.AttachControl(new RecordingControl("a", IRECT()));
  g.AttachBubbleControl(new RecordingControl("bubble1", IRECT()));
  g.AttachSpecialControl(SpecialGraphics::ESpecialControl::PopupMenu, new RecordingControl("menu", IRECT()));
  g.AttachCornerResizer(new RecordingControl("resizer", IRECT()), EUIResizerMode::Size, true);
  // A second corner resizer is deleted; the first keeps its mode.
  g.AttachCornerResizer(new RecordingControl("resizer2", IRECT()), EUIResizerMode::Scale, false);
  g.AttachSpecialControl(SpecialGraphics::ESpecialControl::TextEntry, new RecordingControl("entry", IRECT()));
  g.AttachSpecialControl(SpecialGraphics::ESpecialControl::PerfDisplay, new RecordingControl("fps", IRECT()));
  g.AttachControl(new RecordingControl("b", IRECT()));
  g.AttachBubbleControl(new RecordingControl("bubble2", IRECT()));

  // The expected order differs from the order of attaching: the ordinary list comes first, then
  // the four single slots in a fixed sequence, then the bubbles. Only the list and the bubbles
  // keep their attaching order.
  EXPECT_EQ(Names(g), (std::vector<std::string>{"a", "b", "fps", "resizer", "entry", "menu", "bubble1", "bubble2"}));
  EXPECT_EQ(g.GetResizerMode(), EUIResizerMode::Size);
  std::vector<std::string> standard;
  g.ForStandardControlsFunc([&](IControl* c) { standard.push_back(static_cast<RecordingControl*>(c)->Name()); });
  EXPECT_EQ(standard, (std::vector<std::string>{"a", "b"}));

  g.RemovePopupMenuControl();
  g.RemoveTextEntryControl();
  EXPECT_EQ(Names(g), (std::vector<std::string>{"a", "b", "fps", "resizer", "bubble1", "bubble2"}));
  // Clears the special slots and the bubbles along with the ordinary list.
  g.RemoveAllControls();
  EXPECT_TRUE(Names(g).empty());
}

TEST(GraphicsTest, RemovalForgetsEveryReference)
{
  RigDelegate delegate;
  SpecialGraphics g(delegate, 400, 300);
  std::vector<std::string> deleted;
  // Name, tag and starting index agree for each control, but once one is removed the later indices
  // shift down while the tags stay.
  for (int tag = 0; tag < 5; ++tag) g.AttachControl(new TrackedControl(Numbered("c", tag), deleted), tag);
  IControl* c1 = g.GetControl(1);
  g.Capture(0, c1);
  g.Capture(7, g.GetControl(3));
  g.SetMouseOver(c1);
  g.HideMouseCursor(true, true);

  // Starting clean means that the dirty flag checked below can only come from the removal.
  g.SetAllControlsClean();
  g.RemoveControl(c1);
  EXPECT_EQ(deleted, std::vector<std::string>{"c1"});
  EXPECT_EQ(g.GetControlWithTag(1), nullptr);
  // Index 2 is now c3, since c1 has left the list. Touch 7 had captured c3, so removing c1 ended
  // the capture of a control that is still attached.
  EXPECT_FALSE(g.ControlIsCaptured(g.GetControl(2))) << "every pointer's capture ends";
  EXPECT_EQ(g.MouseOver(), nullptr);
  EXPECT_FALSE(g.CursorHidden()) << "the hidden cursor shows again";
  EXPECT_TRUE(g.GetControl(0)->IsDirty());

  struct Case
  {
    const char* what;
    std::function<void()> remove;
    std::vector<std::string> deletedAfter;
  };
  // The cases share one graphics object and run in order, so each expected list includes the
  // earlier deletions. By the last case c0, c2 and c3 remain, and removing from index 1 deletes
  // c3, then c2.
  const Case cases[] = {
      {"an index outside the list", [&] { g.RemoveControl(9); }, {"c1"}},
      {"a tag nobody has", [&] { g.RemoveControlWithTag(42); }, {"c1"}},
      {"a control that is not attached", [&] { g.RemoveControl(static_cast<IControl*>(nullptr)); }, {"c1"}},
      {"by tag", [&] { g.RemoveControlWithTag(4); }, {"c1", "c4"}},
      {"from an index on, the last first", [&] { g.RemoveControls(1); }, {"c1", "c4", "c3", "c2"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    g.SetAllControlsClean();
    c.remove();
    EXPECT_EQ(deleted, c.deletedAfter);
    // This holds even for the first three cases, which delete nothing.
    EXPECT_TRUE(g.GetControl(0)->IsDirty()) << "all controls are redrawn";
  }
  g.RemoveAllControls();
  EXPECT_EQ(deleted.back(), "c0");
  EXPECT_EQ(g.GetControlWithTag(0), nullptr);
}

// A control that removes others (or itself) from its action, as a page switch does.
TEST(GraphicsTest, ControlsRemovedDuringAPassAreSkippedAndDeletedAfterIt)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  std::vector<std::string> deleted;
  auto* remover = new TrackedControl("remover", deleted, 0);
  g.AttachControl(remover);
  for (const char* name : {"a", "b", "c"}) g.AttachControl(new TrackedControl(name, deleted, 0));
  remover->SetActionFunction(
      [&g](IControl* self)
      {
        // Nothing has been removed yet, so the list is remover, a, b, c and index 2 is "b".
        g.RemoveControl(g.GetControl(2)); // "b", not yet visited by the pass in UpdatePeers
        // Deletion has to wait for the end of the pass; otherwise the control would be destroyed
        // while its own function is still running.
        g.RemoveControl(self);
      });

  // Every peer of parameter 0 is walked while the action has not run yet; then a pass over all controls sees the
  // action's removals.
  std::vector<std::string> visited;
  g.ForAllControlsFunc(
      [&](IControl* c)
      {
        visited.push_back(static_cast<RecordingControl*>(c)->Name());
        // Marking the control dirty with true runs its action, so both removals happen inside this
        // outer pass.
        if (c == remover) c->SetDirty(true);
      });
  EXPECT_EQ(visited, (std::vector<std::string>{"remover", "a", "c"}));
  EXPECT_EQ(deleted, (std::vector<std::string>{"b", "remover"})) << "deleted once the pass ended";
  EXPECT_EQ(g.NControls(), 2);

  // Removing everything from inside a frame's pass is safe too.
  g.GetControl(0)->SetAnimation([&g](IControl*) { g.RemoveAllControls(); }, 100);
  EXPECT_FALSE(g.RunFrame());
  EXPECT_EQ(g.NControls(), 0);
  // "b" and "remover" from the first pass, then "a" and "c" from the frame.
  EXPECT_EQ(deleted.size(), 4u);
}

TEST(GraphicsTest, ResizeClampsTheScaleAndAsksForTheWindowSize)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  rig.Attach("c", IRECT(0, 0, 10, 10));

  struct Case
  {
    int w, h;
    float scale;
    float expectedScale;
    RigDelegate::Resize expectedAsk;
  };
  // The scale is clamped before the window size is worked out: 10 becomes 4, so 800 x 600 asks for
  // 3200 x 2400. Each case differs from the state the one before left, so each asks exactly once.
  const Case cases[] = {
      {800, 600, 1.5f, 1.5f, {1200, 900, true}},
      {800, 600, 10.0f, 4.0f, {3200, 2400, true}},
      {800, 600, 0.1f, 0.5f, {400, 300, true}},
      {333, 333, 0.5f, 0.5f, {166, 166, true}}, // 166.5 truncated
  };
  for (const Case& c : cases)
  {
    rig.delegate.mResizes.clear();
    g.Resize(c.w, c.h, c.scale, true);
    EXPECT_FLOAT_EQ(g.GetDrawScale(), c.expectedScale);
    ASSERT_EQ(rig.delegate.mResizes.size(), 1u);
    EXPECT_EQ(rig.delegate.mResizes[0], c.expectedAsk);
  }

  // The current size and scale change nothing at all.
  rig.delegate.mResizes.clear();
  g.SetAllControlsClean();
  // Repeats the last case of the table, whose state is still in force.
  g.Resize(333, 333, 0.5f, true);
  EXPECT_TRUE(rig.delegate.mResizes.empty());
  EXPECT_FALSE(g.GetControl(0)->IsDirty());

  // The larger limit is passed first, and 0.5 still ends at the smaller one, 1. The same request
  // changed nothing just above, so being equal to the old scale must not keep the new limits from
  // applying.
  g.SetScaleConstraints(3.0f, 1.0f);
  g.Resize(333, 333, 0.5f, true);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.0f);
}

TEST(GraphicsTest, ScreenScaleRebuildsTheSurfaceAtTheNewBackingScale)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  rig.Attach("c", IRECT(0, 0, 10, 10));
  g.SetAllControlsClean();
  g.SetScreenScale(2.0f);
  ASSERT_EQ(rig.delegate.mResizes.size(), 1u);
  // The window request stays at 800 x 600: the screen scale adds pixels, not window size.
  EXPECT_EQ(rig.delegate.mResizes[0], (RigDelegate::Resize{800, 600, true}));
  EXPECT_FLOAT_EQ(g.GetBackingPixelScale(), 2.0f);
  EXPECT_EQ(g.Log().back(), "DrawResize 2");
  EXPECT_TRUE(g.GetControl(0)->IsDirty());

  g.Resize(800, 600, 1.5f, false);
  // Backing scale is draw scale times screen scale, here 1.5 x 2.
  EXPECT_FLOAT_EQ(g.GetBackingPixelScale(), 3.0f);
  EXPECT_EQ(g.Log().back(), "DrawResize 3");
}

} // namespace
