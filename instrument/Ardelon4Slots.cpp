// Recalling the A/B/C slots, the slot clipboard, and the pieces of a recall the pastes and the state restore share.
//
// Main thread. A recall writes the matrix state and the tables with plain stores while the audio thread reads
// them; each parameter dispatch raises the state's change counter, so the voices glide into the recalled sound.
#include "instrument/Ardelon4.h"

#include <algorithm>
#include <cmath>

#include "instrument/presets/Ardelon4PresetCheck.h"

namespace
{

bool ValidSlot(int slot)
{
  return slot >= 0 && slot < Ardelon4::kNumSlots;
}

// The readings a recall gives stray bytes (flags as 0 or 1, page views of 3 or more as the envelope view, at most
// eight stack keys), then the record check. False when a value of the record may not reach the engine.
bool PrepareForRecall(const Ardelon4Preset& stored, Ardelon4Preset& out)
{
  out = stored;
  for (int n = 0; n < Ardelon4Preset::kNumOscs; ++n)
  {
    out.cosineFlip[n] = out.cosineFlip[n] != 0;
    out.cosineMod[n] = out.cosineMod[n] != 0;
    out.oscStripMute[n] = out.oscStripMute[n] != 0;
    if (out.showTable[n] >= kArdelon4PageViews) out.showTable[n] = 0;
    out.spaceStackCount[n] = std::min<uint8_t>(out.spaceStackCount[n], Ardelon4Preset::kMaxStackKeys);
  }
  return Ardelon4PresetIsSound(out);
}

} // namespace

void Ardelon4::SetParamFromSound(int idx, double value)
{
  iplugin::IParam* param = GetParam(idx);
  if (!param || !std::isfinite(value)) return;
  param->Set(value); // snapped to the step (halves away from zero) and clamped
  SendParameterValueFromDelegate(idx, param->ToNormalized(param->Value()), true);
  OnParamChange(idx);
}

void Ardelon4::ApplyMatrixModes(const Ardelon4Preset& rec)
{
  Ardelon4MatrixState& s = mDSP.mState;
  std::copy(std::begin(rec.ampMode), std::end(rec.ampMode), &s.mAmpMode[0][0]);
  std::copy(std::begin(rec.phaseScale), std::end(rec.phaseScale), &s.mPhaseMode[0][0]);
}

void Ardelon4::ApplyCosineFlags(const Ardelon4Preset& rec)
{
  for (int n = 0; n < kNumOscs; ++n)
  {
    mCosineFlip[n] = rec.cosineFlip[n] != 0;
    mCosineMod[n] = rec.cosineMod[n] != 0;
    mDSP.mState.mCosineMultiply[n] = mCosineMod[n] ? 1.0 : 0.0;
  }
}

void Ardelon4::ApplyHandles(const Ardelon4Preset& rec)
{
  for (int n = 0; n < kNumOscs; ++n)
  {
    for (int st = 0; st < kEnvStages; ++st) mEnvHandles[n][st] = rec.oscEnvHandles[n][st];
    mDecayHandles[n] = rec.oscDecayHandles[n];
    mTableHandles[n] = rec.oscTableHandles[n];
    mKlsHandles[n] = rec.oscKlsHandles[n];
    mMorphPoints[0][n] = rec.morphFirst[n];
    mMorphPoints[1][n] = rec.morphLast[n];
  }
  for (int st = 0; st < kEnvStages; ++st) mMonoEnvHandles[st] = rec.monoEnvHandles[st];
}

void Ardelon4::ApplyRoutingAndStrip(const Ardelon4Preset& rec)
{
  std::copy(std::begin(rec.modRouting), std::end(rec.modRouting), std::begin(mModRoute));
  std::copy(std::begin(rec.userCC), std::end(rec.userCC), std::begin(mUserCC));
  std::copy(std::begin(rec.stripModScale), std::end(rec.stripModScale), std::begin(mStripModRange));
  for (int n = 0; n < kNumOscs; ++n) mStripMute[n] = rec.oscStripMute[n] != 0;
}

void Ardelon4::PushModStateToEngine()
{
  Ardelon4MatrixState& s = mDSP.mState;
  std::copy(std::begin(mModRoute), std::end(mModRoute), std::begin(s.mModRoute));
  std::copy(std::begin(mUserCC), std::end(mUserCC), std::begin(s.mUserCC));
  std::copy(std::begin(mStripModRange), std::end(mStripModRange), std::begin(s.mStripModRange));
  std::copy(std::begin(mStripMute), std::end(mStripMute), std::begin(s.mStripMute));
}

void Ardelon4::RestoreSpaceStackFromSlot(const Ardelon4Preset& rec)
{
  for (int n = 0; n < kNumOscs; ++n)
  {
    const int count = std::min<int>(rec.spaceStackCount[n], kMaxStackKeys);
    mWaveStacks[n].assign(rec.spaceStack[n], rec.spaceStack[n] + count);
  }
}

void Ardelon4::RequestStackedSpaceTables()
{
  // Once all Space parameters are set, an oscillator with a stack plays the average of its keys.
  for (int n = 0; n < kNumOscs; ++n)
    if (mWaveStacks[n].size() >= 2) RequestOscSpaceTable(n);
}

void Ardelon4::ApplyRestoredHandles()
{
  RebuildAllOscEnvLUTs();
  RebuildAllMonoEnvLUTs();
  RebuildAllOscWaveLUTs();
  RebuildAllOscKlsLuts();
  // The curve editors take the handles from here once the editor's pages exist.
}

bool Ardelon4::RecallSlot(int slot)
{
  if (!ValidSlot(slot)) return false;
  // The recall applies a checked copy: a refused record changes nothing, and the dispatches below cannot alter
  // what is still to be applied.
  Ardelon4Preset rec;
  if (!PrepareForRecall(mSlots[slot], rec)) return false;

  // Off, so that nothing below writes back into a slot and the key-scaling parameters leave the recalled curves.
  const bool tracking = mSlotTracking;
  mSlotTracking = false;

  ApplyMatrixModes(rec);
  ApplyCosineFlags(rec);
  ApplyRoutingAndStrip(rec);
  PushModStateToEngine();
  std::copy(std::begin(rec.showTable), std::end(rec.showTable), std::begin(mOscPageView));

  ApplyHandles(rec);
  ApplyRestoredHandles();
  RestoreSpaceStackFromSlot(rec);

  // Each parameter is stored, shown and dispatched before the next; tuning and performance settings stay live.
  for (int p = 0; p < kNumArdelon4Params; ++p)
    if (!IsArdelon4PerformanceParam(p)) SetParamFromSound(p, rec.params[p]);

  RequestStackedSpaceTables();
  FlushSpaceFallbackAlerts();
  mSlotTracking = tracking;
  return true;
}

void Ardelon4::SetActiveSlot(int slot)
{
  if (!ValidSlot(slot)) return;
  mActiveSlot = slot;
  RecallSlot(slot);
}

void Ardelon4::CopySlotToClipboard(int slot)
{
  if (!ValidSlot(slot)) return;
  mSlotClipboard = mSlots[slot];
  mSlotClipboardFull = true;
}

bool Ardelon4::PasteClipboardToSlot(int slot)
{
  if (!ValidSlot(slot) || !mSlotClipboardFull) return false;
  Ardelon4Preset checked;
  if (!PrepareForRecall(mSlotClipboard, checked)) return false;
  mSlots[slot] = mSlotClipboard;
  if (slot == mActiveSlot) RecallSlot(slot);
  return true;
}
