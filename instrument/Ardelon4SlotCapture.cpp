// Capturing the current sound into the A/B/C slots.
#include "instrument/Ardelon4.h"

#include <algorithm>
#include <cstring>

void Ardelon4::CaptureToSlot(int slot)
{
  if (!SlotBank::Valid(slot)) return;
  Ardelon4Preset& record = mSlots.Slot(slot);
  for (int p = 0; p < kNumArdelon4Params; ++p)
    if (!IsArdelon4PerformanceParam(p)) record.params[p] = ParamValue(p);
  CaptureNonParamState(record);
}

void Ardelon4::SyncActiveSlotNonParamState()
{
  if (mSlots.Tracking()) CaptureNonParamState(mSlots.ActiveSlot());
}

void Ardelon4::CaptureNonParamState(Ardelon4Preset& r) const
{
  // The record keeps its own tuning table: a table is written into a sound only when it is saved to a file.
  double tuningTable[Ardelon4Sound::kTuningDegrees];
  std::copy(std::begin(r.sound.tuningTable), std::end(r.sound.tuningTable), std::begin(tuningTable));
  r.sound = mSound;
  std::copy(std::begin(tuningTable), std::end(tuningTable), std::begin(r.sound.tuningTable));

  // The cell modes are edited in the engine's snapshot.
  const Ardelon4MatrixState& s = mDSP.mState;
  static_assert(sizeof(r.sound.ampMode) == sizeof(s.mAmpMode) && sizeof(r.sound.phaseScale) == sizeof(s.mPhaseMode));
  std::memcpy(r.sound.ampMode, s.mAmpMode, sizeof(r.sound.ampMode));
  std::memcpy(r.sound.phaseScale, s.mPhaseMode, sizeof(r.sound.phaseScale));
}

void Ardelon4::CaptureSpaceStackToSlot(Ardelon4Preset& rec) const
{
  std::copy(&mSound.spaceStack[0][0], &mSound.spaceStack[0][0] + kNumOscs * kMaxStackKeys, &rec.sound.spaceStack[0][0]);
  std::copy(std::begin(mSound.spaceStackCount), std::end(mSound.spaceStackCount),
            std::begin(rec.sound.spaceStackCount));
}
