// The vector control base: colour sets, the layout of label, value and widget as a table on the headless graphics
// object (text measured as size/2 points a byte, size points high), the pressable shapes probed by pixels on an
// image surface, and the splash that a click starts.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "IGraphics/Controls/IVectorBase.h"
#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/IControlActions.h"

namespace igraphics_test
{
namespace
{

// The smallest vector control: binds itself and draws nothing of its own.
class VControl : public IControl, public IVectorBase
{
public:
  // The binding is done in the body, when both bases have been constructed. Tests that want no
  // label pass null.
  VControl(const IRECT& bounds, const char* label, const IVStyle& style = DEFAULT_STYLE, bool labelInWidget = false,
           bool valueInWidget = false)
      : IControl(bounds), IVectorBase(style, labelInWidget, valueInWidget)
  {
    BindControl(this, label);
  }
  // Frames add nothing of the control's own, so what the tests find in the log or the pixels comes
  // from the base methods they call.
  void Draw(IGraphics&) override {}
};

::testing::AssertionResult RectNear(const IRECT& a, const IRECT& b)
{
  // Edges such as 43.4 have no exact float value, so equality would be too strict for the computed
  // layout.
  const float tol = 1e-4f;
  if (std::fabs(a.L - b.L) < tol && std::fabs(a.T - b.T) < tol && std::fabs(a.R - b.R) < tol &&
      std::fabs(a.B - b.B) < tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(a) << " is not " << ::testing::PrintToString(b);
}

TEST(VectorStyle, ColourSetFillsTheGivenRolesAndDefaultsTheRest)
{
  const IColor a(255, 1, 2, 3), b(255, 4, 5, 6), c(255, 7, 8, 9);
  const IVColorSpec three{a, b, c};
  EXPECT_EQ(three.GetColor(kBG), a);
  EXPECT_EQ(three.GetColor(kFG), b);
  EXPECT_EQ(three.GetColor(kPR), c);
  // Starts at the first role after the three given, so each later role must hold its default.
  for (int role = kFR; role < kNumVColors; ++role)
    EXPECT_EQ(three.GetColor(EVColor(role)), DEFAULT_COLOR_SPEC.GetColor(EVColor(role))) << role;
  // This alpha is the source of the grey levels in the shape tests: over white, 255 - 60 = 195.
  EXPECT_EQ(DEFAULT_COLOR_SPEC.GetColor(kSH), IColor(60, 0, 0, 0));
  EXPECT_EQ(DEFAULT_COLOR_SPEC.GetColor(kFR), COLOR_DARK_GRAY);

  // Nine given: no default left; a tenth is ignored.
  IVColorSpec all{a, a, a, a, a, a, a, a, a, b};
  // b is the tenth entry and differs from a, so it would show up if it overwrote a role.
  for (int role = 0; role < kNumVColors; ++role) EXPECT_EQ(all.GetColor(EVColor(role)), a) << role;
  EXPECT_EQ(IVColorSpec{}, DEFAULT_COLOR_SPEC);
}

TEST(VectorStyle, SetStyleReplacesTheWholeRecordAndRunsTheHook)
{
  struct Hooked : VControl
  {
    using VControl::VControl;
    // Counts the calls, starting at zero. Construction cannot add to it, because a virtual call
    // made in a base constructor does not reach this override.
    void OnStyleChanged() override { ++calls; }
    int calls = 0;
  } control(IRECT(0, 0, 10, 10), "x");
  IVStyle style;
  style.roundness = 0.5f;
  style.colorSpec.SetColor(kFG, COLOR_RED);
  // The control is not attached here, so changing the style has to work without a graphics object.
  control.SetStyle(style);
  EXPECT_EQ(control.calls, 1);
  EXPECT_EQ(control.GetStyle().roundness, 0.5f);
  EXPECT_EQ(control.GetRoleColor(kFG), COLOR_RED);
}

TEST(VectorLayout, MakeRectsPlacesLabelValueAndWidget)
{
  struct Case
  {
    const char* what;
    std::function<void(IVStyle&)> style;
    const char* label;
    const char* value;
    bool hasHandle, labelInWidget, valueInWidget;
    // Clickable is what MakeRects returns: the bounds less the strip taken by the label. The value
    // strip still belongs to it, but is taken off the widget unless there is a handle.
    IRECT clickable, labelBounds, valueBounds, widget;
  };
  // Labels "abc" at size 20 measure 30 x 20; values "12" at size 10 measure 10 x 10, half-width 6.6.
  auto label20 = [](IVStyle& s) { s.labelText.size = 20; };
  // Hides the label so that the value alone shapes the widget. The text is centred, so its edges
  // are 50 - 6.6 = 43.4 and 50 + 6.6 = 56.6.
  auto value10 = [](ETextAlignV v)
  {
    // The alignment is captured by value because the parameter is gone by the time the returned
    // function runs.
    return [v](IVStyle& s)
    {
      s.showLabel = false;
      s.valueText.size = 10;
      s.valueText.valign = v;
    };
  };
  const IRECT all(0, 0, 100, 100);
  // An empty value text still gets a rectangle of no size, at the middle of the clickable area's
  // bottom edge. With the label on the right that area is 70 wide, so the rectangle sits at x 35
  // and not 50.
  const Case cases[] = {
      {"label on top, no value text", label20, "abc", "", false, false, false, IRECT(0, 20, 100, 100),
       IRECT(35, 0, 65, 20), IRECT(50, 100, 50, 100), IRECT(0, 20, 100, 100)},
      {"label on the right takes its width",
       [&](IVStyle& s)
       {
         label20(s);
         // Sides run clockwise from the top: 0 top, 1 right, 2 bottom, 3 left. At the sides the
         // label costs its width, 30; at the top and bottom its height, 20.
         s.labelSide = 1;
       },
       "abc", "", false, false, false, IRECT(0, 0, 70, 100), IRECT(70, 40, 100, 60), IRECT(35, 100, 35, 100),
       IRECT(0, 0, 70, 100)},
      {"label at the bottom",
       [&](IVStyle& s)
       {
         label20(s);
         s.labelSide = 2;
       },
       "abc", "", false, false, false, IRECT(0, 0, 100, 80), IRECT(35, 80, 65, 100), IRECT(50, 80, 50, 80),
       IRECT(0, 0, 100, 80)},
      {"label on the left",
       [&](IVStyle& s)
       {
         label20(s);
         // The clickable area now runs from 30 to 100, so the empty value rectangle moves to its
         // middle, x 65.
         s.labelSide = 3;
       },
       "abc", "", false, false, false, IRECT(30, 0, 100, 100), IRECT(0, 40, 30, 60), IRECT(65, 100, 65, 100),
       IRECT(30, 0, 100, 100)},
      {"a label under 1 point wide is 1 wide", [](IVStyle& s) { s.labelText.size = 1; }, "a", "", false, false, false,
       IRECT(0, 1, 100, 100), IRECT(49.5f, 0, 50.5f, 1), IRECT(50, 100, 50, 100), IRECT(0, 1, 100, 100)},
      {"a label without height is square", [](IVStyle& s) { s.labelText.size = 0; }, "a", "", false, false, false,
       IRECT(0, 1, 100, 100), IRECT(49.5f, -0.5f, 50.5f, 0.5f), IRECT(50, 100, 50, 100), IRECT(0, 1, 100, 100)},
      {"a hidden label takes no room", [](IVStyle& s) { s.showLabel = false; }, "abc", "", false, false, false, all,
       IRECT(), IRECT(50, 100, 50, 100), all},
      {"value at the bottom", value10(ETextAlignV::Bottom), "", "12", false, false, false, all, IRECT(),
       IRECT(43.4f, 90, 56.6f, 100), IRECT(0, 0, 100, 90)},
      {"value on top", value10(ETextAlignV::Top), "", "12", false, false, false, all, IRECT(),
       IRECT(43.4f, 0, 56.6f, 10), IRECT(0, 10, 100, 100)},
      {"value in the middle leaves the widget whole", value10(ETextAlignV::Middle), "", "12", false, false, false, all,
       IRECT(), IRECT(43.4f, 45, 56.6f, 55), all},
      // Handle: half the frame off every side, the shadow's room off left, right and bottom; over the value strip.
      {"a handle spans the value strip", value10(ETextAlignV::Bottom), "", "12", true, false, false, all, IRECT(),
       IRECT(43.4f, 90, 56.6f, 100), IRECT(3.5f, 0.5f, 96.5f, 96.5f)},
      {"widget fraction scales about the centre",
       [](IVStyle& s)
       {
         // A hidden label and a hidden value get empty rectangles although both texts are set.
         s.showLabel = s.showValue = false;
         // Half of 100 is 50, placed about the centre (50, 50), which gives (25, 25)-(75, 75).
         s.widgetFraction = 0.5f;
       },
       "abc", "12", false, false, false, all, IRECT(), IRECT(), IRECT(25, 25, 75, 75)},
      {"label and value inside the widget", label20, "abc", "12", false, true, true, all, IRECT(0, 0, 100, 100),
       IRECT(0, 0, 100, 100), all},
  };

  for (const Case& c : cases)
  {
    // Each case has its own rig, so no control or style is carried over from the one before.
    HeadlessRig rig;
    IVStyle style;
    c.style(style);
    // AttachControl hands back the base type; the cast is valid because the object was created as
    // a VControl on the same line.
    auto* control = static_cast<VControl*>(
        rig.graphics.AttachControl(new VControl(all, c.label, style, c.labelInWidget, c.valueInWidget)));
    // The value takes part in the layout, so it has to be set before MakeRects. The control is
    // attached by then, which gives the layout a graphics object to measure text with.
    control->SetValueString(c.value);
    // Also stores the label, value and widget rectangles read below, so it has to run before those
    // getters.
    const IRECT clickable = control->MakeRects(all, c.hasHandle);
    EXPECT_TRUE(RectNear(clickable, c.clickable)) << c.what;
    EXPECT_TRUE(RectNear(control->GetLabelBounds(), c.labelBounds)) << c.what << " (label)";
    EXPECT_TRUE(RectNear(control->GetValueBounds(), c.valueBounds)) << c.what << " (value)";
    EXPECT_TRUE(RectNear(control->GetWidgetBounds(), c.widget)) << c.what << " (widget)";
  }
}

TEST(VectorLayout, LabelAndValueDrawOnlyWhereTheyHaveText)
{
  HeadlessRig rig;
  IVStyle style;
  style.labelText.size = 20;
  auto* control = static_cast<VControl*>(rig.graphics.AttachControl(new VControl(IRECT(0, 0, 100, 100), "abc", style)));
  control->SetValueString("7");
  // The drawing calls below use the rectangles stored here.
  control->MakeRects(control->GetRECT());
  rig.graphics.ClearLog();
  control->DrawLabel(rig.graphics);
  control->DrawValue(rig.graphics, false);
  // Each line is cut at the first blank after "DoDrawText ", which is 11 characters long. That
  // leaves the first word of the text and drops the coordinates.
  std::vector<std::string> texts;
  for (const std::string& line : rig.graphics.Log())
    if (line.rfind("DoDrawText", 0) == 0) texts.push_back(line.substr(0, line.find(' ', 11)));
  EXPECT_EQ(texts, (std::vector<std::string>{"DoDrawText abc", "DoDrawText 7"}));

  rig.graphics.ClearLog();
  // MakeRects is not run again, so the old rectangles still have room. The missing text alone has
  // to stop the drawing, for the empty string and for null alike.
  control->SetLabelString("");
  control->SetValueString(nullptr);
  control->DrawLabel(rig.graphics);
  control->DrawValue(rig.graphics, false);
  EXPECT_TRUE(rig.graphics.Log().empty());
}

// --- Pressable shapes on pixels ---

bool Near(const IColor& a, const IColor& b, int tol)
{
  // Alpha is compared too, and a difference equal to the tolerance still passes.
  return std::abs(a.A - b.A) <= tol && std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol &&
         std::abs(a.B - b.B) <= tol;
}

std::string Str(const IColor& c)
{
  return std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}

IColor Grey(int v)
{
  return IColor(255, v, v, v);
}

// Members are set up in the order written: the surface needs the delegate, and the control is
// attached to the surface. Reordering them would use an object before it is built.
struct ShapeTest : ::testing::Test
{
  RigDelegate delegate;
  IGraphicsSurface g{delegate, 100, 80};
  VControl* control = static_cast<VControl*>(g.AttachControl(new VControl(IRECT(0, 0, 100, 80), nullptr)));

  // The tests call the shape functions between the start and the end of a frame, on white, so the
  // expected greys can be worked out from 255.
  void Frame(const std::function<void()>& draw)
  {
    g.StartFrame();
    g.FillRect(COLOR_WHITE, IRECT(0, 0, 100, 80));
    draw();
    g.FinishFrame();
  }
};

struct Probe
{
  int x, y;
  IColor expected;
};

// The greys follow from blending: the shadow at a quarter of alpha 60 is 15, giving 255 - 15 =
// 240, and the highlight turns 200 into 200 * 245 / 255, about 192.
TEST_F(ShapeTest, RectangleLooks)
{
  // Bounds (10, 10, 90, 70) with the default frame and shadow: handle (13.5, 10.5, 86.5, 66.5), its shadow 3
  // points right and down; centre (16.5, 13.5, 83.5, 63.5). Grey levels over white: the shadow (alpha 60) 195,
  // at the disabled blend's quarter weight 240; the highlight (alpha 10) over mid grey 192.
  struct Case
  {
    const char* what;
    bool pressed, mouseOver, disabled, emboss;
    std::vector<Probe> probes;
  };
  // The handle ends at x 86.5 and y 66.5 and its shadow 3 further on, so (88, 40) and (50, 68) are
  // in the shadow alone. In the embossed case (15, 12) and (85, 65) lie between the handle's edge
  // and the centre, on the two sides of the bevel.
  const Case cases[] = {
      {"plain", false, false, false, false, {{50, 40, Grey(200)}, {88, 40, Grey(195)}, {50, 68, Grey(195)}}},
      {"disabled: body dimmed, shadow only faded",
       false,
       false,
       true,
       false,
       {{50, 40, Grey(137)}, {88, 40, Grey(240)}}},
      {"pressed: lit body, no shadow outside", true, false, false, false, {{50, 40, Grey(240)}, {88, 40, Grey(255)}}},
      {"mouse over", false, true, false, false, {{50, 40, Grey(192)}}},
      {"embossed: bevel, inner shadow, centre",
       false,
       false,
       false,
       true,
       {{50, 40, Grey(200)}, {15, 12, Grey(240)}, {85, 65, Grey(184)}}},
  };
  for (const Case& c : cases)
  {
    IVStyle style;
    style.emboss = c.emboss;
    control->SetStyle(style);
    // The disabled state is both set on the control and passed to the drawing call. The control is
    // shared by the cases, so it is set each time, which also clears it again.
    control->SetDisabled(c.disabled);
    IRECT handle;
    Frame([&]
          { handle = control->DrawPressableRectangle(g, IRECT(10, 10, 90, 70), c.pressed, c.mouseOver, c.disabled); });
    // The same in each case: pressing, hovering, disabling and embossing change the look but not
    // the rectangle. Half the frame, 0.5, comes off every side, and 3 more off the left, right and
    // bottom for the shadow.
    EXPECT_EQ(handle, IRECT(13.5f, 10.5f, 86.5f, 66.5f)) << c.what;
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Near(g.Pixel(p.x, p.y), p.expected, 2))
          << c.what << " at " << p.x << "," << p.y << ": " << Str(g.Pixel(p.x, p.y));
  }
}

TEST_F(ShapeTest, CornersFollowRoundnessAndShape)
{
  // No frame or shadow: the handle is the 40 x 20 bounds, so roundness 1 gives radius 10 about (30, 30) and
  // (50, 30). Pixel (22, 22) lies 10.6 from that centre; (22, 37) is its mirror at the bottom.
  IVStyle style;
  style.drawFrame = style.drawShadows = false;
  const IRECT bounds(20, 20, 60, 40);
  struct Case
  {
    const char* what;
    float roundness;
    EVShape shape;
    IColor topLeft, bottomLeft;
  };
  // The radius is the roundness times half the shorter side: 1 * 10 = 10, or 0.5 * 10 = 5. At
  // radius 5 the corner's centre is (25, 25), and the middle of pixel (22, 22) is 3.5 from it, so
  // that pixel is covered.
  const Case cases[] = {
      {"radius 10", 1.0f, EVShape::Rectangle, COLOR_WHITE, COLOR_WHITE},
      {"radius 5 still covers the probes", 0.5f, EVShape::AllRounded, Grey(200), Grey(200)},
      {"top rounded keeps the bottom square", 1.0f, EVShape::TopRounded, COLOR_WHITE, Grey(200)},
  };
  for (const Case& c : cases)
  {
    style.roundness = c.roundness;
    control->SetStyle(style);
    Frame([&] { control->DrawPressableShape(g, c.shape, bounds, false, false, false); });
    EXPECT_TRUE(Near(g.Pixel(22, 22), c.topLeft, 2)) << c.what;
    EXPECT_TRUE(Near(g.Pixel(22, 37), c.bottomLeft, 2)) << c.what;
    // The middle is covered in each case, so a white corner means rounding and not a shape that
    // failed to draw.
    EXPECT_TRUE(Near(g.Pixel(40, 30), Grey(200), 2)) << c.what;
  }
}

// Pressing removes the shadow of both shapes. Disabling treats them differently: the ellipse loses
// its shadow, while the rectangle keeps a faded one.
TEST_F(ShapeTest, ShadowsOfEllipseAndRectangle)
{
  // Ellipse (10, 10, 70, 70): pixel (62, 62) lies 31.8 from its centre, outside it, and 27.6 from the shadow's.
  // Rectangle (10, 10, 50, 50) has its handle to x 46.5; pixel (48, 30) is in its shadow only.
  struct Case
  {
    const char* what;
    EVShape shape;
    IRECT bounds;
    bool pressed, disabled;
    int x, y;
    IColor expected;
  };
  const IRECT disc(10, 10, 70, 70), box(10, 10, 50, 50);
  // The box's handle ends at 50 - 3.5 = 46.5 and its shadow at 49.5, so the rectangle cases probe
  // x 48 between the two.
  const Case cases[] = {
      {"ellipse casts a shadow", EVShape::Ellipse, disc, false, false, 62, 62, Grey(195)},
      {"pressed ellipse casts none", EVShape::Ellipse, disc, true, false, 62, 62, COLOR_WHITE},
      {"disabled ellipse casts none", EVShape::Ellipse, disc, false, true, 62, 62, COLOR_WHITE},
      {"disabled rectangle still does", EVShape::Rectangle, box, false, true, 48, 30, Grey(240)},
      {"pressed rectangle casts none", EVShape::Rectangle, box, true, false, 48, 30, COLOR_WHITE},
  };
  control->SetStyle(DEFAULT_STYLE);
  for (const Case& c : cases)
  {
    control->SetDisabled(c.disabled);
    Frame([&] { control->DrawPressableShape(g, c.shape, c.bounds, c.pressed, false, c.disabled); });
    EXPECT_TRUE(Near(g.Pixel(c.x, c.y), c.expected, 2)) << c.what << ": " << Str(g.Pixel(c.x, c.y));
  }
}

TEST_F(ShapeTest, TriangleTurnsByTheStyleAngle)
{
  // Bounds (20, 20, 60, 60) without frame or shadow: at 0 degrees the apex is up; at 90 it points right, at 180
  // down. (25, 55) lies in the corner the upright and the right-pointing triangle share; (55, 40) near the apex
  // turned right.
  IVStyle style;
  style.drawFrame = style.drawShadows = false;
  struct Case
  {
    float angle;
    // The colours expected at (25, 55) and at (55, 40).
    IColor atBaseLeft, atRight;
  };
  // The upright triangle at y 55.5 reaches left to x 22.25, so (25, 55) is inside; at y 40.5 it
  // ends at x 50.25, short of (55, 40). Turned by 90, it is still 4.5 high at x 55.5 and covers
  // both probes. Turned by 180, it is 4.5 wide at y 55.5 and misses both.
  const Case cases[] = {{0, Grey(200), COLOR_WHITE}, {90, Grey(200), Grey(200)}, {180, COLOR_WHITE, COLOR_WHITE}};
  for (const Case& c : cases)
  {
    style.angle = c.angle;
    control->SetStyle(style);
    Frame([&] { control->DrawPressableShape(g, EVShape::Triangle, IRECT(20, 20, 60, 60), false, false, false); });
    EXPECT_TRUE(Near(g.Pixel(25, 55), c.atBaseLeft, 2)) << c.angle;
    EXPECT_TRUE(Near(g.Pixel(55, 40), c.atRight, 2)) << c.angle;
  }
}

// The rig's clock is moved by hand, so the animation's progress at each frame is exact and needs
// no waiting.
TEST(VectorSplash, ClickStartsTheSplashAtThePressAndItGrowsUntilTheAnimationEnds)
{
  HeadlessRig rig;
  auto* control = static_cast<VControl*>(rig.graphics.AttachControl(new VControl(IRECT(10, 10, 90, 90), nullptr)));
  IMouseInfo press;
  press.x = 30;
  press.y = 40;
  press.ms = IMouseMod(true);
  // The press and release go through the graphics object before the splash starts, because the
  // splash is centred on the press point, (30, 40).
  rig.graphics.OnMouseDown({press});
  rig.graphics.OnMouseUp({press});
  SplashClickActionFunc(control);
  rig.clock.Advance(0.05);
  // The animation advances when a frame runs; moving the clock alone does not change the radius.
  rig.graphics.RunFrame();
  EXPECT_NEAR(control->GetSplashRadius(), 25.0f, 1e-3f); // half of 100 ms, half of 50 points
  EXPECT_TRUE(control->GetAnimationFunction());

  // Drawing the pressed shape now fills the splash circle at the press point.
  rig.graphics.ClearLog();
  control->DrawPressableEllipse(rig.graphics, IRECT(10, 10, 90, 90), true, false, false);
  bool arcAtPress = false;
  // The blank after 25 keeps longer numbers such as 250 from matching. One matching line anywhere
  // in the log is enough.
  for (const std::string& line : rig.graphics.Log()) arcAtPress |= line.rfind("PathArc 30 40 25 ", 0) == 0;
  EXPECT_TRUE(arcAtPress);

  // 0.05 + 0.06 = 0.11 s is past the 0.1 s duration, so the next frame ends the animation and
  // clears its function.
  rig.clock.Advance(0.06);
  rig.graphics.RunFrame();
  EXPECT_FALSE(control->GetAnimationFunction());
}

} // namespace
} // namespace igraphics_test
