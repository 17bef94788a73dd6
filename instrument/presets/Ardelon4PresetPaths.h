// Path helpers of the preset library: folder part, last component and display name of a path, the preset file
// extension and the retired-DX7 folder name.
//
// Only '/' separates components here (a backslash is an ordinary character, except that BaseName strips trailing
// ones). Names are compared ignoring ASCII case, on Linux's case-sensitive files too. Pure functions, any thread.
#pragma once

#include <string>

// The folder under the preset root that receives converted DX7 files; every scan of the tree skips a folder of
// this name, compared ignoring case.
inline constexpr char kRetiredSyxFolderName[] = "RetiredOriginalSYX";

// The preset file extension with its dot, and without it as the file prompt takes it.
inline constexpr char kPresetFileExt[] = ".adl4";
inline constexpr char kPresetDialogFilter[] = "adl4";

// True when name has at least 6 characters and ends in ".adl4" ignoring case (a bare ".adl4" is no preset).
bool Ardelon4HasPresetExt(const std::string& name);

// Everything before the last '/'; empty for a null path, a path without '/' or one whose only '/' is the first
// character. A trailing '/' is not stripped first: the parent of "a/b/" is "a/b".
std::string Ardelon4ParentDir(const char* path);

// The last component after removing trailing '/' and '\' characters; empty for a null path or only separators.
std::string Ardelon4BaseName(const char* path);

// The last component (after the last '/') without its preset extension; a bare ".adl4" stays as it is.
std::string Ardelon4PresetDisplayName(const char* path);
