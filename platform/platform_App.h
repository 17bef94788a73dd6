// The application's run loop on GLib/GTK: start, nested loops, quitting, main-thread dispatch and key filtering.
//
// Everything here runs on the main thread except RunOnMainThread, which any thread may call. GTK is started
// once per process; the numeric locale stays "C" afterwards, so numbers are written and read with '.'.
#pragma once

#include "platform/platform_Keyboard.h"

#include <functional>
#include <string>
#include <vector>

namespace platform
{

class Window;

// Starts GTK. Returns false when no display can be opened (the caller then runs without windows). Safe to call
// more than once; later calls answer the first result.
bool StartApplication(int* argc, char*** argv);
bool ApplicationStarted();
// The program's name (its file name unless set otherwise), for the application menu.
std::string ApplicationName();

// Runs the main loop until QuitApplication. Idle callbacks and timers keep firing inside nested loops.
void RunApplication();
void QuitApplication();

// One nested loop (a modal loop). Run returns after Quit; Quit before Run makes Run return at once.
class NestedLoop
{
public:
  NestedLoop();
  ~NestedLoop();
  NestedLoop(const NestedLoop&) = delete;
  NestedLoop& operator=(const NestedLoop&) = delete;
  void Run();
  void Quit();
  bool IsRunning() const { return mRunning; }

private:
  void* mLoop = nullptr; // GMainLoop
  bool mRunning = false;
  bool mQuitEarly = false;
};

// Queues fn to run on the main thread from the main loop (also inside nested loops), never at once. Any thread.
void RunOnMainThread(std::function<void()> fn);
bool IsMainThread();

// Handles every pending window-system event and idle callback without blocking. Main thread; used by tests and
// by code that must let queued events through.
void ProcessPendingEvents();

// Dispatches at most maxEvents pending events and sources without waiting; stops at the first pass that finds
// nothing. Runs the main loop for ms milliseconds (nested; timers and events go on). Main thread; neither needs
// a display.
void DispatchPendingEvents(int maxEvents);
void RunLoopFor(unsigned ms);

// A key event as it arrives from the window system, before any window sees it.
struct KeyEvent
{
  bool down = true;
  unsigned keyval = 0;  // the window system's key symbol
  unsigned keycode = 0; // hardware key code
  Key key = Key::None;  // the key's fixed role, when the layout does not change it
  char32_t text = 0;    // the character the key types (shift level applied), 0 when none
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;
  Window* window = nullptr;       // the layer window the event is for, or null
  bool nextIsSameKeyDown = false; // the next queued event is a key-down of the same key
};

// The filter sees every key event first; answering true consumes it. Main thread; pass nullptr to remove.
void SetKeyEventFilter(std::function<bool(const KeyEvent&)> filter);

// The key event being handled right now (while the filter or a window handles it), or null.
const KeyEvent* CurrentKeyEvent();

// The pointer button press or release the application received last, when it came within the last second (a
// GdkEvent*), or null. A popup opened after the click that asked for it, from a later turn of the loop, names it
// as what opened it: the toolkit takes the pointer's grab from it.
const void* RecentButtonEvent();

// The application is active while one of its windows has the window system's keyboard focus. The handler hears
// each change once: true when focus comes from outside the application, false when it leaves it (focus moving
// between the application's own windows is no change). Main thread; pass nullptr to remove.
bool IsApplicationActive();
void SetActivityHandler(std::function<void(bool active)> handler);

// The documents named on the command line (the arguments left after the window system took its own, except
// options starting with '-'), as absolute paths in the order given.
std::vector<std::string> LaunchDocuments(int argc, char** argv);

} // namespace platform
