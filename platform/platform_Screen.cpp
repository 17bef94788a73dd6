// Screen geometry from GDK monitors, turned into upward-growing coordinates.
#include "platform/platform_Screen.h"
#include "platform/platform_App.h"

#include <gtk/gtk.h>

namespace platform
{

namespace
{
// The primary monitor in the window system's coordinates; its top-left sets where the layer's origin lies.
bool PrimaryGeometry(GdkRectangle& out)
{
  if (!ApplicationStarted()) return false;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Some window systems name no primary monitor; the first one then stands in for it.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return false;
  gdk_monitor_get_geometry(monitor, &out);
  return true;
}

Rect ToLayer(const GdkRectangle& r)
{
  // The system's y is the top edge measured downward; the height goes in too, so the result is the
  // box's lower edge measured upward.
  return Rect{double(r.x), FromSystemY(r.y, r.height), double(r.width), double(r.height)};
}
} // namespace

double PrimaryScreenHeight()
{
  GdkRectangle primary;
  // The bottom edge of the primary monitor, not just its height: one placed at y 200 and 1080 high
  // gives 1280.
  return PrimaryGeometry(primary) ? double(primary.y + primary.height) : 0.0;
}

double TextScale()
{
  if (!ApplicationStarted()) return 1.0;
  GdkScreen* screen = gdk_screen_get_default();
  // GDK also reports -1 when no resolution is set, which ends as 1.0 below; 120 dpi gives 1.25.
  const double dpi = screen ? gdk_screen_get_resolution(screen) : -1.0;
  return dpi > 96.0 ? dpi / 96.0 : 1.0;
}

double ToSystemY(double y, double h)
{
  // The formula is its own inverse: with a height of 1080, y 100 and h 50 give 930, and
  // FromSystemY(930, 50) gives 100 again.
  return PrimaryScreenHeight() - y - h;
}

double FromSystemY(double systemY, double h)
{
  return PrimaryScreenHeight() - systemY - h;
}

std::vector<Screen> Screens()
{
  std::vector<Screen> screens;
  GdkRectangle primaryRect;
  if (!PrimaryGeometry(primaryRect)) return screens;
  GdkDisplay* display = gdk_display_get_default();
  // This may be null even though PrimaryGeometry succeeded. Monitor 0 then goes first, the same
  // one that function fell back to.
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; i++)
  {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle frame, work;
    gdk_monitor_get_geometry(monitor, &frame);
    gdk_monitor_get_workarea(monitor, &work);
    Screen screen{ToLayer(frame), ToLayer(work), ""};
    if (const char* model = gdk_monitor_get_model(monitor)) screen.model = model;
    if (monitor == primary || (!primary && i == 0))
      screens.insert(screens.begin(), screen);
    else
      screens.push_back(screen);
  }
  return screens;
}

} // namespace platform
