// IGraphicsSurface: a graphics object without a window that draws with the vector back end into an image surface,
// for tests and benchmarks that read the editor's pixels.
//
// Usage:
//   IGraphicsSurface g(delegate, 200, 100);   // opens at once: a view surface of 200 x 100 points at scale 1
//   g.Open(2.0f);                             // or again at screen scale 2 (400 x 200 pixels)
//   g.AttachControl(...); g.RunFrame();       // dirty test, clean, draw the dirty regions, present
//   g.Pixel(10, 20);                          // the presented pixel, straight alpha
// Keys go nowhere; the mouse stays where SetMouseLocation put it. Main thread only.
#pragma once

#include "IGraphics/Drawing/IGraphicsNanoVG.h"

namespace iplugin::igraphics
{

class IGraphicsSurface : public IGraphicsNanoVG
{
public:
  IGraphicsSurface(IGEditorDelegate& dlg, int w, int h, int fps = 60, float drawScale = 1.0f);
  ~IGraphicsSurface() override;

  // (Re)creates the view surface for screenScale and the context drawing into it.
  void Open(float screenScale);
  // One tick of the frame timer; whether a frame was drawn.
  bool RunFrame();
  // Opens a frame over the whole editor for direct drawing; FinishFrame presents it.
  void StartFrame();
  void FinishFrame();
  // The view surface's pixel (x, y) in device pixels, straight alpha; transparent outside.
  IColor Pixel(int x, int y) const;
  // The view surface as the vector drawing library made it (an ARGB32 image surface), for a reader that needs every
  // pixel at once.
  void* Surface() const { return mSurface; }
  // Writes the view surface as a PNG file; whether it was written.
  bool WritePNG(const char* path) const;

  void SetMouseLocation(float x, float y)
  {
    mMouseX = x;
    mMouseY = y;
  }

  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void* GetWindow() override { return mSurface; }
  void GetMouseLocation(float& x, float& y) const override;
  void HideMouseCursor(bool, bool) override {}
  bool OnKeyDown(float, float, const IKeyPress&) override { return false; }
  bool OnKeyUp(float, float, const IKeyPress&) override { return false; }

private:
  void* mSurface = nullptr;
  IRECTList mRegions;
  float mMouseX = 0.0f;
  float mMouseY = 0.0f;
};

} // namespace iplugin::igraphics
