// Space tables made from the ephemeris: measured figures against known astronomy, the files a build writes and
// how the registry and the catalogue take them, bad keys, and a build killed half way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "SpaceTestFiles.h"
#include "instrument/space/SpaceFile.h"
#include "instrument/space/SpaceNominalPeriod.h"
#include "instrument/space/SpaceRegistry.h"
#include "instrument/space/WaveBankLookup.h"
#include "instrument/space/WaveLibraryCatalog.h"
#include "instrument/space/WaveMakeQueue.h"
#include "instrument/space/ephemeris/Ephemeris.h"
#include "instrument/space/ephemeris/SkyTrack.h"
#include "instrument/space/ephemeris/SpaceTableBuild.h"

using namespace spacetables;

namespace
{
constexpr uint8_t kVenus = 2, kEarth = 3, kMars = 4, kMoon = 0;
constexpr uint8_t kModSun = 4;

SpaceTableKey Cosmic(uint8_t planet, uint8_t modPlanet = kNoModPlanet, uint8_t tune = 0)
{
  SpaceTableKey k;
  k.planet = planet;
  k.modPlanet = modPlanet;
  k.tune = tune;
  return k;
}

SpaceTableKey Earth(uint8_t planet, uint8_t modKind = 0, int16_t year = 2000)
{
  SpaceTableKey k;
  k.mode = 1;
  k.planet = planet;
  k.mod = modKind;
  k.year = year;
  k.month = 1;
  k.day = 1;
  k.lonE2 = 1250;
  k.latE2 = 5200;
  return k;
}

SharedSpaceTable Make(const SpaceTableKey& key)
{
  std::string error;
  SharedSpaceTable table = MakeSpaceTable(key, nullptr, error);
  EXPECT_TRUE(table) << error;
  return table;
}

// Files of this process cannot grow beyond `bytes` for the scope; a write beyond fails instead of ending the process.
class ScopedFileSizeLimit
{
public:
  explicit ScopedFileSizeLimit(rlim_t bytes)
  {
    mOldSignal = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &mOld);
    rlimit limit = mOld;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &mOld);
    signal(SIGXFSZ, mOldSignal);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
  rlimit mOld{};
  sighandler_t mOldSignal = SIG_DFL;
};

size_t FilesUnder(const std::string& folder)
{
  size_t n = 0;
  if (std::filesystem::exists(folder))
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) n += entry.is_regular_file();
  return n;
}
} // namespace

// Mean periods against the known ones: tropical Venus year, the synodic period of Mars, the tropical and the
// synodic month.
TEST(SpaceBuildFigures, MeasuredPeriodsMatchKnownAstronomy)
{
  const struct
  {
    const char* name;
    SpaceTableKey key;
    double days;
  } cases[] = {
      {"Cosmic Venus", Cosmic(kVenus), 224.70},
      {"Cosmic Mars against the Earth", Cosmic(kMars, kEarth), 779.94},
      {"Earth-mode Moon", Earth(kMoon), 27.3216},
      {"Earth-mode Moon against the Sun", Earth(kMoon, kModSun), 29.5306},
  };
  for (const auto& c : cases)
  {
    const SharedSpaceTable table = Make(c.key);
    ASSERT_TRUE(table) << c.name;
    EXPECT_NEAR(table->periodDays, c.days, 0.005 * c.days) << c.name;
    EXPECT_EQ(table->frames, 1) << c.name;
  }
}

// Seen from the Earth, Mars stands still and runs backwards for about 70 days once every synodic period.
TEST(SpaceBuildFigures, EarthModeMarsGoesRetrogradeOncePerSynodicPeriod)
{
  SkyPlan plan;
  std::string error;
  ASSERT_TRUE(PlanSky(Earth(kMars), plan, error)) << error;
  SkyTrack track(plan, plan.startJd);
  ASSERT_TRUE(track.Step(error)) << error;
  while (track.LastTime() < plan.startJd + 3652.5) ASSERT_TRUE(track.Step(error)) << error;
  std::vector<double> starts, lengths;
  bool backwards = false;
  double previous = track.At(plan.startJd).angle;
  for (double t = plan.startJd + 1.0; t <= plan.startJd + 3652.5; t += 1.0)
  {
    const double angle = track.At(t).angle;
    if ((angle < previous) != backwards)
    {
      backwards = !backwards;
      if (backwards)
        starts.push_back(t);
      else if (!starts.empty())
        lengths.push_back(t - starts.back());
    }
    previous = angle;
  }
  ASSERT_GE(lengths.size(), 4u); // ten years hold four or five oppositions
  for (double days : lengths) EXPECT_NEAR(days, 72.0, 12.0);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], 779.9, 60.0);
}

// The Moon's largest lead over uniform motion in ten years: equation of the centre (6.3 degrees), evection and
// variation together, about 8 degrees.
TEST(SpaceBuildFigures, EarthModeMoonDepartsAboutEightDegrees)
{
  SpaceMotion motion;
  std::string error;
  ASSERT_TRUE(MeasureSpaceMotion(Earth(kMoon), 0.0, 3652.5, motion, error)) << error;
  EXPECT_NEAR(motion.maxDev, 8.0, 0.8);
  EXPECT_NEAR(motion.periodDays, 27.3216, 0.01);
}

// Every key of the standard generation run measures within a few percent of its nominal period (over four nominal
// periods, Earth keys from their date, Cosmic ones around the year 2000 as far as the ephemeris reaches: the same
// fit its table's figures come from).
TEST(SpaceBuildFigures, GenerationQueueMatchesNominalPeriods)
{
  double first = 0.0, last = 0.0;
  ephemeris::CoveredSpan(first, last);
  for (uint8_t mode : {0, 1})
  {
    WaveMakeOptions options;
    options.mode = mode;
    options.makeAvg = true;
    options.year = 2000;
    options.month = 1;
    options.day = 1;
    EnsureWaveMakeDefaults(options);
    std::vector<SpaceTableKey> keys;
    ExpandWaveMakeQueue(options, keys);
    ASSERT_FALSE(keys.empty());
    for (const SpaceTableKey& key : keys)
    {
      const double nominal = SpaceNominalPeriodDays(key);
      const double start = mode == 1
                               ? ephemeris::JulianDay(2000, 1, 1)
                               : std::max(first + 2.0, std::min(2451545.0 - 2.0 * nominal, last - 2.0 - 4.0 * nominal));
      SpaceMotion motion;
      std::string error;
      ASSERT_TRUE(MeasureSpaceMotion(key, start, std::min(4.0 * nominal, last - 2.0 - start), motion, error))
          << kSpacePlanetNames[key.planet] << ": " << error;
      EXPECT_NEAR(motion.periodDays / nominal, 1.0, 0.03)
          << (mode ? "Earth " : "Cosmic ") << kSpacePlanetNames[key.planet] << " " << motion.periodDays;
    }
  }
}

// A tuned table holds consecutive periods and plays the real angle: the oscillator's sine plus the main array
// times its scale is the sine of the departure-shifted phase, bounded like a sine.
TEST(SpaceBuildFigures, TunedTableHoldsConsecutivePeriodsOfTheRealAngle)
{
  const SharedSpaceTable table = Make(Cosmic(kVenus, kNoModPlanet, 1));
  ASSERT_TRUE(table);
  EXPECT_GT(table->frames, 900); // six centuries of Venus years
  EXPECT_LE(table->frames, kSpaceMaxFrames);
  EXPECT_NEAR(table->maxDev, 0.8, 0.1); // Venus's equation of the centre: 2e = 0.78 degrees
  for (int m = 1; m <= table->SampleCount(); m += 97)
  {
    const double phi = 2.0 * M_PI * ((m - 1) % kSpaceFrameSamples) / kSpaceFrameSamples;
    const double s = std::sin(phi) + table->scale * table->data[m];
    const double c = std::cos(phi) + table->scaleA * table->extraA[m];
    ASSERT_NEAR(s * s + c * c, 1.0, 1e-9) << m;
  }
  EXPECT_FALSE(table->extraB.empty()); // Venus has a distance from the Sun, and a latitude
  EXPECT_FALSE(table->extraD.empty());
}

class SpaceBuildBank : public ::testing::Test
{
protected:
  spacetest::TempWaveBank mBank;
};

// A built table is written where the lookup finds it, reads back equal, shows in the catalogue with its figures,
// and the next start reads it instead of building.
TEST_F(SpaceBuildBank, BuiltTableIsReadBackCataloguedAndServed)
{
  std::atomic<int> builds{0};
  const SpaceTableBuilder counting =
      [&](const SpaceTableKey& key, const std::function<void(float)>& progress, std::string& error)
  {
    ++builds;
    return BuildSpaceTableFile(key, progress, error);
  };
  const SpaceTableKey keys[] = {Cosmic(kVenus), Earth(kMoon, kModSun)};
  {
    SpaceRegistry registry;
    registry.SetBuilder(counting);
    for (const SpaceTableKey& key : keys) EXPECT_FALSE(registry.AcquireOrBuild(key));
    for (const SpaceTableKey& key : keys)
    {
      SharedSpaceTable table;
      for (int i = 0; i < 600 && !table; ++i)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        table = registry.Acquire(key);
      }
      ASSERT_TRUE(table);
      EXPECT_TRUE(table->key == key);
      char path[kWavePathSize];
      ASSERT_TRUE(WaveFindCacheFile(key, false, path, sizeof(path)));
      const SharedSpaceTable read = ReadSpaceFile(path, key);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->data, table->data);
      EXPECT_EQ(read->periodDays, table->periodDays);
    }
    EXPECT_EQ(builds.load(), 2);
  }
  EXPECT_TRUE(std::filesystem::exists(mBank.PathOf("Cosmic/CA_Venus_0Ari.spc")));
  // The Sun as a modulator kind has no flat name: the table lives in its pair folder.
  EXPECT_TRUE(std::filesystem::exists(mBank.PathOf("Earth/w.Moon__m.Sun/2000-01-01_lon+12.50_lat+52.00/avg.spc")));

  WaveCatalog catalogue;
  ScanWaveLibrary(catalogue);
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_NEAR(catalogue[0].periodDays, 29.53, 0.05); // sorted by period
  EXPECT_NEAR(catalogue[1].periodDays, 224.70, 0.5);
  EXPECT_GT(catalogue[1].maxDev, 0.0);
  EXPECT_GT(catalogue[0].elli, 0.03); // the Moon's orbit, e = 0.055

  SpaceRegistry secondStart;
  secondStart.SetBuilder(counting);
  for (const SpaceTableKey& key : keys) EXPECT_TRUE(secondStart.AcquireOrBuild(key));
  EXPECT_EQ(builds.load(), 2);
}

// A wave bank that cannot take a table (its folder a file, the table's name taken by a folder, a full disk): the
// builder the instrument installs still plays the table it made, as the file would have read back for the curve
// asked, and leaves nothing behind. The build alone reports the failure.
TEST_F(SpaceBuildBank, ATableTheBankCannotKeepStillPlays)
{
  InstallEphemerisBuilder();
  const SpaceTableBuilder builder = SpaceRegistry::Instance().Builder();
  ASSERT_TRUE(builder);
  SpaceTableKey key = Cosmic(kVenus);
  key.curve = 2;
  const std::string table = mBank.PathOf("Cosmic/CA_Venus_0Ari.spc");
  const struct
  {
    const char* name;
    std::function<void()> spoil;
    size_t filesLeft; // the files the spoiling made
    bool diskFull = false;
  } cases[] = {
      {"the bank a file",
       [&] {
         spacetest::WriteBytes(mBank.Root() + "/Cosmic", {1, 2, 3});
       },
       1},
      {"the table's name a folder", [&] { std::filesystem::create_directories(table + "/x"); }, 0},
      {"the disk full", [] {}, 0, true},
  };
  const SharedSpaceTable expected = Make(key);
  ASSERT_TRUE(expected);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(mBank.Root());
    std::filesystem::create_directories(mBank.Root());
    c.spoil();
    std::string error, playedError;
    SharedSpaceTable stored, played;
    {
      // No file of this process grows while the disk is full: a write fails as it does when the disk fills up.
      std::optional<ScopedFileSizeLimit> full;
      if (c.diskFull) full.emplace(0);
      stored = BuildSpaceTableFile(key, nullptr, error);
      played = builder(key, nullptr, playedError);
    }
    EXPECT_FALSE(stored);
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(played) << playedError;
    EXPECT_TRUE(played->key == key);
    EXPECT_EQ(played->data, expected->data);
    EXPECT_EQ(played->extraB, expected->extraB);
    EXPECT_TRUE(played->extraD.empty() && played->extraE.empty()); // as the reader gives a curve other than Latitude
    EXPECT_EQ(played->scaleE, 1.0);
    EXPECT_EQ(FilesUnder(mBank.Root()), c.filesLeft);
  }
  SpaceRegistry::Instance().SetBuilder(nullptr);
}

// Quitting while a long table is being made does not wait for it: the build stops at its next progress report.
TEST_F(SpaceBuildBank, RegistryEndsWithoutWaitingForALongBuild)
{
  SpaceTableKey moon = Earth(kMoon);
  moon.tune = 1; // four thousand months: seconds of work
  auto registry = std::make_unique<SpaceRegistry>();
  registry->SetBuilder([](const SpaceTableKey& key, const std::function<void(float)>& progress, std::string& error)
                       { return BuildSpaceTableFile(key, progress, error); });
  EXPECT_FALSE(registry->AcquireOrBuild(moon));
  char status[32] = "";
  for (int i = 0; i < 500 && std::string(status).rfind("building", 0) != 0; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    registry->GetStatus(moon, status, sizeof(status));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = std::chrono::steady_clock::now();
  registry.reset();
  const auto ending = std::chrono::steady_clock::now() - start;
  EXPECT_LT(ending, std::chrono::milliseconds(500));
  EXPECT_EQ(FilesUnder(mBank.PathOf("Earth")), 0u);
}

// Keys a preset or a state chunk may hold that no table can be made for: each gets its reason, nothing is
// written, nothing crashes.
TEST_F(SpaceBuildBank, BadKeysGiveAReasonAndNoFile)
{
  auto with = [](SpaceTableKey k, auto change)
  {
    change(k);
    return k;
  };
  const struct
  {
    const char* name;
    SpaceTableKey key;
    const char* error;
  } cases[] = {
      {"mode 7", with(Cosmic(kVenus), [](auto& k) { k.mode = 7; }), "unknown mode 7"},
      {"planet 200", Cosmic(200), "unknown planet 200"},
      {"modulator planet 99", Cosmic(kVenus, 99), "unknown modulator planet 99"},
      {"modulator kind 40", with(Cosmic(kVenus), [](auto& k) { k.mod = 40; }), "unknown modulator 40"},
      {"asteroid without its file", with(Cosmic(0), [](auto& k) { k.waveBody = 10433; }), "need ephe/ast0/se00433.se1"},
      {"largest body number", with(Cosmic(0), [](auto& k) { k.waveBody = INT32_MAX; }),
       "need ephe/ast2147473/s2147473647.se1"},
      {"asteroid modulator without its file", with(Cosmic(kMars), [](auto& k) { k.modBody = 10000 + 123456; }),
       "need ephe/ast123/s123456.se1"},
      {"body the ephemeris lacks", with(Cosmic(0), [](auto& k) { k.waveBody = 5000; }), "not known"},
      {"body 10000", with(Cosmic(0), [](auto& k) { k.waveBody = 10000; }), "not known"},
      // The span named is the days a date may take: 1800 builds from its third day, 2400 up to its eighth.
      {"year before the ephemeris", Earth(kMoon, 0, 1500), "date outside the ephemeris (1800-01-03 to 2400-01-08)"},
      {"first day of the files", Earth(kMoon, 0, 1800), "date outside the ephemeris (1800-01-03 to 2400-01-08)"},
      {"year after the ephemeris", Earth(kMoon, 0, 3000), "date outside the ephemeris (1800-01-03 to 2400-01-08)"},
      {"negative year", Earth(kMoon, 0, -32768), "date outside the ephemeris"},
      {"month 13", with(Earth(kMoon), [](auto& k) { k.month = 13; }), "no such date"},
      {"February 30", with(Earth(kMoon), [](auto& k) { k.month = 2, k.day = 30; }), "no such date"},
      {"longitude far off", with(Earth(kMoon), [](auto& k) { k.lonE2 = INT32_MIN; }), "no such place"},
      {"the Earth from the Earth", Earth(kEarth), "not in its own sky"},
      {"wheel and modulator alike", Cosmic(kMars, kMars), "same body"},
      {"Mars against Mars as a body", with(Cosmic(0), [](auto& k) { k.waveBody = 4, k.modPlanet = kMars; }),
       "same body"},
  };
  for (const auto& c : cases)
  {
    std::string error;
    EXPECT_FALSE(BuildSpaceTableFile(c.key, nullptr, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_EQ(FilesUnder(mBank.Root()), 0u);
}

// The first day the date message names builds; the day before it does not.
TEST_F(SpaceBuildBank, FirstDayTheDateMessageNamesBuilds)
{
  SpaceTableKey key = Earth(kMoon, 0, 1800);
  std::string error;
  key.day = 2;
  EXPECT_FALSE(BuildSpaceTableFile(key, nullptr, error));
  EXPECT_NE(error.find("(1800-01-03 to "), std::string::npos) << error;
  key.day = 3;
  error.clear();
  EXPECT_TRUE(BuildSpaceTableFile(key, nullptr, error)) << error;
}

// A body whose file the library cannot find is named with the file and the folders it was looked for in, not with
// the library's own words.
TEST_F(SpaceBuildBank, MissingEphemerisFileIsNamedWithItsFolders)
{
  ephemeris::UseCurrentFolders();
  const std::string folders =
      std::string(ephemeris::SystemEphemerisFolder()) + " and " + ephemeris::UserEphemerisFolder();
  for (bool heliocentric : {true, false})
  {
    ephemeris::SkyPoint point;
    std::string error;
    EXPECT_FALSE(ephemeris::BodyPosition(ephemeris::kSkyAsteroidBase + 433, 2451545.0, heliocentric, point, error));
    EXPECT_EQ(error, "the ephemeris file ast0/se00433.se1 is missing (looked for in " + folders + ")");
  }
}

// A build killed at any moment leaves no file the lookup or the catalogue takes for a table, and any file under
// a table's name reads whole.
TEST_F(SpaceBuildBank, KilledBuildLeavesNoTableBehind)
{
  const SpaceTableKey key = Cosmic(1, kNoModPlanet, 1); // a tuned Mercury table: thousands of frames
  for (int delayMs : {20, 150, 600, 1500})
  {
    std::filesystem::remove_all(mBank.PathOf("Cosmic"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
      std::string error;
      BuildSpaceTableFile(key, nullptr, error);
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    char path[kWavePathSize];
    if (WaveFindCacheFile(key, true, path, sizeof(path)))
    {
      EXPECT_TRUE(ReadSpaceFile(path, key)) << delayMs;
    }
    WaveCatalog catalogue;
    ScanWaveLibrary(catalogue);
    for (const WaveLibraryEntry& entry : catalogue) EXPECT_TRUE(ReadSpaceFile(entry.tunePath.c_str(), key));
  }
}

// The temporary files of builds killed mid-write go with the next build in their folder; a running writer's stays.
TEST_F(SpaceBuildBank, BuildRemovesTemporariesOfKilledBuilds)
{
  const pid_t gone = spacetest::GoneProcess(), goneJustNow = spacetest::GoneProcess();
  ASSERT_GT(gone, 0);
  ASSERT_GT(goneJustNow, 0);
  char venus[kWavePathSize], mars[kWavePathSize];
  ASSERT_TRUE(WaveCachePathForKey(Cosmic(kVenus), false, venus, sizeof(venus), true));
  ASSERT_TRUE(WaveCachePathForKey(Cosmic(kMars), true, mars, sizeof(mars), true));
  // Names of builds before they numbered their files, and of the numbered ones.
  const auto temporary = [](const char* table, pid_t pid)
  { return std::string(table) + "." + std::to_string(pid) + ".tmp"; };
  const auto numbered = [](const char* table, pid_t pid, int serial)
  { return std::string(table) + "." + std::to_string(pid) + "-" + std::to_string(serial) + ".tmp"; };
  // Left by a gone process and untouched for an hour: removed. A live process's, a file of another name, and a
  // gone process's written a moment ago (its writer may be one this process cannot see): kept.
  const std::string dead[] = {temporary(venus, gone), temporary(mars, gone), numbered(venus, gone, 0),
                              numbered(mars, gone, 17)};
  const std::string kept[] = {temporary(venus, getppid()), numbered(venus, getppid(), 2),
                              std::string(venus) + ".notes.tmp", temporary(venus, goneJustNow),
                              numbered(venus, goneJustNow, 1)};
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const std::string& path : dead)
  {
    spacetest::WriteBytes(path, std::vector<uint8_t>(1000, 1));
    std::filesystem::last_write_time(path, anHourAgo);
  }
  for (const std::string& path : kept) spacetest::WriteBytes(path, std::vector<uint8_t>(1000, 1));
  std::filesystem::last_write_time(kept[0], anHourAgo);
  std::filesystem::last_write_time(kept[1], anHourAgo);
  // This process's name of the form before the numbers taken by a folder: the build writes beside it.
  std::filesystem::create_directories(temporary(venus, getpid()) + "/x");

  std::string error;
  ASSERT_TRUE(BuildSpaceTableFile(Cosmic(kVenus), nullptr, error)) << error;
  for (const std::string& path : dead) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::exists(temporary(venus, getpid()) + "/x"));
  EXPECT_TRUE(std::filesystem::exists(venus));
}

// Between its nodes the track is interpolated: it must follow the ephemeris itself far closer than a table of
// 256 samples a period can show (a thousandth of a degree), for smooth and for fast, uneven motions alike.
TEST(SpaceBuildFigures, InterpolatedTrackFollowsTheEphemeris)
{
  SpaceTableKey trueApogee = Earth(13);
  const struct
  {
    const char* name;
    SpaceTableKey key;
    int32_t body;
    bool heliocentric;
    double days;
  } cases[] = {
      {"Cosmic Mercury", Cosmic(1), ephemeris::kSkyMercury, true, 800.0},
      {"Earth-mode Moon", Earth(kMoon), ephemeris::kSkyMoon, false, 400.0},
      {"Earth-mode Mars, retrograde", Earth(kMars), ephemeris::kSkyMars, false, 800.0},
      {"Earth-mode osculating apogee", trueApogee, ephemeris::kSkyOsculatingApogee, false, 400.0},
  };
  for (const auto& c : cases)
  {
    SkyPlan plan;
    std::string error;
    ASSERT_TRUE(PlanSky(c.key, plan, error)) << c.name << error;
    const double start = c.key.mode == 1 ? plan.startJd : 2451545.0;
    SkyTrack track(plan, start);
    ASSERT_TRUE(track.Step(error)) << error;
    while (track.LastTime() < start + c.days) ASSERT_TRUE(track.Step(error)) << error;
    double worst = 0.0;
    for (int i = 0; i < 500; ++i)
    {
      const double t = start + c.days * (i + 0.37) / 500.0;
      ephemeris::SkyPoint p;
      ASSERT_TRUE(ephemeris::BodyPosition(c.body, t, c.heliocentric, p, error)) << error;
      const double along = std::remainder(track.At(t).angle - p.lon, 360.0);
      worst = std::max(worst, std::fabs(along));
    }
    EXPECT_LT(worst, 1e-3) << c.name;
  }
}
