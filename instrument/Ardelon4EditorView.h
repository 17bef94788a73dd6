// What the instrument asks of its open editor: the idle tick's meters, strip sliders and key-scaling editors, the
// preset browser's and tuning rows' controls, and what the editor shows of each change the instrument makes.
//
// The instrument computes everything the editor shows (meter holds, strip modulation ranges, which browser controls
// are visible, the scale tables, the page views) and hands it over through Ardelon4EditorView, the one object the
// editor implements over its controls and the only way the instrument reaches them: the instrument's sources know
// no editor header. The editor is made by the maker the product installs on the instrument (Ardelon4::
// SetEditorMaker) each time its window opens; it plugs in by passing itself to Ardelon4::SetEditorView before it
// builds its controls and is dropped, view first, before the graphics object deletes them. While there is no view
// the instrument keeps all its state and simply leaves the editor-side steps out. Main thread only, like the
// controls themselves.
#pragma once

#include <functional>
#include <string>

// Editor controls the instrument addresses by tag, and its control messages (four characters packed big-endian).
constexpr int kCtrlTagMasterFader = 4; // shows the output meters
constexpr int kCtrlTagUserCCA = 68;    // the two controls that show the user controller numbers
constexpr int kCtrlTagUserCCB = 69;
constexpr int kMsgTagMeters = 0x634D4554; // 'cMET': three floats, soft clip, detector level, gain reduction
constexpr int kMsgTagUserCC = 0x7543434C; // 'uCCL': no data; the user controller numbers changed

// Control tags of the preset browser.
constexpr int kCtrlTagPresetLoad = 5;        // the Load button
constexpr int kCtrlTagBrowseTop = 6;         // drop-downs of the three levels: 6 top folders, 7 folders, 8 presets
constexpr int kCtrlTagPresetArrowFirst = 9;  // the two arrows, 9 and 10
constexpr int kCtrlTagFolderQuickFirst = 11; // folder quick buttons "A".."H" for folders 0..7
constexpr int kCtrlTagPresetQuickFirst = 19; // preset quick buttons "1".."8" for presets 0..7
constexpr int kBrowseQuickButtons = 8;

// A control that shows the modulation meters of one destination.
class IModMeterTarget
{
public:
  virtual ~IModMeterTarget() = default;
  // Destination 0..47 whose meters the control shows; anything else shows none.
  virtual int ModMeterTarget() const = 0;
  // source: the held source sum; law: the held law output.
  virtual void SetModMeter(float source, float law) = 0;
};

// The modulation range a strip slider draws around its knob: lo..hi in the slider's normalised 0..1, pos the
// modulated position inside it.
struct StripModDisplay
{
  bool on = false;
  float lo = 0.f;
  float hi = 0.f;
  float pos = 0.f;
};

// One of the seven bottom-strip sliders that can show modulation.
class IStripModSlider
{
public:
  virtual ~IStripModSlider() = default;
  virtual double GetValue() const = 0; // normalised 0..1
  virtual void SetDirty() = 0;         // redraw at the next frame
  StripModDisplay mModDisplay;
};

// The status line of one oscillator's Space section: what the space-table request last found for it.
class ISpaceStatusLine
{
public:
  virtual ~ISpaceStatusLine() = default;
  virtual std::string Text() const = 0;
  // Shows text and marks the line for redrawing.
  virtual void SetText(const std::string& text) = 0;
};

class Ardelon4EditorView
{
public:
  virtual ~Ardelon4EditorView() = default;

  // --- Idle tick ---
  // Calls fn for every control that shows modulation meters.
  virtual void ForEachModMeterTarget(const std::function<void(IModMeterTarget&)>& fn) = 0;
  // Strip slider 0..6 (destinations 40..46); null when the editor has none, or none that shows modulation.
  virtual IStripModSlider* StripSlider(int i) = 0;
  // Redraws every oscillator's key-scaling editor that exists and is not hidden (they show the held keys).
  virtual void RedrawKlsEditors() = 0;
  // Marks oscillator osc's key-scaling editor for redrawing (its curve changed), when the editor has made it.
  virtual void MarkKlsEditorDirty(int osc) = 0;

  // --- Preset browser and tuning rows ---
  // True while the main page ("M") is shown.
  virtual bool IsMainPageShown() const = 0;
  // Hides or shows the control with tag and marks it for redrawing; a tag without a control is skipped.
  virtual void HideControl(int tag, bool hide) = 0;
  // Marks the control with tag for redrawing; a tag without a control is skipped.
  virtual void SetControlDirty(int tag) = 0;
  // Shows user table 0 or 1 in its scale row: its degrees, and its name or "(unsaved)".
  virtual void RefreshUserEditorRow(int table) = 0;

  // --- What the instrument changed ---
  // Parameter paramIdx took a new value (host, preset, controller or control): the controls that depend on it
  // show, grey out or redraw.
  virtual void ShowParamChange(int paramIdx) = 0;
  // Oscillator osc's page view or wave mode changed: which of its page's views and wave controls show.
  virtual void RefreshOscPageVisibility(int osc) = 0;
  // The Speed page's view changed.
  virtual void RefreshSpeedPageVisibility() = 0;
  // The user tuning rows were opened or closed. The editor may close them again (Ardelon4::SetTuningEditOpen)
  // while the page that shows them is not shown.
  virtual void RefreshTuningEditVisibility() = 0;
  // Strip slider 0..6 redraws (its mute changed).
  virtual void RedrawStripSlider(int strip) = 0;
  // The whole sound was replaced (slot recall, preset, restored state): every rule that follows a sound, again.
  virtual void RefreshWholeSound() = 0;
  // The live sound's curve-handle records were replaced: the curve and table editors take and show them again.
  virtual void RedrawCurveEditors() = 0;
  // Wave-loader row 0..5's browse state changed (browsing, entry, stack).
  virtual void RefreshWaveBrowseUI(int row) = 0;

  // --- Modulation set-up panes ---
  // Opens the pane over the editor for destination 0..47, or for strip 0..6. False, with nothing shown, while the
  // editor has no such pane.
  virtual bool OpenKnobSetPane(int destination) = 0;
  virtual bool OpenSliderSetPane(int strip) = 0;

  // --- Space tables ---
  // Oscillator osc's status line; null when the editor has none for it or it is hidden.
  virtual ISpaceStatusLine* SpaceStatusLine(int osc)
  {
    (void)osc;
    return nullptr;
  }

  // --- Alerts ---
  // Shows text (lines joined by newlines) in the editor's alert. False while the editor has no alert control
  // yet (it is still being built): the caller then keeps the text for a later flush.
  virtual bool ShowSpaceFallbackAlert(const std::string& text)
  {
    (void)text;
    return false;
  }
};

// Greying rules for the controls of switched-off oscillators (oscOn: each oscillator's "On" parameter).
// A matrix cell of destination row and source column (0-based; 6 is no oscillator and never disables).
inline bool MatrixCellDisabled(int row, int col, const bool (&oscOn)[6])
{
  return (row >= 0 && row <= 5 && !oscOn[row]) || (col >= 0 && col <= 5 && !oscOn[col]);
}
// A control of oscillator osc's page; its title toggle (which switches it on) never disables.
inline bool OscPageControlDisabled(int osc, bool isTitleToggle, const bool (&oscOn)[6])
{
  return !isTitleToggle && osc >= 0 && osc <= 5 && !oscOn[osc];
}
