// Listing a JACK server's audio devices through one client.
#include "IPlugin/APP/AppJackDevices.h"
#include "IPlugin/APP/AppServerQuestion.h"

#include <jack/jack.h>

#include <algorithm>
#include <string>

namespace iplugin
{

namespace
{
constexpr const char* kListingClientName = "Ardelon4 devices";

// The ports of one kind that the server matches against pattern (a search anywhere in the port's name).
unsigned CountPorts(jack_client_t* client, const char* pattern, unsigned long flags)
{
  const char** ports = jack_get_ports(client, pattern, JACK_DEFAULT_AUDIO_TYPE, flags);
  unsigned n = 0;
  if (ports)
  {
    while (ports[n]) n++;
    jack_free(ports);
  }
  return n;
}

// The clients with audio ports, as the audio library numbers them: the part of a port's name before its colon, each
// new part in the order the server lists the ports.
std::vector<std::string> DeviceNamesInServerOrder(jack_client_t* client)
{
  std::vector<std::string> names;
  if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0))
  {
    for (size_t i = 0; ports[i]; i++)
    {
      const std::string port = ports[i];
      const size_t colon = port.find(':');
      if (colon == std::string::npos) continue;
      const std::string name = port.substr(0, colon);
      if (names.empty() || names.back() != name) names.push_back(name);
    }
    jack_free(ports);
  }
  return names;
}

// Waits as long as the server takes to answer.
std::vector<AudioDeviceInfo> ListDevicesNow()
{
  std::vector<AudioDeviceInfo> devices;
  jack_client_t* client = jack_client_open(kListingClientName, JackNoStartServer, nullptr);
  if (!client) return devices;
  const unsigned rate = jack_get_sample_rate(client);
  const unsigned period = jack_get_buffer_size(client);
  std::vector<std::string> names = DeviceNamesInServerOrder(client);
  std::stable_partition(names.begin(), names.end(), [](const std::string& name) { return !IsStreamClientName(name); });
  for (size_t d = 0; d < names.size(); d++)
  {
    AudioDeviceInfo info;
    info.mName = names[d];
    const bool ours = IsStreamClientName(names[d]);
    // A port that takes sound in plays what the device outputs, and the other way round.
    info.mOutputChannels = ours ? 0 : CountPorts(client, names[d].c_str(), JackPortIsInput);
    info.mInputChannels = ours ? 0 : CountPorts(client, names[d].c_str(), JackPortIsOutput);
    // The first device is the default of each side it has, as the library's first is; none without ports is probed.
    info.mProbed = ours || info.mOutputChannels > 0 || info.mInputChannels > 0;
    info.mIsDefaultOutput = d == 0 && info.mOutputChannels > 0;
    info.mIsDefaultInput = d == 0 && info.mInputChannels > 0;
    info.mSampleRates = {rate};
    info.mPreferredSampleRate = rate;
    info.mServerBufferFrames = period;
    devices.push_back(std::move(info));
  }
  jack_client_close(client);
  return devices;
}

} // namespace

bool IsStreamClientName(std::string_view client)
{
  const std::string_view ours = kStreamClientName;
  if (client.substr(0, ours.size()) != ours) return false;
  std::string_view number = client.substr(ours.size());
  if (number.empty()) return true;
  if (number.front() != '-' || number.size() < 2) return false;
  number.remove_prefix(1);
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<AudioDeviceInfo> ListJackAudioDevices()
{
  // Preferences lists the devices on the main thread: a stalled server leaves the lists empty rather than the
  // window frozen.
  return AskServer<std::vector<AudioDeviceInfo>>(&ListDevicesNow);
}

int JackLibraryDeviceIndex(const std::string& name)
{
  return AskServer<int>(
      [name]
      {
        jack_client_t* client = jack_client_open(kListingClientName, JackNoStartServer, nullptr);
        if (!client) return -1;
        const std::vector<std::string> names = DeviceNamesInServerOrder(client);
        jack_client_close(client);
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : int(found - names.begin());
      });
}

} // namespace iplugin
