// Whether the window system lets the program move the pointer; apart because the X11 headers' names clash.
#include "platform/platform_App.h"
#include "platform/platform_Cursor.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace platform
{

bool PointerCanWarp()
{
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = ApplicationStarted() ? gdk_display_get_default() : nullptr;
  return display && GDK_IS_X11_DISPLAY(display);
#else
  return false;
#endif
}

} // namespace platform
