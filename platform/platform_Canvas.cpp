// Canvas over Cairo: borrowed window contexts and image surfaces on caller-owned pixel memory.
#include "platform/platform_Canvas.h"

#include <gtk/gtk.h>

#include <cmath>

namespace platform
{

namespace
{
cairo_t* Cr(void* p)
{
  return static_cast<cairo_t*>(p);
}
} // namespace

Canvas::Canvas(void* cairoContext) : mCairo(cairoContext)
{
  // The canvas takes its own reference, so whoever made the context may release theirs while the
  // canvas lives. A null context is kept as null, and the destructor then has nothing to release.
  if (mCairo) cairo_reference(Cr(mCairo));
}

std::unique_ptr<Canvas> Canvas::ForPixels(uint8_t* pixels, int width, int height)
{
  // Cairo must accept rows of exactly width x 4 bytes, the layout the caller's memory has. The
  // stride call answers -1 for a width it cannot handle, so this test turns that away too.
  if (!pixels || width <= 0 || height <= 0 || cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width) != width * 4)
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, width, height, width * 4);
  // Cairo reports failure through an error surface rather than null, and that object still has to
  // be released.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  // Text in memory bitmaps is drawn without smoothing, pixel for pixel.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  auto canvas = std::make_unique<Canvas>(cr);
  cairo_destroy(cr); // the canvas holds its own reference
  // The creation reference passes to the canvas, and the destructor gives it back. A set mSurface
  // also marks a memory canvas, which makes FillRect flush after drawing.
  canvas->mSurface = surface;
  return canvas;
}

Canvas::~Canvas()
{
  if (mCairo)
  {
    // Pending drawing has to reach the caller's pixels before the context and surface go away,
    // since that memory outlives both.
    if (mSurface) cairo_surface_flush(static_cast<cairo_surface_t*>(mSurface));
    cairo_destroy(Cr(mCairo));
  }
  if (mSurface) cairo_surface_destroy(static_cast<cairo_surface_t*>(mSurface));
}

void Canvas::Save()
{
  cairo_save(Cr(mCairo));
}

void Canvas::Restore()
{
  cairo_restore(Cr(mCairo));
}

void Canvas::ClipRect(double x, double y, double w, double h)
{
  // A NaN or an infinity in one term makes the whole sum non-finite, so one test covers all four
  // values. The clip then stays as it was.
  if (!std::isfinite(x + y + w + h)) return;
  cairo_rectangle(Cr(mCairo), x, y, w, h);
  // Clipping intersects with the clip already set and uses up the path, so a clip can only shrink
  // until Restore brings back the saved one.
  cairo_clip(Cr(mCairo));
}

void Canvas::FillRect(double x, double y, double w, double h, uint32_t rgb, double alpha)
{
  if (!std::isfinite(x + y + w + h + alpha)) return;
  cairo_t* cr = Cr(mCairo);
  // The save and restore keep the fill colour from leaking into later drawing. As an example, rgb
  // 0xFF8000 becomes red 1.0, green 128/255 and blue 0.
  cairo_save(cr);
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
  // The owner of the pixels may read them directly after each fill, without calling into Cairo.
  if (mSurface) cairo_surface_flush(static_cast<cairo_surface_t*>(mSurface));
}

void Canvas::FillDialogBackground(double x, double y, double w, double h)
{
  FillRect(x, y, w, h, DialogBackgroundColour(), 1.0);
}

double Canvas::DeviceScale() const
{
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(cairo_get_target(Cr(mCairo)), &sx, &sy);
  return sx;
}

uint32_t DialogBackgroundColour()
{
  // Asked of a window's style once: the theme does not change while the program runs.
  static uint32_t colour = 0xFFFFFFFF;
  // Colours here use 24 bits, so a value with the top byte set can only mean "not asked yet". The
  // fallback is stored before the display is checked, so an answer given without a display is kept
  // as well.
  if (colour != 0xFFFFFFFF) return colour;
  colour = 0xECECEC;
  if (!gdk_screen_get_default()) return colour;
  GtkWidget* probe = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkStyleContext* style = gtk_widget_get_style_context(probe);
  GdkRGBA rgba{};
  // Each channel runs from 0 to 1 and is rounded to the nearest byte: 0.5 gives 127.5, which
  // becomes 128 (0x80). A theme without this colour name leaves the fallback.
  if (gtk_style_context_lookup_color(style, "theme_bg_color", &rgba))
    colour = (uint32_t(std::lround(rgba.red * 255)) << 16) | (uint32_t(std::lround(rgba.green * 255)) << 8) |
             uint32_t(std::lround(rgba.blue * 255));
  gtk_widget_destroy(probe);
  return colour;
}

} // namespace platform
