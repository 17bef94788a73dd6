// The vector track controls and range slider on an image surface: which track a point hits, stepped and
// continuous fills by pixels, and range-slider drags as tables of the values they leave.
#include "VectorControlsRig.h"

#include "IGraphics/Controls/IVTrackControls.h"

namespace vector_controls_test
{
namespace
{

const IColor kBlue(255, 0, 0, 200);
const IColor kGreen(255, 0, 160, 0);
const IColor kRed(255, 200, 0, 0);

// No frame, shadow, label or value: the widget is the whole control. Fills blue, peaks red, spans green.
IVStyle FlatStyle()
{
  IVStyle style;
  style.drawFrame = style.drawShadows = false;
  style.showLabel = style.showValue = false;
  style.colorSpec.SetColor(kBG, COLOR_WHITE);
  style.colorSpec.SetColor(kFG, kBlue);
  style.colorSpec.SetColor(kFR, kRed);
  style.colorSpec.SetColor(kX1, kGreen);
  return style;
}

// The base drawn plainly, with its subclass-only settings open to the test.
class Tracks : public IVTrackControlBase
{
public:
  using IVTrackControlBase::IVTrackControlBase;
  void Draw(IGraphics& g) override
  {
    DrawBackground(g, mRect);
    DrawWidget(g);
  }
  void SetZeroValueStep(bool has) { mZeroValueStepHasBounds = has; }
  void SetBaseValue(double base) { mBaseValue = base; }
};

TEST(VectorTracks, PointsHitTheTrackWithTheirLeftAndTopEdges)
{
  VRig rig;
  auto* two = rig.Attach(new Tracks(IRECT(20, 20, 120, 120), "", FlatStyle(), {kLevel, IControl::kNoParameter}));
  auto* none = rig.Attach(new Tracks(IRECT(140, 20, 240, 120), "", FlatStyle(), {}));
  ASSERT_EQ(two->NTracks(), 2);
  EXPECT_EQ(two->GetParamIdx(0), kLevel);
  EXPECT_EQ(two->GetParamIdx(1), IControl::kNoParameter);
  const struct
  {
    float x, y;
    int track;
  } cases[] = {{20, 20, 0},   {69.9f, 119.9f, 0}, {70, 50, 1}, {119.9f, 119.9f, 1},
               {120, 50, -1}, {50, 120, -1},      {10, 50, -1}};
  for (const auto& c : cases) EXPECT_EQ(two->GetValIdxForPos(c.x, c.y), c.track) << c.x << ", " << c.y;

  // Without parameters there are no tracks: nothing is hit and only the background is drawn.
  EXPECT_EQ(none->NTracks(), 0);
  for (const auto& c : cases) EXPECT_EQ(none->GetValIdxForPos(c.x + 120, c.y), -1);
  rig.Draw();
  EXPECT_EQ(rig.Ink(IRECT(140, 20, 240, 120), 250), 0);
}

TEST(VectorTracks, StepsLightOneCellAndContinuousFillsEndInAPeak)
{
  // One track over (20, 20)-(60, 120) vertical or (20, 20)-(120, 60) horizontal; 4 steps and the zero step make
  // five 20-point cells (four of 25 without the zero
  // step), cell 0 at the bottom or on the right.
  struct Case
  {
    const char* what;
    EDirection dir;
    int steps;
    bool zeroStep;
    double value;
    int litCell; // -1: none
  };
  const Case cases[] = {
      {"zero lights the zero cell", EDirection::Vertical, 4, true, 0.0, 0},
      {"zero without a zero cell draws nothing", EDirection::Vertical, 4, false, 0.0, -1},
      {"half way", EDirection::Vertical, 4, true, 0.5, 2},
      {"on a boundary: the lower cell", EDirection::Vertical, 4, false, 0.5, 1},
      {"full", EDirection::Vertical, 4, true, 1.0, 4},
      {"horizontal, on a boundary: the right-hand cell", EDirection::Horizontal, 4, false, 0.5, 1},
      {"horizontal, inside a cell", EDirection::Horizontal, 4, true, 0.7, 1},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    const IRECT bounds = c.dir == EDirection::Vertical ? IRECT(20, 20, 60, 120) : IRECT(20, 20, 120, 60);
    auto* tracks = rig.Attach(new Tracks(bounds, "", FlatStyle(), {IControl::kNoParameter}, c.steps, c.dir));
    tracks->SetZeroValueStep(c.zeroStep);
    tracks->OnResize();
    tracks->SetValue(c.value);
    rig.Draw();
    const auto& cells = tracks->GetStepBounds();
    ASSERT_EQ(static_cast<int>(cells.size()), c.zeroStep ? c.steps + 1 : c.steps) << c.what;
    for (int k = 0; k < static_cast<int>(cells.size()); ++k)
    {
      const IColor want = k == c.litCell ? kBlue : COLOR_WHITE;
      const IColor got = rig.Pixel(cells[k].MW(), cells[k].MH());
      EXPECT_TRUE(Near(got, want, 10)) << c.what << ", cell " << k << ": " << Str(got);
    }
    if (c.litCell >= 0 && c.zeroStep)
    {
      EXPECT_EQ(cells[0], c.dir == EDirection::Vertical ? IRECT(20, 100, 60, 120) : IRECT(100, 20, 120, 60));
    }
    EXPECT_EQ(CountNear(rig, bounds, kRed), 0) << c.what << ": no peak with steps";
  }

  // Continuous: the fill runs from the zero end to the value and its last point is the peak.
  VRig rig;
  auto* v = rig.Attach(new Tracks(IRECT(20, 20, 60, 120), "", FlatStyle(), {IControl::kNoParameter}));
  auto* h = rig.Attach(
      new Tracks(IRECT(100, 20, 200, 60), "", FlatStyle(), {IControl::kNoParameter}, 0, EDirection::Horizontal));
  v->SetValue(0.5);
  h->SetValue(0.5);
  rig.Draw();
  EXPECT_TRUE(Near(rig.Pixel(40, 69), COLOR_WHITE, 10));
  EXPECT_TRUE(Near(rig.Pixel(40, 70), kRed, 10)) << Str(rig.Pixel(40, 70));
  EXPECT_TRUE(Near(rig.Pixel(40, 71), kBlue, 10));
  EXPECT_TRUE(Near(rig.Pixel(40, 119), kBlue, 10));
  EXPECT_TRUE(Near(rig.Pixel(100, 40), kBlue, 10));
  EXPECT_TRUE(Near(rig.Pixel(149, 40), kRed, 10)) << Str(rig.Pixel(149, 40));
  EXPECT_TRUE(Near(rig.Pixel(150, 40), COLOR_WHITE, 10));
}

TEST(VectorTracks, BaseValueFillsFromTheBaseWithThePeakAtTheValue)
{
  // One vertical track over y 20..120 with its base at 0.5 (y = 70).
  struct Case
  {
    const char* what;
    double value;
    float fillT, fillB, peakY;
  };
  const Case cases[] = {{"above the base", 0.8, 40, 70, 40}, {"below the base", 0.2, 70, 100, 99}};
  for (const Case& c : cases)
  {
    VRig rig;
    auto* tracks = rig.Attach(new Tracks(IRECT(20, 20, 60, 120), "", FlatStyle(), {IControl::kNoParameter}));
    tracks->SetBaseValue(0.5);
    tracks->SetValue(c.value);
    rig.Draw();
    EXPECT_TRUE(Near(rig.Pixel(40, c.peakY), kRed, 10)) << c.what << ": " << Str(rig.Pixel(40, c.peakY));
    EXPECT_TRUE(Near(rig.Pixel(40, (c.fillT + c.fillB) / 2), kBlue, 10)) << c.what;
    EXPECT_TRUE(Near(rig.Pixel(40, c.fillT - 2), COLOR_WHITE, 10)) << c.what;
    EXPECT_TRUE(Near(rig.Pixel(40, c.fillB + 2), COLOR_WHITE, 10)) << c.what;
  }
}

// A vertical slider over (20, 0)-(80, 200): handles of half-side 8 beside a bar x 48..52, y 8..192; a drag reads
// its value off the whole control, 1 at y = 0 and 0 at y = 200.
TEST(VectorRangeSlider, DragsMoveTheHoveredHandleBetweenItsNeighbours)
{
  struct Case
  {
    const char* what;
    std::vector<double> start;
    float x, y;  // hovered and pressed
    float dragY; // then dragged to
    std::vector<double> end;
  };
  const Case cases[] = {
      {"lower handle stops at the upper one", {0.2, 0.6}, 42, 155, 0, {0.6, 0.6}},
      {"lower handle follows the pointer", {0.2, 0.6}, 42, 155, 140, {0.3, 0.6}},
      {"upper handle stops at the lower one", {0.2, 0.6}, 60, 81, 180, {0.2, 0.2}},
      {"upper handle reaches the top", {0.2, 0.6}, 60, 81, -20, {0.2, 1.0}},
      {"no handle under the pointer", {0.2, 0.6}, 25, 10, 180, {0.2, 0.6}},
      {"one handle moves freely", {0.5}, 42, 100, 300, {0.0}},
      {"one handle to the top", {0.5}, 42, 100, -50, {1.0}},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    std::vector<int> params(c.start.size(), IControl::kNoParameter);
    auto* slider = rig.Attach(new IVRangeSliderControl(IRECT(20, 0, 80, 200), params, "", FlatStyle()));
    for (size_t i = 0; i < c.start.size(); ++i) slider->SetValue(c.start[i], static_cast<int>(i));
    rig.g.OnMouseOver(c.x, c.y, IMouseMod());
    rig.Press(c.x, c.y);
    EXPECT_TRUE(slider->GetDragging()) << c.what;
    rig.Drag(40, c.dragY, 0, c.dragY - c.y);
    for (size_t i = 0; i < c.end.size(); ++i)
      EXPECT_NEAR(slider->GetValue(static_cast<int>(i)), c.end[i], 1e-9) << c.what << ", value " << i;
    rig.Release(40, c.dragY);
    EXPECT_FALSE(slider->GetDragging()) << c.what;
  }
}

TEST(VectorRangeSlider, SpanBetweenHandlesIsFilled)
{
  VRig rig;
  auto* slider = rig.Attach(new IVRangeSliderControl(
      IRECT(20, 0, 80, 200), {IControl::kNoParameter, IControl::kNoParameter}, "", FlatStyle()));
  slider->SetValue(0.2, 0);
  slider->SetValue(0.6, 1);
  rig.Draw();
  // Handle 0 left of the bar at y = 155.2, handle 1 right of it at y = 81.6.
  const IRECT h0 = slider->GetHandleBounds(0);
  EXPECT_FLOAT_EQ(h0.L, 34);
  EXPECT_FLOAT_EQ(h0.R, 50);
  EXPECT_NEAR(h0.MH(), 155.2f, 1e-3);
  EXPECT_TRUE(Near(rig.Pixel(50, 120), kGreen, 10)) << Str(rig.Pixel(50, 120));
  EXPECT_TRUE(Near(rig.Pixel(50, 70), COLOR_WHITE, 10)) << Str(rig.Pixel(50, 70));
  EXPECT_TRUE(Near(rig.Pixel(50, 180), COLOR_WHITE, 10)) << Str(rig.Pixel(50, 180));
  EXPECT_TRUE(Near(rig.Pixel(44, 155), kBlue, 10)) << Str(rig.Pixel(44, 155));
  EXPECT_TRUE(Near(rig.Pixel(58, 81), kBlue, 10)) << Str(rig.Pixel(58, 81));

  // Hovering a handle marks it and the track; leaving clears both.
  rig.g.OnMouseOver(44, 155, IMouseMod());
  EXPECT_EQ(slider->GetMouseOverHandle(), 0);
  rig.g.OnMouseOut();
  EXPECT_EQ(slider->GetMouseOverHandle(), -1);
  EXPECT_EQ(slider->GetMouseOverTrack(), -1);
}

TEST(VectorRangeSlider, NoValuesReadNoTrack)
{
  VRig rig;
  auto* slider = rig.Attach(new IVRangeSliderControl(IRECT(20, 0, 80, 200), {}, "", FlatStyle()));
  EXPECT_EQ(slider->NVals(), 0);
  EXPECT_EQ(slider->GetHandleBounds(0), IRECT());
  rig.Draw();
  rig.g.OnMouseOver(50, 100, IMouseMod());
  rig.Press(50, 100);
  rig.Drag(50, 30, 0, -70);
  rig.Release(50, 30);
  rig.Draw();
  EXPECT_EQ(slider->GetMouseOverHandle(), -1);
  EXPECT_EQ(rig.Ink(IRECT(20, 0, 80, 200), 250), 0);
}

} // namespace
} // namespace vector_controls_test
