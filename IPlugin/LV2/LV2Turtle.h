// LV2Turtle: the bundle's two description files, written from a plug-in's identity and its parameter objects.
//
// manifest.ttl names the plug-in and its shared object; the plug-in's own file lists its features, extensions and
// ports (LV2Ports.h), each parameter a control port with the name, range, default, unit, integer, toggle or
// enumeration that its parameter object declares. Port symbols are the parameter names made into identifiers; a
// name whose identifier repeats an earlier one gets its parameter index appended, so symbols stay unique and stay
// put as long as names and indices do.
#pragma once

#include <string>
#include <vector>

namespace iplugin
{
class IPluginBase;
}

namespace iplugin::lv2
{

struct BundleNames
{
  std::string uri;    // the plug-in's URI
  std::string binary; // the shared object's file name inside the bundle
  std::string ttl;    // the plug-in's description file inside the bundle
};

// One identifier per parameter in index order: letters, digits and underscores, not starting with a digit.
std::vector<std::string> ParamPortSymbols(const IPluginBase& plug);
std::string ManifestTurtle(const IPluginBase& plug, const BundleNames& names);
std::string PluginTurtle(const IPluginBase& plug, const BundleNames& names);

} // namespace iplugin::lv2
