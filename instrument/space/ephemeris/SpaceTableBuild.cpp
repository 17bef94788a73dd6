// The build of one table: make it, write it under a temporary name, read it back, rename it into place.
#include "instrument/space/ephemeris/SpaceTableBuild.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <ctime>
#include <memory>
#include <unistd.h>

#include "instrument/space/SpaceFile.h"
#include "instrument/space/SpaceFileWrite.h"
#include "instrument/space/SpaceRegistry.h"
#include "instrument/space/WaveBankLookup.h"

namespace spacetables
{

namespace
{
// True for "<table>.spc.<pid>.tmp" whose writer is gone: a build killed mid-write (a crash, a terminal closed,
// the session ended). A file of a process still running, or one of another user's, is left alone.
bool IsDeadBuildTemporary(std::string_view name)
{
  constexpr std::string_view kTail = ".tmp", kTable = ".spc.";
  if (name.size() <= kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return false;
  name.remove_suffix(kTail.size());
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size() || dot + 1 < kTable.size() ||
      name.substr(dot + 1 - kTable.size(), kTable.size()) != kTable)
    return false;
  long long pid = 0;
  for (const char c : name.substr(dot + 1))
  {
    if (c < '0' || c > '9' || pid > 100000000) return false;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A writer keeps its temporary file growing; one untouched this long is no longer written. The wait also spares
// the file of a writer whose process this one cannot see (a sandboxed host with its own process numbers).
constexpr time_t kAbandonedAfterSeconds = 600;

bool UntouchedFor(const std::string& path, time_t seconds)
{
  struct stat info
  {
  };
  return ::stat(path.c_str(), &info) == 0 && ::time(nullptr) - info.st_mtime >= seconds;
}

// Removes the temporary files that killed builds left in the folder of `path`; they are never read, but each
// may hold tens of megabytes.
void RemoveDeadBuildTemporaries(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = path.substr(0, slash);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir))
  {
    if (!IsDeadBuildTemporary(entry->d_name)) continue;
    const std::string temporary = folder + '/' + entry->d_name;
    if (UntouchedFor(temporary, kAbandonedAfterSeconds)) ::unlink(temporary.c_str());
  }
  ::closedir(dir);
}
// A made table as the reader would give it for `curve`: only the Latitude curve reads the last two arrays, and the
// voices play another curve differently where those arrays are there.
SharedSpaceTable AsReadForCurve(const SharedSpaceTable& made, int curve)
{
  if (curve == 1) return made;
  auto read = std::make_shared<SpaceTable>(*made);
  read->extraD.clear();
  read->extraE.clear();
  read->segments[kSpaceExtraD].clear();
  read->segments[kSpaceExtraE].clear();
  read->scaleD = read->scaleE = 1.0;
  return read;
}
} // namespace

SharedSpaceTable BuildSpaceTableFile(const SpaceTableKey& key, const SpaceMakeProgress& progress, std::string& error,
                                     bool replace, SharedSpaceTable* unstored)
{
  char path[kWavePathSize];
  if (!replace && WaveFindCacheFile(key, key.tune != 0, path, sizeof(path)))
  {
    if (SharedSpaceTable present = ReadSpaceFile(path, key)) return present;
  }
  const bool storable = WaveCachePathForKey(key, key.tune != 0, path, sizeof(path), true);
  if (!storable && unstored == nullptr)
  {
    error = "no wave bank folder";
    return nullptr;
  }
  SharedSpaceTable made = MakeSpaceTable(key, progress, error);
  if (!made) return nullptr;
  // From here on a failure leaves the made table to a caller that can use it without its file.
  const auto keepUnstored = [&]
  {
    if (unstored != nullptr) *unstored = AsReadForCurve(made, key.curve);
  };
  const auto notStored = [&](const char* why)
  {
    error = why;
    keepUnstored();
    return nullptr;
  };
  if (!storable) return notStored("no wave bank folder");

  RemoveDeadBuildTemporaries(path);
  // The temporary name ends in ".tmp": no reader, lookup or scan takes it for a table.
  const std::string temporary = std::string(path) + "." + std::to_string(::getpid()) + ".tmp";
  if (!WriteSpaceFile(temporary.c_str(), *made, error))
  {
    std::remove(temporary.c_str());
    keepUnstored();
    return nullptr;
  }
  SharedSpaceTable table = ReadSpaceFile(temporary.c_str(), key);
  if (!table)
  {
    std::remove(temporary.c_str());
    return notStored("the table was not written whole");
  }
  if (std::rename(temporary.c_str(), path) != 0)
  {
    std::remove(temporary.c_str());
    return notStored("cannot put the table into the wave bank");
  }
  if (progress) progress(1.0f);
  return table;
}

void InstallEphemerisBuilder()
{
  // A table the wave bank cannot take (a full disk, a folder that cannot be written) still plays, for this
  // session: it is made again at the next start.
  SpaceRegistry::Instance().SetBuilder(
      [](const SpaceTableKey& key, const std::function<void(float)>& progress, std::string& error)
      {
        SharedSpaceTable unstored;
        if (SharedSpaceTable stored = BuildSpaceTableFile(key, progress, error, false, &unstored)) return stored;
        if (unstored)
          std::fprintf(stderr, "Ardelon4: a space table is played without being kept in the wave bank: %s\n",
                       error.c_str());
        return unstored;
      });
}

} // namespace spacetables
