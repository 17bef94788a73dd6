// The resource folder and the search of resource files by name, type and scale.
#include "IGraphics/IResourceSearch.h"

#include <cstdio>
#include <mutex>
#include <sys/stat.h>

#include "KIT/KIT_AsciiCase.h"
#include "platform/platform_Folders.h"

namespace iplugin::igraphics
{

namespace
{
struct ResourceFolderState
{
  // Used up by whichever of GetResourceFolder and SetResourceFolder runs first.
  std::once_flag found;
  std::string path;
};

ResourceFolderState& State()
{
  static ResourceFolderState state;
  return state;
}

bool IsFile(const std::string& path)
{
  struct stat info;
  // The S_ISREG test rejects folders, which stat also finds.
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Position of the extension's dot, or npos when the last '.' is followed by a folder separator or absent.
size_t ExtensionDot(const std::string& name)
{
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return dot;
  // In "a.b/c" the dot belongs to a folder, so there is no extension; "img/knob.png" gives 8.
  const size_t sep = name.find_first_of("/\\", dot);
  return sep == std::string::npos ? dot : std::string::npos;
}
} // namespace

const std::string& GetResourceFolder()
{
  ResourceFolderState& s = State();
  std::call_once(s.found, [&] { s.path = platform::FolderPath(platform::Folder::Resources, false); });
  return s.path;
}

void SetResourceFolder(const std::string& path)
{
  ResourceFolderState& s = State();
  // Spends the flag with an empty call, so a later GetResourceFolder does not look the folder up
  // and overwrite this path. References returned earlier see the new value.
  std::call_once(s.found, [] {});
  s.path = path;
}

EResourceLocation LocateResource(const char* name, const char* type, KIT_String& result)
{
  if (!name || !name[0]) return EResourceLocation::NotFound;
  const std::string text = name;
  const size_t dot = ExtensionDot(text);
  const std::string& folder = GetResourceFolder();
  if (type && dot != std::string::npos && KIT_CompareNoCase(text.c_str() + dot + 1, type) == 0 && !folder.empty())
  {
    // The stem keeps any folder part of name, and the extension is spelled as type: "img/Knob.PNG"
    // with type "png" becomes <folder>/img/Knob.png.
    const std::string candidate = folder + "/" + text.substr(0, dot) + "." + type;
    if (IsFile(candidate))
    {
      result.Set(candidate.c_str());
      return EResourceLocation::AbsolutePath;
    }
  }
  if (IsFile(text))
  {
    result.Set(name);
    return EResourceLocation::AbsolutePath;
  }
  return EResourceLocation::NotFound;
}

int ScaleSearchOrder(int t, int scales[8])
{
  int n = 0;
  // Target 2 gives 2, 3, 1; target 1 gives 1, 3, 2; target 5 gives 5, 3, 2, 1. The t + 1 case
  // steps over t so it is not tried twice.
  for (int s = t; s > 0 && n < 8;)
  {
    scales[n++] = s;
    if (s == t && t != 3)
      s = 3;
    else if (s == t + 1)
      s = t - 1;
    else
      s = s - 1;
  }
  return n;
}

std::string ScaledResourceName(const std::string& name, int scale)
{
  if (scale == 1) return name;
  const size_t dot = ExtensionDot(name);
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  return stem + "@" + std::to_string(scale) + "x" + ext;
}

} // namespace iplugin::igraphics
