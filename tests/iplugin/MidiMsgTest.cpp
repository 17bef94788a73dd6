// Tests of what the MIDI message accessors read from the three bytes, and of the queued SysEx record.
#include "IPlugin/Core/IMidiMsg.h"

#include <gtest/gtest.h>

#include <cstring>

using iplugin::IMidiMsg;
using iplugin::ISysEx;
using iplugin::SysExData;

namespace
{

// A negative expected value means the accessor does not apply to that kind of message: a note-on
// has no program, so ProgramNumber() must answer -1. PitchBend() is the exception, because -1.0 is
// a real bend; other kinds answer 0.0, the same as a centred wheel.
TEST(MidiMsg, AccessorsByKind)
{
  struct Case
  {
    uint8_t status, data1, data2;
    IMidiMsg::EStatusMsg kind;
    int channel, note, velocity, polyPressure;
    double controlValue;
    int program, channelPressure;
    double bend;
  };
  // The channel is the low nibble of the status, even for a system message: 0xAF gives 15 and 0xF8
  // gives 8. The wheel joins two 7-bit bytes, low one first, around the centre 8192: 127 and 127
  // make 16383, so the bend is 8191/8192 and never quite 1.0, while 0 and 0 give exactly -1.0.
  const Case cases[] = {
      // note on, velocity 0 stays a note on
      {0x93, 60, 0, IMidiMsg::kNoteOn, 3, 60, 0, -1, -1.0, -1, -1, 0.0},
      {0x80, 61, 40, IMidiMsg::kNoteOff, 0, 61, 40, -1, -1.0, -1, -1, 0.0},
      {0xAF, 62, 90, IMidiMsg::kPolyAftertouch, 15, 62, -1, 90, -1.0, -1, -1, 0.0},
      {0xB0, 1, 127, IMidiMsg::kControlChange, 0, -1, -1, -1, 1.0, -1, -1, 0.0},
      {0xB2, 7, 0, IMidiMsg::kControlChange, 2, -1, -1, -1, 0.0, -1, -1, 0.0},
      {0xC4, 17, 0, IMidiMsg::kProgramChange, 4, -1, -1, -1, -1.0, 17, -1, 0.0},
      {0xD5, 100, 0, IMidiMsg::kChannelAftertouch, 5, -1, -1, -1, -1.0, -1, 100, 0.0},
      {0xE0, 0, 64, IMidiMsg::kPitchWheel, 0, -1, -1, -1, -1.0, -1, -1, 0.0},
      {0xE1, 0, 0, IMidiMsg::kPitchWheel, 1, -1, -1, -1, -1.0, -1, -1, -1.0},
      {0xE1, 127, 127, IMidiMsg::kPitchWheel, 1, -1, -1, -1, -1.0, -1, -1, 8191.0 / 8192.0},
      // a system message and a data byte
      {0xF8, 60, 64, IMidiMsg::kNone, 8, -1, -1, -1, -1.0, -1, -1, 0.0},
      {0x7F, 60, 64, IMidiMsg::kNone, 15, -1, -1, -1, -1.0, -1, -1, 0.0},
  };
  for (const Case& c : cases)
  {
    // The cast makes the stream print a number; a uint8_t would come out as a character.
    SCOPED_TRACE(testing::Message() << "status 0x" << std::hex << (int)c.status);
    const IMidiMsg msg(0, c.status, c.data1, c.data2);
    EXPECT_EQ(msg.StatusKind(), c.kind);
    EXPECT_EQ(msg.Channel(), c.channel);
    EXPECT_EQ(msg.NoteNumber(), c.note);
    EXPECT_EQ(msg.Velocity(), c.velocity);
    EXPECT_EQ(msg.PolyPressure(), c.polyPressure);
    // Compared with data1 in every row, notes included: ControlNumber() does not look at the kind,
    // so a caller has to check StatusKind() first.
    EXPECT_EQ(msg.ControlNumber(), c.data1);
    EXPECT_DOUBLE_EQ(msg.ControlValue(), c.controlValue);
    EXPECT_EQ(msg.ProgramNumber(), c.program);
    EXPECT_EQ(msg.ChannelPressure(), c.channelPressure);
    EXPECT_DOUBLE_EQ(msg.PitchBend(), c.bend);
  }
  EXPECT_EQ(sizeof(IMidiMsg), 8u);
}

TEST(SysExData, CopiesTheViewAndZeroesTheRest)
{
  const uint8_t bytes[6] = {0xF0, 0x43, 0x00, 0x09, 0x20, 0xF7};
  const SysExData data(ISysEx(12, bytes, 6));
  EXPECT_EQ(data.mOffset, 12);
  ASSERT_EQ(data.mSize, 6);
  EXPECT_EQ(memcmp(data.mData, bytes, 6), 0);
  // ASSERT stops at the first stray byte instead of reporting each one in the rest of the record.
  for (int i = 6; i < SysExData::kMaxBytes; ++i) ASSERT_EQ(data.mData[i], 0);

  const ISysEx view = data.View();
  EXPECT_EQ(view.mOffset, 12);
  EXPECT_EQ(view.mSize, 6);
  // The view points into the record and holds no copy, so it must not outlive it.
  EXPECT_EQ(view.mData, data.mData);
}

TEST(SysExData, SizesOutsideTheRecordAreCut)
{
  // A view claiming more bytes than a record holds must not overrun it (or make its own view claim them).
  static uint8_t big[SysExData::kMaxBytes + 100];
  memset(big, 0x5A, sizeof(big));
  struct Case
  {
    const uint8_t* bytes;
    int32_t size;
    int32_t expectedSize;
    uint8_t expectedFirst;
  };
  // Too large a size is cut to the capacity and a negative one becomes 0. A null pointer keeps its
  // size of 20, but the bytes read as zeros.
  for (const Case& c : {Case{big, SysExData::kMaxBytes + 100, SysExData::kMaxBytes, 0x5A}, Case{big, -4, 0, 0},
                        Case{nullptr, 20, 20, 0}})
  {
    const SysExData data(ISysEx(0, c.bytes, c.size));
    EXPECT_EQ(data.mSize, c.expectedSize);
    EXPECT_EQ(data.mData[0], c.expectedFirst);
    EXPECT_EQ(data.mData[SysExData::kMaxBytes - 1], c.expectedFirst);
  }
}

} // namespace
