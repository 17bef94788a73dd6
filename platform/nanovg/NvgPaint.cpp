// Paints: the gradient and image paint constructors, and their translation into Cairo sources.
#include "platform/nanovg/NvgContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace nvgimpl;

namespace
{

// A linear gradient is a distance field whose half height is this large, so only its far edge shows.
constexpr float kLinearLarge = 1e5f;

// The transform places a box centred on the paint-space origin, with ex and ey as half sizes. A
// NaN feather also becomes 1, because std::max keeps its first argument when the comparison fails.
NVGpaint Gradient(const float* xform, float ex, float ey, float radius, float feather, NVGcolor icol, NVGcolor ocol)
{
  NVGpaint p;
  std::memset(&p, 0, sizeof(p));
  std::memcpy(p.xform, xform, sizeof(p.xform));
  p.extent[0] = ex;
  p.extent[1] = ey;
  p.radius = radius;
  p.feather = std::max(1.f, feather); // at least one unit long
  p.innerColor = icol;
  p.outerColor = ocol;
  return p;
}

// NaN and both infinities become 0, so positive infinity does not saturate to 1.
float Clamp01(float v)
{
  return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
}

void AddStop(cairo_pattern_t* p, double offset, NVGcolor c)
{
  cairo_pattern_add_color_stop_rgba(p, offset, Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a));
}

// Cairo's pattern matrix runs from user space to pattern space, so callers pass the inverse of the
// paint's transform.
void SetMatrix(cairo_pattern_t* p, const float* inv)
{
  cairo_matrix_t m;
  cairo_matrix_init(&m, inv[0], inv[1], inv[2], inv[3], inv[4], inv[5]);
  cairo_pattern_set_matrix(p, &m);
}

// Signed distance to the box edge: negative inside, zero on the edge, positive outside. With ex =
// ey = 10 and rad = 2, the point (13, 0) gives dx = 5 and dy = -8, hence 0 + 5 - 2 = 3.
float SdRoundRect(float px, float py, float ex, float ey, float rad)
{
  const float dx = std::fabs(px) - (ex - rad), dy = std::fabs(py) - (ey - rad);
  const float mx = std::max(dx, 0.f), my = std::max(dy, 0.f);
  return std::min(std::max(dx, dy), 0.f) + std::sqrt(mx * mx + my * my) - rad;
}

// The general gradient (a rounded-rectangle distance field), rasterised over the shape's pixel box.
cairo_pattern_t* RasterGradient(NVGcontext* ctx, const NVGpaint& paint, const float* inv, const double bounds[4])
{
  cairo_surface_t* target = ctx->crTarget;
  if (!target) return nullptr;
  const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
  const int x0 = std::max(0, (int)std::floor(bounds[0])), y0 = std::max(0, (int)std::floor(bounds[1]));
  const int x1 = std::min(tw, (int)std::ceil(bounds[2])), y1 = std::min(th, (int)std::ceil(bounds[3]));
  // A shape wholly off the target has no pixels to fill; DrawShape takes null as nothing to draw.
  if (x1 <= x0 || y1 <= y0) return nullptr;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(img);
    return nullptr;
  }
  const NVGcolor a = paint.innerColor, b = paint.outerColor;
  // ARGB32 holds premultiplied colour, so both ends are multiplied by alpha before they are
  // blended.
  const float pa[4] = {Clamp01(a.r) * Clamp01(a.a), Clamp01(a.g) * Clamp01(a.a), Clamp01(a.b) * Clamp01(a.a),
                       Clamp01(a.a)};
  const float pb[4] = {Clamp01(b.r) * Clamp01(b.a), Clamp01(b.g) * Clamp01(b.a), Clamp01(b.b) * Clamp01(b.a),
                       Clamp01(b.a)};
  unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  const float f = paint.feather;
  for (int y = y0; y < y1; y++)
  {
    auto* row = reinterpret_cast<uint32_t*>(data + (size_t)(y - y0) * stride);
    for (int x = x0; x < x1; x++)
    {
      float px, py;
      // Samples at the pixel's centre, first in frame units and then in paint space. At ratio 2,
      // pixel 10 is sampled at 10.5 / 2 = 5.25.
      XformPoint(inv, (x + 0.5f) / ctx->ratio, (y + 0.5f) / ctx->ratio, px, py);
      // The ramp is centred on the edge: distance -f/2 gives 0 and +f/2 gives 1. With f = 4, a
      // distance of 1 gives (1 + 2) / 4 = 0.75.
      const float t =
          std::clamp((SdRoundRect(px, py, paint.extent[0], paint.extent[1], paint.radius) + f * 0.5f) / f, 0.f, 1.f);
      uint32_t c[4];
      for (int k = 0; k < 4; k++) c[k] = (uint32_t)std::lround((pa[k] + (pb[k] - pa[k]) * t) * 255.f);
      row[x - x0] = (c[3] << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
    }
  }
  // Cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(img);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
  // The pattern holds its own reference, so the surface lives as long as the pattern does.
  cairo_surface_destroy(img);
  cairo_matrix_t m;
  // Frame units to pixels of the small image: scale by the ratio, then subtract the box's corner.
  cairo_matrix_init(&m, ctx->ratio, 0, 0, ctx->ratio, -x0, -y0);
  cairo_pattern_set_matrix(pat, &m);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  return pat;
}

} // namespace

namespace nvgimpl
{

// The caller owns the returned pattern and must destroy it; null means draw nothing. An image's
// alpha is not applied here: DrawShape takes it from innerColor. The bounds are in target pixels
// and matter only to the raster fallback.
cairo_pattern_t* MakePattern(NVGcontext* ctx, const NVGpaint& paint, double bounds[4])
{
  const NVGcolor ic = paint.innerColor, oc = paint.outerColor;
  if (paint.image == 0 && std::memcmp(&ic, &oc, sizeof(ic)) == 0)
    return cairo_pattern_create_rgba(Clamp01(ic.r), Clamp01(ic.g), Clamp01(ic.b), Clamp01(ic.a));

  if (paint.image != 0)
  {
    Image* img = FindImage(ctx, paint.image);
    if (!img) return nullptr; // an unknown image (or id 0) draws nothing
    // Image pixels -> paint space (the image stretched over extent) -> frame units.
    float m[6] = {paint.extent[0] / (float)img->w, 0.f, 0.f, paint.extent[1] / (float)img->h, 0.f, 0.f};
    XformMultiply(m, paint.xform);
    float inv[6];
    if (!XformInverse(inv, m)) return nullptr;
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(img->surface);
    SetMatrix(pat, inv);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_BILINEAR);
    return pat;
  }

  float inv[6];
  // Written as a negation so that a NaN feather is refused too; the ramps below need a positive
  // length.
  if (!XformInverse(inv, paint.xform) || !(paint.feather > 0.f)) return nullptr;
  const float f = paint.feather, r = paint.radius;
  // Recognises paints from nvgLinearGradient, whose side edges are too far away to affect the
  // ramp.
  if (r == 0.f && paint.extent[0] >= kLinearLarge * 0.5f)
  {
    // Linear: the ramp runs along paint y across the field's far edge.
    cairo_pattern_t* pat = cairo_pattern_create_linear(0.0, paint.extent[1] - f * 0.5, 0.0, paint.extent[1] + f * 0.5);
    AddStop(pat, 0.0, ic);
    AddStop(pat, 1.0, oc);
    SetMatrix(pat, inv);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    return pat;
  }
  // Equal extents and radius make the box a circle. Cairo needs a non-negative inner radius, so a
  // ramp reaching past the centre goes to the raster path.
  if (r > 0.f && paint.extent[0] == r && paint.extent[1] == r && r - f * 0.5f >= 0.f)
  {
    // Radial: a circle's distance field is a ramp between two radii.
    cairo_pattern_t* pat = cairo_pattern_create_radial(0.0, 0.0, r - f * 0.5, 0.0, 0.0, r + f * 0.5);
    AddStop(pat, 0.0, ic);
    AddStop(pat, 1.0, oc);
    SetMatrix(pat, inv);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    return pat;
  }
  return RasterGradient(ctx, paint, inv, bounds);
}

} // namespace nvgimpl

NVGpaint nvgLinearGradient(NVGcontext*, float sx, float sy, float ex, float ey, NVGcolor icol, NVGcolor ocol)
{
  float dx = ex - sx, dy = ey - sy;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Coinciding ends have no direction; pointing down keeps the transform invertible.
  if (d > 0.0001f)
    dx /= d, dy /= d;
  else
    dx = 0.f, dy = 1.f;
  // Paint y runs along the gradient and the origin sits kLinearLarge before the start. From (0, 0)
  // to (0, 100), the far edge is at 100050 and the feather is 100, so the ramp covers paint y
  // 100000 to 100100, which is frame y 0 to 100.
  const float xform[6] = {dy, -dx, dx, dy, sx - dx * kLinearLarge, sy - dy * kLinearLarge};
  return Gradient(xform, kLinearLarge, kLinearLarge + d * 0.5f, 0.f, d, icol, ocol);
}

// The edge lies midway between the radii and the feather spans them: 10 and 30 give r = 20 and
// feather 20, so the ramp runs from 10 to 30. If outr is not above inr, Gradient raises the
// feather to 1.
NVGpaint nvgRadialGradient(NVGcontext*, float cx, float cy, float inr, float outr, NVGcolor icol, NVGcolor ocol)
{
  const float r = (inr + outr) * 0.5f;
  const float xform[6] = {1.f, 0.f, 0.f, 1.f, cx, cy};
  return Gradient(xform, r, r, r, outr - inr, icol, ocol);
}

// The corner and size become a centre and half sizes: x = 10 with w = 100 gives centre 60 and
// extent 50.
NVGpaint nvgBoxGradient(NVGcontext*, float x, float y, float w, float h, float r, float f, NVGcolor icol, NVGcolor ocol)
{
  const float xform[6] = {1.f, 0.f, 0.f, 1.f, x + w * 0.5f, y + h * 0.5f};
  return Gradient(xform, w * 0.5f, h * 0.5f, r, f, icol, ocol);
}

// The point (cx, cy) is where the image's first corner lands, and the rotation, in radians, turns
// about it. Here extent is the full size, not half as in the gradients.
NVGpaint nvgImagePattern(NVGcontext*, float cx, float cy, float w, float h, float angle, int image, float alpha)
{
  NVGpaint p;
  std::memset(&p, 0, sizeof(p));
  const float cs = std::cos(angle), sn = std::sin(angle);
  const float xform[6] = {cs, sn, -sn, cs, cx, cy};
  std::memcpy(p.xform, xform, sizeof(p.xform));
  p.extent[0] = w;
  p.extent[1] = h;
  // Image 0 is a failed load: the paint keeps a non-zero id that names no image, so it draws nothing rather than a
  // white box (a paint whose image is 0 is a plain colour).
  p.image = image > 0 ? image : -1;
  p.innerColor = p.outerColor = NVGcolor{1.f, 1.f, 1.f, alpha};
  return p;
}
