// Display names of keys and bodies, with the asteroid list read once per process.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "SpaceTestFiles.h"
#include "instrument/space/WaveDisplayNames.h"

using namespace spacetables;

namespace
{
// The asteroid list is read once per process, so its wave bank is in place before any test runs.
class AsteroidListEnvironment : public ::testing::Environment
{
public:
  // GoogleTest calls this after main has started and before the first test, so the list is on disk
  // before the first lookup reads it.
  void SetUp() override
  {
    mBank = std::make_unique<spacetest::TempWaveBank>();
    // 433 appears twice and the tests expect "Eros", so the later line wins. 1566 is followed by
    // two words and only the first becomes the name. 99 has no name, so it has to look as if it
    // were not listed.
    const std::string text = "433 Wrong\n"
                             "# a comment line\n"
                             "433 Eros\n"
                             "1566 Icarus near-earth\n"
                             "no number here\n"
                             "99\n";
    spacetest::WriteBytes(mBank->PathOf("ephe/seasnam.txt"), std::vector<uint8_t>(text.begin(), text.end()));
  }
  void TearDown() override { mBank.reset(); }

private:
  std::unique_ptr<spacetest::TempWaveBank> mBank;
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here frees it.
// Registering it from a namespace-scope initialiser gets it in before RUN_ALL_TESTS, as GoogleTest
// requires.
const auto* const sEnvironment = ::testing::AddGlobalTestEnvironment(new AsteroidListEnvironment);
} // namespace

// Tests run in the order they are defined unless shuffled or filtered, so this one stays first in
// the file: its threads then race to trigger the one-time read.
TEST(WaveDisplayNames, FirstLookupsFromSeveralThreadsAgree)
{
  std::vector<std::thread> threads;
  // Sized before any thread starts, so each thread writes its own element and needs no lock.
  std::vector<std::string> names(6);
  for (size_t i = 0; i < names.size(); ++i)
    threads.emplace_back(
        [&names, i]
        {
          char name[kSeasnamNameSize] = "untouched";
          names[i] = WaveLookupSeasnamName(433, name) ? name : "";
        });
  for (std::thread& t : threads) t.join();
  for (const std::string& name : names) EXPECT_EQ(name, "Eros");
}

TEST(WaveDisplayNames, BodyLabels)
{
  // A body above 10000 is looked up by its number less 10000: 10433 finds 433, "Eros". With no
  // name found, as for 10099 and 10500, the label falls back to SE and the full number.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "Body"},         {-4, "Body"},           {15, "SE15"},       {17, "Ceres"},
      {20, "Vesta"},       {22, "Pholus"},         {23, "SE23"},       {10000, "SE10000"},
      {10433, "433 Eros"}, {11566, "1566 Icarus"}, {10099, "SE10099"}, {10500, "SE10500"},
  };
  for (const auto& [body, label] : cases) EXPECT_EQ(WaveSeBodyLabel(body), label) << body;
  // A failed lookup must leave the caller's buffer as it was.
  char name[kSeasnamNameSize] = "kept";
  EXPECT_FALSE(WaveLookupSeasnamName(500, name));
  EXPECT_STREQ(name, "kept");
}

TEST(WaveDisplayNames, KeyNames)
{
  SpaceTableKey earth;
  earth.mode = 1, earth.planet = 0, earth.mod = 4, earth.year = 2000, earth.month = 1, earth.day = 1;
  SpaceTableKey asteroid;
  // The wave body outranks planet 0, so the name starts with the asteroid and not with the Moon.
  asteroid.planet = 0, asteroid.waveBody = 10433, asteroid.modPlanet = 4;
  SpaceTableKey unknown = asteroid;
  unknown.waveBody = 10434;
  SpaceTableKey odd;
  // Planet 30 has no name and becomes "Body", while modulator body 20 outranks modulator kind 4
  // and gives "Vesta".
  odd.planet = 30, odd.modBody = 20, odd.mod = 4;
  SpaceTableKey cosmicDate;
  cosmicDate.year = 2000;
  SpaceTableKey earthNoDate;
  earthNoDate.mode = 1;
  const std::pair<SpaceTableKey, const char*> cases[] = {
      {SpaceTableKey(), "Venus"},    {earth, "Moon - Sun 2000-01-01"},
      {asteroid, "433 Eros - Mars"}, {unknown, "SE10434 - Mars"},
      {odd, "Body - Vesta"},         {cosmicDate, "Venus"},
      {earthNoDate, "Venus"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(WaveLibraryDisplayName(key), name);
}

TEST(WaveDisplayNames, AsteroidListFileRules)
{
  spacetest::TempDir dir;
  AsteroidNameList list;
  EXPECT_FALSE(list.Load(dir.Path() + "/missing.txt"));
  EXPECT_EQ(list.Find(433), nullptr);
  // A name of 200 characters is cut to 127 when loaded, not rejected.
  const std::string longName(200, 'x');
  const std::string text = "7 " + longName + "\n";
  spacetest::WriteBytes(dir.Path() + "/list.txt", std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(list.Load(dir.Path() + "/list.txt"));
  ASSERT_NE(list.Find(7), nullptr);
  EXPECT_EQ(*list.Find(7), std::string(127, 'x'));
}
