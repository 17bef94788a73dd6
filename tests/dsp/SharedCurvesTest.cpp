// The shared cosine table and the saturation curve.
#include "instrument/dsp/CosineTable.h"
#include "instrument/dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

TEST(CosineTable, IsBuiltOnceWithItsGuardEntries)
{
  const double* lut = tonwell_sinlut::GetLUT<double>();
  const double step = 2.0 * std::numbers::pi / tonwell_sinlut::kSize;
  EXPECT_DOUBLE_EQ(lut[0], std::cos(-step));
  EXPECT_EQ(lut[1], 1.0);
  EXPECT_NEAR(lut[1 + tonwell_sinlut::kSize / 4], 0.0, 1e-15);
  EXPECT_EQ(lut[tonwell_sinlut::kSize + 1], 1.0);
  EXPECT_DOUBLE_EQ(lut[tonwell_sinlut::kSize + 2], std::cos(step));

  std::vector<const double*> seen(4);
  std::vector<std::thread> threads;
  for (auto& s : seen) threads.emplace_back([&s] { s = tonwell_sinlut::GetLUT<double>(); });
  for (auto& t : threads) t.join();
  for (const double* s : seen) EXPECT_EQ(s, lut);
}

TEST(CosineTable, ReadsCosineAtAnyPhase)
{
  const double* lut = tonwell_sinlut::GetLUT<double>();
  double worst = 0.0;
  for (int k = 0; k < 100000; ++k)
  {
    const double p = -3.0 + k * 6.0 / 99999.0 + 1e-7 * k;
    worst = std::max(worst, std::fabs(tonwell_sinlut::CosTab(lut, p) - std::cos(2.0 * std::numbers::pi * p)));
  }
  EXPECT_LT(worst, 1e-10);
}

TEST(CosineTable, PhasesAtTheCycleBoundaryStayInsideTheTable)
{
  // A heap copy of exactly the table's length, so a read past its end is caught.
  const double* shared = tonwell_sinlut::GetLUT<double>();
  const std::vector<double> lut(shared, shared + tonwell_sinlut::kTableLength);
  const double inf = std::numeric_limits<double>::infinity();
  const struct
  {
    double phase;
    double expected;
  } cases[] = {
      {-1e-20, 1.0}, // the fraction rounds up to 1.0
      {-1e-300, 1.0},
      {std::nextafter(1.0, 0.0), 1.0},
      {1.0, 1.0},
      {3.0 - 1e-17, 1.0},
      {0.5, -1.0},
      {1e6 + 0.25, 0.0},
      {std::numeric_limits<double>::quiet_NaN(), 1.0},
      {inf, 1.0},
      {-inf, 1.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(tonwell_sinlut::CosTab(lut.data(), c.phase), c.expected, 1e-9) << c.phase;
}

TEST(SaturationCurve, IsARationalTanhThatHoldsBeyondFive)
{
  const struct
  {
    double y;
    double expected;
  } cases[] = {
      {0.0, 0.0},           {1e-4, 1e-4}, // unit slope at 0
      {1.0, 28.0 / 36.0},                 // 1 x 28 / 36
      {-1.0, -28.0 / 36.0},               // odd
      {3.0, 1.0},                         // 3 x 36 / 108
      {5.0, 260.0 / 252.0},               // the peak, 1.0317
      {5.000001, 1.0},                    // steps down to the limit
      {-7.0, -1.0},         {1e300, 1.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(SaturationCurve(c.y), c.expected, 1e-12) << c.y;
  // Close to tanh where it is used for soft limiting.
  for (double y = 0.0; y <= 2.0; y += 0.125) EXPECT_NEAR(SaturationCurve(y), std::tanh(y), 0.025) << y;
}
