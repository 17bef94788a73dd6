// Resonator: the note-driven stereo comb resonator that rings at the played pitches.
#pragma once

#include "KIT/KIT_HeapBuf.h"
#include "instrument/dsp/SharedValue.h"

#include <cstdint>

// Every note-on that reaches the controller starts one of 32 taps on a pair of delay lines. The summed taps pass
// a soft clip, two 2 kHz low-passes and a 50 Hz DC blocker, and the result is written back into the lines with
// the feedback amount, so the loop rings at the played pitches. A tap reads the lines one note period back (the
// period divided by the tuning ratio) less what the rest of the loop takes: the sample the feedback waits and
// the filters' phase delay at the ring's frequency, which the low-passes make a lag and the blocker, below its
// corner, a lead of up to a fifth of a period. A note-off fades its taps out in up to 0.5 s.
//
// The resonator runs at the engine's processing rate (the oversampled rate when oversampling is on). Until
// the first SetSampleRate it has no lines: notes are ignored and ProcessSample outputs silence.
//
// Threads: SetSampleRate, Clear, NoteOn, NoteOff and ProcessSample on the audio thread only. The parameter
// dispatch stores mTuneRatio, mFeedbackTarget and mMixTarget from the controller's thread as shared values; a new
// ratio applies from the next NoteOn, new targets from the next sample. Only Reserve and
// SetSampleRate allocate, and SetSampleRate only above the reserved rate.
struct ResonatorTap
{
  int32_t mNote = -1;         // MIDI note the tap plays; -1 for none
  double mDelay = 0.0;        // read delay in samples, 1..length - 3
  double mGain = 0.0;         // current gain
  double mTargetGain = 0.0;   // the note's level, 0 once released
  double mGainStep = 0.0;     // per-sample ramp step
  bool mNoteReleased = false; // the tap's note-off has come
  uint64_t mStartCount = 0;   // start order, the age used for stealing

  bool IsActive() const { return mNote >= 0 || mGain > 0.0; }
};

class Resonator
{
public:
  static constexpr int kNumTaps = 32;

  Resonator() = default;
  Resonator(const Resonator&) = delete;
  Resonator& operator=(const Resonator&) = delete;

  // Sizes the lines for the rate (Hz; not above 0 counts as 44100), computes the coefficients and clears.
  // The lines are reallocated only when their length changes.
  void SetSampleRate(double sampleRate);

  // Grows the lines for rates up to maxSampleRate, so that a later SetSampleRate at or below it allocates
  // nothing (the engine reserves for its highest oversampling before audio starts). Lines never shrink.
  void Reserve(double maxSampleRate);

  // Silences at once: lines, taps, filter memories; the feedback and mix glides snap to their targets.
  void Clear();

  // Starts a tap one period of frequency (Hz) x mTuneRatio long, at level velocity (0..1). Ignored for a
  // frequency not above 0 and before the first SetSampleRate.
  void NoteOn(int note, double frequency, double velocity);

  // Releases every tap of the note that is not released yet.
  void NoteOff(int note);

  // Every tap still held goes into its release, as at its note's note-off (all notes off).
  void ReleaseAll();
  // Every tap fades to 0 in 20 ms, a release under way included (all sound off). Fed by taps alone, the loop then
  // falls silent with them.
  void FadeOutAll();

  // One stereo sample. inGain scales what goes into the lines, outGain the output and the level;
  // feedbackMod adds to the feedback amount (the sum is held to -2..2). Afterwards mLevel holds the level.
  void ProcessSample(double inL, double inR, double inGain, double outGain, double feedbackMod, double& outL,
                     double& outR);

  // No active tap, and every line slot written with the same value since the last different one: fed
  // silence, the resonator reads nothing back, its lines look alike from any write position, and only its
  // filter memories and glides (GetMemories) can move.
  bool IsQuiet() const;
  // What samples of silence do to a quiet resonator whose memories they leave as they are: its write position
  // moves on.
  void AdvanceQuiet(int samples);

  // The values that carry from sample to sample besides the lines and taps.
  struct Memories
  {
    double feedback, mix, toneL1, toneL2, toneR1, toneR2, dcL, dcR, lastL, lastR, level;
    bool operator==(const Memories&) const = default;
  };
  Memories GetMemories() const
  {
    return {mFeedback, mMix, mToneL1, mToneL2, mToneR1, mToneR2, mDcL, mDcR, mLastL, mLastR, mLevel};
  }

  const ResonatorTap& GetTap(int i) const { return mTaps[i]; }
  int GetLineLength() const { return mMask > 0 ? mMask + 1 : 0; }
  const double* GetLineData() const { return static_cast<const double*>(mBufL.Get()); }
  double GetSampleRate() const { return mSampleRate; }
  double GetLevel() const { return mLevel; }
  double GetFeedback() const { return mFeedback; }
  double GetMix() const { return mMix; }

  // Written by the parameter dispatch (main thread).
  SharedValue<double> mTuneRatio = 1.0;      // applied to every note frequency
  SharedValue<double> mFeedbackTarget = 0.0; // "Reso Feedback" / 100, -2..2
  SharedValue<double> mMixTarget = 0.0;      // "Reso Mix" / 100, -1..1

  // Phase delay (samples) that the two tone low-passes and the DC blocker add to a trip round the loop ringing
  // at frequency (Hz) with the given period (samples), through a tap of gain tapGain at the current feedback
  // target; negative where the blocker's lead outweighs the low-passes' lag. 0 outside 0..rate / 2.
  double LoopFilterDelay(double frequency, double period, double tapGain) const;

private:
  static int LineLength(double rate);

  KIT_HeapBuf mBufL{4096};
  KIT_HeapBuf mBufR{4096};
  int32_t mMask = 0; // line length - 1; 0 while there are no lines
  int32_t mWritePos = 0;
  int32_t mSameRun = 0; // consecutive samples both lines were written with mRunL, mRunR; held at the line length
  double mRunL = 0.0, mRunR = 0.0;
  ResonatorTap mTaps[kNumTaps];
  uint64_t mStartCounter = 0;
  double mSampleRate = 44100.0;
  double mFeedback = 0.0;
  double mMix = 0.0;
  double mGlideCoef = 0.0; // 10 ms one-pole
  double mToneCoef = 0.0;  // 2 kHz one-pole
  double mToneL1 = 0.0, mToneL2 = 0.0, mToneR1 = 0.0, mToneR2 = 0.0;
  double mDcCoef = 0.0; // 50 Hz one-pole
  double mDcL = 0.0, mDcR = 0.0;
  double mLastL = 0.0, mLastR = 0.0; // the last high-passed sample: the feedback source of the next write
  double mAttackStep = 0.0;          // 0 to full scale in 1.5 ms
  double mReleaseStep = 0.0;         // full scale to 0 in 0.5 s
  double mFadeOutStep = 0.0;         // full scale to 0 in 20 ms
  double mLevel = 0.0;
};
