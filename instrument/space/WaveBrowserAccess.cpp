// The wave browser's read-only accessors for the editor's wave-loader controls and wave-library table.
#include "instrument/space/WaveBrowser.h"

#include "instrument/space/WaveLibraryQuery.h"

namespace spacetables
{

// Answers questions about the browse rows and the catalogue without changing either. Accessors
// that take a row check it before touching mRows, so a row outside 0..5 gets a neutral value. The
// name accessors work in two steps: a position in the row's own list gives a modulator kind or a
// catalogue index, and that gives the text.
bool WaveBrowser::IsBrowsingWaves(int row) const
{
  return ValidRow(row) && mRows[row].browsing;
}

bool WaveBrowser::WaveLoadTune(int row) const
{
  return ValidRow(row) && mRows[row].loadTune;
}

int WaveBrowser::WaveCount(int row) const
{
  return ValidRow(row) ? static_cast<int>(mRows[row].waves.size()) : 0;
}

int WaveBrowser::CurrentWaveIndex(int row) const
{
  return ValidRow(row) ? mRows[row].waveIndex : -1;
}

int WaveBrowser::WaveModCount(int row) const
{
  return ValidRow(row) ? static_cast<int>(mRows[row].mods.size()) : 0;
}

int WaveBrowser::CurrentWaveModIndex(int row) const
{
  return ValidRow(row) ? mRows[row].modIndex : -1;
}

int WaveBrowser::CurrentWaveTopIndex(int row) const
{
  return ValidRow(row) ? mRows[row].topIndex : 0;
}

int WaveBrowser::WaveQuickPage(int row) const
{
  if (!ValidRow(row)) return 0;
  const int index = mRows[row].waveIndex;
  // Integer division groups positions by sixteen: wave 15 is on page 0 and wave 35 on page 2. A
  // row with no current wave (-1) reports page 0.
  return index < 0 ? 0 : index / kWaveQuickButtons;
}

std::string WaveBrowser::WaveModNameAt(int row, int position) const
{
  if (!ValidRow(row) || position < 0 || position >= static_cast<int>(mRows[row].mods.size())) return {};
  const int kind = mRows[row].mods[position];
  return kind >= 0 && kind < kNumSpaceModulators ? kSpaceModulatorNames[kind] : std::string();
}

std::string WaveBrowser::WaveNameAt(int row, int position) const
{
  if (!ValidRow(row) || position < 0 || position >= static_cast<int>(mRows[row].waves.size())) return {};
  return WaveLibraryEntryLabel(WaveCatalogEntry(mRows[row].waves[position]), true);
}

std::string WaveBrowser::WaveNameAtFull(int row, int position) const
{
  if (!ValidRow(row) || position < 0 || position >= static_cast<int>(mRows[row].waves.size())) return {};
  return WaveLibraryEntryLabel(WaveCatalogEntry(mRows[row].waves[position]), false);
}

int WaveBrowser::ActiveBrowseOsc() const
{
  // When several rows browse at once, the lowest-numbered one is reported.
  for (int row = 0; row < kNumSpaceOscillators; ++row)
    if (mRows[row].browsing) return row;
  return -1;
}

const WaveLibraryEntry& WaveBrowser::WaveCatalogEntry(int index) const
{
  // Static, so the reference handed out for a bad index outlives the call. A reference to a real
  // entry lasts only until the catalogue is rebuilt.
  static const WaveLibraryEntry sEmpty;
  return ValidIndex(index) ? mCatalog[index] : sEmpty;
}

} // namespace spacetables
