// The graphics object's control registry, its passes over the controls, pointer capture, and resizing and
// rescaling of the editor.
#include "IGraphics/IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IGraphics/IClock.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IControlGroup.h"
#include "IGraphics/IDrawnPrompts.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{

IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale)
    : mWidth(w), mHeight(h), mFPS(fps), mDrawScale(drawScale), mClock(&SteadyClock()), mDelegate(dlg)
{
  GetBitmapCache().AddUser();
  GetSVGCache().AddUser();
}

IGraphics::~IGraphics()
{
  // The platform class is gone already: nothing may ask it to show the cursor.
  mCursorHidden = false;
  RemoveAllControls();
  // Layers left open by a control that failed to end them are still ours.
  for (ILayer* layer : mLayers) delete layer;
  // The last graphics object frees every cached image and SVG.
  GetBitmapCache().DropUser();
  GetSVGCache().DropUser();
}

// --- Attaching ---

// Links a control to this graphics object and its delegate and lets it size itself, before it joins a list.
void IGraphics::PrepareAttached(IControl* control)
{
  control->mDelegate = &mDelegate;
  control->mGraphics = this;
  control->OnInit();
  control->OnResize();
  control->OnRescale();
}

IControl* IGraphics::AttachControl(IControl* control, int tag, const char* group)
{
  if (!control) return nullptr;
  if (tag >= 0 && !mTagMap.emplace(tag, control).second) return nullptr;
  PrepareAttached(control);
  control->mGroup.Set(group ? group : "");
  mControls.emplace_back(control);
  control->OnAttached();
  return control;
}

void IGraphics::AttachBackgroundControl(IControl* control)
{
  if (!control) return;
  PrepareAttached(control);
  mControls.emplace(mControls.begin(), control);
}

std::unique_ptr<IControl>& IGraphics::SpecialSlot(ESpecialControl which)
{
  switch (which)
  {
  case ESpecialControl::PerfDisplay:
    return mPerfDisplay;
  case ESpecialControl::CornerResizer:
    return mCornerResizer;
  case ESpecialControl::TextEntry:
    return mTextEntryControl;
  case ESpecialControl::PopupMenu:
    break;
  }
  return mPopupMenuControl;
}

bool IGraphics::AttachSpecialControl(ESpecialControl which, IControl* control)
{
  std::unique_ptr<IControl> owned(control);
  std::unique_ptr<IControl>& slot = SpecialSlot(which);
  if (!owned || slot) return false;
  owned->mDelegate = &mDelegate;
  owned->mGraphics = this;
  owned->OnInit();
  owned->OnResize();
  owned->OnRescale();
  slot = std::move(owned);
  return true;
}

void IGraphics::RemoveSpecialControl(ESpecialControl which)
{
  std::unique_ptr<IControl>& slot = SpecialSlot(which);
  if (!slot) return;
  ForgetControl(slot.get());
  Dispose(std::move(slot));
}

void IGraphics::AttachPerfDisplay(IControl* display)
{
  AttachSpecialControl(ESpecialControl::PerfDisplay, display);
  SetAllControlsDirty();
}

void IGraphics::RemovePerfDisplay()
{
  // The hovered control hears that the mouse left it, so it does not keep its hover look.
  if (mMouseOver) mMouseOver->OnMouseOut();
  RemoveSpecialControl(ESpecialControl::PerfDisplay);
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
  SetAllControlsDirty();
}

void IGraphics::AttachCornerResizer(IControl* control, EUIResizerMode mode, bool layoutOnResize)
{
  if (!AttachSpecialControl(ESpecialControl::CornerResizer, control)) return;
  mResizerMode = mode;
  mLayoutOnResize = layoutOnResize;
}

void IGraphics::AttachBubbleControl(IControl* control)
{
  if (!control) return;
  PrepareAttached(control);
  mBubbleControls.emplace_back(control);
}

void IGraphics::RemovePopupMenuControl()
{
  RemoveSpecialControl(ESpecialControl::PopupMenu);
}

void IGraphics::RemoveTextEntryControl()
{
  RemoveSpecialControl(ESpecialControl::TextEntry);
}

// --- Removing ---

void IGraphics::ForgetControl(IControl* control)
{
  // A drawn menu may show a menu the leaving control owns (or be leaving itself): it lets go of it now, before the
  // next frame reads it.
  if (control == mDrawnMenuAsker || control == mPopupMenuControl.get())
  {
    if (IDrawnPopupMenu* drawn = DrawnPopupMenu(); drawn && control == mDrawnMenuAsker) drawn->ForgetMenu();
    mDrawnMenuAsker = nullptr;
  }
  if (ControlIsCaptured(control)) ReleaseMouseCapture();
  if (mMouseOver == control)
  {
    mMouseOver = nullptr;
    mMouseOverIdx = -1;
  }
  if (mInTextEntry == control) mInTextEntry = nullptr;
  if (mInPopupMenu == control) mInPopupMenu = nullptr;
  std::erase_if(mTagMap, [control](const auto& entry) { return entry.second == control; });
}

void IGraphics::Dispose(std::unique_ptr<IControl> control)
{
  if (mPassDepth > 0)
    mRetired.push_back(std::move(control));
  else
    control.reset();
}

void IGraphics::RemoveAt(int idx)
{
  IControl* removed = mControls[idx].get();
  // A container's children go first, the last first, so none is left pointing at a deleted container.
  if (auto* container = dynamic_cast<IControlGroup*>(removed))
  {
    while (container->NChildren() > 0)
    {
      IControl* child = container->GetChild(container->NChildren() - 1);
      const int childIdx = GetControlIdx(child);
      if (childIdx >= 0)
        RemoveAt(childIdx); // which takes it out of the container's list
      else
        container->ForgetChild(child);
    }
    idx = GetControlIdx(removed);
  }
  if (auto* parent = dynamic_cast<IControlGroup*>(removed->GetParent())) parent->ForgetChild(removed);
  ForgetControl(removed);
  std::unique_ptr<IControl> control = std::move(mControls[idx]);
  mControls.erase(mControls.begin() + idx);
  // The hovered control's list index moves down with the controls below it.
  if (mMouseOverIdx > idx) --mMouseOverIdx;
  Dispose(std::move(control));
}

void IGraphics::RemoveControl(IControl* control)
{
  const int idx = GetControlIdx(control);
  if (idx >= 0) RemoveAt(idx);
  SetAllControlsDirty();
}

void IGraphics::RemoveControl(int idx)
{
  if (idx >= 0 && idx < NControls()) RemoveAt(idx);
  SetAllControlsDirty();
}

void IGraphics::RemoveControls(int fromIndex)
{
  if (fromIndex < 0) fromIndex = 0;
  // One at a time from the end: a container takes its children with it, so more than one may go per step.
  while (NControls() > fromIndex) RemoveAt(NControls() - 1);
  SetAllControlsDirty();
}

void IGraphics::RemoveControlWithTag(int tag)
{
  RemoveControl(GetControlWithTag(tag) ? GetControlIdx(GetControlWithTag(tag)) : -1);
}

void IGraphics::RemoveAllControls()
{
  ReleaseMouseCapture();
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
  mInTextEntry = nullptr;
  mInPopupMenu = nullptr;
  Dispose(std::move(mPopupMenuControl));
  Dispose(std::move(mTextEntryControl));
  Dispose(std::move(mCornerResizer));
  Dispose(std::move(mPerfDisplay));
  while (!mBubbleControls.empty())
  {
    Dispose(std::move(mBubbleControls.back()));
    mBubbleControls.pop_back();
  }
  mTagMap.clear();
  while (!mControls.empty())
  {
    std::unique_ptr<IControl> control = std::move(mControls.back());
    mControls.pop_back();
    Dispose(std::move(control));
  }
}

// --- Finding ---

IControl* IGraphics::GetControl(int idx) const
{
  return idx >= 0 && idx < NControls() ? mControls[idx].get() : nullptr;
}

int IGraphics::GetControlIdx(const IControl* control) const
{
  for (int i = 0; i < NControls(); ++i)
    if (control && mControls[i].get() == control) return i;
  return -1;
}

IControl* IGraphics::GetControlWithTag(int tag) const
{
  const auto it = mTagMap.find(tag);
  return it == mTagMap.end() ? nullptr : it->second;
}

IControl* IGraphics::GetControlWithParamIdx(int paramIdx) const
{
  for (const auto& control : mControls)
    if (control->LinkedToParam(paramIdx) >= 0) return control.get();
  return nullptr;
}

void IGraphics::SetControlPosition(IControl* control, float x, float y)
{
  if (!control) return;
  control->SetPosition(x, y);
  if (!control->IsHidden()) SetAllControlsDirty();
}

void IGraphics::SetControlSize(IControl* control, float w, float h)
{
  if (!control) return;
  control->SetSize(w, h);
  if (!control->IsHidden()) SetAllControlsDirty();
}

void IGraphics::SetControlBounds(IControl* control, const IRECT& bounds)
{
  if (!control) return;
  control->SetTargetAndDrawRECTs(bounds);
  if (!control->IsHidden()) SetAllControlsDirty();
}

void IGraphics::HideControl(int paramIdx, bool hide)
{
  ForControlWithParam(paramIdx, [hide](IControl* control) { control->Hide(hide); });
}

void IGraphics::DisableControl(int paramIdx, bool disable)
{
  ForControlWithParam(paramIdx, [disable](IControl* control) { control->SetDisabled(disable); });
}

bool IGraphics::ControlIsCaptured(const IControl* control) const
{
  for (const auto& entry : mCapturedMap)
    if (entry.second == control) return true;
  return false;
}

void IGraphics::ReleaseMouseCapture()
{
  mCapturedMap.clear();
  if (mCursorHidden) HideMouseCursor(false, true);
}

// --- Passes ---

bool IGraphics::IsRetired(const IControl* control) const
{
  for (const auto& retired : mRetired)
    if (retired.get() == control) return true;
  return false;
}

void IGraphics::RunPass(bool withSpecialControls, const IControlFunction& func)
{
  // Events count as passes without a snapshot of their own, so the depth may run ahead of the buffers.
  while (static_cast<int>(mPassBuffers.size()) <= mPassDepth) mPassBuffers.emplace_back();
  // By index: a nested pass may grow mPassBuffers and move the vectors it holds.
  const int depth = mPassDepth++;
  {
    std::vector<IControl*>& snapshot = mPassBuffers[depth];
    snapshot.clear();
    for (const auto& control : mControls) snapshot.push_back(control.get());
    if (withSpecialControls)
    {
      for (const auto* slot : {&mPerfDisplay, &mCornerResizer, &mTextEntryControl, &mPopupMenuControl})
        if (*slot) snapshot.push_back(slot->get());
      for (const auto& bubble : mBubbleControls) snapshot.push_back(bubble.get());
    }
  }
  for (size_t i = 0; i < mPassBuffers[depth].size(); ++i)
  {
    IControl* control = mPassBuffers[depth][i];
    if (!IsRetired(control)) func(control);
  }
  EndPass();
}

void IGraphics::EndPass()
{
  if (--mPassDepth > 0) return;
  // In the order they were removed.
  std::vector<std::unique_ptr<IControl>> retired;
  retired.swap(mRetired);
  for (auto& control : retired) control.reset();
}

void IGraphics::ForAllControlsFunc(const IControlFunction& func)
{
  RunPass(true, func);
}

void IGraphics::ForStandardControlsFunc(const IControlFunction& func)
{
  RunPass(false, func);
}

void IGraphics::ForControlWithParam(int paramIdx, const IControlFunction& func)
{
  ForStandardControlsFunc(
      [&](IControl* control)
      {
        if (control->LinkedToParam(paramIdx) >= 0) func(control);
      });
}

void IGraphics::ForControlWithParam(std::initializer_list<int> paramIdxs, const IControlFunction& func)
{
  ForStandardControlsFunc(
      [&](IControl* control)
      {
        for (int paramIdx : paramIdxs)
          if (control->LinkedToParam(paramIdx) >= 0 && !IsRetired(control)) func(control);
      });
}

void IGraphics::ForControlInGroup(const char* group, const IControlFunction& func)
{
  if (!group || !*group) return;
  ForStandardControlsFunc(
      [&](IControl* control)
      {
        if (std::strcmp(control->GetGroup(), group) == 0) func(control);
      });
}

void IGraphics::SetAllControlsDirty()
{
  ForAllControls(&IControl::SetDirty, false, -1);
}

void IGraphics::SetAllControlsClean()
{
  ForAllControls(&IControl::SetClean);
}

void IGraphics::UpdatePeers(IControl* caller, int valIdx)
{
  const double value = caller->GetValue(valIdx);
  const int paramIdx = caller->GetParamIdx(valIdx);
  ForStandardControlsFunc(
      [&](IControl* control)
      {
        const int slot = control->LinkedToParam(paramIdx);
        if (slot >= 0 && control != caller) control->SetValueFromDelegate(value, slot);
      });
}

void IGraphics::AssignParamNameToolTips()
{
  ForStandardControlsFunc(
      [](IControl* control)
      {
        if (const IParam* param = control->GetParam(0)) control->SetTooltip(param->GetName());
      });
}

void IGraphics::OnGUIIdle()
{
  ForAllControls(&IControl::OnGUIIdle);
}

void IGraphics::OnAppearanceChanged(EUIAppearance appearance)
{
  if (mAppearanceChangedFunc) mAppearanceChangedFunc(appearance);
}

// --- Size and scale ---

void IGraphics::ResizePlatformWindow(bool needsPlatformResize)
{
  // Points times draw scale, truncated, then times the window's pixels per point.
  const float windowScale = GetPlatformWindowScale();
  const int w = static_cast<int>(windowScale * static_cast<float>(static_cast<int>(mWidth * mDrawScale)));
  const int h = static_cast<int>(windowScale * static_cast<float>(static_cast<int>(mHeight * mDrawScale)));
  PlatformResize(mDelegate.EditorResizeFromUI(w, h, needsPlatformResize));
}

void IGraphics::SetScreenScale(float scale)
{
  mScreenScale = scale;
  ResizePlatformWindow(true);
  ForAllControls(&IControl::OnRescale);
  SetAllControlsDirty();
  DrawResize();
}

void IGraphics::Resize(int w, int h, float scale, bool needsPlatformResize)
{
  mDelegate.ConstrainEditorResize(w, h);
  // A NaN fails both comparisons and would stick: it takes the smallest scale.
  if (!(scale >= mMinScale)) scale = mMinScale;
  if (scale > mMaxScale) scale = mMaxScale;
  if (needsPlatformResize && scale > mDrawScale)
    scale = std::max(mDrawScale, std::min(scale, LargestScaleInRoom(w, h)));
  if (w == mWidth && h == mHeight && scale == mDrawScale) return;
  ApplySize(w, h, scale, needsPlatformResize);
}

void IGraphics::ShrinkToFit(float scale)
{
  const float desktop = std::isfinite(mScreenScale) && mScreenScale > 1.0f ? mScreenScale : 1.0f;
  scale = std::max(scale, mMinScale / desktop);
  // Nor smaller than the least size the delegate gives its window (in the window's units): the window keeps to it,
  // and an editor smaller than its window would leave a bare strip beside it.
  int leastW = 0, leastH = 0;
  mDelegate.ConstrainEditorResize(leastW, leastH);
  float windowScale = GetPlatformWindowScale();
  if (!(windowScale > 0.0f) || !std::isfinite(windowScale)) windowScale = 1.0f;
  if (mWidth > 0 && mHeight > 0)
    scale = std::max({scale, static_cast<float>(leastW) / (static_cast<float>(mWidth) * windowScale),
                      static_cast<float>(leastH) / (static_cast<float>(mHeight) * windowScale)});
  // A NaN fails the comparison too.
  if (!(scale < mDrawScale)) return;
  ApplySize(mWidth, mHeight, scale, true);
}

void IGraphics::ApplySize(int w, int h, float scale, bool needsPlatformResize)
{
  ReleaseMouseCapture();
  mDrawScale = scale;
  mWidth = w;
  mHeight = h;
  if (mCornerResizer) mCornerResizer->OnRescale();
  ResizePlatformWindow(needsPlatformResize);
  ForAllControls(&IControl::OnResize);
  SetAllControlsDirty();
  DrawResize();
  if (mLayoutOnResize) mDelegate.LayoutUI(this);
}

float IGraphics::LargestScaleInRoom(int w, int h)
{
  int roomW = 0, roomH = 0;
  if (w <= 0 || h <= 0 || !mDelegate.GetEditorRoom(roomW, roomH)) return mMaxScale;
  // In the window's units, as ResizePlatformWindow reports the size.
  float windowScale = GetPlatformWindowScale();
  if (!(windowScale > 0.0f) || !std::isfinite(windowScale)) windowScale = 1.0f;
  return std::min(static_cast<float>(roomW) / (static_cast<float>(w) * windowScale),
                  static_cast<float>(roomH) / (static_cast<float>(h) * windowScale));
}

void IGraphics::SetScaleConstraints(float lo, float hi)
{
  mMinScale = std::min(lo, hi);
  mMaxScale = std::max(lo, hi);
}

} // namespace iplugin::igraphics
