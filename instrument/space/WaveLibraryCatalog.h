// The wave library: one catalogue entry per table identity present in the wave bank, sorted by period.
//
// The catalogue is rebuilt wholesale by ScanWaveLibrary (when wave browsing starts or on a rescan) and does not
// follow the disk between scans, so indices into it stay valid only until the next scan. The scan reads only
// the 216-byte header of each file. Main thread only; no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

struct WaveLibraryEntry
{
  SpaceTableKey key;    // the identity: the header key with tune and curve 0
  std::string avgPath;  // averaged-variant file, empty when none
  std::string tunePath; // tuned-variant file, empty when none
  bool hasAvg = false;
  bool hasTune = false;
  double periodDays = 0.0;
  std::string name; // WaveLibraryDisplayName(key)
  double maxDev = 0.0;
  double avgDev = 0.0;
  int32_t frames = 0;
  double vel = 0.0;
  double elli = 0.0;
};

using WaveCatalog = std::vector<WaveLibraryEntry>;

// Empties the catalogue and fills it from the wave bank; stays empty without one. Files of one identity merge
// into one entry whose figures are those of the file walked last.
void ScanWaveLibrary(WaveCatalog& catalogue);

// Whether a file's base name is a tuned variant: a flat name whose variant letter is T ("CT_...", "ET_..."),
// "tune.spc", or an old long name whose variant word is "tune". Everything else is averaged.
bool WaveLibraryIsTunedName(const char* baseName);

// Sorts by ascending period, equal periods by name byte by byte (a proper prefix first).
void SortWaveLibrary(WaveCatalog& catalogue);

} // namespace spacetables
