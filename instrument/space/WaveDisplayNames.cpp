// Display names of keys and bodies, and the process-wide asteroid list.
#include "instrument/space/WaveDisplayNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include "instrument/space/Utf8Cut.h"
#include "instrument/space/WaveBankRoot.h"

namespace spacetables
{

namespace
{
// Turns space-table keys and body numbers into text. A key's wheel and modulator are named from
// the fixed name tables or, when the key carries a body number, through WaveSeBodyLabel, which
// looks asteroids up in a name list. That list is shared by the whole process, filled once at the
// first lookup and only read afterwards, so lookups need no lock.
constexpr size_t kSeasnamWordMax = kSeasnamNameSize - 1;
// Asteroid n has body number 10000 + n, so body 10433 is looked up as asteroid 433.
constexpr int kAsteroidBodyBase = 10000;
constexpr int kFirstNamedBody = 17; // Ceres
constexpr int kLastNamedBody = 22;  // Pholus
// The asteroid list the system's ephemeris data package installs.
constexpr const char* kSystemSeasnamPath = "/usr/share/libswe/ephe/seasnam.txt";

bool IsSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads "<number> <word>" from the start of a line; the word is cut to 127 bytes on a character boundary.
bool ReadSeasnamLine(const std::string& line, int& number, std::string& name)
{
  const char* text = line.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good line.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  while (IsSpace(*end)) ++end;
  const char* word = end;
  while (*end != '\0' && !IsSpace(*end)) ++end;
  // A number with no word after it is not an entry.
  if (end == word) return false;
  number = static_cast<int>(value);
  name.assign(Utf8Prefix(std::string_view(word, static_cast<size_t>(end - word)), kSeasnamWordMax));
  return true;
}

const AsteroidNameList& ProcessAsteroidNames()
{
  static AsteroidNameList sList;
  static std::once_flag sLoaded;
  // Concurrent first callers wait here until the list is filled. The load is not tried again, so a
  // list file added later is not seen by this process.
  std::call_once(sLoaded,
                 []
                 {
                   const std::string path = WaveSeasnamPath();
                   if (!path.empty()) sList.Load(path);
                 });
  return sList;
}
} // namespace

bool AsteroidNameList::Load(const std::string& path)
{
  // Cleared before the file is opened, so a failed load leaves an empty list rather than the
  // previous names.
  mNames.clear();
  std::ifstream in(path);
  if (!in) return false;
  std::string line, name;
  int number = 0;
  while (std::getline(in, line))
    if (ReadSeasnamLine(line, number, name)) mNames[number] = name;
  return true;
}

const std::string* AsteroidNameList::Find(int number) const
{
  // The pointer returned refers into the map and is good only until the next Load.
  const auto it = mNames.find(number);
  return it == mNames.end() ? nullptr : &it->second;
}

bool ParseSeasnamLine(const std::string& line, int& number, std::string& name)
{
  return ReadSeasnamLine(line, number, name);
}

std::string WaveEphemerisFolder()
{
  const std::string root = WaveBankRoot();
  return root.empty() ? std::string() : root + "/ephe";
}

std::string WaveSeasnamPath()
{
  const std::string folder = WaveEphemerisFolder();
  const std::string user = folder.empty() ? std::string() : folder + "/seasnam.txt";
  if (!user.empty() && ::access(user.c_str(), R_OK) == 0) return user;
  return ::access(kSystemSeasnamPath, R_OK) == 0 ? std::string(kSystemSeasnamPath) : user;
}

bool WaveLookupSeasnamName(int number, char* buffer)
{
  const std::string* name = ProcessAsteroidNames().Find(number);
  if (name == nullptr || buffer == nullptr) return false;
  // The size plus one takes the terminating zero along. Names were cut to 127 bytes when read, so
  // at most 128 bytes are written, which is exactly kSeasnamNameSize.
  std::memcpy(buffer, name->c_str(), name->size() + 1);
  return true;
}

std::string WaveSeBodyLabel(int32_t body)
{
  if (body < 1) return "Body";
  if (body >= kFirstNamedBody && body <= kLastNamedBody) return kSpacePlanetNames[body];
  char name[kSeasnamNameSize];
  // Body 10000 itself is no asteroid and, like an unlisted one, falls through to the "SE" form.
  if (body > kAsteroidBodyBase && WaveLookupSeasnamName(body - kAsteroidBodyBase, name))
    return std::to_string(body - kAsteroidBodyBase) + ' ' + name;
  return "SE" + std::to_string(body);
}

std::string WaveLibraryDisplayName(const SpaceTableKey& key)
{
  std::string text;
  // A body number of 1 or more overrides the planet field.
  if (key.waveBody < 1)
    text = key.planet < kNumSpacePlanets ? kSpacePlanetNames[key.planet] : "Body";
  else
    text = WaveSeBodyLabel(key.waveBody);

  // The first modulator source that is set wins: body, then planet, then modulator kind. When none
  // applies, as with kind 0, the name is the wheel alone.
  if (key.modBody >= 1)
    text += " - " + WaveSeBodyLabel(key.modBody);
  else if (key.modPlanet < kNumSpacePlanets)
    text += std::string(" - ") + kSpacePlanetNames[key.modPlanet];
  else if (key.mod >= 1 && key.mod < kNumSpaceModulators)
    text += std::string(" - ") + kSpaceModulatorNames[key.mod];

  // An Earth key whose date is all zero gets no date text.
  if (key.mode == 1 && (key.year != 0 || key.month != 0 || key.day != 0))
  {
    char date[32];
    std::snprintf(date, sizeof(date), " %d-%02d-%02d", key.year, key.month, key.day);
    text += date;
  }
  return text;
}

} // namespace spacetables
