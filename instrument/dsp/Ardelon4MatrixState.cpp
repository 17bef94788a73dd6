// Defaults of the parameter snapshot: what the engine plays before any parameter is dispatched.
#include "instrument/dsp/Ardelon4MatrixState.h"

#include <algorithm>

Ardelon4MatrixState::ModRoute Ardelon4MatrixState::DefaultModRoute(int dest)
{
  ModRoute route;
  if (dest >= kDestOscLevel && dest <= kDestMasterLevel)
    route.mask = 0;
  else if (dest >= 0 && dest < kDestAmDyn && (dest % 6 == kDestAB || dest % 6 == kDestABC))
    route.law = static_cast<uint8_t>(dest / 6 + 1);
  return route;
}

Ardelon4MatrixState::Ardelon4MatrixState() : mParamChangeCount(0)
{
  for (int i = 0; i < kNumOscs; ++i)
  {
    mRatio[i] = 1.0;
    mPhaseDeg[i] = 0.0;
    mSineLevel[i] = 1.0;
    mSineDyn[i] = 0.0;
    mCosineLevel[i] = 0.0;
    mCosPhase[i] = 0.25;
    mCosineDyn[i] = 0.0;
    mCosPhaseDyn[i] = 0.0;
    mCosineMultiply[i] = 0.0;
    mSustain[i] = 1.0;
    mDecayLo[i] = 0.0;
    mPhaseDyn[i] = 0.0;
    mIsLFO[i] = false;
    mStripMute[i] = false;
    mKeyMode[i] = true;
    mOscOn[i] = true;
    mWaveMode[i] = 0;
    mAB[i] = 1.0;
    mABC[i] = 1.0;
    mABDyn[i] = 0.0;
    mABCDyn[i] = 0.0;
    mFixed[i] = false;
    mFixedHz[i] = 10.0;
    std::fill(std::begin(mKlsGain[i]), std::end(mKlsGain[i]), 1.0);
    mKbdRate[i] = 0.0;
    mSpaceXFade[i] = 8192; // 32 periods
    mSpaceTable[i].store(nullptr, std::memory_order_relaxed);
    mWaveFrames[i] = nullptr;
    mOscPoles[i] = 1;
  }
  mOscSyncMode = 0;
  mEgToPitch = 0.0;
  mPitchSource = 0;

  mBeatPos = 0.0;
  mFreeBeatPos = 0.0;
  mTempo = 120.0;
  mTransportRunning = false;

  // Only oscillator 1 and the master are audible until the parameters arrive.
  for (auto& row : mAmpMatrix) std::fill(std::begin(row), std::end(row), 0.0);
  mAmpMatrix[6][0] = 1.0;
  mAmpMatrix[6][6] = 1.0;
  for (auto& row : mPhaseMatrix) std::fill(std::begin(row), std::end(row), 0.0);
  for (auto& row : mAmpMode) std::fill(std::begin(row), std::end(row), uint8_t{0});
  for (auto& row : mPhaseMode) std::fill(std::begin(row), std::end(row), uint8_t{1});

  mTuneA = 440.0;
  mAmMaster = 1.0;
  mAmDyn = 0.0;
  mFmMaster = 1.0;
  mFmDyn = 0.0;
  mSpeedDyn = 0.0;
  mTime = 1.0;
  mTimeDyn = 0.0;
  mResoFbDyn = 0.0;
  mBendDown = 2.0;
  mBendUp = 2.0;
  mGlideSec = 0.0;
  mSpeedCoef = 1.0;
  mSpeedSustain = 1.0;
  mSpeedDecayLo = 0.0;

  mSpeedEnvValues = nullptr;
  mSpeedEnvLen = 0;
  mSumL = mSumR = nullptr;
  mSumLen = 0;
  mDetector = mCompGain = nullptr;
  mCompLen = 0;
  mResoLevel = nullptr;
  mResoLen = 0;
  std::fill(std::begin(mSourceValues), std::end(mSourceValues), nullptr);
  mSourceLen = 0;

  mMonoVelocity = 0.0;
  mMonoVelocityValid = false;
  mCompTime = 1.0;
  mCompThresh = 0.1;
  mMonoToAmp = 0.0;
  mMonoNote = 60;
  mSpeedMix = 1.0;
  mSpeedReso = 0.0;
  mSpeedPower = 1.0;
  std::fill(std::begin(mCurveA), std::end(mCurveA), 0.0);
  std::fill(std::begin(mCurveB), std::end(mCurveB), 0.0);
  mCurvePower = -1.0;
  mKeyFollow = 0.0;
  mPoleSpread = 0.0;
  mBrake = false;
  mMixFlip = false;
  mSpeedType = 0;
  mMasterPoles = 1;
  mFollowOwn = 0.0;
  mFollowSpeed = 0.0;
  mSrcMaster = 0.0;
  mSoftClip = 1.0;

  for (int d = 0; d < 12; ++d) mTuning[d] = d;

  for (int d = 0; d < kNumModDestinations; ++d) mModRoute[d] = DefaultModRoute(d);
  std::fill(std::begin(mStripModRange), std::end(mStripModRange), 50.0);
  std::fill(std::begin(mUserCC), std::end(mUserCC), -1);
  std::fill(std::begin(mCC), std::end(mCC), 0.0);
}
