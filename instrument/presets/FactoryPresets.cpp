// The factory library's install: finding the shipped group, copying it without overwriting, the first-start marker.
#include "instrument/presets/FactoryPresets.h"

#include <filesystem>
#include <fstream>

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

int CopyFactoryPresets(const std::string& source, const std::string& root)
{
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
    if (!ec && fs::copy_file(it->path(), target, fs::copy_options::skip_existing, ec) && !ec)
    {
      ++copied;
      continue;
    }
    failed = true;
    // A copy cut short (a full disk) leaves an empty or partial preset, which every later restore would pass over as
    // present; the file was not there before, so it goes.
    std::error_code removeError;
    if (ec) fs::remove(target, removeError);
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
