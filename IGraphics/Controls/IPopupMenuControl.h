// IPopupMenuControl: the popup menu the graphics object draws itself, in place of the platform's menu, when one
// is attached.
//
// A request opens a root panel next to the anchor rectangle (below it when it fits, else beside, below or above
// it, always inside the maximum bounds less the shadow margin); hovering an item with a submenu opens a further
// panel to the side submenus open on; a click anywhere ends the menu and hands it back, with the chosen index
// set or -1, to the control that asked. Panels fade in and out on the control's animation clock:
//   Collapsed -> Expanding (100 ms) -> Expanded <-> SubmenuAppearing (200 ms)
//   -> click -> ChoiceMade (100 ms) -> Collapsing (100 ms) -> Clearing (100 ms) -> Collapsed.
// A request that arrives while a menu is still shown or fading is answered at once with no choice; the menu on
// screen keeps its asker. The menu shown belongs to the asker (or the graphics object): when it goes away the
// graphics object calls ForgetMenu, and no panel reads it again. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "IGraphics/Controls/IPopupMenuPanel.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IDrawnPrompts.h"

namespace iplugin::igraphics
{

class IPopupMenuControl : public IControl, public IDrawnPopupMenu
{
public:
  enum EPopupState
  {
    kCollapsed = 0,
    kExpanding,
    kExpanded,
    kCollapsing,
    kChoiceMade,
    kSubmenuAppearing,
    kClearing
  };

  IPopupMenuControl(int paramIdx = kNoParameter, const IText& text = DEFAULT_TEXT,
                    const IRECT& collapsedBounds = IRECT(), const IRECT& expandedBounds = IRECT());
  ~IPopupMenuControl() override;

  // --- IDrawnPopupMenu ---
  void CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor) override;
  // Shown and taking the pointer: from the request until the choice (the fade-out that follows takes none).
  bool GetExpanded() const override { return mState != kCollapsed && !IsHidden(); }
  bool GetBusy() const override { return mState != kCollapsed; }
  bool ShowsMenu(const IPopupMenu& menu) const override;
  void ForgetMenu() override;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float, float, const IMouseMod&, float) override {}
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(IGraphics& g) override;
  void OnEndAnimation() override;

  virtual void DrawCalloutArrow(IGraphics& g, const IRECT& bounds, const IBlend* blend);
  virtual void DrawSubMenuCalloutArrow(IGraphics& g, const IRECT& bounds, const IBlend* blend);
  virtual void DrawPanelBackground(IGraphics& g, MenuPanel& panel);
  virtual void DrawPanelShadow(IGraphics& g, MenuPanel& panel);
  virtual void DrawCellBackground(IGraphics& g, const IRECT& bounds, const IPopupMenu::Item* item, bool highlighted,
                                  const IBlend* blend);
  virtual void DrawCellText(IGraphics& g, const IRECT& bounds, const IPopupMenu::Item* item, bool highlighted,
                            const IBlend* blend);
  virtual void DrawTick(IGraphics& g, const IRECT& bounds, const IPopupMenu::Item* item, bool highlighted,
                        const IBlend* blend);
  virtual void DrawSubMenuArrow(IGraphics& g, const IRECT& bounds, const IPopupMenu::Item* item, bool highlighted,
                                const IBlend* blend);
  virtual void DrawUpArrow(IGraphics& g, const IRECT& bounds, bool highlighted, const IBlend* blend);
  virtual void DrawDownArrow(IGraphics& g, const IRECT& bounds, bool highlighted, const IBlend* blend);
  virtual void DrawSeparator(IGraphics& g, const IRECT& bounds, const IBlend* blend);
  // Ends the menu, with the hovered item as the choice when it can be chosen, and hands it back.
  virtual void CollapseEverything();

  // The size of a panel for menu before padding: widest text plus paddings, tick and arrow areas; cells and gaps.
  void GetPanelDimensions(IPopupMenu& menu, float& width, float& height) const;
  // The largest cell of menu with its top-left corner at (x, y).
  IRECT GetLargestCellRectForMenu(IPopupMenu& menu, float x, float y) const;

  int GetState() const { return mState; }
  int NPanels() const { return static_cast<int>(mMenuPanels.size()); }
  MenuPanel* GetPanel(int i) const
  {
    return i >= 0 && i < NPanels() ? mMenuPanels[static_cast<size_t>(i)].get() : nullptr;
  }
  MenuPanel* GetActivePanel() const { return mActiveMenuPanel; }
  IRECT* GetHoveredCell() const { return mHoveredCell; }
  int GetCalloutDirection() const { return mCalloutDirection; }
  bool GetSubmenuOnRight() const { return mSubmenuOnRight; }

  void SetMaxBounds(const IRECT& bounds) { mMaxBounds = bounds; }
  void SetMaxColumnItems(int items) { mMaxColumnItems = items; }
  void SetScrollIfTooBig(bool scroll) { mScrollIfTooBig = scroll; }
  void SetCallOut(bool callOut) { mCallOut = callOut; }
  void SetForceBelow(bool below) { mForceBelow = below; }

protected:
  friend class MenuPanel;

  void Expand(const IRECT& anchor);
  void CalculateMenuPanels(float x, float y);
  void SetAllPanelWeights(float weight);
  // The item text as measured and drawn: an item without text is the empty string.
  static const char* ItemText(const IPopupMenu::Item* item);

  std::vector<std::unique_ptr<MenuPanel>> mMenuPanels;
  MenuPanel* mActiveMenuPanel = nullptr;
  MenuPanel* mAnimatedPanel = nullptr;
  int mState = kCollapsed;
  IRECT* mHoveredCell = nullptr;
  IPopupMenu* mMenu = nullptr;
  int mMaxColumnItems = 0;
  bool mScrollIfTooBig = true;
  bool mCallOut = false;
  bool mMenuHasSubmenu = false;
  bool mForceBelow = true;
  bool mSubmenuOnRight = true;
  bool mSubmenuCalloutShown = false;
  float mCellGap = 2.0f;
  float mSeparatorSize = 2.0f;
  float mRoundness = 5.0f;
  float mDropShadowSize = 10.0f;
  float mOpacity = 0.95f;
  float mSubmenuOffset = 0.0f;
  float mTextHPad = 5.0f;
  float mTickSize = 10.0f;
  float mArrowSize = 8.0f;
  float mPad = 5.0f;
  float mCalloutSpace = 8.0f;
  IRECT mAnchorArea;
  int mCalloutDirection = 1;
  IRECT mCalloutArrowBounds;
  IRECT mSubmenuCalloutArrowBounds;
  IRECT mMaxBounds;
  IColor mPanelBackgroundColor = COLOR_WHITE;
  IColor mCellHighlightColor = COLOR_BLUE;
  IColor mHighlightedTextColor = COLOR_WHITE;
  IColor mTextColor = COLOR_BLACK;
  IColor mDisabledTextColor = COLOR_GRAY;
  IColor mSeparatorColor = COLOR_MID_GRAY;
  IRECT mCollapsedBounds;
  IRECT mExpandedBounds;
};

// Replaces g's drawn popup menu by one showing its items in text, its panels inside bounds when these have a width
// (else beside the anchor).
void AttachPopupMenuControl(IGraphics& g, const IText& text = DEFAULT_TEXT, const IRECT& bounds = IRECT());

} // namespace iplugin::igraphics
