// What the preset browser and the tuning rows ask of the open editor: its page, the browser's controls by tag,
// and the scale rows.
//
// The editor implements this over its controls and the instrument holds a pointer to it only while the editor is
// open (mLibraryView, null when closed); the browser state and the tables live in the instrument either way.
// Main thread only.
#pragma once

// Control tags of the preset browser.
constexpr int kCtrlTagPresetLoad = 5;        // the Load button
constexpr int kCtrlTagBrowseTop = 6;         // drop-downs of the three levels: 6 top folders, 7 folders, 8 presets
constexpr int kCtrlTagPresetArrowFirst = 9;  // the two arrows, 9 and 10
constexpr int kCtrlTagFolderQuickFirst = 11; // folder quick buttons "A".."H" for folders 0..7
constexpr int kCtrlTagPresetQuickFirst = 19; // preset quick buttons "1".."8" for presets 0..7
constexpr int kBrowseQuickButtons = 8;

class Ardelon4LibraryView
{
public:
  virtual ~Ardelon4LibraryView() = default;
  // True while the main page ("M") is shown.
  virtual bool IsMainPageShown() const = 0;
  // Hides or shows the control with tag and marks it for redrawing; a tag without a control is skipped.
  virtual void HideControl(int tag, bool hide) = 0;
  // Marks the control with tag for redrawing; a tag without a control is skipped.
  virtual void SetControlDirty(int tag) = 0;
  // Shows user table 0 or 1 in its scale row: its degrees, and its name or "(unsaved)".
  virtual void RefreshUserEditorRow(int table) = 0;
};
