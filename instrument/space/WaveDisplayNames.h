// Human-readable names of space-table keys and bodies, with the asteroid name list.
//
// The asteroid list is the text file "seasnam.txt" in the ephemeris folder, <wave bank>/Ephemeris. It is
// read once per process, at the first name lookup, by whichever thread comes first; a file missing then
// leaves the list empty for the rest of the process.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

constexpr size_t kSeasnamNameSize = 128; // a name of at most 127 characters and its terminating zero

// Asteroid numbers and names from the lines of an asteroid list: "<number> <name>" (the first word after the
// number); other lines are skipped and a later line for a number replaces an earlier one.
class AsteroidNameList
{
public:
  // Replaces the list with the file's entries; false (and an empty list) when the file cannot be read.
  bool Load(const std::string& path);
  // The name of asteroid `number`, or null.
  const std::string* Find(int number) const;

private:
  std::unordered_map<int, std::string> mNames;
};

// The user's ephemeris folder, <wave bank>/ephe, where asteroid files the user adds go (ast<n / 1000>/...), and
// the asteroid list: the user's seasnam.txt there when it is readable, else the one the system's ephemeris data
// installs (/usr/share/libswe/ephe/seasnam.txt), else the user's path (which then names no file). Both empty or
// unreadable without a wave bank and without the system's data.
std::string WaveEphemerisFolder();
std::string WaveSeasnamPath();

// One line of an asteroid list: "<number> <word>", the word cut to 127 bytes on a character boundary.
bool ParseSeasnamLine(const std::string& line, int& number, std::string& name);

// Copies the name of asteroid `number` into a buffer of kSeasnamNameSize bytes and returns true, or returns
// false and leaves the buffer alone.
bool WaveLookupSeasnamName(int number, char* buffer);

// "Body" below 1; Ceres .. Pholus for 17..22; "<n> <name>" for a listed asteroid 10000 + n; else "SE<b>".
std::string WaveSeBodyLabel(int32_t body);

// Wheel, " - " and modulator, and for Earth keys the date: "Venus", "Moon - Sun 2000-01-01", "433 Eros - Mars".
std::string WaveLibraryDisplayName(const SpaceTableKey& key);

} // namespace spacetables
