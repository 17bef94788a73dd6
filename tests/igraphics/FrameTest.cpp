// Frames on the recording back end: only the controls reaching into a dirty region are drawn, clipped to it;
// regions are padded, pushed inside parents, aligned to device pixels and merged; frame times come from the clock.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

using namespace igraphics_test;

std::set<std::string> AsSet(const std::vector<std::string>& v)
{
  return std::set<std::string>(v.begin(), v.end());
}

// A grid of a hundred controls, 20 x 20 points with gaps of 10: some are marked dirty, frames are drawn, and the
// log shows exactly those redrawn, each once, inside one frame.
TEST(FrameTest, AHundredControlsOnlyTheDirtyOnesAreRedrawn)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  for (int i = 0; i < 100; ++i)
  {
    const float x = 10.0f + 30.0f * (i % 10), y = 10.0f + 30.0f * (i / 10);
    rig.Attach(Numbered("c", i), IRECT(x, y, x + 20, y + 20), -1, i);
  }

  EXPECT_TRUE(g.RunFrame()) << "a new control starts dirty";
  EXPECT_EQ(rig.Drawn().size(), 100u);
  EXPECT_FALSE(g.RunFrame()) << "nothing dirty: nothing drawn";

  const std::vector<std::vector<int>> rounds = {{0}, {3, 47, 99}, {10, 11, 12, 20, 21, 22}, {55, 5}};
  for (const std::vector<int>& dirty : rounds)
  {
    g.ClearLog();
    std::set<std::string> expected;
    for (int tag : dirty)
    {
      g.GetControlWithTag(tag)->SetDirty(false);
      expected.insert(Numbered("c", tag));
    }
    ASSERT_TRUE(g.RunFrame());
    const std::vector<std::string> drawn = rig.Drawn();
    EXPECT_EQ(AsSet(drawn), expected);
    EXPECT_EQ(drawn.size(), expected.size()) << "each drawn once";
    EXPECT_EQ(g.Log().front(), "BeginFrame");
    EXPECT_EQ(g.Log().back(), "EndFrame");
    EXPECT_EQ(std::count(g.Log().begin(), g.Log().end(), "BeginFrame"), 1);
    EXPECT_FALSE(g.RunFrame()) << "cleaned by the frame";
  }
}

TEST(FrameTest, RegionsArePaddedAlignedAndEachControlIsPreparedBeforeItDraws)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  rig.Attach("a", IRECT(10, 10, 20, 20));
  g.SetScreenScale(2.0f);
  g.ClearLog();
  ASSERT_TRUE(g.RunFrame());
  const std::vector<std::string> expected = {
      "BeginFrame", "PathTransformSetMatrix 1 0 0 1 0 0", "PathClear", "SetClipRegion 9 9 21 21", "draw a", "EndFrame"};
  EXPECT_EQ(g.Log(), expected);
}

TEST(FrameTest, OverlappingNeighboursAreRedrawnWhereTheDirtyAreaReaches)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  RecordingControl* background = rig.Attach("background", IRECT(0, 0, 800, 600));
  rig.Attach("under", IRECT(100, 100, 200, 200));
  RecordingControl* over = rig.Attach("over", IRECT(150, 150, 250, 250));
  rig.Attach("far", IRECT(400, 400, 450, 450));
  RecordingControl* hidden = rig.Attach("hidden", IRECT(160, 160, 170, 170));
  hidden->Hide(true);
  background->Hide(true);
  g.RunFrame();

  // over changes: the background, the control under it and over itself redraw, in list order, clipped to over's
  // padded area; far and the hidden one do not.
  g.ClearLog();
  over->SetDirty(false);
  ASSERT_TRUE(g.RunFrame());
  EXPECT_EQ(rig.Drawn(), (std::vector<std::string>{"background", "under", "over"}));
  ASSERT_EQ(g.LastRegions().Size(), 1);
  EXPECT_EQ(g.LastRegions().Get(0), IRECT(149, 149, 251, 251));
}

TEST(FrameTest, OverlappingRegionsAreMergedBeforeDrawing)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  RecordingControl* a = rig.Attach("a", IRECT(0, 0, 100, 20));
  RecordingControl* b = rig.Attach("b", IRECT(50, 0, 150, 20));
  g.RunFrame();
  a->SetDirty(false);
  b->SetDirty(false);
  g.ClearLog();
  ASSERT_TRUE(g.RunFrame());
  // Same top and bottom: one region from a's left edge to b's right edge.
  ASSERT_EQ(g.LastRegions().Size(), 1);
  EXPECT_EQ(g.LastRegions().Get(0), IRECT(-1, -1, 151, 21));
  EXPECT_EQ(rig.Drawn(), (std::vector<std::string>{"a", "b"}));
}

TEST(FrameTest, AChildIsClippedToItsParent)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  RecordingControl* parent = rig.Attach("parent", IRECT(0, 0, 100, 100));
  RecordingControl* child = rig.Attach("child", IRECT(90, 0, 120, 10));
  RecordingControl* orphan = rig.Attach("outside", IRECT(300, 0, 320, 10));
  child->SetParent(parent);
  orphan->SetParent(parent);
  g.RunFrame();

  g.ClearLog();
  child->SetDirty(false);
  orphan->SetDirty(false);
  ASSERT_TRUE(g.RunFrame());
  // The child's region is pushed inside the parent's padded area, keeping its width; the control lying outside
  // its parent draws nowhere.
  EXPECT_EQ(AsSet(rig.Drawn()), (std::set<std::string>{"parent", "child"}));
  EXPECT_TRUE(std::find(g.Log().begin(), g.Log().end(), "SetClipRegion 68 -1 100 11") != g.Log().end());
}

TEST(FrameTest, StrictDrawingDrawsTheUnionAsOneRegion)
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  rig.Attach("background", IRECT(0, 0, 800, 600));
  RecordingControl* a = rig.Attach("a", IRECT(0.75f, 0.75f, 9.25f, 9.25f));
  RecordingControl* b = rig.Attach("b", IRECT(50.75f, 50.75f, 59.25f, 59.25f));
  rig.Attach("between", IRECT(30, 30, 35, 35));
  g.SetStrictDrawing(true);
  g.RunFrame();
  a->SetDirty(false);
  b->SetDirty(false);
  g.ClearLog();
  ASSERT_TRUE(g.RunFrame());
  EXPECT_EQ(rig.Drawn(), (std::vector<std::string>{"background", "a", "b", "between"}));
  EXPECT_TRUE(std::find(g.Log().begin(), g.Log().end(), "SetClipRegion 0 0 60 60") != g.Log().end());
}

TEST(FrameTest, FrameTimesComeFromTheClockWhileAFrameRateDisplayExists)
{
  struct FpsGraphics : IGraphicsHeadless
  {
    using IGraphicsHeadless::AttachSpecialControl;
    using IGraphicsHeadless::ESpecialControl;
    using IGraphicsHeadless::IGraphicsHeadless;
  };
  RigDelegate delegate;
  IManualClock clock;
  FpsGraphics g(delegate, 200, 100);
  g.SetClock(&clock);
  auto* control = g.AttachControl(new RecordingControl("c", IRECT(0, 0, 10, 10)));
  clock.Set(1.0);
  g.RunFrame();
  EXPECT_EQ(g.GetLastFrameSeconds(), 0.0f) << "nothing measured without the display";

  g.AttachSpecialControl(FpsGraphics::ESpecialControl::PerfDisplay,
                         new RecordingControl("fps", IRECT(10, 10, 210, 60)));
  g.RunFrame();
  clock.Advance(0.016);
  control->SetDirty(false);
  g.RunFrame();
  EXPECT_NEAR(g.GetLastFrameSeconds(), 0.016f, 1e-6);
}

} // namespace
