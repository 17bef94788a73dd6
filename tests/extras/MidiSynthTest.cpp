// MIDI front end: sub-block scheduling, message conversion, RPN bend ranges, MPE zones and hostile bytes.
#include "StubVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace synthtest;

namespace
{

// What reached standard output once the queued diagnostic lines are printed, as the instrument's idle tick does.
std::string Captured(MidiSynth& synth)
{
  synth.PrintDiagnostics();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

void SendRPN(Rig& r, int ch, int param, int msb, int lsb = -1)
{
  r.Send(CC(101, param >> 7, 0, ch));
  r.Send(CC(100, param & 0x7F, 0, ch));
  if (lsb >= 0) r.Send(CC(38, lsb, 0, ch));
  r.Send(CC(6, msb, 0, ch));
}

} // namespace

TEST(MidiSynth, AppliesMessagesAtSubBlockOffsetsAndKeepsLaterOnesQueued)
{
  // A 64-frame host block at 2x: two calls of 64 oversampled frames, each in two sub-blocks of 32.
  Rig r(2);
  EXPECT_TRUE(r.Run(64)); // nothing queued, nothing busy: no sub-block runs and the clock stands
  EXPECT_EQ(r.synth.GetSampleTime(), 0);

  r.Send(NoteOn(60, 100, 32));  // end of the first sub-block: applied in it, at offset 32
  r.Send(NoteOn(62, 100, 100)); // next call, second sub-block, offset 4
  EXPECT_FALSE(r.Run(64));
  EXPECT_EQ(r.synth.GetQueuedMessageCount(), 1);
  EXPECT_EQ(r.Calls(), "T0");
  auto p = r.Of('P');
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].start, 0);
  EXPECT_EQ(p[1].start, 32);
  EXPECT_EQ(p[0].ramps[SynthVoice::kVoiceControlGate].mTransitionStart, 32);
  EXPECT_EQ(r.V(0).GetLastTriggerTime(), 0);

  r.log.clear();
  r.Run(64);
  EXPECT_EQ(r.Calls(), "T1");
  EXPECT_EQ(r.V(1).GetLastTriggerTime(), 64 + 32);
  p = r.Of('P');
  ASSERT_EQ(p.size(), 3u); // voice 0 twice, voice 1 from its sub-block on
  EXPECT_EQ(p[2].voice, 1);
  EXPECT_EQ(p[2].start, 32);
  EXPECT_EQ(p[2].ramps[SynthVoice::kVoiceControlGate].mTransitionStart, 4);
  EXPECT_EQ(r.left[0], 1.0);
  EXPECT_EQ(r.left[40], 2.0);

  // A block that is not a multiple of the sub-block ends in a short one.
  r.log.clear();
  r.Run(40);
  p = r.Of('P');
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[3].start, 32);
  EXPECT_EQ(p[3].frames, 8);
  EXPECT_EQ(r.synth.GetSampleTime(), 128 + 40);
}

// Once no voice sounds and every control ramp has settled, a block has nothing to do and runs no sub-block; a
// voice that only stays busy so that it takes no note does not keep the blocks running, and a wheel moved while
// nothing sounds glides to its end before the blocks rest.
TEST(MidiSynth, RestsOnceNothingSoundsAndTheRampsSettle)
{
  constexpr int kBend = SynthVoice::kVoiceControlPitchBend;
  Rig r(2);
  r.V(1).Reserve();
  r.Send(NoteOn(60, 100));
  r.Send(NoteOff(60, 40));
  r.Run(64);
  EXPECT_EQ(r.Calls(), "T0 R0");
  r.V(0).Finish(); // its tail has ended
  r.Run(32 * 16);  // the gate's ramp settles
  r.log.clear();
  EXPECT_TRUE(r.Run(64));
  EXPECT_TRUE(r.Of('P').empty());

  // The wheel moves in the silence: voice 0 follows the channel and glides 10 ms (480 samples).
  r.Send(Bend(16383));
  EXPECT_FALSE(r.Run(32));
  int blocks = 0;
  while (!r.Run(32) && ++blocks < 100)
  {
  }
  EXPECT_GE(blocks, 13);
  EXPECT_LT(blocks, 100);
  const ControlRamp& bend = r.V(0).GetInput(kBend);
  EXPECT_EQ(bend.mEndValue, 16383.0 / 8192 - 1);
  EXPECT_EQ(bend.mStartValue, bend.mEndValue);
}

TEST(MidiSynth, QueueKeepsOffsetOrderGrowsAndClampsNegativeOffsets)
{
  Rig r(4);
  r.Send(NoteOn(64, 100, 10));
  r.Send(NoteOn(60, 100, 5));
  r.Send(NoteOn(62, 100, 5)); // same offset as 60: after it
  r.Send(NoteOn(59, 100, -7));
  for (int i = 0; i < 600; i++) r.Send(CC(1, i & 0x7F, 20)); // past the 512 messages the queue starts with
  r.Run(32);
  EXPECT_EQ(r.V(0).GetKey(), 59);
  EXPECT_EQ(r.V(1).GetKey(), 60);
  EXPECT_EQ(r.V(2).GetKey(), 62);
  EXPECT_EQ(r.V(3).GetKey(), 64);
  EXPECT_EQ(r.Of('C').size(), 4u * 600); // every controller reaches the four voices on channel 0
  EXPECT_EQ(r.synth.GetQueuedMessageCount(), 0);
}

TEST(MidiSynth, ConvertsMessagesAndMasksDataBytes)
{
  MidiSynth s(VoiceAllocator::kPolyModePoly, 32);
  struct Case
  {
    IMidiMsg msg;
    int action;
    int key;
    float value;
    int control = 0;
    int flags = 0;
  };
  const float kFullBend = 8191.f / 8192.f; // range 12: one octave
  const Case cases[] = {
      {NoteOn(60, 127, 7), kActionNoteOn, 60, 1.f},
      {NoteOn(60, 0), kActionNoteOff, 60, 0.f},
      {NoteOff(61), kActionNoteOff, 61, 0.f},
      {{0, 0xA0, 60, 127}, kActionPressure, 60, 1.f},
      {{0, 0xD0, 127, 0}, kActionPressure, 255, 1.f},
      {CC(64, 127), kActionSustain, 255, 1.f, 64},
      {CC(74, 0), kActionTimbre, 255, 0.f, 74},
      {CC(123, 0), kActionNoteOff, 255, 0.f, 123, VoiceAddress::kFlagZoneOnly},
      // The mode messages (omni off, omni on, mono, poly) end every note as all notes off does.
      {CC(124, 0), kActionNoteOff, 255, 0.f, 124, VoiceAddress::kFlagZoneOnly},
      {CC(125, 0), kActionNoteOff, 255, 0.f, 125, VoiceAddress::kFlagZoneOnly},
      {CC(126, 1), kActionNoteOff, 255, 1.f / 127.f, 126, VoiceAddress::kFlagZoneOnly},
      {CC(127, 0), kActionNoteOff, 255, 0.f, 127, VoiceAddress::kFlagZoneOnly},
      {CC(120, 0), kActionSoundOff, 255, 0.f, 120, VoiceAddress::kFlagZoneOnly},
      {CC(122, 0), kActionController, 255, 0.f, 122}, // local control: no keyboard of its own to cut off
      {CC(7, 127), kActionController, 255, 1.f, 7},
      {{0, 0xC0, 5, 0}, kActionProgramChange, 255, 0.f, 5},
      {Bend(16383), kActionPitchBend, 255, kFullBend},
      {Bend(0), kActionPitchBend, 255, -1.f},
      {Bend(8192), kActionPitchBend, 255, 0.f},
      // Data bytes with the top bit set count as their low seven bits.
      {{0, 0x90, 0xBC, 0xFF}, kActionNoteOn, 60, 1.f},
      {{0, 0x80, 0xFF, 0}, kActionNoteOff, 127, 0.f}, // key 127, not "any key"
      {{0, 0xA0, 0x85, 0xFF}, kActionPressure, 5, 1.f},
      {{0, 0xD0, 0xFF, 0}, kActionPressure, 255, 1.f},
      {{0, 0xE0, 0xFF, 0xFF}, kActionPitchBend, 255, kFullBend},
      // Data bytes where a status belongs (running status passed on unexpanded) and system messages: nothing.
      {{0, 0x3C, 0x40, 0}, kActionNone, 255, 0.f},
      {{0, 0xF8, 0, 0}, kActionNone, 255, 0.f},
      {{0, 0xF2, 0x7F, 0x7F}, kActionNone, 255, 0.f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "status " << int(c.msg.mStatus) << " " << int(c.msg.mData1));
    const VoiceInputEvent e = s.MidiMessageToEvent(c.msg);
    EXPECT_EQ(e.mAction, c.action);
    EXPECT_EQ(e.mAddress.mKey, c.key);
    EXPECT_EQ(e.mAddress.mZone, 0);
    EXPECT_EQ(e.mAddress.mFlags, c.flags);
    EXPECT_FLOAT_EQ(e.mValue, c.value);
    EXPECT_EQ(e.mOffset, c.msg.mOffset);
    if (c.control)
    {
      EXPECT_EQ(e.mControl, c.control);
    }
  }
}

TEST(MidiSynth, MalformedNoteOffReleasesOnlyItsOwnKey)
{
  Rig r(2);
  r.Send(NoteOn(60, 100));
  r.Send(NoteOn(127, 100));
  r.Send({0, 0x80, 0xFF, 0}); // key byte 255 is key 127
  r.Send({0, 0x40, 60, 0});   // a bare data byte: no note off of 60
  r.Run(32);
  EXPECT_EQ(r.Calls(), "T0 T1 R1");
}

TEST(MidiSynth, RPNSetsPitchBendRangeFromDataEntry)
{
  struct Case
  {
    const char* name;
    int param, msb, lsb;
    int expectedRange;
    const char* line;
  };
  const Case cases[] = {
      {"24 semitones", 0, 24, -1, 24, "RPN received: channel 3, param 0, value 24\n"},
      {"fine part ignored", 0, 3, 50, 3, "RPN received: channel 3, param 0, value 434\n"},
      {"clamped to 96", 0, 127, -1, 96, "RPN received: channel 3, param 0, value 127\n"},
      {"other RPN", 1, 5, -1, 12, "RPN received: channel 3, param 1, value 5\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Rig r(1);
    testing::internal::CaptureStdout();
    SendRPN(r, 3, c.param, c.msb, c.lsb);
    r.Send(Bend(16383, 1, 3));
    r.Send(NoteOn(60, 100, 2, 3));
    r.Run(32);
    EXPECT_EQ(Captured(r.synth), c.line);
    EXPECT_EQ(r.synth.GetChannelState(3).mPitchBendRange, c.expectedRange);
    EXPECT_EQ(r.synth.GetChannelState(2).mPitchBendRange, 12);
    EXPECT_TRUE(r.Calls("C").empty()); // RPN controllers are not passed on
    EXPECT_NEAR(r.V(0).Ramp(SynthVoice::kVoiceControlPitchBend), 8191.0 / 8192 * c.expectedRange / 12, 1e-5);
  }

  // The instrument's own range reaches every channel while MPE is off.
  MidiSynth s(VoiceAllocator::kPolyModePoly, 32);
  s.SetPitchBendRange(1);
  EXPECT_EQ(s.GetChannelState(9).mPitchBendRange, 1);
  const float wheel = s.MidiMessageToEvent(Bend(16383)).mValue;
  EXPECT_NEAR(PitchBendOctaves(wheel, false, 2, 7), 7.0 / 12 * 8191 / 8192, 1e-6);
  EXPECT_NEAR(PitchBendOctaves(-wheel, false, 2, 7), -2.0 / 12 * 8191 / 8192, 1e-6);
}

TEST(MidiSynth, MPEZonesSwitchModeAndRanges)
{
  Rig r(1);
  r.synth.SetPitchBendRange(1);
  testing::internal::CaptureStdout();
  SendRPN(r, 0, 6, 15);
  r.Run(32);
  EXPECT_EQ(Captured(r.synth),
            "RPN received: channel 0, param 6, value 15\nMPE mode: ON\nMPE channels: \n    lo: 16 hi 0\n");
  EXPECT_TRUE(r.synth.GetMPEMode());
  EXPECT_EQ(r.synth.GetLowerZoneSize(), 16);
  EXPECT_EQ(r.synth.GetChannelState(0).mPitchBendRange, 2);
  for (int c = 1; c < 16; c++) EXPECT_EQ(r.synth.GetChannelState(c).mPitchBendRange, 48) << c;

  testing::internal::CaptureStdout();
  SendRPN(r, 0, 6, 0, 5); // no members: off, whatever the fine part says
  r.Run(32);
  EXPECT_NE(Captured(r.synth).find("MPE mode: OFF\nMPE channels: \n    lo: 0 hi 0\n"), std::string::npos);
  EXPECT_FALSE(r.synth.GetMPEMode());
  for (int c = 0; c < 16; c++) EXPECT_EQ(r.synth.GetChannelState(c).mPitchBendRange, 1) << c;

  // Upper zone of three members: channels 12..14 carry zone 1, channel 15 is their master.
  testing::internal::CaptureStdout();
  SendRPN(r, 15, 6, 3);
  r.Run(32);
  Captured(r.synth);
  EXPECT_EQ(r.synth.GetUpperZoneSize(), 4);
  EXPECT_EQ(r.synth.GetChannelState(15).mPitchBendRange, 2);
  EXPECT_EQ(r.synth.GetChannelState(12).mPitchBendRange, 48);
  EXPECT_EQ(r.synth.GetChannelState(11).mPitchBendRange, 1);
  EXPECT_EQ(r.synth.MidiMessageToEvent(NoteOn(60, 1, 0, 13)).mAddress.mZone, 1);
  EXPECT_EQ(r.synth.MidiMessageToEvent(NoteOn(60, 1, 0, 15)).mAddress.mZone, 0);
  EXPECT_EQ(r.synth.MidiMessageToEvent(NoteOn(60, 1, 0, 11)).mAddress.mZone, 0);
}

TEST(MidiSynth, MPENotesReleaseInBothZonesAndBendByTheirChannelRange)
{
  Rig r(3);
  testing::internal::CaptureStdout();
  SendRPN(r, 0, 6, 7);  // lower zone: channels 1..7
  SendRPN(r, 15, 6, 7); // upper zone: channels 8..14
  r.Run(32);
  Captured(r.synth);

  r.Send(Bend(8192 + 4096, 0, 15)); // master of the upper zone: half up, range 2
  r.Send(Bend(16383, 0, 9));        // member: full up, range 48, plus its master's bend
  r.Send(NoteOn(60, 100, 1, 2));
  r.Send(NoteOn(60, 100, 1, 9));
  r.Send(CC(64, 127, 2, 9));  // an ordinary controller in MPE: no sustain
  r.Send({3, 0xA9, 60, 127}); // poly pressure is ignored in MPE
  r.Run(32);
  EXPECT_EQ(r.Calls(), "T0 T1");
  // The member's event carries its own bend; the master's half bend is the zone's wheel, which the voice scales
  // by the sound's ranges (here 2 semitones down, 3 up).
  const double masterWheel = 0.5, member = 8191.0 / 8192 * 48 / 12;
  EXPECT_NEAR(r.V(1).Ramp(SynthVoice::kVoiceControlPitchBend), member, 1e-5);
  EXPECT_NEAR(r.synth.MasterBendWheel(1), masterWheel, 1e-6);
  EXPECT_EQ(r.synth.MasterBendWheel(0), 0.0);
  EXPECT_EQ(r.V(1).Ramp(SynthVoice::kVoiceControlPressure), 0.0);
  EXPECT_EQ(r.Of('C').size(), 1u);
  // A member channel's full bend is its 48 semitones, not 48 times the sound's own range.
  EXPECT_NEAR(r.synth.BendOctaves(r.V(1).Ramp(SynthVoice::kVoiceControlPitchBend), r.V(1).GetChannel(), 1, 2, 3),
              member + masterWheel * 3 / 12, 1e-5);

  r.Send(NoteOff(60, 0, 9)); // the upper-zone note stops; the lower one on the same key does not
  r.Run(32);
  EXPECT_EQ(r.Calls(), "T0 T1 R1");
  r.Send(NoteOff(60, 0, 2));
  r.Run(32);
  EXPECT_EQ(r.Calls(), "T0 T1 R1 R0");
}

TEST(MPEFifteenMembers, LastLowerMemberKeepsItsExpression)
{
  Rig r(1);
  testing::internal::CaptureStdout();
  SendRPN(r, 0, 6, 15); // channel 15 is the lower zone's fifteenth member, not a master
  r.Run(32);
  Captured(r.synth);
  r.Send(NoteOn(60, 100, 0, 15));
  r.Send(Bend(16383, 1, 15));
  r.Send({1, 0xCF, 3, 0}); // program change on a member: dropped
  r.Run(512);              // the bend glides in over the 10 ms control glide
  EXPECT_NEAR(r.V(0).Ramp(SynthVoice::kVoiceControlPitchBend), 8191.0 / 8192 * 4, 1e-5);
  EXPECT_TRUE(r.Of('G').empty());
}

// The RPN and MPE lines wait in a fixed ring until the main thread prints them; while it is full, further lines
// are dropped and counted, never waited for.
TEST(MidiSynth, DiagnosticLinesWaitForTheMainThreadAndDropWhenFull)
{
  Rig r(1);
  testing::internal::CaptureStdout();
  const int sent = MidiSynth::kDiagnosticLines + 8;
  for (int i = 0; i < sent; ++i) SendRPN(r, 3, 0, i % 97);
  r.Run(32);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // nothing printed on the audio path
  EXPECT_EQ(r.synth.GetDroppedDiagnostics(), 8);

  testing::internal::CaptureStdout();
  const std::string printed = Captured(r.synth);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), MidiSynth::kDiagnosticLines);
  EXPECT_EQ(printed.rfind("RPN received: channel 3, param 0, value 0\n", 0), 0u);

  testing::internal::CaptureStdout(); // the ring has room again
  SendRPN(r, 3, 0, 5);
  r.Run(32);
  EXPECT_EQ(Captured(r.synth), "RPN received: channel 3, param 0, value 5\n");
}
