// The build of one table: make it, write it under a temporary name, read it back, rename it into place.
#include "instrument/space/ephemeris/SpaceTableBuild.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "instrument/space/ClaimedTemporaries.h"
#include "instrument/space/SpaceFile.h"
#include "instrument/space/SpaceFileWrite.h"
#include "instrument/space/SpaceRegistry.h"
#include "instrument/space/WaveBankLookup.h"

namespace spacetables
{

namespace
{
// Build temporaries: "<table>.spc.<pid>-<n>.tmp", and "<table>.spc.<pid>.tmp" of builds before the serial.
constexpr TemporaryNameForm kBuildTemporary{".spc", ".tmp", true};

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

  // The temporary files that killed builds left are never read, but each may hold tens of megabytes.
  RemoveAbandonedTemporariesBeside(path, kBuildTemporary);
  // The temporary name ends in ".tmp": no reader, lookup or scan takes it for a table.
  const std::string temporary = ClaimTemporaryFile(path, kBuildTemporary.tail);
  if (temporary.empty())
  {
    error = std::string("cannot write the table: ") + std::strerror(errno);
    keepUnstored();
    return nullptr;
  }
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
