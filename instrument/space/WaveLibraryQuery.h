// Reading the wave-library catalogue: entry labels and the lists the wave browser filters by mode and kind.
#pragma once

#include <string>
#include <vector>

#include "instrument/space/WaveLibraryCatalog.h"

namespace spacetables
{

// The entry's name (its display name when the name is empty), and unless nameOnly, " · " and its period:
// "?" when negative, "%.3f d" below 10 days, "%.1f d" below 400, then years: "%.2f yr" below 10, else "%.0f yr".
std::string WaveLibraryEntryLabel(const WaveLibraryEntry& entry, bool nameOnly);

// Replaces `indices` with the catalogue indices of the entries of `mode` whose mod equals `kind`, in order.
// Entries with a modulator planet or body have mod 0 and so list with kind 0.
void FilterWaveLibrary(const WaveCatalog& catalogue, int mode, int kind, std::vector<int>& indices);

// Replaces `kinds` with the distinct mod values 0..16 of the entries of `mode`, ascending.
void WaveLibraryModulatorsForMode(const WaveCatalog& catalogue, int mode, std::vector<int>& kinds);

} // namespace spacetables
