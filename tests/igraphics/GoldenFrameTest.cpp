// A golden frame of the vector back end: a small set of knobs with labels, compared with a stored picture, and
// both pictures checked against facts worked out from the knobs' table by plain geometry.
//
// Tolerance: antialiasing and glyph rasterising may move by library versions, so a pixel may differ by up to 48 in
// a channel, and the mean difference over all channels must stay under 1.5. The stored picture was drawn by this
// test (ARDELON4_UPDATE_GOLDEN=1 writes it again); the facts keep a picture written again by a faulty back end
// from becoming the new truth: every knob's body, pointer, value arc and track where its value puts them, its
// label under it, a dashed frame along the edges, and background wherever nothing is drawn.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "IGraphics/Drawing/IGraphicsSurface.h"

namespace igraphics_test
{
namespace
{

constexpr int kW = 120, kH = 48;

// The picture's layout: each knob's cell, value and label.
struct Knob
{
  IRECT cell;
  float value;
  const char* label;
};
const Knob kKnobs[] = {
    {IRECT(0, 2, 40, 46), 0.0f, "Cut"},
    {IRECT(40, 2, 80, 46), 0.5f, "Res"},
    {IRECT(80, 2, 120, 46), 0.8f, "Env"},
};
const IRECT kFrame(1, 1, 119, 47);

const IColor kBackground(255, 30, 30, 36), kBody(255, 60, 60, 70), kTrack(255, 110, 110, 120),
    kValueArc(255, 240, 140, 30), kFrameColor(255, 90, 90, 100);

// A knob's geometry: body disc, a ring of value arc over track, a pointer from near the centre towards the ring.
// Angles are degrees clockwise from straight up; the sweep runs from -135 to 135.
constexpr float kBodyRadius = 12, kRingRadius = 15, kRingWidth = 2, kPointerFrom = 3, kPointerTo = 10,
                kPointerWidth = 2, kSweep = 135, kLabelSize = 9;

float CentreX(const Knob& k)
{
  return k.cell.MW();
}
float CentreY(const Knob& k)
{
  return k.cell.T + 16;
}
float ValueAngle(const Knob& k)
{
  return -kSweep + 2 * kSweep * k.value;
}

// A knob as the editor draws one: body, track, value arc, pointer and label.
void DrawKnob(IGraphics& g, const Knob& k)
{
  const float cx = CentreX(k), cy = CentreY(k), angle = ValueAngle(k);
  g.FillCircle(kBody, cx, cy, kBodyRadius);
  g.DrawArc(kTrack, cx, cy, kRingRadius, -kSweep, kSweep, nullptr, kRingWidth);
  g.DrawArc(kValueArc, cx, cy, kRingRadius, -kSweep, angle, nullptr, kRingWidth);
  g.DrawRadialLine(COLOR_WHITE, cx, cy, angle, kPointerFrom, kPointerTo, nullptr, kPointerWidth);
  g.DrawText(IText(kLabelSize, COLOR_WHITE, "GoldenSans", ETextAlignH::Centre, ETextAlignV::Bottom), k.label, k.cell);
}

// A picture's pixels, straight alpha.
struct Picture
{
  std::vector<IColor> pixels = std::vector<IColor>(kW * kH);
  IColor At(int x, int y) const { return pixels[y * kW + x]; }
};

int Distance(const IColor& a, const IColor& b)
{
  return std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
}

// Which of the colours the picture draws with c is closest to.
IColor Nearest(const IColor& c)
{
  IColor best = kBackground;
  for (const IColor& p : {kBackground, kBody, kTrack, kValueArc, COLOR_WHITE, kFrameColor})
    if (Distance(c, p) < Distance(c, best)) best = p;
  return best;
}

// The pixel under the point at radius r and angle a of k's dial.
IColor OnDial(const Picture& p, const Knob& k, float r, float a)
{
  const float rad = a * 3.14159265f / 180.f;
  return p.At(static_cast<int>(CentreX(k) + r * std::sin(rad)), static_cast<int>(CentreY(k) - r * std::cos(rad)));
}

// Whether something may draw on the pixel whose centre is (x, y): within reach of a knob's body, ring or pointer,
// in a label's line or on the frame. Antialiasing spreads an edge by up to a pixel and a half.
bool MayBeDrawn(float x, float y)
{
  constexpr float kSpread = 1.5f;
  for (const Knob& k : kKnobs)
  {
    const float dx = x - CentreX(k), dy = y - CentreY(k), d = std::hypot(dx, dy);
    if (d < kBodyRadius + kSpread || std::abs(d - kRingRadius) < kRingWidth / 2 + kSpread) return true;
    // The pointer's segment, its caps included.
    const float rad = ValueAngle(k) * 3.14159265f / 180.f, ux = std::sin(rad), uy = -std::cos(rad);
    const float along = std::clamp(dx * ux + dy * uy, kPointerFrom, kPointerTo);
    if (std::hypot(dx - along * ux, dy - along * uy) < kPointerWidth / 2 + kSpread + 1) return true;
    if (x >= k.cell.L && x < k.cell.R && y >= k.cell.B - kLabelSize - 1 && y < k.cell.B + kSpread) return true;
  }
  return std::abs(x - kFrame.L) < kSpread || std::abs(x - kFrame.R) < kSpread || std::abs(y - kFrame.T) < kSpread ||
         std::abs(y - kFrame.B) < kSpread;
}

void ExpectLayoutFacts(const Picture& p)
{
  // Nothing but background where nothing draws.
  int stray = 0;
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++)
      if (!MayBeDrawn(x + 0.5f, y + 0.5f) && Distance(p.At(x, y), kBackground) > 6 && ++stray <= 3)
        ADD_FAILURE() << "drawn at " << x << "," << y << ": " << p.At(x, y);
  EXPECT_EQ(stray, 0) << "pixels drawn where nothing draws";

  for (const Knob& k : kKnobs)
  {
    SCOPED_TRACE(k.label);
    const float value = ValueAngle(k);
    // The body at the centre and opposite the pointer, the pointer along its angle.
    EXPECT_EQ(Nearest(OnDial(p, k, 0, 0)), kBody);
    EXPECT_EQ(Nearest(OnDial(p, k, 6, value + 180)), kBody);
    EXPECT_EQ(Nearest(OnDial(p, k, 6, value)), COLOR_WHITE);
    // A ring of background between the body and the ring, all the way round.
    for (float a = 0; a < 360; a += 30) EXPECT_EQ(Nearest(OnDial(p, k, kBodyRadius + 1, a)), kBackground) << a;
    // The ring: value arc up to the value, track after it, background in the gap under the knob.
    for (float a = -120; a <= 120; a += 15)
      if (std::abs(a - value) > 12)
      {
        EXPECT_EQ(Nearest(OnDial(p, k, kRingRadius, a)), a < value ? kValueArc : kTrack) << a;
      }
    EXPECT_EQ(Nearest(OnDial(p, k, kRingRadius, 180)), kBackground);

    // The label: white ink in the line under the knob, centred on it.
    int inkL = kW, inkR = -1, bright = 0;
    for (int y = static_cast<int>(k.cell.B - kLabelSize - 1); y < k.cell.B; y++)
      for (int x = static_cast<int>(k.cell.L); x < k.cell.R; x++)
        if (const IColor c = p.At(x, y); Distance(c, kBackground) > 60)
        {
          inkL = std::min(inkL, x);
          inkR = std::max(inkR, x);
          bright += std::min({c.R, c.G, c.B}) > 180;
        }
    ASSERT_GE(inkR, inkL);
    EXPECT_NEAR((inkL + inkR + 1) / 2.0, CentreX(k), 3.0);
    EXPECT_GT(bright, 0);
  }

  // The frame is dashed: about half of each edge tinted, in short dashes.
  const auto expectDashed = [&p](const char* edge, auto pixelAt, int length)
  {
    int tinted = 0, run = 0, longest = 0;
    for (int i = 4; i < length - 4; i++)
    {
      const bool on = Distance(pixelAt(i), kBackground) > 10;
      tinted += on;
      run = on ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    const double share = tinted / double(length - 8);
    EXPECT_GT(share, 0.3) << edge;
    EXPECT_LT(share, 0.7) << edge;
    EXPECT_LE(longest, 5) << edge;
  };
  expectDashed(
      "top", [&p](int i) { return p.At(i, 0); }, kW);
  expectDashed(
      "bottom", [&p](int i) { return p.At(i, kH - 1); }, kW);
  expectDashed(
      "left", [&p](int i) { return p.At(0, i); }, kH);
  expectDashed(
      "right", [&p](int i) { return p.At(kW - 1, i); }, kH);
}

TEST(GoldenFrame, KnobsAndLabelsMatchTheStoredPictureAndTheirLayout)
{
  RigDelegate delegate;
  IGraphicsSurface g(delegate, kW, kH);
  ASSERT_TRUE(g.LoadFont("GoldenSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  g.StartFrame();
  g.FillRect(kBackground, IRECT(0, 0, kW, kH));
  for (const Knob& k : kKnobs) DrawKnob(g, k);
  g.DrawDottedRect(kFrameColor, kFrame, nullptr, 1, 3);
  g.FinishFrame();

  const std::string golden = (std::filesystem::path(ARDELON4_GOLDEN_DIR) / "knobs.png").string();
  if (std::getenv("ARDELON4_UPDATE_GOLDEN"))
  {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    ASSERT_TRUE(g.WritePNG(golden.c_str()));
  }
  cairo_surface_t* stored = cairo_image_surface_create_from_png(golden.c_str());
  ASSERT_EQ(cairo_surface_status(stored), CAIRO_STATUS_SUCCESS) << golden;
  ASSERT_EQ(cairo_image_surface_get_width(stored), kW);
  ASSERT_EQ(cairo_image_surface_get_height(stored), kH);
  const unsigned char* data = cairo_image_surface_get_data(stored);
  const int stride = cairo_image_surface_get_stride(stored);
  Picture want, got;
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++)
    {
      const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
      want.pixels[y * kW + x] = IColor(int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)); // opaque
      got.pixels[y * kW + x] = g.Pixel(x, y);
    }
  cairo_surface_destroy(stored);

  double total = 0;
  int worst = 0;
  for (int i = 0; i < kW * kH; i++)
    for (int d : {got.pixels[i].A - want.pixels[i].A, got.pixels[i].R - want.pixels[i].R,
                  got.pixels[i].G - want.pixels[i].G, got.pixels[i].B - want.pixels[i].B})
    {
      total += std::abs(d);
      worst = std::max(worst, std::abs(d));
    }
  EXPECT_LE(worst, 48);
  EXPECT_LT(total / (kW * kH * 4), 1.5);

  {
    SCOPED_TRACE("stored picture");
    ExpectLayoutFacts(want);
  }
  {
    SCOPED_TRACE("drawn picture");
    ExpectLayoutFacts(got);
  }
}

} // namespace
} // namespace igraphics_test
