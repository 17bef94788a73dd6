// Path helpers of the preset library: folder part and last component of a path, and the retired-DX7 folder name.
//
// Only '/' separates components here (a backslash is an ordinary character, except that BaseName strips trailing
// ones). Pure functions, any thread.
#pragma once

#include <string>

// The folder under the preset root that receives converted DX7 files; every scan of the tree skips a folder of
// this name, compared ignoring case.
inline constexpr char kRetiredSyxFolderName[] = "RetiredOriginalSYX";

// Everything before the last '/'; empty for a null path, a path without '/' or one whose only '/' is the first
// character. A trailing '/' is not stripped first: the parent of "a/b/" is "a/b".
std::string Ardelon4ParentDir(const char* path);

// The last component after removing trailing '/' and '\' characters; empty for a null path or only separators.
std::string Ardelon4BaseName(const char* path);
