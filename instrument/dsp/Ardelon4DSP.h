// Ardelon4DSP: the instrument's sound engine frame: block entry, oversampling switch, smoothers and meters.
#pragma once

#include "IPlugin/Extras/Oversampler/OverSampler.h"
#include "IPlugin/Extras/Synth/MidiSynth.h"
#include "KIT/KIT_HeapBuf.h"
#include "instrument/dsp/Ardelon4MatrixState.h"
#include "instrument/dsp/CurveShape.h"
#include "instrument/dsp/EngineModSources.h"
#include "instrument/dsp/LUTEnvelope.h"
#include "instrument/dsp/OutputCeiling.h"
#include "instrument/dsp/PostSumChain.h"
#include "instrument/dsp/Resonator.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// How a block flows:
//
//   ProcessBlock (host rate, nFrames <= the Reset block size)
//     -> [oversampler: factor calls of the block body, each on nFrames samples at factor x rate]
//     -> block body: Speed envelope -> source smoothers -> publish last block's buffers to the snapshot
//          -> MIDI front end in sub-blocks of 32 samples (voices add into the outputs) -> PostSumChain
//     -> [oversampler filters the result down to the outputs -> OutputCeiling: the down filters' overshoot of
//         the clipped signal is turned back to full scale]
//
// At 8x and 16x with render threads, a block whose bodies nothing but the Speed envelope, the smoothers and the
// front end's sub-blocks tell apart (CanRenderWhole) runs them together: every body's inputs at once, the voices
// of all bodies in one hand-over to the threads, then the chain body by body. The samples are those of the
// body-by-body render, bit for bit; the render threads just wait once per block instead of once per body. In a
// block that brings messages (a struck chord, a wheel turned) the bodies that take them go one by one and the runs
// of bodies between them together.
//
// At rest the block is not rendered. Fed silence, with no voice sounding and nothing queued, the engine is a
// fixed function of a small state: the chain's filter and sidechain memories, the glides, the controller
// smoothers, the oversampler's down stages (the rest mark), and rings that look alike from any position. A
// rendered block that began and ended at rest with the same mark proves that the next block of the same
// length would give the same samples and leave the same state (a decay that reached zero, or one that
// flush-to-zero froze at a tiny value or in a tiny cycle). The engine then replays that block's samples and
// advances and publishes what a rendered block would, without the per-sample loops. A note, a controller, a
// parameter change or another block length ends it.
//
// The controller queues MIDI into mSynth with offsets scaled by mOversampleFactor. Structural changes
// (oversampling mode, voice count) are applied between blocks: the controller writes the request, resets the
// engine and outputs one silent block.
//
// TVoice is the voice type, an iplugin::SynthVoice the engine creates and binds to itself. What the frame
// asks of it:
//   void Attach(Ardelon4MatrixState* state, const void* engine, int index, const int32_t* activeVoiceCount);
//   void AttachSourceSmoothers(double* smoothed); // the eight source smoothers, snapped at a note start
//   void AttachFrontEnd(const iplugin::MidiSynth* frontEnd); // optional: how to read its bend (MPE or not)
//   void HardReset();
//   void SetMono(bool mono);                  // the voice and its six envelopes start from their level
//   void SetLastTriggerTime(int64_t stamp);   // INT64_MAX keeps an excluded voice from being stolen
//   LUTEnvelope<double>& GetEnvelope(int osc); // osc 0..5
//
// Threads: ProcessBlock, Reset, ApplyOversampleMode, SetMaxVoices, HardResetAllVoices and SetOscEnvLUTs on the
// audio thread (Reset and SetOscEnvLUTs also before audio starts); SetEnvStage and the snapshot's shared values
// from the controller's thread; the meters are atomics the controller takes by exchange. No lock.
// Memory: Reset sizes every block buffer for its block size; nothing grows while blocks run.
template <typename T, typename TVoice> class Ardelon4DSP
{
public:
  static constexpr int kMaxActiveVoices = 32;
  static constexpr int kFrontEndBlock = 32;
  // The oversampling factor from which voices past one parallel group spread over the render threads.
  static constexpr int kSpreadFactor = 8;
  static constexpr int kNumModDest = Ardelon4MatrixState::kNumModDestinations;

  explicit Ardelon4DSP(int nVoices)
  {
    mSynth.GetVoiceAllocator().SetNoteGlideTime(0.0);
    mSynth.GetVoiceAllocator().CalcGlideTimesInSamples();
    // The voices scale the wheel by the sound's own bend ranges: the front end delivers a full bend as one
    // semitone.
    mSynth.SetPitchBendRange(1);
    mSpeedEnv.mLegato = true;
    for (int i = 0; i < nVoices; ++i)
    {
      mVoices.push_back(std::make_unique<TVoice>());
      TVoice* v = mVoices.back().get();
      v->Attach(&mState, this, i, &mActiveVoiceCount);
      v->AttachSourceSmoothers(mSourceSmoothed);
      if constexpr (requires { v->AttachFrontEnd(&mSynth); }) v->AttachFrontEnd(&mSynth);
      mSynth.GetVoiceAllocator().AddVoice(v, 0);
    }
    // A voice type that renders in groups gets the busy voices handed over in groups.
    if constexpr (requires { TVoice::ProcessGroup; })
      mSynth.GetVoiceAllocator().SetGroupRender(&TVoice::ProcessGroup, TVoice::kMaxGroup);
  }

  // Renders the voices on `workers` threads beside the audio thread, in groups of TVoice::kParallelGroup (see
  // iplugin::VoiceAllocator::SetParallelJobs); 0 renders them on the audio thread alone, as a single core
  // measures them. Main thread, while no block runs.
  void SetRenderThreads(int workers)
  {
    iplugin::VoiceAllocator& voices = mSynth.GetVoiceAllocator();
    voices.SetParallelJobs(nullptr, 0);
    mRenderThreads.reset();
    if constexpr (requires { TVoice::kParallelGroup; })
    {
      if (workers <= 0) return;
      mRenderThreads = std::make_unique<iplugin::ParallelJobs>(workers);
      voices.SetParallelJobs(mRenderThreads.get(), TVoice::kParallelGroup);
      if (mPrepared) voices.PrepareParallel(ParallelFrames());
    }
  }
  int GetRenderThreads() const { return mRenderThreads ? mRenderThreads->GetWorkers() : 0; }
  // Batches of voice groups handed to the render threads since they started.
  int64_t GetRenderBatches() const { return mRenderThreads ? mRenderThreads->GetBatches() : 0; }

  Ardelon4DSP(const Ardelon4DSP&) = delete;
  Ardelon4DSP& operator=(const Ardelon4DSP&) = delete;

  // Prepares for blocks of up to blockSize frames at sampleRate (Hz) and forces the requested oversampling
  // mode. A rate that is not above 0 counts as 44100; the block size is held to 1..16384.
  void Reset(double sampleRate, int blockSize)
  {
    mSampleRate = (sampleRate > 0.0 && std::isfinite(sampleRate)) ? sampleRate : 44100.0;
    mBlockSize = std::clamp(blockSize, 1, iplugin::OverSampler<T>::kMaxBlockSize);
    PrepareBuffers();

    mPostSum.Reset();
    if (!mSpeedEnv.IsIdle()) mSpeedEnv.Reset();
    mResonator.Clear();
    for (int s = 0; s < engine_mod::kNumSources; ++s) mSourceSmoothed[s] = engine_mod::ControllerTarget(mState, s);

    mCurrentOversampleMode = -1;
    ApplyOversampleMode(mRequestedOversampleMode);
    mPrepared = true;
  }

  // Renders nFrames frames into nOutputs channels. nFrames must not exceed the last Reset's block size: a
  // longer block, and any block before the first Reset (nothing is sized yet), is refused (silenced and
  // counted); an empty one at a raised rate does nothing.
  void ProcessBlock(T** inputs, T** outputs, int nOutputs, int nFrames)
  {
    (void)inputs;
    if (!outputs || nOutputs <= 0) return;
    nOutputs = std::min(nOutputs, 2);
    if (!mPrepared)
    {
      Refuse(outputs, nOutputs, nFrames);
      return;
    }
    if (mRequestedOversampleMode != mCurrentOversampleMode) ApplyOversampleMode(mRequestedOversampleMode);

    if (nFrames > mBlockSize || nFrames < 0)
    {
      Refuse(outputs, nOutputs, nFrames);
      return;
    }
    for (int c = 0; c < nOutputs; ++c) std::fill(outputs[c], outputs[c] + nFrames, T(0));

    const bool restBefore = mSkipAtRest && nFrames > 0 && AtRest();
    RestMark mark{};
    if (restBefore)
    {
      mark = TakeRestMark(nOutputs, nFrames);
      if (mQuiet && mark == mQuietMark)
      {
        RestBlock(outputs, nOutputs, nFrames);
        return;
      }
    }

    if (mOversampleFactor == 1)
      BlockBody(outputs, nOutputs, nFrames, mSmoothCoef, false);
    else if (nFrames > 0)
      mOverSampler.ProcessStretches(nullptr, outputs, nFrames, 0, nOutputs,
                                    [this, nOutputs](T**, T** outs, int n, int bodies)
                                    { Bodies(outs, nOutputs, n, bodies); });
    if (mOversampleFactor > 1 && mCeilingOn) mCeiling.Process(outputs, nOutputs, nFrames);

    mQuiet =
        restBefore && AtRest() && TakeRestMark(nOutputs, nFrames) == mark && KeepQuietBlock(outputs, nOutputs, nFrames);
    if (mQuiet) mQuietMark = mark;
  }

  // Whether blocks at rest may skip the render (on unless a test compares with and without), and how many did.
  void SetRestSkip(bool on)
  {
    mSkipAtRest = on;
    mQuiet = false;
  }
  int64_t GetRestBlocks() const { return mRestBlocks; }

  // Whether the oversampled output is held within full scale (on unless a test compares with and without).
  void SetOutputCeiling(bool on)
  {
    mCeilingOn = on;
    mCeiling.Clear();
  }

  // Whether the bodies of an oversampled block may hand their voices to the render threads all at once (on unless
  // a test compares with and without), and how many blocks did.
  void SetWholeBlocks(bool on) { mWholeBlocks = on; }
  int64_t GetWholeBlocks() const { return mWholeBlockCount; }

  // Switches the oversampling: mode 0..4 gives factor 1, 2, 4, 8, 16 (other values are held to that range).
  void ApplyOversampleMode(int mode)
  {
    mode = std::clamp(mode, 0, 4);
    mCurrentOversampleMode = mode;
    mOversampleFactor = 1 << mode;
    const auto order = static_cast<iplugin::EFactor>(mode);
    if (mOverSampler.GetOrder() != order) mOverSampler.SetOrder(order);
    mOverSampler.Reset(mBlockSize);
    mCeiling.Clear();

    const double rate = mOversampleFactor * mSampleRate;
    mSynth.SetSampleRateAndBlockSize(rate, mOversampleFactor * kFrontEndBlock);
    mSynth.ResetSampleTime();
    mSynth.GetVoiceAllocator().Clear();
    // At 8x and 16x every block runs eight or sixteen bodies, so the audio thread alone runs out of time with far
    // fewer voices than at the lower factors: past a few voices, they share the render threads.
    if constexpr (requires { TVoice::kSpreadAbove; })
      mSynth.GetVoiceAllocator().SetSpreadAbove(mOversampleFactor >= kSpreadFactor ? TVoice::kSpreadAbove : 0);

    mSmoothCoef = 1.0 - std::exp(-1.0 / (0.01 * mSampleRate));
    mSmoothCoefOS = 1.0 - std::exp(-1.0 / (0.01 * rate));
    mPostSum.SetRates(mSampleRate, static_cast<int>(0.15 * rate));
    mPostSum.SetProcessingRate(rate);

    mSpeedEnv.SetRate(rate);
    mResonator.SetSampleRate(rate);
    mQuiet = false; // a rest is seen anew at the new rate
    if (mSampleRateChangedFunc) mSampleRateChangedFunc();
    // The controller has just converted its rate-dependent values (the Speed coefficient among them) anew: the
    // glides take them at once rather than gliding for 0.15 s from values meant for the old rate.
    mPostSum.SettleGlides();
  }

  // Voices allowed to sound (1, 2, 4, 8, 16 or 32); one voice plays mono.
  void SetMaxVoices(int count)
  {
    count = std::clamp(count, 1, kMaxActiveVoices);
    mActiveVoiceCount = count;
    mSynth.GetVoiceAllocator().SetPolyMode(count == 1 ? iplugin::VoiceAllocator::kPolyModeMono
                                                      : iplugin::VoiceAllocator::kPolyModePoly);
    for (int i = 0; i < static_cast<int>(mVoices.size()); ++i)
    {
      if (i >= count) mVoices[i]->SetLastTriggerTime(INT64_MAX);
      mVoices[i]->SetMono(count == 1);
    }
  }

  void HardResetAllVoices()
  {
    for (auto& v : mVoices) v->HardReset();
  }

  // Segment time of oscillator envelope osc (0..5) on every voice: stage attack, decay or release; ms is
  // held to one sample at 44.1 kHz .. one minute.
  void SetEnvStage(int osc, int stage, double ms)
  {
    if (osc < 0 || osc >= Ardelon4MatrixState::kNumOscs || stage < kEnvStageAttack || stage >= kNumEnvStages) return;
    ms = std::clamp(std::isnan(ms) ? 0.0 : ms, 1.0 / 44.1, 60000.0);
    for (auto& v : mVoices)
    {
      LUTEnvelope<double>& env = v->GetEnvelope(osc);
      const double inc = (1.0 / env.mRate) / (ms / 1000.0);
      (stage == kEnvStageAttack ? env.mAttackInc : stage == kEnvStageDecay ? env.mDecayInc : env.mReleaseInc) = inc;
    }
  }

  // Shape tables of every voice's oscillator envelopes; the tables stay the controller's, which hands over whole
  // tables and leaves them unchanged while they are read. Audio thread, or before audio runs.
  void SetOscEnvLUTs(const double (*stageTables)[3][1024], const double (*blendTables)[1024])
  {
    if (!stageTables || !blendTables) return;
    for (auto& v : mVoices)
      for (int i = 0; i < Ardelon4MatrixState::kNumOscs; ++i)
      {
        LUTEnvelope<double>& env = v->GetEnvelope(i);
        env.mAttackLUT = stageTables[i][0];
        env.mDecayLUT = stageTables[i][1];
        env.mReleaseLUT = stageTables[i][2];
        env.mDecayBlendLUT = blendTables[i];
      }
  }

  // Smooths the eight controller sources over one block of n samples with one-pole coefficient c and
  // publishes them; with no destination using a controller they are not run and publish nothing.
  void AdvanceModSourceSmoothersBlock(int n, double c)
  {
    if (!NeedsModSourceSmoothers())
    {
      std::fill(std::begin(mState.mSourceValues), std::end(mState.mSourceValues), nullptr);
      mState.mSourceLen = 0;
      return;
    }
    double* bufs[engine_mod::kNumSources];
    for (int s = 0; s < engine_mod::kNumSources; ++s) bufs[s] = static_cast<double*>(mSourceSmoothBufs[s].Get());
    for (int i = 0; i < n; ++i)
      for (int s = 0; s < engine_mod::kNumSources; ++s)
      {
        mSourceSmoothed[s] += (engine_mod::ControllerTarget(mState, s) - mSourceSmoothed[s]) * c;
        bufs[s][i] = mSourceSmoothed[s];
      }
    for (int s = 0; s < engine_mod::kNumSources; ++s) mState.mSourceValues[s] = bufs[s];
    mState.mSourceLen = n;
  }

  // Raises the source and law meters of every destination to their values at sample index of this block.
  void PublishModMeters(int index, double speedEnvValue)
  {
    double src[engine_mod::kNumSources];
    engine_mod::ReadSources(mState, index, src);
    const double key = std::clamp(mState.mMonoNote / 127.0, 0.0, 1.0);
    const double velocity = mState.mMonoVelocityValid ? mState.mMonoVelocity : 0.0;
    // A route gives the same values wherever it stands (the laws are pure): a destination routed like the one
    // before it takes its values (most of them, as a sound starts, read the velocity plainly).
    int lastMask = -1;
    int lastLaw = -1;
    float s = 0.f;
    float l = 0.f;
    for (int d = 0; d < kNumModDest; ++d)
    {
      const Ardelon4MatrixState::ModRoute route = LoadShared(mState.mModRoute[d]);
      if (route.mask != lastMask || route.law != lastLaw)
      {
        lastMask = route.mask;
        lastLaw = route.law;
        const double sum = engine_mod::SumSources(route.mask, velocity, key, src);
        const double law =
            engine_mod::ApplyLawWithoutVoice(route.law, sum, mState, index, speedEnvValue, mPostSum.GetCompGain());
        s = static_cast<float>(sum);
        l = static_cast<float>(law);
      }
      MoveMeter(mModSourceMeters[d], s, true);
      if (route.law == kModLawMinimum)
        MoveMeter(mModLawMeters[d], l, false);
      else
        MoveMeter(mModLawMeters[d], l, true);
    }
  }

  bool NeedsModSourceSmoothers() const { return engine_mod::NeedsModSourceSmoothers(mState); }
  bool NeedsResonatorMod() const { return engine_mod::NeedsResonatorMod(mState); }
  bool NeedsCompressorSidechain() const { return engine_mod::NeedsCompressorSidechain(mState); }

  void PostSumChain(T** outputs, int nOutputs, int nFrames, const double* speedEnv, double coef)
  {
    mPostSum.Process(outputs, nOutputs, nFrames, speedEnv, coef);
  }

  double ResolveGlobalMod(int dest, int sampleIndex, double speedEnvValue) const
  {
    return mPostSum.ResolveGlobalMod(dest, sampleIndex, speedEnvValue);
  }

  int GetRefusedBlocks() const { return mRefusedBlocks + mPostSum.GetRefusedBlocks(); }
  // Oversampled output samples that the down filters had carried beyond full scale.
  long long GetCeilingHeldSamples() const { return mCeiling.GetHeldSamples(); }
  TVoice& GetVoice(int i) { return *mVoices[i]; }
  int GetNumVoices() const { return static_cast<int>(mVoices.size()); }
  ::PostSumChain& GetPostSum() { return mPostSum; }

  std::function<void()> mSampleRateChangedFunc; // called after every oversampling switch (controller)

private:
  // The voices belong to the engine; declared before the front end so that they outlive its pointers.
  std::vector<std::unique_ptr<TVoice>> mVoices;

public:
  iplugin::MidiSynth mSynth{iplugin::VoiceAllocator::kPolyModePoly, kFrontEndBlock};
  // Declared after the front end, whose allocator points at it, so that its workers stop first.
  std::unique_ptr<iplugin::ParallelJobs> mRenderThreads;
  iplugin::OverSampler<T> mOverSampler{iplugin::k2x, true, 2, 2};
  Ardelon4MatrixState mState;
  int32_t mRequestedOversampleMode = 1;
  int32_t mCurrentOversampleMode = 1;
  int32_t mOversampleFactor = 2;
  int32_t mActiveVoiceCount = kMaxActiveVoices;
  std::atomic<float> mModSourceMeters[kNumModDest] = {};
  std::atomic<float> mModLawMeters[kNumModDest] = {};
  double mSampleRate = 44100.0;
  int32_t mBlockSize = 32;
  double mSmoothCoef = 0.002265004693079553;
  double mSmoothCoefOS = 0.0011331443546039877;
  LUTEnvelope<double> mSpeedEnv;
  KIT_HeapBuf mSpeedEnvBuf{4096};
  Resonator mResonator;
  double mSourceSmoothed[engine_mod::kNumSources] = {};

private:
  ::PostSumChain mPostSum{mState, mResonator};
  OutputCeiling mCeiling;
  KIT_HeapBuf mSourceSmoothBufs[engine_mod::kNumSources];
  int32_t mRefusedBlocks = 0;
  bool mPrepared = false; // a Reset has sized the block buffers

  void Refuse(T** outputs, int nOutputs, int nFrames)
  {
    ++mRefusedBlocks;
    for (int c = 0; c < nOutputs; ++c)
      if (outputs[c] && nFrames > 0) std::fill(outputs[c], outputs[c] + nFrames, T(0));
  }

  static void MoveMeter(std::atomic<float>& meter, float v, bool raise)
  {
    if (raise && !(v > 0.f)) return;
    float seen = meter.load(std::memory_order_relaxed);
    while ((raise ? seen < v : v < seen) && !meter.compare_exchange_weak(seen, v, std::memory_order_relaxed))
    {
    }
  }

  // Every block buffer sized for the block size (at any factor a body sees at most that many samples); the Speed
  // envelope's and the smoothers' for every body of a block at the highest factor (WholeBlock), as far as the
  // render threads' buffers reach.
  void PrepareBuffers()
  {
    const int bytes = mBlockSize * static_cast<int>(sizeof(double));
    const int wholeBytes = std::max(ParallelFrames(), static_cast<int>(mBlockSize)) * static_cast<int>(sizeof(double));
    if (mSpeedEnvBuf.GetSize() < wholeBytes) mSpeedEnvBuf.Resize(wholeBytes, false);
    // Without room for a block at rest the engine simply renders every block.
    if (mQuietBlock.GetSize() < 2 * bytes) mQuietBlock.Resize(2 * bytes, false);
    for (KIT_HeapBuf& b : mSourceSmoothBufs)
      if (b.GetSize() < wholeBytes) b.Resize(wholeBytes, false);
    // The resonator's lines for the highest oversampling, so a later switch of factor allocates nothing; the
    // voice groups' buffers likewise.
    mResonator.Reserve(16.0 * mSampleRate);
    mSynth.GetVoiceAllocator().PrepareParallel(ParallelFrames());
    mCeiling.Prepare(mSampleRate, mBlockSize);
    bool ok = mSpeedEnvBuf.GetSize() >= bytes && mPostSum.Prepare(mBlockSize);
    for (const KIT_HeapBuf& b : mSourceSmoothBufs) ok = ok && b.GetSize() >= bytes;
    // Out of memory: take only the blocks the buffers can hold.
    if (!ok) mBlockSize = std::min({mSpeedEnvBuf.GetSize() / 8, mPostSum.GetCapacity(), SmallestSourceBuffer()});
  }

  // The oversampled frames a block body can hold at the highest factor; beyond 2^16 (huge host blocks) the rest
  // of a body renders on the audio thread alone rather than holding megabytes per group.
  int ParallelFrames() const { return std::min(16 * mBlockSize, 1 << 16); }

  int SmallestSourceBuffer() const
  {
    int n = INT_MAX;
    for (const KIT_HeapBuf& b : mSourceSmoothBufs) n = std::min(n, b.GetSize() / 8);
    return n;
  }

  void BlockBody(T** outputs, int nOutputs, int n, double c, bool oversampled)
  {
    if (oversampled)
      for (int ch = 0; ch < nOutputs; ++ch) std::fill(outputs[ch], outputs[ch] + n, T(0));

    const double* env = BodyInputs(n, c);
    mSynth.ProcessBlock(nullptr, outputs, 0, nOutputs, n);
    PostSumChain(outputs, nOutputs, n, env, c);
    if (n > 0) PublishModMeters(n - 1, env[n - 1]);
  }

  // What every block body runs before the voices: the Speed envelope, the controller smoothers and the
  // previous block's post-sum buffers, all published to the snapshot. Returns the envelope's n values.
  const double* BodyInputs(int n, double c)
  {
    const double* env = AdvanceSpeedAndSources(n, c);
    mPostSum.PublishPrevious();
    return env;
  }

  // The Speed envelope and the controller smoothers over n samples, published to the snapshot; both move a sample
  // at a time, so n samples at once give what the bodies that share them would.
  const double* AdvanceSpeedAndSources(int n, double c)
  {
    double* env = static_cast<double*>(mSpeedEnvBuf.Get());
    const double sustain = mState.mSpeedSustain; // one value for the block, as the voices take theirs
    for (int i = 0; i < n; ++i) env[i] = mSpeedEnv.Process(sustain, 1.0, 1.0);
    mState.mSpeedEnvValues = env;
    mState.mSpeedEnvLen = n;
    AdvanceModSourceSmoothersBlock(n, c);
    return env;
  }

  // The bodies of an oversampled block, n samples each, back to back in outputs: the runs of bodies between the
  // ones that take a message render together where they may, the others one by one.
  void Bodies(T** outputs, int nOutputs, int n, int bodies)
  {
    for (int k = 0; k < bodies;)
    {
      T* body[2] = {};
      for (int ch = 0; ch < nOutputs; ++ch) body[ch] = outputs[ch] + k * n;
      const int quiet = std::min(bodies - k, mSynth.BlocksBeforeNextMessage(n));
      if (CanRenderWhole(n, quiet))
      {
        WholeBlock(body, nOutputs, n, quiet);
        k += quiet;
        continue;
      }
      BlockBody(body, nOutputs, n, mSmoothCoefOS, true);
      ++k;
    }
  }

  // Whether the voices of all the bodies may render in one hand-over to the render threads and give the bits that
  // body after body gives. Body by body, all that moves between two bodies' voices is the chain's output, published
  // to the snapshot (the voice sum, the detector, the compressor gain, the resonator level), the Speed envelope's
  // and the smoothers' next values, and the front end's sub-blocks. So: no voice may read what the chain
  // publishes, no message may fall within the bodies, and the allocator must keep the same groups through them.
  bool CanRenderWhole(int n, int bodies) const
  {
    if (!mWholeBlocks || !mRenderThreads || bodies < 2 || mOversampleFactor < kSpreadFactor) return false;
    const int total = n * bodies;
    if (total > mSpeedEnvBuf.GetSize() / static_cast<int>(sizeof(double)) || total > SmallestSourceBuffer())
      return false;
    if (engine_mod::ReadsPostSum(mState)) return false;
    if constexpr (requires(const TVoice& v) { v.ReadsVoiceSum(); })
    {
      for (const auto& v : mVoices)
        if (v->GetSounding() && v->ReadsVoiceSum()) return false;
      return mSynth.CanRenderBodies(n, bodies);
    }
    return false;
  }

  // Every body's inputs at once, the voices of all bodies in one span, then the chain body by body on its slice,
  // with the snapshot showing each body's inputs as BlockBody would.
  void WholeBlock(T** outputs, int nOutputs, int n, int bodies)
  {
    const int total = n * bodies;
    const double c = mSmoothCoefOS;
    for (int ch = 0; ch < nOutputs; ++ch) std::fill(outputs[ch], outputs[ch] + total, T(0));
    const double* env = AdvanceSpeedAndSources(total, c);
    mSynth.ProcessBodies(outputs, nOutputs, n, bodies);
    const bool sources = mState.mSourceLen > 0;
    for (int k = 0; k < bodies; ++k)
    {
      const int at = k * n;
      mState.mSpeedEnvValues = env + at;
      mState.mSpeedEnvLen = n;
      for (int s = 0; s < engine_mod::kNumSources && sources; ++s)
        mState.mSourceValues[s] = static_cast<const double*>(mSourceSmoothBufs[s].Get()) + at;
      if (sources) mState.mSourceLen = n;
      mPostSum.PublishPrevious();
      T* body[2] = {};
      for (int ch = 0; ch < nOutputs; ++ch) body[ch] = outputs[ch] + at;
      PostSumChain(body, nOutputs, n, env + at, c);
      PublishModMeters(n - 1, env[at + n - 1]);
    }
    ++mWholeBlockCount;
  }

  // The values that still move at rest, and what the block is rendered for. Equal before and after a block
  // means the block left them as it found them.
  struct RestMark
  {
    ::PostSumChain::RestMark post;
    T down[2][iplugin::OverSampler<T>::kDownStateSize];
    double smoothed[engine_mod::kNumSources];
    double targets[engine_mod::kNumSources];
    double monoVelocity;
    int32_t monoNote;
    bool monoVelocityValid;
    int32_t factor;
    int32_t outputs;
    int32_t frames;
    bool operator==(const RestMark&) const = default;
  };

  RestMark TakeRestMark(int nOutputs, int nFrames) const
  {
    RestMark m{
        mPostSum.GetRestMark(), {},       {},     {}, mState.mMonoVelocity, mState.mMonoNote, mState.mMonoVelocityValid,
        mOversampleFactor,      nOutputs, nFrames};
    for (int c = 0; c < 2; ++c) mOverSampler.CopyDownState(c, m.down[c]);
    for (int s = 0; s < engine_mod::kNumSources; ++s)
    {
      m.smoothed[s] = mSourceSmoothed[s];
      m.targets[s] = engine_mod::ControllerTarget(mState, s);
    }
    return m;
  }

  // No message queued, no voice sounding, the Speed envelope idle and the chain at rest. A voice beyond the
  // active count never sounds: the allocator may count it busy, so that it is never chosen, but it is never
  // triggered.
  bool AtRest() const
  {
    if (mSynth.GetQueuedMessageCount() != 0 || !mSpeedEnv.IsIdle()) return false;
    const int active = std::min(static_cast<int>(mVoices.size()), static_cast<int>(mActiveVoiceCount));
    for (int i = 0; i < active; ++i)
      if (mVoices[i]->GetBusy()) return false;
    return mPostSum.IsAtRest() && mCeiling.IsIdle();
  }

  // Keeps the samples of a block at rest for the blocks that skip; false when there is no room for them.
  bool KeepQuietBlock(T** outputs, int nOutputs, int nFrames)
  {
    T* kept = static_cast<T*>(mQuietBlock.Get());
    if (!kept || mQuietBlock.GetSize() < 2 * nFrames * static_cast<int>(sizeof(T))) return false;
    for (int c = 0; c < nOutputs; ++c) std::copy(outputs[c], outputs[c] + nFrames, kept + c * nFrames);
    return true;
  }

  // The block at rest: the samples a rendered block gives, and everything it would publish or advance.
  void RestBlock(T** outputs, int nOutputs, int nFrames)
  {
    const double* env = BodyInputs(nFrames, mOversampleFactor == 1 ? mSmoothCoef : mSmoothCoefOS);
    // The front end's clock and control ramps run as in every body call; it does nothing while no voice is
    // busy, and a busy voice here is one beyond the active count, which adds nothing.
    for (int k = 0; k < mOversampleFactor; ++k) mSynth.ProcessBlock(nullptr, outputs, 0, nOutputs, nFrames);
    const T* kept = static_cast<const T*>(mQuietBlock.Get());
    for (int c = 0; c < nOutputs; ++c) std::copy(kept + c * nFrames, kept + (c + 1) * nFrames, outputs[c]);
    mPostSum.RestBlock(nOutputs, nFrames, nFrames * mOversampleFactor);
    PublishModMeters(nFrames - 1, env[nFrames - 1]);
    ++mRestBlocks;
  }

  bool mSkipAtRest = true;
  bool mCeilingOn = true;
  bool mWholeBlocks = true;
  int64_t mWholeBlockCount = 0;
  bool mQuiet = false; // the last rendered block was one at rest, kept in mQuietBlock, with mark mQuietMark
  RestMark mQuietMark{};
  KIT_HeapBuf mQuietBlock{4096};
  int64_t mRestBlocks = 0;
};
