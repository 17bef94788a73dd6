// The wave-bank walk: an explicit folder stack with a record of every folder entered.
#include "instrument/space/WaveBankWalk.h"

#include <cstring>
#include <dirent.h>
#include <set>
#include <utility>
#include <vector>

namespace spacetables
{

bool HasSpcSuffix(const char* name)
{
  const size_t length = name == nullptr ? 0 : std::strlen(name);
  return length >= 4 && std::strcmp(name + length - 4, ".spc") == 0;
}

void WalkWaveBankFiles(const std::string& root,
                       const std::function<void(const std::string& path, const struct stat& status)>& visit)
{
  if (root.empty()) return;
  // Folders are known by device and inode, so a link back to a folder already entered is recognised
  // whatever path leads to it.
  std::set<std::pair<dev_t, ino_t>> entered;
  std::vector<std::string> pending{root};
  while (!pending.empty())
  {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    struct stat folderStatus;
    if (::stat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) continue;
    if (!entered.insert({folderStatus.st_dev, folderStatus.st_ino}).second) continue;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) continue;
    while (const dirent* entry = ::readdir(dir))
    {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      std::string path = folder + "/" + name;
      if (path.size() > kWaveWalkPathMax) continue;
      struct stat status;
      if (::stat(path.c_str(), &status) != 0) continue;
      if (S_ISDIR(status.st_mode))
        pending.push_back(std::move(path));
      else if (HasSpcSuffix(name))
        visit(path, status);
    }
    ::closedir(dir);
  }
}

} // namespace spacetables
