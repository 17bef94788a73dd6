// SVG images: loading through the shared cache (missing and malformed files give the empty image), and drawing
// probed by pixels on an image surface: placement and scale, holes, paint replacement, opacity and gradients,
// rotation, and the SVG control's layer.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/ISVGControl.h"
#include "tests/support/TempFolder.h"

namespace igraphics_test
{
namespace
{

// IColor takes alpha first, so these three are fully opaque.
const IColor kRed(255, 255, 0, 0), kBlue(255, 0, 0, 255), kGreen(255, 0, 255, 0);

// The tolerance is inclusive and applies to each channel by itself, alpha included, so
// anti-aliasing and blend rounding do not fail a probe.
bool Near(const IColor& a, const IColor& b, int tol)
{
  return std::abs(a.A - b.A) <= tol && std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol &&
         std::abs(a.B - b.B) <= tol;
}

std::string Str(const IColor& c)
{
  return std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}

// The size text goes into the root tag as it stands, so it has to be complete attributes such as
// width and height.
std::string Svg(const std::string& size, const std::string& body)
{
  return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">" + body + "</svg>";
}

// 100 x 50: a red rectangle over (10, 10)-(40, 30) and a blue circle of radius 15 about (75, 25).
const std::string kShapes = Svg("width=\"100\" height=\"50\"", "<rect x=\"10\" y=\"10\" width=\"30\" height=\"20\" "
                                                               "fill=\"#ff0000\"/><circle cx=\"75\" cy=\"25\" "
                                                               "r=\"15\" fill=\"#0000ff\"/>");

// A pixel of the surface and the colour it should have once the frame is finished.
struct Probe
{
  int x, y;
  IColor expected;
};

// The surface is built from a reference to the delegate, so the delegate has to be declared first.
// Each test gets a new surface and folder, but the SVG cache is reached through a static call and
// is shared by the tests in one process.
struct SVGTest : ::testing::Test
{
  testsupport::TempFolder folder;
  RigDelegate delegate;
  IGraphicsSurface g{delegate, 200, 200};

  std::string Write(const std::string& name, const std::string& text)
  {
    const std::string path = folder / name;
    testsupport::WriteFile(path, text);
    return path;
  }

  // The white fill gives each frame a known start: untouched pixels read COLOR_WHITE, translucent
  // paint blends over 255, and nothing from the previous case shows through.
  void Frame(const std::function<void()>& draw)
  {
    g.StartFrame();
    g.FillRect(COLOR_WHITE, IRECT(0, 0, 200, 200));
    draw();
    g.FinishFrame();
  }

  // Channels may differ by 3. EXPECT is used rather than ASSERT, so one run reports every failing
  // probe with the colour that was found.
  void ExpectPixels(const char* what, const std::vector<Probe>& probes)
  {
    for (const Probe& p : probes)
      EXPECT_TRUE(Near(g.Pixel(p.x, p.y), p.expected, 3))
          << what << " at " << p.x << "," << p.y << ": " << Str(g.Pixel(p.x, p.y));
  }
};

TEST_F(SVGTest, AFileIsLoadedOnceAndDrawnFittedAtTheTopLeft)
{
  const std::string path = Write("shapes.svg", kShapes);
  // Earlier tests may have left images in the shared cache, so the count is compared with its
  // value before the load and not with zero.
  const int cached = IGraphics::GetSVGCache().Size();
  const ISVG svg = g.LoadSVG(path.c_str());
  ASSERT_TRUE(svg.IsValid());
  EXPECT_EQ(svg.W(), 100.0f);
  EXPECT_EQ(svg.H(), 50.0f);
  // The same image pointer shows that the second load came from the cache and did not parse the
  // file again.
  EXPECT_EQ(g.LoadSVG(path.c_str()).mImage, svg.mImage);
  EXPECT_EQ(IGraphics::GetSVGCache().Size(), cached + 1);

  struct Case
  {
    const char* what;
    IRECT bounds;
    std::vector<Probe> probes;
  };
  // The image is fitted by the smaller ratio. The first case gives min(100 / 100, 100 / 50) = 1,
  // so the rectangle covers (20, 20)-(50, 40), and (18, 18) and (51, 35) fall just outside it. The
  // second gives min(200 / 100, 200 / 50) = 2, so (150, 78) is 28 from the circle's centre, inside
  // radius 30, and (150, 82) is 32 away.
  const Case cases[] = {
      // Scale 1 at (10, 10): the image covers (10, 10)-(110, 60).
      {"scale 1",
       IRECT(10, 10, 110, 110),
       {{21, 21, kRed}, {49, 39, kRed}, {85, 35, kBlue}, {18, 18, COLOR_WHITE}, {51, 35, COLOR_WHITE}}},
      // Scale 2 (the width limits): rectangle (20, 20)-(80, 60), circle radius 30 about (150, 50); the spare
      // height below stays empty.
      {"scale 2",
       IRECT(0, 0, 200, 200),
       {{21, 21, kRed},
        {78, 58, kRed},
        {150, 50, kBlue},
        {150, 78, kBlue},
        {150, 82, COLOR_WHITE},
        {82, 40, COLOR_WHITE},
        {100, 150, COLOR_WHITE}}},
  };
  for (const Case& c : cases)
  {
    Frame([&] { g.DrawSVG(svg, c.bounds); });
    ExpectPixels(c.what, c.probes);
  }

  // Turned half round about (100, 100) in a 200 x 100 box: the rectangle lands at (120, 100)-(180, 140), the
  // circle about (50, 100).
  Frame([&] { g.DrawRotatedSVG(svg, 100, 100, 200, 100, 180); });
  // White at (50, 50) fits the turned circle, whose centre is 50 points away while its radius is
  // 30.
  ExpectPixels("rotated", {{150, 120, kRed}, {50, 100, kBlue}, {50, 50, COLOR_WHITE}, {150, 60, COLOR_WHITE}});
}

TEST_F(SVGTest, MissingMalformedAndEmptyImagesGiveNothing)
{
  // Taken before the failing loads, to show below that a failure leaves no entry behind.
  const int cached = IGraphics::GetSVGCache().Size();
  const std::string malformed = Write("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
  const std::string notSvg = Write("text.svg", "just words");
  // Well-formed SVG with a body but no extent, which separates "read" from "drawable".
  const std::string zero = Write("zero.svg", Svg("width=\"0\" height=\"0\"", "<rect width=\"10\" height=\"10\"/>"));
  for (const std::string& path : {folder / "absent.svg", malformed, notSvg})
  {
    const ISVG svg = g.LoadSVG(path.c_str());
    EXPECT_FALSE(svg) << path;
    EXPECT_FALSE(svg.IsValid()) << path;
  }
  EXPECT_FALSE(g.LoadSVG(nullptr));
  EXPECT_FALSE(g.LoadSVG("in memory", nullptr, 0));
  // Compared before the zero-size file is loaded, so the count covers just the five failed loads:
  // three paths, the null path and the null text.
  EXPECT_EQ(IGraphics::GetSVGCache().Size(), cached);

  // A zero-size image is read but draws nothing, at any bounds; so does the empty image.
  const ISVG empty = g.LoadSVG(zero.c_str());
  // The two tests of an ISVG differ here: conversion to bool says that an image was read, while
  // IsValid also wants it to have a size. Drawing code that needs dimensions should ask IsValid.
  EXPECT_TRUE(empty);
  EXPECT_FALSE(empty.IsValid());
  Frame(
      [&]
      {
        g.DrawSVG(empty, IRECT(0, 0, 200, 200));
        g.DrawSVG(ISVG(), IRECT(0, 0, 200, 200));
        g.DrawRotatedSVG(empty, 100, 100, 50, 50, 30);
      });
  ExpectPixels("nothing", {{5, 5, COLOR_WHITE}, {100, 100, COLOR_WHITE}});
}

TEST_F(SVGTest, TextInMemoryStopsAtItsSizeAndIsCachedByName)
{
  // The extra bytes would follow the closing tag. The load passes the length of kShapes alone, so
  // they must stay unread.
  const std::string text = kShapes + "trailing bytes that are not SVG";
  const ISVG svg = g.LoadSVG("shapes in memory", text.data(), static_cast<int>(kShapes.size()));
  ASSERT_TRUE(svg.IsValid());
  // The text is junk this time, so getting the first image back shows that the name is looked up
  // before the text is considered.
  EXPECT_EQ(g.LoadSVG("shapes in memory", "not read again", 0).mImage, svg.mImage);
}

// Both squares of the first path run in the same direction, so the hole has to come from one lying
// inside the other, not from opposite winding. At scale 2 the ring lies between (20, 20)-(180,
// 180) and (60, 60)-(140, 140), which puts (40, 40) in the ring and (100, 100) in the hole.
TEST_F(SVGTest, InnerPathsBecomeHolesAndPaintsFollowTheShape)
{
  // Red to blue from left to right across the filled shape. The first stop is mostly transparent,
  // which must not show when the gradient is drawn.
  const std::string grad = "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"><stop offset=\"0\" "
                           "stop-color=\"#ff0000\" stop-opacity=\"0.2\"/><stop offset=\"1\" stop-color=\"#0000ff\"/>"
                           "</linearGradient></defs>";
  struct Case
  {
    const char* what;
    std::string body;
    // Null keeps the image's own paints; otherwise this colour replaces them.
    const IColor* fill;
    std::vector<Probe> probes;
  };
  // Images of 100 x 100 drawn at scale 2.
  const Case cases[] = {
      {"a square inside a square is a hole",
       "<path d=\"M10 10 H90 V90 H10 Z M30 30 H70 V70 H30 Z\" fill=\"red\"/>",
       nullptr,
       {{40, 40, kRed}, {160, 160, kRed}, {100, 100, COLOR_WHITE}, {190, 190, COLOR_WHITE}}},
      {"squares side by side are both solid",
       "<path d=\"M10 10 H45 V90 H10 Z M55 10 H90 V90 H55 Z\" fill=\"red\"/>",
       nullptr,
       {{50, 100, kRed}, {150, 100, kRed}, {100, 100, COLOR_WHITE}}},
      {"a given fill replaces a gradient",
       grad + "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"url(#g)\"/>",
       &kGreen,
       {{4, 100, kGreen}, {196, 100, kGreen}}},
      // Opacity 0.5 gives alpha 128 over white; a gradient is drawn opaque whatever the opacities.
      {"opacity on a colour",
       "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"red\" opacity=\"0.5\"/>",
       nullptr,
       {{100, 100, IColor(255, 255, 127, 127)}}},
      {"gradients stay opaque",
       grad + "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"url(#g)\" opacity=\"0.5\"/>",
       nullptr,
       {{1, 100, IColor(255, 253, 0, 2)}, {199, 100, IColor(255, 2, 0, 253)}}},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    // Images from memory are cached by name, so a repeated name would bring back the previous
    // case's image.
    const std::string name = Numbered("paint", n++);
    // With size 0 the whole null-terminated string is read. The temporary string lives until the
    // call returns.
    const ISVG svg = g.LoadSVG(name.c_str(), Svg("width=\"100\" height=\"100\"", c.body).c_str(), 0);
    ASSERT_TRUE(svg.IsValid()) << c.what;
    Frame([&] { g.DrawSVG(svg, IRECT(0, 0, 200, 200), nullptr, nullptr, c.fill); });
    // For the opaque gradient, pixel 1 is about 1.5 / 200 along, which gives red 253 and blue 2.
    // If either opacity counted, white would show through in the green channel.
    ExpectPixels(c.what, c.probes);
  }
}

// The paint mapping behind the pixels: byte order, opacity rounding, and what a gradient keeps.
TEST(SVGPattern, PaintsBecomePatterns)
{
  // The using declaration makes the inherited function public here. It is called without an
  // object, so no graphics instance is needed.
  struct Exposed : IGraphicsHeadless
  {
    using IGraphics::GetSVGPattern;
  };
  SvgPaint colour;
  colour.type = kSvgPaintColor;
  colour.color = 0x10302010; // red 0x10, green 0x20, blue 0x30, and an alpha byte that is not used
  const IPattern half = Exposed::GetSVGPattern(colour, 0.5f);
  EXPECT_EQ(half.kind, EPatternKind::Solid);
  // 0.5 * 255 is 127.5, which rounds up to 128. The lowest byte of the packed colour is red.
  EXPECT_EQ(half.GetStopColor(0), IColor(128, 0x10, 0x20, 0x30));
  // An opacity above 1 is limited to full alpha and does not wrap round.
  EXPECT_EQ(Exposed::GetSVGPattern(colour, 2.0f).GetStopColor(0).A, 255);

  // Four stops more than a pattern holds. Each has alpha 0x40 and its own index as the red byte,
  // so a stop can be recognised after the mapping.
  SvgGradientStop stops[20];
  for (int i = 0; i < 20; ++i) stops[i] = {0x40000000u | static_cast<unsigned>(i), i / 19.0f};
  SvgGradient gradient;
  gradient.nstops = 20;
  gradient.stops = stops;
  gradient.spread = kSvgSpreadReflect;
  // Element 4 is the horizontal shift. The matrix check below also relies on the other elements
  // starting as the identity.
  gradient.xform[4] = 7.0f;
  SvgPaint radial;
  radial.type = kSvgPaintRadialGradient;
  radial.gradient = &gradient;
  const IPattern p = Exposed::GetSVGPattern(radial, 0.25f);
  EXPECT_EQ(p.kind, EPatternKind::RadialGradient);
  ASSERT_EQ(p.stopCount, IPattern::kMaxStops);
  EXPECT_EQ(p.GetStopColor(15), IColor(255, 15, 0, 0)); // the first 16, opaque
  // Dropping the last four stops does not stretch the rest: the last one kept stays at 15 / 19,
  // about 0.79, and is not moved to 1.
  EXPECT_FLOAT_EQ(p.stops[15].offset, 15 / 19.0f);
  EXPECT_EQ(p.transform, IMatrix(1, 0, 0, 1, 7, 0));
  EXPECT_NE(p.extend, Exposed::GetSVGPattern(colour, 1.0f).extend); // reflect, not a colour's pad

  SvgPaint none;
  EXPECT_EQ(Exposed::GetSVGPattern(none, 1.0f).GetStopColor(0), COLOR_BLACK);
}

TEST_F(SVGTest, TheControlsLayerFollowsAMove)
{
  const std::string path = Write("shapes.svg", kShapes);
  const ISVG svg = g.LoadSVG(path.c_str());
  // An opaque backdrop attached first, so it is drawn beneath the SVG control. It paints over the
  // place the control has left; without it the old pixels would stay and the white probes would
  // fail.
  struct White : IControl
  {
    using IControl::IControl;
    void Draw(IGraphics& gr) override { gr.FillRect(COLOR_WHITE, mRect); }
  };
  g.AttachControl(new White(IRECT(0, 0, 200, 200)));
  // The same pixels are expected with and without the layer, so caching the drawing must not
  // change where it appears.
  for (bool useLayer : {false, true})
  {
    IControl* control = g.AttachControl(new ISVGControl(IRECT(0, 0, 100, 50), svg, useLayer));
    g.RunFrame();
    ExpectPixels(useLayer ? "layer" : "direct", {{20, 20, kRed}, {75, 25, kBlue}});
    // The control moves from (0, 0) to (50, 100), so the probe at (20, 20) becomes (70, 120) and
    // (75, 25) becomes (125, 125).
    g.SetControlPosition(control, 50, 100);
    g.RunFrame();
    ExpectPixels(useLayer ? "layer moved" : "direct moved",
                 {{70, 120, kRed}, {125, 125, kBlue}, {20, 20, COLOR_WHITE}, {75, 25, COLOR_WHITE}});
    // Left in place, the first control would still draw at the moved position and could satisfy
    // the second pass's probes.
    g.RemoveControl(control);
  }
}

} // namespace
} // namespace igraphics_test
