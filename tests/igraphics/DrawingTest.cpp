// Tests of the drawing interface on the recording back end: the exact path calls of shapes, lines, bitmaps and
// text, and geometry that must never reach the back end.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>

namespace igraphics_test
{
namespace
{

using Lines = std::vector<std::string>;

// The log of one drawing call on a clean log.
Lines Drawn(IGraphicsHeadless& g, const std::function<void()>& draw)
{
  // Clearing first limits the result to the calls made by draw. Only the log is reset: a transform
  // set earlier stays in force.
  g.ClearLog();
  draw();
  return g.Log();
}

// The numbers of a log line after its name.
std::vector<double> Numbers(const std::string& line)
{
  // Skips the call's name and reads until the first word that is no number, so "PathArc 5 6 3 0
  // 360 CW" gives 5, 6, 3, 0, 360. Callers that index the result must know the line has enough
  // numbers.
  std::istringstream in(line.substr(line.find(' ') + 1));
  std::vector<double> v;
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

// GoogleTest builds a new fixture for each test, so logs and transforms do not carry over. rig is
// declared before g because members are initialised in that order and g refers into it.
struct DrawingTest : ::testing::Test
{
  HeadlessRig rig;
  IGraphicsHeadless& g = rig.graphics;
  // Alpha comes first, so opaque red appears in the log as "255 255 0 0".
  const IColor red{255, 255, 0, 0};
};

TEST_F(DrawingTest, ShapesBuildTheirOutlinesAndStrokeOrFill)
{
  const float xs[] = {0, 10, 5};
  const float ys[] = {0, 0, 8};
  const IBlend half(EBlend::SourceOver, 0.5f);
  struct Case
  {
    const char* what;
    // The closures capture the local arrays and the blend by reference, so they must run while
    // this test's scope is alive, as the loop at the end does.
    std::function<void()> draw;
    Lines expected;
  };
  // Arc angles are degrees clockwise from the top. In a round rectangle each arc is centred one
  // radius in from its corner: with width 20 and radius 4 the top right centre is x = 20 - 4 = 16.
  // A square corner keeps its arc with radius 0, so all four arcs are logged whichever radii are
  // set.
  const Case cases[] = {
      {"rect outline",
       [&] { g.DrawRect(red, IRECT(1, 2, 11, 12), nullptr, 2.0f); },
       {"PathClear", "PathMoveTo 1 2", "PathLineTo 11 2", "PathLineTo 11 12", "PathLineTo 1 12", "PathClose",
        "PathStroke 255 255 0 0 2"}},
      {"filled rect with a blend",
       [&] { g.FillRect(red, IRECT(1, 2, 11, 12), &half); },
       {"PathClear", "PathMoveTo 1 2", "PathLineTo 11 2", "PathLineTo 11 12", "PathLineTo 1 12", "PathClose",
        "PathFill 255 255 0 0 blend 0 0.5"}},
      {"round rect without radii is the plain rectangle",
       [&] { g.FillRoundRect(red, IRECT(0, 0, 20, 10), 0.0f); },
       {"PathClear", "PathMoveTo 0 0", "PathLineTo 20 0", "PathLineTo 20 10", "PathLineTo 0 10", "PathClose",
        "PathFill 255 255 0 0"}},
      {"only the top corners",
       [&] { g.FillRoundRect(red, IRECT(0, 0, 20, 10), 4, 4, 0, 0); },
       {"PathClear", "PathMoveTo 0 4", "PathArc 4 4 4 270 360 CW", "PathArc 16 4 4 0 90 CW",
        "PathArc 20 10 0 90 180 CW", "PathArc 0 10 0 180 270 CW", "PathClose", "PathFill 255 255 0 0"}},
      {"only the bottom-left corner",
       [&] { g.DrawRoundRect(red, IRECT(0, 0, 20, 10), 0, 0, 4, 0); },
       {"PathClear", "PathMoveTo 0 0", "PathArc 0 0 0 270 360 CW", "PathArc 20 0 0 0 90 CW",
        "PathArc 20 10 0 90 180 CW", "PathArc 4 6 4 180 270 CW", "PathClose", "PathStroke 255 255 0 0 1"}},
      {"pie slice",
       [&] { g.FillArc(red, 50, 50, 10, 0, 90); },
       {"PathClear", "PathMoveTo 50 50", "PathArc 50 50 10 0 90 CW", "PathClose", "PathFill 255 255 0 0"}},
      {"open arc",
       [&] { g.DrawArc(red, 50, 50, 10, -45, 45); },
       {"PathClear", "PathArc 50 50 10 -45 45 CW", "PathStroke 255 255 0 0 1"}},
      {"circle",
       [&] { g.DrawCircle(red, 5, 6, 3); },
       {"PathClear", "PathMoveTo 5 3", "PathArc 5 6 3 0 360 CW", "PathClose", "PathStroke 255 255 0 0 1"}},
      {"triangle",
       [&] { g.FillTriangle(red, 0, 0, 10, 0, 5, 8); },
       {"PathClear", "PathMoveTo 0 0", "PathLineTo 10 0", "PathLineTo 5 8", "PathClose", "PathFill 255 255 0 0"}},
      {"polygon",
       [&] { g.DrawConvexPolygon(red, xs, ys, 3); },
       {"PathClear", "PathMoveTo 0 0", "PathLineTo 10 0", "PathLineTo 5 8", "PathClose", "PathStroke 255 255 0 0 1"}},
      {"dotted rect",
       [&] { g.DrawDottedRect(red, IRECT(0, 0, 4, 4), nullptr, 1.0f, 3.0f); },
       {"PathClear", "PathMoveTo 0 0", "PathLineTo 4 0", "PathLineTo 4 4", "PathLineTo 0 4", "PathClose",
        "PathStroke 255 255 0 0 1 dash 3"}},
      {"point",
       [&] { g.DrawPoint(red, 3, 4); },
       {"PathClear", "PathMoveTo 3 4", "PathLineTo 4 4", "PathLineTo 4 5", "PathLineTo 3 5", "PathClose",
        "PathFill 255 255 0 0"}},
      {"ellipse about its centre, scaled from the unit circle",
       [&] { g.FillEllipse(red, IRECT(0, 0, 20, 10)); },
       {"PathClear", "PathTransformSetMatrix 1 0 0 1 10 5", "PathTransformSetMatrix 1 0 0 1 10 5",
        "PathTransformSetMatrix 10 0 0 5 10 5", "PathMoveTo 0 -1", "PathArc 0 0 1 0 360 CW", "PathClose",
        "PathTransformSetMatrix 1 0 0 1 0 0", "PathFill 255 255 0 0"}},
  };
  // Whole logs are compared, so order counts too. The ellipse logs three matrices, for the move to
  // the centre (10, 5), a turn by 0 that changes nothing, and the scale by the half sizes 10 and
  // 5; the identity is back before the fill.
  for (const Case& c : cases) EXPECT_EQ(Drawn(g, c.draw), c.expected) << c.what;
}

TEST_F(DrawingTest, LinesLandWhereTheirFractionsSay)
{
  const IRECT box(0, 0, 10, 10);
  // The vertical offset is truncated to whole points, the horizontal one is not.
  EXPECT_EQ(Drawn(g, [&] { g.DrawVerticalLine(red, box, 0.55f); }),
            (Lines{"PathClear", "PathMoveTo 5 0", "PathLineTo 5 10", "PathStroke 255 255 0 0 1"}));
  // The fraction runs from the bottom up while y grows downwards: 10 - 0.55 * 10 = 4.5.
  EXPECT_EQ(Drawn(g, [&] { g.DrawLineAcross(red, box, EDirection::Horizontal, 0.55f); }),
            (Lines{"PathClear", "PathMoveTo 0 4.5", "PathLineTo 10 4.5", "PathStroke 255 255 0 0 1"}));
  // Entry 1 of the log is the move that follows PathClear. A fraction of 1 is the top edge, hence
  // y = 0.
  EXPECT_EQ(Drawn(g, [&] { g.DrawHorizontalLine(red, box, 7.0f); })[1], "PathMoveTo 0 0"); // clamped to 1

  struct Radial
  {
    float angle, x, y;
  };
  // Angle 0 points up and angles grow clockwise, so from (50, 50) with outer radius 10, 90 degrees
  // ends at (60, 50) and 180 at (50, 60).
  for (const Radial r : {Radial{0, 50, 40}, Radial{90, 60, 50}, Radial{180, 50, 60}})
  {
    const Lines log = Drawn(g, [&] { g.DrawRadialLine(red, 50, 50, r.angle, 0, 10); });
    // Fatal, because log[2] is read next: the entries are clear, move, line and stroke, and the
    // line holds the end point.
    ASSERT_EQ(log.size(), 4u);
    const std::vector<double> to = Numbers(log[2]);
    // A tolerance is needed as the end point comes from sine and cosine, which are not exact in
    // floating point.
    EXPECT_NEAR(to[0], r.x, 1e-4) << r.angle;
    EXPECT_NEAR(to[1], r.y, 1e-4) << r.angle;
  }
}

TEST_F(DrawingTest, GridDrawsInsideOnlyAndDataRunsAcrossTheBox)
{
  // Steps of 25 across 100 give lines at 25, 50 and 75, none on the edges at 0 and 100. The size
  // of 1 adds no lines in the other direction, and a single stroke covers the whole path.
  EXPECT_EQ(Drawn(g, [&] { g.DrawGrid(red, IRECT(0, 0, 100, 100), 25, 1); }),
            (Lines{"PathClear", "PathMoveTo 25 0", "PathLineTo 25 100", "PathMoveTo 50 0", "PathLineTo 50 100",
                   "PathMoveTo 75 0", "PathLineTo 75 100", "PathStroke 255 255 0 0 1"}));

  const float ys[] = {0.0f, 0.5f, 1.0f};
  const IColor fill = COLOR_BLACK;
  // Without x values the points are spread evenly: three over width 100 land at 0, 50 and 100.
  // Values run upwards, so 0.5 in a box of height 10 gives y = 5 and 1 gives y = 0. The fill must
  // preserve the path, or the stroke after it would have nothing left to draw.
  EXPECT_EQ(Drawn(g, [&] { g.DrawData(red, IRECT(0, 0, 100, 10), ys, 3, nullptr, nullptr, 1.0f, &fill); }),
            (Lines{"PathClear", "PathMoveTo 0 10", "PathLineTo 50 5", "PathLineTo 100 0", "PathFill 255 0 0 0 preserve",
                   "PathStroke 255 255 0 0 1"}));
  // One point has no spacing, as dividing the width by count - 1 would divide by zero; it must
  // still give a finite move at the left edge.
  EXPECT_EQ(Drawn(g, [&] { g.DrawData(red, IRECT(0, 0, 100, 10), ys, 1); }),
            (Lines{"PathClear", "PathMoveTo 0 10", "PathStroke 255 255 0 0 1"}));
  // Without points not even PathClear is logged.
  EXPECT_TRUE(Drawn(g, [&] { g.DrawData(red, IRECT(0, 0, 100, 10), ys, 0); }).empty());
}

TEST_F(DrawingTest, BitmapFramesAreClampedAndOffset)
{
  // Four frames side by side in 200 points make each 50 wide. The IBitmap objects are built on
  // this raw pointer, so the owner is declared before them and is destroyed after them.
  std::unique_ptr<APIBitmap> image(g.CreateAPIBitmap(200, 50, 1.0f, 1.0));
  const IBitmap strip(image.get(), 4, true, "strip");
  struct Case
  {
    int frame;
    const char* expected;
  };
  // Frames count from 1, so frame 3 starts at (3 - 1) * 50 = 100. Numbers below 1 show the first
  // frame and 9 shows the fourth, at 150.
  for (const Case c : {Case{-1, "DrawBitmap strip 0 0 50 50 0 0"}, Case{0, "DrawBitmap strip 0 0 50 50 0 0"},
                       Case{3, "DrawBitmap strip 0 0 50 50 100 0"}, Case{9, "DrawBitmap strip 0 0 50 50 150 0"}})
    EXPECT_EQ(Drawn(g, [&] { g.DrawBitmap(strip, IRECT(0, 0, 50, 50), c.frame); }), Lines{c.expected}) << c.frame;

  // Stacked frames divide the height instead: 50 / 5 = 10, so frame 2 starts at y = 10 and x stays
  // 0.
  const IBitmap stacked(image.get(), 5, false, "stack");
  EXPECT_EQ(Drawn(g, [&] { g.DrawBitmap(stacked, IRECT(0, 0, 200, 10), 2); }),
            Lines{"DrawBitmap stack 0 0 200 10 0 10"});
  // Rotated about the centre point, then the transform put back.
  const Lines rotated = Drawn(g, [&] { g.DrawRotatedBitmap(strip, 100, 50, 90.0); });
  ASSERT_EQ(rotated.size(), 4u);
  EXPECT_EQ(rotated[0], "PathTransformSetMatrix 1 0 0 1 100 50");
  // The matrix of a quarter turn, cos, sin, -sin, cos, followed by the centre. The cosine of 90
  // degrees does not come out as exactly 0, hence the tolerance below.
  const double turned[] = {0, 1, -1, 0, 100, 50};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(Numbers(rotated[1])[size_t(i)], turned[i], 1e-6) << i;
  // With the origin moved to the centre, the bitmap is drawn from minus to plus half its size, and
  // the size is the whole 200 by 50 strip, not one frame.
  EXPECT_EQ(rotated[2], "DrawBitmap strip -100 -25 100 25 0 0");
  EXPECT_EQ(rotated[3], "PathTransformSetMatrix 1 0 0 1 0 0");
}

TEST_F(DrawingTest, BitmapedTextWrapsAndRefusesImpossibleSizes)
{
  std::unique_ptr<APIBitmap> image(g.CreateAPIBitmap(960, 10, 1.0f, 1.0));
  // 96 frames over 960 points make each glyph 10 wide in the source, the same as the character
  // width asked for below.
  const IBitmap font(image.get(), 96, true, "font");
  IText left;
  left.align = ETextAlignH::Left;
  // The y of each drawn character's rectangle.
  const auto rows = [&](std::function<void()> draw)
  {
    std::vector<double> ys;
    // Two words precede the numbers: substr drops the call's name and Numbers() drops the bitmap's
    // name. Index 1 is then the top of the target rectangle.
    for (const std::string& line : Drawn(g, draw)) ys.push_back(Numbers(line.substr(line.find(' ') + 1))[1]);
    return ys;
  };
  // A width of 50 holds 50 / 10 = 5 characters. Without multi-line the remaining three of the
  // eight are left out, not wrapped.
  EXPECT_EQ(
      rows([&] { g.DrawBitmapedText(font, IRECT(0, 0, 50, 12), left, nullptr, "ABCDEFGH", false, false, 10, 12); }),
      std::vector<double>(5, 0.0));
  // With multi-line the twelve characters break into rows of 5, 5 and 2, each 12 lower than the
  // one before; three rows need 36 of the 40 points available.
  EXPECT_EQ(
      rows([&] { g.DrawBitmapedText(font, IRECT(0, 0, 50, 40), left, nullptr, "ABCDEFGHIJKL", false, true, 10, 12); }),
      (std::vector<double>{0, 0, 0, 0, 0, 12, 12, 12, 12, 12, 24, 24}));
  // "A" is code 65, frame 34: srcX = 960 * 33 / 96.
  EXPECT_EQ(Drawn(g, [&] { g.DrawBitmapedText(font, IRECT(0, 0, 50, 12), left, nullptr, "A", false, false, 10, 12); }),
            Lines{"DrawBitmap font 0 0 10 12 330 0"});
  // Characters per row is box width over character width, so a zero or negative width gives no
  // usable count. Zero height and an empty box must likewise draw nothing.
  for (const auto& [w, h, box] : {std::tuple{0, 12, IRECT(0, 0, 50, 12)}, std::tuple{-3, 12, IRECT(0, 0, 50, 12)},
                                  std::tuple{10, 0, IRECT(0, 0, 50, 12)}, std::tuple{10, 12, IRECT()}})
    EXPECT_TRUE(Drawn(g, [&] { g.DrawBitmapedText(font, box, left, nullptr, "ABC", false, true, w, h); }).empty())
        << w << " " << h;
}

TEST_F(DrawingTest, TextAsksTheBackEndOnlyForSomethingToShow)
{
  // Distinct non-zero sides make it visible if measuring an empty text writes to the rectangle.
  IRECT bounds(1, 2, 3, 4);
  EXPECT_TRUE(Drawn(g, [&] { g.DrawText(DEFAULT_TEXT, "", bounds); }).empty());
  EXPECT_TRUE(Drawn(g, [&] { g.DrawText(DEFAULT_TEXT, nullptr, 5, 5); }).empty());
  EXPECT_EQ(g.MeasureText(DEFAULT_TEXT, "", bounds), 0.0f);
  EXPECT_EQ(bounds, IRECT(1, 2, 3, 4));
  // MeasureText ran outside Drawn(), after a call that left the log empty, so an empty log here
  // shows that measuring did not reach the back end either.
  EXPECT_TRUE(g.Log().empty());
  // Text at a point is passed on as a rectangle without size, with both corners at (5, 6).
  EXPECT_EQ(Drawn(g, [&] { g.DrawText(DEFAULT_TEXT, "hi", 5, 6); }), Lines{"DoDrawText hi 5 6 5 6"});
  // On this back end multi-line text is replaced by the word "Unsupported", drawn in the same
  // bounds.
  EXPECT_EQ(Drawn(g, [&] { g.DrawMultiLineText(DEFAULT_TEXT, "many words", bounds); }),
            Lines{"DoDrawText Unsupported 1 2 3 4"});
}

TEST_F(DrawingTest, RotatedTextBoxIsTheBoundsOfTheTurnedRectangleAligned)
{
  struct Case
  {
    float angle;
    ETextAlignH align;
    ETextAlignV valign;
    IRECT expected;
  };
  const IRECT bounds(100, 100, 200, 200);
  // A 10 by 20 box turned by 90 degrees covers 20 by 10, and that size is aligned in the bounds:
  // right and bottom give 200 - 20 = 180 and 200 - 10 = 190, the centre gives 150 minus and plus
  // 10 and 5.
  const Case cases[] = {
      {0, ETextAlignH::Left, ETextAlignV::Top, IRECT(0, 0, 10, 20)}, // angle 0: untouched
      {90, ETextAlignH::Left, ETextAlignV::Top, IRECT(100, 100, 120, 110)},
      {90, ETextAlignH::Right, ETextAlignV::Bottom, IRECT(180, 190, 200, 200)},
      {90, ETextAlignH::Centre, ETextAlignV::Middle, IRECT(140, 145, 160, 155)},
  };
  for (const Case& c : cases)
  {
    IText text;
    text.angle = c.angle;
    text.align = c.align;
    text.valign = c.valign;
    // Input and output in one: it brings the unrotated text box and returns the turned, aligned
    // one, so each case starts with a fresh rectangle.
    IRECT r(0, 0, 10, 20);
    g.DoMeasureTextRotation(text, bounds, r);
    EXPECT_NEAR(r.L, c.expected.L, 1e-4);
    EXPECT_NEAR(r.T, c.expected.T, 1e-4);
    EXPECT_NEAR(r.R, c.expected.R, 1e-4);
    EXPECT_NEAR(r.B, c.expected.B, 1e-4);
  }
}

TEST_F(DrawingTest, EllipseWithoutRadiusAddsNothingAndLeavesTheTransformStack)
{
  // The shift by 7 comes after the save, so the restore below reveals an unbalanced stack: a
  // matrix left behind by PathEllipse would be popped instead, and the log would show the shift
  // and not the identity.
  g.PathTransformSave();
  g.PathTransformTranslate(7, 0);
  EXPECT_TRUE(Drawn(g, [&] { g.PathEllipse(10, 10, 0, 5); }).empty());
  EXPECT_EQ(Drawn(g, [&] { g.PathTransformRestore(); }), Lines{"PathTransformSetMatrix 1 0 0 1 0 0"});
}

TEST_F(DrawingTest, NonFiniteGeometryNeverReachesTheBackEnd)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The bad value sits between two finite ones, so testing only the first or last point would miss
  // it. The same array serves as x values for the polygon and as data values for DrawData.
  const float xs[] = {0, nan, 5};
  const float ys[] = {0, 0, 8};
  std::unique_ptr<APIBitmap> image(g.CreateAPIBitmap(10, 10, 1.0f, 1.0));
  const IBitmap bitmap(image.get(), 1, false, "b");
  const std::function<void()> draws[] = {
      [&] { g.DrawLine(red, 0, 0, nan, 1); },
      [&] { g.FillRect(red, IRECT(0, inf, 1, 1)); },
      [&] { g.DrawRoundRect(red, IRECT(0, 0, 10, 10), nan); },
      [&] { g.FillCircle(red, 1, 1, inf); },
      [&] { g.FillEllipse(red, 1, 1, 2, 2, nan); },
      [&] { g.DrawArc(red, 0, 0, 1, 0, inf); },
      [&] { g.FillConvexPolygon(red, xs, ys, 3); },
      [&] { g.DrawData(red, IRECT(0, 0, 1, 1), xs, 3); },
      [&] { g.DrawGrid(red, IRECT(0, 0, nan, 10), 2, 2); },
      [&] { g.DrawBitmap(bitmap, IRECT(nan, 0, 1, 1)); },
      [&] { g.DrawRotatedBitmap(bitmap, 1, 1, std::nan("")); },
      [&] { g.DrawText(DEFAULT_TEXT, "x", inf, 0); },
      [&] { g.PathRect(IRECT(0, 0, 1, nan)); },
      [&] { g.PathTransformTranslate(nan, 0); },
      [&] { g.PathTransformRotate(inf); },
      [&] { g.PathClipRegion(IRECT(0, 0, nan, 1)); },
  };
  int i = 0;
  // The log must be completely empty, so the check has to come before the first path or transform
  // call; a lone PathClear would already fail.
  for (const auto& draw : draws) EXPECT_TRUE(Drawn(g, draw).empty()) << "case " << i++;
  // Two of the calls above would multiply a non-finite value into the current transform, where it
  // would spoil all later drawing; the identity shows that they left it alone.
  EXPECT_EQ(g.GetTransform(), IMatrix());
}

} // namespace
} // namespace igraphics_test
