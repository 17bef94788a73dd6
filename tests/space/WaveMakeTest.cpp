// Generation-side wave-bank routines: the key queue, its manifest and the pruning of the Earth cache.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "SpaceTestFiles.h"
#include "instrument/space/WaveCachePrune.h"
#include "instrument/space/WaveMakeQueue.h"

using namespace spacetables;

namespace
{
// Mode and variants are set before the defaults are filled in. Tests that need other masks change
// them on the returned options, after the defaults have been written.
WaveMakeOptions Defaults(uint8_t mode, bool avg, bool tune)
{
  WaveMakeOptions o;
  o.mode = mode, o.makeAvg = avg, o.makeTune = tune;
  EnsureWaveMakeDefaults(o);
  return o;
}

// Counts the single keys for which pred holds; a key already stands for a wave and its modulator.
int CountPairs(const std::vector<SpaceTableKey>& keys, auto&& pred)
{
  int n = 0;
  for (const SpaceTableKey& k : keys) n += pred(k) ? 1 : 0;
  return n;
}
} // namespace

TEST(WaveMakeQueue, ExpandsWheelsAndModulators)
{
  struct Case
  {
    const char* what;
    WaveMakeOptions options;
    size_t keys;
  };
  WaveMakeOptions marsMod = Defaults(0, true, false);
  // Mask bits are numbered by planet, so bit 4 is Mars. Fifteen wheels with two choices each, none
  // or Mars, make 30 keys, less Mars on itself: 29.
  marsMod.cosmicModMask = 1u << 4;
  WaveMakeOptions both = Defaults(1, true, true);
  WaveMakeOptions extra = Defaults(0, true, false);
  // Leaves Venus as the only standard wheel. The extra body serves as wheel and modulator, so two
  // wheels with two choices, less the body on itself, give 3 keys.
  extra.cosmicWheelMask = 1u << 2;
  extra.extraBodies = {{10433, "433 Eros", true, true}};
  WaveMakeOptions none = Defaults(0, true, false);
  none.includeNoMod = false;
  const Case cases[] = {
      {"Earth defaults", Defaults(1, true, false), 8},
      {"Cosmic defaults, EMB left out", Defaults(0, true, false), 15},
      {"Mars also modulates, never itself", marsMod, 15 * 2 - 1},
      {"averaged and tuned", both, 16},
      {"a body never modulates itself", extra, 3}, // Venus-none, Venus-433, 433-none
      {"no modulator at all", none, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Starts with two keys, so the sizes also prove that the queue is replaced; the last case must
    // end at 0.
    std::vector<SpaceTableKey> keys(2);
    ExpandWaveMakeQueue(c.options, keys);
    EXPECT_EQ(keys.size(), c.keys);
    // No key may modulate itself. The planets are compared only when waveBody is 0, since
    // otherwise the body and not the planet names the wave.
    EXPECT_EQ(CountPairs(keys,
                         [](const SpaceTableKey& k)
                         {
                           return (k.modPlanet != kNoModPlanet && k.modPlanet == k.planet && k.waveBody == 0) ||
                                  (k.modBody > 0 && k.modBody == k.waveBody);
                         }),
              0);
  }
  std::vector<SpaceTableKey> keys;
  ExpandWaveMakeQueue(both, keys);
  // The averaged key comes directly before its tuned twin. The two count as equal below because
  // the library comparison ignores tune.
  EXPECT_EQ(keys[0].tune, 0);
  EXPECT_EQ(keys[1].tune, 1);
  EXPECT_TRUE(WaveLibraryKeysEqual(keys[0], keys[1]));
  EXPECT_EQ(keys[0].modPlanet, kNoModPlanet);
}

TEST(WaveMakeQueue, EarthPlaceAndSkippingExistingFiles)
{
  spacetest::TempWaveBank bank;
  WaveMakeOptions o = Defaults(1, true, false);
  // Longitude and latitude are in hundredths of a degree: 1250 is +12.50 and 7000 is +70.00, as in
  // the file name written below.
  o.year = 2000, o.month = 1, o.day = 1, o.lonE2 = 1250, o.latE2 = 7000;
  std::vector<SpaceTableKey> keys;
  ExpandWaveMakeQueue(o, keys);
  ASSERT_EQ(keys.size(), 8u);
  EXPECT_EQ(keys.front().latE2, 7000); // Moon
  EXPECT_EQ(keys.back().planet, 16);   // Ascendant, last of the standard Earth bodies
  // The Ascendant's latitude is limited to 66.00 degrees, while the Moon keeps the 70.00 that was
  // asked for.
  EXPECT_EQ(keys.back().latE2, 6600);
  spacetest::SpcFile f;
  f.key = keys.front();
  spacetest::WriteSpc(bank.PathOf("Earth/EA_Moon_0Ari_2000-01-01_lon+12.50_lat+70.00.spc"), f);
  o.skipExisting = true;
  // The Moon's averaged file now exists, so its key drops out and the queue starts with planet 10.
  ExpandWaveMakeQueue(o, keys);
  EXPECT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys.front().planet, 10);
}

TEST(WaveMakeQueue, StandardBodies)
{
  EXPECT_EQ(WaveMakeStdBodyCount(1), 8);
  // The full list counts EMB, which the default queue leaves out; hence 16 here and 15 keys above.
  EXPECT_EQ(WaveMakeStdBodyCount(0), 16);
  EXPECT_EQ(WaveMakeStdBodyAt(0, 2), 4);
  // Valid indices run from 0 to the count less one. One past the end gives -1 here, and "?" for a
  // label.
  EXPECT_EQ(WaveMakeStdBodyAt(1, 8), -1);
  EXPECT_EQ(WaveMakeStdBodyLabel(0, 15), "EMB");
  EXPECT_EQ(WaveMakeStdBodyLabel(0, 16), "?");
  WaveMakeOptions set;
  set.defaultsApplied = true;
  EnsureWaveMakeDefaults(set);
  EXPECT_EQ(set.cosmicWheelMask, 0u); // already applied: untouched
}

TEST(WaveMakeManifest, WritesHeaderAndOneLinePerKey)
{
  spacetest::TempDir dir;
  const std::string path = dir.Path() + "/manifest.txt";
  const std::string header = "# WaveMake manifest: mode planet mod year month day lonE2 latE2 tune\n";
  struct Case
  {
    std::vector<SpaceTableKey> keys;
    std::string body;
  };
  SpaceTableKey earth;
  // Negative year and longitude check that signs are written plainly, without padding.
  earth.mode = 1, earth.planet = 0, earth.year = -44, earth.month = 3, earth.day = 15, earth.lonE2 = -1250,
  earth.latE2 = 4190, earth.tune = 1;
  const Case cases[] = {{{}, ""}, {{SpaceTableKey(), earth}, "0 2 0 0 0 0 0 0 0\n1 0 0 -44 3 15 -1250 4190 1\n"}};
  for (const Case& c : cases)
  {
    // Both cases write to the same path, so finding the header only once in the second proves that
    // the file is overwritten, not appended to.
    ASSERT_TRUE(WriteWaveMakeManifest(path.c_str(), c.keys));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), header + c.body);
  }
  // A null path and a folder that does not exist must both report failure by returning false.
  EXPECT_FALSE(WriteWaveMakeManifest(nullptr, {}));
  EXPECT_FALSE(WriteWaveMakeManifest((dir.Path() + "/missing/manifest.txt").c_str(), {}));
}

TEST(PruneEarthWaveCache, DeletesTheOldestDownToTheLimits)
{
  struct Case
  {
    int files;
    off_t size;
    int keep; // index of the file to keep, -1 none
    int left;
  };
  // The limits are 24 files and 6 GiB, about 6.44e9 bytes. In the second case 17 files of 400 MB
  // would still be 6.8e9, so pruning has to go on to 16, which is 6.4e9.
  const Case cases[] = {
      {30, 1'000'000, 2, 24},    // six deleted, the oldest first, the kept one passed over
      {20, 400'000'000, -1, 16}, // sparse files: 8 GB shrinks to 6 GiB or less
      {24, 1'000, -1, 24},       // within both limits: nothing
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.files);
    spacetest::TempWaveBank bank;
    std::vector<std::string> paths;
    for (int i = 0; i < c.files; ++i)
    {
      char name[128];
      std::snprintf(name, sizeof(name), "Earth/EA_Moon_0Ari_2000-01-%02d_lon+00.00_lat+00.00.spc", i + 1);
      paths.push_back(bank.PathOf(name));
      spacetest::WriteBytes(paths.back(), {1});
      // Extends the one-byte file to its full length without writing data, so the test needs
      // little disk space while the reported sizes still add up.
      ASSERT_EQ(::truncate(paths.back().c_str(), c.size), 0);
      // Set after the writing and resizing, since both would reset the modification time to now.
      const struct timespec times[2] = {{1000 + i, 0}, {1000 + i, 0}}; // file i is the i-th oldest
      ASSERT_EQ(::utimensat(AT_FDCWD, paths.back().c_str(), times, 0), 0);
    }
    // Must survive every case, as pruning is confined to the Earth folder.
    const std::string cosmic = bank.PathOf("Cosmic/CA_Venus_0Ari.spc");
    spacetest::WriteBytes(cosmic, {1});
    PruneEarthWaveCache(c.keep >= 0 ? paths[c.keep].c_str() : nullptr);
    int left = 0;
    for (const std::string& p : paths) left += std::filesystem::exists(p) ? 1 : 0;
    EXPECT_EQ(left, c.left);
    EXPECT_TRUE(std::filesystem::exists(cosmic));
    // Six of 30 files have to go: with index 2 kept, these are 0, 1, 3, 4, 5 and 6.
    if (c.keep >= 0)
    {
      EXPECT_TRUE(std::filesystem::exists(paths[c.keep]));
      EXPECT_FALSE(std::filesystem::exists(paths[6])); // the seventh oldest went in the kept one's place
      EXPECT_TRUE(std::filesystem::exists(paths[7]));
    }
    else if (c.left < c.files)
    {
      // Checks the edge between deleted and left: with 20 files and 16 left, index 3 is the last
      // one gone and index 4 the oldest survivor.
      EXPECT_FALSE(std::filesystem::exists(paths[c.files - c.left - 1]));
      EXPECT_TRUE(std::filesystem::exists(paths[c.files - c.left]));
    }
  }
}
