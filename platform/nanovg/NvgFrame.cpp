// Contexts, frames, the state stack, transforms, scissor, composite operations and framebuffer targets.
#include "platform/nanovg/NvgContext.h"

#include <cmath>
#include <cstring>

namespace nvgimpl
{

void XformIdentity(float* m)
{
  m[0] = 1.f, m[1] = 0.f, m[2] = 0.f, m[3] = 1.f, m[4] = 0.f, m[5] = 0.f;
}

// Works in place: t0, t2 and t4 wait in locals because the old t[0], t[2] and t[4] are still
// needed for the second row. s must be a different array from t, as t[1] is written before s[1] is
// read again. A translation by (10, 0) followed by a scale of 2 gives t[4] = 10 * 2 = 20.
void XformMultiply(float* t, const float* s)
{
  const float t0 = t[0] * s[0] + t[1] * s[2];
  const float t2 = t[2] * s[0] + t[3] * s[2];
  const float t4 = t[4] * s[0] + t[5] * s[2] + s[4];
  t[1] = t[0] * s[1] + t[1] * s[3];
  t[3] = t[2] * s[1] + t[3] * s[3];
  t[5] = t[4] * s[1] + t[5] * s[3] + s[5];
  t[0] = t0, t[2] = t2, t[4] = t4;
}

// The determinant is taken in double so that nearly cancelling products keep their digits. A flat
// or non-finite matrix gives false and leaves the identity in inv, so inv is filled either way.
bool XformInverse(float* inv, const float* t)
{
  const double det = (double)t[0] * t[3] - (double)t[2] * t[1];
  if (!std::isfinite(det) || std::fabs(det) < 1e-12)
  {
    XformIdentity(inv);
    return false;
  }
  const double invdet = 1.0 / det;
  inv[0] = (float)(t[3] * invdet);
  inv[2] = (float)(-t[2] * invdet);
  inv[4] = (float)(((double)t[2] * t[5] - (double)t[3] * t[4]) * invdet);
  inv[1] = (float)(-t[1] * invdet);
  inv[3] = (float)(t[0] * invdet);
  inv[5] = (float)(((double)t[1] * t[4] - (double)t[0] * t[5]) * invdet);
  return true;
}

void XformPoint(const float* m, float x, float y, float& ox, float& oy)
{
  ox = x * m[0] + y * m[2] + m[4];
  oy = x * m[1] + y * m[3] + m[5];
}

// Averages the lengths of the two rows and ignores the translation: a scale of (2, 4) gives 3.
float XformAverageScale(const float* m)
{
  const float sx = std::sqrt(m[0] * m[0] + m[2] * m[2]);
  const float sy = std::sqrt(m[1] * m[1] + m[3] * m[3]);
  return (sx + sy) * 0.5f;
}

// Both colours are the same, so a blend between inner and outer yields this one colour everywhere.
// The memset clears the fields not set here, which drops whatever an earlier paint left in them.
static void SetPaintColor(NVGpaint& p, NVGcolor c)
{
  std::memset(&p, 0, sizeof(p));
  XformIdentity(p.xform);
  p.radius = 0.f;
  p.feather = 1.f;
  p.innerColor = c;
  p.outerColor = c;
}

static void ResetState(State& s)
{
  SetPaintColor(s.fill, NVGcolor{1.f, 1.f, 1.f, 1.f});
  SetPaintColor(s.stroke, NVGcolor{0.f, 0.f, 0.f, 1.f});
  s.strokeWidth = 1.f;
  s.miterLimit = 10.f;
  s.lineCap = NVG_BUTT;
  s.lineJoin = NVG_MITER;
  XformIdentity(s.xform);
  // The corners in scissor keep their old values; they are read only while this flag is set.
  s.hasScissor = false;
  s.op = CAIRO_OPERATOR_OVER;
  s.fontSize = 16.f;
  s.fontBlur = 0.f;
  s.textAlign = NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE;
  s.fontId = -1;
}

// Looks the framebuffer's image up by id on each call, so an image deleted while bound gives null
// rather than a dangling surface.
static cairo_surface_t* BoundSurface(NVGcontext* ctx)
{
  if (ctx->bound)
  {
    Image* img = FindImage(ctx, ctx->bound->image);
    return img ? img->surface : nullptr;
  }
  return ctx->view;
}

void ResetMatrix(NVGcontext* ctx, cairo_t* cr)
{
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, ctx->ratio, ctx->ratio);
  cairo_set_matrix(cr, &m);
}

// Called before drawing to get the context for whatever is bound now; a change of surface ends
// drawing on the old one first. It sets the matrix only, and clipping is left to ApplyScissor.
cairo_t* Target(NVGcontext* ctx)
{
  cairo_surface_t* s = BoundSurface(ctx);
  if (s != ctx->crTarget) DropTarget(ctx);
  if (!s) return nullptr;
  if (!ctx->cr)
  {
    // A view surface may carry a device scale for the window system; while it is drawn here its pixels are the
    // device units, so the frame's ratio alone maps frame units to pixels.
    cairo_surface_get_device_scale(s, &ctx->targetScaleX, &ctx->targetScaleY);
    cairo_surface_set_device_scale(s, 1.0, 1.0);
    ctx->cr = cairo_create(s);
    // The reference keeps the surface alive until DropTarget has given its device scale back, even
    // if its other owners let go earlier.
    ctx->crTarget = cairo_surface_reference(s);
    cairo_set_antialias(ctx->cr, (ctx->flags & NVG_ANTIALIAS) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  }
  if (cairo_status(ctx->cr) != CAIRO_STATUS_SUCCESS)
  {
    // A Cairo error is sticky; start afresh rather than draw nothing for the rest of the frame.
    DropTarget(ctx);
    return Target(ctx);
  }
  // Set on each call, so a matrix left behind by earlier drawing does not carry over.
  ResetMatrix(ctx, ctx->cr);
  return ctx->cr;
}

// Ends drawing in a fixed order: the context goes first, then pending drawing is flushed, then the
// saved device scale is put back while the reference still holds the surface. Calling it with
// nothing open does nothing.
void DropTarget(NVGcontext* ctx)
{
  if (ctx->cr)
  {
    cairo_destroy(ctx->cr);
    ctx->cr = nullptr;
  }
  if (ctx->crTarget)
  {
    cairo_surface_flush(ctx->crTarget);
    cairo_surface_set_device_scale(ctx->crTarget, ctx->targetScaleX, ctx->targetScaleY);
    cairo_surface_destroy(ctx->crTarget);
    ctx->crTarget = nullptr;
  }
}

// The corners were already transformed by nvgScissor, so the matrix must be the plain pixel-ratio
// one here. cairo_clip narrows the clip already in force, so a caller that wants the old clip back
// has to save and restore around it.
void ApplyScissor(NVGcontext* ctx, cairo_t* cr)
{
  const State& s = ctx->Top();
  if (!s.hasScissor) return;
  cairo_new_path(cr);
  cairo_move_to(cr, s.scissor[0], s.scissor[1]);
  for (int i = 1; i < 4; i++) cairo_line_to(cr, s.scissor[2 * i], s.scissor[2 * i + 1]);
  cairo_close_path(cr);
  cairo_clip(cr);
}

bool ScissorEmpty(NVGcontext* ctx)
{
  const State& s = ctx->Top();
  if (!s.hasScissor) return false;
  // Signed area of the scissor's parallelogram: zero width or height gives zero.
  const float* q = s.scissor;
  // Corners 0, 1 and 3 span the parallelogram: a 10 by 5 rectangle at the origin gives 10 * 5 - 0
  // * 0 = 50.
  const float area = (q[2] - q[0]) * (q[7] - q[1]) - (q[6] - q[0]) * (q[3] - q[1]);
  // Written as a negated comparison so that a NaN area also counts as empty.
  return !(std::fabs(area) > 1e-9f);
}

// These operators also change the target where the shape does not cover it, up to the clip, unlike
// the others, which leave those pixels alone.
bool OpIsUnbounded(cairo_operator_t op)
{
  return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
         op == CAIRO_OPERATOR_DEST_ATOP;
}

} // namespace nvgimpl

using namespace nvgimpl;

NVGcontext* nvgCreateMTL(void* layer, int flags)
{
  NVGcontext* ctx = new NVGcontext;
  ctx->flags = flags;
  // Gives state calls made before the first nvgBeginFrame defined values to work on.
  ResetState(ctx->states[0]);
  nvgSetViewSurface(ctx, layer);
  return ctx;
}

// The target is dropped first, while its surface still has its owners. Framebuffers are not freed
// here and must be deleted earlier, because mnvgDeleteFramebuffer goes through their context.
void nvgDeleteMTL(NVGcontext* ctx)
{
  if (!ctx) return;
  DropTarget(ctx);
  DeleteAllImages(ctx);
  DeleteAllFonts(ctx);
  if (ctx->view) cairo_surface_destroy(ctx->view);
  delete ctx;
}

void nvgSetViewSurface(NVGcontext* ctx, void* surface)
{
  if (!ctx) return;
  auto* s = static_cast<cairo_surface_t*>(surface);
  // Anything but a healthy image surface is treated as no view, and drawing then has no target
  // until a framebuffer is bound.
  if (s && (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE))
    s = nullptr;
  if (ctx->crTarget == ctx->view) DropTarget(ctx);
  if (ctx->view) cairo_surface_destroy(ctx->view);
  ctx->view = s ? cairo_surface_reference(s) : nullptr;
}

void nvgBeginFrame(NVGcontext* ctx, float windowWidth, float windowHeight, float devicePixelRatio)
{
  (void)windowWidth, (void)windowHeight; // the target's own size bounds drawing
  // Discards states left by saves that had no matching restore in the previous frame.
  ctx->nstates = 1;
  ResetState(ctx->states[0]);
  ctx->ratio = (std::isfinite(devicePixelRatio) && devicePixelRatio > 0.f) ? devicePixelRatio : 1.f;
  // Tolerances shrink as the ratio grows, so they stay constant in pixels: at ratio 2 this is
  // 0.125 frame units, still a quarter of a pixel.
  ctx->tessTol = 0.25f / ctx->ratio;
  ctx->distTol = 0.01f / ctx->ratio;
  nvgBeginPath(ctx);
}

void nvgEndFrame(NVGcontext* ctx)
{
  DropTarget(ctx); // flushes the surface so callers may read its pixels
}

void nvgSave(NVGcontext* ctx)
{
  // With all kMaxStates entries in use the save is ignored, which keeps the index inside the
  // array.
  if (ctx->nstates >= kMaxStates) return;
  ctx->states[ctx->nstates] = ctx->states[ctx->nstates - 1];
  ctx->nstates++;
}

void nvgRestore(NVGcontext* ctx)
{
  // The bottom state is never popped, so Top() has an entry to return.
  if (ctx->nstates <= 1) return;
  ctx->nstates--;
}

void nvgGlobalCompositeOperation(NVGcontext* ctx, int op)
{
  // Indexed directly by op, so the order of the entries is what gives the values 0 to 7 their
  // meaning.
  static const cairo_operator_t kOps[] = {
      CAIRO_OPERATOR_OVER,      CAIRO_OPERATOR_IN,      CAIRO_OPERATOR_OUT,      CAIRO_OPERATOR_ATOP,
      CAIRO_OPERATOR_DEST_OVER, CAIRO_OPERATOR_DEST_IN, CAIRO_OPERATOR_DEST_OUT, CAIRO_OPERATOR_DEST_ATOP,
  };
  if (op >= 0 && op < 8)
    ctx->Top().op = kOps[op];
  else if (op == NVG_XOR)
    ctx->Top().op = CAIRO_OPERATOR_XOR;
  else
    ctx->Top().op = CAIRO_OPERATOR_OVER;
}

// Only two factor pairs have a Cairo operator of their own here; other pairs fall back to plain
// OVER.
void nvgGlobalCompositeBlendFunc(NVGcontext* ctx, int sfactor, int dfactor)
{
  if (sfactor == NVG_ZERO && dfactor == NVG_ZERO)
    ctx->Top().op = CAIRO_OPERATOR_CLEAR;
  else if (sfactor == NVG_SRC_ALPHA && dfactor == NVG_DST_ALPHA)
    ctx->Top().op = CAIRO_OPERATOR_ADD;
  else
    ctx->Top().op = CAIRO_OPERATOR_OVER;
}

void nvgFillColor(NVGcontext* ctx, NVGcolor color)
{
  SetPaintColor(ctx->Top().fill, color);
}

// The paint's matrix is joined with the current transform now, so later transform calls do not
// move the paint, and MakePattern receives it in frame units.
void nvgFillPaint(NVGcontext* ctx, NVGpaint paint)
{
  State& s = ctx->Top();
  s.fill = paint;
  XformMultiply(s.fill.xform, s.xform);
}

void nvgStrokeColor(NVGcontext* ctx, NVGcolor color)
{
  SetPaintColor(ctx->Top().stroke, color);
}

void nvgStrokePaint(NVGcontext* ctx, NVGpaint paint)
{
  State& s = ctx->Top();
  s.stroke = paint;
  XformMultiply(s.stroke.xform, s.xform);
}

void nvgStrokeWidth(NVGcontext* ctx, float size)
{
  ctx->Top().strokeWidth = size;
}

void nvgMiterLimit(NVGcontext* ctx, float limit)
{
  ctx->Top().miterLimit = limit;
}

void nvgLineCap(NVGcontext* ctx, int cap)
{
  ctx->Top().lineCap = cap;
}

void nvgLineJoin(NVGcontext* ctx, int join)
{
  ctx->Top().lineJoin = join;
}

void nvgResetTransform(NVGcontext* ctx)
{
  XformIdentity(ctx->Top().xform);
}

// The new matrix acts before the current one. After nvgTranslate(10, 0), nvgScale(2, 2) maps x = 3
// to 6 and then to 16.
void nvgTransform(NVGcontext* ctx, float a, float b, float c, float d, float e, float f)
{
  const float t[6] = {a, b, c, d, e, f};
  float m[6];
  std::memcpy(m, t, sizeof(m));
  XformMultiply(m, ctx->Top().xform);
  std::memcpy(ctx->Top().xform, m, sizeof(m));
}

void nvgTranslate(NVGcontext* ctx, float x, float y)
{
  nvgTransform(ctx, 1.f, 0.f, 0.f, 1.f, x, y);
}

void nvgScale(NVGcontext* ctx, float x, float y)
{
  nvgTransform(ctx, x, 0.f, 0.f, y, 0.f, 0.f);
}

// Corners are stored through the transform in force now, so later transforms leave the scissor
// where it is, and a rotated one stays a parallelogram. Negative or NaN sizes become 0, which
// ScissorEmpty reports as empty. A new call replaces the old scissor.
void nvgScissor(NVGcontext* ctx, float x, float y, float w, float h)
{
  State& s = ctx->Top();
  w = std::fmax(0.f, w);
  h = std::fmax(0.f, h);
  const float cx[4] = {x, x + w, x + w, x};
  const float cy[4] = {y, y, y + h, y + h};
  for (int i = 0; i < 4; i++) XformPoint(s.xform, cx[i], cy[i], s.scissor[2 * i], s.scissor[2 * i + 1]);
  s.hasScissor = true;
}

MNVGframebuffer* mnvgCreateFramebuffer(NVGcontext* ctx, int width, int height, int imageFlags)
{
  (void)imageFlags;
  if (!ctx || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
  const int id = nvgCreateImageRGBA(ctx, width, height, 0, nullptr);
  if (!id) return nullptr;
  return new MNVGframebuffer{id, ctx};
}

void mnvgBindFramebuffer(NVGcontext* ctx, MNVGframebuffer* framebuffer)
{
  // Image ids are numbered per context, so a framebuffer from another context would name the wrong
  // image and is ignored. Null returns drawing to the view.
  if (!ctx || (framebuffer && framebuffer->ctx != ctx)) return;
  ctx->bound = framebuffer;
  Target(ctx); // drops drawing on the previous target
}

void mnvgDeleteFramebuffer(MNVGframebuffer* framebuffer)
{
  if (!framebuffer) return;
  NVGcontext* ctx = framebuffer->ctx;
  // Unbound before it is freed, since BoundSurface reads the bound framebuffer on the next draw.
  if (ctx->bound == framebuffer) ctx->bound = nullptr;
  nvgDeleteImage(ctx, framebuffer->image);
  delete framebuffer;
}

void mnvgClearWithColor(NVGcontext* ctx, NVGcolor c)
{
  cairo_t* cr = Target(ctx);
  if (!cr) return;
  cairo_save(cr);
  // The clear covers the whole target whatever the clip, and SOURCE below replaces alpha as well
  // instead of blending over the old pixels.
  cairo_reset_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_flush(cairo_get_target(cr));
}
