// The instrument's audio-thread block entry: structural requests, the engine block and the reset.
#include "instrument/Ardelon4.h"

#include "instrument/dsp/StructuralRequests.h"

void Ardelon4::ProcessBlock(double**, double** outputs, int nFrames)
{
  // The voices take the frame-set pointers during the block and read through them until it ends, and a voice
  // handing over from a replaced set a little longer: the epoch counts the sound played.
  const double rate = GetSampleRate();
  const AudioBlockEpoch::Scope block(mAudioBlocks, rate > 0.0 ? nFrames / rate : 0.0);
  TakePublishedTables();
  if (mBendRangeRequest.load(std::memory_order_relaxed) && mBendRangeRequest.exchange(false, std::memory_order_acquire))
    mDSP.mSynth.SetPitchBendRange(1);
  // A request block: the engine is switched and reset, and does not run; no tempo or beat is published.
  if (TakeStructuralRequests(mDSP, mPendingOversampleMode, mPendingVoiceCountIndex))
  {
    OnReset();
    SilenceBlock(outputs, nFrames);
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
  // Note-offs dropped while a request waited would otherwise leave keys held for the Speed envelope.
  ClearMonoEnvKeys();
  AdoptSharedGlobals();
}
