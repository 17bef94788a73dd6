// LV2Ports: the port layout every LV2 build of a plug-in shares, and the keys its state is stored under.
//
// The plug-in is an instrument with one atom input for MIDI, a stereo audio output, the host's bypass switch and
// one control port per parameter, in parameter index order.
#pragma once

#include <cstdint>
#include <string>

namespace iplugin::lv2
{

enum EPort : uint32_t
{
  kPortMidiIn = 0,   // atom sequence of MIDI events, timed in frames of the block
  kPortOutLeft = 1,  // audio
  kPortOutRight = 2, // audio
  kPortEnabled = 3,  // the host's bypass: 0 silences the instrument
  kPortFirstParam = 4,
};

inline uint32_t ParamPort(int paramIdx)
{
  return kPortFirstParam + uint32_t(paramIdx);
}

// The property the state chunk is saved under, inside the plug-in's own URI space.
inline std::string StateChunkKey(const std::string& pluginUri)
{
  return pluginUri + "#state-chunk";
}

// The property a shipped preset carries instead: the text of one of the plug-in's preset files (an atom:String),
// which a restore loads as the plug-in's own preset browser loads that file. Only the sound changes; the other
// slots, the user's tuning tables and the settings that stay with the instrument are kept.
inline std::string PresetTextKey(const std::string& pluginUri)
{
  return pluginUri + "#preset-text";
}

} // namespace iplugin::lv2
