// Voice allocation: which voice plays, steals, sustains, glides and stops, driven by MIDI through the front end.
#include "StubVoice.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <stdexcept>

using namespace synthtest;

TEST(VoiceAllocator, RotatesThroughFreeVoicesAndReleasesOnNoteOff)
{
  Rig r(4);
  r.Send(NoteOn(60, 127));
  r.Run(32);
  r.Send(NoteOff(60));
  r.Run(32);
  r.V(0).Finish(); // voice 0 is free again, but the next notes still move on
  r.Send(NoteOn(62, 64));
  r.Send(NoteOn(64, 64));
  r.Send(NoteOn(65, 0)); // velocity 0 is a note off (of a key that is not playing)
  r.Run(32);
  EXPECT_EQ(r.Calls(), "T0 R0 T1 T2");
  EXPECT_DOUBLE_EQ(r.log[0].level, 1.0);
  EXPECT_EQ(r.V(1).GetKey(), 62);
  EXPECT_NEAR(r.V(1).Ramp(SynthVoice::kVoiceControlPitch), (62 - 69) / 12.0, 1e-6);
}

TEST(VoiceAllocator, StealsOldestSoundingVoiceOrEarliestReleased)
{
  // Three busy voices; a fourth note must take one of them.
  struct Case
  {
    const char* name;
    bool sameSubBlock; // the three notes start together: equal stamps
    bool reuseVoice0;  // voice 0's note ends and a later note takes it: voice 1 becomes the oldest
    int releaseKey;    // key released (still ringing) before the extra note, or -1
    int expectedVoice;
  };
  const Case cases[] = {
      {"oldest stamp", false, true, -1, 1},
      {"equal stamps take voice 0", true, false, -1, 0},
      {"released voice goes before older sounding ones", false, false, 64, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Rig r(3);
    for (int key : {60, 62, 64})
    {
      r.Send(NoteOn(key, 100));
      if (!c.sameSubBlock) r.Run(32);
    }
    r.Run(32);
    if (c.reuseVoice0)
    {
      r.Send(NoteOff(60));
      r.Run(32);
      r.V(0).Finish();
      r.Send(NoteOn(66, 100));
      r.Run(32);
    }
    if (c.releaseKey >= 0)
    {
      r.Send(NoteOff(c.releaseKey));
      r.Run(32);
    }
    r.log.clear();
    r.Send(NoteOn(70, 100));
    r.Run(32);
    EXPECT_EQ(r.Calls(), std::string("T").append(std::to_string(c.expectedVoice)));
    EXPECT_EQ(r.V(c.expectedVoice).GetKey(), 70);
  }
}

TEST(VoiceAllocator, SustainPedalHoldsReleasedKeysUntilItLifts)
{
  Rig r(4);
  r.Send(NoteOn(60, 100));
  r.Send(NoteOn(64, 100));
  r.Send(CC(64, 127));
  r.Send(NoteOff(60));
  r.Run(32);
  EXPECT_EQ(r.Calls("R"), "");

  r.Send(CC(64, 0, 5)); // 64 is still held: only 60 stops
  r.Run(32);
  EXPECT_EQ(r.Calls("R"), "R0");
  EXPECT_EQ(r.V(0).GetInput(SynthVoice::kVoiceControlGate).mTransitionStart, 5);

  r.Send(NoteOff(64));
  r.Run(32);
  EXPECT_EQ(r.Calls("R"), "R0 R1");
  EXPECT_TRUE(r.synth.GetVoiceAllocator().GetSustainedKeys().empty());
}

// A key struck again while its note still holds ends that note (it rings out) before the new one starts: repeated
// strikes keep one holding voice, take the released ones first, and never the voices of the other held notes.
TEST(VoiceAllocator, KeyStruckAgainEndsItsHoldingNote)
{
  struct Case
  {
    const char* name;
    bool pedal;        // the pedal holds the chord and the repeated key between strikes
    bool keyUpBetween; // a note-off between the strikes (else the key is struck again while held)
    int otherChannel;  // the repeats come on this channel; the chord's same key on channel 0 is another note
    int strikes;
  };
  const Case cases[] = {
      {"repeated under the pedal", true, true, 0, 12},
      {"struck again while held", false, false, 0, 5},
      {"held and repeated under the pedal", true, false, 0, 12},
      {"same key on another channel", false, false, 3, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Rig r(5);
    if (c.pedal) r.Send(CC(64, 127));
    const int chord[] = {48, 52, 55, 72};
    for (int key : chord) r.Send(NoteOn(key, 100));
    r.Run(32);
    if (c.pedal)
      for (int key : {48, 52, 55}) r.Send(NoteOff(key));
    r.log.clear();
    for (int s = 0; s < c.strikes; ++s)
    {
      r.Send(NoteOn(72, 90, 0, c.otherChannel));
      r.Run(32);
      if (c.keyUpBetween) r.Send(NoteOff(72, 0, c.otherChannel));
      r.Run(32);
    }
    for (int v = 0; v < 3; ++v) EXPECT_EQ(int(r.V(v).GetKey()), chord[v]) << "voice " << v << " was taken";
    int holding = 0;
    for (int v = 0; v < 5; ++v) holding += r.V(v).GetKey() == 72;
    EXPECT_EQ(holding, c.otherChannel == 0 ? 1 : 2);
    EXPECT_EQ(r.Of('T').size(), size_t(c.strikes));
    EXPECT_EQ(r.Of('R').size(), size_t(c.otherChannel == 0 ? c.strikes : 0));

    // One note-off (and the pedal) ends the key: nothing of it keeps holding.
    r.Send(NoteOff(72, 0, c.otherChannel));
    r.Send(NoteOff(72));
    r.Send(CC(64, 0));
    r.Run(32);
    for (int v = 3; v < 5; ++v) EXPECT_NE(r.V(v).GetKey(), 72) << "voice " << v;
  }
}

// The same key on two channels is two notes: each ends with its own channel's note-off, or with the pedal when it
// was let go under it, whatever the other channel's key does meanwhile.
TEST(VoiceAllocator, TheSameKeyOnTwoChannelsEndsOnEachChannelOfItsOwn)
{
  struct Case
  {
    const char* name;
    bool pedalFirst;  // channel 0's note is let go under the pedal before channel 1 strikes the key
    const char* ends; // the releases, in order, after the pedal comes up and channel 1's key goes up
  };
  const Case cases[] = {
      {"let go under the pedal, then struck on another channel", true, "R0 R1"},
      {"held on both channels, one let go under the pedal", false, "R1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Rig r(4);
    r.Send(CC(64, 127));
    r.Send(NoteOn(60, 100, 0, 0));
    r.Run(32);
    if (c.pedalFirst) r.Send(NoteOff(60, 0, 0));
    r.Send(NoteOn(60, 100, 0, 1));
    r.Run(32);
    if (!c.pedalFirst) r.Send(NoteOff(60, 0, 1));
    r.Run(32);
    r.log.clear();
    r.Send(CC(64, 0));
    r.Run(32);
    if (c.pedalFirst) r.Send(NoteOff(60, 0, 1));
    r.Run(32);
    EXPECT_EQ(r.Calls("R"), c.ends);
    // Channel 0's key, when it is still down, ends with its own note-off.
    if (!c.pedalFirst)
    {
      r.Send(NoteOff(60, 0, 0));
      r.Run(32);
      EXPECT_EQ(r.Calls("R"), "R1 R0");
    }
  }
}

// All notes off (and the mode messages) release every voice; all sound off silences every voice instead of
// releasing it. Either way the keys and the pedal are forgotten.
TEST(VoiceAllocator, AllNotesOffStopsEveryVoiceAndForgetsKeys)
{
  for (int controller : {123, 124, 125, 126, 127, 120})
  {
    SCOPED_TRACE(controller);
    Rig r(3);
    r.Send(CC(64, 127));
    r.Send(NoteOn(60, 100));
    r.Send(NoteOn(61, 100));
    r.Send(CC(controller, 0, 10));
    r.Run(32);
    EXPECT_EQ(r.Calls("RS"), controller == 120 ? "S0 S1 S2" : "R0 R1 R2");
    const VoiceAllocator& a = r.synth.GetVoiceAllocator();
    EXPECT_TRUE(a.GetHeldKeys().empty());
    EXPECT_TRUE(a.GetSustainedKeys().empty());
    EXPECT_FALSE(a.GetSustainPedalDown());
    EXPECT_EQ(r.V(0).Ramp(SynthVoice::kVoiceControlGate), 0.0);
  }
}

TEST(VoiceAllocator, MonoModeGlidesBetweenHeldKeysWithSmallestVelocity)
{
  Rig r(1, VoiceAllocator::kPolyModeMono);
  r.Send(NoteOn(60, 127));
  r.Send(NoteOn(64, 64, 3));
  r.Run(32);
  r.Send(NoteOff(64));
  r.Run(32);
  EXPECT_EQ(r.Calls(), "T0 T0 T0");
  EXPECT_NEAR(r.Of('T').back().level, 64 / 127.0, 1e-6);
  EXPECT_EQ(r.V(0).GetKey(), 60);
  EXPECT_NEAR(r.V(0).Ramp(SynthVoice::kVoiceControlPitch), (60 - 69) / 12.0, 1e-6);

  r.Send(NoteOff(60));
  r.Run(32);
  EXPECT_EQ(r.Calls(), "T0 T0 T0 R0");

  // Pedal down in mono: the last note keeps sounding after its key is released.
  r.log.clear();
  r.Send(CC(64, 127));
  r.Send(NoteOn(50, 100));
  r.Send(NoteOff(50, 8));
  r.Run(32);
  EXPECT_EQ(r.Calls(), "T0");
  r.Send(CC(64, 0));
  r.Run(32);
  EXPECT_EQ(r.Calls(), "T0 R0");
}

TEST(VoiceAllocator, NoteGlideRampsPitchAcrossSubBlocks)
{
  // 1 ms at 48 kHz: 48 samples. Key 57 (an octave below A4) then 69 (A4).
  for (int offset : {0, 32})
  {
    SCOPED_TRACE(offset);
    Rig r(1, VoiceAllocator::kPolyModeMono);
    VoiceAllocator& a = r.synth.GetVoiceAllocator();
    a.SetNoteGlideTime(0.001);
    a.CalcGlideTimesInSamples();
    ASSERT_EQ(a.GetNoteGlideSamples(), 48);
    r.Send(NoteOn(57, 100));
    r.Run(32);
    const double from = r.V(0).Ramp(SynthVoice::kVoiceControlPitch);
    EXPECT_GT(from, -1.0); // the first note glides too, from 0
    r.log.clear();
    r.Send(NoteOn(69, 100, offset));
    r.Run(96);
    const auto p = r.Of('P');
    ASSERT_EQ(p.size(), 3u);
    // The ramp begins at the note's offset; a note at the very end of a sub-block moves from the next one on.
    const double step = (0.0 - from) / 48;
    const int inFirst = 32 - offset;
    EXPECT_NEAR(p[0].ramps[SynthVoice::kVoiceControlPitch].mEndValue, from + inFirst * step, 1e-9);
    EXPECT_EQ(p[0].ramps[SynthVoice::kVoiceControlPitch].mTransitionStart, offset);
    EXPECT_NEAR(p[2].ramps[SynthVoice::kVoiceControlPitch].mEndValue, 0.0, 1e-12);
  }
}

// Settled ramps are left alone until a control or a note aims them again; then each sub-block starts where the
// one before ended.
TEST(VoiceAllocator, SettledRampsMoveAgainWhenAimed)
{
  Rig r(1);
  r.Send(NoteOn(60, 100));
  r.Run(32 * 8); // every ramp settled
  r.log.clear();
  r.Send(Bend(16383));
  r.Run(32 * 24); // the 10 ms control glide
  const auto p = r.Of('P');
  ASSERT_EQ(p.size(), 24u);
  constexpr int kBend = SynthVoice::kVoiceControlPitchBend;
  EXPECT_GT(p.front().ramps[kBend].mEndValue, 0.0);
  for (size_t k = 1; k < p.size(); ++k) EXPECT_EQ(p[k].ramps[kBend].mStartValue, p[k - 1].ramps[kBend].mEndValue) << k;
  EXPECT_EQ(p.back().ramps[kBend].mStartValue, 16383.0 / 8192 - 1);

  // The same voice, settled again, released and started on another key.
  r.Send(NoteOff(60));
  r.Run(32 * 8);
  EXPECT_EQ(r.V(0).GetInput(SynthVoice::kVoiceControlGate).mEndValue, 0.0);
  r.V(0).Finish();
  r.Send(NoteOn(62, 100));
  r.Run(32 * 8);
  EXPECT_EQ(r.V(0).GetKey(), 62);
  EXPECT_NEAR(r.V(0).Ramp(SynthVoice::kVoiceControlPitch), (62 - 69) / 12.0, 1e-6);
  EXPECT_GT(r.V(0).GetInput(SynthVoice::kVoiceControlGate).mEndValue, 0.0);
}

TEST(VoiceAllocator, VoicesNewToAChannelStartFromItsBendPressureAndTimbre)
{
  Rig r(2);
  r.Send(Bend(16383, 0, 2)); // full up on channel 2 before any voice has played there
  r.Send({0, 0xD2, 127, 0}); // channel pressure
  r.Send(CC(74, 127, 0, 2)); // timbre
  r.Run(32);
  r.Send(NoteOn(60, 100, 0, 2));
  r.Run(32);
  const Call p = r.Of('P').front();
  EXPECT_NEAR(p.ramps[SynthVoice::kVoiceControlPitchBend].mEndValue, 16383.0 / 8192 - 1, 1e-6);
  EXPECT_NEAR(p.ramps[SynthVoice::kVoiceControlPressure].mEndValue, 1.0, 1e-6);
  EXPECT_NEAR(p.ramps[SynthVoice::kVoiceControlTimbre].mEndValue, 1.0, 1e-6);

  // Voice 0 has followed channel 2; stolen for channel 5 it takes channel 5's values (none sent: 0).
  r.Send(NoteOff(60, 0, 2));
  r.Send(NoteOn(61, 100, 0, 5)); // voice 1
  r.Send(NoteOn(62, 100, 0, 5)); // steals the released voice 0
  r.Run(32);
  EXPECT_EQ(r.V(0).GetChannel(), 5);
  EXPECT_EQ(r.V(0).Ramp(SynthVoice::kVoiceControlPitchBend), 0.0);
}

TEST(VoiceAllocator, LimitsAndBoundsNeverThrowExceptForTooManyVoices)
{
  std::vector<Call> log;
  std::vector<std::unique_ptr<StubVoice>> voices;
  VoiceAllocator a;
  for (int i = 0; i < VoiceAllocator::kMaxVoices; i++)
  {
    voices.push_back(std::make_unique<StubVoice>(i, log));
    a.AddVoice(voices.back().get(), 0);
  }
  StubVoice extra(999, log);
  EXPECT_THROW(a.AddVoice(&extra, 0), std::runtime_error);
  EXPECT_EQ(a.GetNVoices(), 254);

  // The rate is known before the front end sets it: glide times come out finite and sensible.
  a.CalcGlideTimesInSamples();
  EXPECT_EQ(a.GetControlGlideSamples(), 480);
  a.SetSampleRate(std::numeric_limits<double>::quiet_NaN());
  a.SetNoteGlideTime(1e300);
  a.CalcGlideTimesInSamples();
  EXPECT_EQ(a.GetControlGlideSamples(), 480);
  EXPECT_EQ(a.GetNoteGlideSamples(), INT_MAX);

  VoiceAllocator::VoiceBitsArray all;
  all.set();
  EXPECT_NO_THROW(a.SendControlToVoiceInputs(all, 5, 1.0, 10));

  // 1024 events fit in one sub-block, the 1025th is dropped.
  VoiceInputEvent e;
  e.mAction = kActionController;
  int accepted = 0;
  for (int i = 0; i < 1100; i++) accepted += a.AddEvent(e);
  EXPECT_EQ(accepted, 1024);
}
