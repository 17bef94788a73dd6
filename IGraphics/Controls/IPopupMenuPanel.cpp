// The drawn popup menu's panels: cell layout (columns, scrolling), hit tests, and the drawing of panels, cells,
// ticks, arrows, separators and callout arrows.
#include "IGraphics/Controls/IPopupMenuPanel.h"

#include <algorithm>
#include <cmath>

#include "IGraphics/Controls/IPopupMenuControl.h"
#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

// Lays the cells out downwards from the top-left corner. When one doesn't fit, either a new column
// starts or, with mScrollIfTooBig, the pass is dropped and the list rebuilt as a single column.
// The background and shadow rectangles are then derived from the finished cells, so they must come
// last.
MenuPanel::MenuPanel(IPopupMenuControl& control, IPopupMenu& menu, float x, float y, int parentIdx)
    : mMenu(menu), mParentIdx(parentIdx)
{
  const IPopupMenuControl& c = control;
  // Only the width and height are used below: each cell gets this width, and each one that isn't a
  // separator gets this height.
  mSingleCellBounds = c.GetLargestCellRectForMenu(menu, x, y);
  const float w = mSingleCellBounds.W();
  const float hc = mSingleCellBounds.H();
  const int n = menu.NItems();
  auto itemHeight = [&](int i)
  {
    const IPopupMenu::Item* item = menu.GetItem(i);
    return item && item->GetIsSeparator() ? c.mSeparatorSize : hc;
  };

  float l = x + c.mPad;
  float t = y + c.mPad;
  bool scroll = false;
  for (int i = 0; i < n; ++i)
  {
    const float hi = itemHeight(i);
    // An mMaxColumnItems of 0 means no limit; with 10, the break falls before items 10, 20 and so
    // on. A full column takes the same branch as a lack of height, so with mScrollIfTooBig set it
    // leads to the scroll layout, not to a second column.
    const bool columnFull = c.mMaxColumnItems > 0 && i > 1 && i % c.mMaxColumnItems == 0;
    if (columnFull || t + hi + c.mPad > c.mMaxBounds.B)
    {
      if (c.mScrollIfTooBig)
      {
        scroll = true;
        break;
      }
      // The next column starts one cell width and gap to the right, back at the first row's
      // height.
      l += w + c.mCellGap;
      t = y + c.mPad;
    }
    mCellBounds.push_back(std::make_unique<IRECT>(l, t, l + w, t + hi));
    t += hi + c.mCellGap;
  }

  if (scroll)
  {
    // The rows may use the full height of the maximum bounds, not just the part below y. With
    // bounds from 0 to 220, mPad 5 and mDropShadowSize 10, the rows run from 15 to 215; cells of
    // 18 with a gap of 2 then give 200 / 20 = 10 rows.
    const float top = c.mMaxBounds.T + c.mPad + c.mDropShadowSize;
    const float bottom = c.mMaxBounds.B - c.mPad;
    mScrollMaxRows = static_cast<int>((bottom - top) / (hc + c.mCellGap));
    // The cells of the dropped pass must go, or they would stay in the list ahead of the new ones.
    // l still marks the first column, because the break comes before any step to the right.
    mCellBounds.clear();
    int rows = 0;
    // The first row moves up by n - 1 cell heights: with y 100, mPad 5, cells of 18 and 4 items, t
    // is 105 - 54 = 51. A menu with exactly mScrollMaxRows items takes the other branch, but
    // Scrolls() is then false and it shows no arrows.
    if (n < mScrollMaxRows)
    {
      // Short enough after all: the panel opens upwards instead.
      t = y + c.mPad + hc - static_cast<float>(n) * hc;
      rows = n;
    }
    else
    {
      mScroller = true;
      t = top;
      // Bounds shorter than the paddings make the row count negative; clamped to 0, it leaves the
      // panel without cells, which the span below allows for.
      rows = std::max(0, mScrollMaxRows);
    }
    for (int i = 0; i < rows; ++i)
    {
      const float hi = itemHeight(i);
      mCellBounds.push_back(std::make_unique<IRECT>(l, t, l + w, t + hi));
      t += hi + c.mCellGap;
    }
  }

  IRECT span;
  // Expanded bounds with a width replace only the area the background is built from; the cells
  // stay where they were laid out.
  if (c.mExpandedBounds.W() != 0.0f)
    span = c.mExpandedBounds;
  else if (mCellBounds.empty())
    // Too little room for a single row: a bare background where the cells would start.
    span = IRECT(x + c.mPad, y + c.mPad, x + c.mPad + w, y + c.mPad);
  else
    for (const auto& cell : mCellBounds) span = span.Union(*cell);
  // mOuterBounds must exceed the background by exactly mDropShadowSize on each side, because
  // DrawPanelShadow takes that amount off again to find the shadow's inner rectangle.
  mBackgroundBounds = span.GetPadded(c.mPad);
  mOuterBounds = span.GetPadded(c.mPad + c.mDropShadowSize);
}

// The pointer returned is the panel's own rectangle and serves as the cell's identity: Draw and
// CellIndex compare addresses. The panel keeps ownership, so the pointer must not outlive it.
IRECT* MenuPanel::HitTestCells(float x, float y) const
{
  for (int i = 0; i < NCells(); ++i)
  {
    IRECT* cell = Cell(i);
    if (!cell->Contains(x, y)) continue;
    const IPopupMenu::Item* item = ItemForCell(i);
    // A disabled item's cell is passed over, while a cell without an item still counts as a hit.
    if (item && !item->GetEnabled()) continue;
    return cell;
  }
  return nullptr;
}

// Compares addresses, not coordinates, so null or a cell of another panel gives -1 even if the
// rectangles are equal.
int MenuPanel::CellIndex(const IRECT* cell) const
{
  for (int i = 0; i < NCells(); ++i)
    if (Cell(i) == cell) return i;
  return -1;
}

// --- Sizes ---

const char* IPopupMenuControl::ItemText(const IPopupMenu::Item* item)
{
  return item && item->GetText() ? item->GetText() : "";
}

namespace
{
// The union of the measured texts of every item.
IRECT MeasureItems(IGraphics* g, const IText& text, IPopupMenu& menu)
{
  IRECT span;
  // Without a graphics object nothing can be measured; the span stays empty and the sizes built on
  // it shrink to the paddings and the tick and arrow areas.
  if (!g) return span;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    const IPopupMenu::Item* item = menu.GetItem(i);
    IRECT r;
    g->MeasureText(text, item && item->GetText() ? item->GetText() : "", r);
    if (!r.Empty()) span = span.Union(r);
  }
  return span;
}
} // namespace

// Describes a single column. Five items, one of them a separator, with text 60 wide and 18 high
// and the default sizes, give a width of 60 + 10 + 10 + 8 = 88 and a height of 4 * 2 + 2 + 4 * 18
// = 82.
void IPopupMenuControl::GetPanelDimensions(IPopupMenu& menu, float& width, float& height) const
{
  const IRECT span = MeasureItems(GetUI(), mText, menu);
  int separators = 0;
  for (int i = 0; i < menu.NItems(); ++i)
    if (menu.GetItem(i)->GetIsSeparator()) ++separators;
  const int n = menu.NItems();
  width = span.W() + 2.0f * mTextHPad + mTickSize + mArrowSize;
  height = static_cast<float>(n - 1) * mCellGap + static_cast<float>(separators) * mSeparatorSize +
           static_cast<float>(n - separators) * span.H();
}

IRECT IPopupMenuControl::GetLargestCellRectForMenu(IPopupMenu& menu, float x, float y) const
{
  const IRECT span = MeasureItems(GetUI(), mText, menu);
  // The width must stay the same sum as in GetPanelDimensions, or the size reported for a panel no
  // longer matches its cells.
  return IRECT(x, y, x + span.W() + 2.0f * mTextHPad + mTickSize + mArrowSize, y + span.H());
}

// --- Drawing ---

void IPopupMenuControl::Draw(IGraphics& g)
{
  // Panels are painted in list order, so a later one covers an earlier one where they overlap.
  for (const auto& owned : mMenuPanels)
  {
    MenuPanel& panel = *owned;
    if (!panel.mShouldDraw) continue;
    DrawPanelShadow(g, panel);
    DrawPanelBackground(g, panel);
    const IBlend* blend = &panel.mPanelBlend;
    for (int i = 0; i < panel.NCells(); ++i)
    {
      const IRECT& cell = *panel.Cell(i);
      // Two sources are needed: mHoveredCell is a single cell for the whole control, while
      // mHighlightedCell lets a panel keep its own cell lit when the hovered one is in another
      // panel.
      const bool highlighted = panel.Cell(i) == mHoveredCell || panel.Cell(i) == panel.mHighlightedCell;
      // The arrow tests come before the item lookup because an arrow cell also maps to an item.
      // With 30 items, 10 cells and an offset of 5, cell 0 shows the up arrow in place of item 5
      // and cell 9 the down arrow in place of item 14; at offset 20 the down arrow gives way to
      // item 29.
      if (panel.IsUpArrowCell(i))
      {
        DrawCellBackground(g, cell, nullptr, highlighted, blend);
        DrawUpArrow(g, cell, highlighted, blend);
        continue;
      }
      if (panel.IsDownArrowCell(i))
      {
        DrawCellBackground(g, cell, nullptr, highlighted, blend);
        DrawDownArrow(g, cell, highlighted, blend);
        continue;
      }
      const IPopupMenu::Item* item = panel.ItemForCell(i);
      if (!item) continue;
      // A separator skips the background call too, so it is never shown highlighted.
      if (item->GetIsSeparator())
      {
        DrawSeparator(g, cell, blend);
        continue;
      }
      DrawCellBackground(g, cell, item, highlighted, blend);
      DrawCellText(g, cell, item, highlighted, blend);
      if (item->GetChecked()) DrawTick(g, cell, item, highlighted, blend);
      if (item->GetSubmenu()) DrawSubMenuArrow(g, cell, item, highlighted, blend);
    }
  }
  if (!mMenuPanels.empty() && mCallOut)
  {
    // Both callout arrows take the root panel's blend, so they fade with the root even when a
    // submenu is open.
    const IBlend* blend = &mMenuPanels.front()->mPanelBlend;
    DrawCalloutArrow(g, mCalloutArrowBounds, blend);
    if (mMenuHasSubmenu && mSubmenuCalloutShown) DrawSubMenuCalloutArrow(g, mSubmenuCalloutArrowBounds, blend);
  }
}

void IPopupMenuControl::DrawPanelShadow(IGraphics& g, MenuPanel& panel)
{
  g.DrawFastDropShadow(panel.mOuterBounds.GetPadded(-mDropShadowSize), panel.mOuterBounds, 2.0f, mRoundness, 10.0f,
                       &panel.mPanelBlend);
}

void IPopupMenuControl::DrawPanelBackground(IGraphics& g, MenuPanel& panel)
{
  g.FillRoundRect(mPanelBackgroundColor, panel.mBackgroundBounds, mRoundness, &panel.mPanelBlend);
}

void IPopupMenuControl::DrawCellBackground(IGraphics& g, const IRECT& r, const IPopupMenu::Item*, bool highlighted,
                                           const IBlend* blend)
{
  // The highlight reaches mPad past the cell on both sides, to the edges of a one-column
  // background. Other cells paint nothing and let the panel background show through.
  if (highlighted) g.FillRect(mCellHighlightColor, IRECT(r.L - mPad, r.T, r.R + mPad, r.B), blend);
}

void IPopupMenuControl::DrawCellText(IGraphics& g, const IRECT& r, const IPopupMenu::Item* item, bool highlighted,
                                     const IBlend* blend)
{
  IText text = mText;
  // Highlighting wins over the disabled colour.
  if (highlighted)
    text.fgColor = mHighlightedTextColor;
  else if (item && !item->GetEnabled())
    text.fgColor = mDisabledTextColor;
  else
    text.fgColor = mTextColor;
  text.align = ETextAlignH::Left;
  // With the default sizes the text starts 5 + 5 + 5 = 15 after the cell's left edge and ends 5
  // before its right. An 88 wide cell leaves 68: the 60 of the widest text and 8 for the submenu
  // arrow.
  const float left = r.L + mTickSize / 2.0f + std::max(1.0f, mTickSize) / 2.0f + mTextHPad;
  g.DrawText(text, ItemText(item), IRECT(left, r.T, r.R - mTextHPad, r.B), blend);
}

void IPopupMenuControl::DrawTick(IGraphics& g, const IRECT& r, const IPopupMenu::Item*, bool highlighted,
                                 const IBlend* blend)
{
  // The tick is centred in the tick area at the cell's left, whose centre is (cx, cy).
  const float tick = std::max(1.0f, mTickSize / 2.0f);
  const float cx = r.L + mTickSize / 2.0f;
  const float cy = r.MH();
  g.FillRoundRect(highlighted ? mHighlightedTextColor : mTextColor,
                  IRECT(cx - tick / 2.0f, cy - tick / 2.0f, cx + tick / 2.0f, cy + tick / 2.0f), 2.0f, blend);
}

void IPopupMenuControl::DrawSubMenuArrow(IGraphics& g, const IRECT& r, const IPopupMenu::Item*, bool highlighted,
                                         const IBlend* blend)
{
  // In a cell 20 high with mPad 5, the arrow is 10 long and 10 high, its tip 2.5 outside the cell.
  const float h = r.H();
  const float cy = r.MH();
  const IColor& color = highlighted ? mHighlightedTextColor : mTextColor;
  if (mSubmenuOnRight)
  {
    const float tip = r.R + mPad / 2.0f;
    g.FillTriangle(color, tip, cy, tip - h / 2.0f, cy - h / 4.0f, tip - h / 2.0f, cy + h / 4.0f, blend);
  }
  else
  {
    const float tip = r.L - mPad / 2.0f;
    g.FillTriangle(color, tip, cy, tip + h / 2.0f, cy - h / 4.0f, tip + h / 2.0f, cy + h / 4.0f, blend);
  }
}

void IPopupMenuControl::DrawUpArrow(IGraphics& g, const IRECT& r, bool highlighted, const IBlend* blend)
{
  const float s = 0.3f * r.H();
  g.FillTriangle(highlighted ? mHighlightedTextColor : mTextColor, r.MW(), r.MH() - s, r.MW() + s, r.MH() + s,
                 r.MW() - s, r.MH() + s, blend);
}

void IPopupMenuControl::DrawDownArrow(IGraphics& g, const IRECT& r, bool highlighted, const IBlend* blend)
{
  const float s = 0.3f * r.H();
  g.FillTriangle(highlighted ? mHighlightedTextColor : mTextColor, r.MW(), r.MH() + s, r.MW() - s, r.MH() - s,
                 r.MW() + s, r.MH() - s, blend);
}

// BLEND_25 doesn't carry the panel's weight, so the line can't fade with the panel and is held
// back until the weight passes 0.9. A null blend draws nothing.
void IPopupMenuControl::DrawSeparator(IGraphics& g, const IRECT& r, const IBlend* blend)
{
  // Drawn only once the panel is fully shown.
  if (blend && blend->weight > 0.9f) g.FillRect(mSeparatorColor, r, &BLEND_25);
}

void IPopupMenuControl::DrawCalloutArrow(IGraphics& g, const IRECT& r, const IBlend* blend)
{
  const float s = r.H() / 2.0f;
  const float cx = r.MW();
  const float cy = r.MH();
  // y grows downwards: 0 points down, 1 left, 2 up and any other value right.
  switch (mCalloutDirection)
  {
  case 0:
    g.FillTriangle(mPanelBackgroundColor, cx - s, cy - s, cx + s, cy - s, cx, cy + s, blend);
    break;
  case 1:
    g.FillTriangle(mPanelBackgroundColor, cx + s, cy + s, cx + s, cy - s, cx - s, cy, blend);
    break;
  case 2:
    g.FillTriangle(mPanelBackgroundColor, cx - s, cy + s, cx + s, cy + s, cx, cy - s, blend);
    break;
  default:
    g.FillTriangle(mPanelBackgroundColor, cx - s, cy + s, cx - s, cy - s, cx + s, cy, blend);
    break;
  }
}

// The tip points back towards the parent panel: left when submenus open on the right, else right.
void IPopupMenuControl::DrawSubMenuCalloutArrow(IGraphics& g, const IRECT& r, const IBlend* blend)
{
  const float s = r.H() / 2.0f;
  const float cx = r.MW();
  const float cy = r.MH();
  if (mSubmenuOnRight)
    g.FillTriangle(mPanelBackgroundColor, cx + s, cy + s, cx + s, cy - s, cx - s, cy, blend);
  else
    g.FillTriangle(mPanelBackgroundColor, cx - s, cy + s, cx - s, cy - s, cx + s, cy, blend);
}

} // namespace iplugin::igraphics
