// Event dispatch: which control each mouse, touch, wheel, key and drop event reaches, pointer capture, the
// corner resizer's drag and the host-automation hooks.
#include "IGraphics/IGraphics.h"

#include <algorithm>

#include "IGraphics/IControl.h"
#include "IGraphics/IDrawnPrompts.h"
#include "IGraphics/IGEditorDelegate.h"

namespace iplugin::igraphics
{

void IGraphics::LinkedParams(const IControl& control, std::vector<int>& out)
{
  out.clear();
  for (int slot = 0; slot < control.NVals(); ++slot)
    if (control.GetParamIdx(slot) >= 0) out.push_back(control.GetParamIdx(slot));
}

IDrawnPopupMenu* IGraphics::DrawnPopupMenu() const
{
  return dynamic_cast<IDrawnPopupMenu*>(mPopupMenuControl.get());
}

IDrawnTextEntry* IGraphics::DrawnTextEntry() const
{
  return dynamic_cast<IDrawnTextEntry*>(mTextEntryControl.get());
}

// --- Finding the control ---

int IGraphics::GetMouseControlIdx(float x, float y, bool mouseOver)
{
  if (mouseOver && !mEnableMouseOver) return -1;
  // The background takes clicks but is never the control the mouse is over.
  const int lowest = mouseOver ? 1 : 0;
  for (int i = NControls() - 1; i >= lowest; --i)
  {
    const IControl* control = mControls[i].get();
    if (control->IsHidden() || control->GetIgnoreMouse()) continue;
    const bool allowedDisabled =
        mouseOver ? control->GetMouseOverWhenDisabled() : control->GetMouseEventsWhenDisabled();
    if (control->IsDisabled() && !allowedDisabled) continue;
    if (control->IsHit(x, y)) return i;
  }
  return -1;
}

IControl* IGraphics::GetMouseControl(float x, float y, bool capture, bool mouseOver, uint64_t touchID)
{
  if (const auto it = mCapturedMap.find(touchID); it != mCapturedMap.end()) return it->second;

  IControl* control = nullptr;
  int idx = -1;
  const IDrawnPopupMenu* menu = DrawnPopupMenu();
  const IDrawnTextEntry* entry = DrawnTextEntry();
  if (menu && menu->GetExpanded())
    control = mPopupMenuControl.get();
  else if (entry && entry->GetEditing())
    control = mTextEntryControl.get();
  else if (mCornerResizer && mCornerResizer->GetRECT().Contains(x, y))
    control = mCornerResizer.get();
  else if (mPerfDisplay && mPerfDisplay->GetRECT().Contains(x, y))
    control = mPerfDisplay.get();
  else
  {
    idx = GetMouseControlIdx(x, y, mouseOver);
    control = GetControl(idx);
  }

  if (capture && control)
  {
    // A control held by another finger takes a second one only when it wants several.
    if (mEnableMultiTouch && ControlIsCaptured(control) && !control->GetWantsMultiTouch()) return nullptr;
    mCapturedMap[touchID] = control;
  }
  if (mouseOver) mMouseOverIdx = idx;
  return control;
}

// --- Pointer events ---

void IGraphics::OnMouseDown(const std::vector<IMouseInfo>& points)
{
  EventPass pass(*this);
  if (points.size() == 1)
  {
    mMouseDownX = points[0].x;
    mMouseDownY = points[0].y;
  }
  std::vector<int> params;
  for (const IMouseInfo& point : points)
  {
    IControl* control = GetMouseControl(point.x, point.y, true, false, point.ms.touchID);
    if (!control) continue;
    const int valIdx = std::max(control->GetValIdxForPos(point.x, point.y), 0);
    if (point.ms.R && control->GetParamIdx(valIdx) >= 0)
    {
      // The right click on a parameter's control is the context menu's; the control never sees the press.
      ReleaseMouseCapture();
      ClearPromptPopupMenu();
      control->CreateContextMenu(mPromptPopupMenu);
      if (mPromptPopupMenu.NItems() > 0)
        DoCreatePopupMenu(*control, mPromptPopupMenu, IRECT(point.x, point.y, point.x, point.y), -1, true);
      return;
    }
    LinkedParams(*control, params);
    for (int paramIdx : params) mDelegate.BeginInformHostOfParamChangeFromUI(paramIdx);
    control->OnMouseDown(point.x, point.y, point.ms);
  }
}

void IGraphics::OnMouseUp(const std::vector<IMouseInfo>& points)
{
  EventPass pass(*this);
  std::vector<int> params;
  for (const IMouseInfo& point : points)
  {
    const auto it = mCapturedMap.find(point.ms.touchID);
    if (it == mCapturedMap.end()) continue;
    IControl* control = it->second;
    // Read before the release: a control may remove itself in its OnMouseUp and must not be touched after it.
    LinkedParams(*control, params);
    control->OnMouseUp(point.x, point.y, point.ms);
    for (int paramIdx : params) mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
    mCapturedMap.erase(point.ms.touchID);
  }
  if (mDragResizing) EndDragResize();
  if (points.size() == 1 && points[0].ms.touchID == 0) OnMouseOver(points[0].x, points[0].y, points[0].ms);
}

void IGraphics::OnMouseDrag(const std::vector<IMouseInfo>& points)
{
  EventPass pass(*this);
  if (mDragResizing && points.size() == 1)
  {
    OnDragResize(points[0].x, points[0].y);
    return;
  }
  if (mCapturedMap.empty()) return;
  // While a text entry is open only a drawn entry takes drags; the platform's field takes none.
  const IControl* onlyTo = mInTextEntry ? mTextEntryControl.get() : nullptr;
  for (const IMouseInfo& point : points)
  {
    const auto it = mCapturedMap.find(point.ms.touchID);
    if (it == mCapturedMap.end()) continue;
    IControl* control = it->second;
    if (mInTextEntry && (!onlyTo || control != onlyTo)) continue;
    if (point.dX == 0.0f && point.dY == 0.0f) continue;
    control->OnMouseDrag(point.x, point.y, point.dX, point.dY, point.ms);
  }
}

void IGraphics::OnTouchCancelled(const std::vector<IMouseInfo>& points)
{
  EventPass pass(*this);
  for (const IMouseInfo& point : points)
  {
    const auto it = mCapturedMap.find(point.ms.touchID);
    if (it == mCapturedMap.end()) continue;
    IControl* control = it->second;
    mCapturedMap.erase(it);
    control->OnTouchCancelled(point.x, point.y, point.ms);
  }
}

bool IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  EventPass pass(*this);
  IControl* control = GetMouseControl(x, y, true, false, 0);
  if (!control) return false;
  if (control->GetDoubleClickAsSingle())
  {
    OnMouseDown({IMouseInfo{x, y, 0.0f, 0.0f, mod}});
    return true;
  }
  // The capture stays until the release, so the drag and release of the second press reach the control too.
  control->OnMouseDblClick(x, y, mod);
  return true;
}

bool IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta)
{
  EventPass pass(*this);
  IControl* control = GetMouseControl(x, y, false, false, 0);
  if (control) control->OnMouseWheel(x, y, mod, delta);
  return control != nullptr;
}

bool IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  EventPass pass(*this);
  IControl* control = GetMouseControl(x, y, false, true, 0);
  if (control != mMouseOver)
  {
    if (mMouseOver) mMouseOver->OnMouseOut();
    // The old control's OnMouseOut may have removed the one found: look again.
    if (control && IsRetired(control)) control = GetMouseControl(x, y, false, true, 0);
    mMouseOver = control;
  }
  if (mMouseOver) mMouseOver->OnMouseOver(x, y, mod);
  return control != nullptr;
}

void IGraphics::FollowMouseAfterPrompt()
{
  float x = 0.0f, y = 0.0f;
  GetMouseLocation(x, y);
  if (x >= 0.0f && y >= 0.0f && x < float(Width()) && y < float(Height()))
    OnMouseOver(x, y, IMouseMod());
  else
    OnMouseOut();
}

void IGraphics::OnMouseOut()
{
  EventPass pass(*this);
  SetMouseCursor(ECursor::Arrow);
  ForAllControls(&IControl::OnMouseOut);
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
}

// --- Keys and drops ---

bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key)
{
  EventPass pass(*this);
  IControl* control = GetMouseControl(x, y, false, false, 0);
  if (control && control != GetControl(0) && control->OnKeyDown(x, y, key)) return true;
  return mKeyHandlerFunc ? mKeyHandlerFunc(key, false) : false;
}

bool IGraphics::OnKeyUp(float x, float y, const IKeyPress& key)
{
  EventPass pass(*this);
  IControl* control = GetMouseControl(x, y, false, false, 0);
  if (control && control != GetControl(0) && control->OnKeyUp(x, y, key)) return true;
  return mKeyHandlerFunc ? mKeyHandlerFunc(key, true) : false;
}

bool IGraphics::OnDrop(const char* path, float x, float y)
{
  EventPass pass(*this);
  IControl* control = GetMouseControl(x, y, false, false, 0);
  // The background, like for keys, takes no drop: the drag source hears that nothing took its files.
  if (!control || control == GetControl(0)) return false;
  control->OnDrop(path);
  return true;
}

bool IGraphics::OnDropMultiple(const std::vector<const char*>& paths, float x, float y)
{
  EventPass pass(*this);
  IControl* control = GetMouseControl(x, y, false, false, 0);
  // The background, like for keys, takes no drop: the drag source hears that nothing took its files.
  if (!control || control == GetControl(0)) return false;
  control->OnDropMultiple(paths);
  return true;
}

// --- Drag-resize ---

void IGraphics::OnDragResize(float x, float y)
{
  if (mResizerMode == EUIResizerMode::Size)
  {
    Resize(static_cast<int>(x), static_cast<int>(y), mDrawScale, true);
    return;
  }
  // Resize clamps the scale, also the infinite one of a press at the origin.
  const float scale = std::min(x * mDrawScale / mMouseDownX, y * mDrawScale / mMouseDownY);
  Resize(mWidth, mHeight, scale, true);
}

void IGraphics::EndDragResize()
{
  mDragResizing = false;
  if (mResizerMode == EUIResizerMode::Size)
  {
    if (mCornerResizer) mCornerResizer->SetDirty(false, -1);
    return;
  }
  ForAllControlsFunc(
      [](IControl* control)
      {
        control->OnRescale();
        control->SetDirty(false, -1);
      });
}

// --- Host automation ---

int IGraphics::GetParamIdxForPTAutomation(float x, float y)
{
  const IControl* control = GetMouseControl(x, y, false, false, 0);
  mLastAutomationParam = control ? control->GetParamIdx(0) : -1;
  return mLastAutomationParam;
}

int IGraphics::GetLastClickedParamForPTAutomation()
{
  const int paramIdx = mLastAutomationParam;
  mLastAutomationParam = -1;
  return paramIdx;
}

void IGraphics::SetPTParameterHighlight(int paramIdx, bool highlight, int color)
{
  ForControlWithParam(paramIdx,
                      [highlight, color](IControl* control) { control->SetPTParameterHighlight(highlight, color); });
}

} // namespace iplugin::igraphics
