// Pruning the Earth cache, oldest files first.
#include "instrument/space/WaveCachePrune.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "instrument/space/WaveBankParse.h"
#include "instrument/space/WaveBankRoot.h"
#include "instrument/space/WaveBankWalk.h"

namespace spacetables
{

namespace
{
// Collects the Earth files of the wave bank with their age and size, then deletes from the oldest
// on until both the file count and the byte total are within their limits. Both figures come from
// a single walk and are lowered as files go.
struct Entry
{
  std::string path;
  int64_t modified; // seconds
  int64_t size;     // bytes
};
} // namespace

void PruneEarthWaveCache(const char* keepPath)
{
  std::vector<Entry> entries;
  int64_t total = 0;
  WalkWaveBankFiles(
      WaveBankRoot(),
      [&](const std::string& path, const struct stat& status)
      {
        SpaceTableKey key;
        bool tune = false;
        // Files whose path does not parse as a cache path are neither counted nor deleted.
        if (!WaveParseCachePath(path.c_str(), &key, &tune) || key.mode != 1) return;
        entries.push_back({path, static_cast<int64_t>(status.st_mtime), static_cast<int64_t>(status.st_size)});
        total += status.st_size;
      });
  int64_t count = static_cast<int64_t>(entries.size());
  if (count <= kEarthCacheMaxFiles && total <= kEarthCacheMaxBytes) return;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.modified < b.modified; });
  for (const Entry& e : entries)
  {
    if (count <= kEarthCacheMaxFiles && total <= kEarthCacheMaxBytes) break;
    // The kept file still counts toward both limits, so younger files go in its place: with 26
    // small files and the oldest one kept, the second and third oldest are deleted.
    if (keepPath != nullptr && e.path == keepPath) continue;
    if (::unlink(e.path.c_str()) != 0) continue;
    --count;
    total -= e.size;
  }
}

} // namespace spacetables
