// A drawing surface for the window layer's device contexts: a window's paint or a memory bitmap, over Cairo.
//
// Coordinates run top-down in points. A memory canvas draws into pixel memory the caller owns: 32-bit words
// 0xXXRRGGBB (the top byte unused), rows of width x 4 bytes. Main thread.
#pragma once

#include <cstdint>
#include <memory>

namespace platform
{

class Canvas
{
public:
  explicit Canvas(void* cairoContext); // borrows a context of the window system (a cairo_t)
  // A canvas over width x height pixels at pixels; null when the surface cannot be made.
  static std::unique_ptr<Canvas> ForPixels(uint8_t* pixels, int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void Save();
  void Restore();
  void ClipRect(double x, double y, double w, double h);
  void FillRect(double x, double y, double w, double h, uint32_t rgb, double alpha);
  // The window background of the theme (what dialogs show behind their controls).
  void FillDialogBackground(double x, double y, double w, double h);
  // Device pixels per point (2 on a double-resolution surface).
  double DeviceScale() const;

private:
  void* mCairo = nullptr;
  void* mSurface = nullptr; // owned by memory canvases
};

// The theme's window background as 0x00RRGGBB.
uint32_t DialogBackgroundColour();

} // namespace platform
