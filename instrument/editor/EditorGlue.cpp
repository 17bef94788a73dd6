// The editor's refreshers: which controls show, grey out or redraw as parameters, page views and the current page
// change; and the key handler. They only drive controls; the states they follow live in the instrument.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "IGraphics/IControl.h"
#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/DecayCurveEditor.h"
#include "instrument/editor/EditorKeys.h"
#include "instrument/editor/EditorKnobs.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/EnvelopeStageEditor.h"
#include "instrument/editor/WaveLibrarySheet.h"
#include "instrument/editor/WaveLoaderControls.h"

using iplugin::igraphics::IControl;
using iplugin::igraphics::IRECT;

namespace
{
// Keeps the controls in step with the instrument. A single changed parameter enters through
// ShowParamChange, which picks the refresher it needs; RefreshWholeSound runs the visibility
// refreshers together. Each refresher reads parameters, page view and current page anew and sets
// the registered controls from them, so it can be repeated at any time. Single redraws pass false
// to SetDirty, so that a refresh does not run a control's action and come back as an edit. The key
// handler turns keys into page changes or into steps through presets and waves.
constexpr int kVkLeft = 37, kVkUp = 38, kVkDown = 40; // 39 right
constexpr float kViewRowWidth = 224.f;
constexpr float kViewRowHeight = 21.f;

// A switch counts as on from 0.5 up; a parameter that does not exist counts as off.
bool IsOn(const Ardelon4& plug, int idx)
{
  const auto* param = plug.GetParam(idx);
  return param && param->Value() >= 0.5;
}
int IntParam(const Ardelon4& plug, int idx)
{
  const auto* param = plug.GetParam(idx);
  return param ? static_cast<int>(param->Value()) : 0;
}
// Null entries are skipped, so a list may hold places whose control was not built.
void ShowAll(const EditorCtrlList& list, bool show)
{
  for (IControl* control : list)
    if (control) control->Hide(!show);
}
void Show(IControl* control, bool show)
{
  if (control) control->Hide(!show);
}
} // namespace

int Ardelon4Editor::SpeedPageView() const
{
  return mInstrument.SpeedPageView();
}

void Ardelon4Editor::ShowParamChange(int paramIdx)
{
  if (paramIdx >= kParamOscBase && paramIdx < kParamAmMatrixBase)
  {
    // The oscillators' parameters lie in equal blocks of kOscParamCount: the quotient is the
    // oscillator, the remainder the parameter within its block. An offset of 2 * kOscParamCount +
    // kOscSustain gives oscillator 2 and the kOscSustain case.
    const int osc = (paramIdx - kParamOscBase) / kOscParamCount;
    switch ((paramIdx - kParamOscBase) % kOscParamCount)
    {
    case kOscWaveMode:
      RefreshOscPageVisibility(osc);
      break;
    case kOscCoarse:
    case kOscDenom:
    case kOscFine:
    case kOscDetune:
      // Only the ratio readout shows them (besides their own knobs): a knob dragged redraws two controls, not the
      // whole editor at every step.
      if (mReg.mRatioReadouts[osc]) mReg.mRatioReadouts[osc]->SetDirty(false);
      break;
    case kOscFixed:
    case kOscSpacePlanet:
    case kOscSpaceTune:
    case kOscSpaceXFade:
    case kOscSpaceMod:
    case kOscSpaceYear:
    case kOscSpaceMonth:
    case kOscSpaceDay:
    case kOscSpaceLon:
    case kOscSpaceLat:
    case kOscSpaceCurve:
      RefreshAll();
      break;
    case kOscSustain:
      // A redraw is enough: the decay editor asks its mSustainSource for the level each time it
      // draws.
      RedrawDecayEditor(osc);
      break;
    case kOscKbdBreak:
    case kOscKbdLDepth:
    case kOscKbdRDepth:
    case kOscKbdLCurve:
    case kOscKbdRCurve:
      MarkKlsEditorDirty(osc);
      break;
    case kOscDecayLo:
      // Unlike the sustain level, the marker position is a copy inside the editor, so the new
      // value has to be handed over.
      SetDecayLowLevel(osc, mInstrument.GetParam(paramIdx)->Value());
      break;
    case kOscOn:
      RefreshOscDisabledStates();
      break;
    case kOscIsLFO:
      RefreshLfoVisibility(osc);
      break;
    case kOscSpaceMode:
      RefreshOscPageVisibility(osc);
      RefreshAll();
      break;
    default:
      break;
    }
    return;
  }
  switch (paramIdx)
  {
  case kParamSpdDecayLo:
    // Oscillator -1 stands for the Speed envelope here and in RedrawDecayEditor.
    SetDecayLowLevel(-1, mInstrument.GetParam(paramIdx)->Value());
    break;
  case kParamTuning:
    RefreshTuningEditVisibility();
    break;
  case kParamMaxVoices:
    ApplyGlideVisibility();
    break;
  default:
    break;
  }
}

void Ardelon4Editor::RefreshAll()
{
  mGraphics.SetAllControlsDirty();
}

void Ardelon4Editor::RefreshOscDisabledStates()
{
  // All six states are gathered first because a matrix cell's state is worked out from the whole
  // array, not from one oscillator.
  bool on[6];
  for (int n = 0; n < 6; ++n) on[n] = IsOn(mInstrument, OscParam(n, kOscOn));

  for (int n = 0; n < 6; ++n)
    mGraphics.ForControlInGroup(kTabGroup[n],
                                [&](IControl* control)
                                {
                                  // Controls with the title role are left as they are, even on the
                                  // page of an oscillator that is off.
                                  if (!dynamic_cast<IOscTitleRole*>(control)) control->SetDisabled(!on[n]);
                                });
  for (const char* group : {EditorPage::kAmpMatrix, EditorPage::kPhaseMatrix})
  {
    // This compares pointers, not text, which works because group was taken from these same
    // constants.
    const bool amp = group == EditorPage::kAmpMatrix;
    mGraphics.ForControlInGroup(group,
                                [&](IControl* control)
                                {
                                  auto* cell = dynamic_cast<MatrixKnobControl*>(control);
                                  if (cell && cell->IsAmp() == amp)
                                    control->SetDisabled(MatrixCellDisabled(cell->Row(), cell->Column(), on));
                                });
  }
  // The seventh strip has no oscillator: n < 6 keeps it enabled and also keeps on[6] from being
  // read.
  for (int n = 0; n < 7; ++n)
    if (mReg.mStripSliders[n]) mReg.mStripSliders[n]->SetDisabled(n < 6 && !on[n]);
  for (int n = 0; n < 6; ++n)
    if (mReg.mSpdPolesCaptions[n]) mReg.mSpdPolesCaptions[n]->SetDisabled(!on[n]);
  RefreshAll();
}

void Ardelon4Editor::RefreshTuningEditVisibility()
{
  const bool onSetup = IsCurrentPage(EditorPage::kSetup);
  const int tuning = IntParam(mInstrument, kParamTuning);
  const bool user = tuning == kTuningUser;
  // Leaving the setup page or the user tuning closes the edit state itself, not just its rows, so
  // they do not reappear on return.
  if (!(user && onSetup)) mInstrument.SetTuningEditOpen(false);

  auto hide = [this](int tag, bool hidden)
  {
    if (IControl* control = mGraphics.GetControlWithTag(tag))
    {
      control->Hide(hidden);
      control->SetDirty(false);
    }
  };
  hide(kTagTuningEdit, !(user && onSetup));
  // Controls of a page are touched only while that page is current; hide(tag, false) would
  // otherwise bring them up over another page.
  if (onSetup)
  {
    hide(kTagSetupRoot, tuning == kTuningEqual);
    hide(kTagSilent, tuning == kTuningEqual);
  }
  if (IsCurrentPage(EditorPage::kMain)) hide(kTagRootMenu, tuning == kTuningEqual);

  // The edit state is read after it may have been closed above. open implies the setup page, so
  // the calls below that run on every page can only hide there.
  const bool open = user && mInstrument.TuningEditOpen() && onSetup;
  // While the tuning rows are open, the ordinary setup controls make way for them. Both loops run
  // over tag numbers, so the tags in between must stay in one run; a control added inside a range
  // is shown and hidden with it.
  if (onSetup)
    for (int tag = kTagPBLo; tag <= kTagMaxVoices; ++tag) hide(tag, open);
  for (int tag = kTagScaleLoadFirst; tag < kTagTuningFieldFirst + 24; ++tag) hide(tag, !open);

  ApplyGlideVisibility();
  // This has to follow ApplyGlideVisibility, so that the open tuning rows have the last word on
  // the glide control.
  if (open) hide(kTagGlide, true);
  RefreshAll();
}

void Ardelon4Editor::RefreshLfoVisibility(int osc)
{
  if (osc < 0 || osc >= 6 || mReg.mOscLfoCtrls[osc].empty()) return;
  // Both conditions matter: a refresh for an oscillator whose page is not current must hide its
  // controls, even when its LFO switch is on.
  ShowAll(mReg.mOscLfoCtrls[osc], IsCurrentPage(kTabGroup[osc]) && IsOn(mInstrument, OscParam(osc, kOscIsLFO)));
  RefreshAll();
}

void Ardelon4Editor::RefreshOscPageVisibility(int osc)
{
  if (osc < 0 || osc >= 6) return;
  const bool page = IsCurrentPage(kTabGroup[osc]);
  const int wm = IntParam(mInstrument, OscParam(osc, kOscWaveMode));
  // The instrument corrects a wave view of a Sine oscillator to the envelope view.
  if (wm == kWaveModeSine && mInstrument.GetOscPageView(osc) == kOscViewWave)
    mInstrument.SetOscPageView(osc, kOscViewEnvelope);
  // Read after the correction above, so a Sine oscillator that stood on the wave view is laid out
  // as the envelope view in this same pass.
  const int view = mInstrument.GetOscPageView(osc);

  const bool wave = page && view == kOscViewWave;
  ShowAll(mReg.mOscAdsrCtrls[osc], page && view == kOscViewEnvelope);
  ShowAll(mReg.mOscEnvEditors[osc], page && view == kOscViewEnvelope);
  ShowAll(mReg.mOscKeySCtrls[osc], page && view == kOscViewKeyScaling);
  // The order of these calls counts where a control is in more than one list: the last call
  // decides. The hidden list therefore comes after the envelope and key scaling lists.
  ShowAll(mReg.mOscHiddenCtrls[osc], false);
  ShowAll(mReg.mOscTableCtrls[osc], wave && wm == kWaveModeTable);
  ShowAll(mReg.mOscMorphCtrls[osc], wave && wm == kWaveModeMorph);
  ShowAll(mReg.mOscSpaceCtrls[osc], wave && wm == kWaveModeSpace);
  // This step only hides. In Earth mode the controls keep what the calls above gave them; in other
  // modes it must come after the Space list, so that a control in both ends up hidden.
  if (IntParam(mInstrument, OscParam(osc, kOscSpaceMode)) != spacetables::kSpaceModeEarth)
    ShowAll(mReg.mOscEarthCtrls[osc], false);
  // These follow the wave mode but not the view, so they stay visible beside the envelope and key
  // scaling editors too.
  ShowAll(mReg.mOscWaveCtrls[osc], page && wm != kWaveModeSine);
  Show(mReg.mOscMixABKnob[osc], page && wm != kWaveModeSine);
  Show(mReg.mOscABCKnob[osc], page && (wm == kWaveModeMorph || wm == kWaveModeSpace));

  const EditorCtrlList& buttons = mReg.mOscViewButtons[osc];
  // The row is laid out only when all three view buttons are registered, since they are indexed
  // directly below.
  if (buttons.size() == 3)
  {
    if (auto* first = dynamic_cast<IPageViewLabel*>(buttons[0]))
      first->SetViewLabel(wm == kWaveModeSpace ? "Space" : wm == kWaveModeMorph ? "Morph" : "Table");
    const float x0 = Ardelon4Layout::cx - kViewRowWidth / 2.f;
    const float top = Ardelon4Layout::cy - kViewRowHeight / 2.f + kViewRowHeight + Ardelon4Layout::yr4;
    float x = x0;
    for (int b = 0; b < 3; ++b)
    {
      // A Sine oscillator has no wave view, so button 0 goes. x does not advance for it, and the
      // other two start at the left edge and share the row: 224 / 2 = 112 points each instead of
      // 224 / 3.
      const bool visible = wm != kWaveModeSine || b > 0;
      if (!visible)
      {
        buttons[b]->Hide(true);
        continue;
      }
      const float w = wm != kWaveModeSine ? kViewRowWidth / 3.f : kViewRowWidth / 2.f;
      // Half a point is taken off every side, which leaves one point between neighbours: a 112
      // point slot holds a 111 point button.
      buttons[b]->SetTargetAndDrawRECTs(IRECT(x + 0.5f, top + 0.5f, x + w - 0.5f, top + kViewRowHeight - 0.5f));
      buttons[b]->Hide(!page);
      x += w;
    }
  }

  if (page && view == kOscViewKeyScaling) MarkKlsEditorDirty(osc);
  if (wave && wm == kWaveModeSpace) mInstrument.RefreshWaveBrowseUI(osc);
  RefreshAll();
}

void Ardelon4Editor::RefreshWaveBrowseUI(int row)
{
  if (row < 0 || row >= 6) return;
  spacetables::WaveBrowser& browser = mInstrument.WaveBrowse();
  // The same conditions under which RefreshOscPageVisibility shows the Space controls, tested
  // again because this can be called on its own, for a row whose page is not current.
  const bool show = IsCurrentPage(kTabGroup[row]) &&
                    IntParam(mInstrument, OscParam(row, kOscWaveMode)) == kWaveModeSpace &&
                    mInstrument.GetOscPageView(row) == kOscViewWave;
  const bool browsing = browser.IsBrowsingWaves(row) && show;

  // The browsing and idle lists exclude each other; when the row is not shown, both are hidden.
  ShowAll(mReg.mWaveRowBrowseCtrls[row], browsing);
  ShowAll(mReg.mWaveRowIdleCtrls[row], show && !browsing);
  // The date and place fields belong to Earth tables only.
  if (IntParam(mInstrument, OscParam(row, kOscSpaceMode)) != spacetables::kSpaceModeEarth)
    ShowAll(mReg.mOscEarthCtrls[row], false);
  ShowAll(mReg.mWaveRowSpaceCtrls[row], show);

  constexpr int kQuick = 16;
  const int kinds = browser.WaveModCount(row);
  const int entries = browser.WaveCount(row);
  // The entry buttons show the page of sixteen that holds the current entry.
  const int first = WaveQuickPageStart(browser.CurrentWaveIndex(row));
  const EditorCtrlList& kindButtons = mReg.mWaveRowKindButtons[row];
  const EditorCtrlList& entryButtons = mReg.mWaveRowEntryButtons[row];
  for (int i = 0; i < kQuick; ++i)
  {
    // The lists may hold fewer than sixteen buttons, hence the size test. Kinds are not paged:
    // button i stands for kind i, and kinds from the seventeenth on get no button.
    if (i < static_cast<int>(kindButtons.size()) && kindButtons[i])
    {
      kindButtons[i]->Hide(!(browsing && i < kinds));
      kindButtons[i]->SetDirty(false);
    }
    if (i < static_cast<int>(entryButtons.size()) && entryButtons[i])
    {
      // Button i stands for entry first + i. With 22 entries and entry 20 current, first is 16:
      // buttons 0 to 5 show entries 16 to 21 and the other ten are hidden.
      entryButtons[i]->Hide(!(browsing && first + i < entries));
      entryButtons[i]->SetDirty(false);
    }
  }
  for (auto [control, visible] :
       {std::pair{mReg.mWaveRowLoadButton[row], show}, std::pair{mReg.mWaveRowTuneToggle[row], browsing}})
    if (control)
    {
      control->Hide(!visible);
      control->SetDirty(false);
    }
  // All six rows share one sheet, so it is hidden only when none of them is browsing. Looking at
  // this row alone would close it while another row still browses.
  if (mReg.mWaveSheetPane)
  {
    bool any = false;
    for (int r = 0; r < 6; ++r) any = any || browser.IsBrowsingWaves(r);
    mReg.mWaveSheetPane->Hide(!any);
    mReg.mWaveSheetPane->SetDirty(false);
  }
  RefreshAll();
}

void Ardelon4Editor::RefreshSpeedPageVisibility()
{
  const bool onSpeed = IsCurrentPage(EditorPage::kSpeed);
  const int view = SpeedPageView();
  // At most one of the two lists is visible; on any other page both are hidden.
  ShowAll(mReg.mSpeedAdsrCtrls, onSpeed && view == kSpeedViewEnvelope);
  ShowAll(mReg.mSpeedModsCtrls, onSpeed && view == kSpeedViewMods);
  RefreshAll();
}

void Ardelon4Editor::ResizeBottomStrip(const char* page)
{
  // The faders stand full height under the main page's knobs and shorter below the other pages, whose lowest
  // rows (the matrices' last row, the curve editors, the Speed page's pole counts) reach further down.
  const auto same = [page](const char* name) { return page && std::strcmp(page, name) == 0; };
  const float h = same(EditorPage::kMain)                                          ? 181.f
                  : same(EditorPage::kAmpMatrix) || same(EditorPage::kPhaseMatrix) ? 55.f
                                                                                   : 118.f;
  const float cxe = mGraphics.Width() / 2.f, bottom = static_cast<float>(mGraphics.Height());
  for (int i = 0; i < 7; ++i)
  {
    IControl* slider = mReg.mStripSliders[i];
    IControl* label = mReg.mStripLabels[i];
    // The strips stand 112 points apart with strip 3 on the centre line, so t runs from -336 to
    // 336. Faders are 56 wide and labels 104, which leaves 8 points between labels. A fader ends
    // 25 points above the bottom edge and its label begins at 21, a gap of 4.
    const float t = (i - 3) * 112.f;
    if (slider) slider->SetTargetAndDrawRECTs(IRECT(cxe - 28.f + t, bottom - 25.f - h, cxe + 28.f + t, bottom - 25.f));
    if (label) label->SetTargetAndDrawRECTs(IRECT(cxe - 52.f + t, bottom - 21.f, cxe + 52.f + t, bottom));
  }
}

void Ardelon4Editor::RedrawDecayEditor(int osc)
{
  // Index 1 is the decay stage, the one Speed editor with a marker. An oscillator of 6 or more
  // gives null, and nothing happens.
  IControl* editor = osc < 0 ? mReg.mMonoEnvEditors[1] : osc < 6 ? mReg.mDecayEditors[osc] : nullptr;
  if (editor) editor->SetDirty(false);
}

void Ardelon4Editor::SetDecayLowLevel(int osc, double percent)
{
  IControl* editor = osc < 0 ? mReg.mMonoEnvEditors[1] : osc < 6 ? mReg.mDecayEditors[osc] : nullptr;
  // Percent becomes a fraction of the editor's width: 42.5 gives 0.425, and 130 is held at 1. A
  // value that is not finite gives 0, because clamp would let a NaN through.
  const float level = std::isfinite(percent) ? static_cast<float>(std::clamp(percent / 100.0, 0.0, 1.0)) : 0.f;
  // An oscillator's decay editor and the Speed envelope's are different classes, so both are
  // tried; a null editor fails both casts. The position is written directly and mMarkerAction is
  // not called, so the parameter is not set a second time.
  if (auto* decay = dynamic_cast<DecayCurveControl*>(editor))
    decay->mMarkerPos = level;
  else if (auto* stage = dynamic_cast<CubicBezierLUTControl*>(editor))
    stage->mMarkerPos = level;
  RedrawDecayEditor(osc);
}

void Ardelon4Editor::RefreshWholeSound()
{
  RefreshOscDisabledStates();
  // All six are visited although at most one of their pages is current: the same calls hide the
  // controls of the others.
  for (int osc = 0; osc < 6; ++osc)
  {
    RefreshLfoVisibility(osc);
    RefreshOscPageVisibility(osc);
  }
  RefreshSpeedPageVisibility();
  RefreshTuningEditVisibility();
  RefreshAll();
}

void Ardelon4Editor::RedrawCurveEditors()
{
  // The envelope and decay editors hold copies of their records; the others hold the records themselves.
  const Ardelon4Sound& sound = mInstrument.Sound();
  for (int osc = 0; osc < 6; ++osc)
  {
    // The decay place in this array is null, since that stage has its own editor class and
    // registry; the cast passes over it.
    for (int stage = 0; stage < 3; ++stage)
      if (auto* editor = dynamic_cast<CubicBezierLUTControl*>(mReg.mOscStageEditors[osc][stage]))
        editor->LoadHandles(sound.oscEnvHandles[osc][stage]);
    // LoadHandles redraws without running the editor's action; otherwise loading a record would
    // write it straight back and rebuild its table.
    if (auto* editor = dynamic_cast<DecayCurveControl*>(mReg.mDecayEditors[osc]))
      editor->LoadHandles(sound.oscDecayHandles[osc]);
  }
  for (int stage = 0; stage < 3; ++stage)
    if (auto* editor = dynamic_cast<CubicBezierLUTControl*>(mReg.mMonoEnvEditors[stage]))
      editor->LoadHandles(sound.monoEnvHandles[stage]);
  for (const PerOscPtrs* editors :
       {&mReg.mKlsEditors, &mReg.mTableEditors, &mReg.mMorphFirstEditors, &mReg.mMorphLastEditors})
    for (IControl* control : *editors)
      if (control) control->SetDirty(false);
}

void Ardelon4Editor::RedrawStripSlider(int strip)
{
  if (strip >= 0 && strip < 7 && mReg.mStripSliders[strip]) mReg.mStripSliders[strip]->SetDirty(false);
}

// True means the key is used up, false that it is left for others. Page keys are tried first, then
// the arrows go to the first taker: the wave library, the presets on the main page, or the waves
// of the current oscillator page.
bool EditorKeyHandler(Ardelon4Editor& editor, const iplugin::igraphics::IKeyPress& key, bool isUp)
{
  if (isUp) return false;
  // A shown sheet takes every click, and so the page and arrow keys: none of them acts behind it (a preset stepped
  // under a set-up pane would change the sound the pane is editing). The wave library's arrows are its own: they
  // step the waves it lists.
  const IControl* sheet = editor.TopSheet();
  if (const char* page = PageForKey(key))
  {
    if (!sheet) ShowPageGroup(&editor.Graphics(), page, &editor);
    // The key counts as used even when a sheet kept the page from changing.
    return true;
  }
  const int vk = key.VK;
  // The four arrow codes are consecutive, 37 to 40, so a range test covers them. Left and up step
  // back, right and down step forward.
  if (vk < kVkLeft || vk > kVkDown) return false;
  if (sheet && sheet != editor.Registries().mWaveSheetPane) return true;
  const int step = vk == kVkLeft || vk == kVkUp ? -1 : 1;
  // The library lists every wave in its own order: its rows are what the arrows step through, not the kind's list
  // the sheet covers.
  if (auto* library = sheet ? dynamic_cast<WaveSheetPane*>(editor.Registries().mWaveSheetPane) : nullptr)
  {
    library->StepListed(step);
    return true;
  }
  Ardelon4& plug = editor.Instrument();
  // From here on a sheet can only be the wave library's, and !sheet keeps presets from being
  // stepped behind it.
  if (!sheet && plug.PresetBrowse().Browsing() && editor.IsCurrentPage(EditorPage::kMain))
  {
    plug.StepPreset(step);
    return true;
  }
  if (!editor.CurrentPage()) return false;
  for (int osc = 0; osc < 6; ++osc)
  {
    if (!editor.IsCurrentPage(kTabGroup[osc])) continue;
    // IsBrowsingWaves alone is not enough: a row can still be browsing after its wave mode or page
    // view changed, and then the arrows would step a list that is not on view.
    if (plug.WaveBrowse().IsBrowsingWaves(osc) && IntParam(plug, OscParam(osc, kOscWaveMode)) == kWaveModeSpace &&
        plug.GetOscPageView(osc) == kOscViewWave)
    {
      plug.WaveBrowse().StepWave(osc, step);
      return true;
    }
    // Only one oscillator page can be current, so the search ends here and the arrow stays unused.
    return false;
  }
  return false;
}
