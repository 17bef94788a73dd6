// Recalling a slot's parameters: the part of a slot recall the preset library needs until the slots bring the
// whole recall (handles, tables, wave stacks and the record check).
#include "instrument/Ardelon4.h"

bool Ardelon4::RecallSlot(int slot)
{
  if (slot < 0 || slot >= kNumSlots) return false;
  const Ardelon4Preset& rec = mSlots[slot];
  const bool tracking = mSlotTracking;
  mSlotTracking = false;
  for (int p = 0; p < kNumArdelon4Params; ++p)
  {
    if (IsArdelon4PerformanceParam(p)) continue;
    iplugin::IParam* param = GetParam(p);
    param->Set(param->Constrain(rec.params[p]));
    OnParamChange(p);
  }
  mSlotTracking = tracking;
  return true;
}
