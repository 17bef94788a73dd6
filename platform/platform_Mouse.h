// Mouse events of the window system in the layer's terms: the kind, the window and where, in points.
#pragma once

namespace platform
{

class Window;

enum class MouseEventType
{
  LeftDown,
  LeftUp,
  RightDown,
  RightUp,
  Moved,
  LeftDragged,
  RightDragged,
  // The middle button and the wheel reach only the window's own mouse handler (Window::Callbacks::mouse).
  MiddleDown,
  MiddleUp,
  MiddleDragged,
  Scroll,
  Pinch, // a touchpad pinch or twist going on: magnification and rotation since the last one
};

struct MouseEvent
{
  MouseEventType type = MouseEventType::Moved;
  Window* window = nullptr;        // the layer window the event is for
  double x = 0, y = 0;             // in the window's content area: lower-left origin, y upward
  double screenX = 0, screenY = 0; // the same point on the screen, from the window's frame
  int clickCount = 1;              // presses: 2 for the second press of a double click, and so on
  bool shift = false, control = false, alt = false, super = false;
  // Scroll: in lines; positive deltaY scrolls toward the top of the content, positive deltaX toward its left.
  double deltaX = 0, deltaY = 0;
  // Pinch: the change of scale (0.1 is ten percent larger) and the turn in degrees, counter-clockwise positive.
  double magnification = 0, rotation = 0;
};

// Reads a native event (a GdkEvent*). Answers false for anything but a button press or release of the left or
// right button, or a motion, and for events of windows that are not the layer's.
bool MouseEventFromNative(const void* nativeEvent, MouseEvent& out);

} // namespace platform
