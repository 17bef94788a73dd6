// The wave-library catalogue over a temporary wave bank: schemes, merging, bad files, links, labels, filters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "SpaceTestFiles.h"
#include "instrument/space/SpaceNominalPeriod.h"
#include "instrument/space/WaveLibraryCatalog.h"
#include "instrument/space/WaveLibraryQuery.h"

using namespace spacetables;
using spacetest::SpcFile;
using spacetest::TempWaveBank;
using spacetest::WriteSpc;

namespace
{
// Takes the key by value, so setting its tune here leaves the caller's key alone. The tune
// argument replaces whatever tune the key carried.
SpcFile Spc(SpaceTableKey key, double periodDays, uint8_t tune = 0)
{
  SpcFile f;
  key.tune = tune;
  f.key = key;
  f.periodDays = periodDays;
  return f;
}

// Mode 1 keys get the date 2000-01-01, which then shows up in the entry's display name; mode 0
// keys keep the default date.
SpaceTableKey Planet(uint8_t planet, uint8_t mode = 0, uint8_t mod = 0)
{
  SpaceTableKey k;
  k.planet = planet, k.mode = mode, k.mod = mod;
  if (mode == 1) k.year = 2000, k.month = 1, k.day = 1;
  return k;
}

// The pointer refers into the catalogue and is valid only until the catalogue is changed.
const WaveLibraryEntry* Find(const WaveCatalog& c, const std::string& name)
{
  for (const WaveLibraryEntry& e : c)
    if (e.name == name) return &e;
  return nullptr;
}
} // namespace

TEST(WaveLibraryCatalog, EverySchemeMergesIntoOneEntryPerIdentity)
{
  TempWaveBank bank;
  // Venus: flat averaged and tuned. Mars: pair folder avg + tune. Jupiter: legacy tune only.
  // Saturn: old long name whose variant word is "tune". Moon Earth: pair folder with date and place.
  WriteSpc(bank.PathOf("Cosmic/CA_Venus_0Ari.spc"), Spc(Planet(2), 224.7));
  WriteSpc(bank.PathOf("Cosmic/CT_Venus_0Ari.spc"), Spc(Planet(2), 224.7, 1));
  WriteSpc(bank.PathOf("Cosmic/w.Mars__m.none/avg.spc"), Spc(Planet(4), 686.98));
  WriteSpc(bank.PathOf("Cosmic/w.Mars__m.none/tune.spc"), Spc(Planet(4), 686.98, 1));
  WriteSpc(bank.PathOf("Cosmic/Mod-None/Jupiter/tune.spc"), Spc(Planet(5), 4332.6, 1));
  WriteSpc(bank.PathOf("wave_M0_p6_m0_00000000_+00000_+00000_tune.spc"), Spc(Planet(6), 10759, 1));
  WriteSpc(bank.PathOf("wave_M0_p7_m0_00000000_+00000_+00000_avg.spc"), Spc(Planet(7), 30687));
  WriteSpc(bank.PathOf("Earth/w.Moon__m.Sun/2000-01-01_lon+00.00_lat+00.00/avg.spc"), Spc(Planet(0, 1, 4), 29.5));

  WaveCatalog c;
  ScanWaveLibrary(c);
  // Eight files make six entries, because the averaged and tuned files of Venus and of Mars each
  // merge into one.
  ASSERT_EQ(c.size(), 6u);
  struct Case
  {
    const char* name;
    const char* avg; // relative path, or "" for none
    const char* tune;
  };
  // The paths drive every check below: an empty one means the entry must lack that variant, both
  // in its flag and in its path.
  const Case cases[] = {
      {"Venus", "Cosmic/CA_Venus_0Ari.spc", "Cosmic/CT_Venus_0Ari.spc"},
      {"Mars", "Cosmic/w.Mars__m.none/avg.spc", "Cosmic/w.Mars__m.none/tune.spc"},
      {"Jupiter", "", "Cosmic/Mod-None/Jupiter/tune.spc"},
      {"Saturn", "", "wave_M0_p6_m0_00000000_+00000_+00000_tune.spc"},
      {"Uranus", "wave_M0_p7_m0_00000000_+00000_+00000_avg.spc", ""},
      {"Moon - Sun 2000-01-01", "Earth/w.Moon__m.Sun/2000-01-01_lon+00.00_lat+00.00/avg.spc", ""},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    const WaveLibraryEntry* e = Find(c, k.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->hasAvg, k.avg[0] != '\0');
    EXPECT_EQ(e->hasTune, k.tune[0] != '\0');
    EXPECT_EQ(e->avgPath, k.avg[0] ? bank.PathOf(k.avg) : "");
    EXPECT_EQ(e->tunePath, k.tune[0] ? bank.PathOf(k.tune) : "");
    // The entry's key has tune 0 even where only a tuned file exists, as for Jupiter and Saturn.
    // The flags, not the key, tell which variants can be loaded.
    EXPECT_EQ(e->key.tune, 0);
    EXPECT_EQ(e->frames, 1);
  }
  // Sorted by period: Moon (29.5) first, Saturn's 10759 before Uranus' 30687.
  EXPECT_EQ(c.front().name, "Moon - Sun 2000-01-01");
  EXPECT_EQ(c.back().name, "Uranus");
}

TEST(WaveLibraryCatalog, BadFilesLinksAndLongPathsAreSkipped)
{
  TempWaveBank bank;
  WriteSpc(bank.PathOf("Cosmic/CA_Venus_0Ari.spc"), Spc(Planet(2), 224.7));
  // Everything but the version is valid, so the version alone must keep this file out.
  SpcFile oldVersion = Spc(Planet(4), 10);
  oldVersion.version = 14;
  WriteSpc(bank.PathOf("Cosmic/CA_Mars_0Ari.spc"), oldVersion);
  // A period of 0 must be refused, and so must the NaN below, which compares false with everything
  // and would slip through a plain test for zero or less.
  WriteSpc(bank.PathOf("Cosmic/CA_Jupiter_0Ari.spc"), Spc(Planet(5), 0.0));
  SpcFile nanPeriod = Spc(Planet(6), std::numeric_limits<double>::quiet_NaN());
  WriteSpc(bank.PathOf("Cosmic/CA_Saturn_0Ari.spc"), nanPeriod);
  spacetest::WriteBytes(bank.PathOf("Cosmic/CA_Moon_0Ari.spc"), {1, 2, 3}); // truncated
  WriteSpc(bank.PathOf("Cosmic/CA_Pluto_0Ari.SPC"), Spc(Planet(9), 90560)); // suffix is case-sensitive
  // A link back to the bank's root and a link loop between two folders: each folder is walked once.
  ASSERT_EQ(::symlink(bank.Root().c_str(), bank.PathOf("Cosmic/back").c_str()), 0);
  std::filesystem::create_directories(bank.PathOf("a"));
  std::filesystem::create_directories(bank.PathOf("b"));
  ASSERT_EQ(::symlink(bank.PathOf("b").c_str(), bank.PathOf("a/to-b").c_str()), 0);
  ASSERT_EQ(::symlink(bank.PathOf("a").c_str(), bank.PathOf("b/to-a").c_str()), 0);
  // The link has the right suffix but no target, so the scan has to cope with a name it can list
  // but not open.
  ASSERT_EQ(::symlink("missing", bank.PathOf("Cosmic/dangling.spc").c_str()), 0);
  // A file deeper than the longest path the walk visits: skipped, not opened under a cut name.
  std::string deep = "Cosmic";
  while (deep.size() < 1600) deep += "/" + std::string(100, 'd');
  WriteSpc(bank.PathOf(deep + "/CA_Neptune_0Ari.spc"), Spc(Planet(8), 60190));

  WaveCatalog c;
  ScanWaveLibrary(c);
  // Venus must appear once, although the link back to the root offers a second way to reach it.
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].name, "Venus");
  EXPECT_EQ(c[0].avgPath, bank.PathOf("Cosmic/CA_Venus_0Ari.spc"));
}

TEST(WaveLibraryCatalog, NoWaveBankGivesAnEmptyCatalogue)
{
  spacetest::ScopedEnv home("HOME", nullptr);
  spacetest::ScopedEnv data("XDG_DATA_HOME", nullptr);
  // Starts with three entries, so an empty result also proves that the scan clears what the
  // catalogue held before.
  WaveCatalog c(3);
  ScanWaveLibrary(c);
  EXPECT_TRUE(c.empty());
}

TEST(WaveLibraryCatalog, TunedNamesFollowTheNamingSchemes)
{
  struct Case
  {
    const char* base;
    bool tuned;
  };
  // Three forms count as tuned: the prefixes CT_ and ET_, the bare name tune.spc, and a long wave_
  // name ending in _tune.spc. The ending alone is not enough, so CA_Venus_tune.spc and my_tune.spc
  // are not tuned.
  const Case cases[] = {
      {"CT_Venus_0Ari.spc", true},
      {"ET_Moon_Mars_2000-01-01_lon+1.00_lat+1.00.spc", true},
      {"CA_Venus_0Ari.spc", false},
      {"tune.spc", true},
      {"avg.spc", false},
      {"wave_M0_p2_m0_00000000_+00000_+00000_tune.spc", true},
      {"wave_M0_p2_m0_00000000_+00000_+00000_avg.spc", false},
      {"CA_Venus_tune.spc", false},
      {"my_tune.spc", false},
      {"Xtune.spc", false},
  };
  for (const Case& k : cases) EXPECT_EQ(WaveLibraryIsTunedName(k.base), k.tuned) << k.base;
}

TEST(WaveLibraryCatalog, SortsByPeriodThenNameBytes)
{
  // Three entries share period 5, so their names decide: "Mars" before "Moon", and "Moon" before
  // the longer name it begins. "Zeta" would be last by name but leads with period 1.
  WaveCatalog c(4);
  c[0].name = "Moon - Mars", c[0].periodDays = 5;
  c[1].name = "Moon", c[1].periodDays = 5;
  c[2].name = "Zeta", c[2].periodDays = 1;
  c[3].name = "Mars", c[3].periodDays = 5;
  SortWaveLibrary(c);
  EXPECT_EQ(c[0].name, "Zeta");
  EXPECT_EQ(c[1].name, "Mars");
  EXPECT_EQ(c[2].name, "Moon");
  EXPECT_EQ(c[3].name, "Moon - Mars");
}

TEST(WaveLibraryQuery, LabelsFiltersAndKinds)
{
  struct LabelCase
  {
    double days;
    const char* label;
  };
  // The format is chosen from the unrounded period: 9.9999 is still below 10, so it keeps three
  // decimals and prints as 10.000, while 10 itself prints as 10.0. Long periods turn into years:
  // 400 / 365.25 gives 1.10, and 4000 / 365.25 gives 11 without decimals. A negative period shows
  // a question mark.
  const LabelCase labels[] = {{0.5, "Venus · 0.500 d"}, {10, "Venus · 10.0 d"}, {400, "Venus · 1.10 yr"},
                              {4000, "Venus · 11 yr"},  {-1, "Venus · ?"},      {9.9999, "Venus · 10.000 d"}};
  for (const LabelCase& k : labels)
  {
    WaveLibraryEntry e; // no name: the display name of the default key
    e.periodDays = k.days;
    EXPECT_EQ(WaveLibraryEntryLabel(e, false), k.label);
    // With the second argument true the label is the name alone, without the period.
    EXPECT_EQ(WaveLibraryEntryLabel(e, true), "Venus");
  }

  WaveCatalog c(5);
  c[0].key = Planet(0, 1, 4);
  c[1].key = Planet(0, 1, 0);
  c[2].key = Planet(2, 0, 0);
  c[3].key = Planet(4, 1, 4);
  c[4].key = Planet(4, 1, 0), c[4].key.modPlanet = 5; // a planet modulator lists with kind 0
  // Both vectors start with a stray 9, so the comparisons also prove that each call replaces its
  // output instead of appending to it.
  std::vector<int> kinds{9}, indices{9};
  WaveLibraryModulatorsForMode(c, 1, kinds);
  // Entry 2 has mode 0 and adds nothing here. The other four share two kinds, each listed once and
  // in rising order.
  EXPECT_EQ(kinds, (std::vector<int>{0, 4}));
  FilterWaveLibrary(c, 1, 4, indices);
  EXPECT_EQ(indices, (std::vector<int>{0, 3}));
  FilterWaveLibrary(c, 1, 0, indices);
  EXPECT_EQ(indices, (std::vector<int>{1, 4}));
  // kinds still holds 0 and 4 from above, so an empty catalogue must clear it.
  WaveLibraryModulatorsForMode(WaveCatalog(), 1, kinds);
  EXPECT_TRUE(kinds.empty());
}

TEST(SpaceNominalPeriod, MeanMotionsGiveThePeriod)
{
  struct Case
  {
    SpaceTableKey key;
    double days;
  };
  SpaceTableKey marsMod = Planet(2);
  // With a modulator the period follows the difference of the two daily motions: 360 / 224.7 is
  // about 1.602 degrees and 360 / 686.98 about 0.524, which leaves 1.078 degrees a day, or about
  // 333.9 days.
  marsMod.modPlanet = 4;
  SpaceTableKey body = Planet(0);
  // The wave body takes precedence over planet 0, so the expected period is about 365.25 days.
  body.waveBody = 10433;
  const Case cases[] = {
      {Planet(2), 224.7},  // Venus, no modulator
      {Planet(3), 365.26}, // Earth
      {marsMod, 360.0 / (360.0 / 224.7 - 360.0 / 686.98)},
      {Planet(0, 1), 360.0 / 13.176},     // Earth-mode Moon
      {Planet(3, 1), 1e9},                // no motion at all
      {body, 360.0 / 0.9856262833675564}, // a body moves like the Sun
  };
  // The tolerance is relative, because the periods run from about 27 days to 1e9, the value
  // expected in place of a division by zero motion.
  for (const Case& k : cases) EXPECT_NEAR(SpaceNominalPeriodDays(k.key), k.days, 1e-9 * k.days);
}
