// User folders from HOME, the password database, the XDG variables and the executable's location.
#include "platform/platform_Folders.h"

#include <glib.h>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{
// Runs of '/' become one and a trailing one goes (except the root itself), so that every folder built here
// compares equal to the same folder reached another way: HOME may well be "/home/me/" or hold "//".
std::string Trimmed(const std::string& path)
{
  std::string out;
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string HomePath()
{
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return Trimmed(home);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return Trimmed(found->pw_dir);
  return "";
}

// An XDG variable counts only when it is an absolute path.
std::string XdgPath(const char* variable, const char* fallbackUnderHome)
{
  const char* value = getenv(variable);
  if (value && value[0] == '/') return Trimmed(value);
  const std::string home = HomePath();
  return home.empty() ? "" : home + "/" + fallbackUnderHome;
}

// The XDG user folder when one is configured and differs from HOME itself (which means "not set"), else the
// plain folder under HOME.
std::string UserFolder(GUserDirectory which, const char* name)
{
  const std::string home = HomePath();
  const char* special = g_get_user_special_dir(which);
  if (special && special[0] == '/' && Trimmed(special) != home) return Trimmed(special);
  return home.empty() ? "" : home + "/" + name;
}

std::string ExecutableFolder()
{
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "";
  std::string path(buffer.data(), size_t(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool IsFolder(const std::string& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ResourcesPath()
{
  const std::string exe = ExecutableFolder();
  if (exe.empty()) return "";
  if (IsFolder(exe + "/Resources")) return exe + "/Resources";
  if (IsFolder(exe + "/../share/Ardelon4/Resources")) return exe + "/../share/Ardelon4/Resources";
  return "";
}
} // namespace

bool CreateFolders(const std::string& path)
{
  if (path.empty() || path[0] != '/') return false;
  for (size_t pos = 1; pos <= path.size(); pos++)
  {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string prefix = path.substr(0, pos);
    if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(path);
}

std::string FolderPath(Folder folder, bool create)
{
  std::string path;
  switch (folder)
  {
  case Folder::Home:
    path = HomePath();
    break;
  case Folder::Settings:
    path = XdgPath("XDG_CONFIG_HOME", ".config");
    if (!path.empty()) path += "/Ardelon4";
    break;
  case Folder::AppData:
    path = XdgPath("XDG_DATA_HOME", ".local/share");
    if (!path.empty()) path += "/Ardelon4";
    break;
  case Folder::Presets:
    path = HomePath();
    if (!path.empty()) path += "/.vst3/presets";
    break;
  case Folder::TuningTables:
    path = XdgPath("XDG_DATA_HOME", ".local/share");
    if (!path.empty()) path += "/Ardelon4/Tuning Tables";
    break;
  case Folder::Preferences:
    path = XdgPath("XDG_CONFIG_HOME", ".config");
    break;
  case Folder::Documents:
    path = UserFolder(G_USER_DIRECTORY_DOCUMENTS, "Documents");
    break;
  case Folder::Desktop:
    path = UserFolder(G_USER_DIRECTORY_DESKTOP, "Desktop");
    break;
  case Folder::Music:
    path = UserFolder(G_USER_DIRECTORY_MUSIC, "Music");
    break;
  case Folder::Resources:
    return ResourcesPath();
  }
  if (path.empty()) return "";
  path = Trimmed(path); // a home of "/" must not give "//.config"
  if (create && !CreateFolders(path)) return "";
  return path;
}

} // namespace platform
