// Keys pressed on the test's own windows through the X server's test extension: they arrive as a keyboard's do,
// through the window system's focus and key handling, not by calling the code under test.
#pragma once

#include "platform/platform_App.h"
#include "platform/platform_Window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

namespace testsupport
{

// Gives window the keyboard focus and presses and releases the key named keysym ("Escape", "Tab"), then lets
// the process handle what arrives. False when there is no X display or the key has no code.
inline bool PressKey(platform::Window& window, const char* keysym)
{
  auto* widget = static_cast<GtkWidget*>(window.NativeWindow());
  GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
  GdkDisplay* display = gdk_display_get_default();
  if (!gdkWindow || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = gdk_x11_display_get_xdisplay(display);
  const KeyCode code = XKeysymToKeycode(x, XStringToKeysym(keysym));
  if (!code) return false;
  platform::ProcessPendingEvents();
  XSetInputFocus(x, gdk_x11_window_get_xid(gdkWindow), RevertToParent, CurrentTime);
  XTestFakeKeyEvent(x, code, True, CurrentTime);
  XTestFakeKeyEvent(x, code, False, CurrentTime);
  XSync(x, False);
  // The server's answer comes back as events: handle them for a moment.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
       std::chrono::steady_clock::now() < end;)
    platform::RunLoopFor(10);
  return true;
}

} // namespace testsupport
