// The voice's smoothed copies of the snapshot: defaults, snapping and the per-sample glide.
#include "instrument/dsp/VoiceSmoothing.h"

#include <algorithm>

namespace
{
// Wraps a difference or an angle in degrees into -180..180 (one turn at most, which is all a step can need).
inline double WrapDegrees(double d)
{
  if (d > 180.0) return d - 360.0;
  if (d < -180.0) return d + 360.0;
  return d;
}

// Visits every smoothed value with its snapshot field: f(value, target, isPhase).
template <typename F> void ForEachValue(SmoothedParams& p, const Ardelon4MatrixState& s, F&& f)
{
  for (int i = 0; i < SmoothedParams::kNumOscs; ++i)
  {
    f(p.mRatio[i], s.mRatio[i], false);
    f(p.mPhaseDeg[i], s.mPhaseDeg[i], true);
    f(p.mPhaseDyn[i], s.mPhaseDyn[i], true);
    f(p.mSineLevel[i], s.mSineLevel[i], false);
    f(p.mSineDyn[i], s.mSineDyn[i], false);
    f(p.mCosineLevel[i], s.mCosineLevel[i], false);
    f(p.mCosineDyn[i], s.mCosineDyn[i], false);
    f(p.mCosineMultiply[i], s.mCosineMultiply[i], false);
    f(p.mCosPhase[i], s.mCosPhase[i], false);
    f(p.mCosPhaseDyn[i], s.mCosPhaseDyn[i], false);
    f(p.mAB[i], s.mAB[i], false);
    f(p.mABC[i], s.mABC[i], false);
    f(p.mABDyn[i], s.mABDyn[i], false);
    f(p.mABCDyn[i], s.mABCDyn[i], false);
  }
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) f(p.mAmpMatrix[r][c], s.mAmpMatrix[r][c], false);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) f(p.mPhaseMatrix[r][c], s.mPhaseMatrix[r][c], false);
  f(p.mAmMaster, s.mAmMaster, false);
  f(p.mFmMaster, s.mFmMaster, false);
  f(p.mTime, s.mTime, false);
  f(p.mEgToPitch, s.mEgToPitch, false);
  f(p.mBendDown, s.mBendDown, false);
  f(p.mBendUp, s.mBendUp, false);
  f(p.mSpeedCoef, s.mSpeedCoef, false);
  f(p.mSpeedMix, s.mSpeedMix, false);
  f(p.mSpeedReso, s.mSpeedReso, false);
  f(p.mKeyFollow, s.mKeyFollow, false);
  f(p.mPoleSpread, s.mPoleSpread, false);
  f(p.mFollowOwn, s.mFollowOwn, false);
  f(p.mFollowSpeed, s.mFollowSpeed, false);
  f(p.mSrcMaster, s.mSrcMaster, false);
}
} // namespace

SmoothedParams::SmoothedParams()
{
  auto fill = [](double* values, double v) { std::fill(values, values + kNumOscs, v); };
  fill(mRatio, 1.0);
  fill(mPhaseDeg, 0.0);
  fill(mPhaseDyn, 0.0);
  fill(mSineLevel, 1.0);
  fill(mSineDyn, 0.0);
  fill(mCosineLevel, 0.0);
  fill(mCosineDyn, 0.0);
  fill(mCosineMultiply, 0.0);
  fill(mCosPhase, 0.25);
  fill(mCosPhaseDyn, 0.0);
  fill(mAB, 1.0);
  fill(mABC, 1.0);
  fill(mABDyn, 0.0);
  fill(mABCDyn, 0.0);
  for (auto& row : mAmpMatrix) std::fill(std::begin(row), std::end(row), 0.0);
  for (auto& row : mPhaseMatrix) std::fill(std::begin(row), std::end(row), 0.0);
  mAmMaster = mFmMaster = 1.0;
  mSpeedVelGain = 1.0;
  mTime = 1.0;
  mEgToPitch = 0.0;
  mBendDown = mBendUp = 2.0;
  mSpeedCoef = 1.0;
  mSpeedMix = 1.0;
  mSpeedReso = mKeyFollow = mPoleSpread = mFollowOwn = mFollowSpeed = mSrcMaster = 0.0;
}

void SmoothedParams::SnapTo(const Ardelon4MatrixState& state)
{
  ForEachValue(*this, state, [](double& v, double target, bool) { v = target; });
}

void SmoothedParams::StepToward(const Ardelon4MatrixState& state, double coef)
{
  ForEachValue(*this, state,
               [coef](double& v, double target, bool isPhase)
               {
                 if (isPhase)
                   v = WrapDegrees(v + WrapDegrees(target - v) * coef);
                 else
                   v = v + (target - v) * coef;
               });
}
