// Tests of the vector drawing back end on a windowless surface: pixels of shapes, gradients, bitmaps, layers with
// their shadow and text probed against the geometry, the bitmap and font caches, and one golden frame.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/Drawing/NanoVGFonts.h"
#include "tests/support/TempFolder.h"

namespace igraphics_test
{
namespace
{

const IColor kRed(255, 255, 0, 0), kBlue(255, 0, 0, 255), kWhite(255, 255, 255, 255);
const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool Near(const IColor& a, const IColor& b, int tol)
{
  return std::abs(a.A - b.A) <= tol && std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol &&
         std::abs(a.B - b.B) <= tol;
}

std::string Str(const IColor& c)
{
  return std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}

// A w x h PNG: the left half red, the right half blue.
void WriteHalves(const std::string& path, int w, int h)
{
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, w / 2, h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, w / 2, 0, w - w / 2, h);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

struct BackEndTest : ::testing::Test
{
  RigDelegate delegate;
  IGraphicsSurface g{delegate, 100, 80};

  // One frame over the whole editor on a white ground.
  void Frame(const std::function<void()>& draw)
  {
    g.StartFrame();
    g.FillRect(kWhite, IRECT(0, 0, 100, 80));
    draw();
    g.FinishFrame();
  }
};

TEST_F(BackEndTest, StockShapesCoverTheirGeometry)
{
  struct Case
  {
    const char* what;
    std::function<void()> draw;
    std::vector<std::pair<int, int>> inside, outside; // pixels at scale 1, away from antialiased edges
  };
  const float px[] = {20, 80, 50}, py[] = {10, 10, 70};
  const Case cases[] = {
      {"rect", [&] { g.FillRect(kRed, IRECT(10, 10, 30, 40)); }, {{11, 11}, {28, 38}}, {{8, 20}, {32, 20}, {20, 42}}},
      {"circle", [&] { g.FillCircle(kRed, 50, 40, 20); }, {{50, 40}, {50, 22}, {68, 40}}, {{50, 18}, {34, 24}}},
      {"round rect",
       [&] { g.FillRoundRect(kRed, IRECT(10, 10, 90, 70), 15); },
       {{12, 40}, {50, 12}},
       {{11, 11}, {88, 68}}},
      {"triangle", [&] { g.FillTriangle(kRed, 20, 10, 80, 10, 50, 70); }, {{50, 12}, {50, 60}}, {{25, 40}, {75, 40}}},
      {"convex polygon", [&] { g.FillConvexPolygon(kRed, px, py, 3); }, {{50, 30}}, {{21, 60}}},
      {"pie slice", [&] { g.FillArc(kRed, 50, 40, 30, 0, 90); }, {{60, 30}}, {{40, 30}, {60, 50}}},
      {"ellipse", [&] { g.FillEllipse(kRed, IRECT(10, 30, 90, 50)); }, {{15, 40}, {50, 32}}, {{50, 28}, {12, 32}}},
      {"thick line", [&] { g.DrawLine(kRed, 10, 40, 90, 40, nullptr, 6); }, {{11, 38}, {89, 42}}, {{50, 35}, {95, 40}}},
      {"rect outline",
       [&] { g.DrawRect(kRed, IRECT(10, 10, 90, 70), nullptr, 4); },
       {{10, 40}, {50, 70}},
       {{50, 40}, {14, 40}}},
      {"arc stroke",
       [&] { g.DrawArc(kRed, 50, 40, 30, 90, 180, nullptr, 4); },
       {{71, 61}, {79, 46}},
       {{20, 40}, {29, 19}}},
  };
  for (const Case& c : cases)
  {
    Frame(c.draw);
    for (auto [x, y] : c.inside)
      EXPECT_TRUE(Near(g.Pixel(x, y), kRed, 2)) << c.what << " inside " << x << "," << y << ": " << Str(g.Pixel(x, y));
    for (auto [x, y] : c.outside) EXPECT_TRUE(Near(g.Pixel(x, y), kWhite, 2)) << c.what << " outside " << x << "," << y;
  }
}

TEST_F(BackEndTest, EvenOddLeavesAHoleAndPreserveKeepsThePathForAStroke)
{
  Frame(
      [&]
      {
        g.PathRect(IRECT(10, 10, 90, 70));
        g.PathRect(IRECT(30, 30, 70, 50));
        IFillOptions fill;
        fill.fillRule = EFillMode::EvenOdd;
        fill.preserve = true;
        g.PathFill(kRed, fill);
        g.PathStroke(kBlue, 4);
      });
  EXPECT_TRUE(Near(g.Pixel(20, 20), kRed, 2));
  EXPECT_TRUE(Near(g.Pixel(50, 40), kWhite, 2)); // the hole
  EXPECT_TRUE(Near(g.Pixel(10, 40), kBlue, 2));  // the stroke on the kept path
  EXPECT_TRUE(Near(g.Pixel(30, 40), kBlue, 2));
}

// Gradients run from the first to the last stop along the pattern's inverted transform.
TEST_F(BackEndTest, GradientsBlendsAndSingularPatterns)
{
  IPattern linear;
  linear.kind = EPatternKind::LinearGradient;
  linear.stopCount = 3;
  linear.stops[0] = {kRed, 0.0f};
  linear.stops[1] = {IColor(255, 0, 255, 0), 0.5f}; // has no effect
  linear.stops[2] = {kBlue, 1.0f};
  linear.transform = IMatrix(1, 0, 0, 1.0 / 80.0, 0, 0); // y 0..80 -> 0..1

  Frame(
      [&]
      {
        g.PathRect(IRECT(0, 0, 100, 80));
        g.PathFill(linear);
      });
  EXPECT_TRUE(Near(g.Pixel(50, 0), kRed, 6)) << Str(g.Pixel(50, 0));
  EXPECT_TRUE(Near(g.Pixel(50, 79), kBlue, 6)) << Str(g.Pixel(50, 79));
  EXPECT_TRUE(Near(g.Pixel(50, 40), IColor(255, 127, 0, 128), 6)) << Str(g.Pixel(50, 40));

  // A weight of 0.25 on both gradient colours: a quarter of red over white at the top.
  const IBlend quarter(EBlend::SourceOver, 0.25f);
  Frame(
      [&]
      {
        g.PathRect(IRECT(0, 0, 100, 80));
        g.PathFill(linear, IFillOptions(), &quarter);
      });
  EXPECT_TRUE(Near(g.Pixel(50, 0), IColor(255, 255, 191, 191), 6)) << Str(g.Pixel(50, 0));

  IPattern radial = linear;
  radial.kind = EPatternKind::RadialGradient;
  radial.transform = IMatrix(1.0 / 30.0, 0, 0, 1.0 / 30.0, -50.0 / 30.0, -40.0 / 30.0); // centre (50, 40), r 30
  Frame(
      [&]
      {
        g.PathRect(IRECT(0, 0, 100, 80));
        g.PathFill(radial);
      });
  EXPECT_TRUE(Near(g.Pixel(50, 40), kRed, 6)) << Str(g.Pixel(50, 40));
  EXPECT_TRUE(Near(g.Pixel(95, 40), kBlue, 6)) << Str(g.Pixel(95, 40));

  // A pattern transform that cannot be inverted paints nothing, filled or stroked.
  IPattern flat = linear;
  flat.transform = IMatrix(1, 0, 0, 0, 0, 0);
  Frame(
      [&]
      {
        g.PathRect(IRECT(0, 0, 100, 80));
        g.PathFill(flat);
        g.PathRect(IRECT(10, 10, 90, 70));
        g.PathStroke(flat, 6);
      });
  EXPECT_TRUE(Near(g.Pixel(50, 40), kWhite, 0));
  EXPECT_TRUE(Near(g.Pixel(10, 40), kWhite, 0));
}

TEST_F(BackEndTest, DottedLinesAndRectangles)
{
  // Length 3 dash lengths: one dash over the first third; 1.4 dash lengths: none; a dash of 0 or less: none.
  Frame([&] { g.DrawDottedLine(kRed, 10, 20, 70, 20, nullptr, 4, 20); });
  EXPECT_TRUE(Near(g.Pixel(20, 20), kRed, 2));
  EXPECT_TRUE(Near(g.Pixel(40, 20), kWhite, 2));
  EXPECT_TRUE(Near(g.Pixel(60, 20), kWhite, 2));
  Frame(
      [&]
      {
        g.DrawDottedLine(kRed, 10, 20, 38, 20, nullptr, 4, 20);
        g.DrawDottedLine(kRed, 10, 40, 90, 40, nullptr, 4, 0);
        g.DrawDottedLine(kRed, 10, 50, 90, 50, nullptr, 4, -3);
        g.DrawDottedRect(kRed, IRECT(10, 60, 90, 70), nullptr, 2, 0);
      });
  for (int x = 10; x < 90; x += 4)
    for (int y : {20, 40, 50, 60, 70}) ASSERT_TRUE(Near(g.Pixel(x, y), kWhite, 0)) << x << "," << y;
  // A dotted rectangle alternates dash and gap along each side.
  Frame([&] { g.DrawDottedRect(kRed, IRECT(10, 10, 90, 70), nullptr, 2, 10); });
  EXPECT_TRUE(Near(g.Pixel(15, 10), kRed, 2));
  EXPECT_TRUE(Near(g.Pixel(25, 10), kWhite, 2));
  EXPECT_TRUE(Near(g.Pixel(10, 65), kRed, 2)); // the left side runs upwards from the bottom
  EXPECT_TRUE(Near(g.Pixel(10, 55), kWhite, 2));
  EXPECT_EQ(g.GetPoint(15, 10), COLOR_BLACK);
}

TEST_F(BackEndTest, FastDropShadowDarkensBelowAndRightOfTheBox)
{
  Frame([&] { g.DrawFastDropShadow(IRECT(20, 20, 60, 50), IRECT(0, 0, 100, 80), 5, 0, 4); });
  const IColor centre = g.Pixel(45, 40);
  EXPECT_TRUE(Near(centre, IColor(255, 127, 127, 127), 6)) << Str(centre); // half-black over white
  EXPECT_TRUE(Near(g.Pixel(90, 75), kWhite, 2));
  EXPECT_TRUE(Near(g.Pixel(5, 5), kWhite, 2));
}

// A 20 x 10 pixel image: at scale 1 it covers 20 x 10 points, at scale 2 10 x 5 points with all pixels showing.
TEST_F(BackEndTest, BitmapsDrawAtTheirSourceScale)
{
  testsupport::TempFolder folder;
  const std::string path = folder / "halves.png";
  WriteHalves(path, 20, 10);
  for (int scale : {1, 2})
  {
    std::unique_ptr<APIBitmap> image(g.LoadAPIBitmap(path.c_str(), scale, EResourceLocation::AbsolutePath, "png"));
    ASSERT_NE(image->GetImage(), 0);
    const IBitmap bitmap(image.get(), 1, false, "halves.png");
    EXPECT_EQ(bitmap.W(), 20 / scale);
    EXPECT_EQ(bitmap.H(), 10 / scale);
    Frame([&] { g.DrawBitmap(bitmap, IRECT(10, 10, 10.0f + bitmap.W(), 10.0f + bitmap.H()), 0, 0, nullptr); });
    const int w = 20 / scale, h = 10 / scale;
    EXPECT_TRUE(Near(g.Pixel(10, 10), kRed, 4)) << scale;
    EXPECT_TRUE(Near(g.Pixel(10 + w / 2 - 1, 10 + h - 1), kRed, 4)) << scale;
    EXPECT_TRUE(Near(g.Pixel(10 + w / 2, 10), kBlue, 4)) << scale << " " << Str(g.Pixel(10 + w / 2, 10));
    EXPECT_TRUE(Near(g.Pixel(10 + w - 1, 10 + h - 1), kBlue, 4)) << scale;
    EXPECT_TRUE(Near(g.Pixel(10 + w, 10), kWhite, 0)) << scale;
    EXPECT_TRUE(Near(g.Pixel(10, 10 + h), kWhite, 0)) << scale;
  }
}

TEST_F(BackEndTest, BitmapCacheKeepsOneEntryPerImageAndNoneForFailures)
{
  testsupport::TempFolder folder;
  const std::string resources = folder / "Resources";
  WriteHalves(resources + "/bg.png", 20, 10);
  {
    std::ofstream bad(resources + "/bad.png", std::ios::binary);
    bad << "not an image";
  }
  SetResourceFolder(resources);
  g.Open(2.0f); // a screen of scale 2 with only a scale-1 file
  const IBitmap first = g.LoadBitmap("bg.png");
  const IBitmap second = g.LoadBitmap("bg.png");
  ASSERT_TRUE(first.IsValid());
  EXPECT_EQ(first.GetAPIBitmap(), second.GetAPIBitmap());
  EXPECT_EQ(first.GetScale(), 1.0f);
  EXPECT_EQ(g.CachedBitmapCount(), 1);
  EXPECT_FALSE(g.LoadBitmap("bad.png").IsValid());
  EXPECT_FALSE(g.LoadBitmap("missing.png").IsValid());
  EXPECT_FALSE(g.LoadBitmap("bad", "junk", 4).IsValid());
  EXPECT_EQ(g.CachedBitmapCount(), 1);
  std::ifstream in(resources + "/bg.png", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  const IBitmap memory = g.LoadBitmap("mem.png", bytes.data(), int(bytes.size()));
  EXPECT_TRUE(memory.IsValid());
  EXPECT_EQ(g.LoadBitmap("mem.png", bytes.data(), int(bytes.size())).GetAPIBitmap(), memory.GetAPIBitmap());
  EXPECT_EQ(g.CachedBitmapCount(), 2);
  SetResourceFolder("");

  struct Ext
  {
    const char* ext;
    bool ok;
  };
  for (const Ext& e : {Ext{"png", true}, Ext{"PNG", true}, Ext{"jpeg", true}, Ext{"jpg", true}, Ext{"gif", false},
                       Ext{"", false}, Ext{"xpngx", true}})
    EXPECT_EQ(g.BitmapExtSupported(e.ext), e.ok) << e.ext;
}

// A red square in a layer, its shadow offset by (6, 6): the square stays on top, the shadow shows beyond it.
TEST_F(BackEndTest, LayerWithDropShadow)
{
  for (bool foreground : {true, false})
  {
    g.StartFrame();
    g.FillRect(kWhite, IRECT(0, 0, 100, 80));
    g.StartLayer(nullptr, IRECT(10, 10, 70, 70));
    g.FillRect(kRed, IRECT(20, 20, 50, 50));
    ILayerPtr layer = g.EndLayer();
    IShadow shadow;
    shadow.pattern = COLOR_BLACK;
    shadow.xOffset = shadow.yOffset = 6;
    shadow.blurSize = 1;
    shadow.drawForeground = foreground;
    g.ApplyLayerDropShadow(layer, shadow);
    g.DrawLayer(layer);
    g.FinishFrame();
    EXPECT_TRUE(Near(g.Pixel(54, 54), COLOR_BLACK, 40)) << foreground << " " << Str(g.Pixel(54, 54));
    EXPECT_TRUE(Near(g.Pixel(15, 15), kWhite, 2)) << foreground;
    EXPECT_TRUE(Near(g.Pixel(65, 65), kWhite, 2)) << foreground;
    if (foreground)
      EXPECT_TRUE(Near(g.Pixel(35, 35), kRed, 2)) << Str(g.Pixel(35, 35));
    else
      EXPECT_TRUE(Near(g.Pixel(35, 35), COLOR_BLACK, 40)) << Str(g.Pixel(35, 35)); // the content was wiped
  }
}

// The ink box of the dark pixels of the frame.
IRECT InkBox(const IGraphicsSurface& g, int w, int h)
{
  IRECT box(1e9f, 1e9f, -1e9f, -1e9f);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (g.Pixel(x, y).R < 128)
        box = IRECT(std::min(box.L, float(x)), std::min(box.T, float(y)), std::max(box.R, x + 1.0f),
                    std::max(box.B, y + 1.0f));
  return box;
}

TEST_F(BackEndTest, TextSitsWhereItsAlignmentPutsIt)
{
  ASSERT_TRUE(g.LoadFont("Sans", kFontFile));
  const IRECT r(10, 10, 90, 70);
  IText text(16, COLOR_BLACK, "Sans");
  IRECT measured = r;
  text.align = ETextAlignH::Left;
  text.valign = ETextAlignV::Top;
  const float width = g.MeasureText(text, "HH", measured);
  ASSERT_GT(width, 15.0f);
  const float tol = 3.0f;
  for (ETextAlignH h : {ETextAlignH::Left, ETextAlignH::Centre, ETextAlignH::Right})
    for (ETextAlignV v : {ETextAlignV::Top, ETextAlignV::Middle, ETextAlignV::Bottom})
    {
      text.align = h;
      text.valign = v;
      Frame([&] { g.DrawText(text, "HH", r); });
      const IRECT ink = InkBox(g, 100, 80);
      const float cx = h == ETextAlignH::Left ? r.L + width / 2 : h == ETextAlignH::Right ? r.R - width / 2 : r.MW();
      EXPECT_NEAR(ink.MW(), cx, tol) << int(h) << int(v);
      // Capitals: from the cap height down to the baseline, inside the line's ascender-to-descender box.
      if (v == ETextAlignV::Top)
      {
        EXPECT_TRUE(ink.T >= r.T && ink.T < r.T + 6) << ink.T;
      }
      else if (v == ETextAlignV::Bottom)
      {
        EXPECT_TRUE(ink.B <= r.B && ink.B > r.B - 7) << ink.B;
      }
      else
      {
        EXPECT_NEAR(ink.MH(), r.MH(), 3.0f);
      }
    }
  // An unknown face draws nothing and measures nothing.
  IText unknown(16, COLOR_BLACK, "NoSuchFace");
  Frame([&] { g.DrawText(unknown, "HH", r); });
  EXPECT_EQ(InkBox(g, 100, 80).R, -1e9f);
}

// A collection ("ttcf" 1.0) of whole font files, each face's table offsets moved to where its tables now lie.
std::string Collection(const std::vector<std::string>& fonts)
{
  const auto put32 = [](std::string& b, size_t at, uint32_t v)
  {
    for (int i = 0; i < 4; i++) b[at + i] = char((v >> (24 - 8 * i)) & 0xff);
  };
  const auto get = [](const std::string& b, size_t at, int n)
  {
    uint32_t v = 0;
    for (int i = 0; i < n; i++) v = v << 8 | uint8_t(b[at + i]);
    return v;
  };
  std::string out(12 + 4 * fonts.size(), '\0');
  out.replace(0, 4, "ttcf");
  put32(out, 4, 0x00010000);
  put32(out, 8, uint32_t(fonts.size()));
  for (size_t i = 0; i < fonts.size(); i++)
  {
    const uint32_t base = uint32_t(out.size());
    put32(out, 12 + 4 * i, base);
    std::string face = fonts[i];
    for (uint32_t t = 0, n = get(face, 4, 2); t < n; t++)
      put32(face, 12 + 16 * t + 8, get(face, 12 + 16 * t + 8, 4) + base);
    out += face;
    out.resize((out.size() + 3) & ~size_t(3), '\0');
  }
  return out;
}

// The bold face of a regular-and-bold collection, chosen by its style, is drawn as the bold file itself draws.
TEST_F(BackEndTest, AFaceOfACollectionIsDrawnWithItsOwnIndex)
{
  const char* boldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  const std::string ttc = Collection({testsupport::ReadFile(kFontFile), testsupport::ReadFile(boldFile)});
  const std::vector<uint8_t> bytes(ttc.begin(), ttc.end());
  ASSERT_TRUE(g.LoadFont("Regular", kFontFile));
  ASSERT_TRUE(g.LoadFont("BoldFile", boldFile));
  ASSERT_TRUE(g.LoadAPIFont("Collected", std::make_unique<FileFont>(false, bytes, std::string(), "Bold")));
  const auto inkWidth = [&](const char* face)
  {
    Frame([&] { g.DrawText(IText(16, COLOR_BLACK, face), "WWW", IRECT(0, 0, 100, 80)); });
    return InkBox(g, 100, 80).W();
  };
  const float regular = inkWidth("Regular"), bold = inkWidth("BoldFile");
  ASSERT_GT(bold, regular + 2.0f);
  EXPECT_NEAR(inkWidth("Collected"), bold, 0.5f);
}

// Rows are middle-aligned on y - N/2 line heights, y - (N/2 - 1) ...: three rows of line height 12 sit at y - 18,
// y - 6 and y + 6, so the block's middle is half a line above the bounds' middle.
TEST_F(BackEndTest, MultiLineTextRowsStackFromHalfTheBlockAbove)
{
  ASSERT_TRUE(g.LoadFont("Sans", kFontFile));
  IText text(12, COLOR_BLACK, "Sans", ETextAlignH::Centre, ETextAlignV::Middle);
  Frame([&] { g.DrawMultiLineText(text, "HH HH HH", IRECT(35, 0, 65, 80)); }); // one word per row
  const IRECT ink = InkBox(g, 100, 80);
  EXPECT_NEAR(ink.MH(), 40.0f - 6.0f, 2.0f);
  EXPECT_GT(ink.H(), 24.0f); // three rows
}

TEST(NanoVGFontCache, OneEntryPerFontAcrossGraphicsObjects)
{
  RigDelegate delegate;
  auto a = std::make_unique<IGraphicsSurface>(delegate, 50, 50);
  const int before = nanovg_fonts::CachedFontCount();
  ASSERT_TRUE(a->LoadFont("CacheSans", kFontFile));
  ASSERT_TRUE(a->LoadFont("CacheSans", kFontFile));
  EXPECT_EQ(nanovg_fonts::CachedFontCount(), before + 1);
  auto b = std::make_unique<IGraphicsSurface>(delegate, 50, 50);
  // Registered from the cache: no bytes needed.
  EXPECT_TRUE(nanovg_fonts::RegisterFont(static_cast<NVGcontext*>(b->GetDrawContext()), "CacheSans", nullptr));
  EXPECT_FALSE(a->LoadFont("Junk", "junk", 4));
  EXPECT_EQ(nanovg_fonts::CachedFontCount(), before + 1);
  a.reset();
  b.reset();
  EXPECT_EQ(nanovg_fonts::CachedFontCount(), 0); // the last back end gone
}

} // namespace
} // namespace igraphics_test
