// Cursors and the pointer over GDK: cursors are set on every toplevel window, positions converted at the boundary.
#include "platform/platform_Cursor.h"
#include "platform/platform_App.h"
#include "platform/platform_Screen.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace platform
{

namespace
{
// These two variables hold all the cursor state; setting the cursor or hiding it changes one of
// them and then calls Apply, which pushes the result to the windows. sCurrent is a borrowed
// pointer, and null stands for the arrow.
Cursor* sCurrent = nullptr;
bool sHidden = false;

GdkDisplay* Display()
{
  return ApplicationStarted() ? gdk_display_get_default() : nullptr;
}

GdkDevice* Pointer()
{
  GdkDisplay* display = Display();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

void ApplyToWindows(GdkCursor* cursor)
{
  if (!Display()) return;
  GList* windows = gtk_window_list_toplevels();
  // A toplevel that is not realized yet has no GdkWindow and is passed over.
  for (GList* w = windows; w; w = w->next)
    if (GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(w->data))) gdk_window_set_cursor(gdkWindow, cursor);
  g_list_free(windows);
}

void Apply()
{
  GdkDisplay* display = Display();
  if (!display) return;
  // Hiding wins over sCurrent but leaves it alone, so a cursor set while hidden appears once
  // hiding ends.
  if (sHidden)
  {
    GdkCursor* blank = gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR);
    ApplyToWindows(blank);
    g_object_unref(blank);
  }
  else
    ApplyToWindows(sCurrent ? static_cast<GdkCursor*>(sCurrent->NativeCursor()) : nullptr);
}
} // namespace

Cursor* Cursor::System(CursorShape shape)
{
  // Indexed by CursorShape, so names and enumerators must keep the same order and count:
  // ResizeLeftRight is 3 and gives "ew-resize".
  static const char* const kNames[] = {"default", "text", "n-resize", "ew-resize", "ns-resize", "grab"};
  static Cursor* sShapes[6] = {};
  Cursor*& cursor = sShapes[int(shape)];
  if (!cursor)
  {
    GdkDisplay* display = Display();
    GdkCursor* native = display ? gdk_cursor_new_from_name(display, kNames[int(shape)]) : nullptr;
    // A cursor theme may lack a name, in which case the plain arrow stands in.
    if (display && !native) native = gdk_cursor_new_for_display(display, GDK_LEFT_PTR);
    cursor = new Cursor(native, 0, 0);
  }
  return cursor;
}

Cursor* Cursor::FromPixels(const uint8_t* rgba, int width, int height, int hotX, int hotY)
{
  if (!rgba || width <= 0 || height <= 0) return nullptr;
  GdkDisplay* display = Display();
  GdkCursor* native = nullptr;
  if (display)
  {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Copied row by row because a pixbuf row may be longer than width * 4 bytes. Both sides hold
    // straight-alpha RGBA, so the bytes need no conversion.
    for (int y = 0; y < height; y++) memcpy(pixels + y * stride, rgba + size_t(y) * width * 4, size_t(width) * 4);
    native = gdk_cursor_new_from_pixbuf(display, pixbuf, hotX, hotY);
    g_object_unref(pixbuf);
  }
  return new Cursor(native, hotX, hotY);
}

Cursor* Cursor::FromImageFile(const std::string& path, int hotX, int hotY)
{
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (!pixbuf) return nullptr;
  GdkDisplay* display = Display();
  GdkCursor* native = display ? gdk_cursor_new_from_pixbuf(display, pixbuf, hotX, hotY) : nullptr;
  g_object_unref(pixbuf);
  return new Cursor(native, hotX, hotY);
}

Cursor::~Cursor()
{
  // Runs before the reference is dropped, so neither sCurrent nor the windows keep pointing at a
  // cursor that is going away.
  if (sCurrent == this) SetCurrentCursor(nullptr);
  if (mNative) g_object_unref(mNative);
}

void SetCurrentCursor(Cursor* cursor)
{
  sCurrent = cursor;
  Apply();
}

Cursor* CurrentCursor()
{
  return sCurrent ? sCurrent : Cursor::System(CursorShape::Arrow);
}

void SetCursorHidden(bool hidden)
{
  sHidden = hidden;
  Apply();
}

bool PointerPosition(double& x, double& y)
{
  GdkDevice* pointer = Pointer();
  // On failure x and y keep the caller's values.
  if (!pointer) return false;
  int px = 0, py = 0;
  gdk_device_get_position(pointer, nullptr, &px, &py);
  x = px;
  y = FromSystemY(py, 0.0);
  return true;
}

bool WarpPointer(double x, double y)
{
  GdkDevice* pointer = Pointer();
  if (!pointer) return false;
  // GDK takes whole pixels, so both coordinates are rounded to the nearest, halves upward: 10.5
  // becomes 11. The y is converted to the system's direction before it is rounded.
  gdk_device_warp(pointer, gdk_screen_get_default(), int(std::floor(x + 0.5)),
                  int(std::floor(ToSystemY(y, 0.0) + 0.5)));
  return true;
}

} // namespace platform
