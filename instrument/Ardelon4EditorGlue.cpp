// The instrument's side of its editor: what a parameter change shows, the page views, and the sound settings that
// are no parameters (matrix cell modes, strip modulation, cosine flags, controller learning) as the editor edits them.
#include <algorithm>
#include <cmath>
#include <utility>

#include "instrument/Ardelon4.h"
#include "instrument/presets/Ardelon4PresetCheck.h"

namespace
{
constexpr const char* kAmpLabels[kNumAmpCellModes] = {"AM", "Ring", "Pong"};
constexpr const char* kPhaseLabels[kNumPhaseCellScales] = {"x0.1", "x1", "x10", "sqrt", "isqrt"};
constexpr int kAmpModes = kNumAmpCellModes;
constexpr int kPhaseScales = kNumPhaseCellScales;
constexpr int kPhaseScaleDefault = kPhaseScaleOne;
constexpr int kAmpRows = kAmpOutputRow + 1, kPhaseRows = kArdelon4NumOscs, kCellCols = kMasterColumn + 1;

// Indices are tested unsigned: a negative one is out of range like one past the end.
bool InRange(int i, int count)
{
  return static_cast<unsigned>(i) < static_cast<unsigned>(count);
}
} // namespace

// --- Parameter changes ---

void Ardelon4::OnParamChangeUI(int paramIdx, iplugin::EParamSource)
{
  if (paramIdx >= kParamOscBase && paramIdx < kParamAmMatrixBase &&
      (paramIdx - kParamOscBase) % kOscParamCount == kOscWaveMode)
  {
    // The view follows the wave mode even while the editor is closed: it is part of the sound. A recalled,
    // loaded or pasted sound keeps the view stored with it (only a wave view of a Sine oscillator is corrected).
    const int osc = (paramIdx - kParamOscBase) / kOscParamCount;
    const int mode = static_cast<int>(ParamValue(paramIdx));
    if (!mApplyingSound)
      SetOscPageView(osc, mode != kWaveModeSine ? kOscViewWave : kOscViewEnvelope);
    else if (mode == kWaveModeSine && mSound.showTable[osc] == kOscViewWave)
      SetOscPageView(osc, kOscViewEnvelope);
  }
  if (mEditorView) mEditorView->ShowParamChange(paramIdx);
}

// --- Page views ---

int Ardelon4::GetOscPageView(int osc) const
{
  if (!InRange(osc, kNumOscs)) return kOscViewEnvelope;
  return mSound.showTable[osc];
}

void Ardelon4::SetOscPageView(int osc, int view)
{
  if (!InRange(osc, kNumOscs) || !InRange(view, kArdelon4PageViews)) return;
  if (view == kOscViewWave && static_cast<int>(ParamValue(OscParam(osc, kOscWaveMode))) == kWaveModeSine)
    view = kOscViewEnvelope;
  if (mSound.showTable[osc] == view) return;
  mSound.showTable[osc] = static_cast<uint8_t>(view);
  SyncActiveSlotNonParamState();
  if (mEditorView) mEditorView->RefreshOscPageVisibility(osc);
}

void Ardelon4::SetSpeedPageView(int view)
{
  if (!InRange(view, kNumSpeedPageViews) || view == mSpeedPageView) return;
  mSpeedPageView = view;
  if (mEditorView) mEditorView->RefreshSpeedPageVisibility();
}

void Ardelon4::ToggleTuningEdit()
{
  mTuningEditOpen = !mTuningEditOpen;
  if (mEditorView) mEditorView->RefreshTuningEditVisibility();
  // Without an editor no page is shown, so the rows cannot stay open.
  else
    mTuningEditOpen = false;
}

// --- Matrix cell modes ---

int Ardelon4::GetAmpMode(int i, int j) const
{
  if (!InRange(i, kAmpRows) || !InRange(j, kCellCols)) return 0;
  const int mode = mDSP.mState.mAmpMode[i][j];
  // A value from a damaged or newer preset reads as the default and stays stored.
  return mode < kAmpModes ? mode : 0;
}

void Ardelon4::SetAmpMode(int i, int j, int mode)
{
  if (!InRange(i, kAmpRows) || !InRange(j, kCellCols) || !InRange(mode, kAmpModes)) return;
  StoreShared(mDSP.mState.mAmpMode[i][j], static_cast<uint8_t>(mode));
  SyncActiveSlotNonParamState();
}

int Ardelon4::GetPhaseScale(int i, int j) const
{
  if (!InRange(i, kPhaseRows) || !InRange(j, kCellCols)) return kPhaseScaleDefault;
  const int scale = mDSP.mState.mPhaseMode[i][j];
  return scale < kPhaseScales ? scale : kPhaseScaleDefault;
}

void Ardelon4::SetPhaseScale(int i, int j, int scale)
{
  if (!InRange(i, kPhaseRows) || !InRange(j, kCellCols) || !InRange(scale, kPhaseScales)) return;
  StoreShared(mDSP.mState.mPhaseMode[i][j], static_cast<uint8_t>(scale));
  SyncActiveSlotNonParamState();
}

const char* Ardelon4::MatrixCellLabel(bool isAmp, int i, int j) const
{
  if (isAmp) return InRange(i, kAmpRows) && InRange(j, kCellCols) ? kAmpLabels[GetAmpMode(i, j)] : "";
  return InRange(i, kPhaseRows) && InRange(j, kCellCols) ? kPhaseLabels[GetPhaseScale(i, j)] : "";
}

// --- Cosine flags, strip modulation ---

void Ardelon4::SetCosineMode(int osc, bool flip, bool mod)
{
  if (!InRange(osc, kNumOscs)) return;
  mSound.cosineFlip[osc] = flip ? 1 : 0;
  mSound.cosineMod[osc] = mod ? 1 : 0;
  // The sign is applied when the amounts are converted, so both are converted again.
  OnParamChange(OscParam(osc, kOscCosine));
  OnParamChange(OscParam(osc, kOscCosineDyn));
  mDSP.mState.mCosineMultiply[osc] = mod ? 1.0 : 0.0;
  SyncActiveSlotNonParamState();
}

void Ardelon4::SetStripModScale(int strip, double scale)
{
  if (!InRange(strip, Ardelon4Sound::kStripSliders) || std::isnan(scale)) return;
  scale = std::clamp(scale, -100.0, 100.0);
  mSound.stripModScale[strip] = scale;
  StoreShared(mDSP.mState.mStripModRange[strip], scale);
  SyncActiveSlotNonParamState();
}

void Ardelon4::SetOscStripMute(int osc, bool mute)
{
  if (!InRange(osc, kNumOscs)) return;
  mSound.oscStripMute[osc] = mute ? 1 : 0;
  StoreShared(mDSP.mState.mStripMute[osc], mute);
  SyncActiveSlotNonParamState();
  if (mEditorView) mEditorView->RedrawStripSlider(osc);
}

void Ardelon4::SetOscMode(int osc, bool on, bool lfo, bool fixed)
{
  if (!InRange(osc, kNumOscs)) return;
  if (!on || lfo) SetOscStripMute(osc, false);
  const std::pair<int, bool> settings[] = {
      {OscParam(osc, kOscOn), on}, {OscParam(osc, kOscIsLFO), lfo}, {OscParam(osc, kOscFixed), fixed}};
  for (const auto& [idx, state] : settings)
  {
    iplugin::IParam* param = GetParam(idx);
    if (!param) continue;
    param->Set(state ? 1.0 : 0.0); // snapped to the step and clamped
    SendParameterValueFromDelegate(idx, param->Value(), false);
    OnParamChange(idx);
    OnParamChangeUI(idx, iplugin::kParamSourceUI);
  }
}

void Ardelon4::PushStripModToDSP()
{
  for (int n = 0; n < Ardelon4Sound::kStripSliders; ++n)
    StoreShared(mDSP.mState.mStripModRange[n], mSound.stripModScale[n]);
  for (int n = 0; n < kNumOscs; ++n) StoreShared(mDSP.mState.mStripMute[n], mSound.oscStripMute[n] != 0);
}

// --- Set-up panes ---

void Ardelon4::OpenKnobSetPane(int destination)
{
  if (mEditorView && mEditorView->OpenKnobSetPane(destination)) CancelUserCCLearn();
}

void Ardelon4::OpenSliderSetPane(int strip)
{
  if (mEditorView && mEditorView->OpenSliderSetPane(strip)) CancelUserCCLearn();
}
