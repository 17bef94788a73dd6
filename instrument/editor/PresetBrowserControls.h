// The preset browser's controls on the main page: the drop-down box of each browse level with its menu, the
// quick-jump buttons under the boxes, and the step arrows of the top bar.
//
// None of them keeps browsing state. The three lists (top folders, folders of the chosen top folder, presets of
// the chosen folder) and the position in each belong to the instrument (PresetBrowseState); the controls read
// them afresh at every draw and every click, and every change goes through the instrument's browse operations,
// which load the preset and then show, hide and redraw these controls by tag (Ardelon4::RefreshPresetBrowseUI).
// An index that comes back from a menu or a button is checked against the list as it is at that moment, so a list
// that changed under an open menu turns the choice into nothing.
//
// A control without an instrument draws its empty box or plain button and does nothing else. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "IGraphics/Controls/IVButtonControls.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IPopupMenu.h"

class Ardelon4;

// The browse levels, in the order of the boxes from top to bottom.
enum EBrowseLevel : int32_t
{
  kBrowseTopFolder = 0,
  kBrowseFolder = 1,
  kBrowsePreset = 2
};

// A box showing the name of a level's selection; a click opens a menu of the level's entries with the selection
// checked, and the entry chosen is selected (and its preset loaded). Hidden until the instrument shows it.
class BrowseDropDown : public iplugin::igraphics::IControl
{
public:
  BrowseDropDown(const iplugin::igraphics::IRECT& bounds, EBrowseLevel level, Ardelon4* plug);
  ~BrowseDropDown() override;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplugin::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // What entry i of the level's list is called: a folder's last path component, a preset's file name without
  // its folder and extension; "" for an index outside the list or a level outside the three.
  std::string NameAt(int i) const;
  EBrowseLevel Level() const { return mLevel; }

private:
  EBrowseLevel mLevel;
  Ardelon4* mPlug;
  iplugin::igraphics::IPopupMenu mMenu;
};

// How a name is drawn to fit a box `width` points wide in `text`'s face: the whole name, in `text`'s size or smaller
// down to kMinFittedNameSize; a name too long even then in that size, its start and end kept around an ellipsis.
struct FittedName
{
  iplugin::igraphics::IText text;
  std::string name;
};
constexpr float kMinFittedNameSize = 9.f;
FittedName FitNameToWidth(const iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IText& text,
                          const std::string& name, float width);

// Jumps to entry index (0..7) of the folder list (kBrowseFolder) or of the preset list (any other level); the
// button of the current selection wears an accent frame.
class BrowseQuickButton : public iplugin::igraphics::IVButtonControl
{
public:
  BrowseQuickButton(const iplugin::igraphics::IRECT& bounds, EBrowseLevel level, int index, const char* label,
                    Ardelon4* plug, const iplugin::igraphics::IVStyle& style);
  ~BrowseQuickButton() override;

  void Draw(iplugin::igraphics::IGraphics& g) override;

  EBrowseLevel Level() const { return mLevel; }
  int Index() const { return mIndex; }
  // Whether this button's entry is the current selection of its list.
  bool IsSelected() const;

private:
  void Jump();

  EBrowseLevel mLevel;
  int32_t mIndex;
  Ardelon4* mPlug;
};

// Steps step presets through the browser ("<" -1, ">" +1), across folders and around the ends.
class BrowseArrowButton : public iplugin::igraphics::IVButtonControl
{
public:
  BrowseArrowButton(const iplugin::igraphics::IRECT& bounds, int step, const char* label, Ardelon4* plug,
                    const iplugin::igraphics::IVStyle& style);
  ~BrowseArrowButton() override;
};
