// Key-scaling handles built from the keyboard parameters: levels at the ends and on the control points.
#include <gtest/gtest.h>

#include <cmath>

#include "instrument/presets/Ardelon4KlsBuild.h"

namespace
{

// Level 0 is -48 dB, 0.5 is 0 dB, 1 is +12 dB.
float LevelOfDb(double dB)
{
  return float(dB < 0 ? dB / 48 * 0.5 + 0.5 : dB / 12 * 0.5 + 0.5);
}

TEST(KlsBuild, LevelsFollowDepthAndCurve)
{
  KlsHandles h;
  Ardelon4BuildKlsHandles(60, 0, 0, 0, 0, h);
  for (float y : {h.leftLevel, h.rightLevel, h.leftC1Y, h.leftC2Y, h.rightC1Y, h.rightC2Y}) EXPECT_EQ(y, 0.5f);
  EXPECT_NEAR(h.breakX, 60.0 / 127, 1e-6);
  EXPECT_NEAR(h.leftC1X, 20.0 / 127, 1e-6);
  EXPECT_NEAR(h.rightC2X, (60 + 2 * 67 / 3.0) / 127, 1e-6);

  // Five octaves below the break at -12 dB per octave is -60 dB, limited to -48; the right side stays flat.
  Ardelon4BuildKlsHandles(60, -100, 0, 0, 0, h);
  EXPECT_EQ(h.leftLevel, 0.0f);
  EXPECT_NEAR(h.leftC2Y, LevelOfDb(-12 * 20 / 12.0), 1e-5); // 20 keys below the break
  for (float y : {h.rightLevel, h.rightC1Y, h.rightC2Y}) EXPECT_EQ(y, 0.5f);

  // 67 keys above the break at +12 dB per octave pass the +12 dB limit already at the first control point.
  Ardelon4BuildKlsHandles(60, 0, 100, 0, 0, h);
  EXPECT_EQ(h.rightLevel, 1.0f);
  EXPECT_EQ(h.rightC1Y, 1.0f);

  // A logarithmic curve (-100) at half depth: log2(1 + r) octaves' worth, r = 67 / 3 / 12 at the first control.
  Ardelon4BuildKlsHandles(60, 0, -50, 0, -100, h);
  EXPECT_NEAR(h.rightC1Y, LevelOfDb(-6 * std::log2(1 + 67.0 / 36)), 1e-5);

  // The break is kept off the keyboard's ends.
  Ardelon4BuildKlsHandles(200, 0, 0, 0, 0, h);
  EXPECT_EQ(h.breakX, 0.98f);
}

} // namespace
