// A device event that holds several short messages is read as a MIDI byte stream: running status, real-time
// bytes between and inside messages, bytes of a message cut short.
#include "IPlugin/APP/AppMidiBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> Split(const Bytes& event)
{
  std::vector<Bytes> messages;
  iplugin::SplitShortMessages(event.data(), event.size(),
                              [&](const uint8_t* m, size_t n) { messages.emplace_back(m, m + n); });
  return messages;
}

TEST(MidiBytes, AnEventOfSeveralMessagesSplitsAsAByteStreamReads)
{
  struct Case
  {
    const char* name;
    Bytes event;
    std::vector<Bytes> messages;
  } cases[] = {
      {"two note-ons, running status", {0x90, 69, 100, 72, 100}, {{0x90, 69, 100}, {0x90, 72, 100}}},
      {"clock inside a note-on", {0x90, 0xF8, 72, 100}, {{0xF8}, {0x90, 72, 100}}},
      {"active sensing between data bytes", {0x90, 72, 0xFE, 100}, {{0xFE}, {0x90, 72, 100}}},
      {"one-byte data, running status", {0xC0, 5, 6, 0xD0, 64}, {{0xC0, 5}, {0xC0, 6}, {0xD0, 64}}},
      {"data before any status", {69, 100, 0x90, 72, 100}, {{0x90, 72, 100}}},
      {"a message cut short by the next", {0x90, 69, 0xB0, 7, 100}, {{0xB0, 7, 100}}},
      {"system common ends running status", {0xF2, 1, 2, 3, 4}, {{0xF2, 1, 2}}},
      {"note-off, sensing, note-off", {0x80, 60, 64, 0xFE, 62, 64}, {{0x80, 60, 64}, {0xFE}, {0x80, 62, 64}}},
      {"a SysEx inside is skipped", {0x90, 60, 1, 0xF0, 0x43, 0x10, 0xF7, 0x90, 62, 1}, {{0x90, 60, 1}, {0x90, 62, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.event), c.messages) << c.name;
}

} // namespace
