// The graphics object's control registry, pointer capture, and resizing and rescaling of the editor.
#include "IGraphics/IGraphics.h"

#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"

namespace iplugin::igraphics
{

IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale)
    : mWidth(w), mHeight(h), mFPS(fps), mDrawScale(drawScale), mDelegate(dlg)
{
}

IGraphics::~IGraphics()
{
  RemoveAllControls();
}

IControl* IGraphics::AttachControl(IControl* control, int tag, const char* group)
{
  if (!control) return nullptr;
  if (tag >= 0 && !mTagMap.emplace(tag, control).second) return nullptr;
  control->mDelegate = &mDelegate;
  control->mGraphics = this;
  control->OnInit();
  control->OnResize();
  control->OnRescale();
  control->mGroup.Set(group ? group : "");
  if (!mControls.Add(control))
  {
    // Out of memory: the control stays the caller's and leaves no trace here.
    if (tag >= 0) mTagMap.erase(tag);
    return nullptr;
  }
  control->OnAttached();
  return control;
}

IControl* IGraphics::GetControlWithTag(int tag) const
{
  const auto it = mTagMap.find(tag);
  return it == mTagMap.end() ? nullptr : it->second;
}

void IGraphics::RemoveAllControls()
{
  mCapturedMap.clear();
  mTagMap.clear();
  mControls.Empty(true);
}

void IGraphics::ForAllControlsFunc(IControlFunction func)
{
  ForStandardControlsFunc(std::move(func));
}

void IGraphics::ForStandardControlsFunc(IControlFunction func)
{
  // By index, re-reading the size: a control's hook may change the list.
  for (int i = 0; i < mControls.GetSize(); ++i) func(mControls.Get(i));
}

void IGraphics::SetAllControlsDirty()
{
  ForAllControlsFunc([](IControl* control) { control->SetDirty(false, -1); });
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

bool IGraphics::ControlIsCaptured(const IControl* control) const
{
  for (const auto& entry : mCapturedMap)
    if (entry.second == control) return true;
  return false;
}

void IGraphics::ReleaseMouseCapture()
{
  mCapturedMap.clear();
}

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
  ForAllControlsFunc([](IControl* control) { control->OnRescale(); });
  SetAllControlsDirty();
  DrawResize();
}

void IGraphics::Resize(int w, int h, float scale, bool needsPlatformResize)
{
  mDelegate.ConstrainEditorResize(w, h);
  // A NaN fails both comparisons and would stick: it takes the smallest scale.
  if (!(scale >= mMinScale)) scale = mMinScale;
  if (scale > mMaxScale) scale = mMaxScale;
  if (w == mWidth && h == mHeight && scale == mDrawScale) return;

  ReleaseMouseCapture();
  mDrawScale = scale;
  mWidth = w;
  mHeight = h;
  ResizePlatformWindow(needsPlatformResize);
  ForAllControlsFunc([](IControl* control) { control->OnResize(); });
  SetAllControlsDirty();
  DrawResize();
  if (mLayoutOnResize) mDelegate.LayoutUI(this);
}

} // namespace iplugin::igraphics
