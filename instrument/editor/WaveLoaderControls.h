// The controls of an oscillator's wave loader row: the Load button, the Avg/Tune preference, the Cosmic/Earth
// menu, the quick buttons of modulator kinds and of entries with their list menus, and the step arrows.
//
// The row's browse state lives in the instrument's wave browser (one WaveBrowseRow per oscillator); these controls
// keep no copy of it. They read it afresh when they draw and change it only through the browser's operations,
// which load tables and call the instrument's RefreshWaveBrowseUI themselves, so a click never has to show or hide
// anything. Every control starts hidden; the refresher shows them while the oscillator's Space view is up.
// Menus are rebuilt at every click. Main thread only.
#pragma once

#include <string>

#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IPopupMenu.h"

class Ardelon4;

// The first entry of the page of sixteen entry quick buttons that shows entry index (0 below 1).
int WaveQuickPageStart(int entryIndex);

// Toggles the row between browsing and not; while it browses, an accent frame marks the button.
class WaveLoadButton : public iplugin::igraphics::IVButtonControl
{
public:
  WaveLoadButton(const iplugin::igraphics::IRECT& bounds, int row, Ardelon4& plug,
                 const iplugin::igraphics::IVStyle& style);
  void Draw(iplugin::igraphics::IGraphics& g) override;

private:
  int mRow;
  Ardelon4& mPlug;
};

// Which variant the next load prefers: "Tune" (the row's tune table) or "Avg" (the averaged one). A click flips
// the preference without reloading.
class WaveLoadTuneToggle : public iplugin::igraphics::IControl
{
public:
  WaveLoadTuneToggle(const iplugin::igraphics::IRECT& bounds, int row, Ardelon4& plug);
  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

private:
  int mRow;
  Ardelon4& mPlug;
};

// The half of the catalogue the row browses: "Cosmic" or "Earth".
class WaveTopMenu : public iplugin::igraphics::IControl
{
public:
  WaveTopMenu(const iplugin::igraphics::IRECT& bounds, int row, Ardelon4& plug);
  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplugin::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

private:
  int mRow;
  Ardelon4& mPlug;
  iplugin::igraphics::IPopupMenu mMenu;
};

// One of sixteen quick buttons: modulator kind `index` of the row's list, or entry `index` of the current page of
// sixteen filtered entries.
class WaveQuickButton : public iplugin::igraphics::IControl
{
public:
  static constexpr size_t kLabelBytes = 10; // longer labels are cut on a character boundary

  WaveQuickButton(const iplugin::igraphics::IRECT& bounds, int row, int index, bool isModulator, Ardelon4& plug);
  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // What the button shows now: the kind's or entry's name, or the item's 1-based number when the name is empty.
  std::string Label() const;
  // Whether it stands for the row's current kind or entry.
  bool Selected() const;

private:
  int mRow;
  int mIndex;
  bool mIsModulator;
  Ardelon4& mPlug;
};

// The full list of the row's modulator kinds, or of its filtered entries with their periods, as a menu.
class WaveListMenu : public iplugin::igraphics::IControl
{
public:
  WaveListMenu(const iplugin::igraphics::IRECT& bounds, int row, bool isModulator, Ardelon4& plug);
  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplugin::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // The current kind's name or entry's label with its period; empty when there is none.
  std::string CurrentText() const;

private:
  int mRow;
  bool mIsModulator;
  Ardelon4& mPlug;
  iplugin::igraphics::IPopupMenu mMenu;
};

// "<" or ">": steps the row through its entries, on to the neighbouring kinds past either end.
class WaveArrowButton : public iplugin::igraphics::IVButtonControl
{
public:
  WaveArrowButton(const iplugin::igraphics::IRECT& bounds, int row, int step, const char* label, Ardelon4& plug,
                  const iplugin::igraphics::IVStyle& style);
};
