// Look-up from a GDK window to the platform window that owns it, for the event filter.
#pragma once

typedef struct _GdkWindow GdkWindow;

namespace platform
{
class Window;
Window* WindowFromGdkWindow(GdkWindow* gdkWindow);
} // namespace platform
