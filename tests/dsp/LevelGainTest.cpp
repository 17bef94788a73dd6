// The level offset's gain: the bits of the library's power of ten over the whole range of offsets.
#include "instrument/dsp/LevelGain.h"
#include "instrument/dsp/VoiceLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// One value with the fused multiply-subtract a vector set may bring for the product's error.
struct FusedOps : levelgain::ScalarOps
{
  static V MulSubFused(V a, V b, V c) { return std::fma(a, b, -c); }
};

// Both ways to the product's error must give the library's bits, and so must every set of lanes this processor
// has, each a vector at a time.
bool GivesPower(double db)
{
  const double power = std::pow(10.0, db / 20.0);
  return SameBits(LevelGain(db), power) && SameBits(levelgain::Gain<FusedOps>(db), power);
}

// The offsets whose gains differ from the library's in the given set's lanes, taken a batch at a time.
int LaneMismatches(voicelanes::LaneSet set, const std::vector<double>& offsets, double& first)
{
  std::vector<double> gains(offsets.size());
  voicelanes::LevelGains(set, offsets.data(), gains.data(), static_cast<int>(offsets.size()));
  int mismatches = 0;
  for (size_t i = 0; i < offsets.size(); ++i)
    if (!SameBits(gains[i], std::pow(10.0, offsets[i] / 20.0)) && mismatches++ == 0) first = offsets[i];
  return mismatches;
}
} // namespace

// Every offset, in the range envelopes reach and far beyond it, gives what std::pow(10, dB / 20) gives, to the
// bit: the filters' openings in the lanes rest on it, against the voice's own render.
TEST(LevelGain, GivesTheLibraryPowerBitForBit)
{
  struct Range
  {
    const char* name;
    double from, to;
    int count;
  };
  const Range ranges[] = {
      {"envelope offsets", -60.0, 60.0, 2000000},
      {"near 0 dB", -1e-9, 1e-9, 200000},
      {"where the products' errors fall among the subnormals", -1e-305, 1e-305, 100000},
      {"across 0 dB, where the last place halves", -0.2, 0.2, 500000},
      {"up to the fast range's ends", -1280.0, 1280.0, 500000},
      {"beyond it, to under- and overflow", -7000.0, 7000.0, 100000},
  };
  std::mt19937_64 random(20261213);
  for (const Range& r : ranges)
  {
    std::uniform_real_distribution<double> offset(r.from, r.to);
    int mismatches = 0;
    double first = 0.0;
    std::vector<double> offsets(r.count);
    for (double& db : offsets)
    {
      db = offset(random);
      if (!GivesPower(db) && mismatches++ == 0) first = db;
    }
    EXPECT_EQ(mismatches, 0) << r.name << ", first at " << first << " dB";
    // Every whole 64th of a binade and every binade the range reaches turn up among this many offsets.
    for (auto set = voicelanes::LaneSet::kSse2; set <= voicelanes::BestLaneSet();
         set = static_cast<voicelanes::LaneSet>(static_cast<int>(set) + 1))
      EXPECT_EQ(LaneMismatches(set, offsets, first), 0)
          << r.name << " in lanes of " << voicelanes::LaneWidth(set) << ", first at " << first << " dB";
  }

  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {0.0,     -0.0,   20.0,    -20.0,  6.0,   -6.0,   120.0, 1279.99999, 1280.0,
                             -1280.0, 1e-300, -1e-300, 5e-324, 1e300, -1e300, inf,   -inf};
  for (double db : specials) EXPECT_TRUE(GivesPower(db)) << db << " dB";
  EXPECT_EQ(LevelGain(0.0), 1.0);
  EXPECT_TRUE(std::isnan(LevelGain(std::numeric_limits<double>::quiet_NaN())));
}
