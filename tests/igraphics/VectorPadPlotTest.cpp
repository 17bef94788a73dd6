// The vector XY pad, plot, group frame and colour swatch on an image surface: pad drags as a table and its handle
// by pixels, plotted lines at the range's ends, grid-less and range-less plots, frames around groups, and swatch
// colours chosen through the prompt service's test responder or a prompt that answers after its swatch is gone.
#include "VectorControlsRig.h"

#include "IGraphics/Controls/IVPadPlotControls.h"
#include "IGraphics/IGraphics.h"

namespace vector_controls_test
{
namespace
{

const IColor kBlue(255, 0, 0, 200);
const IColor kGreen(255, 0, 160, 0);
const IColor kRed(255, 200, 0, 0);
const IColor kLightGrey = Grey(220);

// No frame, shadow, label or value: the widget is the whole control. Handles blue, grids and crosses light grey.
IVStyle FlatStyle()
{
  IVStyle style;
  style.drawFrame = style.drawShadows = false;
  style.showLabel = style.showValue = false;
  style.colorSpec.SetColor(kBG, COLOR_WHITE);
  style.colorSpec.SetColor(kFG, kBlue);
  style.colorSpec.SetColor(kPR, kBlue);
  style.colorSpec.SetColor(kSH, kLightGrey);
  style.colorSpec.SetColor(kFR, kGreen);
  return style;
}

// --- XY pad ---

TEST(VectorXYPad, PressAndDragSetBothValuesInsideTheControl)
{
  struct Case
  {
    const char* what;
    float pressX, pressY, dragX, dragY;
    double x, y;
  };
  // The pad covers (40, 40)-(140, 140).
  const Case cases[] = {
      {"top left corner pressed", 40, 40, 40, 40, 0.0, 1.0},
      {"dragged to the bottom left", 90, 90, 40, 140, 0.0, 0.0},
      {"centre", 90, 90, 90, 90, 0.5, 0.5},
      {"dragged to the top right", 90, 90, 140, 40, 1.0, 1.0},
      {"dragged far outside, down left", 90, 90, -50, 300, 0.0, 0.0},
      {"dragged far outside, up right", 90, 90, 500, -100, 1.0, 1.0},
      {"dragged along the top", 90, 90, 65, 0, 0.25, 1.0},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* pad = rig.Attach(new IVXYPadControl(IRECT(40, 40, 140, 140), {kLevel, kSteps}, "", FlatStyle()));
    rig.Press(c.pressX, c.pressY);
    rig.Drag(c.dragX, c.dragY, c.dragX - c.pressX, c.dragY - c.pressY);
    rig.Release(c.dragX, c.dragY);
    EXPECT_NEAR(pad->GetValue(0), c.x, 1e-6) << c.what;
    EXPECT_NEAR(pad->GetValue(1), c.y, 1e-6) << c.what;
    EXPECT_NEAR(rig.delegate.GetParam(kLevel)->GetNormalized(), c.x, 1e-3) << c.what;
    EXPECT_GE(rig.delegate.SentCount(kSteps), 2) << c.what << ": press, drag and release send";
  }
}

TEST(VectorXYPad, HandleSitsOneRadiusInsideOrIsClippedAtTheEdge)
{
  VRig rig;
  auto* inside = rig.Attach(new IVXYPadControl(
      IRECT(20, 40, 100, 120), {IControl::kNoParameter, IControl::kNoParameter}, "", FlatStyle(), 10.0f, false, true));
  auto* clipped = rig.Attach(new IVXYPadControl(
      IRECT(140, 40, 220, 120), {IControl::kNoParameter, IControl::kNoParameter}, "", FlatStyle(), 10.0f, true, false));
  rig.Draw();
  // Values 0, 0: the unclipped handle's centre lies one radius in from the bottom-left corner.
  EXPECT_EQ(inside->GetHandleBounds(), IRECT(20, 100, 40, 120));
  EXPECT_TRUE(Near(rig.Pixel(30, 110), kBlue, 10)) << Str(rig.Pixel(30, 110));
  // The cross runs through the middle of the pad.
  EXPECT_TRUE(Near(rig.Pixel(60, 60), kLightGrey, 20)) << Str(rig.Pixel(60, 60));
  EXPECT_TRUE(Near(rig.Pixel(80, 80), kLightGrey, 20)) << Str(rig.Pixel(80, 80));
  EXPECT_TRUE(Near(rig.Pixel(70, 70), COLOR_WHITE, 10));

  // The clipped handle is centred on the corner and only its quarter inside the pad is drawn.
  EXPECT_EQ(clipped->GetHandleBounds(), IRECT(130, 110, 150, 130));
  EXPECT_TRUE(Near(rig.Pixel(143, 117), kBlue, 10)) << Str(rig.Pixel(143, 117));
  EXPECT_EQ(CountNear(rig, IRECT(125, 105, 139, 135), kBlue, 60), 0);
  EXPECT_EQ(CountNear(rig, IRECT(125, 121, 155, 135), kBlue, 60), 0);
  EXPECT_TRUE(Near(rig.Pixel(180, 80), COLOR_WHITE, 10)) << "no cross";
}

// --- Plot ---

// A plot whose grid settings a subclass may change.
class GridPlot : public IVPlotControl
{
public:
  using IVPlotControl::IVPlotControl;
  void SetDivisions(int h, int v)
  {
    mHorizontalDivisions = h;
    mVerticalDivisions = v;
  }
};

TEST(VectorPlot, TwoPointsSampleTheEndsAndTheRangeFillsThePlotArea)
{
  // Over (20, 20)-(220, 140): ten rows of 10 between a free row above and below, so the plot area is y 30..130.
  struct Case
  {
    const char* what;
    double value;
    float lineY;
  };
  const Case cases[] = {
      {"minimum on the bottom", -1.0, 129}, {"maximum on the top", 1.0, 30}, {"middle of the range", 0.0, 80}};
  for (const Case& c : cases)
  {
    VRig rig;
    std::vector<double> xs;
    auto* plot = rig.Attach(new IVPlotControl(IRECT(20, 20, 220, 140),
                                              {{kRed,
                                                [&](double x)
                                                {
                                                  xs.push_back(x);
                                                  return c.value;
                                                }}},
                                              2, "", FlatStyle(), -1.0f, 1.0f));
    rig.Draw();
    EXPECT_EQ(xs, (std::vector<double>{0.0, 1.0})) << c.what;
    EXPECT_EQ(plot->GetPlotBounds(), IRECT(20, 30, 220, 130)) << c.what;
    EXPECT_TRUE(Near(rig.Pixel(125, c.lineY), kRed, 60)) << c.what << ": " << Str(rig.Pixel(125, c.lineY));
    EXPECT_EQ(CountNear(rig, IRECT(20, 20, 220, 140), kRed, 60),
              CountNear(rig, IRECT(20, c.lineY - 2, 220, c.lineY + 3), kRed, 60))
        << c.what << ": only the one line";
    // Grid lines every 20 points across and 10 down.
    EXPECT_TRUE(Near(rig.Pixel(40, 35), kLightGrey, 20)) << c.what << ": " << Str(rig.Pixel(40, 35));
    EXPECT_TRUE(Near(rig.Pixel(50, 35), COLOR_WHITE, 10)) << c.what;
  }
}

TEST(VectorPlot, NoDivisionsOrAnEmptyRangeDivideByNothing)
{
  struct Case
  {
    const char* what;
    int hDiv, vDiv;
    float min, max;
    IRECT plotArea;
    float lineY;
  };
  const Case cases[] = {
      {"no divisions: no grid, the whole widget", 0, 0, -1.0f, 1.0f, IRECT(20, 20, 220, 140), 80},
      {"negative divisions", -2, -2, -1.0f, 1.0f, IRECT(20, 20, 220, 140), 80},
      {"empty range: along the middle", 10, 10, 0.5f, 0.5f, IRECT(20, 30, 220, 130), 80},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    auto* plot = rig.Attach(
        new GridPlot(IRECT(20, 20, 220, 140), {{kRed, [](double) { return 0.0; }}}, 16, "", FlatStyle(), c.min, c.max));
    plot->SetDivisions(c.hDiv, c.vDiv);
    rig.Draw();
    EXPECT_EQ(plot->GetPlotBounds(), c.plotArea) << c.what;
    for (float p : plot->GetPoints()) EXPECT_TRUE(std::isfinite(p)) << c.what;
    EXPECT_TRUE(Near(rig.Pixel(120, c.lineY), kRed, 60)) << c.what << ": " << Str(rig.Pixel(120, c.lineY));
    if (c.hDiv <= 0)
    {
      EXPECT_EQ(CountNear(rig, IRECT(20, 20, 220, 70), kLightGrey, 20), 0) << c.what << ": no grid";
    }
  }
}

TEST(VectorPlot, LayerSamplesOnceUntilAFunctionIsAdded)
{
  VRig rig;
  int calls = 0;
  auto* plot = rig.Attach(new IVPlotControl(IRECT(20, 20, 220, 140),
                                            {{kRed,
                                              [&](double)
                                              {
                                                ++calls;
                                                return 0.0;
                                              }}},
                                            8, "", FlatStyle(), -1.0f, 1.0f, true));
  rig.Draw();
  EXPECT_EQ(calls, 8);
  rig.Draw();
  EXPECT_EQ(calls, 8) << "the layer is drawn as it is";
  EXPECT_TRUE(Near(rig.Pixel(120, 80), kRed, 60)) << Str(rig.Pixel(120, 80));
  plot->AddPlotFunc(kBlue, [](double) { return 1.0; });
  rig.Draw();
  EXPECT_EQ(calls, 16);
  EXPECT_TRUE(Near(rig.Pixel(120, 30), kBlue, 60)) << Str(rig.Pixel(120, 30));
}

// --- Group frame ---

TEST(VectorGroup, FrameFollowsItsGroupGrownByTheMargins)
{
  struct Case
  {
    const char* what;
    std::vector<IRECT> members;
    IRECT frame;
  };
  const Case cases[] = {
      {"two members", {IRECT(40, 60, 80, 100), IRECT(100, 50, 140, 90)}, IRECT(30, 40, 143, 104)},
      {"a member without area is skipped", {IRECT(40, 60, 80, 100), IRECT()}, IRECT(30, 50, 83, 104)},
      {"no members: the margins around nothing", {}, IRECT(-10, -10, 3, 4)},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    for (const IRECT& r : c.members) rig.g.AttachControl(new IVXYPadControl(r, {}), -1, "osc");
    rig.g.AttachControl(new IVXYPadControl(IRECT(150, 150, 160, 160), {}), -1, "env");
    auto* frame = rig.Attach(new IVGroupControl("", "osc", 10, 10, 3, 4, FlatStyle()));
    EXPECT_EQ(frame->GetRECT(), c.frame) << c.what;
    EXPECT_TRUE(frame->GetIgnoreMouse()) << c.what;
  }
}

TEST(VectorGroup, TopEdgeIsOpenWhereTheLabelSits)
{
  VRig rig;
  IVStyle style = FlatStyle();
  style.showLabel = true;
  style.frameThickness = 2.0f;
  style.labelText.size = 16.0f;
  style.labelText.align = ETextAlignH::Left;
  auto* labelled = rig.Attach(new IVGroupControl(IRECT(20, 20, 240, 90), "Osc", 10.0f, style));
  auto* plain = rig.Attach(new IVGroupControl(IRECT(20, 110, 240, 190), "", 10.0f, style));
  rig.Draw();

  // Without a label the frame closes over the top, through its middle too.
  const IRECT pw = plain->GetWidgetBounds();
  const float top = pw.T + 1;
  EXPECT_TRUE(Near(rig.Pixel(130, top), kGreen, 40)) << Str(rig.Pixel(130, top));
  EXPECT_TRUE(Near(rig.Pixel(60, top), kGreen, 40));
  EXPECT_TRUE(Near(rig.Pixel(21, 150), kGreen, 40)) << Str(rig.Pixel(21, 150));
  EXPECT_TRUE(Near(rig.Pixel(130, pw.B - 1), kGreen, 40)) << Str(rig.Pixel(130, pw.B - 1));

  // With one, the top edge runs through the label's middle and stops a gap short of it on both sides.
  const IRECT lb = labelled->GetLabelBounds();
  const IRECT lw = labelled->GetWidgetBounds();
  EXPECT_NEAR(lw.T + 1, lb.MH(), 0.01);
  EXPECT_FLOAT_EQ(lb.L, 20 + 2 + 10);
  EXPECT_TRUE(Near(rig.Pixel(lb.L - 3, lw.T + 1), kGreen, 40)) << Str(rig.Pixel(lb.L - 3, lw.T + 1));
  EXPECT_TRUE(Near(rig.Pixel(lb.L + 3, lw.T + 1), COLOR_WHITE, 10)) << Str(rig.Pixel(lb.L + 3, lw.T + 1));
  EXPECT_TRUE(Near(rig.Pixel(lb.R - 3, lw.T + 1), COLOR_WHITE, 10)) << Str(rig.Pixel(lb.R - 3, lw.T + 1));
  EXPECT_TRUE(Near(rig.Pixel(lb.R + 3, lw.T + 1), kGreen, 40)) << Str(rig.Pixel(lb.R + 3, lw.T + 1));
  EXPECT_GT(rig.Ink(lb), 10) << "the label";
}

// --- Colour swatch ---

TEST(VectorColorSwatch, ClickedCellTakesTheChosenColour)
{
  struct Case
  {
    const char* what;
    float x, y;
    bool answered; // the responder picks a colour rather than cancelling
    int prompts;
    int changedCell; // -1: none
  };
  // A row of three cells over (20, 20)-(170, 60): cells of 50 less 2 on each side.
  const Case cases[] = {
      {"middle cell, colour chosen", 95, 40, true, 1, 1},
      {"first cell, cancelled", 45, 40, false, 1, -1},
      {"between two cells", 70, 40, true, 0, -1},
      {"outside every cell", 95, 21, true, 0, -1},
  };
  for (const Case& c : cases)
  {
    VRig rig;
    std::vector<std::pair<int, IColor>> changes;
    auto* swatch = rig.Attach(new IVColorSwatchControl(
        IRECT(20, 20, 170, 60), "", [&](int cell, const IColor& colour) { changes.emplace_back(cell, colour); },
        FlatStyle(), ECellLayout::Row, {kBG, kFG, kSH}));
    if (c.answered) rig.responder.onColor = [](const platform::Rgb&) { return platform::Rgb{1.0, 0.0, 0.0}; };
    ASSERT_EQ(swatch->GetCellBounds(1), IRECT(72, 22, 118, 58));
    rig.Click(c.x, c.y);
    ASSERT_EQ(static_cast<int>(rig.responder.colors.size()), c.prompts) << c.what;
    if (c.prompts > 0)
    {
      // The prompt starts from the cell's colour.
      const IColor shown = c.x < 70 ? COLOR_WHITE : kBlue;
      EXPECT_NEAR(rig.responder.colors[0].b, shown.B / 255.0, 1e-9) << c.what;
      EXPECT_NEAR(rig.responder.colors[0].r, shown.R / 255.0, 1e-9) << c.what;
    }
    if (c.changedCell < 0)
    {
      EXPECT_TRUE(changes.empty()) << c.what;
      EXPECT_EQ(swatch->GetStyle().colorSpec, FlatStyle().colorSpec) << c.what;
      continue;
    }
    ASSERT_EQ(changes.size(), 1u) << c.what;
    EXPECT_EQ(changes[0].first, c.changedCell) << c.what;
    EXPECT_EQ(changes[0].second, IColor(255, 255, 0, 0)) << c.what;
    EXPECT_EQ(swatch->GetRoleColor(kFG), IColor(255, 255, 0, 0)) << c.what;
    rig.Draw();
    EXPECT_TRUE(Near(rig.Pixel(95, 40), IColor(255, 255, 0, 0), 10)) << c.what << ": " << Str(rig.Pixel(95, 40));
  }
}

TEST(VectorColorSwatch, CellsBeyondTheGridAndUnlabelledCells)
{
  VRig rig;
  IVStyle style = FlatStyle();
  style.valueText.size = 14.0f;
  style.colorSpec.SetColor(kX1, kRed);
  // Ten cells in a 3 x 3 grid over (20, 20)-(200, 170); the tenth covers the whole widget.
  auto* grid = rig.Attach(new IVColorSwatchControl(IRECT(20, 20, 200, 170), "", nullptr, style, ECellLayout::Grid,
                                                   {kBG, kFG, kPR, kFR, kHL, kSH, kX1, kX2, kX3, kX1}, {"Bg"}));
  EXPECT_EQ(grid->GetCellBounds(4), IRECT(82, 72, 138, 118));
  EXPECT_EQ(grid->GetCellBounds(9), IRECT(22, 22, 198, 168));
  rig.Draw();
  // The tenth cell, drawn last, covers the others in its colour.
  EXPECT_TRUE(Near(rig.Pixel(110, 95), kRed, 10)) << Str(rig.Pixel(110, 95));
  EXPECT_TRUE(Near(rig.Pixel(30, 30), kRed, 10)) << Str(rig.Pixel(30, 30));

  VRig rig2;
  auto* column = rig2.Attach(
      new IVColorSwatchControl(IRECT(20, 20, 200, 100), "", nullptr, style, ECellLayout::Column, {kFG, kX1}, {"Fg"}));
  rig2.Draw();
  const IRECT labelled = column->GetCellBounds(0), bare = column->GetCellBounds(1);
  // The labelled cell: a swatch in its right-hand quarter and the text on the left; the bare one a full swatch.
  EXPECT_TRUE(Near(rig2.Pixel(labelled.R - 5, labelled.MH()), kBlue, 10));
  EXPECT_EQ(
      CountNear(rig2, IRECT(labelled.L, labelled.T, labelled.R - 0.25f * labelled.W() - 1, labelled.B), kBlue, 10), 0);
  EXPECT_GT(rig2.Ink(IRECT(labelled.L, labelled.T, labelled.L + 0.7f * labelled.W(), labelled.B)), 5);
  EXPECT_TRUE(Near(rig2.Pixel(bare.L + 5, bare.MH()), kRed, 10)) << Str(rig2.Pixel(bare.L + 5, bare.MH()));

  // Hovering a cell gives it the lighter outline.
  rig2.g.OnMouseOver(bare.MW(), bare.MH(), IMouseMod());
  EXPECT_EQ(column->GetMouseOverCell(), 1);
  rig2.g.OnMouseOut();
  EXPECT_EQ(column->GetMouseOverCell(), -1);
}

// A surface whose colour prompt stays open after the click, as a colour panel does, and reports when told.
class PanelSurface : public IGraphicsSurface
{
public:
  using IGraphicsSurface::IGraphicsSurface;
  bool PromptForColor(IColor&, const char*, IColorPickerHandlerFunc func) override
  {
    mReport = std::move(func);
    return true;
  }
  IColorPickerHandlerFunc mReport;
};

TEST(VectorColorSwatch, ColoursReportedLaterApplyUntilTheSwatchIsRemoved)
{
  VDelegate delegate;
  PanelSurface g(delegate, 200, 100);
  int changes = 0;
  auto* swatch = static_cast<IVColorSwatchControl*>(g.AttachControl(new IVColorSwatchControl(
      IRECT(0, 0, 90, 30), "", [&](int, const IColor&) { ++changes; }, FlatStyle(), ECellLayout::Row, {kFG, kPR})));
  g.OnMouseDown({IMouseInfo{60, 15, 0, 0, IMouseMod(true)}});
  g.OnMouseUp({IMouseInfo{60, 15, 0, 0, IMouseMod(true)}});
  ASSERT_TRUE(g.mReport);
  EXPECT_EQ(changes, 0);

  g.mReport(kRed);
  EXPECT_EQ(swatch->GetRoleColor(kPR), kRed);
  g.mReport(kGreen);
  EXPECT_EQ(swatch->GetRoleColor(kPR), kGreen);
  EXPECT_EQ(changes, 2);

  g.RemoveControl(swatch);
  g.mReport(kBlue); // dropped: the swatch is gone
  EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace vector_controls_test
