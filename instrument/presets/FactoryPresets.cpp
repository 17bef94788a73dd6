// The factory library's install: finding the shipped group, copying it without overwriting, the first-start marker.
#include "instrument/presets/FactoryPresets.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/platform_Folders.h"

namespace fs = std::filesystem;

std::string FactoryPresetSource()
{
  const std::string resources = platform::FolderPath(platform::Folder::Resources, false);
  if (resources.empty()) return "";
  std::error_code ec;
  const fs::path source = fs::path(resources).parent_path() / "Presets" / kFactoryGroupName;
  return fs::is_directory(source, ec) ? source.string() : "";
}

namespace
{

// Copies one shipped file to a name that is free, never over a file. 0, or the errno of the step that failed: a
// copy cut short (a full disk) leaves an empty or partial preset, which every later restore would pass over as
// present, so what was written goes again.
int CopyShippedFile(const fs::path& from, const fs::path& to)
{
  std::ifstream in(from, std::ios::binary);
  if (!in) return EIO;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return EIO;
  FILE* out = std::fopen(to.c_str(), "wbx");
  if (!out) return errno != 0 ? errno : EIO;
  errno = 0;
  int problem = std::fwrite(text.data(), 1, text.size(), out) == text.size() ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(out) != 0 && problem == 0) problem = errno != 0 ? errno : EIO;
  if (problem != 0) std::remove(to.c_str());
  return problem;
}

} // namespace

int CopyFactoryPresets(const std::string& source, const std::string& root, int* error)
{
  if (error) *error = 0;
  std::error_code ec;
  if (source.empty() || root.empty() || !fs::is_directory(source, ec)) return -1;
  const fs::path group = fs::path(root) / kFactoryGroupName;
  int copied = 0;
  bool failed = false;
  fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied, ec), end;
  if (ec) return -1;
  for (; it != end; it.increment(ec))
  {
    if (ec) return -1;
    if (!it->is_regular_file(ec)) continue;
    const fs::path target = group / fs::relative(it->path(), source, ec);
    if (ec || fs::exists(fs::symlink_status(target, ec))) continue; // the user's file stays
    fs::create_directories(target.parent_path(), ec);
    const int problem = ec ? ec.value() : CopyShippedFile(it->path(), target);
    if (problem == 0)
    {
      ++copied;
      continue;
    }
    failed = true;
    if (error && *error == 0) *error = problem;
  }
  return failed ? -1 : copied;
}

bool InstallFactoryPresetsOnFirstStart(const std::string& source, const std::string& root,
                                       const std::string& settingsFolder)
{
  if (source.empty() || root.empty()) return false;
  std::error_code ec;
  // Without a settings folder nothing can be remembered: the group is offered whenever it is missing, rather than
  // leaving the browser empty on every start.
  const fs::path marker = settingsFolder.empty() ? fs::path() : fs::path(settingsFolder) / kFactoryMarkerName;
  if (!marker.empty() && fs::exists(fs::symlink_status(marker, ec))) return false;
  bool copied = false;
  if (!fs::exists(fs::symlink_status(fs::path(root) / kFactoryGroupName, ec)))
  {
    if (CopyFactoryPresets(source, root) < 0) return false;
    copied = true;
  }
  if (!marker.empty())
    std::ofstream(marker) << "The factory presets were copied into the presets folder once; "
                             "\"Restore Factory Presets\" brings back missing ones.\n";
  return copied;
}
