// Mouse cursors over GDK cursors: system shapes, cursors from pixels or image files, hiding and the pointer.
//
// Pointer positions are in the layer's screen coordinates (lower-left origin, y upward). Without a display,
// cursors are still made (with no window-system cursor behind them) and the pointer calls report failure.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace platform
{

enum class CursorShape
{
  Arrow,
  IBeam,
  ResizeUp,
  ResizeLeftRight,
  ResizeUpDown,
  OpenHand,
};

class Cursor
{
public:
  // The shared cursor of a system shape, made once and kept for the process.
  static Cursor* System(CursorShape shape);
  // A new cursor from 8-bit RGBA pixels with straight alpha, rows from the top.
  static Cursor* FromPixels(const uint8_t* rgba, int width, int height, int hotX, int hotY);
  // A new cursor from an image file; null when the file is no image.
  static Cursor* FromImageFile(const std::string& path, int hotX, int hotY);
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  int HotX() const { return mHotX; }
  int HotY() const { return mHotY; }
  void* NativeCursor() const { return mNative; } // the GdkCursor, for platform code only

private:
  Cursor(void* native, int hotX, int hotY) : mNative(native), mHotX(hotX), mHotY(hotY) {}
  void* mNative; // GdkCursor, or null without a display
  int mHotX, mHotY;
};

// Shows the cursor over every window of the application; null shows the arrow.
void SetCurrentCursor(Cursor* cursor);
Cursor* CurrentCursor();
void SetCursorHidden(bool hidden);

// Where the pointer is; false without a display.
bool PointerPosition(double& x, double& y);
// Moves the pointer; false without a display.
bool WarpPointer(double x, double y);
// Whether the window system lets a program move the pointer (X11 does; Wayland does not).
bool PointerCanWarp();

} // namespace platform
