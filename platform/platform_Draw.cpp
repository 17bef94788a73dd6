// Canvas shapes, pixel blocks and text over Cairo and Pango; text measurement on a context of its own.
#include "platform/platform_Canvas.h"
#include "platform/platform_Fonts.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstring>

namespace platform
{

namespace
{
// Measuring and drawing share one Pango context with metrics unhinted, so a measured width is the drawn one on
// any canvas.
PangoContext* TextContext()
{
  // Created on first use and kept for the process, so callers must not unref it. AddFontFile has
  // to notify this same context when the font set changes.
  static PangoContext* context = nullptr;
  if (!context)
  {
    context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
  }
  return context;
}

// The caller frees the description. An empty name falls back to Sans.
PangoFontDescription* Describe(const TextFont& font)
{
  PangoFontDescription* desc =
      pango_font_description_from_string(font.description.empty() ? "Sans" : font.description.c_str());
  // NaN, infinite and out-of-range sizes become 10, so 0.5 and 9000 both give 10.
  const double size = std::isfinite(font.size) && font.size >= 1 && font.size <= 8192 ? font.size : 10;
  // An absolute size is in device units, not points, so no screen resolution enters into it: 12
  // becomes 12 * 1024 = 12288 Pango units.
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  return desc;
}

std::vector<std::string> Lines(const std::string& text)
{
  // Starts with one line, so the result is never empty: "" gives one empty line and "a\n" gives
  // "a" and an empty line. Splitting on bytes cannot cut a UTF-8 character, since a newline byte
  // never occurs inside one.
  std::vector<std::string> lines(1);
  for (char c : text)
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  return lines;
}

// The caller unrefs the layout. No width is set, so Pango does not wrap the line.
PangoLayout* LineLayout(PangoFontDescription* desc, const std::string& line)
{
  PangoLayout* layout = pango_layout_new(TextContext());
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_text(layout, line.c_str(), int(line.size()));
  return layout;
}

void SetSource(cairo_t* cr, const Paint& paint)
{
  cairo_set_source_rgba(cr, ((paint.rgb >> 16) & 255) / 255.0, ((paint.rgb >> 8) & 255) / 255.0,
                        (paint.rgb & 255) / 255.0, paint.alpha);
}

void FillAndStroke(cairo_t* cr, const Paint* fill, const Paint* stroke)
{
  if (fill)
  {
    SetSource(cr, *fill);
    // The fill comes first and keeps the path for the stroke, whose inner half then lies over the
    // fill's edge.
    if (stroke)
      cairo_fill_preserve(cr);
    else
      cairo_fill(cr);
  }
  if (stroke)
  {
    SetSource(cr, *stroke);
    // A zero, negative or non-finite width leaves the line width the context already has.
    if (stroke->width > 0 && std::isfinite(stroke->width)) cairo_set_line_width(cr, stroke->width);
    cairo_stroke(cr);
  }
  // Cairo's save and restore do not cover the path, so it is cleared here; with neither fill nor
  // stroke given, it would otherwise leak into the next drawing.
  cairo_new_path(cr);
}
} // namespace

bool MeasureText(const TextFont& font, const std::string& utf8, TextMeasure* out)
{
  // Invalid UTF-8 is refused before anything is written, so out keeps its old contents when this
  // returns false.
  if (!out || !g_utf8_validate(utf8.c_str(), gssize(utf8.size()), nullptr)) return false;
  PangoFontDescription* desc = Describe(font);
  PangoFontMetrics* metrics = pango_context_get_metrics(TextContext(), desc, nullptr);
  out->ascent = pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE);
  out->descent = pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE);
  // Leading is what the line height leaves beyond ascent and descent: a height of 18 with 12 and 3
  // gives 3. The clamp covers fonts that report a smaller height, or 0 for an unknown one.
  out->leading =
      std::max(0.0, pango_font_metrics_get_height(metrics) / double(PANGO_SCALE) - out->ascent - out->descent);
  pango_font_metrics_unref(metrics);
  out->lineWidths.clear();
  for (const std::string& line : Lines(utf8))
  {
    PangoLayout* layout = LineLayout(desc, line);
    PangoRectangle logical{};
    // The logical rectangle counts advances, trailing spaces included, where the ink rectangle
    // would cover only the marks drawn.
    pango_layout_get_extents(layout, nullptr, &logical);
    out->lineWidths.push_back(logical.width / double(PANGO_SCALE));
    g_object_unref(layout);
  }
  pango_font_description_free(desc);
  return true;
}

std::string FontDisplayName(const TextFont& font)
{
  PangoFontDescription* desc = Describe(font);
  PangoFont* loaded = pango_context_load_font(TextContext(), desc);
  pango_font_description_free(desc);
  if (!loaded) return {};
  // Describes the font that was loaded, so the name is that of the substitute when the requested
  // family is not installed.
  PangoFontDescription* actual = pango_font_describe(loaded);
  const char* family = pango_font_description_get_family(actual);
  std::string name = family ? family : "";
  pango_font_description_free(actual);
  g_object_unref(loaded);
  return name;
}

bool FontGlyphs(const TextFont& font, const std::vector<uint32_t>& chars, std::vector<uint32_t>* glyphs)
{
  PangoFontDescription* desc = Describe(font);
  PangoFont* loaded = pango_context_load_font(TextContext(), desc);
  pango_font_description_free(desc);
  if (!loaded) return false;
  // The HarfBuzz font belongs to the Pango font: it is not destroyed here and is used only while
  // loaded is held.
  hb_font_t* hb = pango_font_get_hb_font(loaded);
  bool all = hb != nullptr;
  glyphs->assign(chars.size(), 0);
  // Stops at the first character without a glyph. The output still has one entry per character,
  // with 0 for the missing one and for those after it. The lookup is one character to one glyph,
  // with no shaping or font fallback.
  for (size_t i = 0; all && i < chars.size(); i++)
  {
    hb_codepoint_t glyph = 0;
    all = hb_font_get_nominal_glyph(hb, chars[i], &glyph) && glyph != 0;
    (*glyphs)[i] = glyph;
  }
  g_object_unref(loaded);
  return all;
}

bool AddFontFile(const std::string& path)
{
  if (!AddApplicationFontFile(path)) return false;
  // The shaper keeps its own view of the font set: it is told the set changed.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  // Only a Fontconfig-based map has this call; the default Cairo map may be of another kind on
  // other platforms.
  if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  pango_context_changed(TextContext());
  return true;
}

void Canvas::DrawPath(const std::vector<PathOp>& path, const Paint* fill, const Paint* stroke)
{
  cairo_t* cr = static_cast<cairo_t*>(mCairo);
  cairo_save(cr);
  // Drops any path left on the context, which cairo_save does not set aside.
  cairo_new_path(cr);
  for (const PathOp& op : path)
  {
    if (op.kind == PathOp::Move)
      cairo_move_to(cr, op.x[0], op.y[0]);
    else if (op.kind == PathOp::Line)
      cairo_line_to(cr, op.x[0], op.y[0]);
    else
      cairo_curve_to(cr, op.x[0], op.y[0], op.x[1], op.y[1], op.x[2], op.y[2]);
  }
  FillAndStroke(cr, fill, stroke);
  cairo_restore(cr);
  // Flushing completes pending drawing, so code that reads the surface's memory directly sees it.
  if (mSurface) cairo_surface_flush(static_cast<cairo_surface_t*>(mSurface));
}

void Canvas::DrawEllipse(double x, double y, double w, double h, const Paint* fill, const Paint* stroke)
{
  // One sum tests all four values, since a NaN or infinity in any of them makes it non-finite. A
  // zero scale would put the Cairo context into an error state, so empty sizes stop here too.
  if (!std::isfinite(x + y + w + h) || w <= 0 || h <= 0) return;
  cairo_t* cr = static_cast<cairo_t*>(mCairo);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_save(cr);
  // A unit circle is moved and stretched into the ellipse: x = 10 and w = 40 give a centre at 30
  // and a radius of 20. The inner save holds only this transform.
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr); // the path stays; the stroke is drawn unscaled
  FillAndStroke(cr, fill, stroke);
  cairo_restore(cr);
  if (mSurface) cairo_surface_flush(static_cast<cairo_surface_t*>(mSurface));
}

void Canvas::DrawPixels(const uint32_t* pixels, int width, int height, int span, bool withAlpha, double x, double y,
                        double w, double h)
{
  // Written as !(w > 0) so that NaN is refused as well. The span counts pixels, not bytes, and may
  // exceed the width when rows are padded.
  if (!pixels || width <= 0 || height <= 0 || span < width || !(w > 0) || !(h > 0) || !std::isfinite(x + y + w + h))
    return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(image);
    return;
  }
  cairo_surface_flush(image);
  auto* out = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int row = 0; row < height; row++)
  {
    auto* dest = reinterpret_cast<uint32_t*>(out + size_t(row) * size_t(stride));
    const uint32_t* src = pixels + size_t(row) * size_t(span);
    for (int col = 0; col < width; col++)
    {
      const uint32_t p = src[col];
      if (!withAlpha)
      {
        // The top byte is ignored here and set to opaque.
        dest[col] = p | 0xFF000000u;
        continue;
      }
      // Cairo keeps colours premultiplied by alpha.
      const uint32_t a = p >> 24;
      // Scales a channel by alpha, rounding to nearest: 200 at alpha 128 is (25600 + 127) / 255 =
      // 100. Alpha 255 leaves the channel unchanged and alpha 0 gives 0.
      auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
      dest[col] = (a << 24) | (mul((p >> 16) & 255) << 16) | (mul((p >> 8) & 255) << 8) | mul(p & 255);
    }
  }
  // Cairo must be told that the pixels were written behind its back before the image is used as a
  // source.
  cairo_surface_mark_dirty(image);
  cairo_t* cr = static_cast<cairo_t*>(mCairo);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  // Set before the source, because a pattern is fixed to the transform in force when it is
  // installed. A 4 by 2 block drawn at 40 by 20 is scaled by 10 each way.
  cairo_scale(cr, w / width, h / height);
  cairo_set_source_surface(cr, image, 0, 0);
  // Applies to the source just installed, so it must follow that call. Nearest sampling keeps
  // enlarged pixels as hard-edged blocks.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
  if (mSurface) cairo_surface_flush(static_cast<cairo_surface_t*>(mSurface));
}

void Canvas::DrawTextLines(const TextFont& font, const std::string& utf8, double x, const std::vector<double>& tops,
                           uint32_t rgb)
{
  if (!g_utf8_validate(utf8.c_str(), gssize(utf8.size()), nullptr)) return;
  cairo_t* cr = static_cast<cairo_t*>(mCairo);
  PangoFontDescription* desc = Describe(font);
  PangoFontMetrics* metrics = pango_context_get_metrics(TextContext(), desc, nullptr);
  const double ascent = pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE);
  pango_font_metrics_unref(metrics);
  cairo_save(cr);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
  const std::vector<std::string> lines = Lines(utf8);
  // Lines without a matching top are not drawn, and surplus tops are ignored.
  for (size_t i = 0; i < lines.size() && i < tops.size(); i++)
  {
    PangoLayout* layout = LineLayout(desc, lines[i]);
    // Pango draws a layout line from its baseline while tops holds upper edges, so the ascent is
    // added: a top of 20 with an ascent of 12 puts the baseline at 32.
    cairo_move_to(cr, x, tops[i] + ascent);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
    g_object_unref(layout);
  }
  cairo_restore(cr);
  pango_font_description_free(desc);
  if (mSurface) cairo_surface_flush(static_cast<cairo_surface_t*>(mSurface));
}

} // namespace platform

namespace platform
{
int DarkAppearance()
{
  // Without a screen there are no settings to ask, and the answer is -1 for unknown.
  GtkSettings* settings = gdk_screen_get_default() ? gtk_settings_get_default() : nullptr;
  if (!settings) return -1;
  gboolean preferDark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &theme, nullptr);
  bool dark = preferDark;
  if (theme)
  {
    const size_t n = strlen(theme);
    // A theme counts as dark by its suffix in any letter case: "Adwaita-dark" has 12 characters
    // and is compared from the 8th. The length test keeps the pointer inside shorter names.
    if (n >= 5 && g_ascii_strcasecmp(theme + n - 5, "-dark") == 0) dark = true;
    // g_object_get returned a copy of the string, which is freed here.
    g_free(theme);
  }
  return dark ? 1 : 0;
}
} // namespace platform
