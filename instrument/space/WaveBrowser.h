// The oscillator wave browser and wave stack: picking an oscillator's table from the wave library.
//
// Per oscillator ("row" 0..5) the browser keeps a browse state: Cosmic or Earth, a modulator kind and a
// position in the catalogue entries of that mode and kind. Loading an entry reads its file directly, installs
// the table and writes the table's key back into the oscillator's Space parameters. The wave stack holds up to
// eight catalogue identities that the oscillator plays averaged; it never stays at one key. The browser owns
// the catalogue; indices in a row stay valid until the next scan, which is why entering browse rescans and
// rebuilds the row together. Main thread only. Rows, positions and indices out of range do nothing (or give
// the neutral value named with each accessor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/space/WaveBrowserHost.h"
#include "instrument/space/WaveLibraryCatalog.h"

namespace spacetables
{

constexpr int kWaveStackMax = 8;
constexpr int kWaveQuickButtons = 16; // quick-load buttons per page

struct WaveBrowseRow
{
  bool browsing = false;
  bool loadTune = false;  // prefer the tuned variant when loading
  int topIndex = 0;       // 0 Cosmic, 1 Earth
  int modIndex = -1;      // position in mods
  int waveIndex = -1;     // position in waves
  std::vector<int> mods;  // modulator kinds 0..16 offered for topIndex
  std::vector<int> waves; // catalogue indices of topIndex and the kind at modIndex, in catalogue order
};

// Writes a key into the oscillator's body fields and Space parameters (Mode, Planet, Mod, Tune and, for Earth
// keys only, the date and place). Curve and XFade are not written; no table is requested.
void ApplySpaceTableKey(WaveBrowserHost& host, int osc, const SpaceTableKey& key);

class WaveBrowser
{
public:
  explicit WaveBrowser(WaveBrowserHost& host) : mHost(host) {}

  // Browse state.
  void EnterWaveBrowse(int row);
  void ExitWaveBrowse(int row);
  void RebuildWaveList(int row);
  void SelectWaveTop(int row, int top);
  void SelectWaveMod(int row, int position);
  void SelectWaveAt(int row, int i);
  void StepWave(int row, int delta);
  void SetWaveLoadTune(int row, bool flag);
  // Loads entry i of the row's list, any integer wrapping into it; false when its file does not read.
  bool LoadWaveAtIndex(int row, int i);
  void RefreshWaveCatalog();

  // Loading and keys.
  // False when the entry's file no longer reads: the oscillator keeps its table and, unless told not to (a
  // step that passes over such waves), the alert says which wave did not read.
  bool LoadWaveByCatalogIndex(int row, int index, bool sayWhenUnreadable = true);
  void ApplyWaveLibraryEntry(int row, const WaveLibraryEntry& entry, bool tune);
  int CurrentCatalogIndex(int row) const; // -1 when none

  // Wave stack.
  int WaveStackCount(int row) const;
  bool IsWaveInStack(int row, int index) const;
  void ToggleWaveStackByCatalogIndex(int row, int index);

  // Accessors.
  bool IsBrowsingWaves(int row) const;
  bool WaveLoadTune(int row) const;
  int WaveCount(int row) const;
  int CurrentWaveIndex(int row) const; // -1
  int WaveModCount(int row) const;
  int CurrentWaveModIndex(int row) const; // -1
  int CurrentWaveTopIndex(int row) const; // 0
  int WaveQuickPage(int row) const;       // 0
  std::string WaveModNameAt(int row, int position) const;
  std::string WaveNameAt(int row, int position) const;
  std::string WaveNameAtFull(int row, int position) const;
  int ActiveBrowseOsc() const; // -1 when no row browses
  int WaveCatalogCount() const { return static_cast<int>(mCatalog.size()); }
  const WaveLibraryEntry& WaveCatalogEntry(int index) const;

  WaveCatalog& Catalog() { return mCatalog; }
  const WaveBrowseRow* Row(int row) const { return ValidRow(row) ? &mRows[row] : nullptr; }

private:
  static bool ValidRow(int row) { return row >= 0 && row < kNumSpaceOscillators; }
  bool ValidIndex(int index) const { return index >= 0 && index < WaveCatalogCount(); }
  void FillMods(WaveBrowseRow& row, int mode) const;
  void ClearStack(int row);
  // Whether a load into the row takes the entry's tuned file (else its averaged one).
  bool PicksTune(int row, const WaveLibraryEntry& entry) const;
  // Loads catalogue entry `index` into the oscillator; true when a table was installed.
  bool LoadEntry(int row, int index);
  // Tells the user that the catalogue entry picked for the row does not read.
  void ReportUnreadable(int row, int index);
  // Loads the first wave of the row's list that reads, from `from` on in `direction` (+1 or -1) to the list's end;
  // false when none does.
  bool LoadFirstThatReads(int row, int64_t from, int64_t direction);

  WaveBrowserHost& mHost;
  WaveCatalog mCatalog;
  WaveBrowseRow mRows[kNumSpaceOscillators];
};

} // namespace spacetables
