// A golden frame of the vector back end: a small set of knobs with labels, compared with a stored picture.
//
// Tolerance: antialiasing and glyph rasterising may move by library versions, so a pixel may differ by up to 48 in
// a channel, and the mean difference over all channels must stay under 1.5. The stored picture was drawn by this
// test (ARDELON4_UPDATE_GOLDEN=1 writes it again) and checked by eye: three knobs with their value arcs, pointers
// and labels, and a dashed frame.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>

#include "IGraphics/Drawing/IGraphicsSurface.h"

namespace igraphics_test
{
namespace
{

// A knob as the editor draws one: body, track, value arc, pointer and label.
void DrawKnob(IGraphics& g, const IRECT& r, float value, const char* label)
{
  const float cx = r.MW(), cy = r.T + 16, radius = 12;
  const float angle = -135.0f + 270.0f * value;
  g.FillCircle(IColor(255, 60, 60, 70), cx, cy, radius);
  g.DrawArc(IColor(255, 110, 110, 120), cx, cy, radius + 3, -135, 135, nullptr, 2);
  g.DrawArc(IColor(255, 240, 140, 30), cx, cy, radius + 3, -135, angle, nullptr, 2);
  g.DrawRadialLine(COLOR_WHITE, cx, cy, angle, 3, radius - 2, nullptr, 2);
  g.DrawText(IText(9, COLOR_WHITE, "GoldenSans", ETextAlignH::Centre, ETextAlignV::Bottom), label, r);
}

TEST(GoldenFrame, KnobsAndLabelsMatchTheStoredPicture)
{
  RigDelegate delegate;
  IGraphicsSurface g(delegate, 120, 48);
  ASSERT_TRUE(g.LoadFont("GoldenSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  g.StartFrame();
  g.FillRect(IColor(255, 30, 30, 36), IRECT(0, 0, 120, 48));
  DrawKnob(g, IRECT(0, 2, 40, 46), 0.0f, "Cut");
  DrawKnob(g, IRECT(40, 2, 80, 46), 0.5f, "Res");
  DrawKnob(g, IRECT(80, 2, 120, 46), 0.8f, "Env");
  g.DrawDottedRect(IColor(255, 90, 90, 100), IRECT(1, 1, 119, 47), nullptr, 1, 3);
  g.FinishFrame();

  const std::string golden = (std::filesystem::path(ARDELON4_GOLDEN_DIR) / "knobs.png").string();
  if (std::getenv("ARDELON4_UPDATE_GOLDEN"))
  {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    ASSERT_TRUE(g.WritePNG(golden.c_str()));
  }
  cairo_surface_t* stored = cairo_image_surface_create_from_png(golden.c_str());
  ASSERT_EQ(cairo_surface_status(stored), CAIRO_STATUS_SUCCESS) << golden;
  const int w = cairo_image_surface_get_width(stored), h = cairo_image_surface_get_height(stored);
  ASSERT_EQ(w, 120);
  ASSERT_EQ(h, 48);
  const unsigned char* data = cairo_image_surface_get_data(stored);
  const int stride = cairo_image_surface_get_stride(stored);
  double total = 0;
  int worst = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
    {
      const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
      const IColor want(int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)); // opaque picture
      const IColor got = g.Pixel(x, y);
      for (int d : {got.A - want.A, got.R - want.R, got.G - want.G, got.B - want.B})
      {
        total += std::abs(d);
        worst = std::max(worst, std::abs(d));
      }
    }
  cairo_surface_destroy(stored);
  EXPECT_LE(worst, 48);
  EXPECT_LT(total / (w * h * 4), 1.5);
}

} // namespace
} // namespace igraphics_test
