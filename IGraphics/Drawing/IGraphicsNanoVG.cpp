// The vector drawing back end: frames and framebuffers, paths and paints, bitmaps and their cache, layers and the
// layer shadow, and text.
#include "IGraphics/Drawing/IGraphicsNanoVG.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "IGraphics/Drawing/NanoVGFonts.h"
#include "KIT/KIT_AsciiCase.h"
#include "platform/nanovg/NanoVG.h"

namespace iplugin::igraphics
{

// --- Conversions ---

NVGcolor NanoVGColor(const IColor& c, const IBlend* blend)
{
  // The weight scales alpha only and is not clamped here: alpha 128 at weight 0.5 gives 64 / 255,
  // about 0.25.
  const float w = blend ? blend->weight : 1.0f;
  return NVGcolor{c.R / 255.0f, c.G / 255.0f, c.B / 255.0f, (c.A * w) / 255.0f};
}

void NanoVGRect(NVGcontext* ctx, const IRECT& r)
{
  nvgRect(ctx, r.L, r.T, r.W(), r.H());
}

void NanoVGSetBlendMode(NVGcontext* ctx, const IBlend* blend)
{
  // The composite operation is NanoVG state that outlives this call, so the drawing methods below
  // set source-over again once they have painted.
  if (!blend)
  {
    nvgGlobalCompositeOperation(ctx, NVG_SOURCE_OVER);
    return;
  }
  switch (blend->method)
  {
  case EBlend::SourceOver:
    nvgGlobalCompositeOperation(ctx, NVG_SOURCE_OVER);
    break;
  case EBlend::SourceIn:
    nvgGlobalCompositeOperation(ctx, NVG_SOURCE_IN);
    break;
  case EBlend::SourceOut:
    nvgGlobalCompositeOperation(ctx, NVG_SOURCE_OUT);
    break;
  case EBlend::SourceAtop:
    nvgGlobalCompositeOperation(ctx, NVG_ATOP);
    break;
  case EBlend::DestinationOver:
    nvgGlobalCompositeOperation(ctx, NVG_DESTINATION_OVER);
    break;
  case EBlend::DestinationIn:
    nvgGlobalCompositeOperation(ctx, NVG_DESTINATION_IN);
    break;
  case EBlend::DestinationOut:
    nvgGlobalCompositeOperation(ctx, NVG_DESTINATION_OUT);
    break;
  case EBlend::DestinationAtop:
    nvgGlobalCompositeOperation(ctx, NVG_DESTINATION_ATOP);
    break;
  case EBlend::Additive:
    // Blend factors are given directly here: the source times its own alpha is added to the
    // destination times the destination's alpha.
    nvgGlobalCompositeBlendFunc(ctx, NVG_SRC_ALPHA, NVG_DST_ALPHA);
    break;
  case EBlend::Xor:
    nvgGlobalCompositeOperation(ctx, NVG_XOR);
    break;
  default:
    break; // unknown: the previous composite state stays
  }
}

bool NanoVGPaint(NVGcontext* ctx, const IPattern& pattern, const IBlend* blend, NVGpaint& paint)
{
  // The clamp keeps the index inside the stop array whatever the count says. A count of 0 or 1
  // gives index 0, so both ends take the same colour.
  const int last = std::clamp(pattern.stopCount, 1, IPattern::kMaxStops) - 1;
  const NVGcolor inner = NanoVGColor(pattern.GetStopColor(0), blend);
  const NVGcolor outer = NanoVGColor(pattern.GetStopColor(last), blend);
  const IMatrix& m = pattern.transform;
  const double det = m.xx * m.yy - m.yx * m.xy;
  // A pattern matrix that cannot be inverted maps the drawing onto a line or a point: there is no gradient.
  if (!std::isfinite(det) || det == 0.0) return false;
  // The pattern matrix leads from drawing space to gradient space, while NanoVG wants the
  // gradient's points in drawing space, hence the inverse. With xx = yy = 0.01 and ty = -0.1, det
  // is 0.0001, the inverse yy is 100 and the inverse ty is 10.
  const double d = 1.0 / det;
  const double xx = m.yy * d, yx = -m.yx * d, xy = -m.xy * d, yy = m.xx * d;
  const double tx = -m.tx * xx - m.ty * xy, ty = -m.tx * yx - m.ty * yy;
  if (pattern.kind == EPatternKind::RadialGradient)
  {
    // The centre is the gradient's origin brought into drawing space, and the radii come from the
    // inverse's xx. With a matrix xx and yy of 0.02 and a first stop at 0.2, the inner radius is
    // 10 and the outer 50.
    paint = nvgRadialGradient(ctx, float(tx), float(ty), float(pattern.stops[0].offset * xx), float(xx), inner, outer);
  }
  else
  {
    // The gradient runs from the point (0, 0) to the point (0, 1) of gradient space. In the
    // example of yy = 0.01 and ty = -0.1 that is from y = 10 to y = 110.
    paint = nvgLinearGradient(ctx, float(tx), float(ty), float(xy + tx), float(yy + ty), inner, outer);
  }
  return true;
}

// --- Bitmap ---

IGraphicsNanoVG::Bitmap::Bitmap(NVGcontext* ctx, const char* /*path*/, float sourceScale, int image, bool shared)
    : mVG(ctx), mShared(shared)
{
  int w = 0, h = 0;
  // Image 0 is NanoVG's failure value. It leaves the size at 0 x 0, and both LoadBitmap methods
  // use it to tell a failed decode.
  if (image) nvgImageSize(ctx, image, &w, &h);
  mImage = image;
  mWidth = w;
  mHeight = h;
  mScale = sourceScale;
  mDrawScale = 1.0f;
}

// The constructor runs an empty frame of its own, so no other frame may be open on the context.
// CreateAPIBitmap closes the current one before it comes here.
IGraphicsNanoVG::Bitmap::Bitmap(IGraphicsNanoVG* owner, NVGcontext* ctx, int width, int height, float scale,
                                float drawScale)
    : mOwner(owner), mVG(ctx)
{
  mFBO = mnvgCreateFramebuffer(ctx, width, height, 0);
  mnvgBindFramebuffer(ctx, mFBO);
  mnvgClearWithColor(ctx, NVGcolor{0.0f, 0.0f, 0.0f, 0.0f});
  nvgBeginFrame(ctx, float(width), float(height), 1.0f);
  nvgEndFrame(ctx);
  // The image belongs to the framebuffer and is not deleted separately; the destructor releases
  // the framebuffer alone. Without a framebuffer the image is 0.
  mImage = mFBO ? mFBO->image : 0;
  mWidth = width;
  mHeight = height;
  mScale = scale;
  mDrawScale = drawScale;
}

IGraphicsNanoVG::Bitmap::Bitmap(NVGcontext* ctx, int width, int height, const unsigned char* rgba, float scale,
                                float drawScale)
    : mVG(ctx)
{
  mImage = nvgCreateImageRGBA(ctx, width, height, 0, rgba);
  mWidth = width;
  mHeight = height;
  mScale = scale;
  mDrawScale = drawScale;
}

IGraphicsNanoVG::Bitmap::~Bitmap()
{
  if (mShared) return;
  if (mFBO)
  {
    // NanoVG queues drawing until the frame ends, so commands that use this framebuffer may still
    // be pending. The owner therefore decides whether it is deleted now or after the frame.
    if (mOwner)
      mOwner->DeleteFBO(mFBO);
    else
      mnvgDeleteFramebuffer(mFBO);
  }
  else if (mImage && mVG)
  {
    nvgDeleteImage(mVG, mImage);
  }
}

// --- Lifecycle ---

IGraphicsNanoVG::IGraphicsNanoVG(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale)
{
  // Paired with the release in the destructor, not with the view, so the font cache is held while
  // views come and go.
  nanovg_fonts::RetainFontCache();
}

IGraphicsNanoVG::~IGraphicsNanoVG()
{
  // Controls hold layers whose framebuffers belong to the context: they go first.
  RemoveAllControls();
  nanovg_fonts::ReleaseFontCache();
  // Framebuffers that the controls' layers gave up during an open frame are still on the stack,
  // and they have to go while the context exists.
  ClearFBOStack();
  // Images belong to the context: they go before it does.
  mBitmapCache = std::make_unique<StaticStorage<APIBitmap>>();
  mBitmapCount = 0;
  if (mMainFrameBuffer) mnvgDeleteFramebuffer(mMainFrameBuffer);
  mMainFrameBuffer = nullptr;
  // The context goes last because the bitmaps and framebuffers above are deleted through it. After
  // OnViewDestroyed the pointers are already null and these steps find nothing to do.
  if (mVG) nvgDeleteMTL(mVG);
  mVG = nullptr;
}

void IGraphicsNanoVG::OnViewInitialized(void* view)
{
  // Only the context is made here. The main framebuffer comes from DrawResize, which needs this
  // context to create one.
  mVG = nvgCreateMTL(view, NVG_ANTIALIAS | NVG_TRIPLE_BUFFER);
}

void IGraphicsNanoVG::OnViewDestroyed()
{
  RemoveAllControls();
  // A new empty cache takes the old one's place instead of a null pointer, because LoadBitmap
  // dereferences the cache without a test. The old bitmaps are destroyed here, while their context
  // still exists.
  mBitmapCache = std::make_unique<StaticStorage<APIBitmap>>();
  mBitmapCount = 0;
  ClearFBOStack();
  if (mMainFrameBuffer) mnvgDeleteFramebuffer(mMainFrameBuffer);
  mMainFrameBuffer = nullptr;
  if (mVG) nvgDeleteMTL(mVG);
  mVG = nullptr;
}

float IGraphicsNanoVG::FrameW() const
{
  // A width of 333 at draw scale 1.5 is 499.5 and becomes 499. DrawResize truncates the same
  // product, which keeps the frame and the framebuffer in step.
  return float(int(Width() * GetDrawScale()));
}

float IGraphicsNanoVG::FrameH() const
{
  return float(int(Height() * GetDrawScale()));
}

void IGraphicsNanoVG::DrawResize()
{
  ActivateGLContext();
  // The destructor of this local object deactivates the context on every way out of the method,
  // after the old framebuffer is gone and the new one is made.
  struct Deactivate
  {
    IGraphicsNanoVG* g;
    ~Deactivate() { g->DeactivateGLContext(); }
  } deactivate{this};
  if (mMainFrameBuffer) mnvgDeleteFramebuffer(mMainFrameBuffer);
  // Cleared at once, so that without a context no pointer to the deleted framebuffer remains for
  // BeginFrame or EndFrame.
  mMainFrameBuffer = nullptr;
  if (mVG)
  {
    const float ss = GetScreenScale();
    // Truncation comes before the screen scale: 499.5 points at screen scale 2 give 998 pixels,
    // not 999. That is exactly FrameW times the screen scale.
    mMainFrameBuffer = mnvgCreateFramebuffer(mVG, int(int(Width() * GetDrawScale()) * ss),
                                             int(int(Height() * GetDrawScale()) * ss), 0);
  }
}

// --- Frames ---

void IGraphicsNanoVG::BeginFrame()
{
  // Set even without a context. From here until EndFrame clears it, DeleteFBO puts framebuffers
  // aside and CreateAPIBitmap has to interrupt the open frame.
  mInDraw = true;
  IGraphics::BeginFrame();
  if (!mVG) return;
  mnvgBindFramebuffer(mVG, mMainFrameBuffer);
  nvgBeginFrame(mVG, FrameW(), FrameH(), GetScreenScale());
}

void IGraphicsNanoVG::EndFrame()
{
  if (mVG)
  {
    const float w = FrameW(), h = FrameH();
    // Ending the frame sends its queued drawing to the main framebuffer. This has to come before
    // the view is bound, or that drawing would land in the view instead.
    nvgEndFrame(mVG);
    mnvgBindFramebuffer(mVG, nullptr);
    nvgBeginFrame(mVG, w, h, GetScreenScale());
    const NVGpaint paint =
        nvgImagePattern(mVG, 0.0f, 0.0f, w, h, 0.0f, mMainFrameBuffer ? mMainFrameBuffer->image : 0, 1.0f);
    nvgSave(mVG);
    nvgResetTransform(mVG);
    // The translation precedes nvgRect and nvgFillPaint because NanoVG applies the current
    // transform when each is called. Rectangle and image thus move together.
    nvgTranslate(mVG, mXTranslation, mYTranslation);
    nvgBeginPath(mVG);
    nvgRect(mVG, 0.0f, 0.0f, w, h);
    nvgFillPaint(mVG, paint);
    nvgFill(mVG);
    nvgRestore(mVG);
    nvgEndFrame(mVG);
  }
  mInDraw = false;
  // The stack is emptied only after both frames have ended, when no queued command can refer to
  // these framebuffers any longer.
  ClearFBOStack();
}

void IGraphicsNanoVG::DeleteFBO(MNVGframebuffer* fbo)
{
  if (!mInDraw)
  {
    mnvgDeleteFramebuffer(fbo);
    return;
  }
  // The mutex guards the stack alone. ClearFBOStack holds it too, and deletes through NanoVG
  // directly, since calling back into this method could lock it a second time.
  std::lock_guard<std::mutex> lock(mFBOMutex);
  mFBOStack.push_back(fbo);
}

void IGraphicsNanoVG::ClearFBOStack()
{
  std::lock_guard<std::mutex> lock(mFBOMutex);
  while (!mFBOStack.empty())
  {
    mnvgDeleteFramebuffer(mFBOStack.back());
    mFBOStack.pop_back();
  }
}

// --- Paths and paint ---

void IGraphicsNanoVG::PathTransformSetMatrix(const IMatrix& m)
{
  // NanoVG applies the transform added last to the points first, so a point goes through m, then
  // loses the layer's corner, then is scaled. With m the identity, a layer at L = 10 and draw
  // scale 2, x = 15 ends at (15 - 10) * 2 = 10.
  nvgResetTransform(mVG);
  nvgScale(mVG, GetDrawScale(), GetDrawScale());
  if (!mLayers.empty())
  {
    const IRECT& b = mLayers.back()->Bounds();
    nvgTranslate(mVG, -b.L, -b.T);
  }
  nvgTransform(mVG, float(m.xx), float(m.yx), float(m.xy), float(m.yy), float(m.tx), float(m.ty));
}

void IGraphicsNanoVG::PathClear()
{
  nvgBeginPath(mVG);
}

void IGraphicsNanoVG::SetClipRegion(const IRECT& r)
{
  // NanoVG takes the rectangle through the transform in force at this call, so the matrix has to
  // be set before the clip.
  nvgScissor(mVG, r.L, r.T, r.R - r.L, r.B - r.T);
}

void IGraphicsNanoVG::PathSetWinding(bool clockwise)
{
  // NanoVG gives NVG_HOLE the same value as NVG_CW, and NVG_SOLID the same as NVG_CCW. The winding
  // applies to the latest sub-path, so it has to follow that sub-path's points.
  nvgPathWinding(mVG, clockwise ? NVG_HOLE : NVG_SOLID);
}

void IGraphicsNanoVG::PathClose()
{
  nvgClosePath(mVG);
}

void IGraphicsNanoVG::PathMoveTo(float x, float y)
{
  nvgMoveTo(mVG, x, y);
}

void IGraphicsNanoVG::PathLineTo(float x, float y)
{
  nvgLineTo(mVG, x, y);
}

void IGraphicsNanoVG::PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding)
{
  // Angles arrive in degrees with 0 at the top, while NanoVG counts radians from the positive x
  // axis. An angle of 0 becomes -90 degrees, the top, and 90 becomes 0, the right-hand side.
  const float k = 3.1415927f / 180.0f;
  nvgArc(mVG, cx, cy, r, (a1 - 90.0f) * k, (a2 - 90.0f) * k, winding == EWinding::CW ? NVG_CW : NVG_CCW);
}

void IGraphicsNanoVG::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2)
{
  nvgBezierTo(mVG, c1x, c1y, c2x, c2y, x2, y2);
}

void IGraphicsNanoVG::PathQuadraticBezierTo(float cx, float cy, float x2, float y2)
{
  nvgQuadTo(mVG, cx, cy, x2, y2);
}

void IGraphicsNanoVG::PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend)
{
  // The fill rule is expressed as the winding of the latest sub-path, solid or hole. Another rule
  // value leaves the winding as the path has it.
  if (options.fillRule == EFillMode::NonZero)
    nvgPathWinding(mVG, NVG_SOLID);
  else if (options.fillRule == EFillMode::EvenOdd)
    nvgPathWinding(mVG, NVG_HOLE);
  bool paints = true;
  if (pattern.kind == EPatternKind::Solid)
  {
    nvgFillColor(mVG, NanoVGColor(pattern.GetStopColor(0), blend));
  }
  else
  {
    NVGpaint paint;
    // With a matrix that cannot be inverted the paint stays unset, so the fill is skipped. The
    // path is still dropped below unless it is to be preserved.
    paints = NanoVGPaint(mVG, pattern, blend, paint);
    if (paints) nvgFillPaint(mVG, paint);
  }
  if (paints)
  {
    NanoVGSetBlendMode(mVG, blend);
    nvgFill(mVG);
    // Back to source-over, so that later drawing does not inherit this blend. It is also why an
    // unknown blend method ends up painting as source-over.
    nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  }
  if (!options.preserve) nvgBeginPath(mVG);
}

void IGraphicsNanoVG::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                                 const IBlend* blend)
{
  const int cap = static_cast<int>(options.cap);
  // The cap value is passed on as a number, so the option's order must stay that of NanoVG: butt
  // 0, round 1, square 2. A value outside the range leaves the cap in force unchanged.
  if (cap >= 0 && cap <= 2) nvgLineCap(mVG, cap);
  // Joins need a table because NanoVG's constants for them are not 0, 1 and 2. The order here has
  // to follow the option's enum.
  static constexpr int kJoins[] = {NVG_MITER, NVG_ROUND, NVG_BEVEL};
  const int join = static_cast<int>(options.join);
  if (join >= 0 && join <= 2) nvgLineJoin(mVG, kJoins[join]);
  nvgMiterLimit(mVG, options.miterLimit);
  nvgStrokeWidth(mVG, thickness);
  bool paints = true;
  if (pattern.kind == EPatternKind::Solid)
  {
    nvgStrokeColor(mVG, NanoVGColor(pattern.GetStopColor(0), blend));
  }
  else
  {
    NVGpaint paint;
    paints = NanoVGPaint(mVG, pattern, blend, paint);
    if (paints) nvgStrokePaint(mVG, paint);
  }
  if (paints)
  {
    nvgPathWinding(mVG, NVG_SOLID);
    NanoVGSetBlendMode(mVG, blend);
    nvgStroke(mVG);
    nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  }
  if (!options.preserve) nvgBeginPath(mVG);
}

void IGraphicsNanoVG::DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                                     float thickness, float dashLen)
{
  // A dash of no length would make endless dashes.
  if (!(dashLen > 0.0f) || !std::isfinite(dashLen)) return;
  const float dx = x2 - x1, dy = y2 - y1;
  const float len = std::sqrt(dx * dx + dy * dy);
  // The line is cut into a whole number of equal pieces, so the real dash differs a little from
  // dashLen. A length of 10 with dash 2.4 gives 4.17, hence 4 pieces of 2.5. Coordinates that are
  // not finite end in the test below.
  const float segs = std::round(len / dashLen);
  if (!std::isfinite(segs)) return;
  const int n = int(segs);
  PathMoveTo(x1, y1);
  if (n > 1)
  {
    const float incr = 1.0f / segs;
    // Each round draws one piece and skips the next. With 4 pieces, i = 1 draws to 1/4 and moves
    // to 2/4, and i = 3 draws to 3/4 and moves to the end. With n of 1 or less nothing is drawn.
    for (int i = 1; i < n; i += 2)
    {
      PathLineTo(x1 + dx * i * incr, y1 + dy * i * incr);
      PathMoveTo(x1 + dx * (i + 1) * incr, y1 + dy * (i + 1) * incr);
    }
  }
  PathStroke(IPattern(color), thickness, IStrokeOptions(), blend);
}

void IGraphicsNanoVG::DrawDottedRect(const IColor& color, const IRECT& r, const IBlend* blend, float thickness,
                                     float dashLen)
{
  if (!(dashLen > 0.0f) || !std::isfinite(dashLen)) return;
  // These count the pairs of dash and gap along a side, rounded up: a width of 10 with dash 2
  // gives ceil(10 / 4) = 3 pairs. The limit below bounds the loops and keeps the casts to int in
  // range.
  const double nxd = std::ceil((r.R - r.L) / (2.0 * dashLen)), nyd = std::ceil((r.B - r.T) / (2.0 * dashLen));
  if (!std::isfinite(nxd) || !std::isfinite(nyd) || nxd > 1e6 || nyd > 1e6) return;
  const int nx = int(nxd), ny = int(nyd);
  float x = r.L, y = r.T;
  PathMoveTo(x, y);
  // The positive step goes along the top and down the right side, the negative one back along the
  // bottom and up the left. The counts are rounded up and the steps clamped, so each side ends
  // exactly on its corner. A reversed side has a count of 0 or less and never reaches std::clamp,
  // which needs ordered limits.
  for (const float step : {dashLen, -dashLen})
  {
    for (int i = 0; i < nx; i++)
    {
      x = std::clamp(x + step, r.L, r.R);
      PathLineTo(x, y);
      x = std::clamp(x + step, r.L, r.R);
      PathMoveTo(x, y);
    }
    for (int i = 0; i < ny; i++)
    {
      y = std::clamp(y + step, r.T, r.B);
      PathLineTo(x, y);
      y = std::clamp(y + step, r.T, r.B);
      PathMoveTo(x, y);
    }
  }
  PathStroke(IPattern(color), thickness, IStrokeOptions(), blend);
}

void IGraphicsNanoVG::DrawFastDropShadow(const IRECT& inner, const IRECT& outer, float xyDrop, float roundness,
                                         float blur, const IBlend* blend)
{
  // The shadow box is inner moved by xyDrop both ways, and outer only limits the area that is
  // filled. Of the blend, just the weight counts, on the dark colour; the composite operation is
  // source-over.
  const NVGpaint paint =
      nvgBoxGradient(mVG, inner.L + xyDrop, inner.T + xyDrop, inner.W(), inner.H(), roundness, blur,
                     NanoVGColor(COLOR_BLACK_DROP_SHADOW, blend), NanoVGColor(COLOR_TRANSPARENT, nullptr));
  nvgBeginPath(mVG);
  NanoVGRect(mVG, outer);
  nvgFillPaint(mVG, paint);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  nvgFill(mVG);
  nvgBeginPath(mVG);
}

IColor IGraphicsNanoVG::GetPoint(int, int)
{
  return COLOR_BLACK;
}

// --- Bitmaps ---

namespace
{
// The text after the last '.', or the whole name.
std::string ExtensionOf(const char* name)
{
  const char* dot = std::strrchr(name, '.');
  return dot ? std::string(dot + 1) : std::string(name);
}
} // namespace

bool IGraphicsNanoVG::BitmapExtSupported(const char* ext)
{
  if (!ext) return false;
  std::string lower(ext);
  std::transform(lower.begin(), lower.end(), lower.begin(), KIT_AsciiLower);
  // A substring is enough. ExtensionOf returns the whole name when there is no dot, so a name such
  // as knobpng passes as well.
  return lower.find("png") != std::string::npos || lower.find("jpg") != std::string::npos ||
         lower.find("jpeg") != std::string::npos;
}

void IGraphicsNanoVG::CacheBitmap(APIBitmap* image, const char* name, double scale)
{
  mBitmapCache->Add(image, name, scale);
  // Counts additions, and goes back to 0 wherever the cache is replaced.
  mBitmapCount++;
}

IBitmap IGraphicsNanoVG::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  if (!name || !name[0]) return IBitmap();
  // A targetScale of 0 means the screen's scale rounded up, so a 1.5 screen asks for scale 2.
  const int t = targetScale ? targetScale : int(std::ceil(GetScreenScale()));
  StaticStorage<APIBitmap>::Accessor cache(*mBitmapCache);
  APIBitmap* image = cache.Find(name, t);
  if (!image)
  {
    const std::string ext = ExtensionOf(name);
    KIT_String path;
    int s = 0;
    // The search reports the scale of the file it found in s, which may differ from t. If 2 is
    // asked for and s comes back as 1, the entry is filed under 1; the next request for 2 misses
    // at first, searches again and then finds it.
    const EResourceLocation location = SearchImageResource(name, ext.c_str(), path, t, s);
    if (location == EResourceLocation::NotFound || !BitmapExtSupported(ext.c_str())) return IBitmap();
    // Filed under the scale the file has: a second request for a scale without its own file finds it here.
    image = cache.Find(name, s);
    if (!image)
    {
      std::unique_ptr<APIBitmap> fresh(LoadAPIBitmap(path.Get(), s, location, ext.c_str()));
      // A file that does not decode is not kept: it would stand for the image ever after.
      if (!fresh || !fresh->GetImage()) return IBitmap();
      // Ownership passes from the unique_ptr to the cache; the IBitmap returned below merely
      // refers to the image.
      image = fresh.release();
      CacheBitmap(image, name, s);
    }
  }
  return IBitmap(image, nStates, framesAreHorizontal, name);
}

IBitmap IGraphicsNanoVG::LoadBitmap(const char* name, const void* data, int dataSize, int nStates,
                                    bool framesAreHorizontal, int /*targetScale*/)
{
  if (!name || !name[0]) return IBitmap();
  StaticStorage<APIBitmap>::Accessor cache(*mBitmapCache);
  // The key is the name with scale 1, whatever target scale is asked for. On a hit the data is not
  // looked at, so different image data needs a different name.
  APIBitmap* image = cache.Find(name, 1);
  if (!image)
  {
    std::unique_ptr<APIBitmap> fresh(LoadAPIBitmap(name, data, dataSize, 1));
    if (!fresh || !fresh->GetImage()) return IBitmap();
    image = fresh.release();
    CacheBitmap(image, name, 1);
  }
  return IBitmap(image, nStates, framesAreHorizontal, name);
}

APIBitmap* IGraphicsNanoVG::LoadAPIBitmap(const char* path, int scale, EResourceLocation location, const char*)
{
  int image = 0;
  // Other locations, or no context, leave the image at 0. The result is then a Bitmap without an
  // image and not null, which is why LoadBitmap tests GetImage as well.
  if (location == EResourceLocation::AbsolutePath && mVG)
  {
    ActivateGLContext();
    image = nvgCreateImage(mVG, path, 0);
    DeactivateGLContext();
  }
  return new Bitmap(mVG, path, float(scale), image, false);
}

APIBitmap* IGraphicsNanoVG::LoadAPIBitmap(const char* name, const void* data, int dataSize, int scale)
{
  int image = 0;
  if (mVG && data && dataSize > 0)
  {
    ActivateGLContext();
    image = nvgCreateImageMem(mVG, 0, static_cast<unsigned char*>(const_cast<void*>(data)), dataSize);
    DeactivateGLContext();
  }
  return new Bitmap(mVG, name, float(scale), image, false);
}

APIBitmap* IGraphicsNanoVG::CreateAPIBitmap(int width, int height, float scale, double drawScale, bool)
{
  // The new bitmap binds its own framebuffer and runs its own frame, so the open frame is ended
  // first, which also sends off its queued drawing.
  if (mInDraw) nvgEndFrame(mVG);
  APIBitmap* bitmap = new Bitmap(this, mVG, width, height, scale, float(drawScale));
  if (mInDraw)
  {
    // Drawing resumes on the main framebuffer, not on a layer, so create bitmaps before pushing
    // the layer they serve, as ApplyShadowMask does. nvgBeginFrame resets NanoVG's state, so a
    // transform or clip set earlier is gone.
    mnvgBindFramebuffer(mVG, mMainFrameBuffer);
    nvgBeginFrame(mVG, FrameW(), FrameH(), GetScreenScale());
  }
  return bitmap;
}

void IGraphicsNanoVG::DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, const IBlend* blend)
{
  const APIBitmap* b = bitmap.GetAPIBitmap();
  if (!b) return;
  // Converts image pixels to drawing units: with scale 2 and draw scale 1, s is 0.5 and 200 pixels
  // cover 100 units.
  const float s = 1.0f / (b->GetScale() * b->GetDrawScale());
  NVGpaint paint{};
  paint.xform[0] = s;
  paint.xform[3] = s;
  // The image's origin is moved back by the source offset. With dest.L = 50 and srcX = 20 it lies
  // at 30, so the left edge of dest shows the image from 20 on; the rectangle filled below cuts
  // off the rest.
  paint.xform[4] = dest.L - srcX;
  paint.xform[5] = dest.T - srcY;
  paint.extent[0] = bitmap.W() * b->GetScale();
  paint.extent[1] = bitmap.H() * b->GetScale();
  paint.image = b->GetImage();
  const float a = blend ? blend->weight : 1.0f;
  paint.innerColor = paint.outerColor = NVGcolor{1.0f, 1.0f, 1.0f, a};
  nvgBeginPath(mVG);
  nvgRect(mVG, dest.L, dest.T, dest.W(), dest.H());
  nvgFillPaint(mVG, paint);
  NanoVGSetBlendMode(mVG, blend);
  nvgFill(mVG);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  nvgBeginPath(mVG);
}

// --- Layers ---

void IGraphicsNanoVG::UpdateLayer()
{
  if (!mVG) return;
  // The queued drawing must reach the framebuffer that is still bound before another one is bound.
  // The method expects an open frame and leaves one open on the new target.
  nvgEndFrame(mVG);
  if (!mLayers.empty())
  {
    const ILayer* layer = mLayers.back();
    const auto* bitmap = static_cast<const Bitmap*>(layer->GetAPIBitmap());
    const IRECT& b = layer->Bounds();
    mnvgBindFramebuffer(mVG, bitmap ? bitmap->GetFBO() : nullptr);
    // The frame covers the layer's bounds only. PathTransformSetMatrix subtracts the same corner,
    // so controls go on drawing in editor coordinates.
    nvgBeginFrame(mVG, b.W() * GetDrawScale(), b.H() * GetDrawScale(), GetScreenScale());
  }
  else
  {
    mnvgBindFramebuffer(mVG, mMainFrameBuffer);
    nvgBeginFrame(mVG, FrameW(), FrameH(), GetScreenScale());
  }
}

bool IGraphicsNanoVG::GetLayerBitmapData(const ILayerPtr& layer, std::vector<uint8_t>& data)
{
  const APIBitmap* bitmap = layer ? layer->GetAPIBitmap() : nullptr;
  if (!bitmap) return false;
  // Four bytes a pixel: 100 x 50 needs 20000. The operands are widened before multiplying, so the
  // product is not computed in int. An empty bitmap returns false with data emptied.
  const size_t size = size_t(bitmap->GetWidth()) * size_t(bitmap->GetHeight()) * 4;
  data.resize(size);
  if (data.size() < size || size == 0) return false;
  PushLayer(layer.get());
  mnvgReadPixels(mVG, bitmap->GetImage(), 0, 0, bitmap->GetWidth(), bitmap->GetHeight(), data.data());
  PopLayer();
  return true;
}

void IGraphicsNanoVG::ApplyShadowMask(const ILayerPtr& layer, std::vector<uint8_t>& mask, const IShadow& shadow)
{
  const APIBitmap* bitmap = layer ? layer->GetAPIBitmap() : nullptr;
  if (!bitmap) return;
  const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
  // A mask shorter than the bitmap's pixels is refused before the layer is touched, since the
  // image below is made from w * h * 4 bytes of it.
  if (mask.size() < size_t(w) * size_t(h) * 4) return;
  const IRECT& bounds = layer->Bounds();

  if (!shadow.drawForeground)
  {
    // The layer is wiped as a whole, whatever the clip and blend state.
    PushLayer(layer.get());
    mnvgClearWithColor(mVG, NVGcolor{0.0f, 0.0f, 0.0f, 0.0f});
    PopLayer();
  }

  std::unique_ptr<APIBitmap> maskBitmap(new Bitmap(mVG, w, h, mask.data(), bitmap->GetScale(), bitmap->GetDrawScale()));
  // Created before any push, because CreateAPIBitmap returns to the main framebuffer inside a
  // frame. Both bitmaps live to the end of the method, past the pops that complete the drawing
  // which uses them.
  ILayer shadowLayer(CreateAPIBitmap(w, h, bitmap->GetScale(), bitmap->GetDrawScale()), bounds, nullptr, IRECT());
  const IBitmap maskImage(maskBitmap.get(), 1, false);
  const IBitmap shadowImage = shadowLayer.GetBitmap();

  PathTransformSave();
  PushLayer(layer.get());
  // The target layer lies beneath the shadow layer on the stack, so the first PopLayer returns
  // straight to it for the final composite.
  PushLayer(&shadowLayer);
  DrawBitmap(maskImage, bounds, 0, 0, nullptr);
  PathRect(bounds);
  // The rectangle was added before this translation and keeps its place, as NanoVG transforms
  // points when they are added; only the pattern moves. Drawing the shadow at the offset later
  // brings the pattern back into line with the layer.
  PathTransformTranslate(-shadow.xOffset, -shadow.yOffset);
  // Source-in keeps the pattern only where the mask just drawn has alpha, which turns the mask
  // into a shadow in the pattern's colours.
  const IBlend in(EBlend::SourceIn, 1.0f);
  PathFill(shadow.pattern, IFillOptions(), &in);
  PopLayer();
  // Destination-over puts the shadow beneath what the layer holds. Where the foreground was wiped,
  // the shadow is all that remains. The opacity works as the blend weight and so multiplies alpha.
  const IBlend behind(EBlend::DestinationOver, std::clamp(shadow.opacity, 0.0f, 1.0f));
  DrawBitmap(
      shadowImage,
      IRECT(bounds.L + shadow.xOffset, bounds.T + shadow.yOffset, bounds.R + shadow.xOffset, bounds.B + shadow.yOffset),
      0, 0, &behind);
  PopLayer();
  PathTransformRestore();
}

// --- Text ---

void IGraphicsNanoVG::PrepareAndMeasureText(const IText& text, const char* str, IRECT& r, double& x, double& y) const
{
  nvgFontBlur(mVG, 0.0f);
  nvgFontSize(mVG, text.size);
  // The face is looked up by the ID that LoadAPIFont registered with this context.
  nvgFontFace(mVG, text.fontID);
  int align = 0;
  // NanoVG aligns text about an anchor point, so each case picks the matching edge or middle of r:
  // a range of 10 to 110 centred gives x = 60.
  switch (text.align)
  {
  case ETextAlignH::Left:
    x = r.L;
    align = NVG_ALIGN_LEFT;
    break;
  case ETextAlignH::Centre:
    x = (r.L + r.R) / 2.0;
    align = NVG_ALIGN_CENTER;
    break;
  case ETextAlignH::Right:
    x = r.R;
    align = NVG_ALIGN_RIGHT;
    break;
  }
  switch (text.valign)
  {
  case ETextAlignV::Top:
    y = r.T;
    align |= NVG_ALIGN_TOP;
    break;
  case ETextAlignV::Middle:
    y = (r.T + r.B) / 2.0;
    align |= NVG_ALIGN_MIDDLE;
    break;
  case ETextAlignV::Bottom:
    y = r.B;
    align |= NVG_ALIGN_BOTTOM;
    break;
  }
  nvgTextAlign(mVG, align);
  float box[4] = {};
  nvgTextBounds(mVG, float(x), float(y), str, nullptr, box);
  // r changes here from the area given to the box of the text itself. Callers that need the
  // original area afterwards keep their own copy.
  r = IRECT(box[0], box[1], box[2], box[3]);
}

float IGraphicsNanoVG::DoMeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  if (!mVG) return 0.0f;
  const IRECT given = bounds;
  double x = 0.0, y = 0.0;
  PrepareAndMeasureText(text, str, bounds, x, y);
  // The rotation needs both the area given and the box measured. The width returned is that of
  // bounds after this step.
  DoMeasureTextRotation(text, given, bounds);
  return bounds.W();
}

void IGraphicsNanoVG::DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!mVG) return;
  // PrepareAndMeasureText overwrites its rectangle, so it works on a copy while bounds stays whole
  // for the rotation.
  IRECT measured = bounds;
  double x = 0.0, y = 0.0;
  PrepareAndMeasureText(text, str, measured, x, y);
  PathTransformSave();
  if (text.angle != 0.0f)
  {
    double tx = 0.0, ty = 0.0;
    CalculateTextRotation(text, bounds, measured, tx, ty);
    PathTransformTranslate(float(tx), float(ty));
    PathTransformRotate(text.angle);
  }
  nvgFillColor(mVG, NanoVGColor(text.fgColor, blend));
  NanoVGSetBlendMode(mVG, blend);
  nvgText(mVG, float(x), float(y), str, nullptr);
  nvgGlobalCompositeOperation(mVG, NVG_SOURCE_OVER);
  PathTransformRestore();
}

void IGraphicsNanoVG::DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!mVG || !str) return;
  // Font, size, alignment and colour are NanoVG state, and the restore at the end puts back what
  // was set before.
  nvgSave(mVG);
  nvgFontSize(mVG, text.size);
  nvgFontFace(mVG, text.fontID);
  float x = 0.0f, y = 0.0f, factor = 0.0f;
  int align = 0;
  switch (text.align)
  {
  case ETextAlignH::Left:
    x = bounds.L;
    align = NVG_ALIGN_LEFT;
    break;
  case ETextAlignH::Centre:
    x = (bounds.L + bounds.R) / 2.0f;
    align = NVG_ALIGN_CENTER;
    break;
  case ETextAlignH::Right:
    x = bounds.R;
    align = NVG_ALIGN_RIGHT;
    break;
  }
  switch (text.valign)
  {
  case ETextAlignV::Top:
    y = bounds.T;
    align |= NVG_ALIGN_TOP;
    factor = 0.0f;
    break;
  case ETextAlignV::Middle:
    y = (bounds.T + bounds.B) / 2.0f;
    align |= NVG_ALIGN_MIDDLE;
    factor = 0.5f;
    break;
  case ETextAlignV::Bottom:
    y = bounds.B;
    align |= NVG_ALIGN_BOTTOM;
    factor = 1.0f;
    break;
  }
  nvgTextAlign(mVG, align);
  float lineHeight = 0.0f;
  // The line height depends on the face and size in force, so it is read after both are set.
  nvgTextMetrics(mVG, nullptr, nullptr, &lineHeight);
  nvgFillColor(mVG, NanoVGColor(text.fgColor, blend));

  const char* end = str + std::strlen(str);
  NVGtextRow rows[3];
  int total = 0;
  // The first pass only counts rows. NanoVG fills at most the 3 rows it is given, so the loop goes
  // on from the last row's next pointer: 7 rows come as 3, 3 and 1, and then 0 ends it.
  for (const char* start = str;;)
  {
    const int n = nvgTextBreakLines(mVG, start, end, bounds.W(), rows, 3);
    if (n <= 0) break;
    total += n;
    start = rows[n - 1].next;
  }
  // Moves the first row up by the chosen share of the block's height: 4 rows of 20 with factor 0.5
  // give -40, and top alignment gives no shift.
  const float shift = lineHeight * float(-total) * factor;
  // The second pass must break with the same text and width as the first, or the rows drawn would
  // not match the count behind the shift.
  for (const char* start = str;;)
  {
    const int n = nvgTextBreakLines(mVG, start, end, bounds.W(), rows, 3);
    if (n <= 0) break;
    for (int i = 0; i < n; i++)
    {
      nvgText(mVG, x, y + shift, rows[i].start, rows[i].end);
      y += lineHeight;
    }
    start = rows[n - 1].next;
  }
  nvgRestore(mVG);
}

// A null font returns false without reaching the registration.
bool IGraphicsNanoVG::LoadAPIFont(const char* fontID, const PlatformFontPtr& font)
{
  // The face the font names: a face of a collection is registered with its own index.
  return font && nanovg_fonts::RegisterFont(mVG, fontID, font.get());
}

} // namespace iplugin::igraphics
