// The headless graphics object: the frame tick, the recording back end and the stand-in platform.
#include "IGraphics/IGraphicsHeadless.h"

#include <cstdio>

#include "IGraphics/IGEditorDelegate.h"

namespace iplugin::igraphics
{

namespace
{
std::string Format(const char* name, std::initializer_list<double> values)
{
  std::string line = name;
  char number[32];
  for (double v : values)
  {
    std::snprintf(number, sizeof number, " %g", v);
    line += number;
  }
  return line;
}
} // namespace

IGraphicsHeadless::IGraphicsHeadless(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale)
    : IGraphics(dlg, w, h, fps, drawScale)
{
}

IGraphicsHeadless::~IGraphicsHeadless()
{
  // The controls go while this object's overrides still exist.
  mCursorHidden = false;
  RemoveAllControls();
}

bool IGraphicsHeadless::RunFrame()
{
  mRegions.Clear();
  if (!IsDirty(mRegions)) return false;
  SetAllControlsClean();
  ActivateGLContext();
  Draw(mRegions);
  DeactivateGLContext();
  return true;
}

void IGraphicsHeadless::BeginFrame()
{
  Record("BeginFrame");
  IGraphics::BeginFrame();
}

void IGraphicsHeadless::EndFrame()
{
  Record("EndFrame");
}

void IGraphicsHeadless::PathTransformSetMatrix(const IMatrix& m)
{
  Record(Format("PathTransformSetMatrix", {m.xx, m.yx, m.xy, m.yy, m.tx, m.ty}));
}

void IGraphicsHeadless::PathClear()
{
  Record("PathClear");
}

void IGraphicsHeadless::SetClipRegion(const IRECT& r)
{
  Record(Format("SetClipRegion", {r.L, r.T, r.R, r.B}));
}

void IGraphicsHeadless::DrawResize()
{
  Record(Format("DrawResize", {static_cast<double>(GetBackingPixelScale())}));
}

void* IGraphicsHeadless::OpenWindow(void*)
{
  mOpen = true;
  GetDelegate().LayoutUI(this);
  GetDelegate().OnUIOpen();
  return &mView;
}

void IGraphicsHeadless::CloseWindow()
{
  mOpen = false;
}

void IGraphicsHeadless::GetMouseLocation(float& x, float& y) const
{
  x = mMouseX;
  y = mMouseY;
}

void IGraphicsHeadless::HideMouseCursor(bool hide, bool lock)
{
  mCursorHidden = hide;
  mCursorLock = hide && lock;
}

} // namespace iplugin::igraphics
