// The headless graphics object: the frame tick, the recording back end and the stand-in platform.
#include "IGraphics/IGraphicsHeadless.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/IImageDecode.h"

namespace iplugin::igraphics
{

namespace
{
// Builds one log line: the name, then each value after a space. The %g conversion keeps six
// significant digits and drops trailing zeros, so 10 and 20.5 after PathMoveTo give "PathMoveTo 10
// 20.5". An empty name yields just the spaced numbers, which is how callers append fields to a
// line already begun.
std::string Format(const char* name, std::initializer_list<double> values)
{
  std::string line = name;
  char number[32];
  for (double v : values)
  {
    std::snprintf(number, sizeof number, " %g", v);
    line += number;
  }
  return line;
}
} // namespace

IGraphicsHeadless::IGraphicsHeadless(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale)
    : IGraphics(dlg, w, h, fps, drawScale)
{
}

IGraphicsHeadless::~IGraphicsHeadless()
{
  // The controls go while this object's overrides still exist.
  mCursorHidden = false;
  RemoveAllControls();
}

bool IGraphicsHeadless::RunFrame()
{
  // IsDirty appends to the list without emptying it, so old regions would be drawn again without
  // this. A tick that finds nothing dirty therefore leaves the list empty.
  mRegions.Clear();
  if (!IsDirty(mRegions)) return false;
  // The dirty rectangles are already in mRegions, so the controls can be cleaned now. Cleaning
  // after the drawing would wipe out a dirty mark that a control sets on itself while it draws.
  SetAllControlsClean();
  ActivateGLContext();
  // Outside strict drawing, Draw aligns and merges the list in place, so LastRegions shows the
  // merged regions rather than the controls' own rectangles.
  Draw(mRegions);
  DeactivateGLContext();
  return true;
}

void IGraphicsHeadless::BeginFrame()
{
  Record("BeginFrame");
  // The base class measures the frame time and passes it to the performance display, so the
  // override has to call it as well as log.
  IGraphics::BeginFrame();
}

void IGraphicsHeadless::EndFrame()
{
  Record("EndFrame");
}

void IGraphicsHeadless::PathTransformSetMatrix(const IMatrix& m)
{
  Record(Format("PathTransformSetMatrix", {m.xx, m.yx, m.xy, m.yy, m.tx, m.ty}));
}

void IGraphicsHeadless::PathClear()
{
  Record("PathClear");
}

void IGraphicsHeadless::SetClipRegion(const IRECT& r)
{
  Record(Format("SetClipRegion", {r.L, r.T, r.R, r.B}));
}

void IGraphicsHeadless::DrawResize()
{
  Record(Format("DrawResize", {static_cast<double>(GetBackingPixelScale())}));
}

namespace
{
// Logs the first stop's colour in the order A, R, G, B. Later stops are left out, so two gradients
// that begin with the same colour produce the same text.
std::string Paint(const char* name, const IPattern& pattern)
{
  const IColor& c = pattern.GetStopColor(0);
  return Format(name, {double(c.A), double(c.R), double(c.G), double(c.B)});
}

// The blend method is logged as its enum number. A null blend adds nothing, so a call without a
// blend differs in the log from one that passes a default blend.
void AppendBlend(std::string& line, const IBlend* blend)
{
  if (blend) line += Format(" blend", {double(static_cast<int>(blend->method)), double(blend->weight)});
}
} // namespace

void IGraphicsHeadless::PathClose()
{
  Record("PathClose");
}

void IGraphicsHeadless::PathMoveTo(float x, float y)
{
  Record(Format("PathMoveTo", {x, y}));
}

void IGraphicsHeadless::PathLineTo(float x, float y)
{
  Record(Format("PathLineTo", {x, y}));
}

void IGraphicsHeadless::PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding)
{
  Record(Format("PathArc", {cx, cy, r, a1, a2}) + (winding == EWinding::CW ? " CW" : " CCW"));
}

void IGraphicsHeadless::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2)
{
  Record(Format("PathCubicBezierTo", {c1x, c1y, c2x, c2y, x2, y2}));
}

void IGraphicsHeadless::PathQuadraticBezierTo(float cx, float cy, float x2, float y2)
{
  Record(Format("PathQuadraticBezierTo", {cx, cy, x2, y2}));
}

void IGraphicsHeadless::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                                   const IBlend* blend)
{
  std::string line = Paint("PathStroke", pattern) + Format("", {thickness});
  // Just the first dash length is logged. A stroke of thickness 2 whose dash starts with 4 ends in
  // " 2 dash 4".
  if (options.dash.count > 0) line += Format(" dash", {options.dash.lengths[0]});
  if (options.preserve) line += " preserve";
  AppendBlend(line, blend);
  Record(line);
}

void IGraphicsHeadless::PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend)
{
  std::string line = Paint("PathFill", pattern);
  if (options.fillRule == EFillMode::EvenOdd) line += " evenodd";
  if (options.preserve) line += " preserve";
  AppendBlend(line, blend);
  Record(line);
}

void IGraphicsHeadless::DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, const IBlend* blend)
{
  // A bitmap without a resource name is logged as "-", which keeps the number of fields in the
  // line constant.
  std::string line = "DrawBitmap " + (bitmap.GetResourceName().empty() ? "-" : bitmap.GetResourceName());
  line += Format("", {dest.L, dest.T, dest.R, dest.B, double(srcX), double(srcY)});
  AppendBlend(line, blend);
  Record(line);
  // Drawn into a layer, a bitmap's pixels land in the layer's image (copied at the origin, clipped).
  if (mLayers.empty()) return;
  auto* target = dynamic_cast<HeadlessBitmap*>(mLayers.back()->GetAPIBitmap());
  auto* source = dynamic_cast<HeadlessBitmap*>(bitmap.GetAPIBitmap());
  // A layer or source that is not a HeadlessBitmap, or has no pixels, stops here with the call
  // logged. The indexing below relies on both buffers being filled.
  if (!target || !source || source->Pixels().empty() || target->Pixels().empty()) return;
  // Nearest pixel: the layer's scale over the source's.
  const double k = double(source->GetScale()) / double(target->GetScale());
  for (int y = 0; y < target->GetHeight(); ++y)
    for (int x = 0; x < target->GetWidth(); ++x)
    {
      // With a source of scale 2 and a layer of scale 1, k is 2 and layer pixel (3, 1) reads
      // source pixel (6, 2). Fractions are cut off, not rounded.
      const int sx = static_cast<int>(x * k), sy = static_cast<int>(y * k);
      // Layer pixels beyond the source's edge keep what they held.
      if (sx >= source->GetWidth() || sy >= source->GetHeight()) continue;
      // Four bytes a pixel, alpha included, replace the layer's pixel. The blend, dest, srcX and
      // srcY reach the log but do not affect this copy.
      std::memcpy(&target->Pixels()[(size_t(y) * size_t(target->GetWidth()) + size_t(x)) * 4],
                  &source->Pixels()[(size_t(sy) * size_t(source->GetWidth()) + size_t(sx)) * 4], 4);
    }
}

void IGraphicsHeadless::DoDrawText(const IText&, const char* str, const IRECT& bounds, const IBlend* blend)
{
  std::string line = std::string("DoDrawText ") + str + Format("", {bounds.L, bounds.T, bounds.R, bounds.B});
  AppendBlend(line, blend);
  Record(line);
}

// Places a box of the estimated size inside bounds by the text's alignment, then returns it
// through bounds. Size 20 and "abcd" give 40 by 20; centred both ways in 0 0 100 50, the box is 30
// 15 70 35.
float IGraphicsHeadless::DoMeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  const float w = text.size * 0.5f * static_cast<float>(std::strlen(str));
  const float h = text.size;
  float x = bounds.L, y = bounds.T;
  if (text.align == ETextAlignH::Centre)
    x = bounds.MW() - w / 2.0f;
  else if (text.align == ETextAlignH::Right)
    x = bounds.R - w;
  if (text.valign == ETextAlignV::Middle)
    y = bounds.MH() - h / 2.0f;
  else if (text.valign == ETextAlignV::Bottom)
    y = bounds.B - h;
  IRECT r(x, y, x + w, y + h);
  // The rotation step needs the caller's original bounds, so they are overwritten afterwards. The
  // returned width is the one before rotation.
  DoMeasureTextRotation(text, bounds, r);
  bounds = r;
  Record(std::string("DoMeasureText ") + str);
  return w;
}

IColor IGraphicsHeadless::GetPoint(int, int)
{
  return COLOR_BLACK;
}

void IGraphicsHeadless::UpdateLayer()
{
  // PushLayer and PopLayer change the stack before calling this, so the first layer started logs 1
  // and the last one ended logs 0. The cast is required because braces reject an implicit integer
  // to double conversion.
  Record(Format("UpdateLayer", {double(mLayers.size())}));
}

// Hands out a copy, so the caller may alter data without touching the layer. A null layer, a
// foreign bitmap or an image without area empties data and returns false.
bool IGraphicsHeadless::GetLayerBitmapData(const ILayerPtr& layer, std::vector<uint8_t>& data)
{
  auto* image = layer ? dynamic_cast<HeadlessBitmap*>(layer->GetAPIBitmap()) : nullptr;
  data = image ? image->Pixels() : std::vector<uint8_t>();
  return !data.empty();
}

void IGraphicsHeadless::ApplyShadowMask(const ILayerPtr&, std::vector<uint8_t>& mask, const IShadow&)
{
  Record("ApplyShadowMask");
  mShadowMask = mask;
}

bool IGraphicsHeadless::BitmapExtSupported(const char* ext)
{
  return ImageExtSupported(ext);
}

APIBitmap* IGraphicsHeadless::LoadAPIBitmap(const char* fileNameOrResID, int scale, EResourceLocation, const char*)
{
  DecodedImage image = DecodeImageFile(fileNameOrResID ? fileNameOrResID : "");
  // Counted before the result is tested, so failed decodes are included, while image numbers are
  // used up by successful ones alone.
  ++mDecodeCount;
  if (image.rgba.empty()) return nullptr;
  return new HeadlessBitmap(mNextImage++, image.width, image.height, static_cast<float>(scale), 1.0f,
                            std::move(image.rgba));
}

APIBitmap* IGraphicsHeadless::LoadAPIBitmap(const char*, const void* data, int dataSize, int scale)
{
  DecodedImage image = DecodeImageBytes(data, dataSize);
  ++mDecodeCount;
  if (image.rgba.empty()) return nullptr;
  return new HeadlessBitmap(mNextImage++, image.width, image.height, static_cast<float>(scale), 1.0f,
                            std::move(image.rgba));
}

APIBitmap* IGraphicsHeadless::CreateAPIBitmap(int width, int height, float scale, double drawScale, bool)
{
  Record(Format("CreateAPIBitmap", {double(width), double(height), scale, drawScale}));
  // Both sizes are tested before the conversion, since a negative int would become a huge size_t.
  // A 10 by 5 image takes 200 bytes, zeroed to transparent black; one without area gets an empty
  // buffer.
  const size_t bytes = width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
  return new HeadlessBitmap(mNextImage++, std::max(width, 0), std::max(height, 0), scale, static_cast<float>(drawScale),
                            std::vector<uint8_t>(bytes, 0));
}

// A null font counts as 0 bytes: the attempt is still logged, and the result is false.
bool IGraphicsHeadless::LoadAPIFont(const char* fontID, const PlatformFontPtr& font)
{
  const int size = font ? font->GetFontData()->GetSize() : 0;
  Record(std::string("LoadAPIFont ") + (fontID ? fontID : "") + Format("", {double(size)}));
  return size > 0;
}

void* IGraphicsHeadless::OpenWindow(void*)
{
  // Set before the delegate is called, so GetWindow already returns the view while the layout and
  // open callbacks run.
  mOpen = true;
  GetDelegate().LayoutUI(this);
  GetDelegate().OnUIOpen();
  return &mView;
}

void IGraphicsHeadless::CloseWindow()
{
  mOpen = false;
}

void IGraphicsHeadless::GetMouseLocation(float& x, float& y) const
{
  x = mMouseX;
  y = mMouseY;
}

void IGraphicsHeadless::HideMouseCursor(bool hide, bool lock)
{
  mCursorHidden = hide;
  // The lock holds just while the cursor is hidden; showing the cursor releases it whatever lock
  // says.
  mCursorLock = hide && lock;
}

bool IGraphicsHeadless::OpenURL(const char* url, const char*, const char*, const char*)
{
  Record(std::string("OpenURL ") + (url ? url : ""));
  return true;
}

} // namespace iplugin::igraphics
