// The voice's lifecycle: construction, note start and release, busy test, hard reset, rates and modulation routing.
#include "instrument/dsp/Ardelon4Voice.h"

#include "instrument/dsp/ModLaw.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::atomic<uint32_t> Ardelon4Voice::sSpaceTriggerSeq{kTriggerSeqStep};
std::atomic<int64_t> Ardelon4Voice::sReleaseSeq{kReleaseSeqStart};

namespace
{
constexpr double kTwoPowMinus32 = 1.0 / 4294967296.0;

// Routing source bits.
enum ESource
{
  kSrcVelocity = 0,
  kSrcKey,
  kSrcModWheel,
  kSrcAftertouch,
  kSrcFoot,
  kSrcBreath,
  kSrcExpression,
  kSrcUserCC1,
  kSrcUserCC2,
  kSrcUserCC3,
  kSrcRandom,
  kNumSources
};

// The engine's smoother order: pressure, CC1, CC2, CC4, CC11, user CC 1..3.
enum ESmoother
{
  kSmPressure = 0,
  kSmCC1,
  kSmCC2,
  kSmCC4,
  kSmCC11,
  kSmUser1
};

// The latest raw value of one smoother's controller; an unassigned or out-of-range user controller reads 0.
double RawSourceValue(const Ardelon4MatrixState& s, int smoother)
{
  switch (smoother)
  {
  case kSmPressure:
    return s.mCC[128];
  case kSmCC1:
    return s.mCC[1];
  case kSmCC2:
    return s.mCC[2];
  case kSmCC4:
    return s.mCC[4];
  case kSmCC11:
    return s.mCC[11];
  default:
  {
    const int cc = s.mUserCC[smoother - kSmUser1];
    return (cc >= 0 && cc <= 127) ? s.mCC[cc] : 0.0;
  }
  }
}
} // namespace

Ardelon4Voice::Ardelon4Voice()
{
  mLastTriggerTime = std::numeric_limits<int64_t>::max();
  std::fill(std::begin(mSpaceFrame), std::end(mSpaceFrame), -1);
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

uint32_t Ardelon4Voice::NextRandom()
{
  // xorshift32 on the running value kept in mSeed's place during a trigger.
  uint32_t x = mSeed;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  mSeed = x;
  return x;
}

void Ardelon4Voice::SnapSourceSmoothers()
{
  if (!mSourceSmoothed || !mState) return;
  for (int s = 0; s < kNumSources; ++s) mSourceSmoothed[s] = RawSourceValue(*mState, s);
}

void Ardelon4Voice::ResetOscillator(int i, double phase)
{
  mPhase[i] = phase;
  mOutL[i] = mOutR[i] = 0.0;
  mLfoSine[i] = mLfoCos[i] = mLfoSinePrev[i] = mLfoCosPrev[i] = 0.0;
  ResetOscFilter(i);
}

void Ardelon4Voice::Trigger(double level, bool isRetrigger)
{
  if (BeyondActiveCount()) return;

  const bool anyActive = AnyEnvelopeActive();
  const bool held = std::any_of(std::begin(mEnv), std::end(mEnv),
                                [](const LUTEnvelope<double>& e) { return !e.IsIdle() && !e.mReleased; });

  if (mMono && held)
  {
    // Legato: only the pitch moves; envelopes, velocity, phases and random values carry on.
    const double glide = mState ? mState->mGlideSec * mSampleRate : 0.0;
    mGlideSamples = glide > 0.5 ? static_cast<int32_t>(std::min(glide, 2147483647.0)) : 0;
    mNewNote = true;
    return;
  }

  mGlideSamples = 0;
  mNewNote = true;
  mVelocity = level >= 0.0 ? std::min(level, 1.0) : 0.0;
  mSyncMode = mState ? mState->mOscSyncMode : 0;

  // Per-note random numbers: the shared sequence keeps voices started together apart.
  const uint32_t old = sSpaceTriggerSeq.fetch_add(kTriggerSeqStep);
  const uint32_t seed = old ^ mSeed;
  mSeed = seed != 0 ? seed : kInitialSeed;
  for (uint32_t& r : mStartRand) r = NextRandom();
  std::fill(std::begin(mSpaceFrame), std::end(mSpaceFrame), -1);
  if (mState) mSmoothed.mSpeedVelGain = std::pow(10.0, mVelocity * mState->mSpeedDyn / 20.0);
  mRandom1 = NextRandom() * kTwoPowMinus32;
  mRandom2 = NextRandom() * kTwoPowMinus32;

  SnapSourceSmoothers();

  const bool retrigger = isRetrigger || (anyActive && !mMono);
  const bool keep = anyActive && mMono; // a mono voice still sounding after all its keys were released
  for (int i = 0; i < kNumOscs; ++i)
  {
    const double sustain = mState ? mState->mSustain[i] : 1.0;
    const double decayLo = mState ? mState->mDecayLo[i] : 0.0;
    if (retrigger)
      mEnv[i].Retrigger(mVelocity, decayLo, sustain);
    else
    {
      if (!keep) ResetOscillator(i, mSyncMode == 2 ? mStartRand[i] * kTwoPowMinus32 : 0.0);
      mEnv[i].Start(mVelocity, decayLo, sustain);
    }
    mEnvStarted[i] = true;
  }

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
  mLastTriggerTime = sReleaseSeq.fetch_add(1);
}

void Ardelon4Voice::HardReset()
{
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
}

void Ardelon4Voice::SetSampleRateAndBlockSize(double sampleRate, int blockSize)
{
  (void)blockSize;
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return;
  mSampleRate = sampleRate;
  mSmoothCoef = 1.0 - std::exp(-1.0 / (0.01 * sampleRate));
  mSmoothLen = static_cast<int32_t>(std::min(0.15 * sampleRate, 2147483647.0));
  for (LUTEnvelope<double>& e : mEnv) e.SetRate(sampleRate);
}

void Ardelon4Voice::SnapSmoothToTarget(const Ardelon4MatrixState& state)
{
  mSmoothed.SnapTo(state);
}

double Ardelon4Voice::ResolveMod(int destination, int oscillator, const double* envLevels, int sampleIndex) const
{
  (void)oscillator;
  if (!mState || destination < 0 || destination >= Ardelon4MatrixState::kNumModDestinations) return mVelocity;
  const Ardelon4MatrixState& s = *mState;
  const Ardelon4MatrixState::ModRoute route = s.mModRoute[destination];
  if (route.mask == 1 && route.law == 0) return mVelocity;

  double sum = 1.0; // a route without sources passes a constant 1 into its law
  if (route.mask != 0)
  {
    const bool fromBuffers = sampleIndex >= 0 && s.mSourceValues[kSmPressure] && sampleIndex < s.mSourceLen;
    auto controller = [&](int smoother)
    {
      if (!fromBuffers) return RawSourceValue(s, smoother);
      const double* buffer = s.mSourceValues[smoother];
      return buffer ? buffer[sampleIndex] : 0.0;
    };
    sum = 0.0;
    for (int bit = 0; bit < kNumSources; ++bit)
    {
      if (!(route.mask & (1u << bit))) continue;
      switch (bit)
      {
      case kSrcVelocity:
        sum += mVelocity;
        break;
      case kSrcKey:
      {
        const double key = (12.0 * mInputs[kVoiceControlPitch].mEndValue + 69.0) / 127.0;
        sum += key > 0.0 ? std::min(key, 1.0) : 0.0;
        break;
      }
      case kSrcModWheel:
        sum += controller(kSmCC1);
        break;
      case kSrcAftertouch:
        sum += controller(kSmPressure);
        break;
      case kSrcFoot:
        sum += controller(kSmCC4);
        break;
      case kSrcBreath:
        sum += controller(kSmCC2);
        break;
      case kSrcExpression:
        sum += controller(kSmCC11);
        break;
      case kSrcRandom:
        sum += mRandom1;
        break;
      default:
        sum += controller(kSmUser1 + bit - kSrcUserCC1);
        break;
      }
    }
    sum = std::min(sum, 1.0);
  }

  ModLawCtx ctx;
  ctx.mState = mState;
  ctx.mEnvLevels = envLevels;
  ctx.mIndex = sampleIndex;
  ctx.mSpeedEnvValue = 0.0;
  ctx.mCompGain = 1.0;
  ctx.mOscOutL = mOutL;
  ctx.mOscOutR = mOutR;
  ctx.mRandom = mRandom2;
  ctx.mHasVoice = true;
  return ApplyModLaw<double>(route.law, sum, ctx);
}
