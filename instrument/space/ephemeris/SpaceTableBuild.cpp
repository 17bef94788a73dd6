// The build of one table: make it, write it under a temporary name, read it back, rename it into place.
#include "instrument/space/ephemeris/SpaceTableBuild.h"

#include <cstdio>
#include <unistd.h>

#include "instrument/space/SpaceFile.h"
#include "instrument/space/SpaceFileWrite.h"
#include "instrument/space/SpaceRegistry.h"
#include "instrument/space/WaveBankLookup.h"

namespace spacetables
{

SharedSpaceTable BuildSpaceTableFile(const SpaceTableKey& key, const SpaceMakeProgress& progress, std::string& error,
                                     bool replace)
{
  char path[kWavePathSize];
  if (!replace && WaveFindCacheFile(key, key.tune != 0, path, sizeof(path)))
  {
    if (SharedSpaceTable present = ReadSpaceFile(path, key)) return present;
  }
  if (!WaveCachePathForKey(key, key.tune != 0, path, sizeof(path), true))
  {
    error = "no wave bank folder";
    return nullptr;
  }
  SharedSpaceTable made = MakeSpaceTable(key, progress, error);
  if (!made) return nullptr;

  // The temporary name ends in ".tmp": no reader, lookup or scan takes it for a table.
  const std::string temporary = std::string(path) + "." + std::to_string(::getpid()) + ".tmp";
  if (!WriteSpaceFile(temporary.c_str(), *made, error))
  {
    std::remove(temporary.c_str());
    return nullptr;
  }
  SharedSpaceTable table = ReadSpaceFile(temporary.c_str(), key);
  if (!table)
  {
    std::remove(temporary.c_str());
    error = "the table was not written whole";
    return nullptr;
  }
  if (std::rename(temporary.c_str(), path) != 0)
  {
    std::remove(temporary.c_str());
    error = "cannot put the table into the wave bank";
    return nullptr;
  }
  if (progress) progress(1.0f);
  return table;
}

void InstallEphemerisBuilder()
{
  SpaceRegistry::Instance().SetBuilder([](const SpaceTableKey& key, const std::function<void(float)>& progress,
                                          std::string& error) { return BuildSpaceTableFile(key, progress, error); });
}

} // namespace spacetables
