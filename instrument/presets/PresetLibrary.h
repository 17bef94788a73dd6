// The preset library on disk: where the preset root is, making it, and the scans that list its folders and presets.
//
// The tree has a fixed shape that the scans and the browser rely on: the root holds top folders (one per imported
// bank, say) and the retired-DX7 folder; top folders hold folders; preset files lie at depth 2 and deeper. The
// root lives under the home folder (HOME, else the password database), resolved afresh on every call. Every list
// holds full paths sorted by KIT_CompareNoCase (ASCII case folded, whatever the locale). Main thread.
#pragma once

#include <string>
#include <vector>

// The preset root with a trailing '/', "~/.vst3/presets/Norvelquin/Ardelon4/"; empty when there is no home.
std::string Ardelon4PresetRoot();
// The root without its trailing separators, as the browser compares folders with it.
std::string Ardelon4PresetRootFolder();

// Makes the root and its missing parents (mode 0755). True when the root exists afterwards.
bool EnsureArdelon4PresetDir();

// Where a preset saved as chosen is written so that the browser lists it (rootFolder without its trailing '/'):
// a path two folders or more below the root stays as it is; a name straight in the root goes to
// <kDefaultPresetGroup>/<kDefaultPresetFolder>, one in a top folder to that top folder's <kDefaultPresetFolder>.
// A path outside the root stays too. Empty for a path through a folder of the retired-DX7 name at any depth, which
// no scan lists.
inline constexpr char kDefaultPresetGroup[] = "User";
inline constexpr char kDefaultPresetFolder[] = "Saved";
std::string PresetSavePath(const std::string& rootFolder, const std::string& chosen);

// Every preset file of the tree under root at depth 2 or deeper (never directly in the root or a top folder),
// outside the retired-DX7 folder. A null or empty root gives an empty list.
void ScanPresetFolder(const char* root, std::vector<std::string>& list);

// The immediate sub-folders of folder (hidden ones included, the retired-DX7 folder left out).
void Ardelon4ScanSubfolders(const char* folder, std::vector<std::string>& list);
// The preset files directly in folder.
void Ardelon4ScanFolderPresets(const char* folder, std::vector<std::string>& list);
