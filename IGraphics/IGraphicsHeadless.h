// IGraphicsHeadless: a graphics object without a window whose drawing back end records its calls as a log, for
// driving and checking the editor's controls in tests.
//
// Usage:
//   IGraphicsHeadless g(delegate, 800, 600);
//   IManualClock clock;
//   g.SetClock(&clock);             // animations and frame times move only with clock.Advance
//   g.AttachControl(new MyControl(IRECT(10, 10, 40, 40)));
//   g.RunFrame();                   // one tick of the frame timer: dirty test, clean, draw
//   g.Log();                        // "BeginFrame", "SetClipRegion 9 9 41 41", ..., "EndFrame"
//
// The log holds one line per call of the drawing interface, plus what controls add with Record (a test control
// records its own Draw). The mouse position is whatever SetMouseLocation gave. Popup menus and text entries are
// answered through the prompt service, so a platform::TestPromptResponder answers them. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

// An image of the headless back end: its RGBA pixels in memory, rows top-down.
class HeadlessBitmap : public APIBitmap
{
public:
  HeadlessBitmap(int image, int width, int height, float scale, float drawScale, std::vector<uint8_t> pixels)
      : APIBitmap(image, width, height, scale, drawScale), mPixels(std::move(pixels))
  {
  }
  std::vector<uint8_t>& Pixels() { return mPixels; }

private:
  std::vector<uint8_t> mPixels;
};

class IGraphicsHeadless : public IGraphics
{
public:
  IGraphicsHeadless(IGEditorDelegate& dlg, int w, int h, int fps = 60, float drawScale = 1.0f);
  ~IGraphicsHeadless() override;

  // One tick of the platform view's frame timer: the list emptied, the dirty test, and only when something is
  // dirty every control cleaned and the regions drawn. Whether a frame was drawn.
  bool RunFrame();
  // The regions of the last drawn frame, after optimisation.
  const IRECTList& LastRegions() const { return mRegions; }

  const std::vector<std::string>& Log() const { return mLog; }
  void ClearLog() { mLog.clear(); }
  void Record(std::string line) const { mLog.push_back(std::move(line)); }

  void SetMouseLocation(float x, float y)
  {
    mMouseX = x;
    mMouseY = y;
  }
  bool CursorHidden() const { return mCursorHidden; }

  // --- The recording back end ---
  void BeginFrame() override;
  void EndFrame() override;
  void PathTransformSetMatrix(const IMatrix& m) override;
  void PathClear() override;
  void SetClipRegion(const IRECT& r) override;
  void DrawResize() override;

  // === The recording back end: paths, paint, bitmaps, text, layers ===
  // Lines: "PathMoveTo x y", "PathArc cx cy r a1 a2 CW", "PathStroke a r g b thickness[ dash length][ preserve]
  // [ blend method weight]", "PathFill a r g b[ evenodd][ preserve][ blend ...]", "DrawBitmap name L T R B srcX
  // srcY", "DoDrawText text L T R B", "CreateAPIBitmap w h scale drawScale", "UpdateLayer depth",
  // "ApplyShadowMask", "LoadAPIFont id bytes". Images are decoded for real; text is measured as size/2 points a
  // byte and size points high.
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
  using IGraphics::DrawBitmap;
  void DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, const IBlend* blend) override;
  void DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) override;
  float DoMeasureText(const IText& text, const char* str, IRECT& bounds) const override;
  IColor GetPoint(int x, int y) override;
  void* GetDrawContext() override { return nullptr; }
  const char* GetDrawingAPIStr() override { return "Headless"; }
  void UpdateLayer() override;
  bool GetLayerBitmapData(const ILayerPtr& layer, std::vector<uint8_t>& data) override;
  void ApplyShadowMask(const ILayerPtr& layer, std::vector<uint8_t>& mask, const IShadow& shadow) override;
  int AlphaChannel() const override { return 3; }
  bool FlippedBitmap() const override { return mFlipped; }
  bool BitmapExtSupported(const char* ext) override;
  using IGraphics::LoadBitmap;
  APIBitmap* LoadAPIBitmap(const char* fileNameOrResID, int scale, EResourceLocation location,
                           const char* ext) override;
  APIBitmap* LoadAPIBitmap(const char* name, const void* data, int dataSize, int scale) override;
  APIBitmap* CreateAPIBitmap(int width, int height, float scale, double drawScale, bool cacheable = false) override;
  bool LoadAPIFont(const char* fontID, const PlatformFontPtr& font) override;

  // Images decoded so far by this object (files and bytes).
  int DecodeCount() const { return mDecodeCount; }
  // The mask the last ApplyShadowMask received.
  const std::vector<uint8_t>& LastShadowMask() const { return mShadowMask; }
  // Makes the layer pixel buffers run bottom-up.
  void SetFlippedBitmap(bool flipped) { mFlipped = flipped; }

  // --- The headless platform ---
  // Lays the editor out and tells the delegate it opened; the view is a stand-in object.
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void* GetWindow() override { return mOpen ? &mView : nullptr; }
  void GetMouseLocation(float& x, float& y) const override;
  void HideMouseCursor(bool hide, bool lock) override;
  // Records "OpenURL <url>" and answers that it opened.
  bool OpenURL(const char* url, const char* windowTitle = nullptr, const char* confirmMessage = nullptr,
               const char* errorMessage = nullptr) override;

private:
  mutable std::vector<std::string> mLog;
  IRECTList mRegions;
  std::vector<uint8_t> mShadowMask;
  int mDecodeCount = 0;
  int mNextImage = 1;
  bool mFlipped = false;
  float mMouseX = 0.0f;
  float mMouseY = 0.0f;
  bool mOpen = false;
  int mView = 0;
};

} // namespace iplugin::igraphics
