// The windowless graphics object drawing into an image surface.
#include "IGraphics/Drawing/IGraphicsSurface.h"

#include <cairo.h>

#include <cmath>

namespace iplugin::igraphics
{

IGraphicsSurface::IGraphicsSurface(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale)
    : IGraphicsNanoVG(dlg, w, h, fps, drawScale)
{
  Open(1.0f);
}

IGraphicsSurface::~IGraphicsSurface()
{
  OnViewDestroyed();
  if (mSurface) cairo_surface_destroy(mSurface);
}

void IGraphicsSurface::Open(float screenScale)
{
  if (GetContext()) OnViewDestroyed();
  if (mSurface) cairo_surface_destroy(mSurface);
  const int pw = int(int(Width() * GetDrawScale()) * screenScale);
  const int ph = int(int(Height() * GetDrawScale()) * screenScale);
  mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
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
  if (!mSurface) return COLOR_TRANSPARENT;
  cairo_surface_flush(mSurface);
  const int w = cairo_image_surface_get_width(mSurface), h = cairo_image_surface_get_height(mSurface);
  if (x < 0 || y < 0 || x >= w || y >= h) return COLOR_TRANSPARENT;
  const unsigned char* row = cairo_image_surface_get_data(mSurface) + y * cairo_image_surface_get_stride(mSurface);
  const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
  const int a = int(p >> 24), r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
  if (a == 0) return COLOR_TRANSPARENT;
  auto unpremultiply = [a](int c) { return std::min(255, int(std::lround(c * 255.0 / a))); };
  return IColor(a, unpremultiply(r), unpremultiply(g), unpremultiply(b));
}

bool IGraphicsSurface::WritePNG(const char* path) const
{
  return mSurface && cairo_surface_write_to_png(mSurface, path) == CAIRO_STATUS_SUCCESS;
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
