// Building the wave-library catalogue from the files of the wave bank.
#include "instrument/space/WaveLibraryCatalog.h"

#include <algorithm>
#include <cstring>

#include "instrument/space/SpaceFile.h"
#include "instrument/space/WaveBankParse.h"
#include "instrument/space/WaveBankRoot.h"
#include "instrument/space/WaveBankWalk.h"
#include "instrument/space/WaveDisplayNames.h"

namespace spacetables
{

// Builds the catalogue by walking the wave bank, reading each file's header and merging files of
// one identity into one entry. The base name, not the header, decides whether a file fills the
// entry's tuned or averaged side. Entries are appended in walk order and sorted once at the end,
// so indices mean something only after the scan has returned.
bool WaveLibraryIsTunedName(const char* baseName)
{
  if (baseName == nullptr) return false;
  // The tests run left to right and stop at the first mismatch, so a name shorter than three
  // characters is not read past its terminating zero.
  const bool flatPattern =
      (baseName[0] == 'E' || baseName[0] == 'C') && (baseName[1] == 'T' || baseName[1] == 'A') && baseName[2] == '_';
  if (flatPattern) return baseName[1] == 'T';
  if (std::strcmp(baseName, "tune.spc") == 0) return true;
  // The old long names end in their variant word ("..._tune.spc"); a plain substring test would also take
  // names that merely contain "_tune" somewhere, so the name is read by its own parser.
  if (std::strncmp(baseName, "wave_M", 6) == 0)
  {
    SpaceTableKey key;
    bool tune = false;
    return WaveParseCachePath(baseName, &key, &tune) && tune;
  }
  return false;
}

void SortWaveLibrary(WaveCatalog& catalogue)
{
  // Entries equal in both period and name keep their walk order.
  std::stable_sort(catalogue.begin(), catalogue.end(),
                   [](const WaveLibraryEntry& a, const WaveLibraryEntry& b)
                   {
                     if (a.periodDays != b.periodDays) return a.periodDays < b.periodDays;
                     return a.name < b.name; // byte order, a proper prefix first
                   });
}

void ScanWaveLibrary(WaveCatalog& catalogue)
{
  catalogue.clear();
  WalkWaveBankFiles(WaveBankRoot(),
                    [&catalogue](const std::string& path, const struct stat&)
                    {
                      SpaceHeaderInfo info;
                      // A file whose header does not read adds no entry and changes none.
                      if (!SpaceReadHeaderInfo(path.c_str(), info)) return;
                      // The identity has tune and curve set to 0, so a "CT_" file and a "CA_" file
                      // of the same table meet in one entry with both hasTune and hasAvg set.
                      const SpaceTableKey identity = WaveLibraryIdentityKey(info.key);
                      const char* base = std::strrchr(path.c_str(), '/');
                      const bool tuned = WaveLibraryIsTunedName(base != nullptr ? base + 1 : path.c_str());
                      auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                             [&](const WaveLibraryEntry& e)
                                             { return WaveLibraryKeysEqual(e.key, identity); });
                      if (it == catalogue.end())
                      {
                        WaveLibraryEntry entry;
                        entry.key = identity;
                        entry.name = WaveLibraryDisplayName(identity);
                        catalogue.push_back(std::move(entry));
                        // push_back may move the vector's storage, which would leave the old
                        // iterator dangling, so it is taken anew.
                        it = catalogue.end() - 1;
                      }
                      // These figures are overwritten by each further file of the identity,
                      // whichever variant it is.
                      it->periodDays = info.periodDays;
                      it->maxDev = info.maxDev;
                      it->avgDev = info.avgDev;
                      it->vel = info.vel;
                      it->elli = info.elli;
                      // A header without a frame count keeps the count an earlier file gave.
                      if (info.frames > 0) it->frames = info.frames;
                      if (tuned)
                      {
                        // Two tuned files of one identity do not make two entries: the one walked
                        // later replaces the path.
                        it->tunePath = path;
                        it->hasTune = true;
                      }
                      else
                      {
                        it->avgPath = path;
                        it->hasAvg = true;
                      }
                    });
  // Sorting has to wait for the walk's end.
  SortWaveLibrary(catalogue);
}

} // namespace spacetables
