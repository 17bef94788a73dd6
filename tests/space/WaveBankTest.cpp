// Wave-bank names: building them from keys, reading them back, and finding files under each scheme.
#include <gtest/gtest.h>

#include <filesystem>

#include "SpaceTestFiles.h"
#include "tests/support/ScopedLocale.h"
#include "instrument/space/WaveBankLookup.h"
#include "instrument/space/WaveBankNames.h"
#include "instrument/space/WaveBankParse.h"
#include "instrument/space/WaveBankRoot.h"

using namespace spacetables;

namespace
{
// The place is held in hundredths of a degree: lonE2 1250 is named lon+12.50 and latE2 -3390 is
// named lat-33.90.
SpaceTableKey EarthMoonMars()
{
  SpaceTableKey k;
  k.mode = 1, k.planet = 0, k.modPlanet = 4, k.year = 2000, k.month = 1, k.day = 1, k.lonE2 = 1250, k.latE2 = -3390;
  return k;
}

// Only the modulator kind is set, so the wheel stays the default, Venus. Pair and legacy folders
// can name a kind (4 is Sun), a flat name cannot.
SpaceTableKey Kind(uint8_t mod)
{
  SpaceTableKey k;
  k.mod = mod;
  return k;
}

// Planet is set to 0 instead of the default 2 because the legacy parser gives planet 0 for a
// numbered wheel body, and the round-trip test compares whole keys.
SpaceTableKey Bodies(int32_t wheel, int32_t mod)
{
  SpaceTableKey k;
  k.planet = 0, k.waveBody = wheel, k.modBody = mod;
  return k;
}
} // namespace

TEST(WaveBankNames, EachSchemeNamesTheKey)
{
  // The variant shows only in the flat name, as CA or CT; the pair and legacy columns are folders,
  // whose files avg.spc and tune.spc carry it.
  struct Case
  {
    SpaceTableKey key;
    bool tune;
    const char* flat;
    const char* pair;
    const char* legacy;
  };
  SpaceTableKey planet30;
  planet30.planet = 30;
  // modBody 0 means no modulator body, so modPlanet 4 decides and the modulator is named Mars.
  SpaceTableKey bodyMars = Bodies(10433, 0);
  bodyMars.modPlanet = 4;
  const Case cases[] = {
      {SpaceTableKey(), false, "CA_Venus_0Ari", "Cosmic/w.Venus__m.none", "Cosmic/Mod-None/Venus"},
      {SpaceTableKey(), true, "CT_Venus_0Ari", "Cosmic/w.Venus__m.none", "Cosmic/Mod-None/Venus"},
      {bodyMars, true, "CT_se10433_Mars", "Cosmic/w.se10433__m.Mars", "Cosmic/Mars/SE10433"},
      {Kind(4), false, "CA_Venus_0Ari", "Cosmic/w.Venus__m.Sun", "Cosmic/Mod-Sun/Venus"},
      {Bodies(12, 20), false, "CA_se12_se20", "Cosmic/w.se12__m.se20", "Cosmic/SE20/SE12"},
      {planet30, false, "CA_Moon_0Ari", "Cosmic/w.Moon__m.none", "Cosmic/Mod-None/Moon"},
      {EarthMoonMars(), false, "EA_Moon_Mars_2000-01-01_lon+12.50_lat-33.90",
       "Earth/w.Moon__m.Mars/2000-01-01_lon+12.50_lat-33.90", "Earth/Mars/Moon/2000-01-01_lon+12.50_lat-33.90"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(SpaceFlatName(c.key, c.tune), c.flat);
    EXPECT_EQ(WaveBuildRelPath(c.key, true), c.pair);
    EXPECT_EQ(WaveBuildRelPath(c.key, false), c.legacy);
  }
  // The old long name has a field for the modulator kind but none for a modulator planet, so the
  // key is changed to a kind first. The date is a five-digit year, month and day: 2000-01-01
  // becomes 020000101.
  SpaceTableKey old = EarthMoonMars();
  old.modPlanet = kNoModPlanet, old.mod = 4;
  EXPECT_EQ(WaveOldLongName(old, true), "wave_M1_p0_m4_020000101_+01250_-03390_tune.spc");

  // Eight bytes hold seven characters and the terminator, so CA_Venus_0Ari is cut to CA_Venu. The
  // call reports failure yet leaves a terminated string.
  char small[8];
  EXPECT_FALSE(SpaceFlatName(SpaceTableKey(), false, small, sizeof(small)));
  EXPECT_STREQ(small, "CA_Venu");
}

// A plug-in host may run with the user's decimal comma: an Earth table's place is named, and read back, as the
// table tool and the standalone name it, or the table made once is never found again.
TEST(WaveBankNames, APlaceIsNamedAndReadWithAPointWhateverTheLocale)
{
  // -5 hundredths is the awkward case: the whole degrees are -5 / 100 = 0, so the minus has to
  // come from the full value to give lon-0.05. Zero is written with a plus.
  SpaceTableKey west = EarthMoonMars();
  west.lonE2 = -5, west.latE2 = 0;
  testsupport::ScopedLocale german(LC_NUMERIC, "de_DE");
  if (!german.Taken()) GTEST_SKIP() << "no locale with a decimal comma could be had";
  for (const auto& [key, flat] : {std::pair{EarthMoonMars(), "EA_Moon_Mars_2000-01-01_lon+12.50_lat-33.90"},
                                  std::pair{west, "EA_Moon_Mars_2000-01-01_lon-0.05_lat+0.00"}})
  {
    EXPECT_EQ(SpaceFlatName(key, false), flat);
    SpaceTableKey parsed;
    bool tune = true;
    ASSERT_TRUE(SpaceParseFlatName(flat, &parsed, &tune)) << flat;
    EXPECT_TRUE(parsed == key) << flat;
    ASSERT_TRUE(
        WaveParseCachePath(("/b/WaveBank/" + WaveBuildRelPath(key, true) + "/avg.spc").c_str(), &parsed, &tune));
    EXPECT_TRUE(parsed == key) << flat;
  }
}

TEST(WaveBankNames, NamesParseBackIntoTheirKeys)
{
  // Every scheme that can express a key reads back to that key and variant.
  SpaceTableKey earthKind = EarthMoonMars();
  earthKind.modPlanet = kNoModPlanet, earthKind.mod = 4;
  SpaceTableKey legacyOnlyKind = Kind(9);
  SpaceTableKey bodyMars = Bodies(10433, 0);
  bodyMars.modPlanet = 4;
  struct Case
  {
    // The flags tell which schemes give back the same key. A false flag skips the scheme; it does
    // not claim that parsing fails.
    SpaceTableKey key;
    bool flat, pair, legacy, old;
  };
  // The old column is false wherever a key has a body or a modulator planet, which long names
  // cannot hold; the flat column is false for kinds.
  const Case cases[] = {
      {SpaceTableKey(), true, true, true, true},
      // Flat and pair names of a wheel body leave the planet as it was (2), so only legacy folders give planet 0.
      {bodyMars, false, false, true, false},
      {Bodies(12, 20), false, false, true, false},
      {EarthMoonMars(), true, true, true, false},
      {earthKind, false, true, true, true},
      {legacyOnlyKind, false, false, true, true}, // "Neptune" reads back as a modulator planet in pair folders
  };
  const std::string bank = "/data/WaveBank/";
  for (const Case& c : cases)
  {
    for (bool tune : {false, true})
    {
      const std::string variant = tune ? "/tune.spc" : "/avg.spc";
      // Flat files lie directly in the Cosmic or Earth folder and need .spc added. Old names lie
      // in the bank's root and already end in .spc, and both carry the variant in the name itself.
      const std::pair<bool, std::string> paths[] = {
          {c.flat, bank + SpaceTopFolder(c.key) + "/" + SpaceFlatName(c.key, tune) + ".spc"},
          {c.pair, bank + WaveBuildRelPath(c.key, true) + variant},
          {c.legacy, bank + WaveBuildRelPath(c.key, false) + variant},
          {c.old, bank + WaveOldLongName(c.key, tune)},
      };
      for (const auto& [roundTrips, path] : paths)
      {
        if (!roundTrips) continue;
        SpaceTableKey parsed;
        // Starts as the opposite of the expected variant, so a parser that leaves the flag
        // untouched fails the check.
        bool parsedTune = !tune;
        ASSERT_TRUE(WaveParseCachePath(path.c_str(), &parsed, &parsedTune)) << path;
        EXPECT_TRUE(parsed == c.key) << path;
        EXPECT_EQ(parsedTune, tune) << path;
      }
    }
  }
}

TEST(WaveBankNames, ParsersFollowTheirOwnRules)
{
  SpaceTableKey k;
  bool tune = true;
  ASSERT_TRUE(WaveParseCachePath("/x/WaveBank/Earth/w.Moon__m.Sun/2000-01-01_lon+12.50_lat-33.90/tune.spc", &k, &tune));
  EXPECT_EQ(k.mode, 1);
  EXPECT_EQ(k.planet, 0);
  // Sun is read as a kind, not a planet, so it lands in mod and modPlanet keeps its "none" value.
  EXPECT_EQ(k.mod, 4);
  EXPECT_EQ(k.modPlanet, kNoModPlanet);
  EXPECT_EQ(k.lonE2, 1250);
  EXPECT_EQ(k.latE2, -3390);
  EXPECT_TRUE(tune);

  // A flat wheel body leaves the planet as it was.
  ASSERT_TRUE(SpaceParseFlatName("CA_se12_0Ari.spc", &k, &tune));
  EXPECT_EQ(k.waveBody, 12);
  // k still held planet 0 from the Earth path above, so the 2 shows that the parser starts from a
  // default key and not from what the caller passed in.
  EXPECT_EQ(k.planet, 2);
  EXPECT_FALSE(tune);

  const char* rejected[] = {
      "CA_Venus",                                  // no modulator
      "XA_Venus_0Ari",                             // neither Cosmic nor Earth
      "CA_Venus_Sun",                              // kinds have no flat name
      "EA_Moon_Mars",                              // Earth without date and place
      "EA_Moon_Mars_2000-01-01_lonnan_lat+1.00",   // a NaN place
      "EA_Moon_Mars_2000-01-01_lon1e300_lat+1.00", // beyond hundredths in 32 bits
      "CA_se99999999999_0Ari",                     // body beyond 32 bits
  };
  for (const char* name : rejected) EXPECT_FALSE(SpaceParseFlatName(name, &k, &tune)) << name;
  // In order: body number 0, an unknown modulator, an empty one, an unknown top folder, no
  // WaveBank folder, Earth without its date and place folder, a legacy path without a wheel, an
  // unknown legacy modulator, a file in no scheme, and no path.
  const char* rejectedPaths[] = {
      "/x/WaveBank/Cosmic/w.se0__m.none/avg.spc",
      "/x/WaveBank/Cosmic/w.Venus__m.Foo/avg.spc",
      "/x/WaveBank/Cosmic/w.Venus__m./avg.spc",
      "/x/WaveBank/Galaxy/w.Venus__m.none/avg.spc",
      "/x/Other/Cosmic/w.Venus__m.none/avg.spc",
      "/x/WaveBank/Earth/w.Venus__m.none/avg.spc",
      "/x/WaveBank/Cosmic/Mod-None/avg.spc",
      "/x/WaveBank/Cosmic/Mod-Foo/Venus/avg.spc",
      "/x/WaveBank/notes.spc",
      "",
  };
  for (const char* path : rejectedPaths) EXPECT_FALSE(WaveParseCachePath(path, &k, &tune)) << path;
  // Matching is case-sensitive, and failure is -1 because 0 is a valid planet.
  EXPECT_EQ(WavePlanetFromDirName("venus"), -1);
  EXPECT_EQ(WavePlanetFromDirName("EMB"), 23);
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty bank of its
// own and no file left by one can answer another's lookup.
class WaveBankLookupTest : public ::testing::Test
{
protected:
  // Three bytes are no real table, but they are enough here: the lookup goes by path and kind of
  // file, not by content.
  void Touch(const std::string& relative) { spacetest::WriteBytes(mBank.PathOf(relative), {1, 2, 3}); }
  // An empty result means not found. The size can be lowered to see how the lookup treats a buffer
  // that is too short.
  std::string Find(const SpaceTableKey& key, bool tune, size_t size = kWavePathSize)
  {
    std::vector<char> path(size, '\0');
    return WaveFindCacheFile(key, tune, path.data(), size) ? std::string(path.data()) : std::string();
  }

  spacetest::TempWaveBank mBank;
};

TEST_F(WaveBankLookupTest, EachSchemeIsFound)
{
  struct Case
  {
    const char* file;
    SpaceTableKey key;
    bool tune;
  };
  SpaceTableKey kind = Kind(4);
  SpaceTableKey old = EarthMoonMars();
  old.modPlanet = kNoModPlanet, old.mod = 3;
  // Files of earlier rows stay in the bank, so no two rows may share both key and variant. The
  // third row also has to pass over the first row's CT_Venus_0Ari.spc, which has the same wheel
  // and variant but no modulator.
  const Case cases[] = {
      {"Cosmic/CT_Venus_0Ari.spc", SpaceTableKey(), true},
      {"Earth/w.Moon__m.Mars/2000-01-01_lon+12.50_lat-33.90/avg.spc", EarthMoonMars(), false},
      {"Cosmic/Mod-Sun/Venus/tune.spc", kind, true},
      {"wave_M1_p0_m3_020000101_+01250_-03390_avg.spc", old, false},
  };
  for (const Case& c : cases)
  {
    Touch(c.file);
    EXPECT_EQ(Find(c.key, c.tune), mBank.PathOf(c.file));
  }
}

TEST_F(WaveBankLookupTest, SchemesAreTriedInOrderWithoutVariantFallback)
{
  // Only the avg variant exists, so asking for tune must find nothing; handing out the other
  // variant would load a different table unnoticed.
  Touch("Cosmic/w.Venus__m.none/avg.spc");
  EXPECT_EQ(Find(SpaceTableKey(), true), "");
  EXPECT_EQ(Find(SpaceTableKey(), false), mBank.PathOf("Cosmic/w.Venus__m.none/avg.spc"));
  // With both files present the flat one wins, which fixes its place ahead of the pair folder.
  Touch("Cosmic/CA_Venus_0Ari.spc");
  EXPECT_EQ(Find(SpaceTableKey(), false), mBank.PathOf("Cosmic/CA_Venus_0Ari.spc"));
  EXPECT_TRUE(WaveCacheExists(SpaceTableKey(), false));
}

TEST_F(WaveBankLookupTest, ModulatorKindNeverTakesTheUnmodulatedFlatFile)
{
  // A flat name built from Kind(4) is also CA_Venus_0Ari, as it drops the kind. The lookup
  // therefore has to skip the flat scheme for such keys, or a Sun-modulated request would get the
  // unmodulated table.
  Touch("Cosmic/CA_Venus_0Ari.spc");
  EXPECT_EQ(Find(Kind(4), false), "");
  Touch("Cosmic/w.Venus__m.Sun/avg.spc");
  EXPECT_EQ(Find(Kind(4), false), mBank.PathOf("Cosmic/w.Venus__m.Sun/avg.spc"));
}

TEST_F(WaveBankLookupTest, OldLongNamesAnswerOnlyKeysTheyCanExpress)
{
  // Only the old long-name file of the unmodulated Moon is present.
  SpaceTableKey moon;
  moon.planet = 1;
  Touch("wave_M0_p1_m0_000000000_+00000_+00000_avg.spc");
  // This proves that the file can be found, so the empty results below come from the one field
  // changed in each key.
  ASSERT_EQ(Find(moon, false), mBank.PathOf("wave_M0_p1_m0_000000000_+00000_+00000_avg.spc"));
  // Each copy sets one field that the long name has no room for. If the name simply left it out,
  // all three would match the file above and get the wrong table.
  SpaceTableKey asteroidWheel = moon, asteroidModulator = moon, planetModulator = moon;
  asteroidWheel.waveBody = 433;
  asteroidModulator.modBody = 1;
  planetModulator.modPlanet = 4;
  for (const SpaceTableKey& key : {asteroidWheel, asteroidModulator, planetModulator})
  {
    EXPECT_EQ(WaveOldLongName(key, false), "");
    EXPECT_EQ(Find(key, false), "");
  }
}

TEST_F(WaveBankLookupTest, FoldersAndCutPathsAreNotTables)
{
  // A folder takes the name of the first candidate. A check for mere existence would return it;
  // the lookup must want a file and go on to the later schemes.
  std::filesystem::create_directories(mBank.PathOf("Cosmic/CA_Venus_0Ari.spc"));
  EXPECT_EQ(Find(SpaceTableKey(), false), "");
  Touch("Cosmic/Mod-None/Venus/avg.spc");
  EXPECT_EQ(Find(SpaceTableKey(), false), mBank.PathOf("Cosmic/Mod-None/Venus/avg.spc"));

  // A buffer that holds the folder's path but not the file's: no candidate is tried cut.
  Touch("Cosmic/w.Venus__m.none");
  // The extra byte is for the terminator. After the root and its slash there is room for 22
  // characters, while the flat path needs 24 and the legacy one 29. The pair path cut to 22 would
  // be exactly the file just written, which is not a table.
  const size_t fitsFolderOnly = mBank.PathOf("Cosmic/w.Venus__m.none").size() + 1;
  EXPECT_EQ(Find(SpaceTableKey(), false, fitsFolderOnly), "");
  // One byte has room for the terminator alone. The legacy table is still in the bank, so the
  // failure is due to the size.
  char tiny[1];
  EXPECT_FALSE(WaveFindCacheFile(SpaceTableKey(), false, tiny, sizeof(tiny)));
}

TEST_F(WaveBankLookupTest, CachePathCreatesItsFolders)
{
  char path[kWavePathSize];
  // The last argument asks for the folders to be made. The path follows the flat scheme, so Earth
  // is the only folder needed below the root.
  ASSERT_TRUE(WaveCachePathForKey(EarthMoonMars(), true, path, sizeof(path), true));
  EXPECT_EQ(std::string(path), mBank.PathOf("Earth/ET_Moon_Mars_2000-01-01_lon+12.50_lat-33.90.spc"));
  EXPECT_TRUE(std::filesystem::is_directory(mBank.PathOf("Earth")));
  EXPECT_FALSE(WaveCachePathForKey(EarthMoonMars(), true, path, 10, false));
}

TEST(WaveBankRoot, ComesFromTheEnvironmentOrNowhere)
{
  spacetest::TempDir dir;
  const std::string home = dir.Path();
  {
    // XDG_DATA_HOME is unset explicitly, since a value from the machine running the test would
    // take precedence over HOME.
    spacetest::ScopedEnv h("HOME", home.c_str()), x("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(WaveBankRoot(), home + "/.local/share/Ardelon4/WaveBank");
  }
  // The same folder however HOME spells it.
  for (const std::string& spelled : {home + "/", "/" + home + "//"})
  {
    spacetest::ScopedEnv h("HOME", spelled.c_str()), x("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(WaveBankRoot(), home + "/.local/share/Ardelon4/WaveBank") << spelled;
  }
  {
    // A relative XDG_DATA_HOME is passed over and HOME decides, as if the variable were unset.
    spacetest::ScopedEnv h("HOME", home.c_str()), x("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(WaveBankRoot(), home + "/.local/share/Ardelon4/WaveBank");
  }
  {
    spacetest::ScopedEnv h("HOME", nullptr), x("XDG_DATA_HOME", (home + "/data").c_str());
    EXPECT_EQ(WaveBankRoot(), home + "/data/Ardelon4/WaveBank");
  }
  {
    // An empty HOME counts as none. Without a root, both the lookup and the path builder must fail
    // instead of producing a path relative to the working directory.
    spacetest::ScopedEnv h("HOME", ""), x("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(WaveBankRoot(), "");
    char path[kWavePathSize];
    EXPECT_FALSE(WaveFindCacheFile(SpaceTableKey(), false, path, sizeof(path)));
    EXPECT_FALSE(WaveCachePathForKey(SpaceTableKey(), false, path, sizeof(path), false));
  }
  // A relative HOME names no folder: a bank there would move with the working directory.
  {
    spacetest::ScopedEnv h("HOME", "relative/home"), x("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(WaveBankRoot(), "");
  }
}

namespace
{
// The installed source takes no arguments, so the test steers its answer through this variable.
std::string sSourceAnswer;
std::string TestDataFolder()
{
  return sSourceAnswer;
}
} // namespace

// The program's data-folder source is asked on every lookup, the override still wins, and without HOME there is
// no bank whatever the source would say.
TEST(WaveBankRoot, ComesFromTheInstalledDataFolderSource)
{
  spacetest::TempDir dir;
  const std::string home = dir.Path();
  spacetest::ScopedEnv h("HOME", home.c_str()), x("XDG_DATA_HOME", nullptr);
  SetDataFolderSource(&TestDataFolder);
  // Only WaveBank is appended to the source's answer. Ardelon4 is added on the environment route
  // alone, so a source has to name the program's own folder.
  sSourceAnswer = home + "/given";
  EXPECT_EQ(WaveBankRoot(), home + "/given/WaveBank");
  // The answer changes without installing the source again, so a root remembered from the first
  // call would fail here.
  sSourceAnswer = home + "/moved";
  EXPECT_EQ(WaveBankRoot(), home + "/moved/WaveBank");
  // HOME is still set, yet there is no bank: while a source is installed, its empty answer is
  // final and the environment is not tried.
  sSourceAnswer.clear();
  EXPECT_EQ(WaveBankRoot(), "");
  sSourceAnswer = home + "/given";
  // The override is used as the bank itself, without WaveBank appended, and loses its trailing
  // slash.
  SetWaveBankRootOverride(home + "/override/");
  EXPECT_EQ(WaveBankRoot(), home + "/override");
  // An empty string removes the override, which would otherwise hide the source and the
  // environment in the checks below.
  SetWaveBankRootOverride(std::string());
  {
    // The source still answers with a folder here, so the empty root comes from the missing HOME
    // alone. The block's end restores HOME for the last check.
    spacetest::ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(WaveBankRoot(), "");
  }
  // Dropping the source brings the environment route back and keeps this test's function from
  // answering in later ones.
  SetDataFolderSource(nullptr);
  EXPECT_EQ(WaveBankRoot(), home + "/.local/share/Ardelon4/WaveBank");
}
