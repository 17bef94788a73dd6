// Driving the real application: child processes with bounded waits, Xvfb, the application's environment, and
// windows found, typed into and closed on the test's own display.
#include "tests/e2e/AppDriver.h"

#include "instrument/presets/FactoryPresets.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Runs child processes under deadlines and works an X display with them. ChildProcess is the base:
// VirtualDisplay keeps Xvfb in one, AppRun keeps the application in one, and RunTool makes a
// short-lived one for each xdotool call. DisplayClient reads windows through its own Xlib
// connection but sends keys and mouse input through xdotool. The display must have started before
// an AppRun or DisplayClient is made, because both copy its name in their constructors. Each child
// environment built here begins as a copy of environ.
extern char** environ;

namespace e2e
{

namespace
{
using Clock = std::chrono::steady_clock;

// The steady clock keeps a wait's length unaffected when the system time is set. With 0 seconds
// the deadline is already reached, so the polling loops that test their condition first still look
// once.
Clock::time_point Deadline(double seconds)
{
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void Pause()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The pointers borrow from strings, which must outlive the result and stay unchanged. The closing
// null is how the spawn call finds the end of the list.
std::vector<char*> Pointers(const std::vector<std::string>& strings)
{
  std::vector<char*> out;
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// An exit with 3 gives 3; an end by SIGKILL (9) gives 137, the shell's convention.
int StatusOf(int raw)
{
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return 255;
}

std::string NameOf(const std::string& entry)
{
  return entry.substr(0, entry.find('='));
}

// Replaces (or adds) the entries of env named in changes.
void Apply(std::vector<std::string>& env, const std::vector<std::string>& changes)
{
  for (const std::string& change : changes)
  {
    const std::string name = NameOf(change);
    // Removing the old entries first leaves a single value for the name. Whole names are compared,
    // so changing HOME leaves HOMEPAGE alone; when changes holds a name twice, the later entry
    // wins.
    std::erase_if(env, [&](const std::string& e) { return NameOf(e) == name; });
    env.push_back(change);
  }
}

// A window that goes while it is being looked at is no error for these queries.
int IgnoreXErrors(Display*, XErrorEvent*)
{
  // Xlib's default handler ends the process on an error. Returning instead lets the failed call
  // report through its own result.
  return 0;
}

std::string TitleOf(Display* x, Window window)
{
  const Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length 1024 counts 32-bit units, so up to 4096 bytes of title are read. With format 8,
  // count is in bytes.
  if (XGetWindowProperty(x, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data && type == utf8 && format == 8)
    title.assign(reinterpret_cast<const char*>(data), count);
  // Freed outside the check above, so that a property of another type or format does not leak.
  if (data) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(x, window, &name) && name)
  {
    title = name;
    XFree(name);
  }
  return title;
}

// A destroyed window makes the query fail and so reads the same as a hidden one, which
// WaitUntilGone relies on.
bool IsShown(Display* x, Window window)
{
  XWindowAttributes attributes{};
  return XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}
} // namespace

// ---- ChildProcess

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
  // mPid is kept after the process ends, so one object runs at most one process. A failed start
  // leaves it unset and may be tried again.
  if (mPid > 0 || argv.empty()) return false;
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Group 0 gives the child a group numbered as its own pid, which lets Stop signal -mPid and
  // reach the processes the child started too. The empty signal mask keeps it from inheriting a
  // blocked SIGTERM.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  std::vector<char*> args = Pointers(argv), envp = Pointers(env);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0].c_str(), nullptr, &attr, args.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  if (error != 0) return false;
  mPid = pid;
  mStatus.reset();
  return true;
}

std::optional<int> ChildProcess::Wait(double seconds)
{
  // A child can be reaped only once, so the status is kept and later calls answer from it.
  if (mStatus || mPid <= 0) return mStatus;
  const auto deadline = Deadline(seconds);
  for (;;)
  {
    int raw = 0;
    const pid_t done = waitpid(mPid, &raw, WNOHANG);
    if (done == mPid)
    {
      mStatus = StatusOf(raw);
      return mStatus;
    }
    if (done < 0)
    {
      // The child cannot be waited for, so its real status is unknown; recording 255 ends this
      // wait and later ones.
      mStatus = 255;
      return mStatus;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    Pause();
  }
}

bool ChildProcess::Running()
{
  // Tests whether there is a status, not its value: a process that exited with 0 counts as ended.
  // The call also reaps it.
  return mPid > 0 && !Wait(0);
}

std::optional<int> ChildProcess::Stop()
{
  // Once reaped, the pid may belong to another process, so no signal is sent after a status is
  // known.
  if (mPid <= 0 || mStatus) return mStatus;
  kill(-mPid, SIGTERM);
  if (Wait(2)) return mStatus;
  kill(-mPid, SIGKILL);
  int raw = 0;
  // This wait has no time limit because SIGKILL cannot be caught or ignored.
  if (waitpid(mPid, &raw, 0) == mPid) mStatus = StatusOf(raw);
  return mStatus;
}

std::optional<int> RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env, double seconds)
{
  ChildProcess tool;
  if (!tool.Start(argv, env)) return std::nullopt;
  std::optional<int> status = tool.Wait(seconds);
  // The status from Stop is dropped, so a timeout returns nothing rather than, say, 143 for
  // SIGTERM.
  if (!status) tool.Stop();
  return status;
}

// ---- VirtualDisplay

bool VirtualDisplay::Start(double seconds)
{
  // The server writes the number it chose to this pipe once it accepts connections.
  int fds[2];
  if (pipe(fds) != 0) return false;
  // Only the read end is closed on exec; the server must inherit the write end, whose number it
  // gets as an argument.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) env.push_back(*e);
  const bool started = mServer.Start(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
      env);
  // With our copy of the write end closed, the read below reports end of file if the server exits,
  // instead of waiting out the deadline.
  close(fds[1]);
  std::string number;
  const auto deadline = Deadline(seconds);
  while (started && Clock::now() < deadline)
  {
    pollfd p{fds[0], POLLIN, 0};
    // Waiting at most 50 ms at a time lets the loop keep checking the deadline. The digits "99"
    // and a newline then give the name ":99".
    if (poll(&p, 1, 50) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty())
  {
    mServer.Stop();
    return false;
  }
  mName = ":" + number;
  return true;
}

// ---- the application

std::vector<std::string> AppEnvironment(const std::string& display, const std::string& home,
                                        const std::vector<std::string>& extra)
{
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) env.push_back(*e);
  const std::string runtime = home + "/runtime";
  // Creates one level only, so home must exist already. The mode keeps the runtime folder to its
  // owner, as the XDG rules ask.
  mkdir(runtime.c_str(), 0700);
  Apply(env, {"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
              "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
              "XDG_STATE_HOME=" + home + "/state", "XDG_RUNTIME_DIR=" + runtime, "NO_AT_BRIDGE=1", "GTK_A11Y=none",
              "GSETTINGS_BACKEND=memory", "DBUS_SESSION_BUS_ADDRESS=disabled:", "JACK_NO_START_SERVER=1",
              "JACK_DEFAULT_SERVER=ardelon4-no-server-" + std::to_string(getpid()),
              "PULSE_SERVER=unix:" + runtime + "/no-pulse-server"});
  // With WAYLAND_DISPLAY set, a toolkit could open its windows on the desktop's session instead of
  // DISPLAY; XAUTHORITY would point at that session's credentials.
  std::erase_if(env, [](const std::string& e) { return NameOf(e) == "WAYLAND_DISPLAY" || NameOf(e) == "XAUTHORITY"; });
  // A sanitizer build checks our own allocations at exit; the system libraries' are not ours to answer for.
  std::string lsan = "suppressions=" ARDELON4_LSAN_SUPPRESSIONS;
  if (const char* given = getenv("LSAN_OPTIONS"); given && *given) lsan = std::string(given) + ":" + lsan;
  Apply(env, {"LSAN_OPTIONS=" + lsan});
  // Applied last so that a test can override the values above, as the audio tests do with
  // JACK_DEFAULT_SERVER.
  Apply(env, extra);
  return env;
}

std::string AppBinary()
{
  // Another build's binary may be named to take the same figures on it (the release build, say).
  const char* other = getenv("ARDELON4_E2E_APP");
  return other && *other ? other : ARDELON4_APP_BINARY;
}

bool AppRun::Start(const std::vector<std::string>& extraEnv, const std::vector<std::string>& args)
{
  // With an empty home the folders would begin at the root, as in "/config".
  if (mHome.Path().empty()) return false;
  // The marker must be in place before the process starts. It is an empty file: only its presence
  // is set here.
  if (!firstStartEver)
  {
    const std::string settings = mHome / "config/Ardelon4";
    std::error_code ec;
    std::filesystem::create_directories(settings, ec);
    if (FILE* marker = fopen((settings + "/" + kFactoryMarkerName).c_str(), "w")) fclose(marker);
  }
  std::vector<std::string> argv{AppBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return mProcess.Start(argv, AppEnvironment(mDisplay, mHome.Path(), extraEnv));
}

std::optional<int> AppRun::WaitForExit(double seconds)
{
  std::optional<int> status = mProcess.Wait(seconds);
  if (!status) mProcess.Stop();
  return status;
}

// ---- DisplayClient

DisplayClient::DisplayClient(const std::string& display) : mDisplay(display)
{
  // The handler applies to the whole process, not just this connection.
  XSetErrorHandler(&IgnoreXErrors);
  mX = XOpenDisplay(display.c_str());
}

DisplayClient::~DisplayClient()
{
  if (mX) XCloseDisplay(static_cast<Display*>(mX));
}

unsigned long DisplayClient::FindWindow(const std::string& title, unsigned long except)
{
  auto* x = static_cast<Display*>(mX);
  if (!x) return 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  unsigned long found = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return 0;
  // Only the root's direct children are examined. That is enough because no window manager runs
  // here to wrap windows in frames of its own.
  for (unsigned i = 0; i < count && !found; i++)
    if (children[i] != except && IsShown(x, children[i]) && TitleOf(x, children[i]) == title) found = children[i];
  if (children) XFree(children);
  return found;
}

unsigned long DisplayClient::WaitForWindow(const std::string& title, double seconds, unsigned long except)
{
  const auto deadline = Deadline(seconds);
  for (;;)
  {
    if (unsigned long window = FindWindow(title, except)) return window;
    if (Clock::now() >= deadline) return 0;
    Pause();
  }
}

bool DisplayClient::WaitUntilGone(unsigned long window, double seconds)
{
  auto* x = static_cast<Display*>(mX);
  const auto deadline = Deadline(seconds);
  for (;;)
  {
    // A missing connection also counts as gone, so true alone does not prove that the window
    // closed.
    if (!x || !IsShown(x, window)) return true;
    if (Clock::now() >= deadline) return false;
    Pause();
  }
}

bool DisplayClient::Tool(const std::vector<std::string>& args)
{
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) env.push_back(*e);
  Apply(env, {"DISPLAY=" + mDisplay});
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  // An empty result, from a tool that did not start or ran past the default 10 s, is not equal to
  // 0 and so gives false.
  return RunTool(argv, env) == 0;
}

bool DisplayClient::Focus(unsigned long window)
{
  // Without a window manager the focus is given directly.
  return Tool({"windowfocus", "--sync", std::to_string(window)});
}

bool DisplayClient::PressKeys(unsigned long window, const std::string& keys)
{
  // Keys go where the focus is.
  return Focus(window) && Tool({"key", keys});
}

bool DisplayClient::Keys(const std::string& keys)
{
  return Tool({"key", keys});
}

bool DisplayClient::Type(const std::string& text)
{
  // At 20 ms a character, a text of about 500 characters would use up the tool's 10 s.
  return Tool({"type", "--delay", "20", text});
}

bool DisplayClient::Size(unsigned long window, int& width, int& height)
{
  auto* x = static_cast<Display*>(mX);
  XWindowAttributes attributes{};
  if (!x || !XGetWindowAttributes(x, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

WindowImage DisplayClient::Capture(unsigned long window)
{
  WindowImage image;
  auto* x = static_cast<Display*>(mX);
  int width = 0, height = 0;
  if (!Size(window, width, height) || width <= 0 || height <= 0) return image;
  XImage* shot = XGetImage(x, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!shot) return image;
  image.width = width;
  image.height = height;
  image.rgb.resize(size_t(width) * size_t(height) * 3);
  for (int py = 0; py < height; py++)
    for (int px = 0; px < width; px++)
    {
      const unsigned long pixel = XGetPixel(shot, px, py);
      // Three bytes per pixel, row by row: in an image 100 wide, (2, 1) starts at byte 306.
      unsigned char* out = &image.rgb[(size_t(py) * size_t(width) + size_t(px)) * 3];
      // A 24-bit TrueColor visual, as Xvfb's screen is: the masks say where each channel is.
      out[0] = static_cast<unsigned char>((pixel & shot->red_mask) >> __builtin_ctzl(shot->red_mask));
      // With the mask 0xff00 the shift is 8, so the pixel 0xd3bb7c gives 0xbb. A mask of zero
      // would leave the shift undefined.
      out[1] = static_cast<unsigned char>((pixel & shot->green_mask) >> __builtin_ctzl(shot->green_mask));
      out[2] = static_cast<unsigned char>((pixel & shot->blue_mask) >> __builtin_ctzl(shot->blue_mask));
    }
  XDestroyImage(shot);
  return image;
}

bool DisplayClient::Click(unsigned long window, int x, int y, int button)
{
  const std::string id = std::to_string(window), b = std::to_string(button);
  // No waiting for the motion: the pointer may already be there (the last run's click at the same place), and
  // the server takes the move before the click either way.
  return Tool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)}) && Tool({"click", b});
}

bool DisplayClient::Drag(unsigned long window, int x0, int y0, int x1, int y1)
{
  const std::string id = std::to_string(window);
  if (!Tool({"mousemove", "--window", id, std::to_string(x0), std::to_string(y0)})) return false;
  if (!Tool({"mousedown", "1"})) return false;
  // A few pixels per step, each its own motion event, with a pause a hand would leave between them.
  const int steps = std::max(1, std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 4);
  // From y 90 to y 10 makes 20 steps of 4 pixels. At least one step keeps the division valid for a
  // drag that goes nowhere, and multiplying before dividing makes the last step land exactly on
  // the end point.
  bool moved = true;
  for (int i = 1; i <= steps && moved; i++)
  {
    const int px = x0 + (x1 - x0) * i / steps, py = y0 + (y1 - y0) * i / steps;
    moved = Tool({"mousemove", "--window", id, std::to_string(px), std::to_string(py), "sleep", "0.01"});
  }
  // The button is released first, even after a failed move, so that it does not stay held for
  // later input.
  return Tool({"mouseup", "1"}) && moved;
}

unsigned WindowImage::Pixel(int x, int y) const
{
  // An empty image has width 0, so every position falls outside. A result of 0 can also be a black
  // pixel.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | unsigned(p[2]);
}

bool DisplayClient::Close(unsigned long window)
{
  auto* x = static_cast<Display*>(mX);
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask the message goes to the client that created the window. True means it was
  // sent, not that the window closed; WaitUntilGone tells that.
  const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  // Xlib buffers requests, so without the flush the message could stay unsent until a later call.
  XFlush(x);
  return sent;
}

} // namespace e2e
