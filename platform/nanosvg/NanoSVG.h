// The SVG reader: parses an SVG document into an image of shapes made of cubic Bézier paths and paints.
#pragma once

// What it is for: the toolkit draws SVG images through its own path interface, so it needs every shape of a
// document reduced to a few plain things: closed or open paths of cubic Bézier segments in image coordinates
// (all transforms already applied), a fill and a stroke paint (a colour or a gradient with its stops and a
// transform into gradient space) and the stroke options. This reader produces exactly that from what a
// designer's exported icon holds: path, rect, circle, ellipse, line, polyline and polygon elements, groups with
// transforms, presentation attributes and the style attribute, linear and radial gradients, viewBox, width and
// height with units. Anything else (text, images, filters, masks, CSS style sheets) is skipped.
//
// How data flows: `nsvgParse` reads a zero-terminated text in one pass, building shapes as their elements close
// their attributes, and resolves gradient references (which may point forward) at the end. It returns an owned
// image or null when the text is not a well-formed SVG document (no svg root, an unclosed or mismatched tag, a
// number that does not parse, nesting or sizes beyond the bounds below); it never reads past the terminating
// zero. `nsvgDelete` frees an image and everything it holds. Both may run on any thread; nothing is shared.
//
// Coordinates: the image's width and height are the document's width and height (or its viewBox size when
// they are missing) converted into the units asked for; shapes are mapped from the viewBox into that box.
// A gradient's transform maps image coordinates into gradient space, where a linear gradient runs from offset 0
// at (0, 0) to offset 1 at (0, 1) and a radial gradient is centred on (0, 0) with its outer stop at radius 1.

enum ESvgPaintType
{
  kSvgPaintNone = 0,
  kSvgPaintColor = 1,
  kSvgPaintLinearGradient = 2,
  kSvgPaintRadialGradient = 3
};

enum ESvgSpread
{
  kSvgSpreadPad = 0,
  kSvgSpreadReflect = 1,
  kSvgSpreadRepeat = 2
};

enum ESvgLineJoin
{
  kSvgJoinMiter = 0,
  kSvgJoinRound = 1,
  kSvgJoinBevel = 2
};

enum ESvgLineCap
{
  kSvgCapButt = 0,
  kSvgCapRound = 1,
  kSvgCapSquare = 2
};

enum ESvgFillRule
{
  kSvgFillNonZero = 0,
  kSvgFillEvenOdd = 1
};

constexpr unsigned char kSvgFlagVisible = 1;
constexpr int kSvgMaxDashes = 8;

struct SvgGradientStop
{
  unsigned int color = 0; // red in the lowest byte, then green, blue, alpha
  float offset = 0.f;     // 0..1
};

struct SvgGradient
{
  float xform[6] = {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}; // image -> gradient space: xx, yx, xy, yy, tx, ty
  char spread = kSvgSpreadPad;
  float fx = 0.f, fy = 0.f; // focal point of a radial gradient, in gradient space
  int nstops = 0;
  SvgGradientStop* stops = nullptr; // nstops entries, offsets ascending
};

struct SvgPaint
{
  char type = kSvgPaintNone;
  unsigned int color = 0;          // kSvgPaintColor: red in the lowest byte, then green, blue, alpha (the
                                   // fill- or stroke-opacity)
  SvgGradient* gradient = nullptr; // the gradient types: owned
};

struct SvgPath
{
  float* pts = nullptr; // x, y pairs: a start point, then three points per cubic segment
  int npts = 0;         // number of points (1 + 3 x segments)
  char closed = 0;
  float bounds[4] = {0.f, 0.f, 0.f, 0.f}; // min x, min y, max x, max y of the curve's control points
  SvgPath* next = nullptr;
};

struct SvgShape
{
  char id[64] = {};
  SvgPaint fill;
  SvgPaint stroke;
  float opacity = 1.f; // 0..1, the element's and its groups' opacities multiplied
  float strokeWidth = 1.f;
  float strokeDashOffset = 0.f;
  float strokeDashArray[kSvgMaxDashes] = {};
  char strokeDashCount = 0;
  char strokeLineJoin = kSvgJoinMiter;
  char strokeLineCap = kSvgCapButt;
  float miterLimit = 4.f;
  char fillRule = kSvgFillNonZero;
  unsigned char flags = kSvgFlagVisible;
  float bounds[4] = {0.f, 0.f, 0.f, 0.f}; // union of the paths' bounds
  SvgPath* paths = nullptr;
  SvgShape* next = nullptr;
};

struct SvgImage
{
  float width = 0.f;
  float height = 0.f;
  SvgShape* shapes = nullptr;
};

// Parses `text` (zero-terminated); `units` is the unit the image's numbers come out in ("px", "pt", "pc", "mm",
// "cm", "in"; anything else means px) and `dpi` the pixels per inch used between absolute units and pixels.
// Returns null for text that is not a well-formed SVG document.
SvgImage* nsvgParse(const char* text, const char* units, float dpi);

// Frees an image returned by nsvgParse; null is allowed.
void nsvgDelete(SvgImage* image);
