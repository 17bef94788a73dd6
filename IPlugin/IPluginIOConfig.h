// Channel-I/O configurations: buses per direction and the parser of the configuration string.
#pragma once

#include "KIT/KIT_PtrList.h"

namespace iplugin
{

enum ERoute
{
  kInput = 0,
  kOutput = 1,
};

// A bus of a wildcard ("*") channel count.
constexpr int kWildcardBusChannels = -64;
// Largest channel count one bus may declare; larger counts are read as this many.
constexpr int kMaxBusChannels = 64;

struct BusInfo
{
  ERoute mDirection;
  int mNChans; // kWildcardBusChannels for a wildcard bus
};

// One configuration: the input buses and the output buses it offers. Owns its BusInfo records.
class IOConfig
{
public:
  IOConfig() = default;
  ~IOConfig();
  IOConfig(const IOConfig&) = delete;
  IOConfig& operator=(const IOConfig&) = delete;

  void AddBus(ERoute direction, int nChans);
  int NBuses(ERoute direction) const { return mBusInfo[direction].GetSize(); }
  // Null when busIdx is out of range.
  const BusInfo* GetBusInfo(ERoute direction, int busIdx) const { return mBusInfo[direction].Get(busIdx); }
  // Sum of the bus channel counts (a wildcard bus adds kWildcardBusChannels).
  int NChansOnBusesTotal(ERoute direction) const;
  bool ContainsWildcard(ERoute direction) const;

private:
  KIT_PtrList<BusInfo> mBusInfo[2];
};

// Parses a channel-I/O string such as "0-2" or "1.1-2 2-2": configurations separated by spaces, each an input
// part and an output part separated by "-", each part buses separated by ".", each bus a channel count or "*".
// "0" stands for no bus. A bus that is not a number counts 0 channels and adds no bus; a negative count is read
// as 0 and a count above kMaxBusChannels as kMaxBusChannels. A configuration without "-" or with an empty part
// is skipped. Appends the configurations to list; the totals are maxima over the configurations, from 0.
// Returns false when a configuration was skipped.
bool ParseChannelIOStr(const char* str, KIT_PtrList<IOConfig>& list, int& totalNInChans, int& totalNOutChans,
                       int& totalNInBuses, int& totalNOutBuses);

} // namespace iplugin
