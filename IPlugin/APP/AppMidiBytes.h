// Reading a device event that holds several short MIDI messages as a MIDI byte stream reads: running status, and
// real-time bytes between or inside the messages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace iplugin
{

// The data bytes a status byte takes (0 to 2); -1 for the SysEx bytes and the undefined ones, which start no short
// message.
constexpr int MidiDataBytes(uint8_t status)
{
  if (status < 0x80) return -1;
  if (status < 0xC0 || (status >= 0xE0 && status < 0xF0)) return 2;
  if (status < 0xE0) return 1;
  switch (status)
  {
  case 0xF1:
  case 0xF3:
    return 1;
  case 0xF2:
    return 2;
  case 0xF6:
    return 0;
  default:
    return status >= 0xF8 ? 0 : -1;
  }
}

// Calls take(bytes, size) for each whole short message of the event, in order. A real-time byte (0xF8..0xFF) is a
// message of its own where it stands, also inside another; a channel message without its status byte takes the
// last one's (running status), which a system message ends. Data before any status, a message cut short by the
// next status and a SysEx inside are skipped. MIDI thread: allocates nothing.
template <class Take> void SplitShortMessages(const uint8_t* bytes, size_t size, Take&& take)
{
  uint8_t msg[3] = {};
  int have = 0;  // bytes of msg filled, its status included
  int need = -1; // data bytes the message in msg takes; -1 while no status is in force
  for (size_t i = 0; i < size; i++)
  {
    const uint8_t b = bytes[i];
    if (b >= 0xF8)
    {
      take(&b, 1);
      continue;
    }
    if (b & 0x80)
    {
      msg[0] = b;
      have = 1;
      need = MidiDataBytes(b);
      if (need == 0) take(msg, 1);
      if (need <= 0) need = -1;
      continue;
    }
    if (need < 0) continue;
    msg[have++] = b;
    if (have < need + 1) continue;
    take(msg, size_t(have));
    have = 1;
    if (msg[0] >= 0xF0) need = -1;
  }
}

} // namespace iplugin
