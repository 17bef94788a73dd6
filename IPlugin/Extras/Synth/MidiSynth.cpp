// MidiSynth: sub-block scheduling, basic and MPE message conversion, RPN handling and MPE zones.
#include "IPlugin/Extras/Synth/MidiSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace iplugin
{

namespace
{

constexpr int kMaxQueueBlockSize = 1 << 16; // samples; far above any block the engine asks for
constexpr int kAllSoundOffController = 120;
constexpr int kResetControllersController = 121;
constexpr int kAllNotesOffController = 123;
constexpr int kLastModeController = 127; // 124..127: omni off, omni on, mono, poly

// All notes off, and the mode messages, which end every note as it does: the instrument keeps its own mode.
bool EndsAllNotes(int controller)
{
  return controller >= kAllNotesOffController && controller <= kLastModeController;
}
constexpr uint8_t kNullRPN = 127; // RPN 127/127: no parameter selected

// Every data byte is read through this: a byte with its top bit set must not index a table or mean "any key".
inline uint8_t DataByte(uint8_t b)
{
  return b & 0x7F;
}

bool IsChannelExpression(const VoiceInputEvent& e)
{
  return e.mAction == kActionPitchBend || e.mAction == kActionPressure || e.mAction == kActionTimbre;
}

float& ExpressionOf(MidiSynth::ChannelState& s, int action)
{
  return action == kActionPitchBend ? s.mPitchBend : action == kActionPressure ? s.mPressure : s.mTimbre;
}

// Every channel back to the instrument's bend range; a range a sequencer set by RPN 0 is forgotten.
void ResetChannelBendRanges(MidiSynth::ChannelState (&states)[16], int range)
{
  for (MidiSynth::ChannelState& s : states)
  {
    s.mPitchBendRange = uint8_t(range);
    s.mRangeFromRPN = false;
  }
}

// The MPE zone a channel's messages address: 1 for a member of the upper zone, else 0.
uint8_t ZoneOfChannel(int c, int upperZoneSize)
{
  return c > 15 - upperZoneSize && c < 15 ? 1 : 0;
}

} // namespace

void MidiSynth::QueueDiagnostic(const char* format, ...)
{
  const uint32_t w = mDiagnosticsWritten.load(std::memory_order_relaxed);
  if (w - mDiagnosticsRead.load(std::memory_order_acquire) >= uint32_t(kDiagnosticLines))
  {
    mDroppedDiagnostics.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  va_list args;
  va_start(args, format);
  std::vsnprintf(mDiagnostics[w % kDiagnosticLines], kDiagnosticChars, format, args);
  va_end(args);
  mDiagnosticsWritten.store(w + 1, std::memory_order_release);
}

void MidiSynth::PrintDiagnostics()
{
  const uint32_t end = mDiagnosticsWritten.load(std::memory_order_acquire);
  uint32_t r = mDiagnosticsRead.load(std::memory_order_relaxed);
  if (r == end) return;
  for (; r != end; ++r)
  {
    std::fputs(mDiagnostics[r % kDiagnosticLines], stdout);
    mDiagnosticsRead.store(r + 1, std::memory_order_release);
  }
  std::fflush(stdout);
}

bool IsRPNMessage(const IMidiMsg& msg)
{
  if (msg.StatusKind() != IMidiMsg::kControlChange) return false;
  const int cc = DataByte(msg.mData1);
  return cc == 6 || cc == 38 || cc == 100 || cc == 101;
}

MidiSynth::MidiSynth(VoiceAllocator::EPolyMode mode, int blockSize) : mBlockSize(std::max(blockSize, 1))
{
  mVoiceAllocator.SetPolyMode(mode);
  mVoiceAllocator.SetSampleRate(mSampleRate);
  for (int i = 0; i < 128; i++) mVelocityLUT[i] = mPressureLUT[i] = float(i) / 127.f;
}

MidiSynth::~MidiSynth() = default;

void MidiSynth::AddMidiMsgToQueue(const IMidiMsg& msg)
{
  IMidiMsg m = msg;
  if (m.mOffset < 0) m.mOffset = 0;
  mMidiQueue.Add(m);
}

bool MidiSynth::ProcessBlock(double** inputs, double** outputs, int nInputs, int nOutputs, int nFrames)
{
  if (mMidiQueue.Empty() && !mVoicesAreActive) return true;
  if (nFrames < 0) nFrames = 0;

  for (int start = 0; start < nFrames;)
  {
    const int n = std::min(nFrames - start, int(mBlockSize));
    const int end = start + n;
    // A message at exactly the end of a sub-block is applied in it, at offset n.
    while (!mMidiQueue.Empty() && mMidiQueue.Peek().mOffset <= end)
    {
      IMidiMsg msg = mMidiQueue.Peek();
      mMidiQueue.Remove();
      if (IsRPNMessage(msg))
      {
        HandleRPN(msg);
        continue;
      }
      msg.mOffset -= start;
      if (msg.StatusKind() == IMidiMsg::kControlChange && DataByte(msg.mData1) == kResetControllersController)
      {
        ResetControllers(msg);
        continue;
      }
      const VoiceInputEvent e = MidiMessageToEvent(msg);
      if (e.mAction != kActionNone) mVoiceAllocator.AddEvent(e);
    }
    mVoiceAllocator.ProcessEvents(n, mSampleTime);
    // The sub-blocks after this one that bring no message change nothing between their renders but the control
    // ramps: the render threads take them with this one, which saves a hand-over per sub-block.
    const int span = QuietSpan(start, n, nFrames);
    if (span > n && mVoiceAllocator.ProcessVoiceSpan(inputs, outputs, nInputs, nOutputs, start, span, n))
    {
      mSampleTime += span;
      start += span;
      continue;
    }
    mVoiceAllocator.ProcessVoices(inputs, outputs, nInputs, nOutputs, start, n);
    mSampleTime += n;
    start = end;
  }

  mVoicesAreActive = AnyVoiceWorking();

  mMidiQueue.Flush(nFrames);
  return false;
}

bool MidiSynth::CanRenderBodies(int bodyFrames, int bodies) const
{
  if (!mVoicesAreActive || bodyFrames <= 0 || bodies < 2 || BlocksBeforeNextMessage(bodyFrames) < bodies) return false;
  return mVoiceAllocator.CanSpanBodies(bodyFrames * bodies, std::min(bodyFrames, int(mBlockSize)));
}

int MidiSynth::BlocksBeforeNextMessage(int bodyFrames) const
{
  if (mMidiQueue.Empty() || bodyFrames <= 0) return std::numeric_limits<int>::max();
  // ProcessBlock takes the messages from the front as they fall due, each with any at or before the end of its
  // sub-block: a message at offset o is taken by the block that holds sample o - 1 (the first block, for 0).
  const int offset = mMidiQueue.Peek().mOffset;
  return offset <= 0 ? 0 : (offset - 1) / bodyFrames;
}

void MidiSynth::ProcessBodies(double** outputs, int nOutputs, int bodyFrames, int bodies)
{
  const int total = bodyFrames * bodies;
  const int first = std::min(bodyFrames, int(mBlockSize));
  mVoiceAllocator.ProcessEvents(first, mSampleTime);
  if (!mVoiceAllocator.ProcessVoiceSpan(nullptr, outputs, 0, nOutputs, 0, total, mBlockSize, bodyFrames))
  {
    // Not as promised: the same sub-blocks one by one (the voices keep their groups only as far as they did).
    mVoiceAllocator.ProcessVoices(nullptr, outputs, 0, nOutputs, 0, first);
    for (int at = first; at < total;)
    {
      const int n = std::min(int(mBlockSize), (at / bodyFrames + 1) * bodyFrames - at);
      mVoiceAllocator.ProcessEvents(n, mSampleTime + at);
      mVoiceAllocator.ProcessVoices(nullptr, outputs, 0, nOutputs, at, n);
      at += n;
    }
  }
  mSampleTime += total;
  mVoicesAreActive = AnyVoiceWorking();
  mMidiQueue.Flush(total);
}

bool MidiSynth::AnyVoiceWorking() const
{
  for (int i = 0; i < mVoiceAllocator.GetNVoices(); i++)
    if (mVoiceAllocator.GetVoice(i)->GetSounding()) return true;
  return !mVoiceAllocator.AllRampsAtRest();
}

int MidiSynth::QuietSpan(int start, int n, int nFrames) const
{
  int end = start + n;
  while (end < nFrames)
  {
    const int next = std::min(nFrames - end, int(mBlockSize));
    // A message is applied in the sub-block that ends at or after its offset.
    if (!mMidiQueue.Empty() && mMidiQueue.Peek().mOffset <= end + next) break;
    end += next;
  }
  return end - start;
}

void MidiSynth::SetSampleRateAndBlockSize(double sampleRate, int blockSize)
{
  mSampleTime = 0;
  mVoiceAllocator.Clear();
  if (std::isfinite(sampleRate) && sampleRate > 0.0) mSampleRate = sampleRate;
  blockSize = std::clamp(blockSize, 1, kMaxQueueBlockSize);
  mMidiQueue.Resize(blockSize);
  mVoiceAllocator.SetSampleRate(mSampleRate);
  mVoiceAllocator.CalcGlideTimesInSamples();
  for (int i = 0; i < mVoiceAllocator.GetNVoices(); i++)
    mVoiceAllocator.GetVoice(i)->SetSampleRateAndBlockSize(mSampleRate, blockSize);
}

void MidiSynth::SetPitchBendRange(int semitones)
{
  mPitchBendRange = std::clamp(semitones, 0, kMaxPitchBendRange);
  if (!mMPEMode) ResetChannelBendRanges(mChannelStates, mPitchBendRange);
}

void MidiSynth::ZoneRange(int c, int& first, int& last) const
{
  const int lo = mLowerZoneSize, hi = mUpperZoneSize;
  if (16 - hi <= c && c <= 14)
    first = 16 - hi, last = 14;
  else if (c >= 1 && c < lo)
    first = 1, last = lo - 1;
  else
    first = last = c;
}

void MidiSynth::SetZoneRangePitchBendRange(int channel, int semitones)
{
  int first, last;
  ZoneRange(channel, first, last);
  for (int c = first; c <= last; c++) mChannelStates[c].mPitchBendRange = uint8_t(semitones);
}

void MidiSynth::SetChannelPitchBendRange(int channel, int semitones)
{
  if (channel < 0 || channel > 15) return;
  SetZoneRangePitchBendRange(channel, std::clamp(semitones, 0, kMaxPitchBendRange));
}

void MidiSynth::SetMPEZones(int channel, int memberChannels)
{
  if (channel != mLowerZoneMasterChannel && channel != mUpperZoneMasterChannel) return;
  const int n = memberChannels <= 0 ? 0 : std::min(memberChannels, 15) + 1;
  const bool lower = channel == mLowerZoneMasterChannel;
  if (lower)
  {
    mLowerZoneSize = n;
    mUpperZoneSize = std::min(16 - n, std::max(int(mUpperZoneSize), 0));
  }
  else
  {
    mUpperZoneSize = n;
    mLowerZoneSize = std::min(16 - n, std::max(int(mLowerZoneSize), 0));
  }

  if (mLowerZoneSize != 0 || mUpperZoneSize != 0)
  {
    mMPEMode = true;
    mChannelStates[channel].mPitchBendRange = 2;
    SetZoneRangePitchBendRange(lower ? 1 : 14, 48);
  }
  else
  {
    mMPEMode = false;
    ResetChannelBendRanges(mChannelStates, mPitchBendRange);
    mMasterBendWheel[0] = mMasterBendWheel[1] = 0.f; // a later zone starts centred
  }

  QueueDiagnostic("MPE mode: %s\n", mMPEMode ? "ON" : "OFF");
  QueueDiagnostic("MPE channels: \n    lo: %d hi %d\n", int(mLowerZoneSize), int(mUpperZoneSize));
}

void MidiSynth::HandleRPN(IMidiMsg msg)
{
  const int c = msg.Channel();
  const uint8_t v = DataByte(msg.mData2);
  ChannelState& s = mChannelStates[c];
  switch (DataByte(msg.mData1))
  {
  case 101:
    s.mRPNMSB = v;
    s.mDataMSB = s.mDataLSB = ChannelState::kNoDataLSB;
    break;
  case 100:
    s.mRPNLSB = v;
    s.mDataMSB = s.mDataLSB = ChannelState::kNoDataLSB;
    break;
  case 38:
    s.mDataLSB = v;
    break;
  case 6:
  {
    s.mDataMSB = v;
    const int param = s.mRPNMSB * 128 + s.mRPNLSB;
    const int value = s.mDataLSB == ChannelState::kNoDataLSB ? v : v * 128 + s.mDataLSB;
    QueueDiagnostic("RPN received: channel %d, param %d, value %d\n", c, param, value);
    // Both RPNs used here carry their amount in the data-entry MSB (semitones, member channels); a fine part in
    // the LSB must not turn 2 semitones into 96, nor "no members" into an MPE zone.
    if (param == 6 && (c == mLowerZoneMasterChannel || c == mUpperZoneMasterChannel))
      SetMPEZones(c, v);
    else if (param == 0)
    {
      SetZoneRangePitchBendRange(c, std::min(int(v), kMaxPitchBendRange));
      if (!mMPEMode) s.mRangeFromRPN = true;
    }
    break;
  }
  default:
    break;
  }
}

void MidiSynth::ResetControllers(const IMidiMsg& msg)
{
  const int c = msg.Channel();
  ChannelState& s = mChannelStates[c];
  s.mRPNMSB = s.mRPNLSB = kNullRPN;
  s.mDataMSB = s.mDataLSB = ChannelState::kNoDataLSB;
  s.mPitchBend = s.mPressure = 0.f;
  if (mMPEMode && IsMasterChannel(c)) mMasterBendWheel[c == mLowerZoneMasterChannel ? 0 : 1] = 0.f;

  VoiceInputEvent e;
  e.mOffset = msg.mOffset;
  e.mAddress.mChannel = uint8_t(c);
  e.mAddress.mZone = mMPEMode ? ZoneOfChannel(c, mUpperZoneSize) : 0;
  // The pedal is the instrument's, as controller 64 is: it goes up whichever channel asks.
  for (const int action : {kActionPitchBend, kActionPressure, kActionSustain})
  {
    e.mAction = action;
    mVoiceAllocator.AddEvent(e);
  }
}

VoiceInputEvent MidiSynth::MidiMessageToEvent(const IMidiMsg& msg)
{
  return mMPEMode ? MidiMessageToEventMPE(msg) : MidiMessageToEventBasic(msg);
}

VoiceInputEvent MidiSynth::MidiMessageToEventBasic(const IMidiMsg& msg)
{
  VoiceInputEvent e;
  const int c = msg.Channel();
  const uint8_t d1 = DataByte(msg.mData1), d2 = DataByte(msg.mData2);
  e.mOffset = msg.mOffset;
  e.mAddress.mChannel = uint8_t(c);
  e.mAddress.mKey = msg.NoteNumber() >= 0 ? d1 : VoiceAddress::kAny;
  switch (msg.StatusKind())
  {
  case IMidiMsg::kNoteOff:
    e.mAction = kActionNoteOff;
    e.mValue = mVelocityLUT[d2];
    break;
  case IMidiMsg::kNoteOn:
    e.mAction = d2 == 0 ? kActionNoteOff : kActionNoteOn;
    e.mValue = mVelocityLUT[d2];
    break;
  case IMidiMsg::kPolyAftertouch:
    e.mAction = kActionPressure;
    e.mValue = mPressureLUT[d2];
    break;
  case IMidiMsg::kControlChange:
    e.mControl = d1;
    e.mValue = float(d2) / 127.f;
    if (d1 == 64)
      e.mAction = kActionSustain;
    else if (d1 == 74)
      e.mAction = kActionTimbre;
    else if (EndsAllNotes(d1))
    {
      // Every note held or sustained goes into its release.
      e.mAction = kActionNoteOff;
      e.mAddress.mFlags = VoiceAddress::kFlagZoneOnly;
    }
    else if (d1 == kAllSoundOffController)
    {
      // A panic button: silence now, releases and all.
      e.mAction = kActionSoundOff;
      e.mAddress.mFlags = VoiceAddress::kFlagZoneOnly;
    }
    else
      e.mAction = kActionController;
    break;
  case IMidiMsg::kProgramChange:
    e.mAction = kActionProgramChange;
    e.mControl = d1;
    break;
  case IMidiMsg::kChannelAftertouch:
    e.mAction = kActionPressure;
    e.mValue = mPressureLUT[d1];
    break;
  case IMidiMsg::kPitchWheel:
    e.mAction = kActionPitchBend;
    e.mValue = float((d1 + 128 * d2) - 8192) * (1.f / 8192.f) * float(mChannelStates[c].mPitchBendRange) / 12.f;
    break;
  default:
    break;
  }
  return e;
}

bool MidiSynth::IsMasterChannel(int c) const
{
  // A zone of 15 members takes the other zone's master channel as its last member.
  if (c == mLowerZoneMasterChannel) return mUpperZoneSize < 16;
  if (c == mUpperZoneMasterChannel) return mLowerZoneSize < 16;
  return false;
}

VoiceInputEvent MidiSynth::MidiMessageToEventMPE(const IMidiMsg& msg)
{
  VoiceInputEvent e = MidiMessageToEventBasic(msg);
  const int c = msg.Channel();
  const uint8_t zone = ZoneOfChannel(c, mUpperZoneSize);
  e.mAddress.mZone = zone;

  switch (msg.StatusKind())
  {
  case IMidiMsg::kPolyAftertouch:
    e.mAction = kActionNone;
    break;
  case IMidiMsg::kControlChange:
    if (e.mAction == kActionSustain) e.mAction = kActionController;
    break;
  case IMidiMsg::kProgramChange:
    if (!IsMasterChannel(c)) e.mAction = kActionNone;
    break;
  default:
    break;
  }

  if (IsChannelExpression(e))
  {
    if (IsMasterChannel(c))
    {
      ExpressionOf(mChannelStates[c], e.mAction) = e.mValue;
      // The master's bend is the zone's wheel: every voice of the zone reads it (BendOctaves).
      if (e.mAction == kActionPitchBend)
        mMasterBendWheel[c == mLowerZoneMasterChannel ? 0 : 1] =
            float((DataByte(msg.mData1) + 128 * DataByte(msg.mData2)) - 8192) * (1.f / 8192.f);
      e.mAction = kActionNone;
    }
    else if (e.mAction == kActionPitchBend)
      mChannelStates[c].mPitchBend = e.mValue; // the member's own bend; the master's is added by the voice
    else
    {
      const int master = zone ? mUpperZoneMasterChannel : mLowerZoneMasterChannel;
      const float sum = e.mValue + ExpressionOf(mChannelStates[master], e.mAction);
      ExpressionOf(mChannelStates[c], e.mAction) = sum;
      e.mValue = sum;
    }
  }
  return e;
}

} // namespace iplugin
