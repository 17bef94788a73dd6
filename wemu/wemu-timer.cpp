// Window and callback timers over main-loop timers, with requests from other threads deferred to the main thread.
#include "wemu/wemu-objects.h"
#include "wemu/wemu-timer.h"

#include "platform/Timer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

HWND g_wemu_only_timerhwnd = nullptr;

namespace
{
constexpr UINT_PTR kAllTimers = UINT_PTR(-1);

// One timer; the list is newest first. The id of a timer without a window is its record's address.
struct TimerRec
{
  UINT_PTR id = 0;
  HWND hwnd = nullptr;
  std::unique_ptr<platform::Timer> timer;
  TimerRec* next = nullptr;
};

std::mutex sTimerMutex; // guards sTimerList; taken before the queue's lock when both are needed
TimerRec* sTimerList = nullptr;

// Milliseconds of a monotonic clock, wrapping like a 32-bit tick count.
uint32_t TickMs()
{
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool SkippedWhileRestricted(HWND hwnd)
{
  return g_wemu_only_timerhwnd && g_wemu_only_timerhwnd != hwnd;
}

std::function<void()> FiringFor(HWND hwnd, UINT_PTR id, TIMERPROC proc)
{
  if (proc)
    return [hwnd, id, proc]
    {
      if (!SkippedWhileRestricted(hwnd)) proc(hwnd, WM_TIMER, id, TickMs());
    };
  return [hwnd, id]
  {
    if (SkippedWhileRestricted(hwnd)) return;
    Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
    if (view && view->Handle() == hwnd && !view->wemuHasBeenDestroyed()) view->WEMU_Timer(id);
  };
}

// Unlinks the records that match; their timers stop as the records go.
bool RemoveTimers(HWND hwnd, UINT_PTR id)
{
  bool any = false;
  for (TimerRec** link = &sTimerList; *link;)
  {
    TimerRec* rec = *link;
    if (rec->hwnd == hwnd && (id == kAllTimers || rec->id == id))
    {
      *link = rec->next;
      delete rec;
      any = true;
      if (id != kAllTimers) break;
    }
    else
      link = &rec->next;
  }
  return any;
}
} // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
  if (!hwnd && !proc) return 0;
  if (hwnd && id == 0) return 0;
  if (WemuIsOffQueueThread())
  {
    // Main-loop timers and window handles belong to the main thread; a timer without a window has no handle to
    // queue the request under, so it cannot be made from here.
    if (!hwnd || id == kAllTimers) return 0;
    WemuQueueTimerRequest(hwnd, id, std::min<UINT>(elapseMs, 0xFFFFFFFE), proc);
    return id;
  }
  if (hwnd)
  {
    // A top-level window stands for its content view; anything else that is not a layer window view is refused.
    Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
    if (!view) return 0;
    hwnd = view->Handle();
  }
  std::lock_guard<std::mutex> lock(sTimerMutex);
  TimerRec* rec = nullptr;
  if (hwnd || id)
    for (TimerRec* r = sTimerList; r && !rec; r = r->next)
      if (r->id == id && r->hwnd == hwnd) rec = r;
  const bool isNew = rec == nullptr;
  if (isNew) rec = new TimerRec();
  rec->timer.reset();
  rec->hwnd = hwnd;
  rec->id = hwnd ? id : (isNew ? reinterpret_cast<UINT_PTR>(rec) : rec->id);
  rec->timer = std::make_unique<platform::Timer>(FiringFor(hwnd, rec->id, proc), std::max(elapseMs, 1u), true);
  if (isNew)
  {
    rec->next = sTimerList;
    sTimerList = rec;
  }
  return rec->id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
  if (!hwnd && !id) return 0;
  std::lock_guard<std::mutex> lock(sTimerMutex);
  if (id != kAllTimers && WemuIsOffQueueThread())
  {
    if (!hwnd) return 0; // nothing could have been made from here, and nothing is queued for no window
    WemuQueueTimerRequest(hwnd, id, 0xFFFFFFFF, nullptr);
    return 1;
  }
  if (id == kAllTimers && !hwnd) return 0;
  return RemoveTimers(hwnd, id) ? 1 : 0;
}

void WemuKillAllTimers(HWND hwnd)
{
  KillTimer(hwnd, kAllTimers);
}
