// Capturing the current sound into the A/B/C slots.
#include "instrument/Ardelon4.h"

#include <algorithm>
#include <cstring>

void Ardelon4::CaptureToSlot(int slot)
{
  if (slot < 0 || slot >= kNumSlots) return;
  Ardelon4Preset& record = mSlots[slot];
  for (int p = 0; p < kNumArdelon4Params; ++p)
    if (!IsArdelon4PerformanceParam(p)) record.params[p] = ParamValue(p);
  CaptureNonParamState(record);
}

void Ardelon4::SyncActiveSlotNonParamState()
{
  if (mSlotTracking && mActiveSlot >= 0 && mActiveSlot < kNumSlots) CaptureNonParamState(mSlots[mActiveSlot]);
}

void Ardelon4::CaptureNonParamState(Ardelon4Preset& r) const
{
  const Ardelon4MatrixState& s = mDSP.mState;
  static_assert(sizeof(r.ampMode) == sizeof(s.mAmpMode) && sizeof(r.phaseScale) == sizeof(s.mPhaseMode));
  std::memcpy(r.ampMode, s.mAmpMode, sizeof(r.ampMode));
  std::memcpy(r.phaseScale, s.mPhaseMode, sizeof(r.phaseScale));
  for (int n = 0; n < kNumOscs; ++n)
  {
    r.cosineFlip[n] = mCosineFlip[n];
    r.cosineMod[n] = mCosineMod[n];
    r.showTable[n] = mOscPageView[n];
    for (int st = 0; st < kEnvStages; ++st) r.oscEnvHandles[n][st] = mEnvHandles[n][st];
    r.oscDecayHandles[n] = mDecayHandles[n];
    r.oscTableHandles[n] = mTableHandles[n];
    r.morphFirst[n] = mMorphPoints[0][n];
    r.morphLast[n] = mMorphPoints[1][n];
    r.oscKlsHandles[n] = mKlsHandles[n];
    r.oscStripMute[n] = mStripMute[n];
  }
  for (int st = 0; st < kEnvStages; ++st) r.monoEnvHandles[st] = mMonoEnvHandles[st];
  std::copy(std::begin(mModRoute), std::end(mModRoute), std::begin(r.modRouting));
  std::copy(std::begin(mStripModRange), std::end(mStripModRange), std::begin(r.stripModScale));
  std::copy(std::begin(mUserCC), std::end(mUserCC), std::begin(r.userCC));
  CaptureSpaceStackToSlot(r);
}

void Ardelon4::CaptureSpaceStackToSlot(Ardelon4Preset& rec) const
{
  for (int n = 0; n < kNumOscs; ++n)
  {
    const int count = std::min<int>(int(mWaveStacks[n].size()), kMaxStackKeys);
    for (int k = 0; k < kMaxStackKeys; ++k)
      rec.spaceStack[n][k] = k < count ? mWaveStacks[n][k] : spacetables::SpaceTableKey{};
    rec.spaceStackCount[n] = uint8_t(count);
  }
}
