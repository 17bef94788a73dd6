// SynthVoice: the voice base class the allocator drives through five control ramps and the note operations.
#pragma once

#include <cstdint>

namespace iplugin
{

// One control input of a voice over the current sub-block: the value moves from mStartValue to mEndValue between
// sample offsets mTransitionStart and mTransitionEnd. Written by the allocator once per sub-block, read by the voice.
struct ControlRamp
{
  double mStartValue = 0.0;
  double mEndValue = 0.0;
  int32_t mTransitionStart = 0;
  int32_t mTransitionEnd = 0;
};

class VoiceAllocator;

// A voice as the allocator sees it. The allocator fills the ramps, the key, the channel, the zone and the trigger
// stamp, and calls the virtual operations; everything runs on the audio thread. The allocator never owns a voice.
class SynthVoice
{
public:
  // Indices of the five control ramps.
  enum EControlInput
  {
    kVoiceControlGate = 0, // velocity while the note is on, 0 after it stops
    kVoiceControlPitch,    // octaves relative to A4 (key 69 is 0)
    kVoiceControlPitchBend,
    kVoiceControlPressure,
    kVoiceControlTimbre,
    kNumVoiceControlRamps
  };

  static constexpr uint8_t kNone = 255; // channel or key of a voice that plays no note

  SynthVoice() = default;
  SynthVoice(const SynthVoice&) = delete;
  SynthVoice& operator=(const SynthVoice&) = delete;
  virtual ~SynthVoice() = default;

  virtual bool GetBusy() const = 0;
  // Whether a render of the voice would add anything: a voice may stay busy, so that no note is given to it, with
  // nothing left to render (the instrument's voices past its active count do). The render threads take only these.
  virtual bool GetSounding() const { return GetBusy(); }
  virtual void Trigger(double level, bool isRetrigger) = 0;
  virtual void Release() = 0;
  // Ends the voice's sound at once, its release skipped (all sound off). A voice type with no quicker end than its
  // release releases.
  virtual void Silence() { Release(); }
  // Adds the voice's output into outputs[..][startIdx .. startIdx + nFrames - 1].
  virtual void ProcessSamplesAccumulating(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx,
                                          int nFrames) = 0;
  // Whether the voice renders slowly for now, outside what makes a group of voices fast (a voice type that renders
  // groups side by side may have to take such a voice sample by sample). A few of these are worth spreading over
  // the render threads where as many settled voices are not. Audio thread.
  virtual bool GetRendersSlowly() const { return false; }
  // Whether the voice is sure to go on sounding until an event reaches it (a note off, a steal): no render can end
  // it. False where the voice type cannot tell. Audio thread.
  virtual bool GetSoundsUntilReleased() const { return false; }
  virtual void SetSampleRateAndBlockSize(double sampleRate, int blockSize)
  {
    (void)sampleRate;
    (void)blockSize;
  }
  virtual void SetProgramNumber(int program) { (void)program; }
  virtual void SetControl(int control, float value)
  {
    (void)control;
    (void)value;
  }

  const ControlRamp& GetInput(int idx) const { return mInputs[idx]; }
  int64_t GetLastTriggerTime() const { return mLastTriggerTime; }
  uint8_t GetZone() const { return mZone; }
  uint8_t GetChannel() const { return mChannel; }
  uint8_t GetKey() const { return mKey; }
  double GetGain() const { return mGain; }

protected:
  friend class VoiceAllocator;

  ControlRamp mInputs[kNumVoiceControlRamps];
  // Sample time of the last start; the allocator steals the smallest stamp first. Voices may replace it on release.
  int64_t mLastTriggerTime = 0;
  uint8_t mZone = 0;
  uint8_t mChannel = kNone; // kNone until the voice first plays
  uint8_t mKey = kNone;
  double mGain = 1.0;
};

} // namespace iplugin
