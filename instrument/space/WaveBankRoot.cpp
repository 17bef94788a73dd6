// The wave-bank folder from the override setting, the program's data folder or the environment.
#include "instrument/space/WaveBankRoot.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace spacetables
{

namespace
{
std::mutex sRootMutex;
std::string sRootOverride; // guarded by sRootMutex
std::atomic<DataFolderSource> sDataFolderSource{nullptr};

const char* NonEmptyEnv(const char* name)
{
  const char* value = std::getenv(name);
  return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

// The base-directory rules for $XDG_DATA_HOME/Ardelon4, for a program that installed no source. Relative values
// are ignored, as the rules ask; runs of '/' become one, as the platform layer's folders do, so "/home/me/" and
// "/home/me" give the same bank.
std::string DataFolderFromEnvironment()
{
  const char* dataHome = NonEmptyEnv("XDG_DATA_HOME");
  const char* home = NonEmptyEnv("HOME");
  std::string path;
  if (dataHome != nullptr && dataHome[0] == '/')
    path = std::string(dataHome) + "/Ardelon4";
  else if (home != nullptr && home[0] == '/')
    path = std::string(home) + "/.local/share/Ardelon4";
  else
    return std::string();
  std::string out;
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  return out;
}
} // namespace

std::string WaveBankRoot()
{
  {
    std::lock_guard<std::mutex> lock(sRootMutex);
    if (!sRootOverride.empty()) return sRootOverride;
  }
  // The wave bank is found from the environment only: without HOME (or an absolute XDG_DATA_HOME) there is
  // none, even where a data-folder source would fall back on the password database.
  const char* dataHome = NonEmptyEnv("XDG_DATA_HOME");
  const bool absoluteDataHome = dataHome != nullptr && dataHome[0] == '/';
  if (NonEmptyEnv("HOME") == nullptr && !absoluteDataHome) return std::string();
  const DataFolderSource source = sDataFolderSource.load(std::memory_order_acquire);
  const std::string data = source != nullptr ? source() : DataFolderFromEnvironment();
  return data.empty() ? std::string() : data + "/WaveBank";
}

void SetWaveBankRootOverride(const std::string& folder)
{
  std::lock_guard<std::mutex> lock(sRootMutex);
  sRootOverride = folder;
  while (sRootOverride.size() > 1 && sRootOverride.back() == '/') sRootOverride.pop_back();
}

void SetDataFolderSource(DataFolderSource source)
{
  sDataFolderSource.store(source, std::memory_order_release);
}

} // namespace spacetables
