// The bounded, loop-safe walk over the preset tree and the one-folder listing.
#include "instrument/presets/PresetTreeWalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "KIT/KIT_AsciiCase.h"
#include "instrument/presets/Ardelon4PresetPaths.h"

namespace
{

using VisitedSet = std::set<std::pair<dev_t, ino_t>>;

// Lists folder's entries; visit returns true to enter a folder entry (only when walking).
void ListEntries(const std::string& folder, int depth, const std::function<bool(const PresetTreeEntry&)>& visit)
{
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  // The root may come with its trailing '/', which must not be doubled in the paths handed out.
  const std::string prefix = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
  while (const dirent* entry = ::readdir(dir))
  {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = prefix + name;
    struct stat st;
    // stat follows links, so a linked folder or file is reported as what it points to, and a
    // dangling link is skipped.
    if (::stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      visit(PresetTreeEntry{path, name, depth, true});
    else if (S_ISREG(st.st_mode))
      visit(PresetTreeEntry{path, name, depth, false});
  }
  ::closedir(dir);
}

void WalkFolder(const std::string& folder, int depth, VisitedSet& visited,
                const std::function<bool(const PresetTreeEntry&)>& visit)
{
  struct stat self;
  // A folder at depth 32 is still listed and its sub-folders are reported, but at depth 33 the
  // walk stops here.
  if (depth > kMaxPresetTreeDepth || ::stat(folder.c_str(), &self) != 0) return;
  // The folder is marked before its contents are read, so a link back to it from anywhere below
  // ends here. The set is shared by the whole recursion; a second link to a folder is still
  // reported as an entry, only its contents are not repeated.
  if (!visited.insert({self.st_dev, self.st_ino}).second) return;
  std::vector<std::string> subfolders;
  ListEntries(folder, depth,
              [&](const PresetTreeEntry& e)
              {
                // visit runs first, so the retired folder is reported to the caller even though it
                // is not entered.
                if (visit(e) && e.isFolder && KIT_CompareNoCase(e.name.c_str(), kRetiredSyxFolderName) != 0)
                  subfolders.push_back(e.path);
                // ListEntries ignores the result; descent is decided by what was put in
                // subfolders.
                return false;
              });
  // Entered after the listing, so that only one folder is open per level at a time.
  for (const std::string& sub : subfolders) WalkFolder(sub, depth + 1, visited, visit);
}

} // namespace

void WalkPresetTree(const std::string& root, const std::function<bool(const PresetTreeEntry&)>& visit)
{
  if (root.empty()) return;
  // A fresh set for each walk, so a later scan enters every folder again.
  VisitedSet visited;
  WalkFolder(root, 0, visited, visit);
}

void ListPresetFolder(const std::string& folder, const std::function<void(const PresetTreeEntry&)>& visit)
{
  if (folder.empty()) return;
  ListEntries(folder, 0,
              [&](const PresetTreeEntry& e)
              {
                visit(e);
                return false;
              });
}

void SortPathsIgnoringCase(std::vector<std::string>& paths)
{
  // Paths that differ only in ASCII case compare as equal, and std::sort promises no particular
  // order between them.
  std::sort(paths.begin(), paths.end(),
            [](const std::string& a, const std::string& b) { return KIT_CompareNoCase(a.c_str(), b.c_str()) < 0; });
}
