// Path building in frame units (transformed and flattened when appended), and fill and stroke with Cairo.
#include "platform/nanovg/NvgContext.h"

#include <algorithm>
#include <cmath>

using namespace nvgimpl;

namespace
{

constexpr float kPi = 3.14159265358979323846f;
constexpr float kMaxCoord = 1e6f; // frame units; Cairo's fixed point wraps far beyond this

bool Finite(float x, float y)
{
  return std::isfinite(x) && std::isfinite(y) && std::fabs(x) < kMaxCoord && std::fabs(y) < kMaxCoord;
}

void StartSubPath(NVGcontext* ctx, float x, float y)
{
  ctx->paths.push_back(SubPath{(int)(ctx->points.size() / 2), 0, false, NVG_SOLID});
  ctx->points.push_back(x);
  ctx->points.push_back(y);
  ctx->paths.back().count = 1;
  ctx->lastX = x, ctx->lastY = y;
  ctx->pathEmpty = false;
}

// Appends a point already in frame units; the first point of a path starts a sub-path.
void AddPoint(NVGcontext* ctx, float x, float y)
{
  if (!Finite(x, y)) return;
  if (ctx->paths.empty())
  {
    StartSubPath(ctx, x, y);
    return;
  }
  if (ctx->paths.back().closed) StartSubPath(ctx, ctx->lastX, ctx->lastY); // a closed sub-path goes on anew
  SubPath& p = ctx->paths.back();
  const float dx = x - ctx->lastX, dy = y - ctx->lastY;
  ctx->lastX = x, ctx->lastY = y;
  ctx->pathEmpty = false;
  if (p.count > 0 && dx * dx + dy * dy < ctx->distTol * ctx->distTol) return;
  ctx->points.push_back(x);
  ctx->points.push_back(y);
  p.count++;
}

void FlattenBezier(NVGcontext* ctx, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                   int level)
{
  const float dx = x4 - x1, dy = y4 - y1;
  const float d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
  const float d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
  if (level >= 10 || (d2 + d3) * (d2 + d3) <= ctx->tessTol * ctx->tessTol * (dx * dx + dy * dy))
  {
    AddPoint(ctx, x4, y4);
    return;
  }
  const float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
  const float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
  const float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
  const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
  const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
  const float x1234 = (x123 + x234) * 0.5f, y1234 = (y123 + y234) * 0.5f;
  FlattenBezier(ctx, x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1);
  FlattenBezier(ctx, x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1);
}

void CubicInFrame(NVGcontext* ctx, float c1x, float c1y, float c2x, float c2y, float x, float y)
{
  if (ctx->paths.empty() || !Finite(c1x, c1y) || !Finite(c2x, c2y) || !Finite(x, y))
  {
    AddPoint(ctx, x, y);
    return;
  }
  FlattenBezier(ctx, ctx->lastX, ctx->lastY, c1x, c1y, c2x, c2y, x, y, 0);
}

// Signed area in frame units (y down): positive for the orientation solid sub-paths are given.
float SignedArea(const float* pts, int n)
{
  double area = 0.0;
  for (int i = 0, j = n - 1; i < n; j = i++)
    area += (double)pts[2 * j] * pts[2 * i + 1] - (double)pts[2 * i] * pts[2 * j + 1];
  return (float)(area * 0.5);
}

// A sub-path whose last point meets its first is closed without that point, so a stroke joins the corner.
SubPath Normalised(const NVGcontext* ctx, SubPath p)
{
  if (p.count > 2)
  {
    const float* pts = &ctx->points[2 * p.first];
    const float dx = pts[2 * (p.count - 1)] - pts[0], dy = pts[2 * (p.count - 1) + 1] - pts[1];
    if (dx * dx + dy * dy < ctx->distTol * ctx->distTol)
    {
      p.count--;
      p.closed = true;
    }
  }
  return p;
}

void EmitPath(NVGcontext* ctx, cairo_t* cr, bool forFill)
{
  cairo_new_path(cr);
  for (const SubPath& sp : ctx->paths)
  {
    const SubPath p = Normalised(ctx, sp);
    const float* pts = &ctx->points[2 * p.first];
    if (forFill)
    {
      if (p.count < 3) continue;
      // Every sub-path is turned to its winding; the non-zero rule then fills solids and cuts holes.
      const float area = SignedArea(pts, p.count);
      const bool reverse = (p.winding == NVG_HOLE) ? area > 0.f : area < 0.f;
      for (int k = 0; k < p.count; k++)
      {
        const int i = reverse ? p.count - 1 - k : k;
        if (k == 0)
          cairo_move_to(cr, pts[2 * i], pts[2 * i + 1]);
        else
          cairo_line_to(cr, pts[2 * i], pts[2 * i + 1]);
      }
      cairo_close_path(cr);
    }
    else
    {
      if (p.count < 2) continue;
      cairo_move_to(cr, pts[0], pts[1]);
      for (int i = 1; i < p.count; i++) cairo_line_to(cr, pts[2 * i], pts[2 * i + 1]);
      if (p.closed) cairo_close_path(cr);
    }
  }
}

// The pixel box of the current Cairo path, for paints rasterised per fill.
void PathPixelBounds(cairo_t* cr, bool stroke, double b[4])
{
  if (stroke)
    cairo_stroke_extents(cr, &b[0], &b[1], &b[2], &b[3]);
  else
    cairo_fill_extents(cr, &b[0], &b[1], &b[2], &b[3]);
  cairo_user_to_device(cr, &b[0], &b[1]);
  cairo_user_to_device(cr, &b[2], &b[3]);
}

// Paints the current path with the paint under the state's composite operation and scissor. Operations that Cairo
// leaves unbounded change only the pixels under the shape: a fill clips to it, a stroke composites through a copy.
void DrawShape(NVGcontext* ctx, const NVGpaint& paint, bool stroke, float width)
{
  cairo_t* cr = Target(ctx);
  if (!cr || ScissorEmpty(ctx) || ctx->paths.empty()) return;
  const State& s = ctx->Top();
  cairo_save(cr);
  ApplyScissor(ctx, cr);
  EmitPath(ctx, cr, !stroke);
  if (stroke)
  {
    cairo_set_line_width(cr, width);
    cairo_set_miter_limit(cr, std::max(1.f, s.miterLimit));
    cairo_set_line_cap(cr, s.lineCap == NVG_ROUND    ? CAIRO_LINE_CAP_ROUND
                           : s.lineCap == NVG_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, s.lineJoin == NVG_ROUND   ? CAIRO_LINE_JOIN_ROUND
                            : s.lineJoin == NVG_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                      : CAIRO_LINE_JOIN_MITER);
  }
  else
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

  double bounds[4];
  PathPixelBounds(cr, stroke, bounds);
  cairo_operator_t op = s.op;
  cairo_pattern_t* pat = nullptr;
  double alpha = 1.0;
  if (op == CAIRO_OPERATOR_CLEAR)
  {
    // Clearing under the shape is removing the destination under an opaque source (Cairo's own clear operator
    // paints the source when it strokes).
    op = CAIRO_OPERATOR_DEST_OUT;
    pat = cairo_pattern_create_rgba(0, 0, 0, 1);
  }
  else
  {
    pat = MakePattern(ctx, paint, bounds);
    alpha = paint.image ? std::clamp(paint.innerColor.a, 0.f, 1.f) : 1.0;
  }
  if (!pat)
  {
    cairo_new_path(cr);
    cairo_restore(cr);
    return;
  }
  cairo_set_source(cr, pat);
  const bool unbounded = OpIsUnbounded(op);
  if (!unbounded && alpha >= 1.0)
  {
    cairo_set_operator(cr, op);
    stroke ? cairo_stroke(cr) : cairo_fill(cr);
  }
  else if (!stroke)
  {
    cairo_clip(cr);
    cairo_set_operator(cr, op);
    cairo_paint_with_alpha(cr, alpha);
  }
  else
  {
    // The stroke's coverage is not a clip Cairo can make: compose the operation on a copy of the target, then put
    // the copy back through the stroke.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, cairo_get_target(cr), 0, 0);
    cairo_pattern_t* copy = cairo_get_source(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m); // the target surface pattern is in pixels
    cairo_pattern_set_matrix(copy, &m);
    cairo_paint(cr);
    cairo_set_operator(cr, op);
    cairo_set_source(cr, pat);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pop_group_to_source(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_stroke(cr);
  }
  cairo_pattern_destroy(pat);
  cairo_new_path(cr);
  cairo_restore(cr);
}

} // namespace

void nvgBeginPath(NVGcontext* ctx)
{
  ctx->points.clear();
  ctx->paths.clear();
  ctx->pathEmpty = true;
  ctx->lastX = ctx->lastY = 0.f;
}

void nvgMoveTo(NVGcontext* ctx, float x, float y)
{
  float fx, fy;
  XformPoint(ctx->Top().xform, x, y, fx, fy);
  if (!Finite(fx, fy)) return;
  StartSubPath(ctx, fx, fy);
}

void nvgLineTo(NVGcontext* ctx, float x, float y)
{
  float fx, fy;
  XformPoint(ctx->Top().xform, x, y, fx, fy);
  AddPoint(ctx, fx, fy);
}

void nvgBezierTo(NVGcontext* ctx, float c1x, float c1y, float c2x, float c2y, float x, float y)
{
  const float* m = ctx->Top().xform;
  float a, b, c, d, e, f;
  XformPoint(m, c1x, c1y, a, b);
  XformPoint(m, c2x, c2y, c, d);
  XformPoint(m, x, y, e, f);
  CubicInFrame(ctx, a, b, c, d, e, f);
}

void nvgQuadTo(NVGcontext* ctx, float cx, float cy, float x, float y)
{
  // The quadratic raised to a cubic in frame units, where the start point lives (an affine map keeps curves).
  float qx, qy, ex, ey;
  XformPoint(ctx->Top().xform, cx, cy, qx, qy);
  XformPoint(ctx->Top().xform, x, y, ex, ey);
  const float sx = ctx->lastX, sy = ctx->lastY;
  CubicInFrame(ctx, sx + 2.f / 3.f * (qx - sx), sy + 2.f / 3.f * (qy - sy), ex + 2.f / 3.f * (qx - ex),
               ey + 2.f / 3.f * (qy - ey), ex, ey);
}

void nvgArc(NVGcontext* ctx, float cx, float cy, float r, float a0, float a1, int dir)
{
  if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(r)) return;
  float da = a1 - a0;
  // A sweep of a full turn or more is exactly one turn in the arc's direction.
  if (dir == NVG_CW)
  {
    if (std::fabs(da) >= 2.f * kPi)
      da = 2.f * kPi;
    else
      while (da < 0.f) da += 2.f * kPi;
  }
  else
  {
    if (std::fabs(da) >= 2.f * kPi)
      da = -2.f * kPi;
    else
      while (da > 0.f) da -= 2.f * kPi;
  }
  const float* m = ctx->Top().xform;
  const float rdev = std::fabs(r) * XformAverageScale(m);
  int n = 1;
  if (rdev > ctx->tessTol)
  {
    const float step = 2.f * std::acos(std::max(-1.f, 1.f - ctx->tessTol / rdev));
    n = (int)std::ceil(std::fabs(da) / std::max(step, 1e-3f));
  }
  n = std::clamp(n, 1, 1024);
  const bool move = ctx->pathEmpty;
  for (int i = 0; i <= n; i++)
  {
    const float a = a0 + da * (float)i / (float)n;
    float fx, fy;
    XformPoint(m, cx + r * std::cos(a), cy + r * std::sin(a), fx, fy);
    if (i == 0 && move)
    {
      if (Finite(fx, fy)) StartSubPath(ctx, fx, fy);
    }
    else
      AddPoint(ctx, fx, fy);
  }
}

void nvgRect(NVGcontext* ctx, float x, float y, float w, float h)
{
  nvgMoveTo(ctx, x, y);
  nvgLineTo(ctx, x, y + h);
  nvgLineTo(ctx, x + w, y + h);
  nvgLineTo(ctx, x + w, y);
  nvgClosePath(ctx);
}

void nvgClosePath(NVGcontext* ctx)
{
  if (ctx->paths.empty()) return;
  SubPath& p = ctx->paths.back();
  p.closed = true;
  // Drawing goes on from the sub-path's first point.
  ctx->lastX = ctx->points[2 * p.first];
  ctx->lastY = ctx->points[2 * p.first + 1];
}

void nvgPathWinding(NVGcontext* ctx, int dir)
{
  if (ctx->paths.empty()) return;
  ctx->paths.back().winding = (dir == NVG_HOLE) ? NVG_HOLE : NVG_SOLID;
}

void nvgFill(NVGcontext* ctx)
{
  DrawShape(ctx, ctx->Top().fill, false, 0.f);
}

void nvgStroke(NVGcontext* ctx)
{
  const State& s = ctx->Top();
  const float width = s.strokeWidth * XformAverageScale(s.xform);
  if (!(width > 0.f) || !std::isfinite(width)) return;
  DrawShape(ctx, s.stroke, true, width);
}
