// A single voice on its own snapshot, rendered offline in 32-sample blocks, for the voice tests.
#pragma once

#include "instrument/dsp/Ardelon4Voice.h"

#include <memory>
#include <numbers>
#include <vector>

// Gives the tests the allocator's side of the voice: its pitch and bend inputs.
struct TestVoice : Ardelon4Voice
{
  void SetPitch(double octaves) { mInputs[kVoiceControlPitch].mEndValue = octaves; }
  void SetBend(double input) { mInputs[kVoiceControlPitchBend].mEndValue = input; }
};

// Pitch input in octaves for a MIDI note (key 69 is 0).
inline double NoteToPitch(double note)
{
  return (note - 69.0) / 12.0;
}

struct VoiceRig
{
  static constexpr double kRate = 48000.0;
  static constexpr int kBlock = 32;

  std::unique_ptr<Ardelon4MatrixState> mState = std::make_unique<Ardelon4MatrixState>();
  std::unique_ptr<TestVoice> mVoice = std::make_unique<TestVoice>();
  std::vector<double> mL, mR;

  VoiceRig()
  {
    Ardelon4Voice::ResetNoteSequences();
    mVoice->mState = mState.get();
    mVoice->SetSampleRateAndBlockSize(kRate, kBlock);
  }

  Ardelon4MatrixState& State() { return *mState; }
  TestVoice& Voice() { return *mVoice; }

  // Every oscillator but the first switched off.
  void SoloFirstOscillator()
  {
    for (int i = 1; i < Ardelon4MatrixState::kNumOscs; ++i) mState->mOscOn[i] = false;
  }

  void NoteOn(double note, double velocity = 1.0)
  {
    mVoice->SetPitch(NoteToPitch(note));
    mVoice->Trigger(velocity, false);
  }

  // Tells the voice that a parameter changed, as the controller's dispatch does.
  void ParamChanged() { mState->mParamChangeCount.fetch_add(1); }

  // Renders n more samples, appending them to mL and mR; blocks of at most kBlock, indices from 0 in each block.
  void Render(int n, int block = kBlock)
  {
    const size_t start = mL.size();
    mL.resize(start + n, 0.0);
    mR.resize(start + n, 0.0);
    for (int done = 0; done < n;)
    {
      const int len = std::min(block, n - done);
      double* outs[2] = {mL.data() + start + done, mR.data() + start + done};
      mVoice->ProcessSamplesAccumulating(nullptr, outs, 0, 2, 0, len);
      done += len;
    }
  }
};
