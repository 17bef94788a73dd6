// Folder part and last component of preset-library paths.
#include "instrument/presets/Ardelon4PresetPaths.h"

std::string Ardelon4ParentDir(const char* path)
{
  if (!path) return {};
  const std::string p(path);
  const size_t slash = p.rfind('/');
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
