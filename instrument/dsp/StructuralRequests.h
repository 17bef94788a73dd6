// The two structural requests (oversampling mode, voice count) and the MIDI hand-over to the engine's front end.
//
// Oversampling and the voice count resize the engine's filters, queue and allocator, which must never happen
// while a block runs. So a change is only posted as an integer (any thread, plain atomic store); the audio thread
// takes both requests at the start of its next block by exchanging them with -1, applies them to the engine and
// answers with one silent block in which the engine does not run. MIDI that arrives while a request waits is
// dropped: the reset that follows clears the allocator anyway. The instrument and the offline render harness
// both go through these functions, so the harness renders exactly as the instrument does.
//
// Threads: StructuralRequestPending on any thread; the rest on the audio thread (the harness's one thread).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "IPlugin/Core/IMidiMsg.h"

// Voice count of a "Max Voices" choice: 1, 2, 4, 8, 16 for 0..4 and 32 for any other value.
constexpr int VoiceCountOfChoice(int choice)
{
  return choice >= 0 && choice <= 4 ? 1 << choice : 32;
}

inline bool StructuralRequestPending(const std::atomic<int32_t>& mode, const std::atomic<int32_t>& voices)
{
  return mode.load() >= 0 || voices.load() >= 0;
}

// Takes both requests (each exchanged with -1) and, when either was posted, applies it to the engine: the mode
// becomes the engine's requested oversampling mode, the voice count its active count. True when something was
// applied: the caller then resets the engine and calls SilenceBlock instead of running it.
template <typename TEngine>
bool TakeStructuralRequests(TEngine& engine, std::atomic<int32_t>& mode, std::atomic<int32_t>& voices)
{
  const int32_t os = mode.exchange(-1);
  const int32_t vc = voices.exchange(-1);
  if (os < 0 && vc < 0) return false;
  if (os >= 0) engine.mRequestedOversampleMode = os;
  if (vc >= 0) engine.SetMaxVoices(VoiceCountOfChoice(vc));
  return true;
}

// The silent answer to a request: both channels zero for nFrames frames (nothing when nFrames is not above 0).
inline void SilenceBlock(double** outputs, int nFrames)
{
  if (!outputs || nFrames <= 0) return;
  for (int c = 0; c < 2; ++c)
    if (outputs[c]) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
}

// Appends a channel message to the engine's front end with its host-rate offset scaled to the oversampled rate.
// System messages and stray data bytes (kind kNone) are dropped here.
template <typename TEngine> void HandMidiToEngine(TEngine& engine, const iplugin::IMidiMsg& msg)
{
  const int kind = msg.StatusKind();
  if (kind < iplugin::IMidiMsg::kNoteOff || kind > iplugin::IMidiMsg::kPitchWheel) return;
  if (engine.mOversampleFactor == 1)
  {
    engine.mSynth.AddMidiMsgToQueue(msg);
    return;
  }
  iplugin::IMidiMsg scaled = msg;
  scaled.mOffset *= engine.mOversampleFactor;
  engine.mSynth.AddMidiMsgToQueue(scaled);
}
