// Real pointer and key input through the X server's test extension, for driving controls under Xvfb: the events
// go through the window system exactly as a user's would.
#pragma once

#include "wemu/wemu-objects.h"

#include <functional>

namespace xinput
{
// Shows the window of a dialog and waits until it is on the screen and drawn.
bool Show(HWND dialog);
// Runs the main loop for about ms milliseconds.
void Pump(int ms);
// Runs the main loop until done() or about ms milliseconds passed; answers done(). The deadline is generous for a
// loaded machine (sanitizer builds, tests in parallel): a wait that succeeds returns as soon as done() holds.
bool WaitFor(const std::function<bool()>& done, int ms = 15000);

// Points are in the view's top-down coordinates.
void MoveTo(WemuView* view, double x, double y);
// A move sent without running the main loop: moves sent this way reach the program together, as they do when a
// loaded machine keeps it from reading each one as it comes.
void QueueMoveTo(WemuView* view, double x, double y);
void Press(int button);
void Release(int button);
void Click(WemuView* view, double x, double y, int button = 1);
void DoubleClick(WemuView* view, double x, double y);
// A key by its X name ("Down", "Return", "a"), with Shift when asked.
void Key(const char* name, bool shift = false);
void Type(const char* text); // letters and digits
} // namespace xinput
