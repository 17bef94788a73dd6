// The audio devices of a JACK server, listed through one short-lived client: one device per client that has audio
// ports, in the order the server lists the ports, except that the program's own streams come last. A server may list
// our stream before the devices (PipeWire's does): listed in its place, it would move every device after it by one
// whenever it opens or closes, and a device chosen from the list taken before would then name another. Our own
// stream is listed with no channels, so that it is offered neither as an input nor as an output: chosen, it would
// feed the program into itself. The audio library numbers the devices in the server's order, so a device is opened
// by the number JackLibraryDeviceIndex finds for its name.
#pragma once

#include "IPlugin/APP/AppDrivers.h"

#include <string>
#include <string_view>
#include <vector>

namespace iplugin
{

// The name our stream's client asks for on a JACK server.
inline constexpr const char* kStreamClientName = "Ardelon4";

// Whether a JACK client so named is a stream of this program's: the name it asks for, or that name with the number
// the server adds when it is taken ("Ardelon4-01"). Another copy of the program's stream is one too: it is told
// from ours by nothing the server shows, and neither takes sound in.
bool IsStreamClientName(std::string_view client);

// Empty when no server answers (on the main thread, also when it has not answered within a few seconds). Every device
// counts as probed; the server's rate is its only rate, and its period the buffer size of every stream.
std::vector<AudioDeviceInfo> ListJackAudioDevices();

// The number the audio library gives the device so named at this moment; -1 when the server does not list it (or no
// server answers).
int JackLibraryDeviceIndex(const std::string& name);

} // namespace iplugin
