// A small voice for driving the engine frame offline: one oscillator under one envelope.
#pragma once

#include "IPlugin/Extras/Synth/SynthVoice.h"
#include "instrument/dsp/Ardelon4MatrixState.h"
#include "instrument/dsp/LUTEnvelope.h"

#include <cmath>
#include <cstdint>
#include <numbers>

// Plays a sine (or a naive, deliberately aliasing sawtooth while sBright is set, or a click while sClick is set) at the
// pitch input, with a 5 ms attack, full sustain and a 20 ms release, at half the trigger level. It meets the engine
// frame's voice contract so the frame, the front end, the oversampler and the post-sum chain can be tested as one.
class SineTestVoice : public iplugin::SynthVoice
{
public:
  static inline bool sBright = false;
  static inline bool sClick = false; // instead of the wave, one sample of 0.01 x the level at each trigger

  void Attach(Ardelon4MatrixState* state, const void* engine, int index, const int32_t* activeVoiceCount)
  {
    (void)engine;
    mState = state;
    mIndex = index;
    mActiveCount = activeVoiceCount;
  }
  void AttachSourceSmoothers(double*) {}
  void HardReset()
  {
    for (auto& e : mEnvs) e.Reset();
  }
  void SetMono(bool mono)
  {
    for (auto& e : mEnvs) e.mLegato = mono;
  }
  void SetLastTriggerTime(int64_t stamp) { mLastTriggerTime = stamp; }
  LUTEnvelope<double>& GetEnvelope(int osc) { return mEnvs[osc]; }

  bool GetBusy() const override { return mIndex >= *mActiveCount || !mEnvs[0].IsIdle(); }
  void Trigger(double level, bool) override
  {
    mLevel = level;
    mPhase = 0.0;
    mClickDue = true;
    mEnvs[0].Start(1.0, 0.0, 1.0);
  }
  void Release() override { mEnvs[0].Release(); }
  void SetSampleRateAndBlockSize(double sampleRate, int) override
  {
    mRate = sampleRate;
    LUTEnvelope<double>& e = mEnvs[0];
    e.SetRate(sampleRate);
    e.mAttackInc = 1.0 / (0.005 * sampleRate);
    e.mDecayInc = 0.0;
    e.mReleaseInc = 1.0 / (0.02 * sampleRate);
  }
  void ProcessSamplesAccumulating(double**, double** outputs, int, int nOutputs, int startIdx, int nFrames) override
  {
    const double hz =
        440.0 * std::exp2(mInputs[kVoiceControlPitch].mEndValue + mInputs[kVoiceControlPitchBend].mEndValue);
    const double inc = hz / mRate;
    if (sClick)
    {
      if (mClickDue && nFrames > 0)
        for (int c = 0; c < nOutputs; ++c) outputs[c][startIdx] += 0.01 * mLevel;
      mClickDue = false;
      for (int i = 0; i < nFrames; ++i) mEnvs[0].Process(1.0, 1.0, 1.0);
      return;
    }
    for (int i = startIdx; i < startIdx + nFrames; ++i)
    {
      const double wave = sBright ? 2.0 * mPhase - 1.0 : std::sin(2.0 * std::numbers::pi * mPhase);
      const double s = 0.5 * mLevel * mEnvs[0].Process(1.0, 1.0, 1.0) * wave;
      for (int c = 0; c < nOutputs; ++c) outputs[c][i] += s;
      mPhase += inc;
      mPhase -= std::floor(mPhase);
    }
  }

private:
  Ardelon4MatrixState* mState = nullptr;
  const int32_t* mActiveCount = nullptr;
  int mIndex = 0;
  double mRate = 44100.0;
  double mLevel = 0.0;
  double mPhase = 0.0;
  bool mClickDue = false;
  LUTEnvelope<double> mEnvs[Ardelon4MatrixState::kNumOscs];
};
