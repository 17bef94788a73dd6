// ardelon4_spacetables: builds space tables into a wave bank from the command line, with the instrument's own
// builder.
//
// Usage:
//   ardelon4_spacetables [--bank DIR] [--force] NAME...        one or more tables by flat name
//   ardelon4_spacetables [--bank DIR] [--force] --list FILE    the flat names in FILE, one a line
//   ardelon4_spacetables [--bank DIR] [--force] --queue [--avg|--tune|--both] [--date YYYY-MM-DD]
//                        [--lon DEG] [--lat DEG]              the standard generation run, Cosmic and Earth
// A flat name is what the wave bank calls a table: CA_Venus_0Ari, CT_Mars_Earth, CA_se10433_0Ari,
// EA_Moon_0Ari_2000-01-01_lon+0.00_lat+51.48 (C/E Cosmic or Earth, A/T averaged or tuned, wheel, modulator, and
// for Earth the date and place). Tables already in the wave bank are left alone unless --force is given. The
// wave bank is the user's unless --bank names another folder. On a terminal a progress bar shows each build.
// Exit status: 0 when every table was built or present, 1 when any failed, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "instrument/space/WaveBankLookup.h"
#include "instrument/space/WaveBankNames.h"
#include "instrument/space/WaveBankParse.h"
#include "instrument/space/WaveBankRoot.h"
#include "instrument/space/WaveMakeQueue.h"
#include "instrument/space/ephemeris/SpaceTableBuild.h"
#include "platform/platform_Folders.h"

using namespace spacetables;

namespace
{
// The instrument's default date and place of an Earth table.
constexpr int kDefaultYear = 2000, kDefaultMonth = 1, kDefaultDay = 1;
constexpr double kDefaultLon = 0.0, kDefaultLat = 51.48;
constexpr int kBarWidth = 30;

int Usage()
{
  std::fprintf(stderr, "usage: ardelon4_spacetables [--bank DIR] [--force] NAME... | --list FILE |\n"
                       "       --queue [--avg|--tune|--both] [--date YYYY-MM-DD] [--lon DEG] [--lat DEG]\n");
  return 2;
}

int32_t Hundredths(double degrees)
{
  return static_cast<int32_t>(degrees < 0 ? degrees * 100.0 - 0.5 : degrees * 100.0 + 0.5);
}

void AddQueue(uint8_t mode, bool avg, bool tune, int year, int month, int day, double lon, double lat,
              std::vector<SpaceTableKey>& keys)
{
  WaveMakeOptions options;
  options.mode = mode;
  options.makeAvg = avg;
  options.makeTune = tune;
  options.year = static_cast<int16_t>(year);
  options.month = static_cast<uint8_t>(month);
  options.day = static_cast<uint8_t>(day);
  options.lonE2 = Hundredths(lon);
  options.latE2 = Hundredths(lat);
  EnsureWaveMakeDefaults(options);
  std::vector<SpaceTableKey> more;
  ExpandWaveMakeQueue(options, more);
  keys.insert(keys.end(), more.begin(), more.end());
}

bool AddName(const std::string& name, std::vector<SpaceTableKey>& keys)
{
  SpaceTableKey key;
  bool tune = false;
  if (!SpaceParseFlatName(name.c_str(), &key, &tune))
  {
    std::fprintf(stderr, "not a table name: %s\n", name.c_str());
    return false;
  }
  key.tune = tune ? 1 : 0;
  keys.push_back(key);
  return true;
}

void DrawBar(const std::string& name, float done)
{
  const int filled = static_cast<int>(done * kBarWidth + 0.5f);
  std::fprintf(stderr, "\r[%-*s] %3d%% %s", kBarWidth, std::string(static_cast<size_t>(filled), '#').c_str(),
               static_cast<int>(done * 100.0f + 0.5f), name.c_str());
  std::fflush(stderr);
}
} // namespace

int main(int argc, char** argv)
{
  SetDataFolderSource([] { return platform::FolderPath(platform::Folder::AppData, false); }); // as the instrument
  std::vector<SpaceTableKey> keys;
  bool force = false, queue = false, avg = true, tune = false;
  int year = kDefaultYear, month = kDefaultMonth, day = kDefaultDay;
  double lon = kDefaultLon, lat = kDefaultLat;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--bank" && hasValue)
      SetWaveBankRootOverride(argv[++i]);
    else if (arg == "--force")
      force = true;
    else if (arg == "--queue")
      queue = true;
    else if (arg == "--avg")
      avg = true, tune = false;
    else if (arg == "--tune")
      avg = false, tune = true;
    else if (arg == "--both")
      avg = tune = true;
    else if (arg == "--lon" && hasValue)
      lon = std::atof(argv[++i]);
    else if (arg == "--lat" && hasValue)
      lat = std::atof(argv[++i]);
    else if (arg == "--date" && hasValue)
    {
      if (std::sscanf(argv[++i], "%d-%d-%d", &year, &month, &day) != 3) return Usage();
    }
    else if (arg == "--list" && hasValue)
    {
      std::ifstream list(argv[++i]);
      if (!list) return Usage();
      for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#' && !AddName(line, keys)) return 2;
    }
    else if (!arg.empty() && arg[0] != '-')
    {
      if (!AddName(arg, keys)) return 2;
    }
    else
    {
      return Usage();
    }
  }
  if (queue)
  {
    AddQueue(0, avg, tune, year, month, day, lon, lat, keys);
    AddQueue(1, avg, tune, year, month, day, lon, lat, keys);
  }
  if (keys.empty()) return Usage();
  if (WaveBankRoot().empty())
  {
    std::fprintf(stderr, "no wave bank folder: set HOME or give --bank\n");
    return 2;
  }

  InstallEphemerisBuilder(); // as the instrument does; the builds below call the same builder directly
  const bool terminal = ::isatty(STDERR_FILENO) != 0;
  int failed = 0;
  for (const SpaceTableKey& key : keys)
  {
    const std::string name = SpaceFlatName(key, key.tune != 0) + (key.HasModulatorKind() ? " (modulator kind)" : "");
    if (!force && WaveCacheExists(key, key.tune != 0))
    {
      std::printf("present  %s\n", name.c_str());
      continue;
    }
    std::string error;
    const SharedSpaceTable table = BuildSpaceTableFile(
        key, terminal ? [&name](float done) { DrawBar(name, done); } : SpaceMakeProgress(), error, force);
    if (terminal) std::fprintf(stderr, "\r\033[K");
    if (table)
    {
      char path[kWavePathSize];
      WaveFindCacheFile(key, key.tune != 0, path, sizeof(path));
      std::printf("built    %s  %d frames, period %.4f d  %s\n", name.c_str(), table->frames, table->periodDays, path);
    }
    else
    {
      std::printf("failed   %s: %s\n", name.c_str(), error.c_str());
      ++failed;
    }
    std::fflush(stdout);
  }
  return failed == 0 ? 0 : 1;
}
