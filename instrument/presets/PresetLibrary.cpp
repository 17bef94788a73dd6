// The preset root and the scans of the preset tree.
#include "instrument/presets/PresetLibrary.h"

#include <algorithm>

#include "KIT/KIT_AsciiCase.h"
#include "instrument/presets/Ardelon4PresetPaths.h"
#include "instrument/presets/PresetTreeWalk.h"
#include "platform/platform_Folders.h"

namespace
{
// Compared with an entry's depth, the depth of the folder that holds it: Bank/Saved/x under the
// root is held at depth 2 and counts, Bank/x at depth 1 does not.
constexpr int kPresetDepth = 2; // presets lie in folders of top folders, or deeper
constexpr char kMakerAndProduct[] = "/Norvelquin/Ardelon4/";

bool IsRetiredFolder(const std::string& name)
{
  return KIT_CompareNoCase(name.c_str(), kRetiredSyxFolderName) == 0;
}

// The entries directly in folder that keep accepts, sorted.
void ScanOneLevel(const char* folder, std::vector<std::string>& list, bool (*keep)(const PresetTreeEntry&))
{
  // Cleared before the folder is checked, so a null or empty folder gives an empty list and not
  // the previous one.
  list.clear();
  if (!folder || !*folder) return;
  ListPresetFolder(folder,
                   [&](const PresetTreeEntry& e)
                   {
                     // The entry's path is a reference that lasts only for this call, so the list
                     // takes a copy.
                     if (keep(e)) list.push_back(e.path);
                   });
  SortPathsIgnoringCase(list);
}
} // namespace

std::string Ardelon4PresetRoot()
{
  const std::string presets = platform::FolderPath(platform::Folder::Presets, false);
  return presets.empty() ? std::string() : presets + kMakerAndProduct;
}

std::string Ardelon4PresetRootFolder()
{
  // PresetSavePath expects the '/' right after the root's last character, so a trailing one must
  // not stay.
  std::string root = Ardelon4PresetRoot();
  while (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  return root;
}

bool EnsureArdelon4PresetDir()
{
  const std::string root = Ardelon4PresetRootFolder();
  return !root.empty() && platform::CreateFolders(root);
}

std::string PresetSavePath(const std::string& rootFolder, const std::string& chosen)
{
  const size_t n = rootFolder.size();
  // The character after the prefix must be '/', or "/rx/a" would pass as lying under "/r". The
  // size test comes first, so chosen[n] exists and at least one character follows it.
  if (n == 0 || chosen.size() <= n + 1 || chosen[n] != '/' ||
      KIT_CompareNoCaseN(chosen.c_str(), rootFolder.c_str(), n) != 0)
    return chosen;
  std::vector<std::string> parts;
  for (size_t from = n + 1; from <= chosen.size();)
  {
    const size_t slash = std::min(chosen.find('/', from), chosen.size());
    // Empty parts from doubled slashes are dropped, so "Bank//x" counts as two parts, not three.
    if (slash > from) parts.push_back(chosen.substr(from, slash - from));
    from = slash + 1;
  }
  // Every scan passes over a folder of the retired name, wherever it lies.
  if (std::any_of(parts.begin(), parts.empty() ? parts.end() : parts.end() - 1, IsRetiredFolder)) return {};
  // Three parts or more already put the file at a depth the scan lists. No parts means only
  // slashes followed the root, which leaves no file name to move.
  if (parts.size() > size_t(kPresetDepth) || parts.empty()) return chosen;
  // Under the root, "x" becomes User/Saved/x and "Bank/x" becomes Bank/Saved/x.
  const std::string group = parts.size() == 1 ? std::string(kDefaultPresetGroup) : parts[0];
  return rootFolder + "/" + group + "/" + kDefaultPresetFolder + "/" + parts.back();
}

void ScanPresetFolder(const char* root, std::vector<std::string>& list)
{
  list.clear();
  if (!root || !*root) return;
  WalkPresetTree(root,
                 [&](const PresetTreeEntry& e)
                 {
                   if (!e.isFolder && e.depth >= kPresetDepth && Ardelon4HasPresetExt(e.name)) list.push_back(e.path);
                   // Every folder may be entered; the walk itself keeps out of the retired folder
                   // and of those it has already visited.
                   return true;
                 });
  SortPathsIgnoringCase(list);
}

void Ardelon4ScanSubfolders(const char* folder, std::vector<std::string>& list)
{
  // The one-level listing reports the retired folder like any other, so it is filtered out here.
  ScanOneLevel(folder, list, [](const PresetTreeEntry& e) { return e.isFolder && !IsRetiredFolder(e.name); });
}

void Ardelon4ScanFolderPresets(const char* folder, std::vector<std::string>& list)
{
  ScanOneLevel(folder, list, [](const PresetTreeEntry& e) { return !e.isFolder && Ardelon4HasPresetExt(e.name); });
}
