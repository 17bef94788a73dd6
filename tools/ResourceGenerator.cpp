// The editor's generated images: the 800 x 600 background (at 1x and 2x) and the two knob faces, drawn with Cairo.
//
// Usage: ardelon4_resgen <output folder>
// Writes Ardelon4.png, Ardelon4@2x.png, MyKnob.png and MyKnob360.png into the folder. The drawing is fixed, so the
// same build always produces the same pixels. Exit status 0 when every file was written.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr int kEditorW = 800; // points
constexpr int kEditorH = 600;
constexpr int kKnobSize = 64;        // pixels, one frame
constexpr double kSeparatorY = 45.5; // points: between the title row (10.5..31.5) and the top bar (58.5..)

// Dark blue-grey body with a soft top light and a thin gold frame. One faint separator runs between the title row
// and the pages: it is the only height that no page places a control across, since the pages fill the rest of
// the editor differently (a line through a page's knobs or faders reads as part of them).
void DrawBackground(cairo_t* cr)
{
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, kEditorH);
  cairo_pattern_add_color_stop_rgb(body, 0.0, 0.16, 0.17, 0.20);
  cairo_pattern_add_color_stop_rgb(body, 1.0, 0.07, 0.08, 0.10);
  cairo_set_source(cr, body);
  cairo_paint(cr);
  cairo_pattern_destroy(body);

  cairo_pattern_t* glow = cairo_pattern_create_radial(400, 120, 20, 400, 120, 520);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, 1, 1, 1, 0.06);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, 1, 1, 1, 0.0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);

  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0.83, 0.73, 0.49, 0.18);
  cairo_move_to(cr, 12, kSeparatorY);
  cairo_line_to(cr, kEditorW - 12, kSeparatorY);
  cairo_stroke(cr);

  cairo_set_source_rgba(cr, 0.83, 0.73, 0.49, 0.45);
  cairo_rectangle(cr, 4.5, 4.5, kEditorW - 9, kEditorH - 9);
  cairo_stroke(cr);
}

// A round knob face lit from the top left. It carries no pointer: the image is drawn unrotated under the knob,
// which draws its own pointer at the value's angle. The ranged and the endless knob share the face.
void DrawKnob(cairo_t* cr, bool)
{
  const double c = kKnobSize / 2.0;
  const double r = c - 3.0;
  cairo_pattern_t* face = cairo_pattern_create_radial(c - r * 0.35, c - r * 0.35, 1, c, c, r);
  cairo_pattern_add_color_stop_rgb(face, 0.0, 0.42, 0.43, 0.46);
  cairo_pattern_add_color_stop_rgb(face, 1.0, 0.12, 0.12, 0.14);
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  cairo_set_source(cr, face);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(face);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

bool Write(const std::string& path, int w, int h, double scale, void (*draw)(cairo_t*, bool), bool arg)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  draw(cr, arg);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

void DrawBackgroundAdapter(cairo_t* cr, bool)
{
  DrawBackground(cr);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]).append("/");
  bool ok = Write(dir + "Ardelon4.png", kEditorW, kEditorH, 1.0, DrawBackgroundAdapter, false);
  ok = Write(dir + "Ardelon4@2x.png", kEditorW * 2, kEditorH * 2, 2.0, DrawBackgroundAdapter, false) && ok;
  ok = Write(dir + "MyKnob.png", kKnobSize, kKnobSize, 1.0, DrawKnob, false) && ok;
  ok = Write(dir + "MyKnob360.png", kKnobSize, kKnobSize, 1.0, DrawKnob, true) && ok;
  return ok ? 0 : 1;
}
