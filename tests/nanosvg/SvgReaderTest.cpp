// The SVG reader on small hand-written documents: each element's geometry, transforms, paints, gradients, units
// and the refusal of malformed text.
#include "platform/nanosvg/NanoSVG.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct ImageDeleter
{
  void operator()(SvgImage* image) const { nsvgDelete(image); }
};
using ImagePtr = std::unique_ptr<SvgImage, ImageDeleter>;

ImagePtr Parse(const std::string& text, const char* units = "px", float dpi = 96.f)
{
  return ImagePtr(nsvgParse(text.c_str(), units, dpi));
}

std::string Doc(const std::string& body, const std::string& rootAttrs = "width=\"100\" height=\"100\"")
{
  return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttrs + ">" + body + "</svg>";
}

int CountShapes(const SvgImage* image)
{
  int n = 0;
  for (const SvgShape* s = image->shapes; s; s = s->next) ++n;
  return n;
}

// The on-curve point k of a path (0 is the start, then the end of each cubic segment).
void OnCurve(const SvgPath* path, int k, float& x, float& y)
{
  x = path->pts[6 * k];
  y = path->pts[6 * k + 1];
}

// Evaluates segment `seg` of a path at parameter t.
void Eval(const SvgPath* path, int seg, float t, float& x, float& y)
{
  const float* p = path->pts + 6 * seg;
  const float u = 1.f - t;
  const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  x = a * p[0] + b * p[2] + c * p[4] + d * p[6];
  y = a * p[1] + b * p[3] + c * p[5] + d * p[7];
}

// Every point of every segment of the path, sampled, lies at distance `radius` from the centre.
void ExpectOnEllipse(const SvgPath* path, float cx, float cy, float rx, float ry)
{
  const int segs = (path->npts - 1) / 3;
  for (int s = 0; s < segs; ++s)
    for (float t = 0.f; t <= 1.f; t += 0.125f)
    {
      float x, y;
      Eval(path, s, t, x, y);
      const float e = std::hypot((x - cx) / rx, (y - cy) / ry);
      EXPECT_NEAR(e, 1.f, 0.002f) << "segment " << s << " t " << t;
    }
}

TEST(SvgReader, ElementsBecomeCubicPathsWithTheirBounds)
{
  struct Case
  {
    const char* element;
    int npts;
    bool closed;
    float bounds[4];
  };
  const Case cases[] = {
      {"<rect x='10' y='20' width='30' height='40'/>", 10, true, {10, 20, 40, 60}},
      {"<rect x='0' y='0' width='40' height='20' rx='5'/>", 25, true, {0, 0, 40, 20}},
      {"<circle cx='50' cy='50' r='10'/>", 13, true, {40, 40, 60, 60}},
      {"<ellipse cx='50' cy='50' rx='20' ry='10'/>", 13, true, {30, 40, 70, 60}},
      {"<line x1='1' y1='2' x2='31' y2='42'/>", 4, false, {1, 2, 31, 42}},
      {"<polyline points='0,0 10,0 10,10'/>", 7, false, {0, 0, 10, 10}},
      {"<polygon points='0 0, 10 0 10 10'/>", 7, true, {0, 0, 10, 10}},
      {"<path d='M10 10 H 50 V 30 h -40 z'/>", 10, true, {10, 10, 50, 30}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.element);
    auto image = Parse(Doc(c.element));
    ASSERT_TRUE(image);
    ASSERT_EQ(CountShapes(image.get()), 1);
    const SvgPath* path = image->shapes->paths;
    ASSERT_TRUE(path);
    EXPECT_EQ(path->npts, c.npts);
    EXPECT_EQ(path->closed != 0, c.closed);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(path->bounds[i], c.bounds[i], 1e-3f);
    EXPECT_EQ(path->next, nullptr);
  }
}

TEST(SvgReader, CirclesAndArcsFollowTheirEllipse)
{
  auto image = Parse(Doc("<circle cx='50' cy='40' r='30'/><ellipse cx='10' cy='20' rx='8' ry='4'/>"));
  ASSERT_TRUE(image);
  ExpectOnEllipse(image->shapes->paths, 50, 40, 30, 30);
  ExpectOnEllipse(image->shapes->next->paths, 10, 20, 8, 4);

  // Two half-turn arcs around (50, 50) of radius 20; the second in relative form, with flags written tight.
  auto arcs = Parse(Doc("<path d='M30 50 A20 20 0 0 1 70 50 a20,20 0 1,1 -40,0z'/>"));
  ASSERT_TRUE(arcs);
  const SvgPath* path = arcs->shapes->paths;
  ExpectOnEllipse(path, 50, 50, 20, 20);
  float x, y;
  OnCurve(path, (path->npts - 1) / 3, x, y);
  EXPECT_NEAR(x, 30.f, 1e-3f);
  EXPECT_NEAR(y, 50.f, 1e-3f);
  // Sweep flag 1 from (30, 50) to (70, 50) goes over the top (y < 50 in a y-down image).
  EXPECT_LT(path->bounds[1], 31.f);
  // The flags choose among the four arcs from (0, 0) to (10, 10) of radius 10 (y grows downwards).
  struct ArcCase
  {
    const char* d;
    float cx, cy;
    int segments; // a quarter turn per segment at most
  };
  const ArcCase arcCases[] = {
      {"M0 0 A10 10 0 0 1 10 10", 0, 10, 1},
      {"M0 0 A10 10 0 0 0 10 10", 10, 0, 1},
      {"M0 0 A10 10 0 1 1 10 10", 10, 0, 3},
      {"M0 0 A10 10 0 1 0 10 10", 0, 10, 3},
  };
  for (const auto& c : arcCases)
  {
    SCOPED_TRACE(c.d);
    auto quarter = Parse(Doc(std::string("<path d='") + c.d + "'/>"));
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->shapes->paths->npts, 1 + 3 * c.segments);
    ExpectOnEllipse(quarter->shapes->paths, c.cx, c.cy, 10, 10);
  }
  // A radius too small for the endpoints is scaled up until the arc just fits.
  auto small = Parse(Doc("<path d='M0 0 A1 1 0 0 1 20 0'/>"));
  ASSERT_TRUE(small);
  ExpectOnEllipse(small->shapes->paths, 10, 0, 10, 10);
}

TEST(SvgReader, PathCommandsRelativeAbsoluteSmoothAndRepeated)
{
  struct Case
  {
    const char* d;
    std::vector<float> onCurve; // x, y of each on-curve point
  };
  const Case cases[] = {
      {"M0 0 10 0 10 10", {0, 0, 10, 0, 10, 10}}, // pairs after a move are lines
      {"m5 5 10 0 0 10", {5, 5, 15, 5, 15, 15}},  // relative ones too
      {"M0 0 L10 0 l0 10 H0 h5 V0 v2", {0, 0, 10, 0, 10, 10, 0, 10, 5, 10, 5, 0, 5, 2}},
      {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", {0, 0, 10, 0, 20, 0}},
      {"M0 0 Q5 10 10 0 T20 0 t10 0", {0, 0, 10, 0, 20, 0, 30, 0}},
      {"M0 0 L10 0 Z L0 10", {0, 0, 10, 0}},     // after Z the pen is back at the start
      {"M1e1-2.5.5.5", {10, -2.5f, 0.5f, 0.5f}}, // numbers written without separators
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.d);
    auto image = Parse(Doc(std::string("<path d='") + c.d + "'/>"));
    ASSERT_TRUE(image);
    const SvgPath* path = image->shapes->paths;
    ASSERT_TRUE(path);
    ASSERT_EQ(path->npts, int(c.onCurve.size() / 2 - 1) * 3 + 1);
    for (size_t k = 0; k < c.onCurve.size() / 2; ++k)
    {
      float x, y;
      OnCurve(path, int(k), x, y);
      EXPECT_NEAR(x, c.onCurve[2 * k], 1e-4f) << "point " << k;
      EXPECT_NEAR(y, c.onCurve[2 * k + 1], 1e-4f) << "point " << k;
    }
  }
  // The smooth cubic reflects the previous control point: (10, 10) about (10, 0) gives (10, -10).
  auto smooth = Parse(Doc("<path d='M0 0 C0 10 10 10 10 0 S20 -10 20 0'/>"));
  EXPECT_NEAR(smooth->shapes->paths->pts[8], 10.f, 1e-4f);
  EXPECT_NEAR(smooth->shapes->paths->pts[9], -10.f, 1e-4f);
  // A quadratic becomes the cubic with control points two thirds of the way to its own.
  auto quad = Parse(Doc("<path d='M0 0 Q15 30 30 0'/>"));
  const float* q = quad->shapes->paths->pts;
  EXPECT_NEAR(q[2], 10.f, 1e-4f);
  EXPECT_NEAR(q[3], 20.f, 1e-4f);
  EXPECT_NEAR(q[4], 20.f, 1e-4f);
  EXPECT_NEAR(q[5], 20.f, 1e-4f);
  // A path of two subpaths is one shape with two paths.
  auto two = Parse(Doc("<path d='M0 0h10v10z M20 20h5v5z'/>"));
  ASSERT_TRUE(two->shapes->paths->next);
  EXPECT_EQ(two->shapes->paths->next->next, nullptr);
}

TEST(SvgReader, TransformsNestAndApplyToPoints)
{
  struct Case
  {
    const char* group;
    float x, y; // where the point (10, 0) lands
  };
  const Case cases[] = {
      {"translate(5,7)", 15, 7},
      {"translate(5)", 15, 0},
      {"scale(2,3)", 20, 0},
      {"rotate(90)", 0, 10},
      {"rotate(90 10 10)", 20, 10},
      {"skewX(45)", 10, 0},
      {"skewY(45)", 10, 10},
      {"matrix(1 2 3 4 5 6)", 15, 26},
      {"translate(100 0) scale(2)", 120, 0}, // the list applies right to left to the point
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.group);
    auto image = Parse(Doc(std::string("<g transform='") + c.group + "'><path d='M10 0 L20 0'/></g>"));
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->shapes->paths->pts[0], c.x, 1e-3f);
    EXPECT_NEAR(image->shapes->paths->pts[1], c.y, 1e-3f);
  }
  // Nested groups compose, outer last; the element's own transform first. Strokes widen with the scale.
  auto nested = Parse(Doc("<g transform='translate(10 0)'><g transform='scale(2)'><path transform='translate(1 1)' "
                          "stroke='red' stroke-width='3' d='M0 0 L1 0'/></g></g>"));
  ASSERT_TRUE(nested);
  EXPECT_NEAR(nested->shapes->paths->pts[0], 12.f, 1e-4f);
  EXPECT_NEAR(nested->shapes->paths->pts[1], 2.f, 1e-4f);
  EXPECT_NEAR(nested->shapes->strokeWidth, 6.f, 1e-4f);
}

TEST(SvgReader, PaintsColoursAndStrokeOptions)
{
  struct Case
  {
    const char* attrs;
    char fillType;
    unsigned int fill; // packed, alpha included
  };
  const Case cases[] = {
      {"", kSvgPaintColor, 0xff000000}, // black by default
      {"fill='#f80'", kSvgPaintColor, 0xff0088ff},
      {"fill='#102030'", kSvgPaintColor, 0xff302010},
      {"fill='rgb(255, 0, 128)'", kSvgPaintColor, 0xff8000ff},
      {"fill='rgb(100%,50%,0%)'", kSvgPaintColor, 0xff0080ff},
      {"fill='blue'", kSvgPaintColor, 0xffff0000},
      {"fill='none'", kSvgPaintNone, 0},
      {"style='fill: #00ff00; fill-opacity: 0.5'", kSvgPaintColor, 0x8000ff00},
      {"fill='red' style='fill:white'", kSvgPaintColor, 0xffffffff}, // the style attribute wins
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.attrs);
    auto image = Parse(Doc(std::string("<rect width='10' height='10' ") + c.attrs + "/>"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->shapes->fill.type, c.fillType);
    if (c.fillType == kSvgPaintColor)
    {
      EXPECT_EQ(image->shapes->fill.color, c.fill);
    }
    EXPECT_EQ(image->shapes->stroke.type, kSvgPaintNone);
  }

  auto image = Parse(Doc("<g opacity='0.5' stroke='#ff0000' stroke-width='4'>"
                         "<path opacity='0.5' stroke-linecap='round' stroke-linejoin='bevel' stroke-miterlimit='7' "
                         "stroke-dasharray='2 1 3' stroke-dashoffset='1' stroke-opacity='0.25' fill-rule='evenodd' "
                         "d='M0 0 L10 0 L10 10'/></g><rect width='5' height='5' display='none'/>"));
  ASSERT_TRUE(image);
  const SvgShape* s = image->shapes;
  EXPECT_NEAR(s->opacity, 0.25f, 1e-6f);
  EXPECT_EQ(s->stroke.type, kSvgPaintColor);
  EXPECT_EQ(s->stroke.color, 0x400000ffu);
  EXPECT_EQ(s->strokeWidth, 4.f);
  EXPECT_EQ(s->strokeLineCap, kSvgCapRound);
  EXPECT_EQ(s->strokeLineJoin, kSvgJoinBevel);
  EXPECT_EQ(s->miterLimit, 7.f);
  ASSERT_EQ(s->strokeDashCount, 3);
  EXPECT_EQ(s->strokeDashArray[2], 3.f);
  EXPECT_EQ(s->strokeDashOffset, 1.f);
  EXPECT_EQ(s->fillRule, kSvgFillEvenOdd);
  EXPECT_EQ(s->flags & kSvgFlagVisible, kSvgFlagVisible);
  ASSERT_TRUE(s->next);
  EXPECT_EQ(s->next->flags & kSvgFlagVisible, 0);
}

// Maps an image point into gradient space.
void ToGradient(const SvgGradient* g, float x, float y, float& gx, float& gy)
{
  gx = g->xform[0] * x + g->xform[2] * y + g->xform[4];
  gy = g->xform[1] * x + g->xform[3] * y + g->xform[5];
}

TEST(SvgReader, GradientsMapTheirGeometryIntoGradientSpace)
{
  struct Probe
  {
    float x, y, gx, gy;
  };
  struct Case
  {
    const char* name;
    std::string body;
    char type;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"user space, used before it is defined",
       "<rect x='10' y='0' width='80' height='20' fill='url(#g)'/><defs><linearGradient id='g' "
       "gradientUnits='userSpaceOnUse' x1='10' y1='0' x2='90' y2='0'><stop offset='0' stop-color='red'/>"
       "<stop offset='1' stop-color='blue'/></linearGradient></defs>",
       kSvgPaintLinearGradient,
       {{10, 0, 0, 0}, {90, 0, 0, 1}, {50, 0, 0, 0.5f}}},
      {"bounding box default",
       "<linearGradient id='g'><stop offset='0%' stop-color='red'/><stop offset='100%' stop-color='blue'/>"
       "</linearGradient><rect x='20' y='10' width='40' height='60' fill='url(#g)'/>",
       kSvgPaintLinearGradient,
       {{20, 10, 0, 0}, {60, 10, 0, 1}}},
      {"gradient transform and a shape transform",
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='10' gradientTransform='scale(2)'>"
       "<stop offset='0'/><stop offset='1' stop-color='white'/></linearGradient>"
       "<g transform='translate(5 0)'><rect width='30' height='10' fill='url(\"#g\")'/></g>",
       kSvgPaintLinearGradient,
       {{5, 0, 0, 0}, {25, 0, 0, 1}}},
      {"radial in user space",
       "<radialGradient id='r' gradientUnits='userSpaceOnUse' cx='50' cy='40' r='20'><stop offset='0'/>"
       "<stop offset='1' stop-color='white'/></radialGradient><circle cx='50' cy='40' r='20' fill='url(#r)'/>",
       kSvgPaintRadialGradient,
       {{50, 40, 0, 0}, {70, 40, 1, 0}, {50, 20, 0, -1}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto image = Parse(Doc(c.body));
    ASSERT_TRUE(image);
    const SvgPaint& fill = image->shapes->fill;
    ASSERT_EQ(fill.type, c.type);
    ASSERT_TRUE(fill.gradient);
    ASSERT_EQ(fill.gradient->nstops, 2);
    EXPECT_EQ(fill.gradient->stops[1].offset, 1.f);
    for (const auto& p : c.probes)
    {
      float gx, gy;
      ToGradient(fill.gradient, p.x, p.y, gx, gy);
      if (c.type == kSvgPaintLinearGradient) // only the position along the gradient matters
      {
        EXPECT_NEAR(gy, p.gy, 1e-4f) << p.x << "," << p.y;
      }
      else
      {
        EXPECT_NEAR(gx, p.gx, 1e-4f) << p.x << "," << p.y;
        EXPECT_NEAR(gy, p.gy, 1e-4f) << p.x << "," << p.y;
      }
    }
  }

  // Stops: colours and opacities, offsets held ascending, spread, and stops taken through a reference.
  auto image = Parse(Doc("<linearGradient id='base' spreadMethod='reflect'><stop offset='0.5' stop-color='#ff0000' "
                         "stop-opacity='0.5'/><stop offset='0.2' style='stop-color:#0000ff'/></linearGradient>"
                         "<linearGradient id='ref' xlink:href='#base'/>"
                         "<rect width='10' height='10' fill='url(#base)' stroke='url(#ref)'/>"
                         "<rect width='10' height='10' fill='url(#missing)'/>"));
  ASSERT_TRUE(image);
  const SvgGradient* g = image->shapes->fill.gradient;
  ASSERT_TRUE(g);
  EXPECT_EQ(g->spread, kSvgSpreadReflect);
  EXPECT_EQ(g->stops[0].color, 0x800000ffu);
  EXPECT_EQ(g->stops[1].color, 0xffff0000u);
  EXPECT_EQ(g->stops[1].offset, 0.5f);
  ASSERT_TRUE(image->shapes->stroke.gradient);
  EXPECT_EQ(image->shapes->stroke.gradient->nstops, 2);
  EXPECT_EQ(image->shapes->next->fill.type, kSvgPaintNone);
}

TEST(SvgReader, SizeViewBoxAndUnits)
{
  struct Case
  {
    const char* root;
    const char* units;
    float width, height;
    float x, y; // where the point (10, 10) of the document lands
  };
  const Case cases[] = {
      {"width='200' height='100' viewBox='0 0 20 10'", "px", 200, 100, 100, 100},
      {"viewBox='5 5 20 10'", "px", 20, 10, 5, 5},
      {"width='1in' height='2in'", "px", 96, 192, 10, 10},
      {"width='72pt' height='72pt'", "px", 96, 96, 10, 10},
      {"width='96' height='96'", "in", 1, 1, 10 / 96.f, 10 / 96.f},
      {"width='100mm' height='50mm'", "mm", 100, 50, 10 * 25.4f / 96.f, 10 * 25.4f / 96.f},
      // Aspect kept: the 20 x 10 box centred in 100 x 100 at scale 5.
      {"width='100' height='100' viewBox='0 0 20 10'", "px", 100, 100, 50, 75},
      {"width='100' height='100' viewBox='0 0 20 10' preserveAspectRatio='none'", "px", 100, 100, 50, 100},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.root);
    auto image = Parse(Doc("<path d='M10 10 L11 11'/>", c.root), c.units);
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->width, c.width, 1e-3f);
    EXPECT_NEAR(image->height, c.height, 1e-3f);
    EXPECT_NEAR(image->shapes->paths->pts[0], c.x, 1e-3f);
    EXPECT_NEAR(image->shapes->paths->pts[1], c.y, 1e-3f);
  }
}

TEST(SvgReader, SkipsWhatItDoesNotDraw)
{
  auto image = Parse("<!DOCTYPE svg [ <!ENTITY x 'y'> ]><!-- an exported icon -->"
                     "<svg width='10' height='10'><metadata><rdf:RDF><rect width='1' height='1'/></rdf:RDF>"
                     "</metadata><style><![CDATA[ rect { fill: red } ]]></style><text x='1'>A <tspan>b</tspan></text>"
                     "<defs><rect id='hidden' width='3' height='3'/></defs><clipPath id='c'><rect width='2' "
                     "height='2'/></clipPath><rect width='4' height='4'/><path d=''/></svg>\n");
  ASSERT_TRUE(image);
  ASSERT_EQ(CountShapes(image.get()), 1);
  EXPECT_EQ(image->shapes->paths->bounds[2], 4.f);
}

TEST(SvgReader, RefusesMalformedText)
{
  const char* cases[] = {
      "",
      "just text",
      "<g><rect width='1' height='1'/></g>", // no svg root
      "<svg width='10' height='10'>",        // unclosed root
      "<svg><g></svg>",                      // unclosed group
      "<svg><g></rect></g></svg>",           // mismatched end tag
      "<svg><rect width='1' height='1'></svg>",
      "<svg></svg><svg></svg>",                     // a second root
      "<svg><rect width='1 height='1'/></svg>",     // unterminated quote
      "<svg><rect width=1/></svg>",                 // unquoted value
      "<svg><path d='M0 0 L1 x'/></svg>",           // bad number in path data
      "<svg><path d='M0 0 L1'/></svg>",             // missing coordinate
      "<svg><path d='5 5'/></svg>",                 // numbers without a command
      "<svg><path d='M0 0 A1 1 0 2 0 5 5'/></svg>", // arc flag that is neither 0 nor 1
      "<svg><rect width='abc' height='1'/></svg>",  // bad length
      "<svg><circle r='1e999'/></svg>",             // number out of range
      "<svg><g transform='rotate(1 2)'/></svg>",    // wrong argument count
      "<svg><g transform='spin(3)'/></svg>",
      "<svg viewBox='0 0 10'></svg>",
      "<svg><g transform='scale(1e30)'><path d='M1e30 0 L1 1'/></g></svg>", // points beyond float range
      "<svg><!-- never closed </svg>",
      "<svg",
      "<svg><rect width='1' height='1'/",
  };
  for (const char* text : cases)
  {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Parse(text));
  }
}

TEST(SvgReader, BoundsNestingAndRefusesNothingItCannotHold)
{
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<g>";
  for (int i = 0; i < 200; ++i) deep += "</g>";
  EXPECT_FALSE(Parse(Doc(deep)));
  std::string shallow;
  for (int i = 0; i < 100; ++i) shallow += "<g>";
  shallow += "<rect width='1' height='1'/>";
  for (int i = 0; i < 100; ++i) shallow += "</g>";
  EXPECT_TRUE(Parse(Doc(shallow)));
  // A path of more points than an image may hold is refused, not truncated.
  std::string many = "<path d='M0 0";
  for (int i = 0; i < 400000; ++i) many += " L1 1";
  EXPECT_FALSE(Parse(Doc(many + "'/>")));
  EXPECT_EQ(nsvgParse(nullptr, "px", 96.f), nullptr);
  nsvgDelete(nullptr);
}

} // namespace
