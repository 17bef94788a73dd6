// Config: the plug-in's configuration record, filled by the plug-in and read by the framework constructors.
#pragma once

#include "IPlugin/Core/IPluginConstants.h"

namespace iplugin
{

// Plug types of `plugType`.
enum EPlugType
{
  kPlugTypeEffect = 0,
  kPlugTypeInstrument = 1,
  kPlugTypeMidiEffect = 2,
  kPlugTypeGenerator = 3,
};

// Passed by value from the plug-in's constructor to the API base and the processor base; the texts must
// outlive those constructors (they are copied there).
struct Config
{
  int nParams = 0;
  int nPresets = 0;
  const char* channelIOStr = ""; // "in-out" configurations separated by spaces, see ParseChannelIOStr
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";
  int vendorVersion = 0; // major << 16 | minor << 8 | patch
  int uniqueID = 0;      // four-character codes
  int mfrID = 0;
  int latency = 0; // samples
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = false;
  int plugType = kPlugTypeEffect;
  bool plugHasUI = false;
  int plugWidth = 0; // editor size and limits in points
  int plugHeight = 0;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  bool plugHostResize = false;
  const char* bundleID = "";
  const char* appGroupID = "";
};

} // namespace iplugin
