// The folder the tuning files are kept in. Apart from the file text, so that the reader links without the
// platform's folder services.
#include "instrument/presets/ScalaFile.h"
#include "platform/platform_Folders.h"

std::string TuningTablesFolder()
{
  return platform::FolderPath(platform::Folder::TuningTables, false);
}

bool EnsureTuningTablesDir()
{
  const std::string folder = TuningTablesFolder();
  return !folder.empty() && platform::CreateFolders(folder);
}
