// Channel-I/O configurations and the configuration-string parser.
#include "IPlugin/IPluginIOConfig.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace iplugin
{

// Turns a channel-I/O string into IOConfig objects and answers questions about their buses.
// ParseChannelIOStr cuts the text into configurations and each of those at its dash, ParsePart
// cuts a side into buses, and ParseBusChannels reads one count, which AddBus stores. AddBus
// allocates the bus records, so the destructor deletes them.
IOConfig::~IOConfig()
{
  mBusInfo[kInput].Empty(true);
  mBusInfo[kOutput].Empty(true);
}

void IOConfig::AddBus(ERoute direction, int nChans)
{
  mBusInfo[direction].Add(new BusInfo{direction, nChans});
}

int IOConfig::NChansOnBusesTotal(ERoute direction) const
{
  int total = 0;
  for (int i = 0; i < NBuses(direction); ++i) total += GetBusInfo(direction, i)->mNChans;
  return total;
}

bool IOConfig::ContainsWildcard(ERoute direction) const
{
  for (int i = 0; i < NBuses(direction); ++i)
    if (GetBusInfo(direction, i)->mNChans < 0) return true;
  return false;
}

namespace
{

// Channel count of one bus token: leading decimal digits, bounded; "*" is a wildcard; anything else is 0.
int ParseBusChannels(std::string_view token)
{
  if (token == "*") return kWildcardBusChannels;
  int count = 0;
  for (char c : token)
  {
    // The cast matters because isdigit is undefined for negative char values. Reading stops at the
    // first other character, so "2ch" gives 2.
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // Clamping at every digit keeps the product small, so a long run of digits cannot overflow:
    // "100" goes 1, 10, 64.
    count = std::min(count * 10 + (c - '0'), kMaxBusChannels);
  }
  return count;
}

// Adds the buses of one "."-separated part to config; returns the part's channel sum and bus count.
void ParsePart(std::string_view part, ERoute direction, IOConfig& config, int& nChans, int& nBuses)
{
  nChans = 0;
  nBuses = 0;
  size_t start = 0;
  // Equality is allowed so that an empty last token is still read; the final start is size + 1,
  // which ends the loop.
  while (start <= part.size())
  {
    size_t end = std::min(part.find('.', start), part.size());
    int count = ParseBusChannels(part.substr(start, end - start));
    nChans += count;
    if (count != 0)
    {
      config.AddBus(direction, count);
      ++nBuses;
    }
    start = end + 1;
  }
}

} // namespace

bool ParseChannelIOStr(const char* str, KIT_PtrList<IOConfig>& list, int& totalNInChans, int& totalNOutChans,
                       int& totalNInBuses, int& totalNOutBuses)
{
  totalNInChans = totalNOutChans = totalNInBuses = totalNOutBuses = 0;
  bool wellFormed = true;
  const std::string text = str ? str : "";
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = std::min(text.find(' ', start), text.size());
    std::string_view configText = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (configText.empty()) continue; // repeated spaces

    size_t dash = configText.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == configText.size())
    {
      wellFormed = false;
      continue;
    }

    auto* config = new IOConfig;
    int nInChans, nInBuses, nOutChans, nOutBuses;
    ParsePart(configText.substr(0, dash), kInput, *config, nInChans, nInBuses);
    ParsePart(configText.substr(dash + 1), kOutput, *config, nOutChans, nOutBuses);
    // Each total is a maximum of its own: "1-2 2-1" gives 2 inputs and 2 outputs, though no single
    // configuration has both. A lone wildcard sums to -64 and so never raises a total.
    totalNInChans = std::max(totalNInChans, nInChans);
    totalNOutChans = std::max(totalNOutChans, nOutChans);
    totalNInBuses = std::max(totalNInBuses, nInBuses);
    totalNOutBuses = std::max(totalNOutBuses, nOutBuses);
    // The list receives a raw pointer; its owner must delete the objects, as IPluginProcessor does
    // with Empty(true).
    list.Add(config);
  }
  return wellFormed;
}

} // namespace iplugin
