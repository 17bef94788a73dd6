// A borderless, half-transparent grey window that the mouse passes through, shown over other windows.
//
// Used to draw a rectangle over the screen while something is dragged. The frame is in the layer's screen
// coordinates (lower-left origin, y upward). Main thread.
#pragma once

#include "platform/platform_Geometry.h"

namespace platform
{

class Window;

class OverlayWindow
{
public:
  OverlayWindow();
  ~OverlayWindow();
  OverlayWindow(const OverlayWindow&) = delete;
  OverlayWindow& operator=(const OverlayWindow&) = delete;

  // Attached above parent and moving with its stacking; with no parent it floats above every window.
  void SetParent(Window* parent);
  void SetFrame(const Rect& frame);
  const Rect& Frame() const { return mFrame; }
  void Show();
  void Redraw();

private:
  void* mWindow = nullptr; // GtkWindow
  Rect mFrame;
};

} // namespace platform
