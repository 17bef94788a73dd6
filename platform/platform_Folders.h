// The user's folders on Linux: one function that every caller uses to find (and make) where files belong.
//
// HOME comes from the environment, else from the password database. The XDG variables follow the base-directory
// rules: unset, empty or relative values mean the default. Paths come back with runs of '/' made one and no
// trailing '/', so two ways to the same folder compare equal. Folders are made with their parents, mode 0755.
#pragma once

#include <string>

namespace platform
{

enum class Folder
{
  Home,         // $HOME
  Settings,     // $XDG_CONFIG_HOME/Ardelon4 (settings.ini lives here)
  AppData,      // $XDG_DATA_HOME/Ardelon4 (wave bank and other data)
  Presets,      // ~/.vst3/presets (the caller appends <maker>/<product>)
  TuningTables, // $XDG_DATA_HOME/Ardelon4/Tuning Tables
  Preferences,  // $XDG_CONFIG_HOME
  Documents,    // the XDG user folders, else $HOME/Documents ...
  Desktop,
  Music,
  Resources, // <executable folder>/Resources, else <executable folder>/../share/Ardelon4/Resources
};

// The folder's path without a trailing slash, or "" when it cannot be found. With create set, the folder
// (but not Resources, which ships with the program) is made when missing; "" when that fails.
std::string FolderPath(Folder folder, bool create);

// Makes path and its missing parents with mode 0755 (never group- or world-writable). True when the folder exists
// afterwards.
bool CreateFolders(const std::string& path);

} // namespace platform
