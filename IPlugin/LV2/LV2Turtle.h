// LV2Turtle: the bundle's two description files, written from a plug-in's identity and its parameter objects.
//
// manifest.ttl names the plug-in and its shared object; the plug-in's own file lists its features, extensions and
// ports (LV2Ports.h), each parameter a control port with the name, range, default, unit, integer, toggle or
// enumeration that its parameter object declares. Port symbols are the parameter names made into identifiers; a
// name whose identifier repeats an earlier one gets its parameter index appended, so symbols stay unique and stay
// put as long as names and indices do.
//
// Presets: the manifest also lists the presets the bundle ships, each in a file of its own below presets/, with
// its bank. A preset carries the text of the plug-in's own preset file as its state (LV2Ports.h) and the value
// of each port its sound sets, so that a host which applies only port values still comes close, and the host's
// controls show the loaded sound.
#pragma once

#include <string>
#include <utility>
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

struct PresetBank
{
  std::string uri;
  std::string label;
};

struct PresetEntry
{
  std::string uri;
  std::string label;
  std::string bankUri;                       // "" for none
  std::string file;                          // the preset's description file, relative to the bundle
  std::string text;                          // the plug-in's preset file, as the state's text
  std::vector<std::pair<int, double>> ports; // (parameter index, value) for each parameter the preset sets
};

struct PresetLibrary
{
  std::vector<PresetBank> banks;
  std::vector<PresetEntry> presets;
};

// Letters, digits and underscores from text, lower case, runs of anything else as one underscore, none at the
// ends; "" when text has no letter or digit.
std::string Identifier(const char* text);
// One identifier per parameter in index order: letters, digits and underscores, not starting with a digit.
std::vector<std::string> ParamPortSymbols(const IPluginBase& plug);
std::string ManifestTurtle(const IPluginBase& plug, const BundleNames& names, const PresetLibrary& library = {});
std::string PluginTurtle(const IPluginBase& plug, const BundleNames& names);
std::string PresetTurtle(const IPluginBase& plug, const BundleNames& names, const PresetEntry& preset);

} // namespace iplugin::lv2
