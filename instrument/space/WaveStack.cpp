// The wave stack: toggling catalogue waves in and out of an oscillator's averaged set.
#include "instrument/space/WaveBrowser.h"

#include <algorithm>

namespace spacetables
{

int WaveBrowser::WaveStackCount(int row) const
{
  return ValidRow(row) ? static_cast<int>(mHost.WaveStackKeys(row).size()) : 0;
}

bool WaveBrowser::IsWaveInStack(int row, int index) const
{
  if (!ValidRow(row) || !ValidIndex(index)) return false;
  const std::vector<SpaceTableKey> stack = mHost.WaveStackKeys(row);
  return std::any_of(stack.begin(), stack.end(),
                     [&](const SpaceTableKey& k) { return WaveLibraryKeysEqual(k, mCatalog[index].key); });
}

void WaveBrowser::ToggleWaveStackByCatalogIndex(int row, int index)
{
  if (!ValidRow(row) || !ValidIndex(index)) return;
  const SpaceTableKey entryKey = WaveLibraryIdentityKey(mCatalog[index].key);
  std::vector<SpaceTableKey> stack = mHost.WaveStackKeys(row);
  // Starting a stack keeps the wave the oscillator plays now as its first member.
  if (stack.empty())
  {
    const int current = CurrentCatalogIndex(row);
    if (current >= 0 && !WaveLibraryKeysEqual(mCatalog[current].key, entryKey))
      stack.push_back(WaveLibraryIdentityKey(mCatalog[current].key));
  }
  auto found = std::find_if(stack.begin(), stack.end(),
                            [&](const SpaceTableKey& k) { return WaveLibraryKeysEqual(k, entryKey); });
  if (found != stack.end())
    stack.erase(found);
  else if (static_cast<int>(stack.size()) < kWaveStackMax)
    stack.push_back(entryKey);

  mHost.SetWaveStackKeys(row, stack);
  if (stack.size() >= 2)
  {
    ApplySpaceTableKey(mHost, row, stack.front());
    mHost.RequestOscSpaceTable(row);
    mHost.FlushSpaceFallbackAlerts();
  }
  else if (stack.size() == 1)
  {
    // A stack never stays at one key: the remaining wave plays as a single table.
    const SpaceTableKey last = stack.front();
    mHost.SetWaveStackKeys(row, {});
    for (int i = 0; i < WaveCatalogCount(); ++i)
      if (WaveLibraryKeysEqual(mCatalog[i].key, last))
      {
        LoadWaveByCatalogIndex(row, i);
        break;
      }
  }
  mHost.SyncActiveSlotNonParamState();
  mHost.RefreshWaveBrowseUI(row);
}

} // namespace spacetables
