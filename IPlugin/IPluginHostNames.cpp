// The table of host-name fragments behind SetHost's host codes.
#include <string>

#include "IPlugin/IPluginAPIBase.h"
#include "KIT/KIT_AsciiCase.h"

namespace iplugin
{

namespace
{

struct HostFragment
{
  const char* fragment; // lower case
  int code;
};

// Tried in order: a fragment that contains a shorter one comes before it, "standalone" comes after every
// fragment naming another kind of host and only "www" follows it. No fragment may occur inside "standalone".
constexpr HostFragment kHostFragments[] = {
    {"tracker", 1},    {"sequencer", 2},   {"workstation", 3}, {"studio", 4},     {"recorder", 5},   {"mixer", 6},
    {"console", 7},    {"rack", 8},        {"modular", 9},     {"patcher", 10},   {"looper", 11},    {"loop", 12},
    {"sampler", 13},   {"arranger", 14},   {"composer", 15},   {"notation", 16},  {"scorer", 17},    {"broadcast", 18},
    {"streaming", 19}, {"podcast", 20},    {"radio", 21},      {"theatre", 22},   {"performer", 23}, {"stage", 25},
    {"live", 26},      {"dj", 27},         {"groove", 28},     {"beat", 29},      {"wave", 30},      {"audio", 31},
    {"sound", 32},     {"music", 33},      {"daw", 34},        {"host", 36},      {"shell", 37},     {"bridge", 38},
    {"wrapper", 39},   {"validator", 40},  {"analyzer", 41},   {"benchmark", 42}, {"plugin", 43},    {"test", 44},
    {"demo", 45},      {"standalone", 24}, {"www", 35},
};
static_assert(sizeof(kHostFragments) / sizeof(kHostFragments[0]) == 45);

constexpr int kMaxHostNameLength = 255;

} // namespace

int LookUpHost(const char* hostName)
{
  std::string lower = hostName ? std::string(hostName).substr(0, kMaxHostNameLength) : std::string();
  for (char& c : lower) c = KIT_AsciiLower(c);
  for (const HostFragment& entry : kHostFragments)
    if (lower.find(entry.fragment) != std::string::npos) return entry.code;
  return 0;
}

} // namespace iplugin
