// Run loop, nested loops, main-thread dispatch and the key-event filter over GLib and GTK.
#include "platform/platform_App.h"
#include "platform/platform_WindowInternal.h"

#include <gtk/gtk.h>

#include <atomic>
#include <clocale>
#include <cstdint>
#include <thread>

namespace platform
{

namespace
{
int sStartState = 0; // 0 not tried, 1 started, -1 no display
std::thread::id sMainThread;
// Counts the work posted with RunOnMainThread. GLib hands the work over under locks of its own, which a thread
// checker does not see; a release on every post and an acquire before every run state the same order to it.
std::atomic<uint64_t> sPostedWork{0};
GMainLoop* sMainLoop = nullptr;
std::function<bool(const KeyEvent&)> sKeyFilter;
const KeyEvent* sCurrentKey = nullptr;
GdkEvent* sLastButton = nullptr; // a copy of the last button press or release
gint64 sLastButtonAt = 0;        // when it came, on the monotonic clock (microseconds)

void HandleEvent(GdkEvent* event, gpointer)
{
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE)
  {
    if (sLastButton) gdk_event_free(sLastButton);
    sLastButton = gdk_event_copy(event);
    sLastButtonAt = g_get_monotonic_time();
  }
  const KeyEvent* outerKey = sCurrentKey;
  KeyEvent key;
  if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE)
  {
    key.down = event->type == GDK_KEY_PRESS;
    key.keyval = event->key.keyval;
    key.keycode = event->key.hardware_keycode;
    DescribeKeySymbol(key.keyval, key.key, key.text);
    key.shift = (event->key.state & GDK_SHIFT_MASK) != 0;
    key.control = (event->key.state & GDK_CONTROL_MASK) != 0;
    key.alt = (event->key.state & GDK_MOD1_MASK) != 0;
    key.super = (event->key.state & (GDK_SUPER_MASK | GDK_META_MASK)) != 0;
    key.window = WindowFromGdkWindow(event->key.window);
    if (GdkEvent* next = gdk_event_peek())
    {
      key.nextIsSameKeyDown = next->type == GDK_KEY_PRESS && next->key.hardware_keycode == key.keycode;
      gdk_event_free(next);
    }
    sCurrentKey = &key;
    if (sKeyFilter && sKeyFilter(key))
    {
      sCurrentKey = outerKey;
      return;
    }
  }
  gtk_main_do_event(event);
  sCurrentKey = outerKey;
  if (event->type == GDK_FOCUS_CHANGE) NoteFocusChange(event->focus_change.in != 0);
}
} // namespace

bool StartApplication(int* argc, char*** argv)
{
  if (sStartState != 0) return sStartState > 0;
  sMainThread = std::this_thread::get_id();
  int dummyArgc = 0;
  char** dummyArgv = nullptr;
  // Everything is drawn with Cairo; without this GDK maps the system's GL stack (tens of megabytes) only to ask
  // what it could do. A user's own setting wins.
  g_setenv("GDK_GL", "disable", FALSE);
  const bool ok = gtk_init_check(argc ? argc : &dummyArgc, argv ? argv : &dummyArgv);
  // GTK adopts the user's locale; numbers in files and on screen always use '.'.
  setlocale(LC_NUMERIC, "C");
  sStartState = ok ? 1 : -1;
  if (ok) gdk_event_handler_set(HandleEvent, nullptr, nullptr);
  return ok;
}

bool ApplicationStarted()
{
  return sStartState > 0;
}

std::string ApplicationName()
{
  const char* name = g_get_prgname();
  return name && *name ? name : "Application";
}

void RunApplication()
{
  if (!ApplicationStarted() || sMainLoop) return;
  sMainLoop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(sMainLoop);
  g_main_loop_unref(sMainLoop);
  sMainLoop = nullptr;
}

void QuitApplication()
{
  if (sMainLoop) g_main_loop_quit(sMainLoop);
}

NestedLoop::NestedLoop()
{
  mLoop = g_main_loop_new(nullptr, FALSE);
}

NestedLoop::~NestedLoop()
{
  g_main_loop_unref(static_cast<GMainLoop*>(mLoop));
}

void NestedLoop::Run()
{
  if (mQuitEarly || mRunning)
  {
    mQuitEarly = false;
    return;
  }
  mRunning = true;
  g_main_loop_run(static_cast<GMainLoop*>(mLoop));
  mRunning = false;
}

void NestedLoop::Quit()
{
  if (mRunning)
    g_main_loop_quit(static_cast<GMainLoop*>(mLoop));
  else
    mQuitEarly = true;
}

void RunOnMainThread(std::function<void()> fn)
{
  auto* heapFn = new std::function<void()>(std::move(fn));
  sPostedWork.fetch_add(1, std::memory_order_release);
  // Always queued, never run on the spot, so the caller finishes what it is doing first.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean
      {
        (void)sPostedWork.load(std::memory_order_acquire);
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heapFn, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool IsMainThread()
{
  return sStartState == 0 || std::this_thread::get_id() == sMainThread;
}

void ProcessPendingEvents()
{
  if (!ApplicationStarted()) return;
  gdk_display_flush(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE))
  {
  }
}

void DispatchPendingEvents(int maxEvents)
{
  if (ApplicationStarted()) gdk_display_flush(gdk_display_get_default());
  for (int i = 0; i < maxEvents && g_main_context_iteration(nullptr, FALSE); i++)
  {
  }
}

void RunLoopFor(unsigned ms)
{
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(
      ms,
      [](gpointer data) -> gboolean
      {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
}

void SetKeyEventFilter(std::function<bool(const KeyEvent&)> filter)
{
  sKeyFilter = std::move(filter);
}

const KeyEvent* CurrentKeyEvent()
{
  return sCurrentKey;
}

const void* RecentButtonEvent()
{
  // An older click may predate a later grab, and a grab that names a time before the last one is refused.
  constexpr gint64 kRecentUs = 1000000;
  return sLastButton && g_get_monotonic_time() - sLastButtonAt <= kRecentUs ? sLastButton : nullptr;
}

} // namespace platform
