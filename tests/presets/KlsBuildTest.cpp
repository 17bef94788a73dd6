// Keyboard level scaling handles: flat without depth, limited to -48..+12 dB, control points on the curve.
#include <gtest/gtest.h>

#include <cmath>

#include "instrument/presets/Ardelon4KlsBuild.h"

namespace
{

TEST(KlsBuild, DepthsAndCurvesGiveTheLevelsAtTheControlPoints)
{
  KlsHandles h;
  Ardelon4BuildKlsHandles(60, 0, 0, 0, 0, h);
  for (float y : {h.leftLevel, h.leftC1Y, h.leftC2Y, h.rightC1Y, h.rightC2Y, h.rightLevel}) EXPECT_EQ(y, 0.5f);
  EXPECT_NEAR(h.breakX, 60.0 / 127.0, 1e-6);

  // Five octaves below the break at -12 dB per octave pass the -48 dB floor; the right side stays flat.
  Ardelon4BuildKlsHandles(60, -100, 0, 0, 0, h);
  EXPECT_EQ(h.leftLevel, 0.0f);
  EXPECT_EQ(h.rightC1Y, 0.5f);
  EXPECT_EQ(h.rightLevel, 0.5f);

  // 67/3 semitones above the break already reach the +12 dB ceiling.
  Ardelon4BuildKlsHandles(60, 0, 100, 0, 0, h);
  EXPECT_EQ(h.rightLevel, 1.0f);
  EXPECT_EQ(h.rightC1Y, 1.0f);

  // A quarter depth, linear: the left end (60 semitones, 5 octaves) is 15 dB down, level 0.5 - 15/96.
  Ardelon4BuildKlsHandles(60, -25, 0, 0, 0, h);
  EXPECT_NEAR(h.leftLevel, 0.5 - 15.0 / 96.0, 1e-5);
  // The logarithmic curve cuts less than the linear one at the same depth.
  KlsHandles lg;
  Ardelon4BuildKlsHandles(60, -25, 0, -100, 0, lg);
  EXPECT_GT(lg.leftLevel, h.leftLevel);

  // Break keys at the ends are held inside the keyboard; nonsense inputs give the flat curve.
  Ardelon4BuildKlsHandles(0, 0, 0, 0, 0, h);
  EXPECT_NEAR(h.breakX, 0.02f, 1e-7);
  Ardelon4BuildKlsHandles(NAN, INFINITY, NAN, 0, 0, h);
  EXPECT_NEAR(h.breakX, 60.0 / 127.0, 1e-6);
  EXPECT_EQ(h.leftLevel, 0.5f);
}

} // namespace
