// The audio and MIDI drivers the standalone host runs on, behind small interfaces so that tests can give fakes.
//
// The real drivers wrap the audio and MIDI libraries: every library call is made inside a handler that prints the
// library's message to standard error and reports failure, so no device error ever leaves these objects.
#pragma once

#include "IPlugin/APP/AppMidiPortName.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iplugin
{

struct AudioDeviceInfo
{
  bool mProbed = false;
  std::string mName; // the library's name, before the host shortens it
  unsigned mInputChannels = 0;
  unsigned mOutputChannels = 0;
  bool mIsDefaultInput = false;
  bool mIsDefaultOutput = false;
  std::vector<unsigned> mSampleRates;
  unsigned mPreferredSampleRate = 0; // the rate the device runs best at (a sound server's own rate); 0: none named
  unsigned mServerBufferFrames = 0;  // the period a JACK server runs every stream at; 0: a stream gets what it asks
};

// Audio thread: n frames of non-interleaved doubles (channel c at c * n); either buffer is null without channels.
using AudioDriverCallback = void (*)(double* output, double* input, unsigned nFrames, void* user);

class AudioDriver
{
public:
  virtual ~AudioDriver() = default;
  // The devices as last listed: a driver may keep one listing for every question until Refresh, or until its own
  // stream opens or closes (which changes a sound server's list).
  virtual unsigned GetDeviceCount() = 0;
  // False when the device could not be asked; info then counts as not probed.
  virtual bool GetDeviceInfo(unsigned index, AudioDeviceInfo& info) = 0;
  // The next question lists the devices anew, unless nobody has asked since the driver listed them on its making.
  virtual void Refresh() {}
  // A stream of 64-bit float non-interleaved samples. bufferFrames goes in as the request and comes back as
  // what the device granted. nInputs 0 opens no input side.
  virtual bool OpenStream(unsigned outputDevice, unsigned nOutputs, unsigned inputDevice, unsigned nInputs,
                          unsigned sampleRate, unsigned& bufferFrames, AudioDriverCallback callback, void* user) = 0;
  virtual bool StartStream() = 0;
  // Stops the stream at once: what the device still holds of it is dropped, never heard.
  virtual void AbortStream() = 0;
  virtual void CloseStream() = 0;
  virtual bool IsStreamOpen() = 0;
  virtual bool IsStreamRunning() = 0;
  // True once the device failed under the running stream (it is gone) and the stream stopped; the stream stays
  // open, no longer running, until it is closed.
  virtual bool DeviceFailed() { return false; }
  // The stream runs in a JACK server's cycles (its callback is the cycle's).
  virtual bool RunsOnJack() const { return false; }
  // The sound system the driver speaks to, as a player knows it ("JACK", "ALSA"); empty when it has no name.
  virtual std::string SystemName() const { return {}; }
  // True when a sound server runs the stream at its own buffer size, whatever was asked for (JACK).
  virtual bool ServerSetsBufferSize() { return false; }
  // The open stream's buffers that the device (or sound server) may still hold, unheard, when the callback is
  // called: a buffer is sure to have been heard once this many more callbacks have run after it.
  virtual unsigned BuffersHeldAhead() const { return 1; }
};

class MidiClient
{
public:
  virtual ~MidiClient() = default;
  virtual unsigned GetPortCount() = 0;
  virtual std::string GetPortName(unsigned index) = 0;
  virtual bool OpenPort(unsigned index, const std::string& portName) = 0;
  virtual bool OpenVirtualPort(const std::string& portName) = 0;
  virtual void ClosePort() = 0;
  // The next question about ports lists them anew (a client may keep one listing until then).
  virtual void Refresh() {}
  // True when the port asked for last is not open: it did not open, or its server closed it (a JACK server that
  // stopped). Closing the port, or opening it again, answers anew. A client that cannot tell answers false.
  virtual bool PortLost() { return false; }
  // Main thread: true when another program's or a device's port of that name is there now, asked anew rather than
  // read from a kept listing. A client may answer from its open port's own view of the server.
  virtual bool HasPortNow(const std::string& name)
  {
    Refresh();
    return FindPort(name) >= 0;
  }
  // The index of the port called name in the current listing: the first of that very name, else the first whose
  // name differs only in its sequencer numbers (the device plugged in again); -1 when there is none. The count is
  // asked again on every step: ports come and go while the list is read.
  int FindPort(const std::string& name)
  {
    for (unsigned i = 0; i < GetPortCount(); i++)
      if (GetPortName(i) == name) return int(i);
    const std::string_view wanted = MidiPortNameWithoutAddress(name);
    if (wanted.size() == name.size()) return -1;
    for (unsigned i = 0; i < GetPortCount(); i++)
    {
      const std::string listed = GetPortName(i);
      if (listed.size() > wanted.size() && MidiPortNameWithoutAddress(listed) == wanted) return int(i);
    }
    return -1;
  }
};

// MIDI thread: one whole message and when it arrived, on the raw monotonic clock in nanoseconds (AppMidiClockNs).
using MidiInCallback = void (*)(const uint8_t* bytes, size_t size, int64_t timeNs, void* user);

class MidiInClient : public MidiClient
{
public:
  virtual void SetCallback(MidiInCallback callback, void* user) = 0;
  virtual void CancelCallback() = 0;
  // True filters the kind out: system exclusive, timing (clock, time code), active sensing.
  virtual void IgnoreTypes(bool sysex, bool timing, bool sensing) = 0;
  // Audio thread, inside a JACK cycle: the time (as the messages are stamped) at which the server's current cycle
  // began, from a client whose messages come from that server; false otherwise.
  virtual bool CycleStartNs(int64_t& ns)
  {
    (void)ns;
    return false;
  }
};

class MidiOutClient : public MidiClient
{
public:
  virtual bool SendMessage(const uint8_t* bytes, size_t size) = 0;
};

// How the host makes its drivers and shows a problem to the user.
struct AppHostServices
{
  // Null for a driver type that does not exist or a driver that could not be made.
  std::function<std::unique_ptr<AudioDriver>(unsigned driverType)> mMakeAudioDriver;
  std::function<std::unique_ptr<MidiInClient>()> mMakeMidiIn;
  std::function<std::unique_ptr<MidiOutClient>()> mMakeMidiOut;
  std::function<std::string()> mAudioLibraryVersion;
  // A message the user must see (text, title).
  std::function<void(const char*, const char*)> mShowMessage;
  // The devices' state in one line, shown in the main window until the next one; may be null.
  std::function<void(const char*)> mShowStatus;
};

enum class MidiApi
{
  kAuto, // the ALSA sequencer when it opens, else JACK
  kJack, // JACK MIDI, each input message stamped with the time of its frame
};

// The library drivers. Audio driver types: 0 Auto (JACK, PulseAudio, ALSA: the first with an output device),
// 1 JACK, 2 PulseAudio, 3 ALSA.
std::unique_ptr<AudioDriver> MakeLibraryAudioDriver(unsigned driverType);
std::unique_ptr<MidiInClient> MakeLibraryMidiIn(MidiApi api);
std::unique_ptr<MidiOutClient> MakeLibraryMidiOut(MidiApi api);
std::string AudioLibraryVersion();

// The library drivers with the given MIDI API; messages go to the window layer's message box.
AppHostServices LibraryHostServices(MidiApi midiApi = MidiApi::kAuto);

} // namespace iplugin
