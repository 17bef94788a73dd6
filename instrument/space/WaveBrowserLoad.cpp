// The wave browser's loading: choosing an entry's file, reading it and writing its key into the oscillator.
#include "instrument/space/WaveBrowser.h"

#include "instrument/space/SpaceRegistry.h"

namespace spacetables
{

void ApplySpaceTableKey(WaveBrowserHost& host, int osc, const SpaceTableKey& key)
{
  if (osc < 0 || osc >= kNumSpaceOscillators) return;
  host.SetOscBodies(osc, key.waveBody, key.modBody, key.modPlanet);
  // The flag keeps each of these parameter dispatches from requesting a table for a half-written key.
  host.SetApplyingSpaceKey(osc, true);
  host.SetSpaceParam(osc, kSpaceParamMode, key.mode);
  host.SetSpaceParam(osc, kSpaceParamPlanet, key.planet);
  host.SetSpaceParam(osc, kSpaceParamMod, key.mod);
  host.SetSpaceParam(osc, kSpaceParamTune, key.tune != 0 ? 1.0 : 0.0);
  // Cosmic keys carry no date or place; the oscillator keeps its own.
  if (key.mode == 1)
  {
    host.SetSpaceParam(osc, kSpaceParamYear, key.year);
    host.SetSpaceParam(osc, kSpaceParamMonth, key.month);
    host.SetSpaceParam(osc, kSpaceParamDay, key.day);
    host.SetSpaceParam(osc, kSpaceParamLon, key.lonE2 / 100.0);
    host.SetSpaceParam(osc, kSpaceParamLat, key.latE2 / 100.0);
  }
  host.SetApplyingSpaceKey(osc, false);
}

void WaveBrowser::ClearStack(int row)
{
  if (mHost.WaveStackKeys(row).empty()) return;
  mHost.SetWaveStackKeys(row, {});
  mHost.SyncActiveSlotNonParamState();
}

bool WaveBrowser::PicksTune(int row, const WaveLibraryEntry& entry) const
{
  return mRows[row].loadTune ? entry.hasTune || !entry.hasAvg : !entry.hasAvg && entry.hasTune;
}

bool WaveBrowser::LoadEntry(int row, int index)
{
  if (!ValidIndex(index)) return false;
  const WaveLibraryEntry& entry = mCatalog[index];
  const bool tuned = PicksTune(row, entry);
  const std::string& path = tuned ? entry.tunePath : entry.avgPath;
  if (path.empty()) return false;
  SpaceTableKey key = entry.key;
  key.tune = tuned ? 1 : 0;
  const double curve = mHost.SpaceParam(row, kSpaceParamCurve);
  key.curve = curve >= 0.0 && curve < 256.0 ? static_cast<uint8_t>(curve) : 0;
  SharedSpaceTable table = LoadFromWaveBankPath(path.c_str(), key);
  if (!table) return false;
  // The stack gives way only to a wave that reads: a refused file leaves the oscillator as it was.
  ClearStack(row);
  ApplySpaceTableKey(mHost, row, table->key);
  mHost.InstallOscSpaceTable(row, std::move(table));
  return true;
}

bool WaveBrowser::LoadWaveByCatalogIndex(int row, int index, bool sayWhenUnreadable)
{
  if (!ValidRow(row) || !ValidIndex(index)) return false;
  if (LoadEntry(row, index)) return true;
  if (sayWhenUnreadable) ReportUnreadable(row, index);
  return false;
}

void WaveBrowser::ReportUnreadable(int row, int index)
{
  if (!ValidRow(row) || !ValidIndex(index)) return;
  const WaveLibraryEntry& entry = mCatalog[index];
  const std::string& path = PicksTune(row, entry) ? entry.tunePath : entry.avgPath;
  const size_t slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  mHost.NoteUnreadableWave(row, entry.name + " does not read (" + file +
                                    " is damaged or not a space table); the oscillator keeps its wave");
  mHost.FlushSpaceFallbackAlerts();
}

void WaveBrowser::ApplyWaveLibraryEntry(int row, const WaveLibraryEntry& entry, bool tune)
{
  SpaceTableKey key = entry.key;
  key.tune = tune ? 1 : 0;
  ApplySpaceTableKey(mHost, row, key);
}

int WaveBrowser::CurrentCatalogIndex(int row) const
{
  if (!ValidRow(row)) return -1;
  const SpaceTableKey key = mHost.OscSpaceKey(row);
  for (int i = 0; i < WaveCatalogCount(); ++i)
    if (WaveLibraryKeysEqual(mCatalog[i].key, key)) return i;
  return -1;
}

} // namespace spacetables
