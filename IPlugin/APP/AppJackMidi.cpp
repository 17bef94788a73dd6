// The JACK MIDI clients: ports listed through one short-lived client, a client of our own while a port is open,
// input stamped with its frame's time, output carried to the server's cycle through a ring buffer.
#include "IPlugin/APP/AppJackMidi.h"

#include "IPlugin/APP/AppMidiBytes.h"
#include "IPlugin/APP/AppMidiClock.h"
#include "IPlugin/APP/AppServerQuestion.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace iplugin
{

namespace
{
constexpr const char* kListingClientName = "Ardelon4 MIDI ports";
constexpr size_t kOutRingBytes = 16384;
constexpr size_t kMaxOutMessage = 512;

// The names our MIDI clients have on the server, which adds a number to a name another program has taken. Their
// ports are listed nowhere: our output chosen as our input, or the other way round, would feed the program into
// itself. Another copy of the program is another program here.
class OwnClients
{
public:
  void Add(const std::string& name)
  {
    std::lock_guard<std::mutex> lock(mLock);
    mNames.push_back(name);
  }
  void Remove(const std::string& name)
  {
    std::lock_guard<std::mutex> lock(mLock);
    if (auto found = std::find(mNames.begin(), mNames.end(), name); found != mNames.end()) mNames.erase(found);
  }
  // A port's full name is its client's name, a colon and its own.
  bool HavePort(std::string_view port)
  {
    std::lock_guard<std::mutex> lock(mLock);
    return std::any_of(mNames.begin(), mNames.end(),
                       [&](const std::string& name)
                       { return port.size() > name.size() && port.starts_with(name) && port[name.size()] == ':'; });
  }

private:
  std::mutex mLock; // the ports are listed on a thread of their own when the main thread asks
  std::vector<std::string> mNames;
};

// Never destroyed: clients may close after the process's statics have gone (a host destroyed at exit, or a quit that
// left the closing to a thread of its own).
OwnClients& Ours()
{
  static OwnClients& sOurs = *new OwnClients;
  return sOurs;
}

// The MIDI ports of other clients that send (for our input) or take (for our output) messages.
std::vector<std::string> ListMidiPortsNow(unsigned long flags)
{
  std::vector<std::string> names;
  jack_client_t* client = jack_client_open(kListingClientName, JackNoStartServer, nullptr);
  if (!client) return names;
  if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags))
  {
    for (size_t i = 0; ports[i]; i++)
      if (!Ours().HavePort(ports[i])) names.emplace_back(ports[i]);
    jack_free(ports);
  }
  jack_client_close(client);
  return names;
}

// Preferences lists the ports on the main thread: a stalled server leaves the lists empty rather than the window
// frozen.
std::vector<std::string> ListMidiPorts(unsigned long flags)
{
  return AskServer<std::vector<std::string>>([flags] { return ListMidiPortsNow(flags); });
}

// What both directions share: the listing and the one client with its one port.
template <class Base> class JackMidiPort : public Base
{
public:
  JackMidiPort(const char* clientName, bool input) : mClientName(clientName), mInput(input) {}
  ~JackMidiPort() override { Close(); }

  unsigned GetPortCount() override { return unsigned(Listing().size()); }
  std::string GetPortName(unsigned index) override
  {
    const std::vector<std::string>& ports = Listing();
    return index < ports.size() ? ports[index] : std::string();
  }
  void Refresh() override { mListed = false; }

  bool OpenPort(unsigned index, const std::string& portName) override
  {
    const std::vector<std::string>& ports = Listing();
    if (index >= ports.size() || !Open(portName)) return false;
    const std::string ours = jack_port_name(mPort);
    const int made = mInput ? jack_connect(mClient, ports[index].c_str(), ours.c_str())
                            : jack_connect(mClient, ours.c_str(), ports[index].c_str());
    if (made != 0) fprintf(stderr, "\nJACK MIDI: could not connect to %s\n\n", ports[index].c_str());
    return true;
  }
  bool OpenVirtualPort(const std::string& portName) override { return Open(portName); }
  void ClosePort() override
  {
    Close();
    mWanted = false;
  }
  bool PortLost() override { return mWanted && (!mClient || mServerGone.load()); }
  // Looked up in the server's port table our open client shares, which asks the server nothing; without a client
  // (its server gone) nothing is asked at all. With no port asked for (one awaited since the start) the ports are
  // listed anew, within the patience the main thread gives a server.
  bool HasPortNow(const std::string& name) override
  {
    if (!mWanted) return Base::HasPortNow(name);
    std::lock_guard<std::mutex> lock(mShutdownLock);
    return mClient && !mServerGone.load() && jack_port_by_name(mClient, name.c_str()) != nullptr;
  }

  // Audio thread. The server's frame clock, read through our client while it lives; the client closes only once
  // no reader holds it.
  bool CycleStartNs(int64_t& ns)
  {
    mClockReaders.fetch_add(1);
    jack_client_t* client = mClockClient.load();
    if (client) ns = int64_t(jack_frames_to_time(client, jack_last_frame_time(client))) * 1000;
    mClockReaders.fetch_sub(1);
    return client != nullptr;
  }

protected:
  virtual int Process(jack_nframes_t nFrames) = 0;

  jack_client_t* mClient = nullptr;
  jack_port_t* mPort = nullptr;

private:
  const std::vector<std::string>& Listing()
  {
    if (!mListed) mPorts = ListMidiPorts(mInput ? JackPortIsOutput : JackPortIsInput);
    mListed = true;
    return mPorts;
  }

  bool Open(const std::string& portName)
  {
    Close();
    mWanted = true;
    mServerGone = false;
    mClient = jack_client_open(mClientName, JackNoStartServer, nullptr);
    if (!mClient) return false;
    mOwnName = jack_get_client_name(mClient);
    Ours().Add(mOwnName);
    mPort = jack_port_register(mClient, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                               mInput ? JackPortIsInput : JackPortIsOutput, 0);
    jack_on_shutdown(mClient, &JackMidiPort::OnShutdown, this);
    if (!mPort || jack_set_process_callback(mClient, &JackMidiPort::OnProcess, this) != 0 ||
        jack_activate(mClient) != 0)
    {
      Close();
      return false;
    }
    mClockClient = mClient;
    return true;
  }

  void Close()
  {
    jack_client_t* client = nullptr;
    bool serverGone = false;
    {
      // The server's thread may be handing its dead client to the closer right now: wait for that to be done.
      // From here on the client is ours to close, and a shutdown arriving while we close it leaves it to us.
      std::lock_guard<std::mutex> lock(mShutdownLock);
      if (mCloser.joinable()) mCloser.join();
      client = mClient;
      serverGone = mServerGone;
      mClient = nullptr;
    }
    if (!client) return;
    Ours().Remove(std::exchange(mOwnName, std::string()));
    if (!serverGone)
    {
      mClockClient = nullptr;
      while (mClockReaders.load() > 0) std::this_thread::yield();
      jack_deactivate(client);
      jack_client_close(client);
    }
    mPort = nullptr;
  }

  static int OnProcess(jack_nframes_t nFrames, void* self)
  {
    return static_cast<JackMidiPort*>(self)->Process(nFrames);
  }

  // The server's thread, as the server goes: the client is dead and its port gone. The client is closed at once,
  // while the server is still gone (a client closed once another server has taken its place takes the program
  // down), on a thread of its own: this one may not close it.
  static void OnShutdown(void* self)
  {
    auto* port = static_cast<JackMidiPort*>(self);
    std::lock_guard<std::mutex> lock(port->mShutdownLock);
    if (!port->mClient) return; // Close is closing it
    port->mClockClient = nullptr;
    port->mServerGone = true;
    port->mCallbackDone = false;
    port->mCloser = std::thread(
        [port, client = port->mClient]
        {
          // Closing ends the thread this callback runs on: it has to be out of it first.
          while (!port->mCallbackDone.load() || port->mClockReaders.load() > 0) std::this_thread::yield();
          jack_client_close(client);
        });
    port->mCallbackDone = true;
  }

  std::atomic<jack_client_t*> mClockClient{nullptr};
  std::atomic<int> mClockReaders{0};
  std::atomic<bool> mServerGone{false};
  std::thread mCloser;      // closes the client its server closed
  std::mutex mShutdownLock; // the closer's hand-over against Close, never taken on the process thread
  std::atomic<bool> mCallbackDone{false};
  bool mWanted = false; // a port was asked for and not closed since
  const char* mClientName;
  std::string mOwnName; // the name the server gave our open client
  bool mInput;
  std::vector<std::string> mPorts;
  bool mListed = false;
};

class JackMidiIn final : public JackMidiPort<MidiInClient>
{
public:
  JackMidiIn() : JackMidiPort("Ardelon4 MIDI in", true) {}
  ~JackMidiIn() override { ClosePort(); } // the process callback stops before the members it reads go

  void SetCallback(MidiInCallback callback, void* user) override
  {
    mUser = user;
    mCallback = callback;
  }
  void CancelCallback() override { mCallback = nullptr; }
  bool CycleStartNs(int64_t& ns) override { return JackMidiPort::CycleStartNs(ns); }
  void IgnoreTypes(bool sysex, bool timing, bool sensing) override
  {
    mIgnoreSysEx = sysex;
    mIgnoreTiming = timing;
    mIgnoreSensing = sensing;
  }

private:
  // The server's process thread: each message goes on with the time of its own frame in this cycle.
  int Process(jack_nframes_t nFrames) override
  {
    void* buffer = jack_port_get_buffer(mPort, nFrames);
    const MidiInCallback callback = mCallback;
    if (!buffer || !callback) return 0;
    const jack_nframes_t cycleStart = jack_last_frame_time(mClient);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; i++)
    {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
      const uint8_t status = event.buffer[0];
      if (Ignored(status)) continue;
      // The server's clock is the raw monotonic clock, in microseconds.
      const int64_t timeNs = int64_t(jack_frames_to_time(mClient, cycleStart + event.time)) * 1000;
      if (event.size <= 3 || status == 0xF0)
      {
        callback(event.buffer, event.size, timeNs, mUser);
        continue;
      }
      // An event holds one message by the server's rules. One that holds more (running status, a clock byte
      // inside a note) is read as a MIDI cable's bytes are, rather than passed on whole as a SysEx record.
      SplitShortMessages(event.buffer, event.size,
                         [&](const uint8_t* message, size_t size)
                         {
                           if (!Ignored(message[0])) callback(message, size, timeNs, mUser);
                         });
    }
    return 0;
  }

  bool Ignored(uint8_t status) const
  {
    return (status == 0xF0 && mIgnoreSysEx) || ((status == 0xF8 || status == 0xF1) && mIgnoreTiming) ||
           (status == 0xFE && mIgnoreSensing);
  }

  std::atomic<MidiInCallback> mCallback{nullptr};
  void* mUser = nullptr;
  std::atomic<bool> mIgnoreSysEx{false}, mIgnoreTiming{false}, mIgnoreSensing{false};
};

class JackMidiOut final : public JackMidiPort<MidiOutClient>
{
public:
  JackMidiOut() : JackMidiPort("Ardelon4 MIDI out", false), mRing(jack_ringbuffer_create(kOutRingBytes)) {}
  ~JackMidiOut() override
  {
    ClosePort();
    if (mRing) jack_ringbuffer_free(mRing);
  }

  // Any thread: the message waits in the ring for the next cycle; false without a port or room.
  bool SendMessage(const uint8_t* bytes, size_t size) override
  {
    if (!mClient || !mRing || !bytes || size == 0 || size > kMaxOutMessage) return false;
    const uint32_t n = uint32_t(size);
    if (jack_ringbuffer_write_space(mRing) < sizeof(n) + size) return false;
    jack_ringbuffer_write(mRing, reinterpret_cast<const char*>(&n), sizeof(n));
    jack_ringbuffer_write(mRing, reinterpret_cast<const char*>(bytes), size);
    return true;
  }

private:
  int Process(jack_nframes_t nFrames) override
  {
    void* buffer = jack_port_get_buffer(mPort, nFrames);
    if (!buffer) return 0;
    jack_midi_clear_buffer(buffer);
    uint32_t n = 0;
    while (jack_ringbuffer_read_space(mRing) >= sizeof(n))
    {
      jack_ringbuffer_peek(mRing, reinterpret_cast<char*>(&n), sizeof(n));
      if (jack_ringbuffer_read_space(mRing) < sizeof(n) + n) break;
      jack_midi_data_t* out = jack_midi_event_reserve(buffer, 0, n);
      if (!out) break; // the cycle's buffer is full: the rest goes in the next one
      jack_ringbuffer_read_advance(mRing, sizeof(n));
      jack_ringbuffer_read(mRing, reinterpret_cast<char*>(out), n);
    }
    return 0;
  }

  jack_ringbuffer_t* mRing;
};
} // namespace

std::unique_ptr<MidiInClient> MakeJackMidiIn()
{
  return std::make_unique<JackMidiIn>();
}

std::unique_ptr<MidiOutClient> MakeJackMidiOut()
{
  return std::make_unique<JackMidiOut>();
}

} // namespace iplugin
