// The drawn popup menu: placing the root panel, hover and submenus, scrolling, the choice and hand-back, and the
// fade states.
#include "IGraphics/Controls/IPopupMenuControl.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

// Shows a popup menu as a stack of panels inside one control, driven by mState. CreatePopupMenu
// places the root panel through Expand, the mouse handlers track mActiveMenuPanel and mHoveredCell
// and open submenu panels, and CollapseEverything stores the choice and hands the menu back before
// the fade-out has run. SetDirty(true) starts a timed animation for the current state, and
// OnEndAnimation moves to the next one: expanding to expanded, or choice made to collapsing,
// clearing and collapsed. The panel and cell pointers point into mMenuPanels, so they have to be
// reset along with it.
IPopupMenuControl::IPopupMenuControl(int paramIdx, const IText& text, const IRECT& collapsedBounds,
                                     const IRECT& expandedBounds)
    : IControl(collapsedBounds, paramIdx), mCollapsedBounds(collapsedBounds), mExpandedBounds(expandedBounds)
{
  mText = text;
  mHidden = true;
  // Every SetDirty(true) (re)starts the animation of the current state.
  SetActionFunction(
      [](IControl* c)
      {
        auto* self = static_cast<IPopupMenuControl*>(c);
        // The duration is picked from mState when the action runs, so callers set mState before
        // SetDirty(true).
        self->SetAnimation(
            [](IControl* a)
            {
              auto* menu = static_cast<IPopupMenuControl*>(a);
              const double p = menu->GetAnimationProgress();
              // Past the end the state moves on and the lambda returns, so no weight is computed
              // from a progress above 1 or for the new state.
              if (p > 1.0)
              {
                menu->OnEndAnimation();
                return;
              }
              const float w = static_cast<float>(p);
              switch (menu->mState)
              {
              case kExpanding:
                if (menu->mAnimatedPanel) menu->mAnimatedPanel->mPanelBlend.weight = w * menu->mOpacity;
                break;
              case kCollapsing:
                menu->SetAllPanelWeights((1.0f - w) * menu->mOpacity);
                break;
              case kSubmenuAppearing:
                // A submenu stays invisible for the first nine tenths of its animation, 180 of
                // 200, then appears at once instead of fading in.
                if (menu->mAnimatedPanel) menu->mAnimatedPanel->mPanelBlend.weight = p > 0.9 ? menu->mOpacity : 0.0f;
                break;
              case kClearing:
                menu->SetAllPanelWeights(0.0f);
                break;
              default:
                break;
              }
            },
            self->mState == kSubmenuAppearing ? 200.0 : 100.0);
      });
}

IPopupMenuControl::~IPopupMenuControl() = default;

void IPopupMenuControl::SetAllPanelWeights(float weight)
{
  // Hidden panels get the weight too, so a submenu shown again later already has the right
  // opacity.
  for (const auto& panel : mMenuPanels) panel->mPanelBlend.weight = weight;
}

// --- Opening ---

void IPopupMenuControl::CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor)
{
  if (mState != kCollapsed)
  {
    // A menu is still shown or fading: the new request gets its answer now, with no choice, so its caller is
    // never left waiting. The menu on screen keeps its own menu.
    if (IGraphics* g = GetUI()) g->SetControlValueAfterPopupMenu(nullptr);
    return;
  }
  // Only the address is kept, so the caller's menu has to outlive its display; ForgetMenu drops it
  // early.
  mMenu = &menu;
  mMenuHasSubmenu = false;
  for (int i = 0; i < menu.NItems(); ++i)
    if (menu.GetItem(i)->GetSubmenu()) mMenuHasSubmenu = true;
  // Maximum bounds of zero height count as not given and become the whole graphics area, which
  // Expand needs for placing the panel.
  if (mMaxBounds.H() == 0.0f && GetUI())
    mMaxBounds = IRECT(0.0f, 0.0f, static_cast<float>(GetUI()->Width()), static_cast<float>(GetUI()->Height()));
  Expand(anchor);
}

void IPopupMenuControl::Expand(const IRECT& anchor)
{
  Hide(false);
  mState = kExpanding;
  mMenuPanels.clear();
  mActiveMenuPanel = mAnimatedPanel = nullptr;
  mHoveredCell = nullptr;
  mAnchorArea = anchor;
  float w = 0.0f, h = 0.0f;
  GetPanelDimensions(*mMenu, w, h);

  const IRECT& a = anchor;
  const IRECT& m = mMaxBounds;
  const float ax = a.MW(), ay = a.MH(), mx = m.MW(), my = m.MH();
  const float d = mDropShadowSize;
  const float k = mCallOut ? mCalloutSpace : 0.0f;
  const float s = mText.size;
  // The range for the panel's top left corner, with room for the shadow. With bounds from 0 to
  // 600, a height of 200 and a shadow of 10, the top may lie between 10 and 380.
  const float minT = m.T + d, maxT = m.B - h - 2.0f * d, minL = m.L + d, maxL = m.R - w - 2.0f * d;
  float l = 0.0f, t = 0.0f;
  // A panel larger than the maximum bounds keeps its top and left edges inside them: its cells then start where
  // the user can reach them, and a tall menu scrolls instead of running off the top.
  auto clampT = [&](float v) { return std::max(minT, std::min(maxT, v)); };
  auto clampL = [&](float v) { return std::max(minL, std::min(maxL, v)); };

  // Opens towards the side with more room: right of an anchor left of the centre, else left. The
  // callout directions are 0 above, 1 right, 2 below and 3 left of the anchor.
  auto beside = [&]
  {
    if (mx >= ax)
    {
      l = a.R + k;
      mCalloutDirection = 1;
      mCalloutArrowBounds = IRECT(a.R, ay - k / 2.0f, a.R + k, ay + k / 2.0f);
    }
    else
    {
      l = a.L - k - w - d;
      mCalloutDirection = 3;
      mCalloutArrowBounds = IRECT(a.L - k, ay - k / 2.0f, a.L, ay + k / 2.0f);
    }
  };
  auto below = [&]
  {
    t = a.B + k;
    mCalloutArrowBounds = IRECT(ax - k / 2.0f, a.B, ax + k / 2.0f, a.B + k);
    mCalloutDirection = 2;
  };
  auto above = [&]
  {
    t = a.T - k - h - d;
    mCalloutArrowBounds = IRECT(ax - k / 2.0f, a.T - k, ax + k / 2.0f, a.T);
    mCalloutDirection = 0;
  };

  // First try: beside the anchor, growing towards the middle of the bounds. With the anchor centre
  // at 500, the bounds' middle at 300, a height of 200, text size 14 and no callout, the top is
  // 314 and the bottom 514.
  t = my >= ay ? ay - s - k : ay - h + s + k;
  beside();
  const bool fits = minT < t && t <= maxT && minL < l && l <= maxL;
  if (!fits)
  {
    // An anchor in the upper half tries below, one in the lower half above; each falls back to
    // beside when that does not fit. A panel that only runs over the far edge skips both and is
    // just clamped.
    if ((t <= minT || l <= minL || l > maxL) && my >= ay)
    {
      below();
      if (t > maxT)
      {
        beside();
        t = maxT;
      }
      else
        l = ax - w / 2.0f;
    }
    if ((t > maxT || l <= minL || l > maxL) && ay > my)
    {
      above();
      if (minT >= t)
      {
        beside();
        t = minT;
      }
      else
        l = ax - w / 2.0f;
    }
    l = clampL(l);
    t = clampT(t);
  }
  // Overrides the placement so far, but only when the whole panel fits under the anchor; otherwise
  // the earlier result stands.
  if (mForceBelow && a.B + k <= maxT)
  {
    below();
    l = clampL(ax - w / 2.0f);
  }
  // A menu with submenus overrides everything above. It goes above or below, whichever has more
  // room, and shifts away from the side its submenus open on: anchor centre 400, width 100 and
  // offset 30 give a left edge of 320 with submenus on the right.
  if (mMenuHasSubmenu)
  {
    mSubmenuOnRight = mx >= ax;
    l = clampL(ax - w / 2.0f + mSubmenuOffset * (mSubmenuOnRight ? -1.0f : 1.0f));
    if (m.B - a.B >= a.T - m.T)
    {
      below();
      t = clampT(t);
    }
    else
    {
      above();
      t = clampT(t);
    }
  }

  // The parent index -1 marks the root and ends the walk up the parents in CalculateMenuPanels.
  mMenuPanels.push_back(std::make_unique<MenuPanel>(*this, *mMenu, l, t, -1));
  mActiveMenuPanel = mAnimatedPanel = mMenuPanels.back().get();
  mTargetRect = mActiveMenuPanel->mBackgroundBounds;
  SetRECT(mActiveMenuPanel->mOuterBounds);
  SetDirty(true);
}

// --- Hover and submenus ---

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod& /*mod*/)
{
  // The active panel is asked first, so it wins where panels overlap. After that the shown panels
  // are searched from newest to oldest, and one hit only on its margin still becomes active.
  mHoveredCell = mActiveMenuPanel ? mActiveMenuPanel->HitTestCells(x, y) : nullptr;
  if (!mHoveredCell)
    for (auto it = mMenuPanels.rbegin(); it != mMenuPanels.rend(); ++it)
      if ((*it)->mShouldDraw && (*it)->mOuterBounds.Contains(x, y))
      {
        mActiveMenuPanel = it->get();
        mHoveredCell = mActiveMenuPanel->HitTestCells(x, y);
        break;
      }
  CalculateMenuPanels(x, y);

  if (MenuPanel* panel = mActiveMenuPanel; panel && panel->mScroller && mHoveredCell)
  {
    // Each hover event on the first or last cell scrolls by one item. With 30 items in 10 cells
    // the offset stays within 0 to 20.
    const int idx = panel->CellIndex(mHoveredCell);
    if (idx == 0) panel->mScrollItemOffset = std::max(0, panel->mScrollItemOffset - 1);
    if (idx == panel->NCells() - 1)
      panel->mScrollItemOffset = std::min(panel->mMenu.NItems() - panel->NCells(), panel->mScrollItemOffset + 1);
  }
  SetDirty(false);
}

void IPopupMenuControl::CalculateMenuPanels(float /*x*/, float /*y*/)
{
  MenuPanel* active = mActiveMenuPanel;
  // Between cells nothing changes, so an open submenu survives the mouse crossing a gap.
  if (!active || !mHoveredCell)
  {
    SetDirty(false);
    return;
  }
  int activeIdx = -1;
  for (int i = 0; i < NPanels(); ++i)
    if (GetPanel(i) == active) activeIdx = i;
  const int cellIdx = active->CellIndex(mHoveredCell);
  const IPopupMenu::Item* item = active->ItemForCell(cellIdx);
  IPopupMenu* submenu = item ? item->GetSubmenu() : nullptr;
  if (!submenu)
  {
    for (const auto& panel : mMenuPanels)
      if (panel->mParentIdx == activeIdx) panel->mShouldDraw = false;
    active->mHighlightedCell = nullptr;
    mSubmenuCalloutShown = false;
    SetDirty(false);
    return;
  }

  const IRECT cell = *mHoveredCell;
  MenuPanel* shown = nullptr;
  // A submenu opened before is recognised by its menu's address and its panel reused. All others
  // are hidden here, even the active one; the parent walk below shows the needed ones again.
  for (const auto& panel : mMenuPanels)
  {
    if (&panel->mMenu == submenu)
      shown = panel.get();
    else
      panel->mShouldDraw = false;
  }
  active->mHighlightedCell = mHoveredCell;
  const float d = mDropShadowSize;
  const float k = mCallOut ? mCalloutSpace : 0.0f;
  if (!shown)
  {
    float w = 0.0f, h = 0.0f;
    GetPanelDimensions(*submenu, w, h);
    const float minT = mMaxBounds.T + d, maxT = mMaxBounds.B - h - 2.0f * d, minL = mMaxBounds.L + d;
    // When the root opened above its anchor, the submenu grows upwards from the cell; otherwise
    // its top lines up with the cell.
    float t = mCalloutDirection == 0 ? std::max(minT, std::min(maxT, cell.T - mPad / 2.0f - h + 2.0f * mCellGap + d))
                                     : std::max(minT, std::min(maxT, cell.T - mPad));
    float l = mSubmenuOnRight ? cell.R + mPad + k : cell.L - mPad - k - w - d;
    l = std::min(mMaxBounds.R - w - 2.0f * d, std::max(minL, l));
    mMenuPanels.push_back(std::make_unique<MenuPanel>(*this, *submenu, l, t, activeIdx));
    shown = mMenuPanels.back().get();
  }
  // Starting from the current rectangles means the area only grows while the menu is open, so it
  // still covers panels that were just hidden.
  IRECT draw = mRect, target = mTargetRect;
  for (MenuPanel* p = shown; p; p = GetPanel(p->mParentIdx))
  {
    p->mShouldDraw = true;
    mSubmenuCalloutShown = true;
    mSubmenuCalloutArrowBounds =
        mSubmenuOnRight ? IRECT(cell.R + mPad, cell.MH() - k / 2.0f, cell.R + mPad + k, cell.MH() + k / 2.0f)
                        : IRECT(cell.L - mPad - k, cell.MH() - k / 2.0f, cell.L - mPad, cell.MH() + k / 2.0f);
    draw = draw.Union(p->mOuterBounds);
    target = target.Union(p->mBackgroundBounds);
  }
  SetTargetRECT(target);
  SetRECT(draw);
  // Only a change of panel starts the delay. Restarting it on every mouse move would keep the
  // submenu invisible while the mouse moves.
  if (shown != mAnimatedPanel)
  {
    mState = kSubmenuAppearing;
    mAnimatedPanel = shown;
    SetDirty(true);
  }
  SetDirty(false);
}

// --- Clicks and ending ---

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Choices are taken only in the expanded state, so a second click during the closing states
  // cannot hand the menu back again.
  if (mState != kExpanded)
  {
    IControl::OnMouseDown(x, y, mod);
    return;
  }
  // A click that hits no cell still closes the menu, with no choice.
  mHoveredCell = mActiveMenuPanel ? mActiveMenuPanel->HitTestCells(x, y) : nullptr;
  CollapseEverything();
}

void IPopupMenuControl::OnMouseDrag(float x, float y, float /*dX*/, float /*dY*/, const IMouseMod& /*mod*/)
{
  if (!mActiveMenuPanel) return;
  mHoveredCell = mActiveMenuPanel->HitTestCells(x, y);
  SetDirty(false);
}

void IPopupMenuControl::OnMouseOut()
{
  mHoveredCell = nullptr;
}

void IPopupMenuControl::CollapseEverything()
{
  MenuPanel* panel = mActiveMenuPanel;
  // The menu handed back is that of the active panel, which may be a submenu; the root stands in
  // when no panel is active.
  IPopupMenu* menu = panel ? &panel->mMenu : mMenu;
  if (menu)
  {
    // Cleared first, so a choice left from an earlier showing is not reported again.
    menu->SetChosenItemIdx(-1);
    const int cellIdx = panel ? panel->CellIndex(mHoveredCell) : -1;
    // A scroll arrow hides the item its cell would map to: clicking it chooses nothing.
    if (cellIdx >= 0 && !panel->IsUpArrowCell(cellIdx) && !panel->IsDownArrowCell(cellIdx))
    {
      // Cells count from the top of the visible part: cell 3 with a scroll offset of 5 chooses
      // item 8. Titles, separators, disabled items and submenu parents leave the choice at -1.
      const IPopupMenu::Item* item = panel->ItemForCell(cellIdx);
      if (item && !item->GetIsTitle() && !item->GetIsSeparator() && item->GetEnabled() && !item->GetSubmenu())
        menu->SetChosenItemIdx(cellIdx + panel->mScrollItemOffset);
      panel->mClickedCell = mHoveredCell;
    }
  }
  mSubmenuCalloutShown = false;
  // Only the pointer is dropped; the panels stay alive for the fade-out.
  mActiveMenuPanel = nullptr;
  mState = kChoiceMade;
  Hide(true);
  SetDirty(true);
  // The hand-back comes last: the menu's function or the asking control may rebuild the editor and remove this
  // control, so nothing of it is touched afterwards.
  if (!menu) return;
  IGraphics* g = GetUI();
  if (menu->GetFunction()) menu->ExecFunction();
  if (g) g->SetControlValueAfterPopupMenu(menu);
}

bool IPopupMenuControl::ShowsMenu(const IPopupMenu& menu) const
{
  // Tested first because mMenu keeps its old address after a normal close. A submenu counts only
  // once hovering has created its panel.
  if (mState == kCollapsed) return false;
  if (mMenu == &menu) return true;
  for (const auto& panel : mMenuPanels)
    if (&panel->mMenu == &menu) return true;
  return false;
}

void IPopupMenuControl::ForgetMenu()
{
  // The animation stops before the panels it works on are destroyed. Unlike CollapseEverything,
  // this closes at once, without a fade or a hand-back.
  SetAnimation(nullptr, 0.0);
  mMenuPanels.clear();
  mActiveMenuPanel = mAnimatedPanel = nullptr;
  mHoveredCell = nullptr;
  mMenu = nullptr;
  mSubmenuCalloutShown = false;
  mAnchorArea = IRECT();
  mRect = mTargetRect = mCollapsedBounds;
  mState = kCollapsed;
  Hide(true);
}

void IPopupMenuControl::OnEndAnimation()
{
  switch (mState)
  {
  case kExpanding:
  case kSubmenuAppearing:
    // Sets the exact final opacity, since the last animation step may have ended short of it.
    SetAllPanelWeights(mOpacity);
    mState = kExpanded;
    IControl::OnEndAnimation();
    break;
  case kCollapsing:
    mTargetRect = mCollapsedBounds;
    // The panels turn invisible while mRect keeps its full size, so the clearing stage can redraw
    // the area they covered before mRect shrinks.
    SetAllPanelWeights(0.0f);
    mState = kClearing;
    mHoveredCell = nullptr;
    mAnchorArea = IRECT();
    SetDirty(true);
    break;
  case kChoiceMade:
    // The choice-made stage leaves the weights alone, so the panels stay fully visible for one
    // animation before they fade.
    mState = kCollapsing;
    SetDirty(true);
    break;
  case kClearing:
    mMenuPanels.clear();
    mAnimatedPanel = nullptr;
    mRect = mCollapsedBounds;
    mState = kCollapsed;
    IControl::OnEndAnimation();
    break;
  default:
    IControl::OnEndAnimation();
    break;
  }
}

void AttachPopupMenuControl(IGraphics& g, const IText& text, const IRECT& bounds)
{
  // The collapsed bounds are empty, so the closed control covers no area.
  g.AttachPopupMenuControl(new IPopupMenuControl(IControl::kNoParameter, text, IRECT(), bounds));
}

} // namespace iplugin::igraphics
