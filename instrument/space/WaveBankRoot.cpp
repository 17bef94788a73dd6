// The wave-bank folder from the override setting or the environment.
#include "instrument/space/WaveBankRoot.h"

#include <cstdlib>
#include <mutex>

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
  // Relative XDG_DATA_HOME values are ignored, as the base-directory rules ask.
  if (const char* dataHome = NonEmptyEnv("XDG_DATA_HOME"); dataHome != nullptr && dataHome[0] == '/')
    return std::string(dataHome) + "/Ardelon4/WaveBank";
  if (const char* home = NonEmptyEnv("HOME")) return std::string(home) + "/.local/share/Ardelon4/WaveBank";
  return std::string();
}

void SetWaveBankRootOverride(const std::string& folder)
{
  std::lock_guard<std::mutex> lock(sRootMutex);
  sRootOverride = folder;
  while (sRootOverride.size() > 1 && sRootOverride.back() == '/') sRootOverride.pop_back();
}

} // namespace spacetables
