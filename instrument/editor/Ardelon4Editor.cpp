// The editor's frame: the registries, the order in which the layout builds the editor, the first preset, the
// overlays, and the editor's answers to the instrument (Ardelon4EditorView).
#include "instrument/editor/Ardelon4Editor.h"

#include <cstring>

#include "IGraphics/Controls/IContainerControls.h"
#include "IGraphics/Controls/ITextControls.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/EditorKeys.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/EditorSheet.h"
#include "instrument/editor/KnobSetPane.h"
#include "instrument/editor/SliderSetPane.h"
#include "instrument/editor/SpaceFallbackAlert.h"
#include "instrument/editor/WaveLibrarySheet.h"
#include "instrument/presets/PresetLibrary.h"

using iplugin::igraphics::COLOR_BLACK;
using iplugin::igraphics::COLOR_TRANSLUCENT;
using iplugin::igraphics::EUIResizerMode;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::ITextControl;

// The file names the layout loads from the resource folder, and the identifiers the text styles name.
namespace
{
constexpr const char* kBackgroundImage = "Ardelon4.png";
// The identifier need not match the face: text styles asking for "Roboto-Regular" are drawn with
// OrbitronLight.ttf. Swapping a face means changing only the file, while renaming an id also means
// changing the styles that name it.
struct EditorFont
{
  const char* id;
  const char* file;
};
constexpr EditorFont kEditorFonts[] = {
    {"Roboto-Regular", "OrbitronLight.ttf"},
    {"Roboto-Bold", "OrbitronMedium.ttf"},
    {"Roboto-Mono", "RobotoMono-Light.ttf"},
};
constexpr float kCornerResizerSize = 20.f; // points
} // namespace

void EditorRegistries::Clear()
{
  // Lengths go to zero but the storage stays: the editor reopens with the same counts.
  ForEachList([](EditorCtrlList& list) { list.clear(); });
  // Assigning empty braces nulls each pointer in the array, so the null tests in
  // MarkKlsEditorDirty, StripSlider and SpaceStatusLine hold before the pages are built.
  mKlsEditors = {};
  mOscMixABKnob = {};
  mOscABCKnob = {};
  mOscSpaceStatus = {};
  mTableEditors = {};
  mMorphFirstEditors = {};
  mMorphLastEditors = {};
  mDecayEditors = {};
  mWaveRowLoadButton = {};
  mWaveRowTuneToggle = {};
  mWaveRowExtra = {};
  mRatioReadouts = {};
  mOscStageEditors = {};
  mStripSliders = {};
  mStripLabels = {};
  mMonoEnvEditors = {};
  mSpaceAlert = nullptr;
}

// Binds the references and builds nothing, which lets MakeArdelon4Editor register the object as
// the view before SetupUILayout attaches the first control.
Ardelon4Editor::Ardelon4Editor(Ardelon4& instrument, IGraphics& graphics) : mInstrument(instrument), mGraphics(graphics)
{
}

Ardelon4Editor::~Ardelon4Editor()
{
  // The sheets outlive the editor (the graphics object deletes them later, or has already): their watchers find no
  // editor any more. A sheet that was shown covers nothing of the host's now.
  *mSheetWatch = nullptr;
  // Sent only if the last report was true, so the host gets no second false. The instrument must
  // therefore still exist when the editor is destroyed.
  if (mSheetShownReported) mInstrument.SetEditorSheetShown(false);
}

bool Ardelon4Editor::IsCurrentPage(const char* page) const
{
  return mCurrentPage && page && std::strcmp(mCurrentPage, page) == 0;
}

IControl* Ardelon4Editor::Attach(IControl* control, int tag, const char* group)
{
  return mGraphics.AttachControl(control, tag, group);
}

IControl* Ardelon4Editor::AttachWaveRowCtrl(int osc, WaveRowRole role, IControl* control)
{
  // The caller has already handed the control over, and with no page group to attach it to, it is
  // deleted here rather than leaked.
  if (osc < 0 || osc >= 6)
  {
    delete control;
    return nullptr;
  }
  IControl* attached = Attach(control, kTagNone, kTabGroup[osc]);
  if (!attached) return nullptr;
  // Each control is registered twice: a Browse control of oscillator 2 goes into mOscSpaceCtrls[2]
  // and mWaveRowBrowseCtrls[2], so the page view and the wave-loader refresher can each find it.
  mReg.mOscSpaceCtrls[osc].push_back(attached);
  PerOscLists& roleLists = role == WaveRowRole::Browse ? mReg.mWaveRowBrowseCtrls
                           : role == WaveRowRole::Idle ? mReg.mWaveRowIdleCtrls
                                                       : mReg.mWaveRowSpaceCtrls;
  roleLists[osc].push_back(attached);
  return attached;
}

void Ardelon4Editor::SetupUILayout()
{
  // The builders append to the lists, so these must be empty first or controls would be registered
  // twice.
  mReg.Clear();

  AttachCornerResizer(mGraphics, EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK,
                      kCornerResizerSize);
  // A missing image leaves the background empty; a missing face leaves its identifier unregistered and text in
  // it falls back to the platform's face. Neither stops the editor from opening.
  mGraphics.AttachBackground(kBackgroundImage);
  // Mouse-over tracking without changing the tooltip setting.
  mGraphics.EnableMouseOver(true);
  for (const EditorFont& font : kEditorFonts) mGraphics.LoadFont(font.id, font.file);

  // Must come before the builders, because Styles() returns default-constructed styles until this
  // assignment.
  mStyles = MakeEditorStyles();

  AttachTitleAndNav();
  BuildMainPage();
  for (int osc = 0; osc < 6; ++osc) BuildOscPage(osc);
  BuildMatrixPages();
  BuildSpeedPage();
  BuildSetupPage();
  BuildBottomStrip();
  AttachPageStrip();

  // Sets the current page, which IsCurrentPage tests. It has to follow the builders, whose
  // controls it switches, and precede ApplyGlideVisibility, which would otherwise find no page and
  // hide the knob.
  ShowPageGroup(&mGraphics, EditorPage::kMain, this);

  // Runs once the page controls exist, so updates caused by the load can reach them, and before
  // the refreshers below, so they work from the loaded values.
  LoadInitialPreset();

  RefreshOscDisabledStates();
  ApplyGlideVisibility();
  RefreshUserEditorRow(0);
  RefreshUserEditorRow(1);
  RefreshTuningEditVisibility();

  mGraphics.SetKeyHandlerFunc([this](const iplugin::igraphics::IKeyPress& key, bool isUp)
                              { return EditorKeyHandler(*this, key, isUp); });

  // Attached last because later controls are drawn above earlier ones and get the mouse first; the
  // sheets must cover every page and the page strip.
  AttachOverlays();
  // Alerts queued while the first preset loaded had no alert to show them in; they are shown now.
  mInstrument.FlushSpaceFallbackAlerts();
}

void Ardelon4Editor::LoadInitialPreset()
{
  // Asked before the other conditions, so the first opening is marked even when a restored state
  // or a current preset makes the next line return.
  if (!mInstrument.MarkFirstEditorOpen()) return;
  if (mInstrument.StateRestoredFromChunk() || !mInstrument.CurrentPresetPath().empty()) return;
  std::vector<std::string> list;
  const std::string root = Ardelon4PresetRoot();
  ScanPresetFolder(root.c_str(), list);
  // The scan's first entry is chosen. An empty library gives an empty string, and the current
  // sound stays as it is.
  const std::string first = list.empty() ? std::string() : list.front();
  if (first.empty()) return;
  // Browsing starts at this preset only if the file could be applied.
  if (mInstrument.ApplyPresetFromFile(first.c_str())) mInstrument.EnterPresetBrowse(first.c_str());
}

void Ardelon4Editor::AttachOverlays()
{
  const auto& b = Ardelon4Layout::b;
  // The attach order from here to the alert must match the order in Sheets(), since TopSheet takes
  // the last shown entry there as the topmost.
  mReg.mKnobSetPane = Attach(new KnobSetPane(b, &mInstrument), kTagKnobSetPane, EditorPage::kNone);
  mReg.mSliderSetPane = Attach(new SliderSetPane(b, &mInstrument), kTagSliderSetPane, EditorPage::kNone);

  mReg.mWaveSheetPane = Attach(new WaveSheetPane(b, &mInstrument), kTagWaveSheet, EditorPage::kNone);
  mReg.mSpaceAlert = Attach(new SpaceFallbackAlert(b), kTagNone, EditorPage::kNone);
  // The cast skips an overlay that is null because Attach was refused. Each watcher holds its own
  // share of the mSheetWatch cell, so the cell outlives the editor and a late call reads the null
  // the destructor stored.
  for (IControl* overlay : Sheets())
    if (auto* sheet = dynamic_cast<EditorSheet*>(overlay))
      sheet->SetWatcher(
          [watch = mSheetWatch]
          {
            if (*watch) (*watch)->ReportSheetShown();
          });
  ReportSheetShown();
}

std::array<IControl*, 4> Ardelon4Editor::Sheets() const
{
  return {mReg.mKnobSetPane, mReg.mSliderSetPane, mReg.mWaveSheetPane, mReg.mSpaceAlert};
}

const IControl* Ardelon4Editor::TopSheet() const
{
  // Sheets() lists them in the order they are attached, the last one on top.
  const auto sheets = Sheets();
  // Searched from the back: with the wave library and the alert both shown, the alert is returned.
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
    if (*it && !(*it)->IsHidden()) return *it;
  return nullptr;
}

void Ardelon4Editor::ReportSheetShown()
{
  bool shown = false;
  for (IControl* sheet : Sheets()) shown = shown || (sheet && !sheet->IsHidden());
  // Only changes go out: opening a second sheet over a shown one leaves shown true, equal to the
  // last report, and the instrument is not called.
  if (shown == mSheetShownReported) return;
  // Stored before the call, so a report triggered from within it compares against the new state.
  mSheetShownReported = shown;
  mInstrument.SetEditorSheetShown(shown);
}

void Ardelon4Editor::ApplyGlideVisibility()
{
  IControl* glide = mGraphics.GetControlWithTag(kTagGlide);
  if (!glide) return;
  const auto* voices = mInstrument.GetParam(kParamMaxVoices);
  // A missing parameter counts as more than one voice, which keeps the knob hidden.
  const bool oneVoice = voices && static_cast<int>(voices->Value()) == kMaxVoicesChoiceOne;
  glide->Hide(!(IsCurrentPage(EditorPage::kSetup) && oneVoice));
  glide->SetDirty(false);
}

// --- Ardelon4EditorView ---

void Ardelon4Editor::ForEachModMeterTarget(const std::function<void(IModMeterTarget&)>& fn)
{
  // The control count is the key of the cache. It starts at -1, which no count equals, so the
  // first call scans; attaching a control changes the count and causes a rescan. This relies on
  // controls never being replaced one for one.
  if (mModMeterTargetsFor != mGraphics.NControls())
  {
    mModMeterTargets.clear();
    for (int i = 0; i < mGraphics.NControls(); ++i)
      if (auto* target = dynamic_cast<IModMeterTarget*>(mGraphics.GetControl(i))) mModMeterTargets.push_back(target);
    mModMeterTargetsFor = mGraphics.NControls();
  }
  for (IModMeterTarget* target : mModMeterTargets) fn(*target);
}

IStripModSlider* Ardelon4Editor::StripSlider(int i)
{
  if (i < 0 || i >= static_cast<int>(mReg.mStripSliders.size())) return nullptr;
  // Casting a null pointer gives null, so a strip not built yet is answered like an index out of
  // range.
  return dynamic_cast<IStripModSlider*>(mReg.mStripSliders[i]);
}

void Ardelon4Editor::RedrawKlsEditors()
{
  for (IControl* editor : mReg.mKlsEditors)
    if (editor && !editor->IsHidden()) editor->SetDirty(false);
}

void Ardelon4Editor::MarkKlsEditorDirty(int osc)
{
  if (osc < 0 || osc >= 6 || !mReg.mKlsEditors[osc]) return;
  mReg.mKlsEditors[osc]->SetDirty(false);
}

bool Ardelon4Editor::IsMainPageShown() const
{
  return IsCurrentPage(EditorPage::kMain);
}

void Ardelon4Editor::HideControl(int tag, bool hide)
{
  if (IControl* control = mGraphics.GetControlWithTag(tag))
  {
    control->Hide(hide);
    control->SetDirty(false);
  }
}

void Ardelon4Editor::SetControlDirty(int tag)
{
  if (IControl* control = mGraphics.GetControlWithTag(tag)) control->SetDirty(false);
}

bool Ardelon4Editor::ShowSpaceFallbackAlert(const std::string& text)
{
  // Null until AttachOverlays has run. Returning false tells the instrument that the text was not
  // shown, as happens during the first preset's load.
  auto* alert = dynamic_cast<SpaceFallbackAlert*>(mReg.mSpaceAlert);
  if (!alert) return false;
  alert->Show(text);
  return true;
}

bool Ardelon4Editor::OpenKnobSetPane(int destination)
{
  auto* pane = dynamic_cast<KnobSetPane*>(mReg.mKnobSetPane);
  if (!pane) return false;
  // Set before the pane is shown, so it never appears with the previous destination.
  pane->mDest = destination;
  pane->Hide(false);
  pane->SetDirty(false);
  return true;
}

bool Ardelon4Editor::OpenSliderSetPane(int strip)
{
  auto* pane = dynamic_cast<SliderSetPane*>(mReg.mSliderSetPane);
  if (!pane) return false;
  pane->mStrip = strip;
  // Strips map to consecutive destinations: strip 0 is kDestOscLevel itself, strip 3 is
  // kDestOscLevel + 3.
  pane->mDest = strip + Ardelon4MatrixState::kDestOscLevel;
  // Clears a drag that may remain from an earlier opening.
  pane->mDragging = false;
  pane->Hide(false);
  pane->SetDirty(false);
  return true;
}

ISpaceStatusLine* Ardelon4Editor::SpaceStatusLine(int osc)
{
  if (osc < 0 || osc >= static_cast<int>(mStatusLines.size())) return nullptr;
  IControl* text = mReg.mOscSpaceStatus[osc];
  // A hidden line counts as absent, so callers must handle null and ask again for each use instead
  // of keeping the pointer.
  if (!dynamic_cast<ITextControl*>(text) || text->IsHidden()) return nullptr;
  // The returned object belongs to the editor, one per oscillator, so lines of different
  // oscillators can be used side by side.
  mStatusLines[osc].mControl = text;
  return &mStatusLines[osc];
}

std::string Ardelon4Editor::StatusLine::Text() const
{
  const auto* text = dynamic_cast<const ITextControl*>(mControl);
  // A std::string may not be built from a null pointer, so missing text becomes an empty string.
  return text && text->GetStr() ? text->GetStr() : "";
}

void Ardelon4Editor::StatusLine::SetText(const std::string& line)
{
  auto* text = dynamic_cast<ITextControl*>(mControl);
  if (!text) return;
  text->SetStr(line.c_str());
  text->SetDirty(false);
}

std::unique_ptr<Ardelon4Editor> MakeArdelon4Editor(Ardelon4& instrument, IGraphics* graphics)
{
  if (!graphics) return nullptr;
  auto editor = std::make_unique<Ardelon4Editor>(instrument, *graphics);
  // The instrument gets a plain pointer here; ownership goes to the caller with the return value.
  instrument.SetEditorView(editor.get());
  editor->SetupUILayout();
  return editor;
}

void InstallArdelon4Editor(Ardelon4& instrument)
{
  // The lambda captures nothing and works on the instrument passed to it, so the maker does not
  // depend on the reference given here.
  instrument.SetEditorMaker([](Ardelon4& plug, IGraphics& graphics) -> std::unique_ptr<Ardelon4EditorView>
                            { return MakeArdelon4Editor(plug, &graphics); });
}
