// The audio and MIDI library drivers: every library call is wrapped, its error printed and reported as failure.
#include "IPlugin/APP/AppDrivers.h"
#include "IPlugin/APP/AppAlsaDefaultOutput.h"
#include "IPlugin/APP/IPluginAPPHost.h"
#include "IPlugin/APP/AppJackDevices.h"
#include "IPlugin/APP/AppJackMidi.h"
#include "IPlugin/APP/AppMidiClock.h"
#include "wemu/wemu-miscdlg.h"

#include <RtAudio.h>
#include <RtMidi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>

namespace iplugin
{

namespace
{
constexpr const char* kMidiInClientName = "RtMidi Input Client";
constexpr const char* kMidiOutClientName = "RtMidi Output Client";
constexpr unsigned kMidiInQueueLimit = 100;
// The least a PulseAudio or ALSA output stream keeps queued. Less, and a server busy with other clients (or a
// loaded machine scheduling our thread late) lets the stream run dry now and then (heard as gaps); this much played
// without one on a loaded machine while staying far below a PulseAudio server's own choice.
constexpr double kLeastQueueSeconds = 0.03;
// The library's system for each driver type the host numbers (AppState::mDriverType); "Auto" (0) tries the others in
// this order.
constexpr RtAudio::Api kDriverTypeApis[] = {RtAudio::UNSPECIFIED, RtAudio::UNIX_JACK, RtAudio::LINUX_PULSE,
                                            RtAudio::LINUX_ALSA};
static_assert(std::size(kDriverTypeApis) == std::size(kDriverTypeNames));
// Cycles in a row whose samples did not reach the device for another reason than running late: the device is gone
// (unplugged, its sound server ended). The library then calls again at once, thousands of times a second.
constexpr unsigned kFailingCyclesToStop = 64;

// A plain underrun or overrun: the stream was late once and goes on.
bool IsXrun(const std::string& text)
{
  return text.ends_with("underrun.") || text.ends_with("overrun.");
}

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

class LibraryAudioDriver;
// The driver whose stream is open: the library's error callback has no user data, and one stream is open at a time.
std::atomic<LibraryAudioDriver*> sStreamDriver{nullptr};

class LibraryAudioDriver final : public AudioDriver
{
public:
  LibraryAudioDriver(std::unique_ptr<RtAudio> audio, RtAudio::Api api) : mAudio(std::move(audio)), mApi(api) {}
  ~LibraryAudioDriver() override
  {
    mOwnStream.reset();
    Guarded(
        [&]
        {
          if (mAudio->isStreamOpen()) mAudio->closeStream();
        });
    LibraryAudioDriver* self = this;
    sStreamDriver.compare_exchange_strong(self, nullptr);
  }

  unsigned GetDeviceCount() override { return unsigned(Listing().size()); }

  bool GetDeviceInfo(unsigned index, AudioDeviceInfo& info) override
  {
    const std::vector<AudioDeviceInfo>& devices = Listing();
    info = index < devices.size() ? devices[index] : AudioDeviceInfo();
    return index < devices.size() && mListedAll;
  }

  void Refresh() override
  {
    if (mKeepListing)
      mKeepListing = false;
    else
      mListed = false;
  }

  // The listing taken while the driver was chosen answers the host's first probe too.
  void KeepListingOnce() { mKeepListing = mListed; }

  bool OpenStream(unsigned outputDevice, unsigned nOutputs, unsigned inputDevice, unsigned nInputs, unsigned sampleRate,
                  unsigned& bufferFrames, AudioDriverCallback callback, void* user) override
  {
    mOwnStream.reset();
    mCallback = callback;
    mUser = user;
    RtAudio::StreamParameters out;
    out.deviceId = nOutputs ? LibraryIndex(outputDevice) : outputDevice;
    out.nChannels = nOutputs;
    out.firstChannel = 0;
    RtAudio::StreamParameters in;
    in.deviceId = nInputs ? LibraryIndex(inputDevice) : inputDevice;
    in.nChannels = nInputs;
    in.firstChannel = 0;
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_NONINTERLEAVED;
    // The name a sound server shows for our stream (a JACK client's, a PulseAudio application's); left empty, the
    // library names it after itself, and the user's patchbay shows a client no one recognises.
    options.streamName = kStreamClientName;
    // The queue is bounded to whole buffers of ours spanning at least kLeastQueueSeconds. A PulseAudio stream that
    // sets no bound of its own is given about two seconds of queue, of which the server keeps some 130 ms filled:
    // every key would sound that late. ALSA reads the count as its number of periods, which the library otherwise
    // fixes at four whatever their size: a few milliseconds at the small sizes, which run dry, and over half a
    // second at the largest. (JACK does not read it.)
    if ((mApi == RtAudio::LINUX_PULSE || mApi == RtAudio::LINUX_ALSA) && bufferFrames > 0)
    {
      options.numberOfBuffers =
          std::max(2, int(std::ceil(kLeastQueueSeconds * double(sampleRate) / double(bufferFrames))));
      options.flags |= RTAUDIO_SCHEDULE_REALTIME;
    }
    mListed = false; // our own stream joins a sound server's list
    mFailedWrites = 0;
    mFailedWritesSeen = 0;
    mFailingCycles = 0;
    mDeviceFailed = false;
    // A JACK server plays a cycle's output at the start of the next one. A queue of n buffers is written into as
    // soon as one of them has room, so a buffer has left it only after n more have been written; the server's or
    // the card's own buffer, which the queue feeds, holds about as much again.
    mBuffersHeldAhead = mApi == RtAudio::UNIX_JACK ? 1 : 2 * std::max(options.numberOfBuffers, 2u) + 1;
    if (outputDevice == mOwnDefault && nOutputs > 0)
    {
      // The default the library could not list plays on a stream of our own, which has no input side.
      if (nInputs > 0) return false;
      mOwnStream = std::make_unique<AlsaDefaultOutput>();
      const unsigned periods = std::max(options.numberOfBuffers, 2u);
      if (mOwnStream->Open(nOutputs, sampleRate, bufferFrames, periods, callback, user)) return true;
      mOwnStream.reset();
      return false;
    }
    // Writing to a PulseAudio or ALSA device that is gone fails at once on every cycle: the library reports an
    // open stream's errors to OnStreamError instead of printing or throwing them, and calls that fail are then told
    // by the stream's state. (A JACK server that ends closes the stream itself.)
    const bool watchErrors = mApi == RtAudio::LINUX_PULSE || mApi == RtAudio::LINUX_ALSA;
    const bool opened = Guarded(
                            [&]
                            {
                              mAudio->openStream(nOutputs ? &out : nullptr, nInputs ? &in : nullptr, RTAUDIO_FLOAT64,
                                                 sampleRate, &bufferFrames, &LibraryAudioDriver::Callback, this,
                                                 &options, watchErrors ? &OnStreamError : nullptr);
                            }) &&
                        mAudio->isStreamOpen();
    if (opened) sStreamDriver = this;
    return opened;
  }

  bool StartStream() override
  {
    if (mOwnStream) return mOwnStream->Start();
    return Guarded([&] { mAudio->startStream(); }) && mAudio->isStreamRunning();
  }
  void AbortStream() override
  {
    if (mOwnStream)
    {
      mOwnStream->Abort();
      return;
    }
    Guarded([&] { mAudio->abortStream(); });
  }
  void CloseStream() override
  {
    mListed = false;
    if (mOwnStream)
    {
      mOwnStream.reset();
      return;
    }
    Guarded([&] { mAudio->closeStream(); });
    LibraryAudioDriver* self = this;
    sStreamDriver.compare_exchange_strong(self, nullptr);
  }
  bool IsStreamOpen() override { return mOwnStream ? mOwnStream->IsOpen() : mAudio->isStreamOpen(); }
  bool IsStreamRunning() override { return mOwnStream ? mOwnStream->IsRunning() : mAudio->isStreamRunning(); }
  bool DeviceFailed() override { return mOwnStream ? mOwnStream->Failed() : bool(mDeviceFailed); }
  bool RunsOnJack() const override { return mApi == RtAudio::UNIX_JACK; }
  std::string SystemName() const override
  {
    // As Preferences names the driver types, not in the library's own spelling ("Jack", "Pulse").
    for (size_t type = 1; type < std::size(kDriverTypeApis); ++type)
      if (kDriverTypeApis[type] == mApi) return kDriverTypeNames[type];
    return RtAudio::getApiDisplayName(mApi);
  }
  bool ServerSetsBufferSize() override { return mAudio->getCurrentApi() == RtAudio::UNIX_JACK; }
  unsigned BuffersHeldAhead() const override { return mBuffersHeldAhead; }

private:
  static int Callback(void* out, void* in, unsigned nFrames, double, RtAudioStreamStatus, void* self)
  {
    auto* driver = static_cast<LibraryAudioDriver*>(self);
    // A device that takes no more samples ends the stream (2: the library stops it), which the host then sees as
    // a stream that no longer runs.
    const unsigned failed = driver->mFailedWrites.load(std::memory_order_relaxed);
    driver->mFailingCycles = failed != driver->mFailedWritesSeen ? driver->mFailingCycles + 1 : 0;
    driver->mFailedWritesSeen = failed;
    if (driver->mFailingCycles >= kFailingCyclesToStop)
    {
      driver->mDeviceFailed = true;
      return 2;
    }
    driver->mCallback(static_cast<double*>(out), static_cast<double*>(in), nFrames, driver->mUser);
    return 0;
  }

  // The library's errors about an open stream, from the main thread or the stream's own; printed as the library
  // prints them, except a failing device's, which come on every cycle: counted, and only the first printed.
  static void OnStreamError(RtAudioError::Type type, const std::string& text)
  {
    LibraryAudioDriver* driver = sStreamDriver.load();
    if (driver && type == RtAudioError::WARNING && !IsXrun(text) && text.find("callbackEvent") != std::string::npos &&
        driver->mFailedWrites.fetch_add(1, std::memory_order_relaxed) > 0)
      return;
    fprintf(stderr, "\n%s\n\n", text.c_str());
  }

  // Every device asked once and kept: on a sound server each question to the library is a new client of it, so a
  // JACK server is listed through one client of our own instead.
  const std::vector<AudioDeviceInfo>& Listing()
  {
    if (mListed) return mDevices;
    mDevices.clear();
    mListedAll = true;
    if (mApi == RtAudio::UNIX_JACK)
      mDevices = ListJackAudioDevices();
    else
    {
      unsigned count = 0;
      Guarded([&] { count = mAudio->getDeviceCount(); });
      for (unsigned i = 0; i < count; i++)
      {
        AudioDeviceInfo& info = mDevices.emplace_back();
        mListedAll = Guarded(
                         [&]
                         {
                           const RtAudio::DeviceInfo d = mAudio->getDeviceInfo(i);
                           info.mProbed = d.probed;
                           info.mName = d.name;
                           info.mInputChannels = d.inputChannels;
                           info.mOutputChannels = d.outputChannels;
                           info.mIsDefaultInput = d.isDefaultInput;
                           info.mIsDefaultOutput = d.isDefaultOutput;
                           info.mSampleRates = d.sampleRates;
                           info.mPreferredSampleRate = d.preferredSampleRate;
                         }) &&
                     mListedAll;
      }
    }
    // Without a sound card the library finds no device at all, not even a default made of plug-ins that plays (it
    // lists "default" only beside a control device): that one is listed, and played by a stream of our own. While
    // it plays it is not opened again to be asked.
    mOwnDefault = kNoOwnDefault;
    AudioDeviceInfo own = mOwnListing;
    if (mApi == RtAudio::LINUX_ALSA && mDevices.empty() && (mOwnStream || AlsaDefaultOutput::Probe(own)))
    {
      mOwnDefault = unsigned(mDevices.size());
      mOwnListing = own;
      mDevices.push_back(own);
    }
    mListed = true;
    return mDevices;
  }

  // The library's number for a device of our listing. A JACK server's devices are listed with our own streams last,
  // and the library numbers them as the server lists them at the moment the stream opens: by name. A listing with no
  // stream of ours (the start) is in the server's order already, and spares the server a client.
  unsigned LibraryIndex(unsigned listed) const
  {
    if (mApi != RtAudio::UNIX_JACK || listed >= mDevices.size() ||
        std::none_of(mDevices.begin(), mDevices.end(),
                     [](const AudioDeviceInfo& d) { return IsStreamClientName(d.mName); }))
      return listed;
    const int found = JackLibraryDeviceIndex(mDevices[listed].mName);
    return found < 0 ? listed : unsigned(found);
  }

  static constexpr unsigned kNoOwnDefault = ~0u;

  std::unique_ptr<RtAudio> mAudio;
  RtAudio::Api mApi;
  unsigned mOwnDefault = kNoOwnDefault;          // the listed ALSA default that mOwnStream plays
  AudioDeviceInfo mOwnListing;                   // how it was listed last
  std::unique_ptr<AlsaDefaultOutput> mOwnStream; // the open stream on it, when one is
  AudioDriverCallback mCallback = nullptr;
  void* mUser = nullptr;
  std::vector<AudioDeviceInfo> mDevices;
  bool mListed = false;                   // mDevices answers questions
  bool mListedAll = true;                 // every device of mDevices could be asked
  bool mKeepListing = false;              // the next Refresh keeps mDevices
  std::atomic<unsigned> mFailedWrites{0}; // cycles whose samples the device refused (stream thread)
  unsigned mFailedWritesSeen = 0;         // the stream thread's own: mFailedWrites at the last cycle
  unsigned mFailingCycles = 0;            // cycles in a row after which mFailedWrites had grown
  std::atomic<bool> mDeviceFailed{false}; // the stream thread stopped the stream for a failed device
  unsigned mBuffersHeldAhead = 1;         // of the open stream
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
  // The sequencer hands each message on as it arrives, so its arrival is its time.
  static void Callback(double, std::vector<unsigned char>* message, void* self)
  {
    auto* client = static_cast<LibraryMidiIn*>(self);
    if (message && client->mCallback)
      client->mCallback(message->data(), message->size(), AppMidiClockNs(), client->mUser);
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

bool HasOutputDevice(AudioDriver& driver)
{
  const unsigned count = driver.GetDeviceCount();
  AudioDeviceInfo info;
  for (unsigned i = 0; i < count; i++)
    if (driver.GetDeviceInfo(i, info) && info.mOutputChannels > 0) return true;
  return false;
}

std::unique_ptr<RtAudio> MakeAudio(RtAudio::Api api)
{
  std::unique_ptr<RtAudio> audio;
  Guarded([&] { audio = std::make_unique<RtAudio>(api); });
  return audio;
}

// The ALSA sequencer needs a sound device; JACK, tried next, a running server.
template <class Lib, class Client> std::unique_ptr<Client> MakeAlsaMidi(auto&&... args)
{
  std::unique_ptr<Lib> midi;
  if (Guarded([&] { midi = std::make_unique<Lib>(RtMidi::LINUX_ALSA, args...); }) && midi)
    return std::make_unique<Client>(std::move(midi));
  return nullptr;
}
} // namespace

std::unique_ptr<AudioDriver> MakeLibraryAudioDriver(unsigned driverType)
{
  auto make = [](RtAudio::Api api) -> std::unique_ptr<LibraryAudioDriver>
  {
    std::unique_ptr<RtAudio> audio = MakeAudio(api);
    return audio ? std::make_unique<LibraryAudioDriver>(std::move(audio), api) : nullptr;
  };
  if (driverType >= std::size(kDriverTypeApis)) return nullptr;
  if (driverType > 0) return make(kDriverTypeApis[driverType]);

  std::vector<RtAudio::Api> compiled;
  RtAudio::getCompiledApi(compiled);
  std::unique_ptr<LibraryAudioDriver> chosen;
  for (size_t type = 1; type < std::size(kDriverTypeApis); ++type)
  {
    const RtAudio::Api api = kDriverTypeApis[type];
    if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
    std::unique_ptr<LibraryAudioDriver> candidate = make(api);
    if (!candidate) continue;
    if (HasOutputDevice(*candidate))
    {
      candidate->KeepListingOnce();
      return candidate;
    }
    if (!chosen) chosen = std::move(candidate); // nothing with outputs anywhere: probing then lists nothing usable
  }
  return chosen;
}

std::unique_ptr<MidiInClient> MakeLibraryMidiIn(MidiApi api)
{
  std::unique_ptr<MidiInClient> client;
  if (api == MidiApi::kAuto) client = MakeAlsaMidi<RtMidiIn, LibraryMidiIn>(kMidiInClientName, kMidiInQueueLimit);
  return client ? std::move(client) : MakeJackMidiIn();
}

std::unique_ptr<MidiOutClient> MakeLibraryMidiOut(MidiApi api)
{
  std::unique_ptr<MidiOutClient> client;
  if (api == MidiApi::kAuto) client = MakeAlsaMidi<RtMidiOut, LibraryMidiOut>(kMidiOutClientName);
  return client ? std::move(client) : MakeJackMidiOut();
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
  services.mShowStatus = &ShowMainWindowStatus;
  return services;
}

} // namespace iplugin
