// IMidiMsg, ISysEx and SysExData: the MIDI and system-exclusive records handed between threads.
#pragma once

#include <cstdint>

namespace iplugin
{

// One short MIDI message, 8 bytes, copied by value through every queue. The accessors read the three bytes;
// none of them changes the message. Messages from the device and from the editor carry offset 0.
struct IMidiMsg
{
  // The kind of a channel message: the high four bits of its status byte. System messages (0xF0..0xFF) and
  // data bytes (below 0x80) have kind kNone.
  enum EStatusMsg
  {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14,
  };

  int32_t mOffset = 0; // sample offset within the current block
  uint8_t mStatus = 0; // kind in the high four bits, channel in the low four
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;
  // Set on a message the host makes itself (the pedal lifted and the notes let go when a keyboard goes away),
  // never on one a player sent: it plays like any other, but nothing learns a controller from it.
  bool mHostMade = false;

  IMidiMsg() = default;
  IMidiMsg(int32_t offset, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0)
      : mOffset(offset), mStatus(status), mData1(data1), mData2(data2)
  {
  }

  EStatusMsg StatusKind() const;
  int Channel() const { return mStatus & 0x0F; }

  // -1 when the message is not of a kind that carries the value. A note on with velocity 0 stays a note on:
  // the consumers decide to treat it as a note off.
  int NoteNumber() const;
  int Velocity() const;
  int PolyPressure() const;
  int ControlNumber() const { return mData1; }
  double ControlValue() const; // 0..1 for a control change, else -1
  int ProgramNumber() const;
  int ChannelPressure() const;
  double PitchBend() const; // -1 .. 8191/8192 for a pitch bend, else 0
};

// A view of one system-exclusive message; the bytes are not owned.
struct ISysEx
{
  int32_t mOffset = 0;
  int32_t mSize = 0;
  const uint8_t* mData = nullptr;

  ISysEx() = default;
  ISysEx(int32_t offset, const uint8_t* data, int32_t size) : mOffset(offset), mSize(size), mData(data) {}
};

// The queued, owning form of a system-exclusive message: copied whole through its queues, so it allocates
// nothing. Longer messages are never queued.
struct SysExData
{
  static constexpr int kMaxBytes = 512;

  int32_t mOffset = 0;
  int32_t mSize = 0;
  uint8_t mData[kMaxBytes] = {};

  SysExData() = default;
  // Copies the view's bytes and zeroes the rest. A size outside 0..512 is cut to that range, so a bad view can
  // neither overrun the record nor make a later view of it claim more bytes than it holds.
  explicit SysExData(const ISysEx& msg);

  // Valid while this record lives.
  ISysEx View() const { return ISysEx(mOffset, mData, mSize); }
};

} // namespace iplugin
