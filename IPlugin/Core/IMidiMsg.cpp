// IMidiMsg accessors and the copy of a system-exclusive view into its queued record.
#include "IPlugin/Core/IMidiMsg.h"

#include <cstring>

namespace iplugin
{

IMidiMsg::EStatusMsg IMidiMsg::StatusKind() const
{
  // Inside these bounds the shift gives 8 to 14, each a named kind: 0x95 gives 9, kNoteOn.
  if (mStatus < 0x80 || mStatus >= 0xF0) return kNone;
  return static_cast<EStatusMsg>(mStatus >> 4);
}

int IMidiMsg::NoteNumber() const
{
  return mStatus >= 0x80 && mStatus <= 0xAF ? mData1 : -1;
}

int IMidiMsg::Velocity() const
{
  // Stops at 0x9F, unlike NoteNumber, because polyphonic aftertouch carries pressure in its second
  // data byte.
  return mStatus >= 0x80 && mStatus <= 0x9F ? mData2 : -1;
}

int IMidiMsg::PolyPressure() const
{
  return StatusKind() == kPolyAftertouch ? mData2 : -1;
}

double IMidiMsg::ControlValue() const
{
  return StatusKind() == kControlChange ? mData2 / 127.0 : -1.0;
}

int IMidiMsg::ProgramNumber() const
{
  return StatusKind() == kProgramChange ? mData1 : -1;
}

int IMidiMsg::ChannelPressure() const
{
  return StatusKind() == kChannelAftertouch ? mData1 : -1;
}

double IMidiMsg::PitchBend() const
{
  if (StatusKind() != kPitchWheel) return 0.0;
  // The second data byte holds the high seven bits: 64 and 0 give 8192, so 0.0.
  return (mData2 * 128 + mData1 - 8192) / 8192.0;
}

SysExData::SysExData(const ISysEx& msg) : mOffset(msg.mOffset)
{
  mSize = msg.mSize < 0 ? 0 : (msg.mSize > kMaxBytes ? kMaxBytes : msg.mSize);
  // A null view with a positive size keeps that size over zeroed bytes.
  if (msg.mData && mSize > 0) memcpy(mData, msg.mData, (size_t)mSize);
}

} // namespace iplugin
