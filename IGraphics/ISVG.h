// ISVG and SVGHolder: the handle of a parsed SVG image that controls keep, and the cache entry that owns the image.
#pragma once

#include "platform/nanosvg/NanoSVG.h"

namespace iplugin::igraphics
{

// Owns one parsed image; the SVG cache holds these.
class SVGHolder
{
public:
  explicit SVGHolder(SvgImage* image) : mImage(image) {}
  ~SVGHolder() { nsvgDelete(mImage); }
  SVGHolder(const SVGHolder&) = delete;
  SVGHolder& operator=(const SVGHolder&) = delete;

  SvgImage* mImage = nullptr;
};

// A reference to an image in the SVG cache, valid while the cache holds it (until the last graphics object goes).
// The empty ISVG (default) stands for a file that was missing or not an SVG document; it draws nothing. A plain
// value.
struct ISVG
{
  ISVG() = default;
  explicit ISVG(SvgImage* image) : mImage(image) {}

  // The image's size in its units; 0 for the empty ISVG.
  float W() const { return mImage ? mImage->width : 0.0f; }
  float H() const { return mImage ? mImage->height : 0.0f; }
  // An image with an area: only these are drawn.
  bool IsValid() const { return mImage && W() > 0.0f && H() > 0.0f; }
  explicit operator bool() const { return mImage != nullptr; }

  SvgImage* mImage = nullptr;
};

} // namespace iplugin::igraphics
