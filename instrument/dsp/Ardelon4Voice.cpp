// The voice's lifecycle: construction, note start and release, busy test, hard reset, rates and modulation routing.
#include "instrument/dsp/Ardelon4Voice.h"

#include "instrument/dsp/EngineModSources.h"
#include "instrument/dsp/ModLaw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Starts, releases, silences and resets one synthesizer voice, and computes the rates and
// modulation values its render reads. Trigger decides between a fresh start, a fade before
// restarting and a legato pitch move; Release and Silence end the note through the envelopes. Two
// process-wide counters order and vary the notes across voices. A change to state that a kept lane
// was filled from must call LeaveLanes or advance a write counter, or rendering goes on from stale
// values.
std::atomic<uint32_t> Ardelon4Voice::sSpaceTriggerSeq{kTriggerSeqStep};
std::atomic<int64_t> Ardelon4Voice::sReleaseSeq{kReleaseSeqStart};
std::atomic<uint64_t> Ardelon4Voice::sMatrixReadings{0};
std::atomic<uint64_t> Ardelon4Voice::sSharedReadings{0};

namespace
{
constexpr double kTwoPowMinus32 = 1.0 / 4294967296.0;
constexpr uint16_t kRandomSourceBit = 1u << 10;
} // namespace

Ardelon4Voice::Ardelon4Voice() : mLaneKeep(std::make_unique<LaneKeep>())
{
  mLastTriggerTime = std::numeric_limits<int64_t>::max();
  std::fill(std::begin(mSpaceFrame), std::end(mSpaceFrame), -1);
  // Padding and all: the group's reads are compared as bytes.
  std::memset(static_cast<void*>(&mGroupReads), 0, sizeof(mGroupReads));
  // Each callback captures this voice's address, so the voice must stay where it was constructed.
  for (int i = 0; i < kNumOscs; ++i)
    mEnv[i].mRetriggerDoneFunc = [this, i]
    {
      // The retrigger fade has reached silence: the oscillator restarts from phase 0 whatever the sync mode.
      ResetOscillator(i, 0.0);
      mEnvStarted[i] = true;
    };
}

Ardelon4Voice::~Ardelon4Voice() = default;

void Ardelon4Voice::ResetNoteSequences()
{
  // Voices keep their own mSeed through this and through HardReset, so an exact repeat also needs
  // voices with the same seeds.
  sSpaceTriggerSeq.store(kTriggerSeqStep);
  sReleaseSeq.store(kReleaseSeqStart);
}

bool Ardelon4Voice::AnyEnvelopeActive() const
{
  return std::any_of(std::begin(mEnv), std::end(mEnv), [](const LUTEnvelope<double>& e) { return !e.IsIdle(); });
}

bool Ardelon4Voice::GetBusy() const
{
  return BeyondActiveCount() || AnyEnvelopeActive();
}

bool Ardelon4Voice::GetSoundsUntilReleased() const
{
  using Env = LUTEnvelope<double>;
  return mState && std::any_of(std::begin(mEnv), std::end(mEnv),
                               [](const Env& e)
                               {
                                 const bool holding = e.mStage == Env::kAttack || e.mStage == Env::kDecay ||
                                                      e.mStage == Env::kSustain || e.mStage == Env::kRetriggerFade;
                                 return holding && !e.mReleased && e.mSustainEnabled;
                               });
}

bool Ardelon4Voice::ReadsVoiceSum() const
{
  if (!mState) return false;
  const State& s = *mState;
  // Both the smoothed and the target value count: a cell gliding from 0.5 to 0 is still heard, and
  // one set from 0 to 0.5 is about to be.
  for (int q = 0; q < kNumOscs; ++q)
    if (mSmoothed.mPhaseMatrix[q][kMasterColumn] != 0.0 || s.mPhaseMatrix[q][kMasterColumn] != 0.0 ||
        mSmoothed.mAmpMatrix[q][kMasterColumn] != 0.0 || s.mAmpMatrix[q][kMasterColumn] != 0.0)
      return true;
  return mSmoothed.mSrcMaster != 0.0 || s.mSrcMaster != 0.0;
}

uint32_t Ardelon4Voice::NextRandom()
{
  // xorshift32 on the running value kept in mSeed's place during a trigger.
  uint32_t x = mSeed;
  // Zero would stay zero through these shifts, so mSeed must not be 0; a non-zero value never
  // becomes 0. For example, 1 gives 270369.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  mSeed = x;
  return x;
}

void Ardelon4Voice::SnapSourceSmoothers()
{
  if (!mSourceSmoothed || !mState) return;
  for (int s = 0; s < kNumSources; ++s) mSourceSmoothed[s] = engine_mod::ControllerTarget(*mState, s);
}

void Ardelon4Voice::ResetOscillator(int i, double phase)
{
  // A kept lane block holds its own phase and outputs and would render on from those, ignoring the
  // values set here.
  LeaveLanes();
  mPhase[i] = phase;
  mOutL[i] = mOutR[i] = 0.0;
  mLfoSine[i] = mLfoCos[i] = 0.0;
  ResetOscFilter(i);
}

void Ardelon4Voice::Trigger(double level, bool isRetrigger)
{
  if (BeyondActiveCount()) return;
  LeaveLanes(); // a note start fills the voice's lane afresh

  const bool anyActive = AnyEnvelopeActive();
  const bool held = std::any_of(std::begin(mEnv), std::end(mEnv),
                                [](const LUTEnvelope<double>& e) { return !e.IsIdle() && !e.mReleased; });

  if (mMono && held)
  {
    // Legato: only the pitch moves; envelopes, velocity, phases and random values carry on.
    const double glide = mState ? mState->mGlideSec * mSampleRate : 0.0;
    // The cap comes before the cast because converting a double beyond the int32_t range is
    // undefined. A glide of 0.1 s at 48000 Hz gives 4800 samples.
    mGlideSamples = glide > 0.5 ? static_cast<int32_t>(std::min(glide, 2147483647.0)) : 0;
    mNewNote = true;
    return;
  }

  mGlideSamples = 0;
  mNewNote = true;
  // The comparison is false for NaN, which therefore becomes velocity 0 like a negative level.
  mVelocity = level >= 0.0 ? std::min(level, 1.0) : 0.0;
  mSyncMode = mState ? mState->mOscSyncMode.Get() : 0;

  // Per-note random numbers: the shared sequence keeps voices started together apart.
  const uint32_t old = sSpaceTriggerSeq.fetch_add(kTriggerSeqStep);
  // The first trigger of a new voice gives 0x9E3779B9 ^ 0x61726465 = 0xFF451DDC. Later notes mix
  // in the value the previous note's draws left in mSeed.
  const uint32_t seed = old ^ mSeed;
  mSeed = seed != 0 ? seed : kInitialSeed;
  // Drawn whatever the sync mode, so that mode does not shift the values mRandom1 and mRandom2
  // get.
  for (uint32_t& r : mStartRand) r = NextRandom();
  std::fill(std::begin(mSpaceFrame), std::end(mSpaceFrame), -1);
  std::fill(std::begin(mSpaceFadeIn), std::end(mSpaceFadeIn), 1.0);
  ForgetWaveSwitches();
  // The exponent is in decibels: velocity 0.5 with a depth of 12 gives 6 dB, a gain of about 2.
  if (mState) mSmoothed.mSpeedVelGain = std::pow(10.0, mVelocity * mState->mSpeedDyn / 20.0);
  mRandom1 = NextRandom() * kTwoPowMinus32;
  mRandom2 = NextRandom() * kTwoPowMinus32;

  SnapSourceSmoothers();

  // Uses the activity sampled before any envelope was touched, so all oscillators take the same
  // branch. A retriggered voice keeps its phases for now, since the old note is still fading; the
  // callback set in the constructor resets them at silence.
  const bool retrigger = isRetrigger || (anyActive && !mMono);
  const bool keep = anyActive && mMono; // a mono voice still sounding after all its keys were released
  for (int i = 0; i < kNumOscs; ++i)
  {
    const double sustain = mState ? mState->mSustain[i].Get() : 1.0;
    const double decayLo = mState ? mState->mDecayLo[i].Get() : 0.0;
    mSustainHeld[i] = sustain;
    if (retrigger)
      mEnv[i].Retrigger(mVelocity, decayLo, sustain);
    else
    {
      // With sync off, a random value of 0x40000000 starts the oscillator at 0.25 cycles. A kept
      // mono voice skips the reset, so its waveform runs on without a jump.
      if (!keep) ResetOscillator(i, mSyncMode == kOscSyncOff ? mStartRand[i] * kTwoPowMinus32 : 0.0);
      mEnv[i].Start(mVelocity, decayLo, sustain);
    }
    mEnvStarted[i] = true;
  }
  // The held sustain levels were just taken exactly, so a glide left from the previous note must
  // not go on.
  mSustainGlideLeft = 0;
  mKeyScalingSet = false;

  if (mState)
  {
    SnapSmoothToTarget(*mState);
    mSeenChangeCount = static_cast<int64_t>(mState->mParamChangeCount.load(std::memory_order_relaxed));
    mSmoothCount = mSmoothLen;
  }
}

void Ardelon4Voice::Release()
{
  if (BeyondActiveCount()) return;
  for (LUTEnvelope<double>& e : mEnv) e.Release();
  // Stamps count up from INT64_MIN, so the voice released first has the lowest one.
  mLastTriggerTime = sReleaseSeq.fetch_add(1);
}

void Ardelon4Voice::Silence()
{
  if (BeyondActiveCount()) return;
  for (LUTEnvelope<double>& e : mEnv) e.FadeOut();
  // Takes its stamp from the same sequence as Release, so silenced and released voices sort
  // together by the order they ended in.
  mLastTriggerTime = sReleaseSeq.fetch_add(1);
}

void Ardelon4Voice::HardReset()
{
  LeaveLanes();
  for (int i = 0; i < kNumOscs; ++i)
  {
    mEnv[i].Reset();
    mEnvStarted[i] = true;
    ResetOscillator(i, 0.0);
  }
  mGlideLeft = 0;
  mCurPitch = 0.0;
  mGlideStep = 0.0;
  mNewNote = true;
  mGlideSamples = 0;
  mSustainGlideLeft = 0;
  mKeyScalingSet = false;
  ForgetWaveSwitches();
}

void Ardelon4Voice::SetSampleRateAndBlockSize(double sampleRate, int blockSize)
{
  (void)blockSize;
  // Written as a negated comparison so that NaN is rejected too; the previous rate and everything
  // derived from it then stay in force.
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return;
  LeaveLanes();
  mSampleRate = sampleRate;
  // One-pole step for a 10 ms time constant: about 0.002265 at 44100 Hz, which covers some 63% of
  // the distance in 441 samples.
  mSmoothCoef = 1.0 - std::exp(-1.0 / (0.01 * sampleRate));
  mSmoothMotion.SetAll();
  // 0.15 s is 15 time constants, after which about 3e-7 of a change remains; 6615 samples at 44100
  // Hz.
  mSmoothLen = static_cast<int32_t>(std::min(0.15 * sampleRate, 2147483647.0));
  mFilter.SetRate(sampleRate);
  for (LUTEnvelope<double>& e : mEnv) e.SetRate(sampleRate);
}

void Ardelon4Voice::SnapSmoothToTarget(const Ardelon4MatrixState& state)
{
  mSmoothed.SnapTo(state);
  mSmoothMotion.SetAll();
  // The cached matrix rows and the kept lanes compare this count to notice new smoothed values;
  // without the increment they would go on using the old ones.
  ++mSmoothedWrites;
}

double Ardelon4Voice::ResolveMod(int destination, int oscillator, const double* envLevels, int sampleIndex) const
{
  (void)oscillator;
  if (!mState || destination < 0 || destination >= Ardelon4MatrixState::kNumModDestinations) return mVelocity;
  const Ardelon4MatrixState& s = *mState;
  const Ardelon4MatrixState::ModRoute route = LoadShared(s.mModRoute[destination]);
  // Source bit 0 is the velocity, so this common route skips the summing below.
  if (route.mask == 1 && route.law == kModLawPlain) return mVelocity;

  double sum = 1.0; // a route without sources passes a constant 1 into its law
  if (route.mask != 0)
  {
    double sources[engine_mod::kNumSources] = {};
    if (route.mask & kControllerSourceBits) engine_mod::ReadSources(s, sampleIndex, sources);
    // Turns octaves from A4 into a MIDI note over 127: pitch 0 gives 69 / 127, about 0.543, and
    // one octave up gives 81 / 127, about 0.638. It reads the pitch input, not the gliding pitch.
    const double key = (12.0 * mInputs[kVoiceControlPitch].mEndValue + 69.0) / 127.0;
    // Keeps bits 0 to 9: a mask of 0x403 leaves 0x003 for SumSources, and the random bit is
    // handled on its own below.
    const uint16_t noRandom = route.mask & (kRandomSourceBit - 1);
    sum = noRandom ? engine_mod::SumSources(noRandom, mVelocity, key > 0.0 ? std::min(key, 1.0) : 0.0, sources) : 0.0;
    // The per-note random value joins last and the total is capped: 0.75 + 0.5 gives 1.
    if (route.mask & kRandomSourceBit) sum = std::min(sum + mRandom1, 1.0);
  }

  const ModLawCtx ctx{mState, envLevels, sampleIndex, 0.0, 1.0, mOutL, mOutR, mRandom2, true};
  return ApplyModLaw<double>(route.law, sum, ctx);
}
