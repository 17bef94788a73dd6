// Driving the real application from a test: a virtual display of its own, a temporary home, no audio server,
// keys pressed and windows closed as a person would. Every wait is bounded and every process started here is
// stopped when its object goes, so a run that goes wrong fails instead of hanging.
#pragma once

#include "tests/support/TempFolder.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e
{

// A process started by a test, in a process group of its own; stopped (SIGTERM, then SIGKILL) when the object
// goes unless it has ended.
class ChildProcess
{
public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // argv[0] is a path, or a name looked up on PATH. env is the whole environment ("NAME=value"). The child
  // inherits every descriptor that is not close-on-exec.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env);
  // The exit status (0 to 255; 128 + the signal for a process ended by a signal), or nothing when it is still
  // running after seconds.
  std::optional<int> Wait(double seconds);
  bool Running();
  // SIGTERM to the group, up to 2 s for it to end, then SIGKILL. Returns the status as Wait does.
  std::optional<int> Stop();
  pid_t Pid() const { return mPid; }

private:
  pid_t mPid = -1;
  std::optional<int> mStatus;
};

// Runs a short tool to its end; its exit status, or nothing when it did not end within seconds (it is then
// killed). The tool sees the given environment.
std::optional<int> RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           double seconds = 10);

// An X server of its own (Xvfb, 1280 x 1024 x 24) on a display number the server picks as free.
class VirtualDisplay
{
public:
  bool Start(double seconds = 20);
  const std::string& Name() const { return mName; } // ":N"

private:
  ChildProcess mServer;
  std::string mName;
};

// The environment the application runs in: the test's own, with the display, HOME and every XDG folder in home,
// and no audio server it could reach (JACK is not started and its server name leads nowhere, PulseAudio is
// pointed at a socket that does not exist, no session bus). extra entries ("NAME=value") replace those above.
std::vector<std::string> AppEnvironment(const std::string& display, const std::string& home,
                                        const std::vector<std::string>& extra = {});

// The application binary built beside the tests, or the one ARDELON4_E2E_APP names.
std::string AppBinary();

// The application under test: started on a display with a fresh temporary home.
class AppRun
{
public:
  explicit AppRun(const VirtualDisplay& display) : mDisplay(display.Name()) {}
  bool Start(const std::vector<std::string>& extraEnv = {}, const std::vector<std::string>& args = {});
  // The exit status, or nothing when it still ran after seconds (it is then stopped).
  std::optional<int> WaitForExit(double seconds);
  const testsupport::TempFolder& Home() const { return mHome; }
  // settings.ini of this run's home.
  std::string SettingsPath() const { return mHome / "config/Ardelon4/settings.ini"; }
  ChildProcess& Process() { return mProcess; }

  // Start as the first start ever in this home, which copies the factory presets in. Otherwise the home reads as
  // one where they were offered before, so the presets folder holds only what the test puts there.
  bool firstStartEver = false;

private:
  std::string mDisplay;
  testsupport::TempFolder mHome;
  ChildProcess mProcess;
};

// A window's pixels as the X server shows them, 8 bits per channel.
struct WindowImage
{
  int width = 0, height = 0;
  std::vector<unsigned char> rgb; // width * height * 3, row by row
  bool Empty() const { return rgb.empty(); }
  // The pixel at (x, y) as 0xRRGGBB; 0 outside the image.
  unsigned Pixel(int x, int y) const;
};

// Top-level windows of a display: found by title through Xlib; keys typed with xdotool (real key events, as a
// keyboard gives them); closed as the close box does.
class DisplayClient
{
public:
  explicit DisplayClient(const std::string& display);
  ~DisplayClient();
  DisplayClient(const DisplayClient&) = delete;
  DisplayClient& operator=(const DisplayClient&) = delete;
  bool Connected() const { return mX != nullptr; }

  // The first shown top-level window whose title is exactly title, other than except, or 0. A window made without
  // a title of its own (a popup menu) carries the application's name.
  unsigned long FindWindow(const std::string& title, unsigned long except = 0);
  // The same, waiting up to seconds for it; 0 when it did not appear.
  unsigned long WaitForWindow(const std::string& title, double seconds, unsigned long except = 0);
  // Waits up to seconds until the window is no longer shown; true when it went.
  bool WaitUntilGone(unsigned long window, double seconds);
  // Gives the window the keyboard focus, as a window manager does when the window is clicked.
  bool Focus(unsigned long window);
  // Gives the window the keyboard focus and types keys ("Return", "ctrl+q", xdotool's key names) into it.
  bool PressKeys(unsigned long window, const std::string& keys);
  // Asks the window to close, as its close box does (WM_DELETE_WINDOW).
  bool Close(unsigned long window);
  // The window's contents as shown; empty when it cannot be read.
  WindowImage Capture(unsigned long window);
  // The window's size in pixels; false when it is gone.
  bool Size(unsigned long window, int& width, int& height);
  // The mouse as a hand moves it, in the window's pixels: a left click at (x, y), and a left-button drag from
  // (x0, y0) to (x1, y1) in steps small enough for every control to follow; buttons 1 (left) and 3 (right).
  bool Click(unsigned long window, int x, int y, int button = 1);
  bool Drag(unsigned long window, int x0, int y0, int x1, int y1);
  // Types text into whatever has the keyboard focus, as a keyboard would.
  bool Type(const std::string& text);
  // Presses keys where the keyboard goes now: the focus, or a popup menu that holds the keyboard.
  bool Keys(const std::string& keys);

private:
  // Runs xdotool with args on this display.
  bool Tool(const std::vector<std::string>& args);

  std::string mDisplay;
  void* mX = nullptr; // the Xlib connection
};

} // namespace e2e
