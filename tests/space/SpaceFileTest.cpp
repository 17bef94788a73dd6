// Reading .spc files: the table a good file becomes, and the files that must give no table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <sys/stat.h>

#include "SpaceTestFiles.h"
#include "instrument/space/SpaceFile.h"

using namespace spacetables;
using spacetest::SpcFile;

namespace
{
// Writes .spc files into a temporary folder and reads them back, checking the table built from a
// good file and the empty result given for a bad one. Each test starts from a default SpcFile,
// changes the fields it cares about and lets spacetest::SpcBytes lay them out; the bytes may then
// be cut short before they reach disk. ReadSpaceFile takes the path and a key from which the tests
// set only the curve. The last two tests also call the readers that need just the header, for the
// key and period.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The curve is not stored in the file, so it has to come from the caller; the other fields stay at
// their defaults.
SpaceTableKey Curve(uint8_t curve)
{
  SpaceTableKey k;
  k.curve = curve;
  return k;
}

class SpaceFileTest : public ::testing::Test
{
protected:
  std::string Write(const SpcFile& file) { return WriteBytes(spacetest::SpcBytes(file)); }
  std::string WriteBytes(const std::vector<uint8_t>& bytes)
  {
    // The counter gives each file in a test its own name, t0.spc then t1.spc, so a later write
    // never replaces an earlier one.
    const std::string path = mDir.Path() + "/t" + std::to_string(mCount++) + ".spc";
    spacetest::WriteBytes(path, bytes);
    return path;
  }

  spacetest::TempDir mDir;
  int mCount = 0;
};
} // namespace

TEST_F(SpaceFileTest, OneFrameBecomesGuardedTableWithHeaderKey)
{
  SpcFile f;
  // The header names another body than the caller asked for: the table carries the header's key.
  f.key.mode = 1, f.key.planet = 0, f.key.tune = 1, f.key.modPlanet = 4, f.key.year = -300, f.key.month = 3;
  f.key.day = 9, f.key.lonE2 = -12345, f.key.latE2 = 6789, f.key.waveBody = 10433, f.key.modBody = 17;
  f.hasA = f.hasB = f.hasC = true;
  const SharedSpaceTable t = ReadSpaceFile(Write(f).c_str(), Curve(3));
  ASSERT_TRUE(t);

  SpaceTableKey expected = f.key;
  // Curve 3 was passed in; everything else must match the header, including the negative year and
  // longitude.
  expected.curve = 3;
  EXPECT_TRUE(t->key == expected);
  EXPECT_EQ(t->frames, 1);
  // One frame is 256 samples plus three guards: index 0 repeats the last sample, and 257 and 258
  // repeat the first two. A reader can then interpolate across the wrap without special cases.
  ASSERT_EQ(t->data.size(), 259u);
  EXPECT_EQ(t->data[1], 1.0 * spacetest::kRampStep);
  EXPECT_EQ(t->data[256], 256.0 * spacetest::kRampStep);
  EXPECT_EQ(t->data[0], 256.0 * spacetest::kRampStep);
  EXPECT_EQ(t->data[257], 1.0 * spacetest::kRampStep);
  EXPECT_EQ(t->data[258], 2.0 * spacetest::kRampStep);
  ASSERT_EQ(t->extraA.size(), 259u);
  // The fixture offsets extraA by 1000, extraB by 2000 and so on, so a swapped array shows at
  // once. Here guard 0 copies sample 256, giving 1000 + 256 = 1256 steps.
  EXPECT_EQ(t->extraA[0], 1256.0 * spacetest::kRampStep);
  EXPECT_EQ(t->extraB[258], 2002.0 * spacetest::kRampStep);
  EXPECT_EQ(t->extraC[1], 3001.0 * spacetest::kRampStep);
  EXPECT_TRUE(t->extraD.empty());
  EXPECT_EQ(t->scale, 0.5);
  EXPECT_EQ(t->scaleA, 2.0);
  EXPECT_EQ(t->scaleB, 3.0);
  EXPECT_EQ(t->scaleC, 4.0);
  // With its array absent, scaleD becomes a neutral 1.0, although the header still holds the
  // fixture's own value.
  EXPECT_EQ(t->scaleD, 1.0);
  EXPECT_EQ(t->periodDays, 27.3);
  EXPECT_EQ(t->maxDev, 1.25);
  EXPECT_EQ(t->avgDev, 0.75);
  EXPECT_EQ(t->vel, 3.5);
  EXPECT_EQ(t->elli, 0.125);
  EXPECT_EQ(t->carriedInt, 0x01020304);
  // The carried block holds 0xA0 + i, so byte 15 is 0xAF; a wrong offset or length would shift it.
  EXPECT_EQ(t->carriedBlock[15], 0xAF);
  EXPECT_EQ(t->carriedValue, 42.0);
}

TEST_F(SpaceFileTest, LatitudeAloneReadsTheLastTwoArrays)
{
  SpcFile f;
  f.hasDE = true;
  const SharedSpaceTable lat = ReadSpaceFile(Write(f).c_str(), Curve(1));
  ASSERT_TRUE(lat);
  ASSERT_EQ(lat->extraD.size(), 259u);
  EXPECT_EQ(lat->extraD[0], 4256.0 * spacetest::kRampStep);
  EXPECT_EQ(lat->extraE[258], 5002.0 * spacetest::kRampStep);
  EXPECT_EQ(lat->scaleD, 5.0);
  EXPECT_EQ(lat->scaleE, 6.0);

  // Without the two arrays on disk, only Latitude needs them.
  std::vector<uint8_t> bytes = spacetest::SpcBytes(f);
  // Keeps the 216-byte header and one array of 2048 bytes, 2264 in all. The header still claims
  // the two extra arrays.
  bytes.resize(216 + 256 * 8);
  const std::string shortPath = WriteBytes(bytes);
  const SharedSpaceTable lon = ReadSpaceFile(shortPath.c_str(), Curve(0));
  ASSERT_TRUE(lon);
  EXPECT_TRUE(lon->extraD.empty() && lon->extraE.empty());
  EXPECT_EQ(lon->scaleD, 1.0);
  EXPECT_FALSE(ReadSpaceFile(shortPath.c_str(), Curve(1)));

  // With the flag cleared, Latitude no longer expects the arrays, so the file is good and both
  // scales fall back to 1.0.
  f.hasDE = false;
  const SharedSpaceTable none = ReadSpaceFile(Write(f).c_str(), Curve(1));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->extraD.empty() && none->extraE.empty());
  EXPECT_EQ(none->scaleE, 1.0);
}

TEST_F(SpaceFileTest, LargestFrameCountIsAccepted)
{
  SpcFile f;
  f.frames = 4096;
  const SharedSpaceTable t = ReadSpaceFile(Write(f).c_str(), Curve(0));
  ASSERT_TRUE(t);
  // 4096 x 256 samples plus three guards make 1,048,579 values, and guard 0 must still come from
  // the very last sample.
  EXPECT_EQ(t->data.size(), 4096u * 256 + 3);
  EXPECT_EQ(t->data[0], 4096.0 * 256 * spacetest::kRampStep);
}

TEST_F(SpaceFileTest, MalformedFilesGiveNoTable)
{
  struct Case
  {
    const char* what;
    std::function<void(SpcFile&)> edit;
    // Applied after the edit, so the header can promise more data than the file holds.
    size_t cutTo = 0; // bytes kept, 0 for all
    uint8_t curve = 0;
  };
  const size_t arrayBytes = 256 * 8;
  // Cuts fall on either side of an array's end: 216 + 2048 - 8 leaves 255 of 256 samples, while
  // 216 + 2048 leaves the main curve whole and a flagged extra missing. Non-finite values are
  // refused, and so are finite ones that are too large. Faults in the last two arrays need curve 1
  // to be noticed, hence the final field.
  const std::vector<Case> cases = {
      {"wrong magic", [](SpcFile& f) { f.magic = 0x12345678; }},
      {"magic stored big-endian", [](SpcFile& f) { f.magic = 0x31435053; }},
      {"version 14", [](SpcFile& f) { f.version = 14; }},
      {"version 16", [](SpcFile& f) { f.version = 16; }},
      {"0 frames", [](SpcFile& f) { f.frames = 0; }},
      {"4097 frames", [](SpcFile& f) { f.frames = 4097; }},
      {"header cut short", [](SpcFile&) {}, 100},
      {"main curve cut short", [](SpcFile&) {}, 216 + arrayBytes - 8},
      {"extraA missing", [](SpcFile& f) { f.hasA = true; }, 216 + arrayBytes},
      {"extraB cut short", [](SpcFile& f) { f.hasA = f.hasB = true; }, 216 + 3 * arrayBytes - 1},
      {"extraC missing", [](SpcFile& f) { f.hasC = true; }, 216 + arrayBytes},
      {"extraE missing for Latitude", [](SpcFile& f) { f.hasDE = true; }, 216 + 2 * arrayBytes, 1},
      {"NaN sample", [](SpcFile& f) { f.data.assign(256, 0.25), f.data[100] = kNaN; }},
      {"infinite extraB sample", [](SpcFile& f) { f.hasB = true, f.extraB.assign(256, 0.0), f.extraB[0] = -kInf; }},
      {"NaN extraE sample for Latitude",
       [](SpcFile& f) { f.hasDE = true, f.extraE.assign(256, 0.0), f.extraE[255] = kNaN; }, 0, 1},
      {"NaN scale", [](SpcFile& f) { f.scale = kNaN; }},
      {"infinite scaleC", [](SpcFile& f) { f.scaleC = kInf; }},
      {"NaN scaleD for Latitude", [](SpcFile& f) { f.hasDE = true, f.scaleD = kNaN; }, 0, 1},
      {"infinite period", [](SpcFile& f) { f.periodDays = kInf; }},
      {"NaN figure", [](SpcFile& f) { f.elli = kNaN; }},
      {"finite but huge sample", [](SpcFile& f) { f.data.assign(256, 0.25), f.data[7] = 1e30; }},
      {"huge scale", [](SpcFile& f) { f.data.assign(256, 0.5), f.scale = 1e6; }},
      {"huge extraD sample for Latitude",
       [](SpcFile& f) { f.hasDE = true, f.extraD.assign(256, 0.0), f.extraD[3] = -40.0; }, 0, 1},
  };
  for (const Case& c : cases)
  {
    SpcFile f;
    c.edit(f);
    std::vector<uint8_t> bytes = spacetest::SpcBytes(f);
    if (c.cutTo != 0) bytes.resize(c.cutTo);
    // The case's text is printed on failure, since all cases share this one line.
    EXPECT_FALSE(ReadSpaceFile(WriteBytes(bytes).c_str(), Curve(c.curve))) << c.what;
  }
  EXPECT_FALSE(ReadSpaceFile("", Curve(0)));
  EXPECT_FALSE(ReadSpaceFile((mDir.Path() + "/missing.spc").c_str(), Curve(0)));
}

TEST_F(SpaceFileTest, OnlyRegularFilesAreOpened)
{
  const std::string folder = mDir.Path() + "/folder.spc";
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(ReadSpaceFile(folder.c_str(), Curve(0)));
  // A FIFO would block a plain open until a writer comes; it must be refused at once.
  const std::string fifo = mDir.Path() + "/fifo.spc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadSpaceFile(fifo.c_str(), Curve(0)));
  SpaceTableKey key;
  double period = 0.0;
  // The header reader opens the path by itself, so it needs the same refusal; without it this call
  // would hang the test.
  EXPECT_FALSE(SpaceReadCacheKey(fifo.c_str(), &key, &period));
}

TEST_F(SpaceFileTest, HeaderReaderGivesKeyAndPeriod)
{
  SpcFile f;
  // A count of 0 also makes SpcBytes write the 216-byte header with no arrays.
  f.frames = 0; // not tested by the header reader
  f.key.planet = 7, f.key.tune = 1, f.key.modBody = 20;
  SpaceTableKey key;
  double period = 0.0;
  ASSERT_TRUE(SpaceReadCacheMeta(WriteBytes(spacetest::SpcBytes(f)).c_str(), &key, &period));
  EXPECT_TRUE(key == f.key);
  EXPECT_EQ(period, 27.3);

  for (double bad : {0.0, -1.0, kNaN, kInf})
  {
    f.periodDays = bad;
    // Planet 9 and period 5.0 are marker values: a refused file must leave both outputs as the
    // caller had them.
    SpaceTableKey untouched;
    untouched.planet = 9;
    double kept = 5.0;
    EXPECT_FALSE(SpaceReadCacheKey(Write(f).c_str(), &untouched, &kept)) << bad;
    EXPECT_EQ(untouched.planet, 9);
    EXPECT_EQ(kept, 5.0);
  }
  // Restores a valid period so that the version is the only reason left to refuse the file.
  f.periodDays = 1.0;
  f.version = 14;
  EXPECT_FALSE(SpaceReadCacheKey(Write(f).c_str(), &key, &period));
  EXPECT_FALSE(SpaceReadCacheKey(nullptr, &key, &period));
}
