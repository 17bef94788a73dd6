// A JACK client of a test with one MIDI output port: the test's keyboard, which it can also pull out and plug in.
//
// Messages go from the test's thread to the server's cycle through a ring buffer. The client is deactivated and
// closed before the ring goes, so no cycle of the server ever reads a ring that is already freed.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport
{

class JackKeyboard
{
public:
  static constexpr size_t kMaxMessage = 512;

  JackKeyboard(const std::string& clientName, const std::string& portName)
      : mClientName(clientName), mPortName(portName)
  {
  }
  ~JackKeyboard() { Unplug(); }
  JackKeyboard(const JackKeyboard&) = delete;
  JackKeyboard& operator=(const JackKeyboard&) = delete;

  // Plugged in: the client and its port appear on the server JACK_DEFAULT_SERVER names (never one started for it).
  // An empty string when it runs, else what went wrong.
  std::string Plug()
  {
    Unplug();
    mRing = jack_ringbuffer_create(kRingBytes);
    jack_status_t status{};
    mClient = jack_client_open(mClientName.c_str(), JackNoStartServer, &status);
    if (!mClient) return "no JACK server to play into (status " + std::to_string(int(status)) + ")";
    mPort = jack_port_register(mClient, mPortName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!mPort) return "the keyboard's port could not be made";
    jack_set_process_callback(mClient, &JackKeyboard::Process, this);
    if (jack_activate(mClient) != 0) return "the keyboard could not be activated";
    return "";
  }

  // Pulled out: the client and its port leave the server at once, whatever is held.
  void Unplug()
  {
    // The server's cycles stop reading the ring before it goes.
    if (mClient)
    {
      jack_deactivate(mClient);
      jack_client_close(mClient);
    }
    mClient = nullptr;
    mPort = nullptr;
    if (mRing) jack_ringbuffer_free(mRing);
    mRing = nullptr;
  }

  // "client:port", as other clients list the port.
  std::string PortName() const { return mClientName + ":" + mPortName; }
  // Connections to the port (the application's input).
  int Connections() const { return mPort ? jack_port_connected(mPort) : 0; }

  // Connects the port to the first MIDI input whose name holds part; false when there is none or it failed.
  bool ConnectTo(const std::string& part)
  {
    if (!mClient) return false;
    const char** inputs = jack_get_ports(mClient, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    bool connected = false;
    for (size_t i = 0; inputs && inputs[i] && !connected; i++)
      if (std::string(inputs[i]).find(part) != std::string::npos)
      {
        const int result = jack_connect(mClient, jack_port_name(mPort), inputs[i]);
        connected = result == 0 || result == EEXIST;
      }
    if (inputs) jack_free(inputs);
    return connected;
  }

  // One message for the next cycle; false while unplugged, for one too long, or when the ring is full.
  bool Send(std::initializer_list<uint8_t> bytes) { return Send(bytes.begin(), bytes.size()); }
  bool Send(const std::vector<unsigned char>& message) { return Send(message.data(), message.size()); }
  bool Send(const uint8_t* bytes, size_t size)
  {
    if (!mClient || !bytes || size == 0 || size > kMaxMessage ||
        jack_ringbuffer_write_space(mRing) < sizeof(uint16_t) + size)
      return false;
    // One write, so the cycle never finds a size without its bytes.
    char record[sizeof(uint16_t) + kMaxMessage];
    const uint16_t n = uint16_t(size);
    std::memcpy(record, &n, sizeof(n));
    std::copy(bytes, bytes + size, record + sizeof(n));
    jack_ringbuffer_write(mRing, record, sizeof(n) + size);
    return true;
  }

private:
  static constexpr size_t kRingBytes = 16384;

  static int Process(jack_nframes_t nFrames, void* self)
  {
    auto* k = static_cast<JackKeyboard*>(self);
    void* buffer = jack_port_get_buffer(k->mPort, nFrames);
    if (!buffer) return 0;
    jack_midi_clear_buffer(buffer);
    uint16_t n = 0;
    while (jack_ringbuffer_read_space(k->mRing) >= sizeof(n))
    {
      jack_ringbuffer_peek(k->mRing, reinterpret_cast<char*>(&n), sizeof(n));
      jack_midi_data_t* out = jack_midi_event_reserve(buffer, 0, n);
      if (!out) break; // the cycle's buffer is full: the rest goes in the next one
      jack_ringbuffer_read_advance(k->mRing, sizeof(n));
      jack_ringbuffer_read(k->mRing, reinterpret_cast<char*>(out), n);
    }
    return 0;
  }

  std::string mClientName, mPortName;
  jack_client_t* mClient = nullptr;
  jack_port_t* mPort = nullptr;
  jack_ringbuffer_t* mRing = nullptr;
};

} // namespace testsupport
