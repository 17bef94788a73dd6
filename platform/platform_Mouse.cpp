// Mouse events read from GDK events: the position is carried up to the top-level window and turned upward.
#include "platform/platform_Mouse.h"
#include "platform/platform_Window.h"
#include "platform/platform_WindowInternal.h"

#include <gtk/gtk.h>

namespace platform
{

namespace
{
bool TypeOf(const GdkEvent* event, MouseEventType& type)
{
  switch (event->type)
  {
  case GDK_BUTTON_PRESS:
  case GDK_BUTTON_RELEASE:
  {
    const bool down = event->type == GDK_BUTTON_PRESS;
    if (event->button.button == 1)
      type = down ? MouseEventType::LeftDown : MouseEventType::LeftUp;
    else if (event->button.button == 3)
      type = down ? MouseEventType::RightDown : MouseEventType::RightUp;
    else
      return false;
    return true;
  }
  case GDK_MOTION_NOTIFY:
    if (event->motion.state & GDK_BUTTON1_MASK)
      type = MouseEventType::LeftDragged;
    else if (event->motion.state & GDK_BUTTON3_MASK)
      type = MouseEventType::RightDragged;
    else
      type = MouseEventType::Moved;
    return true;
  default:
    return false;
  }
}
} // namespace

bool MouseEventFromNative(const void* nativeEvent, MouseEvent& out)
{
  const auto* event = static_cast<const GdkEvent*>(nativeEvent);
  if (!event) return false;
  MouseEventType type;
  if (!TypeOf(event, type)) return false;
  GdkWindow* gdkWindow = event->any.window;
  Window* window = WindowFromGdkWindow(gdkWindow);
  if (!window) return false;
  double x = event->type == GDK_MOTION_NOTIFY ? event->motion.x : event->button.x;
  double y = event->type == GDK_MOTION_NOTIFY ? event->motion.y : event->button.y;
  // Child windows of widgets report their own coordinates; carry them up to the top-level window.
  GdkWindow* top = gdk_window_get_toplevel(gdkWindow);
  for (GdkWindow* w = gdkWindow; w && w != top; w = gdk_window_get_parent(w))
    gdk_window_coords_to_parent(w, x, y, &x, &y);
  const Rect& frame = window->Frame();
  out.type = type;
  out.window = window;
  out.x = x;
  out.y = frame.h - y;
  out.screenX = frame.x + out.x;
  out.screenY = frame.y + out.y;
  return true;
}

} // namespace platform
