// Resource look-up and folder names over the platform's folder map.
#include "IPlugin/APP/IPluginResourcePaths.h"

#include "KIT/KIT_AsciiCase.h"
#include "platform/platform_Folders.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace iplugin
{

namespace
{
// Passed with each formatted append below; the folder in front of that text is put in by Set first
// and is not part of it.
constexpr int kMaxPathAppend = 1024;

bool Exists(const std::string& path)
{
  struct stat info;
  // An empty path fails before stat is called, and look-ups rely on that to report a refused name.
  // Folders pass as well as files, since only the success of stat counts.
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

// The text after the name's last '.', or the whole name without one, must be type (any case).
bool TypeMatches(const std::string& name, const char* type)
{
  if (!type) return false;
  const size_t dot = name.rfind('.');
  // "knob.PNG" yields "PNG" and matches type "png"; a bare "png" has no dot, so the whole name is
  // compared and matches too.
  const std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
  return KIT_CompareNoCase(ext.c_str(), type) == 0;
}

// The name without what follows its last '.' (only within the last component).
std::string WithoutExtension(const std::string& name)
{
  const size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  // A dot in a folder name is no extension: "v1.2/knob" stays whole, while "img/knob.png" becomes
  // "img/knob".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

std::string LastComponent(const std::string& name)
{
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ExecutablePath()
{
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure returns -1 and gives an empty string.
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// Shared end of both folder look-ups: result holds the candidate when it exists and is emptied
// otherwise, so no stale path survives a miss.
bool Found(KIT_String& result, const std::string& candidate)
{
  if (!Exists(candidate))
  {
    result.Set("");
    return false;
  }
  result.Set(candidate.c_str());
  return true;
}
} // namespace

bool GetResourcePathFromBundle(const char* name, const char* type, KIT_String& result, const char*)
{
  const std::string text = name ? name : "";
  const std::string base = WithoutExtension(text);
  const std::string resources = platform::FolderPath(platform::Folder::Resources, false);
  // Passing "" forces a miss that also clears result. TypeMatches comes first because it refuses a
  // null type, which the next line would otherwise append to a string.
  if (!TypeMatches(text, type) || resources.empty() || base.empty()) return Found(result, "");
  // The file is sought with the spelling of type, not of name: "img/knob.PNG" with type "png"
  // looks for img/knob.png under the resources folder.
  return Found(result, resources + "/" + base + "." + type);
}

bool GetResourcePathFromSharedLocation(const char* name, const char* type, KIT_String& result, const char* subPath)
{
  const std::string text = name ? name : "";
  // Folders in name are dropped here, unlike in the bundle look-up: "img/knob.png" gives "knob".
  const std::string base = WithoutExtension(LastComponent(text));
  const std::string music = platform::FolderPath(platform::Folder::Music, false);
  if (!TypeMatches(text, type) || base.empty() || !subPath || !subPath[0] || music.empty()) return Found(result, "");
  return Found(result, music + "/" + subPath + "/Resources/" + base + "." + type);
}

int LocateResource(const char* name, const char* type, KIT_String& result, const char* bundleID, void*,
                   const char* subPath)
{
  // Returns before any look-up touches result. Past this point a complete miss leaves result
  // empty.
  if (!name || !name[0]) return 0;
  if (GetResourcePathFromBundle(name, type, result, bundleID)) return 1;
  if (GetResourcePathFromSharedLocation(name, type, result, subPath)) return 1;
  // The last try uses name as it stands, without checking type; a relative name is resolved
  // against the working directory.
  if (Exists(name))
  {
    result.Set(name);
    return 1;
  }
  return 0;
}

bool AppIsSandboxed()
{
  return platform::FolderPath(platform::Folder::Home, false).find("Library/Containers/") != std::string::npos;
}

void HostPath(KIT_String& path, const char*)
{
  const std::string exe = ExecutablePath();
  // When the link can't be read, path keeps its earlier content; PluginPath empties it instead.
  if (!exe.empty()) path.Set(exe.c_str());
}

void PluginPath(KIT_String& path, const char*)
{
  const std::string exe = ExecutablePath();
  // The final slash is kept: "/opt/app/run" gives "/opt/app/". For an empty exe, rfind returns
  // npos, adding 1 wraps to 0, and the result is empty.
  path.Set((exe.substr(0, exe.rfind('/') + 1)).c_str());
}

void BundleResourcePath(KIT_String& path, const char*)
{
  path.Set(platform::FolderPath(platform::Folder::Resources, false).c_str());
}

void DesktopPath(KIT_String& path)
{
  path.Set(platform::FolderPath(platform::Folder::Desktop, false).c_str());
}

void UserHomePath(KIT_String& path)
{
  path.Set(platform::FolderPath(platform::Folder::Home, false).c_str());
}

void VST3PresetsPath(KIT_String& path, const char* maker, const char* pluginName, bool system)
{
  // The folder's temporary string lives until the end of this statement, so its pointer is valid
  // throughout the Set call.
  path.Set(system ? "/usr/share/vst3/presets" : platform::FolderPath(platform::Folder::Presets, false).c_str());
  path.AppendFormatted(kMaxPathAppend, "/%s/%s/", maker ? maker : "", pluginName ? pluginName : "");
}

void INIPath(KIT_String& path, const char* name)
{
  path.Set(platform::FolderPath(platform::Folder::Preferences, false).c_str());
  path.AppendFormatted(kMaxPathAppend, "/%s", name ? name : "");
}

void AppSupportPath(KIT_String& path, bool system)
{
  if (system)
  {
    path.Set("/usr/share");
    return;
  }
  std::string data = platform::FolderPath(platform::Folder::AppData, false);
  path.Set(data.substr(0, data.rfind('/')).c_str()); // the data home itself, without the product folder
}

void AppGroupContainerPath(KIT_String& path, const char*)
{
  path.Set("");
} // no shared containers here

void SharedMusicPath(KIT_String& path)
{
  path.Set(platform::FolderPath(platform::Folder::Music, false).c_str());
}

bool IsOOPAuv3AppExtension()
{
  return false;
}

bool IsXPCAuHost()
{
  // Linux cuts the process name to 15 characters, so the buffer holds it with its line break. An
  // unreadable name counts as no match.
  char name[64] = {};
  FILE* comm = fopen("/proc/self/comm", "r");
  if (!comm) return false;
  const bool read = fgets(name, sizeof(name), comm) != nullptr;
  fclose(comm);
  return read && strstr(name, "XPC") != nullptr;
}

} // namespace iplugin
