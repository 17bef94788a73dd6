// Wave-bank lookup over the four naming schemes.
#include "instrument/space/WaveBankLookup.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "instrument/space/RegularFile.h"
#include "instrument/space/WaveBankNames.h"
#include "instrument/space/WaveBankRoot.h"

namespace spacetables
{

namespace
{
constexpr size_t kFlatRelPathMax = 319; // "<Top>/<flat name>.spc"

// Copies a path that fits whole into buffer.
bool FitsInto(const std::string& path, char* buffer, size_t size)
{
  if (path.size() >= size) return false;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

// The scheme-1 path relative to the wave bank, or empty when the name is longer than the scheme allows.
std::string FlatRelPath(const SpaceTableKey& key, bool tune)
{
  const std::string name = SpaceFlatName(key, tune);
  std::string rel = std::string(SpaceTopFolder(key)) + '/' + name + ".spc";
  if (name.size() > kSpaceFlatNameMax || rel.size() > kFlatRelPathMax) return std::string();
  return rel;
}

bool ValidBuffer(const char* buffer, size_t size)
{
  return buffer != nullptr && size > 1;
}
} // namespace

bool WaveFindCacheFile(const SpaceTableKey& key, bool tune, char* buffer, size_t size)
{
  if (!ValidBuffer(buffer, size)) return false;
  const std::string root = WaveBankRoot();
  if (root.empty()) return false;
  const std::string variantFile = std::string("/") + WaveVariantWord(tune) + ".spc";
  const std::string candidates[] = {
      // A flat name writes a modulator kind as "0Ari": it would name the table without modulator.
      key.HasModulatorKind() ? std::string() : FlatRelPath(key, tune),
      WaveBuildRelPath(key, true) + variantFile,
      WaveBuildRelPath(key, false) + variantFile,
      WaveOldLongName(key, tune),
  };
  for (const std::string& rel : candidates)
  {
    if (rel.empty()) continue;
    const std::string path = root + '/' + rel;
    if (path.size() >= size) continue;
    if (IsReadableRegularFile(path.c_str())) return FitsInto(path, buffer, size);
  }
  return false;
}

bool WaveCacheExists(const SpaceTableKey& key, bool tune)
{
  char path[kWavePathSize];
  return WaveFindCacheFile(key, tune, path, sizeof(path));
}

bool WaveCachePathForKey(const SpaceTableKey& key, bool tune, char* buffer, size_t size, bool makeFolders)
{
  if (!ValidBuffer(buffer, size)) return false;
  const std::string root = WaveBankRoot();
  if (root.empty()) return false;
  // A key with a modulator kind is kept in its pair folder, the first name that tells it from the key without
  // a modulator (and the one the lookup tries for it).
  const std::string rel = key.HasModulatorKind() ? WaveBuildRelPath(key, true) + '/' + WaveVariantWord(tune) + ".spc"
                                                 : FlatRelPath(key, tune);
  if (rel.empty() || !FitsInto(root + '/' + rel, buffer, size)) return false;
  if (makeFolders)
  {
    // Every folder on the way to the file's folder; existing ones are fine.
    const std::string path = buffer;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
      ::mkdir(path.substr(0, slash).c_str(), 0755);
  }
  return true;
}

} // namespace spacetables
