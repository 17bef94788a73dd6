// The instrument's editor: the object that builds the editor's controls on a graphics object and keeps the
// registries by which the instrument finds them again.
//
// How it fits. The product installs this editor on the instrument (InstallArdelon4Editor); each time the editor
// window opens, the instrument's layout function makes one Ardelon4Editor over the new graphics object
// (MakeArdelon4Editor). The editor registers itself as the instrument's Ardelon4EditorView
// before it builds anything, so that whatever the layout triggers in the instrument (the first preset's load, the
// browser's refresh) already reaches its controls; it then attaches the frame, every page as a control group and
// the overlays, and shows the main page. When the window closes the instrument drops the editor before the
// graphics object deletes the controls, so no registry ever outlives its controls.
//
// Registries are non-owning: the graphics object owns every attached control. Per-oscillator registries are arrays
// of six indexed by oscillator 0..5. The page builders (main page, oscillator pages, matrix, Speed and setup
// pages, bottom strip) fill them; until a page is built its registries stay empty.
//
// Threads: main thread only, like the controls.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "instrument/Ardelon4EditorView.h"
#include "instrument/editor/EditorPalette.h"

class Ardelon4;
namespace iplugin::igraphics
{
class IGraphics;
class IControl;
} // namespace iplugin::igraphics

// The editor's control tags; every other control has -1.
enum EditorCtrlTag : int
{
  kTagRootMenu = 0,
  kTagSlotFirst = 1, // slot buttons "A", "B", "C": 1..3
  kTagMasterFader = kCtrlTagMasterFader,
  kTagLoad = kCtrlTagPresetLoad,
  kTagBrowseFirst = kCtrlTagBrowseTop, // drop-downs of levels 0..2: 6..8
  kTagPresetArrowFirst = kCtrlTagPresetArrowFirst,
  kTagFolderQuickFirst = kCtrlTagFolderQuickFirst,
  kTagPresetQuickFirst = kCtrlTagPresetQuickFirst,
  kTagGlide = 27,
  kTagTuningEdit = 28,
  kTagSetupRoot = 29,
  kTagSilent = 30,
  kTagPBLo = 31,
  kTagPBHi = 32,
  kTagTranspose = 33,
  kTagOversampleLabel = 34,
  kTagOversample = 35,
  kTagMaxVoicesLabel = 36,
  kTagMaxVoices = 37,
  kTagScaleLoadFirst = 38, // row r: Load 38 + 2r, Save 39 + 2r
  kTagScaleFileNameFirst = 42,
  kTagTuningFieldFirst = 44, // row r, note n: 44 + 12r + n
  kTagKnobSetPane = kCtrlTagUserCCA,
  kTagSliderSetPane = kCtrlTagUserCCB,
  kTagWaveSheet = 71,
  kTagNone = -1
};

// Roles some page controls play for the refreshers; the controls that have one implement it.
// An oscillator page's title toggle: it switches the oscillator on, so it is never greyed out.
class IOscTitleRole
{
public:
  virtual ~IOscTitleRole() = default;
};
// An oscillator page's view button (wave view, envelope, key scaling) whose first one is relabelled by wave mode.
class IPageViewLabel
{
public:
  virtual ~IPageViewLabel() = default;
  virtual void SetViewLabel(const char* label) = 0;
};

using EditorCtrlList = std::vector<iplugin::igraphics::IControl*>;
using PerOscLists = std::array<EditorCtrlList, 6>;
using PerOscPtrs = std::array<iplugin::igraphics::IControl*, 6>;

// The lists and pointers by which the instrument and its refreshers find the editor's controls.
struct EditorRegistries
{
  PerOscLists mOscLfoCtrls, mOscAdsrCtrls, mOscEnvEditors, mOscKeySCtrls, mOscHiddenCtrls, mOscViewButtons,
      mOscTableCtrls, mOscMorphCtrls, mOscWaveCtrls, mOscSpaceCtrls, mOscEarthCtrls, mWaveRowBrowseCtrls,
      mWaveRowIdleCtrls, mWaveRowSpaceCtrls, mWaveRowKindButtons, mWaveRowEntryButtons;
  EditorCtrlList mSpeedAdsrCtrls, mSpeedModsCtrls;

  PerOscPtrs mKlsEditors{}, mOscMixABKnob{}, mOscABCKnob{}, mOscSpaceStatus{}, mTableEditors{}, mMorphFirstEditors{},
      mMorphLastEditors{}, mDecayEditors{}, mWaveRowLoadButton{}, mWaveRowTuneToggle{}, mWaveRowExtra{},
      mRatioReadouts{};
  std::array<std::array<iplugin::igraphics::IControl*, 3>, 6> mOscStageEditors{}; // attack, decay slot, release
  std::array<iplugin::igraphics::IControl*, 7> mStripSliders{}, mStripLabels{};
  std::array<iplugin::igraphics::IControl*, 6> mSpdPolesCaptions{};
  std::array<iplugin::igraphics::IControl*, 3> mMonoEnvEditors{};
  iplugin::igraphics::IControl* mKnobSetPane = nullptr;
  iplugin::igraphics::IControl* mSliderSetPane = nullptr;
  iplugin::igraphics::IControl* mWaveSheetPane = nullptr;
  iplugin::igraphics::IControl* mSpaceAlert = nullptr;

  // Empties every list (keeping its storage) and nulls every pointer, except the pole captions and the three
  // panes, which the layout overwrites.
  void Clear();
  // Calls fn for each of the 98 lists.
  template <typename Fn> void ForEachList(Fn&& fn)
  {
    for (PerOscLists* l :
         {&mOscLfoCtrls, &mOscAdsrCtrls, &mOscEnvEditors, &mOscKeySCtrls, &mOscHiddenCtrls, &mOscViewButtons,
          &mOscTableCtrls, &mOscMorphCtrls, &mOscWaveCtrls, &mOscSpaceCtrls, &mOscEarthCtrls, &mWaveRowBrowseCtrls,
          &mWaveRowIdleCtrls, &mWaveRowSpaceCtrls, &mWaveRowKindButtons, &mWaveRowEntryButtons})
      for (EditorCtrlList& list : *l) fn(list);
    fn(mSpeedAdsrCtrls);
    fn(mSpeedModsCtrls);
  }
};

class Ardelon4Editor : public Ardelon4EditorView
{
public:
  Ardelon4Editor(Ardelon4& instrument, iplugin::igraphics::IGraphics& graphics);
  ~Ardelon4Editor() override;
  Ardelon4Editor(const Ardelon4Editor&) = delete;
  Ardelon4Editor& operator=(const Ardelon4Editor&) = delete;

  // Builds the whole editor on the graphics object, which must have no controls yet.
  void SetupUILayout();

  Ardelon4& Instrument() { return mInstrument; }
  iplugin::igraphics::IGraphics& Graphics() { return mGraphics; }
  EditorRegistries& Registries() { return mReg; }
  const EditorStyles& Styles() const { return mStyles; }
  // The page shown, null before the first switch; set only by ShowPageGroup.
  const char* CurrentPage() const { return mCurrentPage; }
  // The shown sheet that lies over the others (the alert, then the wave library, then the set-up panes), null
  // while none is shown. It takes the clicks, and the keys that would act behind it.
  const iplugin::igraphics::IControl* TopSheet() const;
  void SetCurrentPage(const char* page) { mCurrentPage = page; }
  // Whether the current page is page (string comparison; false while none is shown).
  bool IsCurrentPage(const char* page) const;
  // The Speed page's view (ESpeedPageView, kept by the instrument).
  int SpeedPageView() const;

  // Attaches control with tag and group; null when the graphics object refuses it (tag in use).
  iplugin::igraphics::IControl* Attach(iplugin::igraphics::IControl* control, int tag, const char* group);

  // The role of a wave-loader control: its browsing controls, the controls the idle tick refreshes, and those
  // that only matter in Space mode.
  enum class WaveRowRole
  {
    Browse,
    Idle,
    Space
  };
  // Attaches a wave-loader control of oscillator osc (0..5) to its page's group without a tag and registers it
  // in the oscillator's wave-loader section and in the role's list. Null, with control deleted, for another osc.
  iplugin::igraphics::IControl* AttachWaveRowCtrl(int osc, WaveRowRole role, iplugin::igraphics::IControl* control);

  // --- Page-dependent visibility: called by page switching and, through the view, by the instrument ---

  // Hides the "Glide" knob unless the setup page is shown with one voice, and redraws it without its action.
  void ApplyGlideVisibility();
  // Oscillator osc's page view (table, envelope or key scaling) and its LFO-only controls.
  void RefreshOscPageVisibility(int osc) override;
  void RefreshOscDisabledStates();
  void RefreshTuningEditVisibility() override;
  // Oscillator osc's LFO-only controls: shown on its page while "IsLFO" is on.
  void RefreshLfoVisibility(int osc);
  // Wave-loader row 0..5: its browsing, idle and Space controls, the quick buttons of the current page of
  // sixteen entries, and the wave-library sheet (shown while any row browses).
  void RefreshWaveBrowseUI(int row) override;
  // The Speed page's envelope or modulation view, as the instrument keeps it.
  void RefreshSpeedPageVisibility() override;
  // Redraws every control.
  void RefreshAll();
  // Oscillator osc's decay editor redraws (osc -1: the Speed envelope's decay stage editor); SetDecayLowLevel
  // first gives it the low level (percent 0..100) it draws.
  void RedrawDecayEditor(int osc);
  void SetDecayLowLevel(int osc, double percent);
  // After the whole sound was replaced (slot recall, preset, restored state): every rule above again.
  void RefreshWholeSound() override;
  // After the instrument's handle records were replaced: the envelope and decay editors take their records again
  // (clamped as the layout loads them), every registered curve and table editor redraws.
  void RedrawCurveEditors() override;
  // Strip slider 0..6 redraws (its mute changed).
  void RedrawStripSlider(int strip) override;
  // Lays the bottom strip out for page.
  void ResizeBottomStrip(const char* page);

  // --- Ardelon4EditorView ---

  void ForEachModMeterTarget(const std::function<void(IModMeterTarget&)>& fn) override;
  IStripModSlider* StripSlider(int i) override;
  void RedrawKlsEditors() override;
  void MarkKlsEditorDirty(int osc) override;
  bool IsMainPageShown() const override;
  void HideControl(int tag, bool hide) override;
  void SetControlDirty(int tag) override;
  void RefreshUserEditorRow(int table) override;
  bool ShowSpaceFallbackAlert(const std::string& text) override;
  ISpaceStatusLine* SpaceStatusLine(int osc) override;
  // Which refreshers a parameter's change calls: the ratio and Space parameters redraw everything, the curve
  // parameters their editor, the switches their rule.
  void ShowParamChange(int paramIdx) override;
  bool OpenKnobSetPane(int destination) override;
  bool OpenSliderSetPane(int strip) override;

private:
  // Page builders; each attaches its page's controls in the order of its table and fills its registries.
  void AttachTitleAndNav();
  void BuildMainPage();
  void BuildOscPage(int osc);
  void BuildMatrixPages();
  void BuildSpeedPage();
  void BuildSetupPage();
  void BuildBottomStrip();
  // The page strip: a button for every page beside the title, over every page.
  void AttachPageStrip();
  // Parts of pages that their own controls' builders attach, in the page's attach order: the main page's preset
  // browser (the three drop-downs, the quick-button rows and the preset arrows); an oscillator page's envelope,
  // key-scaling, wave-table and morph editors; its wave-loader row (Load, tune toggle, menus, quick rows,
  // arrows); its Space captions and "Space Tune" toggle; the Speed page's three envelope editors.
  void AttachPresetBrowserRows();
  void AttachOscCurveEditors(int osc);
  void AttachOscWaveLoaderRow(int osc);
  void AttachOscSpaceCaptions(int osc);
  void AttachMonoEnvelopeEditors();
  void AttachOverlays();
  // The overlays that cover the pages while shown (EditorSheet): the two set-up panes, the wave library, the
  // fallback alert. Null before the layout attaches them.
  std::array<iplugin::igraphics::IControl*, 4> Sheets() const;
  // Tells the instrument's host whether any sheet is shown, each time that changes; the sheets call it whenever
  // they are shown or hidden.
  void ReportSheetShown();
  void LoadInitialPreset();
  friend class Ardelon4EditorTestAccess;

  Ardelon4& mInstrument;
  iplugin::igraphics::IGraphics& mGraphics;
  EditorRegistries mReg;
  // The controls that show modulation meters, found once for the controls attached (the editor only adds
  // controls), since the meters are fed many times a second.
  std::vector<IModMeterTarget*> mModMeterTargets;
  int mModMeterTargetsFor = -1; // the control count mModMeterTargets was found for
  EditorStyles mStyles;
  const char* mCurrentPage = nullptr;
  bool mSheetShownReported = false; // what the host was last told
  // What the sheets' watchers call through: this editor, null once it is gone.
  std::shared_ptr<Ardelon4Editor*> mSheetWatch = std::make_shared<Ardelon4Editor*>(this);

  // The oscillator pages' status texts as the instrument writes them.
  class StatusLine : public ISpaceStatusLine
  {
  public:
    std::string Text() const override;
    void SetText(const std::string& text) override;
    iplugin::igraphics::IControl* mControl = nullptr;
  };
  std::array<StatusLine, 6> mStatusLines;
};

// The instrument's layout function: makes the editor for graphics, registers it as the instrument's editor view
// and builds it. The caller owns the result and must drop it before graphics deletes its controls.
std::unique_ptr<Ardelon4Editor> MakeArdelon4Editor(Ardelon4& instrument, iplugin::igraphics::IGraphics* graphics);
// Makes instrument build this editor (MakeArdelon4Editor) each time its window opens.
void InstallArdelon4Editor(Ardelon4& instrument);
