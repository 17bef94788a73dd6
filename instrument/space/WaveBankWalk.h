// Walking the wave bank for .spc files: the one traversal the catalogue and the cache pruning share.
#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>

namespace spacetables
{

constexpr size_t kWaveWalkPathMax = 1535; // longest path the walk visits, in bytes

// Visits every non-folder entry below `root` whose name has at least 4 characters and ends in ".spc", with its
// path and status (symbolic links followed). Pending folders are taken last first and entries come in the
// platform's order, "." and ".." skipped. A folder reached a second time (a link back into the tree or a link
// loop) is not entered again, so the walk always ends. A path longer than kWaveWalkPathMax is skipped whole,
// never cut into the name of some other file. Unreadable folders and entries are skipped silently.
void WalkWaveBankFiles(const std::string& root,
                       const std::function<void(const std::string& path, const struct stat& status)>& visit);

// True when `name` has at least 4 characters and ends in ".spc" (case-sensitive).
bool HasSpcSuffix(const char* name);

} // namespace spacetables
