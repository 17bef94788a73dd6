// The instrument's voice fitted to the engine frame's voice contract, for offline renders and benchmarks.
#pragma once

#include "instrument/dsp/Ardelon4Voice.h"

#include <cstdint>

// The frame binds its voices through Attach, SetMono, SetLastTriggerTime and GetEnvelope; the voice keeps the
// same values as public fields. This binds one to the other until the voice carries the contract itself.
struct EngineVoice : Ardelon4Voice
{
  void Attach(Ardelon4MatrixState* state, const void*, int index, const int32_t* activeVoiceCount)
  {
    mState = state;
    mVoiceIndex = index;
    mActiveVoiceCount = activeVoiceCount;
  }
  void SetMono(bool mono) { mMono = mono; }
  void SetLastTriggerTime(int64_t stamp) { mLastTriggerTime = stamp; }
  LUTEnvelope<double>& GetEnvelope(int osc) { return mEnv[osc]; }
};
