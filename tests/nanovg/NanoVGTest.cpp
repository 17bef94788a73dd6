// Pixel probes of the vector drawing library on image surfaces, each against what its drawing rules predict, and
// text in scripts its faces lack drawn with the installed faces that have them.
#include "platform/nanovg/NanoVG.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// fontconfig, which finds faces for characters a font lacks, keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace
{

constexpr float kPi = 3.14159265f;
constexpr int kSize = 100;
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// DejaVu Sans as shipped by fonts-dejavu-core (2.37), read from its hhea table and the glyph outlines with a font
// inspector: units per em 2048, ascender 1901, descender -483, line gap 0; "H": advance 1540, ink from x 201 to
// 1339 and from the baseline up to 1493.
constexpr int kAscender = 1901, kDescender = -483;
constexpr int kHAdvance = 1540, kHInkLeft = 201, kHInkRight = 1339, kHInkTop = 1493;

using Rgba = std::array<int, 4>;

std::vector<unsigned char> ReadFile(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

NVGcolor Color(float r, float g, float b, float a = 1.f)
{
  return NVGcolor{r, g, b, a};
}

// A context drawing into a transparent 100 x 100 framebuffer at pixel ratio 1.
class Canvas : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ctx = nvgCreateMTL(nullptr, NVG_ANTIALIAS | NVG_TRIPLE_BUFFER);
    ASSERT_NE(ctx, nullptr);
    fb = mnvgCreateFramebuffer(ctx, kSize, kSize, 0);
    ASSERT_NE(fb, nullptr);
    mnvgBindFramebuffer(ctx, fb);
    mnvgClearWithColor(ctx, Color(0, 0, 0, 0));
    nvgBeginFrame(ctx, kSize, kSize, 1.f);
  }
  void TearDown() override
  {
    mnvgDeleteFramebuffer(fb);
    nvgDeleteMTL(ctx);
  }

  Rgba Pixel(int x, int y)
  {
    unsigned char p[4]; // read in the middle of the frame: the state stays as it is
    mnvgReadPixels(ctx, fb->image, x, y, 1, 1, p);
    return {p[0], p[1], p[2], p[3]};
  }

  void FillRect(float x, float y, float w, float h, NVGcolor c)
  {
    nvgBeginPath(ctx);
    nvgRect(ctx, x, y, w, h);
    nvgFillColor(ctx, c);
    nvgFill(ctx);
  }

  // The box of pixels whose alpha is above half, as left, top, right, bottom (exclusive); all -1 when none.
  std::array<int, 4> InkBox()
  {
    std::vector<unsigned char> px(kSize * kSize * 4);
    mnvgReadPixels(ctx, fb->image, 0, 0, kSize, kSize, px.data());
    std::array<int, 4> box{kSize, kSize, -1, -1};
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++)
        if (px[(y * kSize + x) * 4 + 3] > 127)
          box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
    if (box[2] < 0) box = {-1, -1, -1, -1};
    return box;
  }

  NVGcontext* ctx = nullptr;
  MNVGframebuffer* fb = nullptr;
};

void ExpectNear(const Rgba& got, const Rgba& want, int tol, const std::string& what)
{
  for (int i = 0; i < 4; i++)
    EXPECT_NEAR(got[i], want[i], tol) << what << " channel " << i << " got " << got[0] << "," << got[1] << "," << got[2]
                                      << "," << got[3];
}

const Rgba kClear{0, 0, 0, 0}, kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(Canvas, HoleSubPathIsCutFromTheSolidOne)
{
  nvgBeginPath(ctx);
  nvgRect(ctx, 10, 10, 80, 80);
  nvgRect(ctx, 30, 30, 40, 40);
  nvgPathWinding(ctx, NVG_HOLE);
  nvgFill(ctx); // default fill: white
  ExpectNear(Pixel(20, 20), kWhite, 0, "solid ring");
  ExpectNear(Pixel(50, 50), kClear, 0, "hole");
  ExpectNear(Pixel(5, 5), kClear, 0, "outside");
}

TEST_F(Canvas, OppositeWindingsBothFill)
{
  // Two overlapping rectangles, the second drawn the other way round: under a plain non-zero rule their overlap
  // would cancel; every sub-path is turned solid, so all three regions fill.
  nvgBeginPath(ctx);
  nvgRect(ctx, 10, 10, 50, 50);
  nvgMoveTo(ctx, 40, 40);
  nvgLineTo(ctx, 90, 40);
  nvgLineTo(ctx, 90, 90);
  nvgLineTo(ctx, 40, 90);
  nvgClosePath(ctx);
  nvgFill(ctx);
  ExpectNear(Pixel(20, 20), kWhite, 0, "first only");
  ExpectNear(Pixel(50, 50), kWhite, 0, "overlap");
  ExpectNear(Pixel(80, 80), kWhite, 0, "second only");
  ExpectNear(Pixel(80, 20), kClear, 0, "neither");
}

TEST_F(Canvas, TransformAppliesWhenPointsAreAddedAndToLaterPaints)
{
  nvgBeginPath(ctx);
  nvgTranslate(ctx, 50, 0);
  nvgRect(ctx, 0, 0, 20, 20); // built at x 50..70
  nvgResetTransform(ctx);     // does not move the built path
  nvgScale(ctx, 2, 2);
  nvgFillColor(ctx, Color(1, 0, 0));
  nvgFill(ctx);
  ExpectNear(Pixel(60, 10), kRed, 0, "built path");
  ExpectNear(Pixel(10, 10), kClear, 0, "where the later transform would put it");
  // A paint set after a transform change follows it: a gradient from x 10 to 40 under scale 2 runs 20..80.
  nvgBeginPath(ctx);
  nvgRect(ctx, 0, 30, 50, 10); // x 0..100, y 60..80
  nvgFillPaint(ctx, nvgLinearGradient(ctx, 10, 0, 40, 0, Color(1, 0, 0), Color(0, 0, 1)));
  nvgFill(ctx);
  ExpectNear(Pixel(50, 70), Rgba{128, 0, 128, 255}, 3, "gradient midpoint under the transform");
  ExpectNear(Pixel(15, 70), kRed, 1, "before the start");
}

TEST_F(Canvas, StrokeWidthFollowsTheTransformScale)
{
  nvgScale(ctx, 4, 4);
  nvgBeginPath(ctx);
  nvgMoveTo(ctx, 0, 12.5f);
  nvgLineTo(ctx, 25, 12.5f); // y 50, width 1 x 4 = 4 pixels: 48..52
  nvgStroke(ctx);            // default stroke: black
  EXPECT_EQ(Pixel(50, 49)[3], 255);
  EXPECT_EQ(Pixel(50, 51)[3], 255);
  EXPECT_EQ(Pixel(50, 53)[3], 0);
  EXPECT_EQ(Pixel(50, 46)[3], 0);
}

TEST_F(Canvas, CurvesPassThroughTheirMidpoints)
{
  // Each curve runs from (10, 90) to (90, 90) with its midpoint at (50, 30), moved by the translation; the path
  // closes along the bottom, so the fill's top edge at x 50 is the curve's midpoint.
  struct Case
  {
    const char* name;
    bool quad;
    float dy; // a translation set before the curve is built: every point of it moves
  };
  const Case cases[] = {{"cubic", false, 0.f},
                        {"quadratic", true, 0.f},
                        {"quadratic under a translation", true, -10.f},
                        {"cubic under a translation", false, -10.f}};
  for (const Case& c : cases)
  {
    mnvgClearWithColor(ctx, Color(0, 0, 0, 0));
    nvgSave(ctx);
    nvgTranslate(ctx, 0, c.dy);
    nvgBeginPath(ctx);
    nvgMoveTo(ctx, 10, 90);
    if (c.quad)
      nvgQuadTo(ctx, 50, -30, 90, 90);
    else
      nvgBezierTo(ctx, 10, 10, 90, 10, 90, 90);
    nvgClosePath(ctx);
    nvgFill(ctx);
    nvgRestore(ctx);
    const int top = 30 + (int)c.dy;
    EXPECT_EQ(Pixel(50, top + 2)[3], 255) << c.name;
    EXPECT_EQ(Pixel(50, top - 2)[3], 0) << c.name;
    EXPECT_EQ(Pixel(50, 92 + (int)c.dy)[3], 0) << c.name << ": below the closing edge";
  }
}

TEST_F(Canvas, ArcsJoinTheCurrentPointAndSweepAtMostOneTurn)
{
  struct Case
  {
    const char* name;
    bool startWithMove; // a point (10, 50) before the arc
    float a0, a1;
    int dir;
    Rgba atLineFromStart; // (30, 50): on the line from (10, 50) to the arc's start (50, 50) - r
    Rgba atStartSpoke;    // (62, 50): on the line from the arc's end back to the centre if it ended at angle 0
    Rgba atOppositeSpoke; // (38, 50): on that line if the arc ended half a turn on
  };
  const Rgba ink{0, 0, 0, 255};
  const Case cases[] = {
      // Arc centre (50, 50), r 25, from angle pi (point (25, 50)); after it a line to the centre.
      {"clockwise three half turns is one turn", false, kPi, 4 * kPi, NVG_CW, kClear, kClear, ink},
      {"counter-clockwise three half turns is one turn", false, kPi, -2 * kPi, NVG_CCW, kClear, kClear, ink},
      {"half turn clockwise ends opposite", false, kPi, 2 * kPi, NVG_CW, kClear, ink, kClear},
      {"a current point is joined by a line", true, kPi, 2 * kPi, NVG_CW, ink, ink, kClear},
  };
  for (const Case& c : cases)
  {
    mnvgClearWithColor(ctx, Color(0, 0, 0, 0));
    nvgBeginPath(ctx);
    if (c.startWithMove) nvgMoveTo(ctx, 10, 50);
    nvgArc(ctx, 50, 50, 25, c.a0, c.a1, c.dir);
    nvgLineTo(ctx, 50, 50);
    nvgStrokeWidth(ctx, 2);
    nvgStroke(ctx);
    ExpectNear(Pixel(18, 50), c.atLineFromStart, 0, c.name);
    ExpectNear(Pixel(62, 50), c.atStartSpoke, 0, c.name);
    ExpectNear(Pixel(38, 50), c.atOppositeSpoke, 0, c.name);
  }
}

TEST_F(Canvas, ScissorIsReplacedSavedRestoredAndResetByTheFrame)
{
  auto paintAll = [&]
  {
    mnvgClearWithColor(ctx, Color(0, 0, 0, 0));
    FillRect(0, 0, kSize, kSize, Color(1, 1, 1));
  };
  nvgScissor(ctx, 0, 0, 50, 50);
  nvgSave(ctx);
  nvgScissor(ctx, 50, 50, 50, 50); // replaces, not intersects
  paintAll();
  ExpectNear(Pixel(75, 75), kWhite, 0, "inside the new scissor");
  ExpectNear(Pixel(25, 25), kClear, 0, "inside the replaced one only");
  nvgRestore(ctx);
  paintAll();
  ExpectNear(Pixel(25, 25), kWhite, 0, "restored scissor");
  ExpectNear(Pixel(75, 75), kClear, 0, "outside the restored scissor");
  nvgTranslate(ctx, 10, 10);
  nvgScissor(ctx, 0, 0, 20, 0); // zero height: nothing
  paintAll();
  ExpectNear(Pixel(15, 10), kClear, 0, "zero-height scissor");
  nvgBeginFrame(ctx, kSize, kSize, 1.f); // the frame resets it
  paintAll();
  ExpectNear(Pixel(90, 90), kWhite, 0, "after a new frame");
  nvgTranslate(ctx, 10, 10);
  nvgScissor(ctx, 0, 0, 20, 20); // under the transform: 10..30
  nvgResetTransform(ctx);
  paintAll();
  ExpectNear(Pixel(25, 25), kWhite, 0, "transformed scissor inside");
  ExpectNear(Pixel(5, 5), kClear, 0, "transformed scissor outside");
}

TEST_F(Canvas, GradientsRampBetweenTheirTwoColours)
{
  struct Case
  {
    const char* name;
    NVGpaint paint;
    int x, y;
    Rgba want;
  };
  const NVGcolor red = Color(1, 0, 0), blue = Color(0, 0, 1);
  const NVGpaint linear = nvgLinearGradient(ctx, 20, 0, 80, 0, red, blue);
  const NVGpaint radial = nvgRadialGradient(ctx, 50.5f, 50.5f, 10, 30, red, blue);
  // Probes sit at pixel centres (x + 0.5): the box's edge at 20.5 runs through pixel 20's centre.
  const NVGpaint box = nvgBoxGradient(ctx, 20.5f, 20.5f, 60, 60, 0, 20, red, blue);
  const Rgba mid{128, 0, 128, 255};
  const Case cases[] = {
      {"linear midpoint", linear, 50, 50, mid},
      {"linear padded before", linear, 5, 50, kRed},
      {"linear padded after", linear, 95, 50, kBlue},
      {"radial inside the inner radius", radial, 52, 50, kRed},
      {"radial midway between the radii", radial, 70, 50, mid},
      {"radial beyond the outer radius", radial, 90, 90, kBlue},
      {"box centre", box, 50, 50, kRed},
      {"box edge: half the feather", box, 20, 50, mid},
      {"box far outside", box, 2, 50, kBlue},
  };
  for (const Case& c : cases)
  {
    nvgBeginPath(ctx);
    nvgRect(ctx, 0, 0, kSize, kSize);
    nvgFillPaint(ctx, c.paint);
    nvgFill(ctx);
    ExpectNear(Pixel(c.x, c.y), c.want, 4, c.name);
  }
}

TEST_F(Canvas, ImagePatternStretchesClampsAndMultipliesAlpha)
{
  const unsigned char rgba[] = {255, 0, 0, 255, 0, 0, 255, 255}; // 2 x 1: red, blue
  const int img = nvgCreateImageRGBA(ctx, 2, 1, 0, rgba);
  ASSERT_NE(img, 0);
  int w = 0, h = 0;
  nvgImageSize(ctx, img, &w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  // Stretched over x 20.5..80.5: texel centres at 35.5 and 65.5, pixel 50's centre halfway; padded outside.
  nvgBeginPath(ctx);
  nvgRect(ctx, 0, 0, kSize, 50);
  nvgFillPaint(ctx, nvgImagePattern(ctx, 20.5f, 0, 60, 50, 0, img, 1.f));
  nvgFill(ctx);
  ExpectNear(Pixel(2, 10), kRed, 1, "clamped left edge");
  ExpectNear(Pixel(97, 10), kBlue, 1, "clamped right edge");
  ExpectNear(Pixel(50, 10), Rgba{128, 0, 128, 255}, 2, "bilinear between texels");
  nvgBeginPath(ctx);
  nvgRect(ctx, 0, 50, kSize, 50);
  nvgFillPaint(ctx, nvgImagePattern(ctx, 0, 50, 100, 50, 0, img, 0.5f));
  nvgFill(ctx);
  ExpectNear(Pixel(5, 75), Rgba{128, 0, 0, 128}, 1, "alpha multiplied");
  // A failed image (id 0) and a deleted one draw nothing, not a white box.
  nvgDeleteImage(ctx, img);
  mnvgClearWithColor(ctx, Color(0, 0, 0, 0));
  for (int id : {0, img})
  {
    nvgBeginPath(ctx);
    nvgRect(ctx, 0, 0, kSize, kSize);
    nvgFillPaint(ctx, nvgImagePattern(ctx, 0, 0, 10, 10, 0, id, 1.f));
    nvgFill(ctx);
    ExpectNear(Pixel(50, 50), kClear, 0, "image " + std::to_string(id));
  }
}

void AppendBytes(void* closure, void* data, int length)
{
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length);
}

TEST_F(Canvas, ImagesDecodeFromBytesAndFilesAndRefuseWhatDoesNotDecode)
{
  // A 3 x 2 PNG of half-transparent green (stored straight, as PNG does), and an 8 x 8 red JPEG.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 0, 1, 0, 128 / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<unsigned char> png, jpeg;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length)
      {
        AppendBytes(closure, const_cast<unsigned char*>(data), (int)length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(s);
  std::vector<unsigned char> red(8 * 8 * 3);
  for (size_t i = 0; i < red.size(); i += 3) red[i] = 255;
  ASSERT_NE(stbi_write_jpg_to_func(AppendBytes, &jpeg, 8, 8, 3, red.data(), 95), 0);
  testsupport::TempFolder dir;
  testsupport::WriteFile(dir / "knob.png", std::string(png.begin(), png.end()));

  struct Case
  {
    const char* name;
    int image;
    int w, h;
    Rgba pixel; // premultiplied read-back
    int tol;
  };
  const Case cases[] = {
      {"PNG from memory", nvgCreateImageMem(ctx, 0, png.data(), (int)png.size()), 3, 2, {0, 128, 0, 128}, 1},
      {"PNG from a file", nvgCreateImage(ctx, (dir / "knob.png").c_str(), 0), 3, 2, {0, 128, 0, 128}, 1},
      {"JPEG from memory", nvgCreateImageMem(ctx, 0, jpeg.data(), (int)jpeg.size()), 8, 8, {255, 0, 0, 255}, 8},
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(c.image, 0) << c.name;
    int w = 0, h = 0;
    nvgImageSize(ctx, c.image, &w, &h);
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
    unsigned char px[4];
    mnvgReadPixels(ctx, c.image, c.w - 1, c.h - 1, 1, 1, px);
    ExpectNear(Rgba{px[0], px[1], px[2], px[3]}, c.pixel, c.tol, c.name);
  }

  // What does not decode gives no image (0), so nothing is kept for it; sizes beyond the limits are refused.
  unsigned char junk[64];
  std::memset(junk, 0x5a, sizeof(junk));
  std::vector<unsigned char> cut(png.begin(), png.begin() + 20);
  EXPECT_EQ(nvgCreateImageMem(ctx, 0, junk, sizeof(junk)), 0);
  EXPECT_EQ(nvgCreateImageMem(ctx, 0, cut.data(), (int)cut.size()), 0);
  EXPECT_EQ(nvgCreateImage(ctx, (dir / "missing.png").c_str(), 0), 0);
  EXPECT_EQ(nvgCreateImageRGBA(ctx, 0, 5, 0, nullptr), 0);
  EXPECT_EQ(nvgCreateImageRGBA(ctx, 100000, 100000, 0, nullptr), 0);
}

TEST_F(Canvas, ReadBackIsPremultipliedRgbaTopDown)
{
  FillRect(0, 0, kSize, 10, Color(1, 0, 0, 0.5f));
  FillRect(0, 90, kSize, 10, Color(0, 0, 1, 1));
  ExpectNear(Pixel(5, 5), Rgba{128, 0, 0, 128}, 1, "half-transparent red, premultiplied");
  ExpectNear(Pixel(5, 95), kBlue, 0, "bottom row is last");
  const unsigned char straight[] = {255, 255, 0, 64};
  const int img = nvgCreateImageRGBA(ctx, 1, 1, 0, straight);
  unsigned char px[4];
  mnvgReadPixels(ctx, img, 0, 0, 1, 1, px);
  ExpectNear(Rgba{px[0], px[1], px[2], px[3]}, Rgba{64, 64, 0, 64}, 1, "straight RGBA input stored premultiplied");
}

TEST_F(Canvas, CompositeOperationsTouchOnlyPixelsUnderTheShape)
{
  // Destination: opaque red over x 0..50. Source: opaque blue over x 25..75, y 0..50.
  struct Case
  {
    const char* name;
    int op;       // composite operation, or -1 for a blend-function pair
    int sf, df;   // the pair
    Rgba overlap; // (40, 25)
    Rgba srcOnly; // (60, 25)
  };
  const Rgba magenta{255, 0, 255, 255};
  const Case cases[] = {
      {"source-over", NVG_SOURCE_OVER, 0, 0, kBlue, kBlue},
      {"source-in", NVG_SOURCE_IN, 0, 0, kBlue, kClear},
      {"source-out", NVG_SOURCE_OUT, 0, 0, kClear, kBlue},
      {"atop", NVG_ATOP, 0, 0, kBlue, kClear},
      {"destination-over", NVG_DESTINATION_OVER, 0, 0, kRed, kBlue},
      {"destination-in", NVG_DESTINATION_IN, 0, 0, kRed, kClear},
      {"destination-out", NVG_DESTINATION_OUT, 0, 0, kClear, kClear},
      {"destination-atop", NVG_DESTINATION_ATOP, 0, 0, kRed, kBlue},
      {"xor", NVG_XOR, 0, 0, kClear, kBlue},
      {"blend zero, zero clears", -1, NVG_ZERO, NVG_ZERO, kClear, kClear},
      {"blend source alpha, destination alpha adds", -1, NVG_SRC_ALPHA, NVG_DST_ALPHA, magenta, kBlue},
  };
  for (bool stroke : {false, true})
    for (const Case& c : cases)
    {
      const std::string name = std::string(c.name) + (stroke ? " (stroke)" : " (fill)");
      mnvgClearWithColor(ctx, Color(0, 0, 0, 0));
      FillRect(0, 0, 50, kSize, Color(1, 0, 0));
      if (c.op >= 0)
        nvgGlobalCompositeOperation(ctx, c.op);
      else
        nvgGlobalCompositeBlendFunc(ctx, c.sf, c.df);
      nvgBeginPath(ctx);
      if (stroke)
      {
        // A 50-wide vertical line covers the same box as the filled rectangle.
        nvgMoveTo(ctx, 50, 0);
        nvgLineTo(ctx, 50, 50);
        nvgStrokeWidth(ctx, 50);
        nvgStrokeColor(ctx, Color(0, 0, 1));
        nvgStroke(ctx);
      }
      else
      {
        nvgRect(ctx, 25, 0, 50, 50);
        nvgFillColor(ctx, Color(0, 0, 1));
        nvgFill(ctx);
      }
      nvgGlobalCompositeOperation(ctx, NVG_SOURCE_OVER);
      ExpectNear(Pixel(40, 25), c.overlap, 1, name + ": overlap");
      ExpectNear(Pixel(60, 25), c.srcOnly, 1, name + ": source only");
      ExpectNear(Pixel(10, 25), kRed, 0, name + ": destination beside the shape");
      ExpectNear(Pixel(40, 75), kRed, 0, name + ": destination below the shape");
      ExpectNear(Pixel(90, 75), kClear, 0, name + ": empty outside");
    }
}

TEST_F(Canvas, FramebuffersAreImagesAndTheViewIsTheNullBinding)
{
  cairo_surface_t* view = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
  NVGcontext* vctx = nvgCreateMTL(view, NVG_ANTIALIAS);
  MNVGframebuffer* layer = mnvgCreateFramebuffer(vctx, 20, 20, 0);
  ASSERT_NE(layer, nullptr);
  mnvgBindFramebuffer(vctx, layer);
  mnvgClearWithColor(vctx, Color(0, 0, 0, 0));
  nvgBeginFrame(vctx, 10, 10, 2.f); // 10 x 10 frame units on 20 x 20 pixels
  nvgBeginPath(vctx);
  nvgRect(vctx, 0, 0, 5, 10);
  nvgFillColor(vctx, Color(0, 1, 0));
  nvgFill(vctx);
  nvgEndFrame(vctx);
  // The layer, drawn into the view at (20, 0) through an image pattern.
  mnvgBindFramebuffer(vctx, nullptr);
  nvgBeginFrame(vctx, 40, 20, 1.f);
  nvgBeginPath(vctx);
  nvgRect(vctx, 20, 0, 20, 20);
  nvgFillPaint(vctx, nvgImagePattern(vctx, 20, 0, 20, 20, 0, layer->image, 1.f));
  nvgFill(vctx);
  nvgEndFrame(vctx);
  cairo_surface_flush(view);
  auto at = [&](int x, int y)
  {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(view) +
                                       y * cairo_image_surface_get_stride(view))[x];
  };
  EXPECT_EQ(at(25, 10), 0xff00ff00u) << "the layer's left half, drawn at pixel ratio 2";
  EXPECT_EQ(at(35, 10), 0u) << "the layer's right half";
  EXPECT_EQ(at(5, 10), 0u) << "outside the drawn layer";
  mnvgDeleteFramebuffer(layer);
  nvgDeleteMTL(vctx);
  cairo_surface_destroy(view);
}

TEST_F(Canvas, AViewSurfaceWithADeviceScaleIsDrawnInPixels)
{
  // The view's surface carries the screen scale for the window system; the frame's ratio still maps to pixels.
  cairo_surface_t* view = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
  cairo_surface_set_device_scale(view, 2.0, 2.0);
  NVGcontext* vctx = nvgCreateMTL(view, NVG_ANTIALIAS);
  nvgBeginFrame(vctx, 20, 10, 2.f);
  nvgBeginPath(vctx);
  nvgRect(vctx, 0, 0, 5, 10);                                                                  // pixels 0..10
  nvgFillPaint(vctx, nvgBoxGradient(vctx, 0, 0, 5, 10, 0, 1, Color(0, 0, 1), Color(0, 1, 0))); // rasterised
  nvgFill(vctx);
  nvgEndFrame(vctx);
  double sx = 0, sy = 0;
  cairo_surface_get_device_scale(view, &sx, &sy);
  EXPECT_EQ(sx, 2.0) << "the view's own scale is given back";
  auto at = [&](int x, int y)
  {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(view) +
                                       y * cairo_image_surface_get_stride(view))[x];
  };
  EXPECT_EQ(at(8, 15), 0xff0000ffu);
  EXPECT_EQ(at(12, 15), 0u);
  nvgDeleteMTL(vctx);
  cairo_surface_destroy(view);
}

TEST(ViewSurface, MadeDrawnReadAndWrittenHere)
{
  // Sizes out of range are refused; an empty surface is a surface.
  for (auto [w, h, made] : {std::tuple{-1, 10, false}, {10, 16385, false}, {0, 0, true}, {40, 20, true}})
  {
    void* s = mnvgCreateViewSurface(w, h);
    EXPECT_EQ(s != nullptr, made) << w << " x " << h;
    mnvgDeleteViewSurface(s);
  }
  void* view = mnvgCreateViewSurface(40, 20);
  NVGcontext* vctx = nvgCreateMTL(view, NVG_ANTIALIAS);
  nvgBeginFrame(vctx, 40, 20, 1.f);
  nvgBeginPath(vctx);
  nvgRect(vctx, 0, 0, 10, 20);
  nvgFillColor(vctx, Color(1, 0, 0, 0.5f));
  nvgFill(vctx);
  nvgEndFrame(vctx);
  // The context keeps its own reference: the surface outlives it, and it outlives the surface's owner.
  nvgDeleteMTL(vctx);
  const uint32_t red = mnvgViewSurfacePixel(view, 5, 10);
  EXPECT_EQ(red >> 24, 128u) << "half opaque";
  EXPECT_EQ((red >> 16) & 255, 128u) << "premultiplied red";
  EXPECT_EQ(red & 0xffff, 0u);
  for (auto [x, y] : {std::pair{15, 10}, {-1, 0}, {40, 0}, {0, 20}})
    EXPECT_EQ(mnvgViewSurfacePixel(view, x, y), 0u) << x << ", " << y << ": undrawn or outside";
  EXPECT_EQ(mnvgViewSurfacePixel(nullptr, 0, 0), 0u);

  testsupport::TempFolder folder;
  const std::string png = folder / "view.png";
  ASSERT_TRUE(mnvgWriteViewSurfacePNG(view, png.c_str()));
  cairo_surface_t* back = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(back), 40);
  EXPECT_EQ(cairo_image_surface_get_height(back), 20);
  const auto* row = cairo_image_surface_get_data(back) + 10 * cairo_image_surface_get_stride(back);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(row)[5], red) << "the file holds what was drawn";
  cairo_surface_destroy(back);
  EXPECT_FALSE(mnvgWriteViewSurfacePNG(view, (folder / "no/such/folder/view.png").c_str()));
  EXPECT_FALSE(mnvgWriteViewSurfacePNG(nullptr, png.c_str()));
  mnvgDeleteViewSurface(view);
}

// Text: DejaVu Sans at size 40, so one font unit is 40 / (1901 + 483) frame units.
class Text : public Canvas
{
protected:
  void SetUp() override
  {
    Canvas::SetUp();
    font = ReadFile(kFontPath);
    ASSERT_FALSE(font.empty()) << kFontPath;
    ASSERT_EQ(nvgCreateFontFaceMem(ctx, "sans", font.data(), (int)font.size(), 0, 0), 0);
    nvgFontFace(ctx, "sans");
    nvgFontSize(ctx, kTextSize);
    nvgFillColor(ctx, Color(0, 0, 0));
  }
  static constexpr float kTextSize = 40.f;
  static constexpr float k = kTextSize / (kAscender - kDescender);
  std::vector<unsigned char> font; // outlives the context
};

TEST_F(Text, EachAlignmentPlacesTheInkByTheFontsMetrics)
{
  struct Case
  {
    const char* name;
    int align;
    float dx;   // the run's start relative to the anchor x, in font units of advance
    float base; // the baseline relative to the anchor y, in font units
  };
  const Case cases[] = {
      {"left baseline", NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE, 0.f, 0.f},
      {"left top", NVG_ALIGN_LEFT | NVG_ALIGN_TOP, 0.f, kAscender},
      {"centre middle", NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE, -kHAdvance / 2.f, (kAscender + kDescender) / 2.f},
      {"right bottom", NVG_ALIGN_RIGHT | NVG_ALIGN_BOTTOM, -kHAdvance, kDescender},
  };
  const float ax = 50.f, ay = 50.f;
  for (const Case& c : cases)
  {
    mnvgClearWithColor(ctx, Color(0, 0, 0, 0));
    nvgTextAlign(ctx, c.align);
    const float next = nvgText(ctx, ax, ay, "H", nullptr);
    EXPECT_NEAR(next, ax + (c.dx + kHAdvance) * k, 0.01f) << c.name;
    const float left = ax + (c.dx + kHInkLeft) * k, right = ax + (c.dx + kHInkRight) * k;
    const float baseline = ay + c.base * k, top = baseline - kHInkTop * k;
    const auto box = InkBox();
    EXPECT_NEAR(box[0], left, 1.0) << c.name;
    EXPECT_NEAR(box[2], right, 1.0) << c.name;
    EXPECT_NEAR(box[1], top, 1.0) << c.name;
    EXPECT_NEAR(box[3], baseline, 1.0) << c.name;

    float b[4];
    const float adv = nvgTextBounds(ctx, ax, ay, "H", nullptr, b);
    EXPECT_NEAR(adv, kHAdvance * k, 0.01f) << c.name;
    EXPECT_NEAR(b[1], baseline - kAscender * k, 0.01f) << c.name << ": box from the ascender line";
    EXPECT_NEAR(b[3] - b[1], kTextSize, 0.01f) << c.name << ": one line height (no line gap)";
    EXPECT_NEAR(b[0], ax + c.dx * k, 0.01f) << c.name;
    EXPECT_NEAR(b[2], ax + (c.dx + kHAdvance) * k, 0.01f) << c.name;
  }
  float asc, desc, lineh;
  nvgTextMetrics(ctx, &asc, &desc, &lineh);
  EXPECT_NEAR(asc, kAscender * k, 1e-3);
  EXPECT_NEAR(desc, kDescender * k, 1e-3);
  EXPECT_NEAR(lineh, kTextSize, 1e-3);
}

TEST_F(Text, AnUnknownFaceDrawsNothingAndMeasuresZero)
{
  nvgFontFace(ctx, "no such face");
  EXPECT_EQ(nvgText(ctx, 10, 50, "Hello", nullptr), 10.f);
  float b[4] = {1, 2, 3, 4};
  EXPECT_EQ(nvgTextBounds(ctx, 10, 50, "Hello", nullptr, b), 0.f);
  EXPECT_EQ(b[2] - b[0], 0.f);
  float lineh = 1.f;
  nvgTextMetrics(ctx, nullptr, nullptr, &lineh);
  EXPECT_EQ(lineh, 0.f);
  NVGtextRow rows[2];
  EXPECT_EQ(nvgTextBreakLines(ctx, "a b", nullptr, 100, rows, 2), 0);
  EXPECT_EQ(InkBox()[0], -1);
}

TEST_F(Text, ScaledTextKeepsItsPlace)
{
  nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
  nvgFontSize(ctx, kTextSize / 2);
  nvgScale(ctx, 2, 2);
  nvgText(ctx, 5, 5, "H", nullptr);
  const auto box = InkBox();
  EXPECT_NEAR(box[0], 10 + kHInkLeft * k, 1.0);
  EXPECT_NEAR(box[3], 10 + kAscender * k, 1.0);
}

std::vector<std::string> Rows(NVGcontext* ctx, const std::string& text, float width)
{
  std::vector<std::string> out;
  const char* p = text.data();
  const char* end = p + text.size();
  NVGtextRow rows[3];
  // Callers loop, a few rows a call, until no row is left.
  for (int n; (n = nvgTextBreakLines(ctx, p, end, width, rows, 3)) > 0 && out.size() < 100;)
  {
    for (int i = 0; i < n; i++) out.emplace_back(rows[i].start, rows[i].end);
    p = rows[n - 1].next;
  }
  return out;
}

TEST_F(Text, BreakLinesAtWordsNewlinesAndInsideLongWords)
{
  // At this size one font unit is 0.01: a 12.55, b 13, c 11.26, d 13, x 12.12, space 6.51 (no kerning among these).
  nvgFontSize(ctx, 23.84f);
  struct Case
  {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"paragraph with a long word and CRLF",
       "aa bb\r\ncccccccccccccccc dd",
       60.f,
       {"aa bb", "ccccc", "ccccc", "ccccc", "c dd"}},
      {"words wrap, white space at row starts dropped", "aa   bb aa", 60.f, {"aa", "bb aa"}},
      {"blank line and trailing white space", "a\n\n  b  ", 100.f, {"a", "", "b"}},
      {"narrower than one character: one per row", "abc", 1.f, {"a", "b", "c"}},
      {"only white space: no row", "   ", 100.f, {}},
      {"bare CR ends a row", "a\rb", 100.f, {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(ctx, c.text, c.width), c.rows) << c.name;

  NVGtextRow row[1];
  ASSERT_EQ(nvgTextBreakLines(ctx, "aa bb", nullptr, 100.f, row, 1), 1);
  EXPECT_NEAR(row[0].width, 12.55f * 2 + 6.51f + 13.f * 2, 0.01f);
}

TEST_F(Text, FontsWithoutAnEmOrALineHeightAreRefused)
{
  // The hhea table of a copy, its ascender and descender zeroed: no height to size text by.
  std::vector<unsigned char> bad = font;
  const int numTables = bad[4] << 8 | bad[5];
  size_t hhea = 0;
  for (int i = 0; i < numTables; i++)
  {
    const unsigned char* rec = &bad[12 + 16 * i];
    if (std::memcmp(rec, "hhea", 4) == 0) hhea = (size_t)rec[8] << 24 | rec[9] << 16 | rec[10] << 8 | rec[11];
  }
  ASSERT_NE(hhea, 0u);
  std::memset(&bad[hhea + 4], 0, 4);
  EXPECT_EQ(nvgCreateFontFaceMem(ctx, "flat", bad.data(), (int)bad.size(), 0, 0), -1);
  unsigned char junk[100] = {0, 1, 0, 0};
  EXPECT_EQ(nvgCreateFontFaceMem(ctx, "junk", junk, sizeof(junk), 0, 0), -1);
  EXPECT_EQ(nvgCreateFontFaceMem(ctx, "face 1 of a single font", font.data(), (int)font.size(), 1, 0), -1);
}

const char* const kMonoFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

std::vector<unsigned> CodePoints(const std::string& utf8)
{
  std::vector<unsigned> out;
  for (size_t i = 0; i < utf8.size();)
  {
    const unsigned char c = utf8[i];
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len; k++) cp = cp << 6 | (utf8[i + k] & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool FaceHasAll(const std::string& path, int index, const std::vector<unsigned>& cps)
{
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  bool all = FT_New_Face(lib, path.c_str(), index, &face) == 0;
  for (unsigned cp : cps) all = all && FT_Get_Char_Index(face, cp) != 0;
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return all;
}

struct InstalledFace
{
  std::string path;
  int index;
};

// Every installed outline face that has all of the characters.
std::vector<InstalledFace> FacesWithAll(const std::vector<unsigned>& cps)
{
  std::vector<InstalledFace> out;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* charset = FcCharSetCreate();
  for (unsigned cp : cps) FcCharSetAddChar(charset, cp);
  FcPatternAddCharSet(pattern, FC_CHARSET, charset);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  if (FcFontSet* set = FcFontList(nullptr, pattern, objects))
  {
    for (int i = 0; i < set->nfont; i++)
    {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      if (FaceHasAll(reinterpret_cast<const char*>(file), index, cps))
        out.push_back({reinterpret_cast<const char*>(file), index});
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcCharSetDestroy(charset);
  FcPatternDestroy(pattern);
  return out;
}

// Text in scripts the chosen face lacks: DejaVu Sans and its mono face at size 20 with installed faces standing
// in, text set at (5, 40) on the baseline.
class TextFallback : public Canvas
{
protected:
  // Registers the face (its bytes kept for the context's life) and sets text in it.
  bool Use(const std::string& name, const std::string& path, int index = 0)
  {
    fonts.push_back(ReadFile(path.c_str()));
    std::vector<unsigned char>& bytes = fonts.back();
    if (bytes.empty() || nvgCreateFontFaceMem(ctx, name.c_str(), bytes.data(), (int)bytes.size(), index, 0) < 0)
      return false;
    nvgFontFace(ctx, name.c_str());
    nvgFontSize(ctx, 20.f);
    nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
    nvgFillColor(ctx, Color(0, 0, 0));
    return true;
  }

  float Advance(const std::string& text) { return nvgTextBounds(ctx, 5, 40, text.c_str(), nullptr, nullptr); }

  // The ink of the text drawn alone on a cleared frame.
  std::array<int, 4> Ink(const std::string& text)
  {
    mnvgClearWithColor(ctx, Color(0, 0, 0, 0));
    nvgText(ctx, 5, 40, text.c_str(), nullptr);
    return InkBox();
  }

  std::vector<std::vector<unsigned char>> fonts;
};

// Names in scripts the editor's faces do not have: each measures and draws as it does set in an installed face
// that has every one of its characters (at the same size and baseline), and what nvgText advances is what
// nvgTextBounds measured.
TEST_F(TextFallback, CharactersTheFaceLacksAreMeasuredAndDrawnWithAnInstalledFace)
{
  struct Case
  {
    const char* name;
    const char* primary;
    std::string text;
  };
  const Case cases[] = {
      {"Japanese", kFontPath, "\xE9\x9F\xB3\xE8\x89\xB2\xE3\x81\xAE\xE6\xA3\xAE"},    // 音色の森
      {"Chinese", kFontPath, "\xE9\x92\xA2\xE7\x90\xB4\xE5\xA3\xB0"},                 // 钢琴声
      {"Korean", kFontPath, "\xED\x94\xBC\xEC\x95\x84\xEB\x85\xB8"},                  // 피아노
      {"Hebrew in the mono face", kMonoFontPath, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}, // שלום
      {"emoji in the mono face", kMonoFontPath, "\xF0\x9F\x98\x80\xF0\x9F\x98\x8E"},  // 😀😎
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned> cps = CodePoints(c.text);
    ASSERT_FALSE(FaceHasAll(c.primary, 0, {cps[0]})) << "the chosen face lacks the script";
    const std::vector<InstalledFace> faces = FacesWithAll(cps);
    if (faces.empty())
    {
      std::printf("skipped %s: no installed face has these characters\n", c.name);
      continue;
    }
    ASSERT_TRUE(Use(std::string("primary ") + c.name, c.primary));
    const float advance = Advance(c.text);
    const std::array<int, 4> ink = Ink(c.text);
    EXPECT_NEAR(nvgText(ctx, 5, 40, c.text.c_str(), nullptr), 5 + advance, 1e-3) << "drawn as measured";
    ASSERT_GE(ink[0], 0) << "glyphs with ink";

    // The stand-in is one of the faces that have the characters: the same advances and the same ink.
    bool matched = false;
    for (const InstalledFace& f : faces)
    {
      if (!Use(f.path + "#" + std::to_string(f.index), f.path, f.index)) continue;
      const std::array<int, 4> alone = Ink(c.text);
      bool same = std::abs(Advance(c.text) - advance) < 0.01f;
      for (int i = 0; i < 4; i++) same = same && std::abs(alone[i] - ink[i]) <= 1;
      matched = matched || same;
    }
    EXPECT_TRUE(matched) << "measured " << advance << ", ink " << ink[0] << ".." << ink[2]
                         << ": no installed face with these characters sets them so";
  }
}

TEST_F(TextFallback, LatinNeighboursKeepTheirFaceAndRowsBreakByTheStandInsAdvances)
{
  const std::string forest = "\xE6\xA3\xAE"; // 森
  if (FacesWithAll(CodePoints(forest)).empty()) GTEST_SKIP() << "no installed face has CJK ideographs";
  ASSERT_TRUE(Use("sans", kFontPath));
  const float latin = Advance("Pad "), cjk = Advance(forest);
  ASSERT_GT(cjk, 0.f);
  EXPECT_NEAR(Advance("Pad " + forest), latin + cjk, 1e-3);

  // Three ideographs, a space, three more: at a width of four ideographs, the words go on two rows.
  const std::string word = forest + forest + forest;
  const std::string text = word + " " + word;
  NVGtextRow rows[3];
  ASSERT_EQ(nvgTextBreakLines(ctx, text.c_str(), nullptr, 4 * cjk, rows, 3), 2);
  EXPECT_EQ(std::string(rows[0].start, rows[0].end), word);
  EXPECT_EQ(std::string(rows[1].start, rows[1].end), word);
  EXPECT_NEAR(rows[0].width, 3 * cjk, 1e-3);
}

TEST_F(TextFallback, ACharacterNoFaceHasStaysABoxAndAnInvisibleMarkTakesNoRoom)
{
  ASSERT_TRUE(Use("sans", kFontPath));
  // A noncharacter: no font maps it; the face's own missing-glyph box is drawn in its place.
  const std::string none = "\xEF\xB7\x90";
  EXPECT_GT(Advance(none), 0.f);
  EXPECT_GE(Ink(none)[0], 0) << "a box";
  // The Arabic letter mark steers direction and shows nothing, in whatever face has it or none.
  EXPECT_NEAR(Advance("A\xD8\x9C"
                      "B"),
              Advance("AB"), 1e-3);
}

} // namespace
