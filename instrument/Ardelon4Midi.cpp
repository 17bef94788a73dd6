// The instrument's MIDI entry: controllers, learning, root-key switching, velocity shaping and the Speed keys.
//
// Audio thread. Each message is handled before the block it belongs to and then, unless it was a root-selection
// key, handed to the engine's front end. What concerns main-thread state (the editor, the slot records) is only
// recorded here: a learned controller number waits in an atomic for the idle tick, and a switched root note
// travels to the editor through the processor-to-editor queue.
#include "instrument/Ardelon4.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "instrument/sound/Ardelon4ParamConvert.h"
#include "instrument/dsp/StructuralRequests.h"

namespace
{
constexpr int kChannelPressureCC = 128;  // mCC slot of channel pressure
constexpr int kAllSoundOffCC = 120;      // the engine silences every voice at once (MidiSynth)
constexpr int kResetControllersCC = 121; // the engine centres the channel's bend and lifts the pedal (MidiSynth)
constexpr int kAllNotesOffCC = 123;      // with the mode messages up to 127: the engine releases every note
constexpr int kLastModeCC = 127;
constexpr int kModWheelCC = 1;
constexpr int kExpressionCC = 11;
constexpr int kSustainCC = 64, kSoftPedalCC = 67; // the four pedals, sustain to soft
constexpr int kRootEqual = 24;                    // "Root Note" choice "Equal"
constexpr int kMinorRootOffset = 12;

// "Dyn" reshaping of a note-on velocity 1..127 by amount m (-1..1): positive amounts lift soft notes toward 127,
// negative ones scale loud notes down toward 1. The result stays in 1..127.
int ShapeVelocity(int velocity, double m)
{
  if (m == 0.0 || !std::isfinite(m)) return velocity;
  m = std::clamp(m, -1.0, 1.0);
  const double o = (velocity - 1) / 126.0;
  const double shaped = m >= 0.0 ? o * (1.0 - m) + m : o * (1.0 + m);
  return static_cast<int>(std::clamp<long>(std::lround(shaped * 126.0 + 1.0), 1, 127));
}

bool IsNoteOn(const iplugin::IMidiMsg& msg)
{
  return msg.StatusKind() == iplugin::IMidiMsg::kNoteOn && msg.mData2 > 0;
}

// The key counts are read by the editor's key strip on the main thread (Ardelon4::IsNoteHeld): single-byte
// relaxed stores, while only this thread writes them.
void StoreKeyCount(uint8_t& count, uint8_t value)
{
  std::atomic_ref<uint8_t>(count).store(value, std::memory_order_relaxed);
}
} // namespace

void Ardelon4::ProcessMidiMsg(const iplugin::IMidiMsg& msg)
{
  // Between a structural request and the block that applies it the engine is about to be reset; that reset
  // also forgets the Speed envelope's held keys, so a note-off lost here leaves no key held.
  if (StructuralRequestPending(mPendingOversampleMode, mPendingVoiceCountIndex)) return;

  Ardelon4MatrixState& s = mDSP.mState;
  const int kind = msg.StatusKind();
  if (kind == iplugin::IMidiMsg::kChannelAftertouch)
    s.mCC[kChannelPressureCC] = (msg.mData1 & 0x7F) / 127.0;
  else if (kind == iplugin::IMidiMsg::kControlChange)
  {
    const int c = msg.mData1 & 0x7F;
    s.mCC[c] = (msg.mData2 & 0x7F) / 127.0;
    // Any controller number a player sends can be learned, channel-mode ones included; the host's own releases
    // (a keyboard unplugged while learning waits) are not the player's choice.
    int32_t slot = msg.mHostMade ? -1 : mCCLearnSlot.load();
    if (slot >= 0 && slot < Ardelon4Preset::kUserCCs && mCCLearnSlot.compare_exchange_strong(slot, -1))
    {
      s.mUserCC[slot] = c;
      mLearnedCC[slot].store(c);
    }
    if (c == kAllSoundOffCC || (c >= kAllNotesOffCC && c <= kLastModeCC)) ClearMonoEnvKeys();
    // The resonator's notes end with the voices': faded out at once, or released as their note-offs would.
    if (c == kAllSoundOffCC)
      mDSP.mResonator.FadeOutAll();
    else if (c >= kAllNotesOffCC && c <= kLastModeCC)
      mDSP.mResonator.ReleaseAll();
    if (c == kResetControllersCC)
    {
      // What a sequencer resets on stop: the wheel and pressure to none, expression to full, the pedals up.
      // Volume, pan, bank and the sound controllers keep their values.
      s.mCC[kModWheelCC] = 0.0;
      s.mCC[kExpressionCC] = 1.0;
      for (int pedal = kSustainCC; pedal <= kSoftPedalCC; ++pedal) s.mCC[pedal] = 0.0;
      s.mCC[kChannelPressureCC] = 0.0;
    }
  }
  else if (kind == iplugin::IMidiMsg::kNoteOn || kind == iplugin::IMidiMsg::kNoteOff)
  {
    const int note = msg.mData1;
    const int zone = 12 * TruncParam(ParamValue(kParamRootOctave));
    if (note >= zone && note < zone + 12)
    {
      // A root-selection key: consumed here, it never sounds.
      const int key = note - zone;
      const int tuning = TruncParam(ParamValue(kParamTuning));
      if (tuning == kTuningTarvex || tuning == kTuningUser)
      {
        // Held together: the first key gives its major root, a second the minor of the current root, a third
        // "Equal".
        if (IsNoteOn(msg))
        {
          const int held = mHeldRootKeys++;
          const int rootPitchClass = mLiveTuning.Current().rootPitchClass;
          const int root = held == 0 ? key : held == 1 ? rootPitchClass + kMinorRootOffset : kRootEqual;
          SetParameterFromController(kParamRootNote, root);
        }
        else if (mHeldRootKeys > 0)
          --mHeldRootKeys;
      }
      else if (IsNoteOn(msg) && key != mLiveTuning.Current().rootPitchClass)
        SetParameterFromController(kParamRootNote, key);
      return;
    }

    if (IsNoteOn(msg))
    {
      const int velocity = ShapeVelocity(msg.mData2, mVelocityShape);
      HandleMonoEnvNoteOn(msg.Channel(), note, velocity / 127.0);
      mDSP.mResonator.NoteOn(note, s.mTuneA * std::exp2(MidiNoteToPitch(note)), velocity / 127.0);
      iplugin::IMidiMsg shaped = msg;
      shaped.mData2 = static_cast<uint8_t>(velocity);
      HandMidiToEngine(mDSP, shaped);
      return;
    }
    HandleMonoEnvNoteOff(msg.Channel(), note);
    mDSP.mResonator.NoteOff(note);
  }
  HandMidiToEngine(mDSP, msg);
}

void Ardelon4::HandleMonoEnvNoteOn(int channel, int note, double velocity)
{
  if (note < 0 || note > 127 || channel < 0 || channel > 15) return;
  int lowest = 128, highest = -1;
  for (int k = 0; k < 128; ++k)
    if (mMonoKeyCount[k] > 0)
    {
      lowest = std::min(lowest, k);
      highest = k;
    }
  const bool anyHeld = highest >= 0;

  const uint8_t count = mMonoKeyCount[note];
  if (!mMonoKeysDown[channel][note])
  {
    mMonoKeysDown[channel][note] = true;
    StoreKeyCount(mMonoKeyCount[note], static_cast<uint8_t>(count + 1));
    if (count == 0) mMonoHeldKeys.fetch_add(1);
  }

  Ardelon4MatrixState& s = mDSP.mState;
  s.mMonoNote = note;
  s.mMonoVelocity = velocity;
  s.mMonoVelocityValid = true;

  bool restart = false;
  switch (TruncParam(ParamValue(kParamSpdMonoSrc)))
  {
  case 3: // "Last"
    restart = true;
    break;
  case 2: // "Hi"
    restart = !anyHeld || note > highest;
    break;
  case 1: // "Low"
    restart = !anyHeld || note < lowest;
    break;
  default: // "First"
    restart = !anyHeld;
    break;
  }
  if (restart) mDSP.mSpeedEnv.Start(velocity, s.mSpeedDecayLo, s.mSpeedSustain);
}

void Ardelon4::HandleMonoEnvNoteOff(int channel, int note)
{
  if (note < 0 || note > 127 || channel < 0 || channel > 15) return;
  const uint8_t count = mMonoKeyCount[note];
  if (mMonoKeysDown[channel][note] && count > 0)
  {
    mMonoKeysDown[channel][note] = false;
    StoreKeyCount(mMonoKeyCount[note], static_cast<uint8_t>(count - 1));
    if (count == 1) mMonoHeldKeys.fetch_sub(1);
  }
  // While other keys stay held the envelope keeps running; it never re-targets another held key.
  if (mMonoHeldKeys.load() > 0) return;
  mMonoHeldKeys.store(0);
  mDSP.mState.mMonoVelocityValid = false;
  mDSP.mSpeedEnv.Release();
}

void Ardelon4::ClearMonoEnvKeys()
{
  for (uint8_t& count : mMonoKeyCount) StoreKeyCount(count, 0);
  for (std::bitset<128>& keys : mMonoKeysDown) keys.reset();
  mMonoHeldKeys.store(0);
  mDSP.mState.mMonoVelocityValid = false;
  mDSP.mSpeedEnv.Release();
}

void Ardelon4::UISendNote(int note, bool on, int velocity)
{
  if (note < 0 || note > 127) return;
  const uint8_t data2 = on ? static_cast<uint8_t>(std::clamp(velocity, 0, 127)) : 0;
  SendMidiMsgFromUI(iplugin::IMidiMsg(0, on ? 0x90 : 0x80, static_cast<uint8_t>(note), data2));
}
