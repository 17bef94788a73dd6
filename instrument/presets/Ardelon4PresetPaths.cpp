// Folder part, last component and display name of preset-library paths.
#include "instrument/presets/Ardelon4PresetPaths.h"

#include "KIT/KIT_AsciiCase.h"

std::string Ardelon4ParentDir(const char* path)
{
  if (!path) return {};
  const std::string p(path);
  const size_t slash = p.rfind('/');
  // A file directly under the root, such as "/x.adl4", gives an empty string, not "/".
  if (slash == std::string::npos || slash == 0) return {};
  return p.substr(0, slash);
}

std::string Ardelon4BaseName(const char* path)
{
  if (!path) return {};
  std::string p(path);
  while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool Ardelon4HasPresetExt(const std::string& name)
{
  // sizeof counts the terminating zero, so ".adl4" gives 5.
  constexpr size_t kExtLength = sizeof(kPresetFileExt) - 1;
  // The length test comes first because it also keeps the pointer inside the name: "x.ADL4" has 6
  // characters and is compared from offset 1.
  return name.size() > kExtLength && KIT_CompareNoCase(name.c_str() + name.size() - kExtLength, kPresetFileExt) == 0;
}

std::string Ardelon4PresetDisplayName(const char* path)
{
  if (!path) return {};
  const std::string p(path);
  const size_t slash = p.rfind('/');
  // Trailing separators are not stripped as in Ardelon4BaseName, so "a/b/" gives an empty name.
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (Ardelon4HasPresetExt(name)) name.resize(name.size() - (sizeof(kPresetFileExt) - 1));
  return name;
}
