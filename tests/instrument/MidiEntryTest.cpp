// The instrument's MIDI entry and block entry: structural requests, velocity shaping, controllers and learning,
// root-key switching and the Speed envelope's key tracking.
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "instrument/dsp/StructuralRequests.h"
#include "InstrumentRig.h"
#include "InstrumentProbe.h"
#include "tests/dsp/SignalMeasure.h"

namespace
{

// An instrument that records what reaches its editor side.
class Watched : public Ardelon4
{
public:
  using Ardelon4::Ardelon4;
  struct ControlMsg
  {
    int ctrlTag, msgTag;
  };
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int, const void*) override
  {
    mControlMsgs.push_back({ctrlTag, msgTag});
  }
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override
  {
    mShown.push_back({idx, normalized ? GetParam(idx)->FromNormalized(value) : value});
  }
  void Tick() { OnTimer(*mTimer); }
  std::vector<ControlMsg> mControlMsgs;
  std::vector<iplugin::ParamTuple> mShown;
};

// A started instrument: parameters announced, reset for 64-frame blocks, the announced requests applied.
struct Rig
{
  instrumenttest::TempHome home;
  std::unique_ptr<Watched> plug = std::make_unique<Watched>(iplugin::InstanceInfo{});
  Rig()
  {
    instrumenttest::StartAudio(*plug);
    Render(1);
  }
  void Set(int idx, double value)
  {
    iplugin::IParam* p = plug->GetParam(idx);
    p->Set(p->Constrain(value));
    plug->OnParamChange(idx);
  }
  void Midi(int status, int d1, int d2 = 0, int offset = 0)
  {
    plug->ProcessMidiMsg({offset, uint8_t(status), uint8_t(d1), uint8_t(d2)});
  }
  // Renders blocks and returns their summed energy (left channel).
  double Render(int blocks)
  {
    std::vector<double> l(64), r(64);
    double* outs[2] = {l.data(), r.data()};
    double e = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
      plug->ProcessBlock(nullptr, outs, 64);
      for (double s : l) e += s * s;
    }
    return e;
  }
  // Renders blocks (300 or more) and returns the pitch in Hz of their last 0.2 s, left channel.
  double RenderPitch(int blocks)
  {
    std::vector<double> l(size_t(blocks) * 64), r(l.size());
    for (size_t at = 0; at < l.size(); at += 64)
    {
      double* outs[2] = {l.data() + at, r.data() + at};
      plug->ProcessBlock(nullptr, outs, 64);
    }
    return ZeroCrossingHz(l, l.size() - 9600, l.size(), 48000.0);
  }
  Ardelon4MatrixState& State() { return Probe(*plug).Engine().mState; }
  LUTEnvelope<double>& SpeedEnv() { return Probe(*plug).Engine().mSpeedEnv; }
};

TEST(MidiEntry, StructuralRequestsTakeOneSilentBlockAndDropMidiMeanwhile)
{
  Rig rig;
  rig.Midi(0x90, 69, 100);
  EXPECT_GT(rig.Render(20), 0.0);

  // Both requests posted before one block: that block is silent, the next runs mono at 4x.
  rig.Set(kParamOversample, 2);
  rig.Set(kParamMaxVoices, 0);
  rig.Midi(0x90, 72, 100); // lost
  EXPECT_NE(rig.State().mMonoNote, 72);
  EXPECT_EQ(rig.Render(1), 0.0);
  EXPECT_EQ(Probe(*rig.plug).Engine().mOversampleFactor, 4);
  EXPECT_EQ(Probe(*rig.plug).Engine().mActiveVoiceCount, 1);
  EXPECT_EQ(Probe(*rig.plug).PendingOversampleMode().load(), -1);
  EXPECT_EQ(Probe(*rig.plug).PendingVoiceCountIndex().load(), -1);

  // The reset ended the held note; a new one plays at once.
  EXPECT_EQ(rig.Render(4), 0.0);
  rig.Midi(0x90, 60, 100);
  EXPECT_GT(rig.Render(10), 0.0);
}

TEST(MidiEntry, HandOverScalesOffsetsAndDropsSystemMessages)
{
  struct FakeSynth
  {
    std::vector<iplugin::IMidiMsg> queued;
    void AddMidiMsgToQueue(const iplugin::IMidiMsg& m) { queued.push_back(m); }
  };
  struct FakeEngine
  {
    int mOversampleFactor = 1;
    FakeSynth mSynth;
  };
  const struct
  {
    int factor, status, offset;
    bool handed;
    int queuedOffset;
  } cases[] = {
      {1, 0x90, 10, true, 10}, {4, 0x90, 10, true, 40}, {16, 0xE0, 3, true, 48},
      {2, 0xF8, 10, false, 0}, {2, 0x45, 10, false, 0}, // system message, stray data byte
  };
  for (const auto& c : cases)
  {
    FakeEngine e;
    e.mOversampleFactor = c.factor;
    HandMidiToEngine(e, iplugin::IMidiMsg(c.offset, uint8_t(c.status), 60, 100));
    ASSERT_EQ(e.mSynth.queued.size(), c.handed ? 1u : 0u) << c.status;
    if (c.handed)
    {
      EXPECT_EQ(e.mSynth.queued[0].mOffset, c.queuedOffset);
    }
  }

  // In the instrument a system message changes nothing and never reaches the front end.
  Rig rig;
  const int before = Probe(*rig.plug).Engine().mSynth.GetQueuedMessageCount();
  rig.Midi(0xF8, 0);
  EXPECT_EQ(Probe(*rig.plug).Engine().mSynth.GetQueuedMessageCount(), before);
  rig.Midi(0x90, 60, 100);
  EXPECT_EQ(Probe(*rig.plug).Engine().mSynth.GetQueuedMessageCount(), before + 1);
}

TEST(MidiEntry, DynReshapesVelocity)
{
  Rig rig;
  const struct
  {
    double dyn;
    int in, out;
  } cases[] = {
      {0, 37, 37}, {50, 1, 64},   {50, 127, 127}, {-50, 127, 64},
      {-50, 1, 1}, {100, 1, 127}, {-100, 127, 1}, {25, 64, 80}, // 0.5 x 0.75 + 0.25 = 0.625 -> 79.75
  };
  for (const auto& c : cases)
  {
    rig.Set(kParamDyn, c.dyn);
    rig.Midi(0x90, 60, c.in);
    EXPECT_DOUBLE_EQ(rig.State().mMonoVelocity * 127.0, c.out) << c.dyn << " " << c.in;
    rig.Midi(0x80, 60);
  }
}

TEST(MidiEntry, ControllersPressureAndLearningFinishedOnTheIdleTick)
{
  Rig rig;
  Watched& p = *rig.plug;
  rig.Midi(0xD0, 64);
  EXPECT_DOUBLE_EQ(rig.State().mCC[128], 64.0 / 127.0);
  rig.Midi(0xB0, 74, 127);
  EXPECT_DOUBLE_EQ(rig.State().mCC[74], 1.0);
  EXPECT_EQ(rig.State().mUserCC[1], -1); // nothing was learning

  Probe(p).CCLearnSlot() = 1;
  const int queued = Probe(p).Engine().mSynth.GetQueuedMessageCount();
  rig.Midi(0xB3, 74, 20);
  EXPECT_EQ(Probe(p).Engine().mSynth.GetQueuedMessageCount(), queued + 1); // also handed to the engine
  EXPECT_EQ(rig.State().mUserCC[1], 74);                                   // the engine uses it at once
  EXPECT_EQ(Probe(p).CCLearnSlot().load(), -1);
  rig.Midi(0xB0, 7, 20); // learning has stopped
  EXPECT_EQ(rig.State().mUserCC[1], 74);

  // The instrument's copy, the slot and the editor follow on the main thread.
  EXPECT_EQ(Probe(p).Sound().userCC[1], -1);
  EXPECT_EQ(Probe(p).Slots().Slot(0).sound.userCC[1], -1);
  EXPECT_TRUE(p.mControlMsgs.empty());
  p.OnIdle();
  EXPECT_EQ(Probe(p).Sound().userCC[1], 74);
  EXPECT_EQ(Probe(p).Slots().Slot(0).sound.userCC[1], 74);
  EXPECT_EQ(Probe(p).Slots().Slot(0).sound.userCC[0], -1);
  std::vector<int> userMsgs;
  for (const auto& m : p.mControlMsgs)
    if (m.msgTag == 0x7543434C) userMsgs.push_back(m.ctrlTag);
  EXPECT_EQ(userMsgs, (std::vector<int>{68, 69}));

  // Nothing more to complete at the next tick.
  p.mControlMsgs.clear();
  p.OnIdle();
  for (const auto& m : p.mControlMsgs) EXPECT_NE(m.msgTag, 0x7543434C);
}

TEST(MidiEntry, RootKeysSwitchTheRootAndNeverSound)
{
  Rig rig;
  Watched& p = *rig.plug;
  rig.Set(kParamRootOctave, 3);

  // Equal tuning: a zone key other than the current pitch class sets a major root.
  rig.Set(kParamTuning, kTuningEqual);
  rig.Set(kParamRootNote, 0);
  rig.Midi(0x90, 38, 100); // D
  EXPECT_EQ(p.GetParam(kParamRootNote)->Value(), 2.0);
  EXPECT_EQ(p.ActiveTuning().rootPitchClass, 2);
  EXPECT_EQ(rig.Render(10), 0.0);
  rig.Midi(0x80, 38);
  rig.Midi(0x90, 50, 100); // above the zone: plays
  EXPECT_GT(rig.Render(10), 0.0);
  rig.Midi(0x80, 50);

  // Tarvex: first key major, second the minor of the current root, third "Equal"; releases count back.
  rig.Set(kParamTuning, kTuningTarvex);
  const int queued = Probe(p).Engine().mSynth.GetQueuedMessageCount();
  const struct
  {
    int status, key, velocity;
    double root;
    int held;
  } steps[] = {
      {0x90, 40, 100, 4, 1}, {0x90, 43, 100, 16, 2}, {0x90, 45, 100, 24, 3},
      {0x80, 40, 0, 24, 2},  {0x90, 43, 0, 24, 1}, // a note-on with velocity 0 is a release
      {0x80, 45, 0, 24, 0},  {0x80, 45, 0, 24, 0}, // never below 0
  };
  for (const auto& s : steps)
  {
    rig.Midi(s.status, s.key, s.velocity);
    EXPECT_EQ(p.GetParam(kParamRootNote)->Value(), s.root) << s.key;
    EXPECT_EQ(Probe(p).HeldRootKeys(), s.held) << s.key;
  }
  EXPECT_EQ(Probe(p).Engine().mSynth.GetQueuedMessageCount(), queued); // consumed, not handed to the engine

  // The editor learns of the switched root at the next idle tick; a reset forgets held root keys.
  p.mShown.clear();
  p.Tick();
  ASSERT_FALSE(p.mShown.empty());
  EXPECT_EQ(p.mShown.back().idx, kParamRootNote);
  EXPECT_EQ(p.mShown.back().value, 24.0);
  rig.Midi(0x90, 40, 100);
  p.OnReset();
  EXPECT_EQ(Probe(p).HeldRootKeys(), 0);
}

TEST(MidiEntry, SpeedEnvelopeFollowsTheMonoSourceRule)
{
  Rig rig;
  Watched& p = *rig.plug;
  auto restarted = [&] { return rig.SpeedEnv().mStage == LUTEnvelope<double>::kAttack && rig.SpeedEnv().mPos == 0.0; };
  rig.Set(kParamSpdMonoSrc, 2); // "Hi"
  rig.Midi(0x90, 60, 100);
  EXPECT_TRUE(restarted());
  rig.Render(2);
  rig.Midi(0x90, 55, 90);
  EXPECT_FALSE(restarted());
  EXPECT_EQ(rig.State().mMonoNote, 55);
  rig.Midi(0x90, 65, 90);
  EXPECT_TRUE(restarted());
  EXPECT_EQ(Probe(p).MonoHeldKeys().load(), 3);

  // Releasing keys while others stay held keeps it running; the last one releases it.
  rig.Render(2);
  rig.Midi(0x80, 60);
  rig.Midi(0x90, 65, 0);
  EXPECT_NE(rig.SpeedEnv().mStage, LUTEnvelope<double>::kRelease);
  EXPECT_TRUE(rig.State().mMonoVelocityValid);
  rig.Midi(0x80, 55);
  EXPECT_EQ(rig.SpeedEnv().mStage, LUTEnvelope<double>::kRelease);
  EXPECT_FALSE(rig.State().mMonoVelocityValid);

  // "First": a key played while another is held never restarts; a stray note-off releases a running envelope.
  rig.Set(kParamSpdMonoSrc, 0);
  rig.Midi(0x90, 70, 100);
  rig.Render(2);
  rig.Midi(0x90, 80, 100);
  EXPECT_FALSE(restarted());
  rig.Midi(0x80, 70);
  rig.Midi(0x80, 80);
  rig.Midi(0x90, 72, 100);
  rig.Render(2);
  EXPECT_EQ(Probe(p).MonoHeldKeys().load(), 1);
  Probe(p).MonoKeyCount()[72] = 0; // as if its note-on had never been counted
  Probe(p).MonoHeldKeys() = 0;
  rig.Midi(0x80, 90);
  EXPECT_EQ(rig.SpeedEnv().mStage, LUTEnvelope<double>::kRelease);
}

TEST(MidiEntry, LostNoteOffsLeaveNoPhantomSpeedKey)
{
  Rig rig;
  Watched& p = *rig.plug;
  rig.Set(kParamSpdMonoSrc, 0); // "First": a phantom key would block every restart

  // A note-off dropped while a request waits.
  rig.Midi(0x90, 60, 100);
  rig.Set(kParamMaxVoices, 3);
  rig.Midi(0x80, 60);
  rig.Render(1);
  EXPECT_EQ(Probe(p).MonoHeldKeys().load(), 0);
  rig.Midi(0x90, 64, 100);
  rig.Render(1);
  EXPECT_EQ(Probe(p).MonoHeldKeys().load(), 1);
  rig.Midi(0x80, 64);
  EXPECT_EQ(rig.SpeedEnv().mStage, LUTEnvelope<double>::kRelease);

  // All notes off forgets held keys and releases the envelope.
  rig.Midi(0x90, 61, 100);
  rig.Midi(0x90, 62, 100);
  rig.Midi(0xB0, 123, 0);
  EXPECT_EQ(Probe(p).MonoHeldKeys().load(), 0);
  EXPECT_EQ(rig.SpeedEnv().mStage, LUTEnvelope<double>::kRelease);
  rig.Midi(0x90, 63, 100);
  EXPECT_EQ(rig.SpeedEnv().mStage, LUTEnvelope<double>::kAttack);
}

// A key struck again before its note-off (overlapping notes of a sequencer track, two controllers merged) ends
// with one note-off, as its voices do; the same key on two channels is held until both let it go.
TEST(MidiEntry, SpeedKeysAreHeldPerChannelNotPerNoteOn)
{
  struct Case
  {
    const char* name;
    std::vector<std::array<int, 2>> events; // {status, key}: note-ons at velocity 100, note-offs
    int heldAfter;
  };
  const Case cases[] = {
      {"struck twice, one note-off", {{0x90, 60}, {0x90, 60}, {0x80, 60}}, 0},
      {"two channels, one lets go", {{0x90, 60}, {0x91, 60}, {0x80, 60}}, 1},
      {"two channels, both let go", {{0x90, 60}, {0x91, 60}, {0x81, 60}, {0x80, 60}}, 0},
      {"a note-off on a channel that never held it", {{0x90, 60}, {0x81, 60}}, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Set(kParamSpdMonoSrc, 0); // "First": a key left held blocks every later restart
    for (const auto& [status, key] : c.events)
    {
      rig.Midi(status, key, (status & 0xF0) == 0x90 ? 100 : 0);
      rig.Render(1);
    }
    EXPECT_EQ(Probe(*rig.plug).MonoHeldKeys().load(), c.heldAfter);
    EXPECT_EQ(rig.plug->IsNoteHeld(60), c.heldAfter > 0);
    EXPECT_EQ(rig.SpeedEnv().mStage == LUTEnvelope<double>::kRelease, c.heldAfter == 0);
    rig.Midi(0x90, 67, 100);
    EXPECT_EQ(rig.SpeedEnv().mStage == LUTEnvelope<double>::kAttack && rig.SpeedEnv().mPos == 0.0, c.heldAfter == 0);
  }
}

// What a sequencer sends when its transport stops, or a panic button, on any channel, with MPE on or off. All notes
// off, and the mode messages (omni off and on, mono, poly) that end notes as it does, send every note held or kept
// by the pedal into its release; all sound off silences at once, releases and the resonator's ring included. Either
// way the pedal no longer holds the next note, and a note struck after the message in the same block plays.
TEST(MidiEntry, ChannelModeMessagesEndHeldAndSustainedNotes)
{
  constexpr int kBlocksPer20ms = 48000 / 50 / 64;
  constexpr int kLongRelease = 1500; // ms; the default sound rings out far sooner
  constexpr int kReleaseBlocks = 48000 * 3 / 64;
  // {controller, channel}: each on a master and a member channel in MPE.
  const std::array<int, 2> messages[] = {{120, 0}, {120, 9}, {123, 0},  {123, 15},
                                         {124, 3}, {125, 7}, {126, 11}, {127, 14}};
  for (const bool mpe : {false, true})
    for (const auto& [controller, channel] : messages)
    {
      SCOPED_TRACE(testing::Message() << "controller " << controller << " channel " << channel << " mpe " << mpe);
      Rig rig;
      for (int osc = 0; osc < kArdelon4NumOscs; ++osc) rig.Set(OscParam(osc, kOscRelease), kLongRelease);
      rig.Set(kParamResoMix, 60);
      rig.Set(kParamResoFeedback, 150); // the loop would ring for as long as its taps are held
      if (mpe)
      {
        rig.Midi(0xB0, 101, 0);
        rig.Midi(0xB0, 100, 6);
        rig.Midi(0xB0, 6, 15); // every other channel a member of the lower zone
      }
      rig.Midi(0xB0 | channel, 64, 127);
      rig.Midi(0x90 | channel, 60, 100);
      rig.Midi(0x90 | channel, 64, 100);
      rig.Render(20);
      rig.Midi(0x80 | channel, 60); // kept by the pedal
      rig.Midi(0x90 | channel, 67, 100);
      const double playing = rig.Render(20);
      EXPECT_GT(playing, 0.0);

      rig.Midi(0xB0 | channel, controller, 0);
      EXPECT_EQ(rig.SpeedEnv().mStage, LUTEnvelope<double>::kRelease);
      if (controller == 120)
      {
        // 20 ms on, nothing is left but the last of the loop filters' decay, 60 dB and more below the sound.
        rig.Render(kBlocksPer20ms + 1);
        EXPECT_LT(rig.Render(20), playing * 1e-6) << "all sound off left sound on";
      }
      else
      {
        EXPECT_GT(rig.Render(kBlocksPer20ms * 10), 0.0) << "the notes did not ring out";
        rig.Render(kReleaseBlocks);
        EXPECT_EQ(rig.Render(20), 0.0) << "notes still sound";
      }
      // Nor does the resonator hold their notes, to ring again with the next note.
      const Resonator& resonator = Probe(*rig.plug).Engine().mResonator;
      for (int tap = 0; tap < Resonator::kNumTaps; ++tap) EXPECT_FALSE(resonator.GetTap(tap).IsActive()) << tap;

      // The pedal went up with them: a note played now ends with its note-off.
      rig.Set(kParamResoMix, 0);
      rig.Midi(0x90 | channel, 72, 100);
      EXPECT_GT(rig.Render(20), 0.0);
      rig.Midi(0x80 | channel, 72);
      rig.Render(kReleaseBlocks);
      EXPECT_EQ(rig.Render(20), 0.0) << "the pedal still holds notes";

      // A note struck after the message in the same block is not silenced with the others.
      rig.Midi(0x90 | channel, 62, 100);
      rig.Midi(0xB0 | channel, controller, 0, 10);
      rig.Midi(0x90 | channel, 65, 100, 20);
      rig.Render(kBlocksPer20ms * 2);
      EXPECT_GT(rig.Render(20), 0.0) << "the later note was lost";
    }
}

// All sound off on a chord of every voice, rendered in groups and, oversampled 8 times, spread over the render
// threads: it falls silent within 20 ms as a single note does.
TEST(MidiEntry, AllSoundOffSilencesAFullChordAtEveryOversampling)
{
  constexpr int kBlocksPer20ms = 48000 / 50 / 64;
  for (const int oversample : {0, 3}) // "Off", "8x"
  {
    SCOPED_TRACE(oversample);
    Rig rig;
    rig.Set(kParamOversample, oversample);
    rig.Render(2);
    for (int osc = 0; osc < kArdelon4NumOscs; ++osc) rig.Set(OscParam(osc, kOscRelease), 1500);
    for (int key = 40; key < 40 + 32; ++key) rig.Midi(0x90, key, 90);
    const double playing = rig.Render(20);
    rig.Midi(0xB0, 120, 0);
    rig.Render(kBlocksPer20ms + 1);
    EXPECT_LT(rig.Render(20), playing * 1e-6);
  }
}

// A sequencer's "reset all controllers" (controller 121, as many send on stop): the channel's bend goes back to
// the centre, the pedal up, the modulation wheel and pressure to 0 and expression to full. A bend on another
// channel stays where it was; the controllers and the pedal are the instrument's, whatever channel sets them.
TEST(MidiEntry, ResetAllControllersCentresTheBendAndLiftsThePedal)
{
  constexpr int kReleaseBlocks = 48000 * 4 / 64; // longer than the default sound's release
  for (const int resetChannel : {3, 4})
  {
    SCOPED_TRACE(resetChannel);
    Rig rig;
    rig.Midi(0x93, 57, 100);
    rig.Midi(0xB3, 64, 127);
    rig.Midi(0xB3, 1, 127);
    rig.Midi(0xB3, 11, 40);
    rig.Midi(0xD3, 100);
    const double plain = rig.RenderPitch(300);
    rig.Midi(0xE3, 0x7F, 0x7F); // full bend up: the sound's 2 semitones
    rig.Render(300);

    rig.Midi(0xB0 | resetChannel, 121, 0);
    EXPECT_EQ(rig.State().mCC[1], 0.0);
    EXPECT_EQ(rig.State().mCC[11], 1.0);
    EXPECT_EQ(rig.State().mCC[64], 0.0);
    EXPECT_EQ(rig.State().mCC[128], 0.0);
    const double after = rig.RenderPitch(300); // past the bend's glide
    const bool own = resetChannel == 3;
    EXPECT_NEAR(1200.0 * std::log2(after / plain), own ? 0.0 : 200.0 * 8191 / 8192, 1.0);

    // The note ends with its note-off: the pedal went up.
    rig.Midi(0x83, 57);
    rig.Render(kReleaseBlocks);
    EXPECT_EQ(rig.Render(20), 0.0) << "the pedal still holds the note";
  }
}

} // namespace

// Pitch bends as played: in MPE a member channel's bend of n semitones (of its 48-semitone range) sounds n
// semitones whatever "PB Lo" and "PB Hi" say; the zone's master channel, and every channel outside MPE, moves
// the pitch by the wheel times "PB Lo" (down) or "PB Hi" (up). A sequencer that sets a channel's bend range (RPN
// 0) is heard as it asked on that channel: its range in semitones, not that range times the sound's own.
TEST(MidiEntry, PitchBendsSoundTheirSemitones)
{
  struct Case
  {
    const char* name;
    bool mpe;
    int bendChannel, bend; // bend: 14-bit wheel value, 8192 centred
    double pbLo, pbHi;
    double semitones;
    int rangeChannel = -1, range = 0; // an RPN 0 sent on that channel first (data entry MSB, then LSB 0)
  } cases[] = {
      {"member 1/48 up, PB Hi 2", true, 1, 8192 + 171, 2, 2, 171.0 / 8192 * 48},
      {"member 1/48 up, PB Hi 5", true, 1, 8192 + 171, 2, 5, 171.0 / 8192 * 48},
      {"member quarter up", true, 1, 8192 + 2048, 2, 2, 12.0},
      {"member 1/48 down, PB Lo 7", true, 1, 8192 - 171, 7, 2, -171.0 / 8192 * 48},
      {"master half up, PB Hi 5", true, 0, 8192 + 4096, 2, 5, 2.5},
      {"basic half up, PB Hi 5", false, 1, 8192 + 4096, 2, 5, 2.5},
      {"basic half down, PB Lo 7", false, 1, 8192 - 4096, 7, 2, -3.5},
      {"basic half up, RPN 12, PB Hi 2", false, 1, 8192 + 4096, 2, 2, 6.0, 1, 12},
      {"basic half down, RPN 2, PB Lo 7", false, 1, 8192 - 4096, 7, 2, -1.0, 1, 2},
      {"basic half up, RPN 12 on another channel", false, 1, 8192 + 4096, 2, 5, 2.5, 2, 12},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Set(kParamPbLo, c.pbLo);
    rig.Set(kParamPbHi, c.pbHi);
    if (c.mpe) // a lower zone of 15 members
    {
      rig.Midi(0xB0, 101, 0);
      rig.Midi(0xB0, 100, 6);
      rig.Midi(0xB0, 6, 15);
    }
    if (c.rangeChannel >= 0)
    {
      rig.Midi(0xB0 | c.rangeChannel, 101, 0);
      rig.Midi(0xB0 | c.rangeChannel, 100, 0);
      rig.Midi(0xB0 | c.rangeChannel, 6, c.range);
      rig.Midi(0xB0 | c.rangeChannel, 38, 0);
    }
    rig.Midi(0x91, 57, 100);
    const double plain = rig.RenderPitch(300);
    rig.Midi(0xE0 | c.bendChannel, c.bend & 0x7F, c.bend >> 7);
    const double bent = rig.RenderPitch(300); // past the bend's glide
    EXPECT_NEAR(1200.0 * std::log2(bent / plain), 100.0 * c.semitones, 1.0);
  }
}

// RPN lines are not written by the audio block (a pipe nobody reads would stop it); the idle tick prints them.
TEST(MidiEntry, RpnLinesArePrintedByTheIdleTickNotTheBlock)
{
  Rig rig;
  testing::internal::CaptureStdout();
  for (int v : {3, 4})
  {
    rig.Midi(0xB2, 101, 0);
    rig.Midi(0xB2, 100, 0);
    rig.Midi(0xB2, 6, v);
  }
  rig.Render(1);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  rig.plug->Tick();
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "RPN received: channel 2, param 0, value 3\nRPN received: channel 2, param 0, value 4\n");
}
