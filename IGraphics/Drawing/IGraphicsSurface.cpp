// The windowless graphics object drawing into an image surface.
#include "IGraphics/Drawing/IGraphicsSurface.h"

#include "platform/nanovg/NanoVG.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace iplugin::igraphics
{

// Renders an editor without a window: the object keeps one image surface, and the NanoVG base
// class draws into it. Construction opens it at screen scale 1, and a later Open replaces surface
// and context together. RunFrame draws only when something is dirty, while StartFrame and
// FinishFrame bracket direct drawing over the whole editor. A pointer to the surface is stale
// after the next Open.
IGraphicsSurface::IGraphicsSurface(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale)
    : IGraphicsNanoVG(dlg, w, h, fps, drawScale)
{
  Open(1.0f);
}

IGraphicsSurface::~IGraphicsSurface()
{
  OnViewDestroyed();
  mnvgDeleteViewSurface(mSurface);
}

void IGraphicsSurface::Open(float screenScale)
{
  if (GetContext()) OnViewDestroyed();
  mnvgDeleteViewSurface(mSurface);
  // The size is cut to whole points before the screen scale applies: 101 points at draw scale 1.5
  // give 151, then 302 pixels at screen scale 2, not 303.
  const int pw = int(int(Width() * GetDrawScale()) * screenScale);
  const int ph = int(int(Height() * GetDrawScale()) * screenScale);
  mSurface = mnvgCreateViewSurface(pw, ph);
  OnViewInitialized(mSurface);
  if (GetScreenScale() == screenScale)
    DrawResize();
  else
    SetScreenScale(screenScale);
}

bool IGraphicsSurface::RunFrame()
{
  mRegions.Clear();
  if (!IsDirty(mRegions)) return false;
  // Cleaning comes before drawing, so a control that marks itself dirty inside its Draw stays
  // dirty for the next frame.
  SetAllControlsClean();
  Draw(mRegions);
  return true;
}

void IGraphicsSurface::StartFrame()
{
  BeginFrame();
  PrepareRegion(IRECT(0.0f, 0.0f, float(Width()), float(Height())));
}

void IGraphicsSurface::FinishFrame()
{
  EndFrame();
}

IColor IGraphicsSurface::Pixel(int x, int y) const
{
  const uint32_t p = mnvgViewSurfacePixel(mSurface, x, y);
  const int a = int(p >> 24), r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
  if (a == 0) return COLOR_TRANSPARENT;
  // Undoes the premultiplied alpha with rounding: a stored 64 at alpha 128 gives 127.5 and so 128.
  // The zero alpha was returned above, as it would divide by zero.
  auto unpremultiply = [a](int c) { return std::min(255, int(std::lround(c * 255.0 / a))); };
  return IColor(a, unpremultiply(r), unpremultiply(g), unpremultiply(b));
}

bool IGraphicsSurface::WritePNG(const char* path) const
{
  return mnvgWriteViewSurfacePNG(mSurface, path);
}

void* IGraphicsSurface::OpenWindow(void*)
{
  return mSurface;
}

void IGraphicsSurface::CloseWindow() {}

void IGraphicsSurface::GetMouseLocation(float& x, float& y) const
{
  x = mMouseX;
  y = mMouseY;
}

} // namespace iplugin::igraphics
