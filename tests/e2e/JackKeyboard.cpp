// The MIDI keyboard client of the end-to-end tests.
#include "tests/e2e/JackKeyboard.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>

namespace e2e
{

namespace
{
// The ring holds records of one size byte followed by that many message bytes. A three-byte
// message takes 4 bytes, and JACK keeps one byte of the ring free, so 1023 of them fit.
constexpr size_t kRingBytes = 4096;
constexpr size_t kMaxMessage = 3;
} // namespace

JackKeyboard::JackKeyboard(const std::string& clientName, const std::string& portName)
    : mClientName(clientName), mPortName(portName)
{
}

JackKeyboard::~JackKeyboard()
{
  Unplug();
}

std::string JackKeyboard::Plug()
{
  // Plugging in again first releases the earlier client and ring. After a failure, what was
  // already made stays until the next Unplug().
  Unplug();
  mRing = jack_ringbuffer_create(kRingBytes);
  jack_status_t status{};
  mClient = jack_client_open(mClientName.c_str(), JackNoStartServer, &status);
  if (!mClient) return "no JACK server to play into (status " + std::to_string(int(status)) + ")";
  mPort = jack_port_register(mClient, mPortName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!mPort) return "the keyboard's port could not be made";
  // Set before activation, since JACK refuses it on an active client. Process() uses the port and
  // ring unchecked, so both must exist by now.
  jack_set_process_callback(mClient, &JackKeyboard::Process, this);
  if (jack_activate(mClient) != 0) return "the keyboard could not be activated";
  return "";
}

void JackKeyboard::Unplug()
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

int JackKeyboard::Connections() const
{
  return mPort ? jack_port_connected(mPort) : 0;
}

// Queues one message for the next cycle, or returns false with nothing written. JACK's ring is
// lock-free for a single writer and a single reader, so calls must not overlap.
bool JackKeyboard::Send(std::initializer_list<uint8_t> bytes)
{
  const uint8_t size = uint8_t(bytes.size());
  if (!mClient || size == 0 || size > kMaxMessage || jack_ringbuffer_write_space(mRing) < 1u + size) return false;
  // One write, so the cycle never finds a size without its bytes.
  char record[1 + kMaxMessage] = {char(size)};
  std::copy(bytes.begin(), bytes.end(), record + 1);
  jack_ringbuffer_write(mRing, record, 1u + size);
  return true;
}

int JackKeyboard::Process(unsigned nFrames, void* self)
{
  auto* k = static_cast<JackKeyboard*>(self);
  void* buffer = jack_port_get_buffer(k->mPort, nFrames);
  if (!buffer) return 0;
  // JACK requires this every cycle before events are reserved.
  jack_midi_clear_buffer(buffer);
  uint8_t size = 0;
  while (jack_ringbuffer_read_space(k->mRing) > 0)
  {
    // Only peeked, so a record that finds no room stays whole.
    jack_ringbuffer_peek(k->mRing, reinterpret_cast<char*>(&size), 1);
    // Everything queued goes out at frame 0, in the order sent.
    jack_midi_data_t* out = jack_midi_event_reserve(buffer, 0, size);
    if (!out) break; // the cycle's buffer is full: the rest goes in the next one
    jack_ringbuffer_read_advance(k->mRing, 1);
    jack_ringbuffer_read(k->mRing, reinterpret_cast<char*>(out), size);
  }
  return 0;
}

} // namespace e2e
