// The audio and MIDI library drivers: every library call is wrapped, its error printed and reported as failure.
#include "IPlugin/APP/AppDrivers.h"
#include "IPlugin/APP/IPluginAPPHost.h"
#include "wemu/wemu-miscdlg.h"

#include <RtAudio.h>
#include <RtMidi.h>

#include <cstdio>
#include <exception>

namespace iplugin
{

namespace
{
constexpr const char* kMidiInClientName = "RtMidi Input Client";
constexpr const char* kMidiOutClientName = "RtMidi Output Client";
constexpr unsigned kMidiInQueueLimit = 100;

// Runs call; a library error is printed by the library, anything else by us. False when something was thrown.
template <class F> bool Guarded(F&& call)
{
  try
  {
    call();
    return true;
  }
  catch (const RtAudioError& e)
  {
    e.printMessage();
  }
  catch (const RtMidiError& e)
  {
    e.printMessage();
  }
  catch (const std::exception& e)
  {
    fprintf(stderr, "\n%s\n\n", e.what());
  }
  return false;
}

class LibraryAudioDriver final : public AudioDriver
{
public:
  explicit LibraryAudioDriver(std::unique_ptr<RtAudio> audio) : mAudio(std::move(audio)) {}
  ~LibraryAudioDriver() override
  {
    Guarded(
        [&]
        {
          if (mAudio->isStreamOpen()) mAudio->closeStream();
        });
  }

  unsigned GetDeviceCount() override
  {
    unsigned count = 0;
    Guarded([&] { count = mAudio->getDeviceCount(); });
    return count;
  }

  bool GetDeviceInfo(unsigned index, AudioDeviceInfo& info) override
  {
    info = AudioDeviceInfo();
    return Guarded(
        [&]
        {
          const RtAudio::DeviceInfo d = mAudio->getDeviceInfo(index);
          info.mProbed = d.probed;
          info.mName = d.name;
          info.mInputChannels = d.inputChannels;
          info.mOutputChannels = d.outputChannels;
          info.mIsDefaultInput = d.isDefaultInput;
          info.mIsDefaultOutput = d.isDefaultOutput;
          info.mSampleRates = d.sampleRates;
          info.mPreferredSampleRate = d.preferredSampleRate;
        });
  }

  bool OpenStream(unsigned outputDevice, unsigned nOutputs, unsigned inputDevice, unsigned nInputs, unsigned sampleRate,
                  unsigned& bufferFrames, AudioDriverCallback callback, void* user) override
  {
    mCallback = callback;
    mUser = user;
    RtAudio::StreamParameters out;
    out.deviceId = outputDevice;
    out.nChannels = nOutputs;
    out.firstChannel = 0;
    RtAudio::StreamParameters in;
    in.deviceId = inputDevice;
    in.nChannels = nInputs;
    in.firstChannel = 0;
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_NONINTERLEAVED;
    return Guarded(
        [&]
        {
          mAudio->openStream(nOutputs ? &out : nullptr, nInputs ? &in : nullptr, RTAUDIO_FLOAT64, sampleRate,
                             &bufferFrames, &LibraryAudioDriver::Callback, this, &options, nullptr);
        });
  }

  bool StartStream() override
  {
    return Guarded([&] { mAudio->startStream(); });
  }
  void AbortStream() override
  {
    Guarded([&] { mAudio->abortStream(); });
  }
  void CloseStream() override
  {
    Guarded([&] { mAudio->closeStream(); });
  }
  bool IsStreamOpen() override { return mAudio->isStreamOpen(); }
  bool IsStreamRunning() override { return mAudio->isStreamRunning(); }
  bool ServerSetsBufferSize() override { return mAudio->getCurrentApi() == RtAudio::UNIX_JACK; }

private:
  static int Callback(void* out, void* in, unsigned nFrames, double, RtAudioStreamStatus, void* self)
  {
    auto* driver = static_cast<LibraryAudioDriver*>(self);
    driver->mCallback(static_cast<double*>(out), static_cast<double*>(in), nFrames, driver->mUser);
    return 0;
  }

  std::unique_ptr<RtAudio> mAudio;
  AudioDriverCallback mCallback = nullptr;
  void* mUser = nullptr;
};

// The shared port operations of the two MIDI directions over RtMidiIn or RtMidiOut.
template <class Base, class Lib> class LibraryMidiClient : public Base
{
public:
  explicit LibraryMidiClient(std::unique_ptr<Lib> midi) : mMidi(std::move(midi)) {}

  unsigned GetPortCount() override
  {
    unsigned count = 0;
    Guarded([&] { count = mMidi->getPortCount(); });
    return count;
  }
  std::string GetPortName(unsigned index) override
  {
    std::string name;
    Guarded([&] { name = mMidi->getPortName(index); });
    return name;
  }
  bool OpenPort(unsigned index, const std::string& portName) override
  {
    return Guarded([&] { mMidi->openPort(index, portName); });
  }
  bool OpenVirtualPort(const std::string& portName) override
  {
    return Guarded([&] { mMidi->openVirtualPort(portName); });
  }
  void ClosePort() override
  {
    Guarded([&] { mMidi->closePort(); });
  }

protected:
  std::unique_ptr<Lib> mMidi;
};

class LibraryMidiIn final : public LibraryMidiClient<MidiInClient, RtMidiIn>
{
public:
  using LibraryMidiClient::LibraryMidiClient;

  void SetCallback(MidiInCallback callback, void* user) override
  {
    mCallback = callback;
    mUser = user;
    Guarded([&] { mMidi->setCallback(&LibraryMidiIn::Callback, this); });
  }
  void CancelCallback() override
  {
    Guarded([&] { mMidi->cancelCallback(); });
  }
  void IgnoreTypes(bool sysex, bool timing, bool sensing) override
  {
    Guarded([&] { mMidi->ignoreTypes(sysex, timing, sensing); });
  }

private:
  static void Callback(double, std::vector<unsigned char>* message, void* self)
  {
    auto* client = static_cast<LibraryMidiIn*>(self);
    if (message && client->mCallback) client->mCallback(message->data(), message->size(), client->mUser);
  }

  MidiInCallback mCallback = nullptr;
  void* mUser = nullptr;
};

class LibraryMidiOut final : public LibraryMidiClient<MidiOutClient, RtMidiOut>
{
public:
  using LibraryMidiClient::LibraryMidiClient;

  bool SendMessage(const uint8_t* bytes, size_t size) override
  {
    return Guarded([&] { mMidi->sendMessage(bytes, size); });
  }
};

bool HasOutputDevice(RtAudio& audio)
{
  bool found = false;
  Guarded(
      [&]
      {
        const unsigned count = audio.getDeviceCount();
        for (unsigned i = 0; i < count && !found; i++) found = audio.getDeviceInfo(i).outputChannels > 0;
      });
  return found;
}

std::unique_ptr<RtAudio> MakeAudio(RtAudio::Api api)
{
  std::unique_ptr<RtAudio> audio;
  Guarded([&] { audio = std::make_unique<RtAudio>(api); });
  return audio;
}

// The MIDI APIs to try in order: the ALSA sequencer needs a sound device, JACK a running server.
std::vector<RtMidi::Api> MidiApis(MidiApi api)
{
  if (api == MidiApi::kJack) return {RtMidi::UNIX_JACK};
  return {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};
}

template <class Lib, class Client> std::unique_ptr<Client> MakeMidi(MidiApi api, auto&&... args)
{
  for (RtMidi::Api choice : MidiApis(api))
  {
    std::unique_ptr<Lib> midi;
    if (Guarded([&] { midi = std::make_unique<Lib>(choice, args...); }) && midi)
      return std::make_unique<Client>(std::move(midi));
  }
  return nullptr;
}
} // namespace

std::unique_ptr<AudioDriver> MakeLibraryAudioDriver(unsigned driverType)
{
  std::unique_ptr<RtAudio> audio;
  switch (driverType)
  {
  case 0:
  {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    for (RtAudio::Api api : {RtAudio::UNIX_JACK, RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA})
    {
      if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
      std::unique_ptr<RtAudio> candidate = MakeAudio(api);
      if (!candidate) continue;
      if (HasOutputDevice(*candidate))
      {
        audio = std::move(candidate);
        break;
      }
      if (!audio) audio = std::move(candidate); // nothing with outputs anywhere: probing then lists nothing usable
    }
    break;
  }
  case 1:
    audio = MakeAudio(RtAudio::UNIX_JACK);
    break;
  case 2:
    audio = MakeAudio(RtAudio::LINUX_PULSE);
    break;
  case 3:
    audio = MakeAudio(RtAudio::LINUX_ALSA);
    break;
  default:
    break;
  }
  if (!audio) return nullptr;
  return std::make_unique<LibraryAudioDriver>(std::move(audio));
}

std::unique_ptr<MidiInClient> MakeLibraryMidiIn(MidiApi api)
{
  return MakeMidi<RtMidiIn, LibraryMidiIn>(api, kMidiInClientName, kMidiInQueueLimit);
}

std::unique_ptr<MidiOutClient> MakeLibraryMidiOut(MidiApi api)
{
  return MakeMidi<RtMidiOut, LibraryMidiOut>(api, kMidiOutClientName);
}

std::string AudioLibraryVersion()
{
  return RtAudio::getVersion();
}

AppHostServices LibraryHostServices(MidiApi midiApi)
{
  AppHostServices services;
  services.mMakeAudioDriver = MakeLibraryAudioDriver;
  services.mMakeMidiIn = [midiApi] { return MakeLibraryMidiIn(midiApi); };
  services.mMakeMidiOut = [midiApi] { return MakeLibraryMidiOut(midiApi); };
  services.mAudioLibraryVersion = AudioLibraryVersion;
  // Owned by the main window when there is one; the prompt service answers it (a test responder in tests).
  services.mShowMessage = [](const char* text, const char* title) { MessageBox(gHWND, text, title, MB_OK); };
  return services;
}

} // namespace iplugin
