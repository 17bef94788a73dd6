// Rectangles, colours, transforms and the reduction of dirty regions: tables of cases, and the optimised region
// list checked against its input by rasterising both.
#include "TestPrinters.h"

#include "IGraphics/IColor.h"
#include "IGraphics/IMatrix.h"
#include "IGraphics/IPaint.h"
#include "IGraphics/IRECT.h"
#include "IGraphics/IRECTList.h"
#include "IGraphics/IText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using namespace iplugin::igraphics;

TEST(RectTest, IntersectionsAndUnions)
{
  struct Case
  {
    const char* what;
    IRECT a, b;
    bool intersects;
    IRECT intersection, unionRect;
  };
  const Case cases[] = {
      {"overlapping", {0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}, {0, 0, 10, 10}},
      {"apart", {0, 0, 10, 10}, {20, 20, 30, 30}, false, {}, {0, 0, 30, 30}},
      // Touching edges count on the right and bottom side of the first rectangle only.
      {"touching on the right", {0, 0, 10, 10}, {10, 0, 20, 10}, true, {10, 0, 10, 10}, {0, 0, 20, 10}},
      {"touching on the left", {10, 0, 20, 10}, {0, 0, 10, 10}, false, {}, {0, 0, 20, 10}},
      // A zero-sized rectangle away from the origin is not empty: it intersects, though it contains nothing.
      {"zero-sized", {5, 5, 5, 5}, {0, 0, 10, 10}, true, {5, 5, 5, 5}, {0, 0, 10, 10}},
      {"empty operand", {}, {40, 40, 50, 50}, false, {}, {40, 40, 50, 50}},
      {"empty second operand", {40, 40, 50, 50}, {}, false, {}, {40, 40, 50, 50}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
    EXPECT_EQ(c.a.Intersect(c.b), c.intersection);
    EXPECT_EQ(c.a.Union(c.b), c.unionRect);
  }
}

TEST(RectTest, EmptinessAndContainment)
{
  EXPECT_TRUE(IRECT().Empty());
  EXPECT_FALSE(IRECT(0, 0, 0, 0.0001f).Empty());
  EXPECT_FALSE(IRECT(5, 5, 5, 5).Empty());
  EXPECT_FALSE(IRECT(5, 5, 5, 5).Contains(5, 5));
  EXPECT_FALSE(IRECT().Contains(0, 0));

  const IRECT r(0, 0, 10, 10);
  struct Point
  {
    float x, y;
    bool inside;
  };
  const Point points[] = {{0, 0, true}, {9.99f, 9.99f, true}, {10, 5, false}, {5, 10, false}, {-0.01f, 5, false}};
  for (const Point& p : points) EXPECT_EQ(r.Contains(p.x, p.y), p.inside) << p.x << ", " << p.y;
}

TEST(RectTest, AlignmentPaddingCentring)
{
  struct Case
  {
    IRECT r;
    float scale;
    IRECT aligned;
  };
  const Case cases[] = {
      {{0.3f, 0.3f, 10.2f, 10.2f}, 2.0f, {0, 0, 10.5f, 10.5f}},
      {{9.25f, 9.25f, 20.75f, 20.75f}, 2.0f, {9, 9, 21, 21}},
      {{9.25f, 9.25f, 20.75f, 20.75f}, 1.0f, {9, 9, 21, 21}},
      {{-0.4f, 1.0f, 3.0f, 3.1f}, 1.0f, {-1, 1, 3, 4}},
      {{1.1f, 1.1f, 2.2f, 2.2f}, 3.0f, {1.0f, 1.0f, 7.0f / 3.0f, 7.0f / 3.0f}},
  };
  for (const Case& c : cases)
  {
    const IRECT a = c.r.GetPixelAligned(c.scale);
    EXPECT_FLOAT_EQ(a.L, c.aligned.L);
    EXPECT_FLOAT_EQ(a.T, c.aligned.T);
    EXPECT_FLOAT_EQ(a.R, c.aligned.R);
    EXPECT_FLOAT_EQ(a.B, c.aligned.B);
  }

  EXPECT_EQ(IRECT(10, 10, 20, 20).GetPadded(0.75f), IRECT(9.25f, 9.25f, 20.75f, 20.75f));
  EXPECT_EQ(IRECT(10, 10, 20, 20).GetPadded(-2), IRECT(12, 12, 18, 18));
  // A text entry over a 100 x 50 control.
  EXPECT_EQ(IRECT(0, 0, 100, 50).GetCentredInside(IRECT(0, 0, 40, 16)), IRECT(30, 17, 70, 33));
  IRECT moved(1, 2, 3, 4);
  moved.Translate(10, -2);
  EXPECT_EQ(moved, IRECT(11, 0, 13, 2));
}

TEST(RectTest, PushInsideShiftsWithoutCropping)
{
  struct Case
  {
    IRECT d, p, expected;
  };
  const Case cases[] = {
      // A child at (90, 0, 120, 10), padded, inside its parent (0, 0, 100, 100), padded: 21 points to the left.
      {{89.25f, -0.75f, 120.75f, 10.75f}, {-0.75f, -0.75f, 100.75f, 100.75f}, {68.25f, -0.75f, 99.75f, 10.75f}},
      {{-5, -5, 5, 5}, {0, 0, 100, 100}, {0, 0, 10, 10}},
      {{10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}},
      // Wider than the parent: it ends inside, one point short of the right edge.
      {{-10, 10, 200, 20}, {0, 0, 100, 100}, {0, 10, 99, 20}},
  };
  for (const Case& c : cases) EXPECT_EQ(PushInside(c.d, c.p), c.expected) << c.d;
}

// How many of the list's rectangles cover each unit cell of a 0..size grid (sampled at the cell's centre).
std::vector<int> Coverage(const IRECTList& list, int size)
{
  std::vector<int> cells(size * size, 0);
  for (int i = 0; i < list.Size(); ++i)
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) cells[y * size + x] += list.Get(i).Contains(x + 0.5f, y + 0.5f);
  return cells;
}

// The optimised list covers exactly the cells its input covered, each once.
void ExpectSameAreaWithoutOverlap(const std::vector<IRECT>& input, int size)
{
  IRECTList list;
  for (const IRECT& r : input) list.Add(r);
  const std::vector<int> before = Coverage(list, size);
  list.Optimize();
  const std::vector<int> after = Coverage(list, size);
  for (int cell = 0; cell < size * size; ++cell)
  {
    ASSERT_EQ(after[cell] > 0, before[cell] > 0) << "cell " << cell % size << ", " << cell / size;
    ASSERT_LE(after[cell], 1) << "overlap at cell " << cell % size << ", " << cell / size;
  }
}

TEST(RectListTest, OptimizeNamedCases)
{
  struct Case
  {
    const char* what;
    std::vector<IRECT> input;
    std::vector<IRECT> expected;
  };
  const Case cases[] = {
      {"equal regions become one", {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
      {"side by side are joined", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
      {"equal areas: the later one is split",
       {{0, 0, 10, 10}, {5, 5, 15, 15}},
       {{0, 0, 10, 10}, {5, 10, 15, 15}, {10, 5, 15, 10}}},
      {"only empty rectangles", {{}, {}, {}}, {{}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    IRECTList list;
    for (const IRECT& r : c.input) list.Add(r);
    list.Optimize();
    ASSERT_EQ(list.Size(), static_cast<int>(c.expected.size()));
    for (int i = 0; i < list.Size(); ++i) EXPECT_EQ(list.Get(i), c.expected[i]) << i;
  }
}

TEST(RectListTest, CrossingRectanglesKeepTheFarPiece)
{
  // A tall rectangle crossing a wide one: cut away naively, the wide one would lose its right-hand part.
  ExpectSameAreaWithoutOverlap({{0, 10, 30, 20}, {10, 0, 20, 30}}, 32);
  ExpectSameAreaWithoutOverlap({{10, 0, 20, 30}, {0, 10, 30, 20}}, 32);
  // And the same with a wide one crossing a tall one of larger area.
  ExpectSameAreaWithoutOverlap({{12, 0, 18, 40}, {0, 10, 30, 14}}, 40);
}

TEST(RectListTest, OptimizeCoversTheSameAreaForRandomLists)
{
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int> coord(0, 24);
  std::uniform_int_distribution<int> count(1, 9);
  for (int trial = 0; trial < 400; ++trial)
  {
    std::vector<IRECT> input;
    const int n = count(rng);
    for (int i = 0; i < n; ++i)
    {
      int l = coord(rng), t = coord(rng), r = coord(rng), b = coord(rng);
      if (l > r) std::swap(l, r);
      if (t > b) std::swap(t, b);
      input.push_back(IRECT(l, t, r + 1, b + 1));
    }
    SCOPED_TRACE(trial);
    ExpectSameAreaWithoutOverlap(input, 26);
    if (HasFatalFailure()) return;
  }
}

TEST(ColorTest, FromHSLA)
{
  struct Case
  {
    float h, s, l, a;
    IColor expected;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0.5f, 1.0f, {255, 255, 0, 0}},
      {1.0f / 3.0f, 1.0f, 0.5f, 1.0f, {255, 0, 255, 0}},
      {2.0f / 3.0f, 1.0f, 0.5f, 1.0f, {255, 0, 0, 255}},
      {-0.25f, 0.0f, 0.5f, 1.0f, {255, 127, 127, 127}}, // hue wraps; no saturation is grey
      {1.5f, 1.0f, 0.5f, 1.0f, {255, 0, 255, 255}},     // hue 0.5: cyan
      {0.0f, 0.0f, 0.5f, 1.5f, {382, 127, 127, 127}},   // alpha is not clamped
      {0.0f, 2.0f, 1.7f, 0.0f, {0, 255, 255, 255}},     // lightness clamped to 1: white
  };
  for (const Case& c : cases)
  {
    const IColor got = IColor::FromHSLA(c.h, c.s, c.l, c.a);
    SCOPED_TRACE(testing::Message() << "hsla " << c.h << " " << c.s << " " << c.l << " " << c.a);
    EXPECT_EQ(got.A, c.expected.A);
    // Within truncation: the ramps meet a channel's edge in single precision.
    EXPECT_NEAR(got.R, c.expected.R, 1);
    EXPECT_NEAR(got.G, c.expected.G, 1);
    EXPECT_NEAR(got.B, c.expected.B, 1);
  }
}

TEST(ColorTest, APatternFromAColourPaintsThatColour)
{
  IPattern p = COLOR_ORANGE;
  EXPECT_EQ(p.kind, EPatternKind::Solid);
  EXPECT_EQ(p.stopCount, 1);
  EXPECT_EQ(p.GetStopColor(0), COLOR_ORANGE);
  EXPECT_EQ(p.transform, IMatrix());
  EXPECT_EQ(DEFAULT_LABEL_TEXT.valign, ETextAlignV::Top);
  EXPECT_STREQ(DEFAULT_TEXT.fontID, "Roboto-Regular");
}

TEST(MatrixTest, ComposedTransformsApplyTheNewestFirst)
{
  struct Case
  {
    const char* what;
    IMatrix m;
    double x, y, ex, ey;
  };
  const Case cases[] = {
      {"translate", IMatrix().Translate(3, 4), 1, 1, 4, 5},
      {"scale then translate: the translation is scaled", IMatrix().Scale(2, 3).Translate(1, 1), 1, 1, 4, 6},
      {"translate then scale", IMatrix().Translate(1, 1).Scale(2, 3), 1, 1, 3, 4},
      // y downwards: a positive quarter turn takes the x axis onto the y axis, clockwise on screen.
      {"rotate 90", IMatrix().Rotate(90), 1, 0, 0, 1},
      {"rotate about a centre", IMatrix().Translate(5, 5).Rotate(180).Translate(-5, -5), 6, 5, 4, 5},
      {"skew x by 45", IMatrix().Skew(45, 0), 0, 2, 2, 2},
      {"transform by a translation", IMatrix().Scale(2, 2).Transform(IMatrix(1, 0, 0, 1, 1, 2)), 0, 0, 2, 4},
  };
  for (const Case& c : cases)
  {
    double x = c.x, y = c.y;
    c.m.TransformPoint(x, y);
    EXPECT_NEAR(x, c.ex, 1e-5) << c.what;
    EXPECT_NEAR(y, c.ey, 1e-5) << c.what;
  }
}

} // namespace
