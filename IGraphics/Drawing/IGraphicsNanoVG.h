// IGraphicsNanoVG: the toolkit's vector drawing back end, turning the drawing interface into NanoVG calls.
//
// Every frame is drawn into one off-screen main framebuffer sized to the editor's backing pixels; the framebuffer
// keeps its pixels between frames, so a frame redraws only its dirty regions and then copies the whole framebuffer
// to the view with one textured rectangle. Layers are further framebuffers; drawing is redirected to the top one by
// UpdateLayer, and the transform is offset by the layer's top-left corner. Framebuffers released while a frame is
// open wait on a stack and are deleted together when the frame ends.
//
// Images are decoded once per context, name and source scale into this object's own bitmap cache (an image belongs
// to one context, so the toolkit's process-wide cache is not used); the drawing scales them. Fonts are kept once
// per process (NanoVGFonts.h) and registered with each context.
//
// Colours go to NanoVG as floats with the blend's weight multiplied into alpha. Gradients use their first and last
// stops only. Dashes of stroke options are not drawn; dotted lines and rectangles build their dashes as sub-paths.
//
// A platform class derives from this one and supplies the view (OnViewInitialized hands over the view's surface).
// Main thread only.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "IGraphics/IGraphics.h"

struct NVGcontext;
struct NVGcolor;
struct NVGpaint;
struct MNVGframebuffer;

namespace iplugin::igraphics
{

// The back end's float colour of c, its alpha times the blend's weight (1 without a blend).
NVGcolor NanoVGColor(const IColor& c, const IBlend* blend = nullptr);
// nvgRect over r.
void NanoVGRect(NVGcontext* ctx, const IRECT& r);
// Sets the composite operation for blend (source-over for null); an unknown method leaves it as it was.
void NanoVGSetBlendMode(NVGcontext* ctx, const IBlend* blend);
// The gradient paint of a non-solid pattern. False, paint untouched, when the pattern's transform cannot be
// inverted: such a pattern paints nothing.
bool NanoVGPaint(NVGcontext* ctx, const IPattern& pattern, const IBlend* blend, NVGpaint& paint);

class IGraphicsNanoVG : public IGraphics
{
public:
  // A NanoVG image or framebuffer with its scales.
  class Bitmap : public APIBitmap
  {
  public:
    // Wraps an existing image; shared images are never deleted here.
    Bitmap(NVGcontext* ctx, const char* path, float sourceScale, int image, bool shared);
    // A cleared off-screen framebuffer of width x height pixels, left bound.
    Bitmap(IGraphicsNanoVG* owner, NVGcontext* ctx, int width, int height, float scale, float drawScale);
    // An image from straight-alpha RGBA bytes, rows top-down.
    Bitmap(NVGcontext* ctx, int width, int height, const unsigned char* rgba, float scale, float drawScale);
    ~Bitmap() override;
    MNVGframebuffer* GetFBO() const { return mFBO; }

  private:
    IGraphicsNanoVG* mOwner = nullptr;
    NVGcontext* mVG = nullptr;
    MNVGframebuffer* mFBO = nullptr;
    bool mShared = false;
  };

  IGraphicsNanoVG(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
  ~IGraphicsNanoVG() override;

  // --- Frame and view ---
  void BeginFrame() override;
  void EndFrame() override;
  // view: the view's cairo image surface.
  void OnViewInitialized(void* view) override;
  void OnViewDestroyed() override;
  void DrawResize() override;

  // --- Paths and paint ---
  void PathTransformSetMatrix(const IMatrix& m) override;
  void PathClear() override;
  void SetClipRegion(const IRECT& r) override;
  void PathSetWinding(bool clockwise) override;
  void PathClose() override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding = EWinding::CW) override;
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override;
  void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) override;
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options = IStrokeOptions(),
                  const IBlend* blend = nullptr) override;
  void PathFill(const IPattern& pattern, const IFillOptions& options = IFillOptions(),
                const IBlend* blend = nullptr) override;
  // A dash length <= 0 draws nothing.
  void DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                      float thickness = 1.0f, float dashLength = 2.0f) override;
  void DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.0f,
                      float dashLength = 2.0f) override;
  void DrawFastDropShadow(const IRECT& innerBounds, const IRECT& outerBounds, float xyDrop = 5.0f,
                          float roundness = 0.0f, float blur = 10.0f, const IBlend* blend = nullptr) override;
  // No pixel is read back: always black.
  IColor GetPoint(int x, int y) override;
  void* GetDrawContext() override { return mVG; }
  const char* GetDrawingAPIStr() override { return "NanoVG | Metal"; }

  // --- Bitmaps ---
  using IGraphics::DrawBitmap;
  void DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, const IBlend* blend) override;
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0) override;
  IBitmap LoadBitmap(const char* name, const void* data, int dataSize, int nStates = 1,
                     bool framesAreHorizontal = false, int targetScale = 0) override;
  void RetainBitmap(const IBitmap&, const char*) override {}
  void ReleaseBitmap(const IBitmap&) override {}
  bool BitmapExtSupported(const char* ext) override;
  APIBitmap* LoadAPIBitmap(const char* fileNameOrResID, int scale, EResourceLocation location,
                           const char* ext) override;
  APIBitmap* LoadAPIBitmap(const char* name, const void* data, int dataSize, int scale) override;
  APIBitmap* CreateAPIBitmap(int width, int height, float scale, double drawScale, bool cacheable = false) override;
  // Bitmaps in this object's cache (tests).
  int CachedBitmapCount() const { return mBitmapCount; }

  // --- Layers ---
  void UpdateLayer() override;
  bool GetLayerBitmapData(const ILayerPtr& layer, std::vector<uint8_t>& data) override;
  void ApplyShadowMask(const ILayerPtr& layer, std::vector<uint8_t>& mask, const IShadow& shadow) override;
  int AlphaChannel() const override { return 3; }
  bool FlippedBitmap() const override { return false; }

  // --- Text ---
  void DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) override;
  float DoMeasureText(const IText& text, const char* str, IRECT& bounds) const override;
  void DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds,
                         const IBlend* blend = nullptr) override;
  bool LoadAPIFont(const char* fontID, const PlatformFontPtr& font) override;

  // A framebuffer no longer used: deleted now outside a frame, at the end of the frame inside one.
  void DeleteFBO(MNVGframebuffer* fbo);

protected:
  NVGcontext* GetContext() const { return mVG; }
  MNVGframebuffer* GetMainFrameBuffer() const { return mMainFrameBuffer; }

private:
  void ClearFBOStack();
  // The frame's size in editor points at the draw scale, truncated to whole points.
  float FrameW() const;
  float FrameH() const;
  // Font, size and alignment for text at bounds; the anchor in (x, y), bounds replaced by the text's box.
  void PrepareAndMeasureText(const IText& text, const char* str, IRECT& r, double& x, double& y) const;
  // The cache takes image under (name, scale).
  void CacheBitmap(APIBitmap* image, const char* name, double scale);

  bool mInDraw = false;
  std::mutex mFBOMutex;
  std::vector<MNVGframebuffer*> mFBOStack;
  // Replaced by an empty one to drop every image.
  std::unique_ptr<StaticStorage<APIBitmap>> mBitmapCache = std::make_unique<StaticStorage<APIBitmap>>();
  int mBitmapCount = 0;
  NVGcontext* mVG = nullptr;
  MNVGframebuffer* mMainFrameBuffer = nullptr;
};

} // namespace iplugin::igraphics
