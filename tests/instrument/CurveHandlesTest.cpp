// The default curve handles give the shapes a new sound starts with, checked by evaluating their Bezier sections.
#include <gtest/gtest.h>

#include <cmath>

#include "instrument/sound/Ardelon4CurveHandles.h"

namespace
{

struct Pt
{
  double x, y;
};

// One cubic section from p0 to p3 with controls p1, p2, at parameter t.
Pt Bezier(Pt p0, Pt p1, Pt p2, Pt p3, double t)
{
  // The four weights sum to 1, so t = 0 gives p0 and t = 1 gives p3; at t = 0.5 they are 1/8, 3/8,
  // 3/8, 1/8.
  const double u = 1.0 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

constexpr double kFloatTol = 1e-6;

TEST(CurveHandles, DefaultEnvelopeStageIsTheLinearRamp)
{
  const EnvCurveHandles h;
  // 1/64 is exact in binary, so t lands on 1.0 itself and the end point is sampled too.
  for (double t = 0; t <= 1.0; t += 1.0 / 64)
  {
    const Pt a = Bezier({0, 0}, {h.ax1, h.ay1}, {h.ax2, h.ay2}, {1, 1}, t);
    const Pt b = Bezier({0, 0}, {h.bx1, h.by1}, {h.bx2, h.by2}, {1, 1}, t);
    // Comparing y with x tests the shape only, not how fast t moves along it.
    EXPECT_NEAR(a.y, a.x, kFloatTol);
    EXPECT_NEAR(b.y, b.x, kFloatTol);
  }
}

TEST(CurveHandles, DefaultDecayFallsStraightFromOneToZeroThroughTheKnee)
{
  const DecayHandles h;
  const Pt start{0, h.startLevel}, knee{h.kneeX, h.kneeLevel}, end{1, 0};
  // Knee controls are offsets from the knee, while startOutX and endInY are absolute.
  const Pt s1c1{h.startOutX, h.startLevel + h.startOutDY}, s1c2{h.kneeX + h.kneeInDX, h.kneeLevel + h.kneeInDY};
  const Pt s2c1{h.kneeX + h.kneeOutDX, h.kneeLevel + h.kneeOutDY}, s2c2{1 + h.endInDX, h.endInY};
  for (double t = 0; t <= 1.0; t += 1.0 / 64)
  {
    const Pt p = Bezier(start, s1c1, s1c2, knee, t);
    const Pt q = Bezier(knee, s2c1, s2c2, end, t);
    // At t = 0 this also pins startLevel to 1, and at t = 1 it puts the knee on the line.
    EXPECT_NEAR(p.y, 1.0 - p.x, kFloatTol);
    EXPECT_NEAR(q.y, 1.0 - q.x, kFloatTol);
    // A section could overshoot the knee and still lie on the line, so x is bounded too.
    EXPECT_LE(p.x, h.kneeX + kFloatTol);
    EXPECT_GE(q.x, h.kneeX - kFloatTol);
  }
}

TEST(CurveHandles, DefaultTableIsOneSineLikePeriod)
{
  const TableHandles h;
  const Pt anchors[5] = {{0, 0}, {h.anchor1X, h.anchor1Y}, {h.anchor2X, 0}, {h.anchor3X, h.anchor3Y}, {1, 0}};
  EXPECT_FLOAT_EQ(h.anchor1Y, 1.0f);
  EXPECT_FLOAT_EQ(h.anchor3Y, -1.0f);
  // Kept across sections, so a backward jump at a join fails as well.
  double lastX = 0;
  for (int s = 0; s < 4; ++s)
  {
    // Each row holds two controls as x, y, x, y.
    const Pt c1{h.section[s][0], h.section[s][1]}, c2{h.section[s][2], h.section[s][3]};
    for (double t = 0; t <= 1.0; t += 1.0 / 64)
    {
      const Pt p = Bezier(anchors[s], c1, c2, anchors[s + 1], t);
      EXPECT_GE(p.x, lastX - kFloatTol) << "x must run forward over the period";
      lastX = p.x;
      EXPECT_LE(std::abs(p.y), 1.0 + kFloatTol);
      // Positive half-period before the zero crossing, negative after.
      if (s < 2)
      {
        EXPECT_GE(p.y, -kFloatTol);
      }
      else
      {
        EXPECT_LE(p.y, kFloatTol);
      }
    }
  }
  // The peak and trough are smooth: each anchor's neighbouring controls sit level with it.
  EXPECT_FLOAT_EQ(h.section[0][3], h.anchor1Y);
  // Index 3 is the y of the control arriving at an anchor, index 1 that of the one leaving it.
  EXPECT_FLOAT_EQ(h.section[1][1], h.anchor1Y);
  EXPECT_FLOAT_EQ(h.section[2][3], h.anchor3Y);
  EXPECT_FLOAT_EQ(h.section[3][1], h.anchor3Y);
}

TEST(CurveHandles, DefaultMorphFramesAreAnEvenTrapezoidWithSharpCorners)
{
  const MorphPoints first, last;
  for (int k = 0; k < MorphPoints::kCorners; ++k)
  {
    // Exact equality needs the same rounding: divide in double, then narrow to float.
    EXPECT_EQ(first.x[k], static_cast<float>(k / 9.0)) << k;
    EXPECT_EQ(first.x[k], last.x[k]);
  }
  EXPECT_EQ(first.rounding, 0.0f);
}

TEST(CurveHandles, DefaultKeyScalingIsFlatAtZeroDecibels)
{
  const KlsHandles h;
  const float levels[] = {h.leftLevel, h.rightLevel, h.leftC1Y, h.leftC2Y, h.rightC1Y, h.rightC2Y};
  // With end levels and controls equal, each section is constant whatever its x values.
  for (float y : levels) EXPECT_EQ(y, 0.5f);
  EXPECT_LT(h.leftC1X, h.leftC2X);
  EXPECT_LT(h.leftC2X, h.breakX);
  EXPECT_LT(h.breakX, h.rightC1X);
  EXPECT_LT(h.rightC1X, h.rightC2X);
}

} // namespace
