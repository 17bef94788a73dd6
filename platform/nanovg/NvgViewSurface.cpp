// View surfaces for views without a window: made, read pixel by pixel and written as PNG files.
#include "platform/nanovg/NvgContext.h"

using namespace nvgimpl;

void* mnvgCreateViewSurface(int width, int height)
{
  if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

void mnvgDeleteViewSurface(void* surface)
{
  if (surface) cairo_surface_destroy(static_cast<cairo_surface_t*>(surface));
}

unsigned int mnvgViewSurfacePixel(void* surface, int x, int y)
{
  auto* s = static_cast<cairo_surface_t*>(surface);
  if (!s) return 0;
  // Drawing may still sit in Cairo's own buffers.
  cairo_surface_flush(s);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return 0;
  const unsigned char* row =
      cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

bool mnvgWriteViewSurfacePNG(void* surface, const char* path)
{
  return surface && path &&
         cairo_surface_write_to_png(static_cast<cairo_surface_t*>(surface), path) == CAIRO_STATUS_SUCCESS;
}
