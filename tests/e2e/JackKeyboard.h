// A JACK client of the test with one MIDI output port, standing in for a keyboard a player plugs in and pulls out.
//
// Messages go from the test's thread to the server's cycle through a ring buffer. Its client is deactivated and
// closed before the ring goes, so no cycle of the server ever reads a ring that is already freed.
#pragma once

#include <jack/ringbuffer.h>

#include <cstdint>
#include <initializer_list>
#include <string>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace e2e
{

class JackKeyboard
{
public:
  JackKeyboard(const std::string& clientName, const std::string& portName);
  ~JackKeyboard();
  JackKeyboard(const JackKeyboard&) = delete;
  JackKeyboard& operator=(const JackKeyboard&) = delete;

  // Plugged in: the client and its port appear on the server JACK_DEFAULT_SERVER names (never one started for it).
  // An empty string when it runs, else what went wrong.
  std::string Plug();
  // Pulled out: the client and its port leave the server at once, whatever is held.
  void Unplug();
  // "client:port", as other clients list the port.
  std::string PortName() const { return mClientName + ":" + mPortName; }
  // Connections to the port (the application's input).
  int Connections() const;
  // One message for the next cycle; false while unplugged or when the ring is full.
  bool Send(std::initializer_list<uint8_t> bytes);

private:
  static int Process(unsigned nFrames, void* self);

  std::string mClientName, mPortName;
  jack_client_t* mClient = nullptr;
  jack_port_t* mPort = nullptr;
  jack_ringbuffer_t* mRing = nullptr;
};

} // namespace e2e
