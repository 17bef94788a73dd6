// MIDI input and output on a JACK server through clients of our own: input messages carry the time of their frame
// in the server's cycle, and a client exists on the server only while one of its ports is open.
#pragma once

#include "IPlugin/APP/AppDrivers.h"

#include <memory>

namespace iplugin
{

// Without a server the clients list no ports and open none.
std::unique_ptr<MidiInClient> MakeJackMidiIn();
std::unique_ptr<MidiOutClient> MakeJackMidiOut();

} // namespace iplugin
