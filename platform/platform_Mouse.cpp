// Mouse events read from GDK events: the position is carried up to the top-level window and turned upward.
#include "platform/platform_Mouse.h"
#include "platform/platform_Window.h"
#include "platform/platform_WindowInternal.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>

namespace platform
{

namespace
{
// The press before this one, for counting the clicks of a double click.
struct LastPress
{
  GdkWindow* top = nullptr;
  unsigned button = 0;
  uint32_t time = 0;
  double x = 0, y = 0;
  int count = 0;
} sLastPress;

double sPinchScale = 1; // the scale of the pinch going on, as its last step left it

int ClickCount(const GdkEventButton& press, GdkWindow* top, double x, double y)
{
  GtkSettings* settings = gtk_settings_get_default();
  int interval = 400, distance = 5;
  if (settings)
    g_object_get(settings, "gtk-double-click-time", &interval, "gtk-double-click-distance", &distance, nullptr);
  const bool again = sLastPress.count > 0 && sLastPress.top == top && sLastPress.button == press.button &&
                     press.time - sLastPress.time <= uint32_t(interval) && std::fabs(x - sLastPress.x) <= distance &&
                     std::fabs(y - sLastPress.y) <= distance;
  sLastPress = LastPress{top, press.button, press.time, x, y, again ? sLastPress.count + 1 : 1};
  return sLastPress.count;
}

bool TypeOf(const GdkEvent* event, MouseEventType& type, bool allKinds)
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
    else if (event->button.button == 2 && allKinds)
      type = down ? MouseEventType::MiddleDown : MouseEventType::MiddleUp;
    else
      return false;
    return true;
  }
  case GDK_MOTION_NOTIFY:
    if (event->motion.state & GDK_BUTTON1_MASK)
      type = MouseEventType::LeftDragged;
    else if (event->motion.state & GDK_BUTTON3_MASK)
      type = MouseEventType::RightDragged;
    else if ((event->motion.state & GDK_BUTTON2_MASK) && allKinds)
      type = MouseEventType::MiddleDragged;
    else
      type = MouseEventType::Moved;
    return true;
  case GDK_SCROLL:
    type = MouseEventType::Scroll;
    return allKinds;
  case GDK_TOUCHPAD_PINCH:
    // The start of a pinch only sets its scale back to one; its steps are the events.
    if (event->touchpad_pinch.phase == GDK_TOUCHPAD_GESTURE_PHASE_BEGIN) sPinchScale = 1;
    type = MouseEventType::Pinch;
    return allKinds && event->touchpad_pinch.phase == GDK_TOUCHPAD_GESTURE_PHASE_UPDATE;
  default:
    return false;
  }
}
} // namespace

bool ReadMouseEvent(const void* nativeEvent, MouseEvent& out, bool allKinds)
{
  const auto* event = static_cast<const GdkEvent*>(nativeEvent);
  if (!event) return false;
  MouseEventType type;
  if (!TypeOf(event, type, allKinds)) return false;
  GdkWindow* gdkWindow = event->any.window;
  Window* window = WindowFromGdkWindow(gdkWindow);
  if (!window) return false;
  double x = 0, y = 0;
  GdkModifierType state = GdkModifierType(0);
  gdk_event_get_coords(event, &x, &y);
  gdk_event_get_state(event, &state);
  // Child windows of widgets report their own coordinates; carry them up to the top-level window.
  GdkWindow* top = gdk_window_get_toplevel(gdkWindow);
  for (GdkWindow* w = gdkWindow; w && w != top; w = gdk_window_get_parent(w))
    gdk_window_coords_to_parent(w, x, y, &x, &y);
  const Rect& frame = window->Frame();
  out = MouseEvent{};
  out.type = type;
  out.window = window;
  out.x = x;
  out.y = frame.h - y;
  out.screenX = frame.x + out.x;
  out.screenY = frame.y + out.y;
  out.shift = (state & GDK_SHIFT_MASK) != 0;
  out.control = (state & GDK_CONTROL_MASK) != 0;
  out.alt = (state & GDK_MOD1_MASK) != 0;
  out.super = (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0; // the Super key is the fourth modifier under X
  if (event->type == GDK_BUTTON_PRESS) out.clickCount = ClickCount(event->button, top, x, y);
  if (event->type == GDK_TOUCHPAD_PINCH)
  {
    out.magnification = event->touchpad_pinch.scale - sPinchScale;
    out.rotation = -event->touchpad_pinch.angle_delta * 180 / G_PI; // the window system turns clockwise
    sPinchScale = event->touchpad_pinch.scale;
  }
  if (event->type == GDK_SCROLL)
  {
    switch (event->scroll.direction)
    {
    case GDK_SCROLL_UP:
      out.deltaY = 1;
      break;
    case GDK_SCROLL_DOWN:
      out.deltaY = -1;
      break;
    case GDK_SCROLL_LEFT:
      out.deltaX = 1;
      break;
    case GDK_SCROLL_RIGHT:
      out.deltaX = -1;
      break;
    case GDK_SCROLL_SMOOTH:
      out.deltaX = -event->scroll.delta_x;
      out.deltaY = -event->scroll.delta_y;
      break;
    }
  }
  return true;
}

bool MouseEventFromNative(const void* nativeEvent, MouseEvent& out)
{
  return ReadMouseEvent(nativeEvent, out, false);
}

} // namespace platform
