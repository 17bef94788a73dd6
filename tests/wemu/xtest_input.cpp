// The test-extension input driver.
#include "xtest_input.h"

#include "platform/platform_App.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <thread>

namespace xinput
{
namespace
{
Display* Dpy()
{
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// Turns a point of the view into root-window pixels. A widget without its own GdkWindow draws in
// its parent's, so the origin found is the parent's and the allocation offset is added: origin
// 100, allocation 20 and x 10.5 give 131.
void RootPoint(WemuView* view, double x, double y, int& rx, int& ry)
{
  auto* widget = static_cast<GtkWidget*>(view->Platform().NativeWidget());
  int ox = 0, oy = 0;
  if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_get_origin(window, &ox, &oy);
  if (!gtk_widget_get_has_window(widget))
  {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    ox += a.x;
    oy += a.y;
  }
  rx = ox + int(x + 0.5);
  ry = oy + int(y + 0.5);
}

// Waits for the server to have made the events of the input sent (a loaded server may take longer than the pump)
// and then lets the program handle them.
void Flush(int ms)
{
  XSync(Dpy(), False);
  Pump(ms);
}
} // namespace

void Pump(int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The body runs before the deadline is tested, so even Pump(0) handles pending events once.
  do
  {
    platform::ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) Pump(5);
  // Asked again after the loop, so a condition met during the last Pump still counts; done() must
  // therefore bear repeated calls.
  return done();
}

bool Show(HWND dialog)
{
  ShowWindow(dialog, SW_SHOW);
  WemuView* view = WemuViewFromHandle(dialog);
  if (!view) return false;
  auto* widget = static_cast<GtkWidget*>(view->Platform().NativeWidget());
  const bool mapped = WaitFor([&] { return gtk_widget_get_mapped(widget) != 0; });
  Pump(150); // drawn and placed
  return mapped;
}

void MoveTo(WemuView* view, double x, double y)
{
  QueueMoveTo(view, x, y);
  Pump(20);
}

void QueueMoveTo(WemuView* view, double x, double y)
{
  int rx = 0, ry = 0;
  RootPoint(view, x, y, rx, ry);
  // Screen -1 means the screen the pointer is on.
  XTestFakeMotionEvent(Dpy(), -1, rx, ry, CurrentTime);
  // Sends the request and waits for the server, but dispatches nothing to the program; the motion
  // stays queued until a later Pump.
  XSync(Dpy(), False);
}

void Press(int button)
{
  // The button stays down until Release is called with the same number, so moves in between act as
  // a drag.
  XTestFakeButtonEvent(Dpy(), unsigned(button), True, CurrentTime);
  Flush(20);
}

void Release(int button)
{
  XTestFakeButtonEvent(Dpy(), unsigned(button), False, CurrentTime);
  Flush(20);
}

void Click(WemuView* view, double x, double y, int button)
{
  MoveTo(view, x, y);
  Press(button);
  Release(button);
  Pump(30);
}

void DoubleClick(WemuView* view, double x, double y)
{
  MoveTo(view, x, y);
  // Each press and release go out together, with only a short pump between the clicks to keep them
  // within the double-click time.
  for (int i = 0; i < 2; i++)
  {
    XTestFakeButtonEvent(Dpy(), 1, True, CurrentTime);
    XTestFakeButtonEvent(Dpy(), 1, False, CurrentTime);
    Flush(10);
  }
  Pump(40);
}

void Key(const char* name, bool shift)
{
  Display* d = Dpy();
  // A keycode names a physical key, so "a" and "A" usually give the same code and only shift tells
  // them apart.
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(name));
  const KeyCode shiftCode = XKeysymToKeycode(d, XStringToKeysym("Shift_L"));
  if (shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
  Flush(30);
}

void Type(const char* text)
{
  // Works because X names the keysyms of letters and digits by the character itself; punctuation
  // has word names such as "minus".
  for (const char* p = text; *p; p++) Key(std::string(1, *p).c_str());
}
} // namespace xinput
