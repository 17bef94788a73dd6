// MenuPanel: one open menu of the drawn popup menu (the root menu or a submenu) laid out as one or more columns
// of equal cells, or as a scrolling column when the menu is too tall, inside a rounded background with a shadow.
#pragma once

#include <memory>
#include <vector>

#include "IGraphics/IPaint.h"
#include "IGraphics/IPopupMenu.h"
#include "IGraphics/IRECT.h"

namespace iplugin::igraphics
{

class IPopupMenuControl;

class MenuPanel
{
public:
  // (x, y) is the background's top-left corner; parentIdx the position of the panel it was opened from in the
  // control's panel list, -1 for the root. The cells are fixed here.
  MenuPanel(IPopupMenuControl& control, IPopupMenu& menu, float x, float y, int parentIdx);
  MenuPanel(const MenuPanel&) = delete;
  MenuPanel& operator=(const MenuPanel&) = delete;

  // The first cell holding (x, y) whose item is enabled; null when none (always for a panel without cells).
  IRECT* HitTestCells(float x, float y) const;
  // The position of cell in this panel's list, or -1.
  int CellIndex(const IRECT* cell) const;
  int NCells() const { return static_cast<int>(mCellBounds.size()); }
  IRECT* Cell(int i) const { return i >= 0 && i < NCells() ? mCellBounds[static_cast<size_t>(i)].get() : nullptr; }
  // The menu item a cell shows: its index plus the scroll offset; null past the menu's end.
  IPopupMenu::Item* ItemForCell(int cellIdx) const { return mMenu.GetItem(cellIdx + mScrollItemOffset); }
  // Whether cell i shows a scroll arrow instead of an item.
  bool IsUpArrowCell(int i) const { return Scrolls() && i == 0 && mScrollItemOffset > 0; }
  bool IsDownArrowCell(int i) const
  {
    return Scrolls() && i == NCells() - 1 && mScrollItemOffset < mMenu.NItems() - NCells();
  }
  // The panel shows fewer cells than its menu has items.
  bool Scrolls() const { return NCells() < mMenu.NItems(); }

  IPopupMenu& mMenu;
  std::vector<std::unique_ptr<IRECT>> mCellBounds;
  IRECT mOuterBounds;
  IRECT mBackgroundBounds;
  int mScrollMaxRows = 0;
  bool mShouldDraw = true;
  IBlend mPanelBlend{EBlend::SourceOver, 0.0f};
  IRECT mSingleCellBounds;
  IRECT* mHighlightedCell = nullptr;
  IRECT* mClickedCell = nullptr;
  int mParentIdx = -1;
  bool mScroller = false;
  int mScrollItemOffset = 0;
};

} // namespace iplugin::igraphics
