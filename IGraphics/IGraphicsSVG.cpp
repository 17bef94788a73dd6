// SVG images: loading through the process-wide SVG cache, and drawing their shapes through the path operations.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "IGraphics/IGraphics.h"
#include "IGraphics/ISVGControl.h"

namespace iplugin::igraphics
{

namespace
{
// SVG images are parsed and cached at scale 1 only: they are drawn as vectors at every scale.
constexpr double kSVGCacheScale = 1.0;
// The extend codes of a pattern: how a gradient continues past its end stops.
constexpr int kExtendPad = 1;
constexpr int kExtendReflect = 2;
constexpr int kExtendRepeat = 3;
// Below this, an edge runs parallel to the hole test's ray.
constexpr double kParallel = 1e-8;

// The number of the shape's other paths that path lies inside, counted along a ray from its first point towards
// just outside the top-left corner of its bounds. Paths of fewer than 4 points enclose nothing.
int Enclosures(const SvgShape& shape, const SvgPath& path)
{
  const double px = path.pts[0], py = path.pts[1];
  const double dx = path.bounds[0] - 1.0 - px, dy = path.bounds[1] - 1.0 - py;
  int crossings = 0;
  for (const SvgPath* other = shape.paths; other; other = other->next)
  {
    if (other == &path || other->npts < 4) continue;
    const int last = (other->npts - 1) / 3 * 3;
    // The on-curve points as a closed polygon: k to k + 3, and the last back to the first.
    for (int k = 0; k <= last; k += 3)
    {
      const int next = k == last ? 0 : k + 3;
      const double ax = other->pts[2 * k], ay = other->pts[2 * k + 1];
      const double ex = other->pts[2 * next] - ax, ey = other->pts[2 * next + 1] - ay;
      const double den = dx * ey - dy * ex;
      if (std::fabs(den) < kParallel) continue;
      const double u = ((ax - px) * dy - (ay - py) * dx) / den;
      if (u < 0.0 || u >= 1.0) continue;
      const double tDen = dy * ex - dx * ey;
      if (std::fabs(tDen) < kParallel) continue;
      const double t = (ey * (px - ax) - ex * (py - ay)) / tDen;
      if (t >= 0.0) ++crossings;
    }
  }
  return crossings;
}

IColor FromPacked(unsigned int c, int alpha)
{
  return IColor(alpha, static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff),
                static_cast<int>((c >> 16) & 0xff));
}

IStrokeOptions StrokeOptionsOf(const SvgShape& shape)
{
  IStrokeOptions options;
  options.miterLimit = shape.miterLimit;
  if (shape.strokeLineCap == kSvgCapRound)
    options.cap = EStrokeCap::RoundCap;
  else if (shape.strokeLineCap == kSvgCapSquare)
    options.cap = EStrokeCap::Square;
  if (shape.strokeLineJoin == kSvgJoinRound)
    options.join = EStrokeJoin::RoundJoin;
  else if (shape.strokeLineJoin == kSvgJoinBevel)
    options.join = EStrokeJoin::Bevel;
  options.dash.offset = shape.strokeDashOffset;
  options.dash.count = std::clamp(static_cast<int>(shape.strokeDashCount), 0, IStrokeOptions::kMaxDashes);
  for (int i = 0; i < options.dash.count; ++i) options.dash.lengths[i] = shape.strokeDashArray[i];
  options.preserve = false;
  return options;
}
} // namespace

StaticStorage<SVGHolder>& IGraphics::GetSVGCache()
{
  static StaticStorage<SVGHolder> cache;
  return cache;
}

// --- Loading ---

void IGraphics::AttachSVGBackground(const char* fileName)
{
  AttachBackgroundControl(
      new ISVGControl(IRECT(0.0f, 0.0f, static_cast<float>(Width()), static_cast<float>(Height())), LoadSVG(fileName)));
}

ISVG IGraphics::LoadSVG(const char* fileName, const char* units, float dpi)
{
  if (!fileName || !fileName[0]) return ISVG();
  // Held across the parse, so that two editors loading the same file parse it once.
  StaticStorage<SVGHolder>::Accessor cache(GetSVGCache());
  if (SVGHolder* held = cache.Find(fileName, kSVGCacheScale)) return ISVG(held->mImage);
  const std::vector<uint8_t> bytes = LoadResource(fileName, "svg");
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return ISVG();
  return LoadSVG(fileName, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), units, dpi);
}

ISVG IGraphics::LoadSVG(const char* name, const char* data, int size, const char* units, float dpi)
{
  if (!name) name = "";
  StaticStorage<SVGHolder>::Accessor cache(GetSVGCache());
  if (SVGHolder* held = cache.Find(name, kSVGCacheScale)) return ISVG(held->mImage);
  // The reader wants a terminated text of its own; the caller's bytes need not end in a zero.
  std::string text;
  if (data) text.assign(data, size > 0 ? strnlen(data, static_cast<size_t>(size)) : std::strlen(data));
  SvgImage* image = nsvgParse(text.c_str(), units ? units : "px", dpi);
  if (!image) return ISVG();
  cache.Add(new SVGHolder(image), name, kSVGCacheScale);
  return ISVG(image);
}

// --- Drawing ---

void IGraphics::DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend, const IColor* strokeColor,
                        const IColor* fillColor)
{
  if (!svg.IsValid()) return;
  const float scale = std::min(bounds.W() / svg.W(), bounds.H() / svg.H());
  if (!std::isfinite(scale) || scale <= 0.0f) return;
  // Proportions kept, at the top left of bounds: spare space stays to the right or below.
  PathTransformSave();
  PathTransformTranslate(bounds.L, bounds.T);
  PathTransformScale(scale);
  DoDrawSVG(svg, blend, strokeColor, fillColor);
  PathTransformRestore();
}

void IGraphics::DrawRotatedSVG(const ISVG& svg, float cx, float cy, float width, float height, float angle,
                               const IBlend* blend)
{
  PathTransformSave();
  PathTransformTranslate(cx, cy);
  PathTransformRotate(angle);
  DrawSVG(svg, IRECT(-0.5f * width, -0.5f * height, 0.5f * width, 0.5f * height), blend);
  PathTransformRestore();
}

void IGraphics::DoDrawSVG(const ISVG& svg, const IBlend* blend, const IColor* strokeColor, const IColor* fillColor)
{
  if (!svg.mImage) return;
  for (const SvgShape* shape = svg.mImage->shapes; shape; shape = shape->next)
  {
    if (!(shape->flags & kSvgFlagVisible)) continue;
    PathClear();
    for (const SvgPath* path = shape->paths; path; path = path->next)
    {
      if (path->npts < 1 || !path->pts) continue;
      const float* p = path->pts;
      PathMoveTo(p[0], p[1]);
      for (int i = 1; i + 2 < path->npts; i += 3)
        PathCubicBezierTo(p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3], p[2 * i + 4], p[2 * i + 5]);
      if (path->closed) PathClose();
      // A path inside an odd number of the shape's other paths is a hole.
      PathSetWinding(Enclosures(*shape, *path) % 2 == 1);
    }

    const bool stroked = shape->stroke.type != kSvgPaintNone;
    if (shape->fill.type != kSvgPaintNone)
    {
      IFillOptions options;
      options.fillRule = EFillMode::PreserveWinding;
      options.preserve = stroked;
      const IPattern pattern = fillColor ? IPattern(*fillColor) : GetSVGPattern(shape->fill, shape->opacity);
      PathFill(pattern, options, blend);
    }
    if (stroked)
    {
      const IPattern pattern = strokeColor ? IPattern(*strokeColor) : GetSVGPattern(shape->stroke, shape->opacity);
      PathStroke(pattern, shape->strokeWidth, StrokeOptionsOf(*shape), blend);
    }
  }
}

IPattern IGraphics::GetSVGPattern(const SvgPaint& paint, float opacity)
{
  const int alpha = std::clamp(static_cast<int>(std::lround(opacity * 255.0f)), 0, 255);
  const bool gradient = paint.type == kSvgPaintLinearGradient || paint.type == kSvgPaintRadialGradient;
  if (paint.type == kSvgPaintColor) return IPattern(FromPacked(paint.color, alpha));
  if (!gradient || !paint.gradient) return IPattern(IColor(alpha, 0, 0, 0));

  const SvgGradient& g = *paint.gradient;
  IPattern pattern;
  pattern.kind = paint.type == kSvgPaintLinearGradient ? EPatternKind::LinearGradient : EPatternKind::RadialGradient;
  pattern.extend = g.spread == kSvgSpreadReflect  ? kExtendReflect
                   : g.spread == kSvgSpreadRepeat ? kExtendRepeat
                                                  : kExtendPad;
  // Gradients are drawn opaque: neither the shape's opacity nor a stop's own alpha applies.
  const int n = std::clamp(g.nstops, 0, IPattern::kMaxStops);
  for (int i = 0; i < n; ++i)
  {
    pattern.stops[i].color = FromPacked(g.stops[i].color, 255);
    pattern.stops[i].offset = g.stops[i].offset;
  }
  pattern.stopCount = std::max(n, 1);
  pattern.transform = IMatrix(g.xform[0], g.xform[1], g.xform[2], g.xform[3], g.xform[4], g.xform[5]);
  return pattern;
}

} // namespace iplugin::igraphics
