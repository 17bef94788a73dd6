// The instrument's audio-thread entry: structural requests, the engine block, reset and MIDI hand-over.
#include "instrument/Ardelon4.h"

#include <algorithm>

void Ardelon4::ProcessBlock(double**, double** outputs, int nFrames)
{
  const int32_t os = mPendingOversampleMode.exchange(-1);
  const int32_t vc = mPendingVoiceCountIndex.exchange(-1);
  if (os >= 0 || vc >= 0)
  {
    if (os >= 0) mDSP.mRequestedOversampleMode = os;
    if (vc >= 0) mDSP.SetMaxVoices(vc <= 4 ? 1 << vc : 32);
    OnReset();
    if (outputs && nFrames > 0)
      for (int c = 0; c < 2; ++c)
        if (outputs[c]) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
    return;
  }

  SyncSharedGlobals();
  Ardelon4MatrixState& s = mDSP.mState;
  const double tempo = GetTempo() > 0.0 ? GetTempo() : 120.0;
  s.mTempo = tempo;
  s.mTransportRunning = GetTransportIsRunning();
  if (s.mTransportRunning)
  {
    s.mBeatPos = GetPPQPos();
    mDSP.ProcessBlock(nullptr, outputs, 2, nFrames);
  }
  else
  {
    // The standalone host never moves the transport: a free-running beat drives the beat-locked LFOs.
    s.mBeatPos = s.mFreeBeatPos;
    mDSP.ProcessBlock(nullptr, outputs, 2, nFrames);
    if (GetSampleRate() > 0.0) s.mFreeBeatPos += nFrames * (tempo / 60.0) / GetSampleRate();
  }
}

void Ardelon4::OnReset()
{
  mDSP.Reset(GetSampleRate(), GetBlockSize());
  RefreshSRDependentParams();
  mDSP.HardResetAllVoices();
  mHeldRootKeys = 0;
  AdoptSharedGlobals();
}

void Ardelon4::ProcessMidiMsg(const iplugin::IMidiMsg& msg)
{
  // Between a structural request and the block that applies it the engine is about to be reset.
  if (mPendingOversampleMode.load() >= 0 || mPendingVoiceCountIndex.load() >= 0) return;
  const int kind = msg.StatusKind();
  if (kind < iplugin::IMidiMsg::kNoteOff || kind > iplugin::IMidiMsg::kPitchWheel) return;
  iplugin::IMidiMsg scaled = msg;
  scaled.mOffset *= mDSP.mOversampleFactor;
  mDSP.mSynth.AddMidiMsgToQueue(scaled);
}
