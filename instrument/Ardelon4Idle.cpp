// The instrument's 20 ms idle tick: meters with falling holds, strip modulation, learned controllers, space-table
// upkeep, the morph baker, the key-scaling editors' held keys and the MIDI front end's diagnostic lines.
//
// Main thread only. The meters are the only values taken from the audio thread: each is swapped out with one
// atomic exchange, so a value raised between two ticks is counted exactly once. The tick allocates nothing.
#include "instrument/Ardelon4.h"

#include <algorithm>
#include <cmath>

#include "instrument/sound/Ardelon4ParamConvert.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

namespace
{
constexpr float kOutputMeterFall = 0.96f; // per tick
constexpr float kModMeterFall = 0.85f;    // per tick
constexpr float kMinLawGlide = 0.15f;     // per tick, toward the fresh value, for minimum-tracking laws
constexpr int kStripDest = 40;            // destinations 40..46 drive the seven strip sliders
constexpr double kStripTolerance = 0.001; // a shown range closer than this is not redrawn
constexpr float kRestingLevel = 1e-4f;    // a held meter below this shows nothing that still moves

bool Differs(float shown, double value)
{
  return std::fabs(shown - value) > kStripTolerance;
}

// Shows lo..hi with pos on the slider, redrawing only when the display was off or has moved; whether it redrew.
bool ShowStripRange(IStripModSlider& slider, double lo, double hi, double pos)
{
  StripModDisplay& d = slider.mModDisplay;
  if (d.on && !Differs(d.lo, lo) && !Differs(d.hi, hi) && !Differs(d.pos, pos)) return false;
  d = {true, float(lo), float(hi), float(pos)};
  slider.SetDirty();
  return true;
}

bool HideStripRange(IStripModSlider& slider)
{
  StripModDisplay& d = slider.mModDisplay;
  if (!d.on && !Differs(d.lo, 0.0) && !Differs(d.hi, 0.0) && !Differs(d.pos, 0.0)) return false;
  d = StripModDisplay{};
  slider.SetDirty();
  return true;
}
} // namespace

void Ardelon4::OnIdle()
{
  // Whether this tick found anything still moving or waiting; while nothing does, the ticks may come less often.
  bool active = false;

  // The MIDI front end's RPN and MPE lines, queued on the audio thread, which must never wait on a pipe.
  mDSP.mSynth.PrintDiagnostics();

  // Output meters, shown whether or not the editor is open.
  ::PostSumChain& post = mDSP.GetPostSum();
  std::atomic<float>* const meters[3] = {&post.mClipMeter, &post.mCompMeters[0], &post.mCompMeters[1]};
  for (int k = 0; k < 3; ++k) mMeterHold[k] = std::max(mMeterHold[k], meters[k]->exchange(0.f));
  SendControlMsgFromDelegate(kCtrlTagMasterFader, kMsgTagMeters, sizeof(mMeterHold), mMeterHold);
  for (float& hold : mMeterHold)
  {
    active = active || hold > kRestingLevel;
    hold *= kOutputMeterFall;
  }

  // Modulation meters: while the editor is closed the engine's maxima keep accumulating.
  if (mEditorView)
  {
    float fresh[kNumModDest];
    for (int j = 0; j < kNumModDest; ++j)
    {
      const bool minimum = mSound.modRouting[j].law == kModLawMinimum;
      mModMeterHold[j] = std::max(mModMeterHold[j], mDSP.mModSourceMeters[j].exchange(0.f));
      fresh[j] = mDSP.mModLawMeters[j].exchange(LoadShared(mDSP.mState.mModRoute[j]).law == kModLawMinimum ? 1.f : 0.f);
      mModLawHold[j] = minimum ? std::min(mModLawHold[j], fresh[j]) : std::max(mModLawHold[j], fresh[j]);
      // A minimum-tracking law settles on its fresh value, any other held value on zero.
      active = active || mModMeterHold[j] > kRestingLevel ||
               std::fabs(mModLawHold[j] - (minimum ? fresh[j] : 0.f)) > kRestingLevel;
    }

    mEditorView->ForEachModMeterTarget(
        [this](IModMeterTarget& target)
        {
          const int i = target.ModMeterTarget();
          if (i >= 0 && i < kNumModDest) target.SetModMeter(mModMeterHold[i], mModLawHold[i]);
        });

    for (int i = 0; i < Ardelon4Preset::kStripSliders; ++i)
    {
      IStripModSlider* slider = mEditorView->StripSlider(i);
      if (!slider) continue;
      const Ardelon4MatrixState::ModRoute& route = mSound.modRouting[kStripDest + i];
      if (route.mask == 0 && route.law == kModLawPlain)
      {
        active = HideStripRange(*slider) || active;
        continue;
      }
      // The range spans half the scale either side of the knob; a negative scale moves down from its top.
      const double t = slider->GetValue();
      const double scale = std::isfinite(mSound.stripModScale[i]) ? mSound.stripModScale[i] : 0.0;
      const double a = std::fabs(scale) / 100.0 * 0.5;
      const double lo = t - a > 0.0 ? t - a : 0.0;
      const double hi = t + a < 1.0 ? t + a : 1.0;
      const double law = mModLawHold[kStripDest + i];
      const double w = scale < 0.0 ? 1.0 - law : law;
      active = ShowStripRange(*slider, lo, hi, lo + (hi - lo) * w) || active;
    }

    for (int j = 0; j < kNumModDest; ++j)
    {
      mModMeterHold[j] *= kModMeterFall;
      if (mSound.modRouting[j].law == kModLawMinimum)
        mModLawHold[j] += (fresh[j] - mModLawHold[j]) * kMinLawGlide;
      else
        mModLawHold[j] *= kModMeterFall;
    }
  }

  // Controller numbers learned on the audio thread reach the instrument's copy and the active slot here.
  bool learned = false;
  for (int slot = 0; slot < Ardelon4Preset::kUserCCs; ++slot)
  {
    const int32_t number = mLearnedCC[slot].exchange(-1);
    if (number < 0) continue;
    mSound.userCC[slot] = number;
    learned = true;
  }
  if (learned)
  {
    active = true;
    SyncActiveSlotNonParamState();
    SendControlMsgFromDelegate(kCtrlTagUserCCA, kMsgTagUserCC);
    SendControlMsgFromDelegate(kCtrlTagUserCCB, kMsgTagUserCC);
  }

  // A Space oscillator waiting for tables asks the registry's cache and worker at every tick, and requests again
  // once they are built or failed; the disk is looked at only then, or when the registry's back-off is over.
  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    if (!OscInSpaceMode(osc)) continue;
    PollOscSpaceBuilds(osc);
    RefreshSpaceStatus(osc);
    active = active || !mSpace.WaitOf(osc).building.empty();
  }
  FlushSpaceFallbackAlerts();
  active = active || mSpace.HasFallbackAlerts();

  PumpMorphBaker();
  active = active || mMorphBaker.BakingOsc() >= 0 || mMorphBaker.RetiredBufferCount() > 0;
  for (int osc = 0; osc < kNumOscs && !active; ++osc) active = mMorphBaker.IsDirty(osc);

  // The key-scaling editors show the held keys: redrawn every tick while any is held and once after the last.
  const int32_t held = mMonoHeldKeys.load();
  if (held > 0 || held != mMonoHeldKeysShown)
  {
    active = true;
    if (mEditorView) mEditorView->RedrawKlsEditors();
    mMonoHeldKeysShown = held;
  }
  mIdleQuiet = !active;
}
