// The audio devices of a JACK server, listed through one short-lived client, numbered as the audio library numbers
// them: one device per client that has audio ports, in the order the server lists the ports.
#pragma once

#include "IPlugin/APP/AppDrivers.h"

#include <vector>

namespace iplugin
{

// Empty when no server answers (on the main thread, also when it has not answered within a few seconds). Every device
// counts as probed; the server's rate is its only rate, and its period the buffer size of every stream.
std::vector<AudioDeviceInfo> ListJackAudioDevices();

} // namespace iplugin
