// Fuzz target for the SVG reader: any bytes must neither crash nor read past their end, and whatever is read
// must hold together: whole cubic segments, finite points inside their bounds, usable gradients.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/nanosvg/NanoSVG.h"

namespace
{
void Check(bool ok)
{
  if (!ok) __builtin_trap();
}

void CheckPaint(const SvgPaint& paint)
{
  Check(paint.type >= kSvgPaintNone && paint.type <= kSvgPaintRadialGradient);
  const bool gradient = paint.type == kSvgPaintLinearGradient || paint.type == kSvgPaintRadialGradient;
  Check(gradient == (paint.gradient != nullptr));
  if (!gradient) return;
  Check(paint.gradient->nstops >= 2 && paint.gradient->stops);
  for (int i = 0; i < paint.gradient->nstops; ++i)
  {
    const float offset = paint.gradient->stops[i].offset;
    Check(offset >= 0.f && offset <= 1.f);
    Check(i == 0 || offset >= paint.gradient->stops[i - 1].offset);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The reader takes zero-terminated text; the copy ends exactly where the input does.
  const std::string text(reinterpret_cast<const char*>(data), size);
  SvgImage* image = nsvgParse(text.c_str(), "px", 96.f);
  if (!image) return 0;
  Check(image->width >= 0.f && image->height >= 0.f);
  for (const SvgShape* shape = image->shapes; shape; shape = shape->next)
  {
    CheckPaint(shape->fill);
    CheckPaint(shape->stroke);
    Check(shape->strokeDashCount >= 0 && shape->strokeDashCount <= kSvgMaxDashes);
    for (const SvgPath* path = shape->paths; path; path = path->next)
    {
      Check(path->npts >= 4 && (path->npts - 1) % 3 == 0);
      for (int i = 0; i < path->npts; ++i)
      {
        const float x = path->pts[2 * i], y = path->pts[2 * i + 1];
        Check(std::isfinite(x) && std::isfinite(y));
        Check(x >= path->bounds[0] && x <= path->bounds[2] && y >= path->bounds[1] && y <= path->bounds[3]);
      }
    }
  }
  nsvgDelete(image);
  return 0;
}
