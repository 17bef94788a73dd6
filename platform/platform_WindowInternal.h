// Look-ups and notes shared between the platform sources: window owners and focus changes, for the event handler.
#pragma once

typedef struct _GdkWindow GdkWindow;

namespace platform
{
class Window;
Window* WindowFromGdkWindow(GdkWindow* gdkWindow);
// Called by the event handler after a top-level window gained or lost the keyboard focus.
void NoteFocusChange(bool in);
struct MouseEvent;
// Reads a native mouse event (a GdkEvent*); allKinds also takes the middle button and the wheel.
bool ReadMouseEvent(const void* nativeEvent, MouseEvent& out, bool allKinds);
} // namespace platform
