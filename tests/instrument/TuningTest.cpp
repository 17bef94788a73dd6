// Tuning tables, key pitches and the shared-setting hand-over between instances.
#include <cmath>

#include <gtest/gtest.h>

#include "instrument/Ardelon4SharedSetting.h"
#include "instrument/sound/Ardelon4Tuning.h"

namespace
{

double Semis(double ratio)
{
  return 12.0 * std::log2(ratio);
}

struct Tables
{
  double user[2][kTuningDegrees];
  double out[kTuningDegrees];
  Tables()
  {
    for (int t = 0; t < 2; ++t)
      for (int d = 0; d < kTuningDegrees; ++d) user[t][d] = 100.0 * (t + 1) + d; // recognisable values
  }
};

TEST(TuningTable, ChoosesTableByRootAndTuning)
{
  struct Case
  {
    int root, tuning;
    double degree1, degree10; // what the table must hold at the two degrees where the tables differ
  } cases[] = {
      {0, kTuningEqual, 1.0, 10.0},
      {24, kTuningUser, 1.0, 10.0}, // an "Equal" root ignores the user table
      {24, kTuningTarvex, 1.0, 10.0},
      {7, kTuningUser, 101.0, 110.0},  // major root: user table 0
      {19, kTuningUser, 201.0, 210.0}, // minor root: user table 1
      {4, kTuningTarvex, Semis(15.0 / 14.0), Semis(7.0 / 4.0)},
      {21, kTuningTarvex, Semis(21.0 / 20.0), Semis(9.0 / 5.0)},
      {3, 7, 1.0, 10.0}, // an unknown tuning choice plays equal
  };
  for (const Case& c : cases)
  {
    Tables t;
    BuildActiveTuningTable(c.root, c.tuning, t.user, t.out);
    EXPECT_DOUBLE_EQ(t.out[1], c.degree1) << "root " << c.root << " tuning " << c.tuning;
    EXPECT_DOUBLE_EQ(t.out[10], c.degree10) << "root " << c.root << " tuning " << c.tuning;
  }
}

TEST(TuningTable, TarvexDegreesAreTheJustRatios)
{
  const double ratios[kTuningDegrees] = {1.0,       15.0 / 14.0, 9.0 / 8.0,  6.0 / 5.0, 5.0 / 4.0, 4.0 / 3.0,
                                         7.0 / 5.0, 3.0 / 2.0,   11.0 / 7.0, 5.0 / 3.0, 7.0 / 4.0, 15.0 / 8.0};
  for (int d = 0; d < kTuningDegrees; ++d) EXPECT_DOUBLE_EQ(TarvexTuning(false)[d], Semis(ratios[d])) << d;
  EXPECT_EQ(TarvexTuning(false)[0], 0.0);
  EXPECT_DOUBLE_EQ(TarvexTuning(false)[7], 7.019550008653875);
  EXPECT_DOUBLE_EQ(TarvexTuning(true)[1], 0.8446719346967759);
  EXPECT_DOUBLE_EQ(TarvexTuning(true)[10], 10.175962878659401);
}

TEST(KeyPitch, FollowsRootTableAndShifts)
{
  double equal[kTuningDegrees];
  for (int d = 0; d < kTuningDegrees; ++d) equal[d] = d;
  double tarvex[kTuningDegrees];
  for (int d = 0; d < kTuningDegrees; ++d) tarvex[d] = TarvexTuning(false)[d];

  struct Case
  {
    const double (*table)[kTuningDegrees];
    int key, root, octave, transpose;
    double pitch; // octaves relative to A4
  } cases[] = {
      {&equal, 69, 0, 0, 0, 0.0},
      {&equal, 60, 0, 0, 0, -0.75},
      {&equal, 57, 0, 0, 0, -1.0},
      {&equal, 69, 9, 0, 0, 0.0},
      {&tarvex, 69, 9, 0, 0, 0.0},
      {&tarvex, 81, 9, 0, 0, 1.0},
      {&tarvex, 57, 9, 0, 0, -1.0},
      {&equal, 60, 0, 1, 2, 5.0 / 12.0},
      {&equal, 0, 0, -2, 0, (-60 - 9 - 24) / 12.0},
      {&tarvex, 76, 9, 0, 0, Semis(3.0 / 2.0) / 12.0},          // E above A: a just fifth
      {&tarvex, 62, 9, 0, 0, (Semis(4.0 / 3.0) - 12.0) / 12.0}, // D below A: a just fourth above the A below
  };
  for (const Case& c : cases)
    EXPECT_NEAR(KeyToPitch(c.key, c.root, *c.table, c.octave, c.transpose), c.pitch, 1e-12)
        << "key " << c.key << " root " << c.root;
}

TEST(SharedSetting, FirstClaimsLaterAdoptAndChangesTravel)
{
  SharedSetting shared;
  std::atomic<int32_t> mirrorA{0}, mirrorB{0};
  int32_t adopt = -1;

  // Nothing published yet: a block start finds no news.
  EXPECT_FALSE(shared.TakeNews(mirrorA, adopt));

  // The first reset publishes its own choice; the second instance adopts it.
  EXPECT_FALSE(shared.ClaimOrAdopt(7, mirrorA, adopt));
  EXPECT_EQ(mirrorA.load(), 7);
  EXPECT_TRUE(shared.ClaimOrAdopt(2, mirrorB, adopt));
  EXPECT_EQ(adopt, 7);
  EXPECT_EQ(mirrorB.load(), 7);
  EXPECT_FALSE(shared.TakeNews(mirrorB, adopt)); // already seen

  // B changes its choice; A picks it up once, and B does not hear its own publication back.
  shared.PublishIfChanged(16, mirrorB);
  EXPECT_FALSE(shared.TakeNews(mirrorB, adopt));
  ASSERT_TRUE(shared.TakeNews(mirrorA, adopt));
  EXPECT_EQ(adopt, 16);
  EXPECT_FALSE(shared.TakeNews(mirrorA, adopt));

  // A reset that finds the same value adopts nothing.
  EXPECT_FALSE(shared.ClaimOrAdopt(16, mirrorA, adopt));
}

} // namespace
