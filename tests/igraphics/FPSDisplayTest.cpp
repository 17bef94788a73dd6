// The frame-rate display over a hand-driven clock: shown and removed by the graphics object, fed one frame time
// per drawn frame, and drawing its graph and figures (read from the headless log).
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "IGraphics/Controls/IFPSDisplayControl.h"

namespace igraphics_test
{
namespace
{

IFPSDisplayControl* Display(IGraphics& g)
{
  return dynamic_cast<IFPSDisplayControl*>(g.GetPerfDisplay());
}

// The texts drawn in the last frame, in order.
std::vector<std::string> Texts(const IGraphicsHeadless& g)
{
  std::vector<std::string> texts;
  for (const std::string& line : g.Log())
    if (line.rfind("DoDrawText ", 0) == 0)
    {
      // "DoDrawText <text> L T R B": the text is what precedes the last four numbers.
      std::string rest = line.substr(11);
      for (int i = 0; i < 4; ++i) rest.erase(rest.rfind(' '));
      texts.push_back(rest);
    }
  return texts;
}

// The y of every graph point of the last frame: the line runs from the graph area's bottom left, (12, 58) for
// the default panel (10, 10, 210, 60).
std::vector<float> GraphYs(const IGraphicsHeadless& g)
{
  std::vector<float> ys;
  bool inGraph = false;
  for (const std::string& line : g.Log())
  {
    if (line == "PathMoveTo 12 58")
      inGraph = true;
    else if (inGraph && line.rfind("PathLineTo ", 0) == 0)
      ys.push_back(std::strtof(line.substr(line.rfind(' ')).c_str(), nullptr));
    else if (inGraph)
      break;
  }
  return ys;
}

// Frames at a steady period until the ring is full of it.
void RunSteady(HeadlessRig& rig, double seconds)
{
  for (int i = 0; i < IFPSDisplayControl::kNumFrameTimes; ++i)
  {
    rig.clock.Advance(seconds);
    rig.graphics.ClearLog();
    ASSERT_TRUE(rig.graphics.RunFrame()); // the display alone keeps the editor drawing
  }
}

TEST(FPSDisplay, ShownOnceAtItsDefaultPlaceAndRemoved)
{
  HeadlessRig rig;
  auto* over = rig.Attach("knob", IRECT(300, 300, 340, 340));
  ShowFPSDisplay(rig.graphics, true);
  IFPSDisplayControl* display = Display(rig.graphics);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetRECT(), IRECT(10, 10, 210, 60));
  EXPECT_STREQ(display->GetLabelString(), "Frame Time");
  EXPECT_EQ(display->GetUI(), &rig.graphics);
  ShowFPSDisplay(rig.graphics, true);
  EXPECT_EQ(Display(rig.graphics), display);
  EXPECT_EQ(rig.graphics.NControls(), 1); // not in the control list

  rig.graphics.OnMouseOver(320, 320, IMouseMod());
  ShowFPSDisplay(rig.graphics, false);
  EXPECT_EQ(rig.graphics.GetPerfDisplay(), nullptr);
  EXPECT_EQ(rig.graphics.GetMouseOver(), nullptr);
  EXPECT_EQ(rig.graphics.GetMouseOverIdx(), -1);
  EXPECT_NE(rig.graphics.GetControl(0), nullptr);
  (void)over;
}

TEST(FPSDisplay, AnEmptyRingGraphsAtTheTopAndShowsAnInfiniteRate)
{
  HeadlessRig rig;
  ShowFPSDisplay(rig.graphics, true);
  rig.graphics.ClearLog();
  rig.graphics.RunFrame(); // at time 0: the frame time recorded is 0
  const std::vector<float> ys = GraphYs(rig.graphics);
  ASSERT_EQ(ys.size(), 101u);                                       // 100 points and the closing corner
  for (int i = 0; i < 100; ++i) EXPECT_FLOAT_EQ(ys[i], 12.0f) << i; // the graph area's top (panel top + 2)
  EXPECT_EQ(Texts(rig.graphics), (std::vector<std::string>{"Headless", "Frame Time", "inf FPS", "0.00 ms"}));
}

TEST(FPSDisplay, EveryFrameRecordsItsTimeAndClicksCycleTheFigures)
{
  HeadlessRig rig;
  ShowFPSDisplay(rig.graphics, true);
  RunSteady(rig, 1.0 / 60.0);
  IFPSDisplayControl* display = Display(rig.graphics);
  for (int i = 0; i < IFPSDisplayControl::kNumFrameTimes; ++i)
    EXPECT_NEAR(display->GetFrameTime(i), 1.0 / 60.0, 1e-6) << i;
  EXPECT_EQ(Texts(rig.graphics), (std::vector<std::string>{"Headless", "Frame Time", "60.00 FPS", "16.67 ms"}));

  // Half-second frames: the three styles, by clicks on the display, and the graph's height in each (area 46
  // points high from y 12: 2 of 80 FPS, 20 ms capped at 20, 0.5 of 100).
  RunSteady(rig, 0.5);
  struct Case
  {
    IFPSDisplayControl::EStyle style;
    std::vector<std::string> figures;
    float graphY;
  };
  const Case cases[] = {
      {IFPSDisplayControl::kMilliseconds, {"500.00 ms"}, 12.0f},
      {IFPSDisplayControl::kPercentage, {"0.5 %"}, 58.0f - 0.005f * 46.0f},
      {IFPSDisplayControl::kFPS, {"2.00 FPS", "500.00 ms"}, 58.0f - 2.0f / 80.0f * 46.0f},
  };
  for (const Case& c : cases)
  {
    IMouseInfo click;
    click.x = 100;
    click.y = 30;
    click.ms = IMouseMod(true);
    rig.graphics.OnMouseDown({click});
    rig.graphics.OnMouseUp({click});
    EXPECT_EQ(display->GetDisplayStyle(), c.style);
    rig.clock.Advance(0.5);
    rig.graphics.ClearLog();
    rig.graphics.RunFrame();
    std::vector<std::string> expected{"Headless", "Frame Time"};
    expected.insert(expected.end(), c.figures.begin(), c.figures.end());
    EXPECT_EQ(Texts(rig.graphics), expected) << c.style;
    const std::vector<float> ys = GraphYs(rig.graphics);
    ASSERT_EQ(ys.size(), 101u);
    EXPECT_NEAR(ys[50], c.graphY, 1e-3) << c.style;
  }
}

TEST(FPSDisplay, NothingIsMeasuredWithoutTheDisplay)
{
  HeadlessRig rig;
  rig.Attach("a", IRECT(0, 0, 10, 10));
  rig.clock.Advance(1.0);
  rig.graphics.RunFrame();
  EXPECT_EQ(rig.graphics.GetLastFrameSeconds(), 0.0f);
  // Shown later, the first frame spans the whole time since the clock's start, the last time recorded.
  ShowFPSDisplay(rig.graphics, true);
  rig.clock.Advance(0.25);
  rig.graphics.RunFrame();
  EXPECT_FLOAT_EQ(rig.graphics.GetLastFrameSeconds(), 1.25f);
  EXPECT_FLOAT_EQ(Display(rig.graphics)->GetFrameTime(Display(rig.graphics)->GetNewestIndex()), 1.25f);
}

} // namespace
} // namespace igraphics_test
