// Amplitude and phase matrices: cell shaping, amplitude cell modes and routing through whole rows.
#include "instrument/dsp/ModMatrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Six sources with distinct outputs; oscillator 3 is an LFO.
struct Sources
{
  // Left and right have opposite signs in the first five sources, so a swapped or mixed-up channel
  // changes the expected value. The sixth has 0.6 and 0.7 instead, which also catches code that
  // gets the right channel by negating the left.
  double outL[6] = {0.1, -0.2, 0.3, -0.4, 0.5, 0.6};
  double outR[6] = {-0.1, 0.2, -0.3, 0.4, -0.5, 0.7};
  // Oscillator 3 has audio outputs as well as these LFO values, so the tests can tell which pair a
  // matrix reads: phase rows take 0.25 and -0.5 from here, amplitude rows take -0.4 and 0.4 from
  // outL and outR.
  double lfoSine[6] = {0, 0, 0, 0.25, 0, 0};
  double lfoCos[6] = {0, 0, 0, -0.5, 0, 0};
  bool isLFO[6] = {false, false, false, true, false, false};

  // Sums left at zero stand for a voice sum that has not been published.
  MatrixSources View(double sumL = 0.0, double sumR = 0.0) const
  {
    return {outL, outR, lfoSine, lfoCos, isLFO, sumL, sumR};
  }
};

struct Row
{
  double amounts[7] = {};
  // Mode 1 is neutral in both matrices: "x1" for a phase cell, Ring for an amplitude cell. With
  // amount 0 such a cell adds no phase and multiplies by 1, so a case sets only the columns it is
  // about.
  uint8_t modes[7] = {1, 1, 1, 1, 1, 1, 1};
};
} // namespace

TEST(ModMatrices, PhaseCellShapes)
{
  const struct
  {
    int mode;
    double v, expected;
  } cases[] = {
      {0, 0.5, 0.05}, {1, -0.5, -0.5}, {2, 0.5, 5.0},    {3, -0.25, -0.5},
      {3, 0.0, 0.0},  {4, 0.75, 0.5},  {4, -0.75, -0.5}, {4, 1.0, 1.0}, // a full unit from |v| = 1 on
      {4, 3.0, 1.0},  {4, -3.0, -1.0}, {9, 0.3, 0.3},                   // unknown modes pass the value
  };
  for (const auto& c : cases) EXPECT_NEAR(PhaseCellShape(c.mode, c.v), c.expected, 1e-15) << c.mode << " " << c.v;
}

TEST(ModMatrices, PhaseRowsRouteEachSourceKind)
{
  const Sources src;
  struct Case
  {
    const char* name;
    std::vector<std::pair<int, double>> cells; // column, amount (mode 1 "x1" throughout)
    double fm, sumL, sumR;
    PhaseModulation expected;
  };
  // For the LFO case, amount 0.5 times sine 0.25 gives freq 0.125, and 0.5 times cosine -0.5 gives
  // -0.25 in u0 and the opposite in u1.
  const std::vector<Case> cases = {
      {"one audio modulator", {{2, 0.5}}, 1.0, 0, 0, {0.0, 0.15, -0.15}},
      {"fm master scales every cell", {{2, 0.5}}, 2.0, 0, 0, {0.0, 0.3, -0.3}},
      {"LFO: sine bends the rate, cosine pushes the channels apart", {{3, 0.5}}, 1.0, 0, 0, {0.125, -0.25, 0.25}},
      {"voice sum column", {{6, -1.0}}, 1.0, 0.4, -0.2, {0.0, -0.4, 0.2}},
      {"voice sum unpublished adds nothing", {{6, 1.0}}, 1.0, 0, 0, {0.0, 0.0, 0.0}},
      {"fm master 0 disables the matrix and the sum column", {{2, 1.0}, {3, 1.0}, {6, 1.0}}, 0.0, 0.4, 0.4, {}},
      {"all to all",
       {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}, {4, 1.0}, {5, 1.0}, {6, 1.0}},
       1.0,
       0.1,
       0.2,
       {0.25, 0.1 - 0.2 + 0.3 + 0.5 + 0.6 - 0.5 + 0.1, -0.1 + 0.2 - 0.3 - 0.5 + 0.7 + 0.5 + 0.2}},
  };
  for (const Case& c : cases)
  {
    Row row;
    for (const auto& [col, amount] : c.cells) row.amounts[col] = amount;
    const PhaseModulation pm = PhaseMatrixRow(row.amounts, row.modes, c.fm, src.View(c.sumL, c.sumR));
    EXPECT_NEAR(pm.freq, c.expected.freq, 1e-12) << c.name;
    EXPECT_NEAR(pm.u0, c.expected.u0, 1e-12) << c.name;
    EXPECT_NEAR(pm.u1, c.expected.u1, 1e-12) << c.name;
  }

  // The cell's mode shapes each channel: "x10" on an audio source.
  Row row;
  // The amount applies before the shape: 0.5 x 0.1 = 0.05, then "x10" makes 0.5.
  row.amounts[0] = 0.5;
  row.modes[0] = 2;
  EXPECT_NEAR(PhaseMatrixRow(row.amounts, row.modes, 1.0, src.View()).u0, 0.5, 1e-12);

  // The first value plus the product of the other two, held within 0..2: 1.5 + 0.8 = 2.3 gives 2,
  // and 0.2 - 0.5 gives 0.
  EXPECT_DOUBLE_EQ(MatrixMaster(1.5, 1.0, 0.8), 2.0); // capped
  EXPECT_DOUBLE_EQ(MatrixMaster(0.2, -1.0, 0.5), 0.0);
  EXPECT_DOUBLE_EQ(MatrixMaster(0.5, 0.5, 0.5), 0.75);
}

TEST(ModMatrices, AmplitudeCellModes)
{
  // W is the cell amount, x the source and v the running destination value. Ring gives 1 - |W| + W
  // x, so W -0.5 and x 0.6 make 0.5 - 0.3 = 0.2. Pong gives 1 - |W x| where it acts, here 1 - 0.2
  // = 0.8, and 1 where it does not or where either value is 0.
  const struct
  {
    int mode;
    double W, x, v, expected;
  } cases[] = {
      {0, 1.0, -0.6, 1.0, 0.6},  // AM full: |x|
      {0, -1.0, -0.6, 1.0, 0.4}, // inverted: 1 - |x|
      {0, 0.5, -0.6, 1.0, 0.8},
      {0, -0.5, 0.6, 1.0, 0.7},
      {1, 1.0, -0.6, 1.0, -0.6}, // Ring full: x
      {1, -0.5, 0.6, 1.0, 0.2},
      {7, 1.0, 0.3, 1.0, 0.3}, // unknown modes act as Ring
      // Pong, W > 0: acts where destination and source share a sign.
      {2, 0.5, 0.4, 0.3, 0.8},
      {2, 0.5, -0.4, -0.3, 0.8},
      {2, 0.5, 0.4, -0.3, 1.0},
      {2, 0.5, -0.4, 0.3, 1.0},
      // Pong, W < 0: acts where the signs differ.
      {2, -0.5, -0.4, 0.3, 0.8},
      {2, -0.5, 0.4, -0.3, 0.8},
      {2, -0.5, 0.4, 0.3, 1.0},
      {2, 0.5, 0.0, 0.3, 1.0},
      {2, 0.5, 0.4, 0.0, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(AmpCellFactor(c.mode, c.W, c.x, c.v), c.expected, 1e-12)
        << "mode " << c.mode << " W " << c.W << " x " << c.x << " v " << c.v;
}

TEST(ModMatrices, AmplitudeRowsChainTheirCells)
{
  const Sources src;
  struct Case
  {
    const char* name;
    std::vector<std::tuple<int, double, uint8_t>> cells; // column, amount, mode
    double am, sumL, sumR, inL, inR, outL, outR;
  };
  // In the chained case Ring turns the left 0.5 into -0.1. Its sign now differs from the source's
  // 0.3, so Pong leaves it alone; judged by the original 0.5, Pong would have given -0.07.
  const std::vector<Case> cases = {
      {"one AM modulator", {{4, 1.0, 0}}, 1.0, 0, 0, 0.8, 0.8, 0.4, 0.4},
      {"am master scales and clamps the cell", {{4, 0.8, 1}}, 2.0, 0, 0, 1.0, 1.0, 0.5, -0.5},
      {"LFO source is read as audio", {{3, 1.0, 1}}, 1.0, 0, 0, 1.0, 1.0, -0.4, 0.4},
      // The second Pong cell sees the sign the first one left.
      {"pong sees the running value", {{1, 1.0, 1}, {2, 1.0, 2}}, 1.0, 0, 0, 0.5, 0.5, -0.1, 0.1},
      {"unpublished sum: AM gives 1 - W", {{6, 0.25, 0}}, 1.0, 0, 0, 1.0, 1.0, 0.75, 0.75},
      {"unpublished sum: inverted AM gives 1", {{6, -0.25, 0}}, 1.0, 0, 0, 1.0, 1.0, 1.0, 1.0},
      {"unpublished sum: Ring gives 1 - |W|", {{6, -0.25, 1}}, 1.0, 0, 0, 1.0, 1.0, 0.75, 0.75},
      {"unpublished sum: Pong gives 1", {{6, 0.25, 2}}, 1.0, 0, 0, 1.0, 1.0, 1.0, 1.0},
      {"voice sum as Ring", {{6, 1.0, 1}}, 1.0, 0.5, -0.25, 1.0, 1.0, 0.5, -0.25},
      {"am master 0 leaves the pair", {{0, 1.0, 0}, {6, 1.0, 1}}, 0.0, 0.5, 0.5, 0.3, 0.2, 0.3, 0.2},
  };
  for (const Case& c : cases)
  {
    Row row;
    for (const auto& [col, amount, mode] : c.cells)
    {
      row.amounts[col] = amount;
      row.modes[col] = mode;
    }
    // AmpMatrixRow rewrites the pair in place, so each case works on its own copies.
    double l = c.inL, r = c.inR;
    AmpMatrixRow(row.amounts, row.modes, c.am, src.View(c.sumL, c.sumR), l, r);
    EXPECT_NEAR(l, c.outL, 1e-12) << c.name;
    EXPECT_NEAR(r, c.outR, 1e-12) << c.name;
  }
}
