// MIDI port names as the library lists them, and what of them names the same device again.
#pragma once

#include <string_view>

namespace iplugin
{

// An ALSA sequencer port is listed as "<client name>:<port name> <client>:<port>". The numbers are the
// sequencer's: a keyboard unplugged and plugged in again may come back as another client number, with the same
// names. Returns the name without its trailing " <client>:<port>"; a name without one (a JACK port) as it is.
inline std::string_view MidiPortNameWithoutAddress(std::string_view name)
{
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t at = name.size();
  const auto digitsBefore = [&]
  {
    const size_t end = at;
    while (at > 0 && isDigit(name[at - 1])) at--;
    return at < end;
  };
  if (!digitsBefore() || at == 0 || name[at - 1] != ':') return name;
  at--;
  if (!digitsBefore() || at == 0 || name[at - 1] != ' ') return name;
  return name.substr(0, at - 1);
}

} // namespace iplugin
