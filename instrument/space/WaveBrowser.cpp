// The wave browser's browse state: entering and leaving browse, choosing mode and kind, stepping through waves.
#include "instrument/space/WaveBrowser.h"

#include <cstdint>

#include "instrument/space/WaveLibraryQuery.h"

namespace spacetables
{

namespace
{
// Any integer wrapped into 0..n-1 (n > 0); 64-bit so that a far step cannot overflow.
int Wrap(int64_t i, int64_t n)
{
  return static_cast<int>(((i % n) + n) % n);
}
} // namespace

void WaveBrowser::FillMods(WaveBrowseRow& r, int mode) const
{
  WaveLibraryModulatorsForMode(mCatalog, mode, r.mods);
  if (r.mods.empty()) r.mods.push_back(0);
}

void WaveBrowser::RefreshWaveCatalog()
{
  ScanWaveLibrary(mCatalog);
}

void WaveBrowser::EnterWaveBrowse(int row)
{
  if (!ValidRow(row)) return;
  ScanWaveLibrary(mCatalog);
  WaveBrowseRow& r = mRows[row];
  r.browsing = true;
  const SpaceTableKey key = mHost.OscSpaceKey(row);
  r.topIndex = key.mode == 1 ? 1 : 0;
  r.loadTune = key.tune != 0;
  FillMods(r, key.mode);
  r.modIndex = 0;
  for (size_t p = 0; p < r.mods.size(); ++p)
    if (r.mods[p] == key.mod)
    {
      r.modIndex = static_cast<int>(p);
      break;
    }
  FilterWaveLibrary(mCatalog, r.topIndex, r.mods[r.modIndex], r.waves);
  r.waveIndex = 0;
  for (size_t p = 0; p < r.waves.size(); ++p)
    if (WaveLibraryKeysEqual(mCatalog[r.waves[p]].key, key))
    {
      r.waveIndex = static_cast<int>(p);
      break;
    }
  mHost.RefreshWaveBrowseUI(row);
}

void WaveBrowser::ExitWaveBrowse(int row)
{
  if (!ValidRow(row)) return;
  WaveBrowseRow& r = mRows[row];
  r.browsing = false;
  r.mods.clear();
  r.waves.clear();
  r.modIndex = -1;
  r.waveIndex = -1;
  mHost.RefreshWaveBrowseUI(row);
}

void WaveBrowser::RebuildWaveList(int row)
{
  if (!ValidRow(row)) return;
  WaveBrowseRow& r = mRows[row];
  r.waves.clear();
  r.waveIndex = -1;
  if (r.modIndex >= 0 && r.modIndex < static_cast<int>(r.mods.size()))
    FilterWaveLibrary(mCatalog, r.topIndex, r.mods[r.modIndex], r.waves);
}

void WaveBrowser::SelectWaveTop(int row, int top)
{
  if (!ValidRow(row) || (top != 0 && top != 1) || top == mRows[row].topIndex) return;
  WaveBrowseRow& r = mRows[row];
  r.topIndex = top;
  FillMods(r, top);
  r.modIndex = 0;
  r.waveIndex = -1;
  FilterWaveLibrary(mCatalog, top, r.mods[0], r.waves);
  if (!r.waves.empty()) LoadWaveAtIndex(row, 0);
  mHost.RefreshWaveBrowseUI(row);
}

void WaveBrowser::SelectWaveMod(int row, int position)
{
  if (!ValidRow(row)) return;
  WaveBrowseRow& r = mRows[row];
  if (position < 0 || position >= static_cast<int>(r.mods.size())) return;
  r.modIndex = position;
  r.waveIndex = -1;
  FilterWaveLibrary(mCatalog, r.topIndex, r.mods[position], r.waves);
  if (!r.waves.empty()) LoadWaveAtIndex(row, 0);
  mHost.RefreshWaveBrowseUI(row);
}

void WaveBrowser::SelectWaveAt(int row, int i)
{
  if (!ValidRow(row)) return;
  const std::vector<int>& waves = mRows[row].waves;
  if (!LoadWaveAtIndex(row, i) && !waves.empty())
    ReportUnreadable(row, waves[static_cast<size_t>(Wrap(i, static_cast<int64_t>(waves.size())))]);
  mHost.RefreshWaveBrowseUI(row);
}

void WaveBrowser::SetWaveLoadTune(int row, bool flag)
{
  if (!ValidRow(row)) return;
  mRows[row].loadTune = flag;
  mHost.RefreshWaveBrowseUI(row);
}

void WaveBrowser::StepWave(int row, int delta)
{
  if (!ValidRow(row)) return;
  WaveBrowseRow& r = mRows[row];
  const int64_t n = static_cast<int64_t>(r.waves.size());
  if (delta == 0 || n == 0) return;
  const int64_t direction = delta > 0 ? 1 : -1;
  const int64_t target = static_cast<int64_t>(r.waveIndex) + delta;
  if (LoadFirstThatReads(row, target, direction))
  {
    mHost.RefreshWaveBrowseUI(row);
    return;
  }
  // Past either end of the list: on to the nearest kind in the step's direction that has a wave that reads.
  const int64_t f = static_cast<int64_t>(r.mods.size());
  if (f > 0 && r.modIndex >= 0)
  {
    const int startMod = r.modIndex, startWave = r.waveIndex;
    std::vector<int> startWaves = r.waves;
    int position = r.modIndex;
    std::vector<int> waves;
    for (int64_t tries = 0; tries < f; ++tries)
    {
      position = Wrap(static_cast<int64_t>(position) + delta, f);
      FilterWaveLibrary(mCatalog, r.topIndex, r.mods[position], waves);
      if (waves.empty()) continue;
      r.modIndex = position;
      r.waves = std::move(waves);
      if (LoadFirstThatReads(row, direction > 0 ? 0 : static_cast<int64_t>(r.waves.size()) - 1, direction))
      {
        mHost.RefreshWaveBrowseUI(row);
        return;
      }
    }
    // No kind has a wave that reads: the row stays on the wave it was on.
    r.modIndex = startMod;
    r.waves = std::move(startWaves);
    r.waveIndex = startWave;
    mHost.RefreshWaveBrowseUI(row);
    return;
  }
  LoadWaveAtIndex(row, Wrap(target, n));
  mHost.RefreshWaveBrowseUI(row);
}

bool WaveBrowser::LoadFirstThatReads(int row, int64_t from, int64_t direction)
{
  // A wave whose file no longer reads (cut short, overwritten since the scan) is passed over in the step's
  // direction, so that it cannot hold the steps at the wave before it.
  const int64_t n = static_cast<int64_t>(mRows[row].waves.size());
  for (int64_t i = from; i >= 0 && i < n; i += direction)
    if (LoadWaveAtIndex(row, static_cast<int>(i))) return true;
  return false;
}

bool WaveBrowser::LoadWaveAtIndex(int row, int i)
{
  if (!ValidRow(row)) return false;
  WaveBrowseRow& r = mRows[row];
  const int64_t n = static_cast<int64_t>(r.waves.size());
  if (n == 0)
  {
    ClearStack(row);
    return false;
  }
  const int position = Wrap(i, n);
  if (!LoadEntry(row, r.waves[position])) return false;
  r.waveIndex = position;
  return true;
}

} // namespace spacetables
