// The wave-bank folder from the override setting or the environment.
#include "instrument/space/WaveBankRoot.h"

#include <cstdlib>
#include <mutex>

#if ARDELON4_PLATFORM_FOLDERS
#include "platform/platform_Folders.h"
#endif

namespace spacetables
{

namespace
{
std::mutex sRootMutex;
std::string sRootOverride; // guarded by sRootMutex

const char* NonEmptyEnv(const char* name)
{
  const char* value = std::getenv(name);
  return (value != nullptr && value[0] != '\0') ? value : nullptr;
}
} // namespace

std::string WaveBankRoot()
{
  {
    std::lock_guard<std::mutex> lock(sRootMutex);
    if (!sRootOverride.empty()) return sRootOverride;
  }
  // The wave bank is taken from the environment only: without HOME (or an absolute XDG_DATA_HOME) there is
  // none, even where the password database would name a home folder.
  const char* dataHome = NonEmptyEnv("XDG_DATA_HOME");
  const bool absoluteDataHome = dataHome != nullptr && dataHome[0] == '/';
  if (NonEmptyEnv("HOME") == nullptr && !absoluteDataHome) return std::string();
#if ARDELON4_PLATFORM_FOLDERS
  const std::string appData = platform::FolderPath(platform::Folder::AppData, false);
  return appData.empty() ? std::string() : appData + "/WaveBank";
#else
  // Relative XDG_DATA_HOME values are ignored, as the base-directory rules ask.
  if (absoluteDataHome) return std::string(dataHome) + "/Ardelon4/WaveBank";
  if (const char* home = NonEmptyEnv("HOME")) return std::string(home) + "/.local/share/Ardelon4/WaveBank";
  return std::string();
#endif
}

void SetWaveBankRootOverride(const std::string& folder)
{
  std::lock_guard<std::mutex> lock(sRootMutex);
  sRootOverride = folder;
  while (sRootOverride.size() > 1 && sRootOverride.back() == '/') sRootOverride.pop_back();
}

} // namespace spacetables
