// Recalling the A/B/C slots, the slot clipboard, and the pieces of a recall the pastes and the state restore share.
//
// Main thread. A recall writes the matrix state's shared values while the audio thread reads them and publishes
// whole tables, which the audio thread takes at its next block; each parameter dispatch raises the state's change
// counter, so the voices glide into the recalled sound.
#include "instrument/Ardelon4.h"

#include <algorithm>
#include <cmath>

#include "instrument/presets/Ardelon4PresetCheck.h"

namespace
{

// The readings a recall gives stray bytes, then the record check. False when a value of the record may not reach
// the engine.
bool PrepareForRecall(const Ardelon4Preset& stored, Ardelon4Preset& out)
{
  out = stored;
  Ardelon4NormaliseSound(out.sound);
  return Ardelon4PresetIsSound(out);
}

} // namespace

void Ardelon4::SetParamFromSound(int idx, double value)
{
  iplugin::IParam* param = GetParam(idx);
  if (!param || !std::isfinite(value)) return;
  param->Set(value); // snapped to the step (halves away from zero) and clamped
  mApplyingSound = true;
  SendParameterValueFromDelegate(idx, param->ToNormalized(param->Value()), true);
  mApplyingSound = false;
  OnParamChange(idx);
}

void Ardelon4::ApplyMatrixModes()
{
  Ardelon4MatrixState& s = mDSP.mState;
  for (size_t i = 0; i < std::size(mSound.ampMode); ++i) StoreShared((&s.mAmpMode[0][0])[i], mSound.ampMode[i]);
  for (size_t i = 0; i < std::size(mSound.phaseScale); ++i) StoreShared((&s.mPhaseMode[0][0])[i], mSound.phaseScale[i]);
}

void Ardelon4::ApplyCosineFlags()
{
  for (int n = 0; n < kNumOscs; ++n) mDSP.mState.mCosineMultiply[n] = mSound.cosineMod[n] ? 1.0 : 0.0;
}

void Ardelon4::PushModStateToEngine()
{
  Ardelon4MatrixState& s = mDSP.mState;
  for (int d = 0; d < Ardelon4MatrixState::kNumModDestinations; ++d) StoreShared(s.mModRoute[d], mSound.modRouting[d]);
  std::copy(std::begin(mSound.userCC), std::end(mSound.userCC), std::begin(s.mUserCC));
  PushStripModToDSP();
}

void Ardelon4::RestoreSpaceStackFromSlot(const Ardelon4Preset& rec)
{
  for (int n = 0; n < kNumOscs; ++n) WaveStack(n).assign(rec.sound.spaceStack[n], rec.sound.spaceStackCount[n]);
}

SpaceStackRef Ardelon4::WaveStack(int osc)
{
  return SpaceStackRef(mSound, osc);
}

void Ardelon4::RequestStackedSpaceTables()
{
  // Once all Space parameters are set, an oscillator with a stack plays the average of its keys.
  for (int n = 0; n < kNumOscs; ++n)
    if (WaveStack(n).size() >= 2) RequestOscSpaceTable(n);
}

void Ardelon4::ApplyRestoredHandles()
{
  RebuildAllOscEnvLUTs();
  RebuildAllMonoEnvLUTs();
  RebuildAllOscWaveLUTs();
  RebuildAllOscKlsLuts();
  if (mEditorView) mEditorView->RedrawCurveEditors();
}

bool Ardelon4::RecallSlot(int slot)
{
  if (!SlotBank::Valid(slot)) return false;
  // The recall applies a checked copy: a refused record changes nothing, and the dispatches below cannot alter
  // what is still to be applied.
  Ardelon4Preset rec;
  if (!PrepareForRecall(mSlots.Slot(slot), rec)) return false;

  // Off, so that nothing below writes back into a slot and the key-scaling parameters leave the recalled curves.
  const bool tracking = mSlots.Tracking();
  mSlots.SetTracking(false);

  // The live sound becomes the record (keeping its own tuning table, which a recall does not change), then
  // reaches the engine, the tables and the wave stacks.
  std::copy(std::begin(mSound.tuningTable), std::end(mSound.tuningTable), std::begin(rec.sound.tuningTable));
  mSound = rec.sound;
  ApplyMatrixModes();
  ApplyCosineFlags();
  PushModStateToEngine();
  ApplyRestoredHandles();

  // Each parameter is stored, shown and dispatched before the next; tuning and performance settings stay live.
  for (int p = 0; p < kNumArdelon4Params; ++p)
    if (!IsArdelon4PerformanceParam(p)) SetParamFromSound(p, rec.params[p]);

  RequestStackedSpaceTables();
  FlushSpaceFallbackAlerts();
  // The parameters' controls took their values above; what follows from the non-parameter state is shown here.
  if (mEditorView) mEditorView->RefreshWholeSound();
  mSlots.SetTracking(tracking);
  return true;
}

void Ardelon4::SetActiveSlot(int slot)
{
  // The active slot must be the one that holds the live sound: it moves only once the recall has taken.
  if (RecallSlot(slot)) mSlots.SetActive(slot);
}

void Ardelon4::CopySlotToClipboard(int slot)
{
  mSlots.CopyToClipboard(slot);
}

bool Ardelon4::PasteClipboardToSlot(int slot)
{
  if (!SlotBank::Valid(slot) || !mSlots.ClipboardFull()) return false;
  Ardelon4Preset checked;
  if (!PrepareForRecall(mSlots.Clipboard(), checked)) return false;
  mSlots.Slot(slot) = mSlots.Clipboard();
  if (slot == mSlots.Active()) RecallSlot(slot);
  return true;
}
