// The wave-bank folder from the override setting or the user's data folder.
#include "instrument/space/WaveBankRoot.h"

#include <mutex>

#include "platform/platform_Folders.h"

namespace spacetables
{

namespace
{
std::mutex sRootMutex;
std::string sRootOverride; // guarded by sRootMutex
} // namespace

std::string WaveBankRoot()
{
  {
    std::lock_guard<std::mutex> lock(sRootMutex);
    if (!sRootOverride.empty()) return sRootOverride;
  }
  const std::string data = platform::FolderPath(platform::Folder::AppData, false);
  return data.empty() ? std::string() : data + "/WaveBank";
}

void SetWaveBankRootOverride(const std::string& folder)
{
  std::lock_guard<std::mutex> lock(sRootMutex);
  sRootOverride = folder;
  while (sRootOverride.size() > 1 && sRootOverride.back() == '/') sRootOverride.pop_back();
}

} // namespace spacetables
