// Walking the preset tree: every entry below a folder, each folder once, to a bounded depth.
//
// Users link folders into their preset tree; a link that points back up would otherwise make a walk endless, so
// a folder reached a second time (same device and inode, through any path) is not walked again, and nothing
// below kMaxPresetTreeDepth is visited. The retired-DX7 folder is never entered. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Folders below the root that a walk still enters: depth 0 is the root itself.
constexpr int kMaxPresetTreeDepth = 32;

struct PresetTreeEntry
{
  const std::string& path; // folder + "/" + name
  const std::string& name;
  int depth;     // depth of the folder holding the entry (0 the root)
  bool isFolder; // else a regular file; other kinds are not reported
};

// Calls visit for every regular file and every folder below root (folders before their contents, in the order
// the folder yields them); a folder is entered only when visit returns true for it. Entries that cannot be
// stat'ed and folders that cannot be opened are skipped.
void WalkPresetTree(const std::string& root, const std::function<bool(const PresetTreeEntry&)>& visit);

// The entries directly in folder (regular files and folders other than "." and ".."), without entering any.
void ListPresetFolder(const std::string& folder, const std::function<void(const PresetTreeEntry&)>& visit);

// Sorts paths ascending by KIT_CompareNoCase (the same under every locale), the order of every list of the preset
// library.
void SortPathsIgnoringCase(std::vector<std::string>& paths);
