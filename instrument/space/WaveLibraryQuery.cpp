// Labels and filtered index lists over the wave-library catalogue.
#include "instrument/space/WaveLibraryQuery.h"

#include <cstdio>

#include "instrument/space/WaveDisplayNames.h"

namespace spacetables
{

// Makes labels for catalogue entries and narrows the catalogue to what a list should show. One
// function finds which modulator kinds a mode has, the other gives the entries of one mode and
// kind. The lists hold catalogue indices, not entries, so they go stale when the catalogue is
// rebuilt or sorted again.
std::string WaveLibraryEntryLabel(const WaveLibraryEntry& entry, bool nameOnly)
{
  std::string text = entry.name.empty() ? WaveLibraryDisplayName(entry.key) : entry.name;
  if (nameOnly) return text;
  const double days = entry.periodDays;
  char period[64];
  // Precision falls as the period grows: 27.3 days gives "27.3 d", 687 days gives "1.88 yr" and
  // 4332.6 days, or 11.86 years, gives "12 yr". A negative period is shown as unknown.
  if (days < 0.0)
    std::snprintf(period, sizeof(period), "?");
  else if (days < 10.0)
    std::snprintf(period, sizeof(period), "%.3f d", days);
  else if (days < 400.0)
    std::snprintf(period, sizeof(period), "%.1f d", days);
  else if (days / 365.25 < 10.0)
    std::snprintf(period, sizeof(period), "%.2f yr", days / 365.25);
  else
    std::snprintf(period, sizeof(period), "%.0f yr", days / 365.25);
  return text + " \u00B7 " + period;
}

void FilterWaveLibrary(const WaveCatalog& catalogue, int mode, int kind, std::vector<int>& indices)
{
  indices.clear();
  // Walking the catalogue in order keeps its sorting by period in the result.
  for (size_t i = 0; i < catalogue.size(); ++i)
    if (catalogue[i].key.mode == mode && catalogue[i].key.mod == kind) indices.push_back(static_cast<int>(i));
}

void WaveLibraryModulatorsForMode(const WaveCatalog& catalogue, int mode, std::vector<int>& kinds)
{
  // One flag per kind drops duplicates and yields the kinds in ascending order, however the
  // catalogue is sorted.
  bool present[kNumSpaceModulators] = {};
  for (const WaveLibraryEntry& entry : catalogue)
    if (entry.key.mode == mode && entry.key.mod < kNumSpaceModulators) present[entry.key.mod] = true;
  kinds.clear();
  for (int kind = 0; kind < kNumSpaceModulators; ++kind)
    if (present[kind]) kinds.push_back(kind);
}

} // namespace spacetables
