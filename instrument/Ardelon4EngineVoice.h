// The voice the instrument's engine runs: the instrument's voice joined to the engine frame's voice contract.
//
// The engine frame creates its voices and binds each to its snapshot, its controller-source smoothers and its
// active voice count through Attach, and sets mono mode and steal stamps on them. The voice keeps those as
// public fields; this class only maps the frame's calls onto them. Threads as the voice's own.
#pragma once

#include <cstdint>

#include "instrument/dsp/Ardelon4DSP.h"
#include "instrument/dsp/Ardelon4Voice.h"

class Ardelon4EngineVoice : public Ardelon4Voice
{
public:
  // engine is the frame that owns this voice (an Ardelon4Engine).
  void Attach(Ardelon4MatrixState* state, const void* engine, int index, const int32_t* activeVoiceCount);
  void SetMono(bool mono)
  {
    mMono = mono;
    for (auto& env : mEnv) env.mLegato = mono;
  }
  void SetLastTriggerTime(int64_t stamp) { mLastTriggerTime = stamp; }
  LUTEnvelope<double>& GetEnvelope(int osc) { return mEnv[osc]; }
};

using Ardelon4Engine = Ardelon4DSP<double, Ardelon4EngineVoice>;

inline void Ardelon4EngineVoice::Attach(Ardelon4MatrixState* state, const void* engine, int index,
                                        const int32_t* activeVoiceCount)
{
  mState = state;
  mVoiceIndex = index;
  mActiveVoiceCount = activeVoiceCount;
  // The smoothers are the engine's working values; a voice snaps them to the raw sources at its note start.
  if (engine)
    mSourceSmoothed = const_cast<Ardelon4Engine*>(static_cast<const Ardelon4Engine*>(engine))->mSourceSmoothed;
}
