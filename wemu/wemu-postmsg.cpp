// The process's posted-message queue: posting from any thread, the delivery on the main thread within 50 ms of a
// post, clearing. Nothing runs while nothing waits.
#include "wemu/wemu-objects.h"
#include "wemu/wemu-postqueue.h"
#include "wemu/wemu-timer.h"

#include "platform/platform_App.h"
#include "platform/platform_Later.h"

#include <atomic>
#include <memory>
#include <thread>

namespace
{
constexpr unsigned kFlushIntervalMs = 50;

WemuPostQueue sQueue;
std::atomic<bool> sQueueReady{false};
std::thread::id sMainThread; // written once before sQueueReady is set
std::atomic<bool> sFlushScheduled{false};

void FlushScheduled();

// The first record to wait asks for a flush; later ones ride on it.
void ScheduleFlush()
{
  if (!sFlushScheduled.exchange(true)) platform::RunOnMainLoopAfter(kFlushIntervalMs, &FlushScheduled);
}

void FlushScheduled()
{
  // Cleared first: a record posted from now on asks for a flush of its own unless this one takes it.
  sFlushScheduled.store(false);
  WEMU_MessageQueue_Flush();
  // Records posted while these were delivered wait for the next flush.
  if (sQueue.Pending() > 0) ScheduleFlush();
}

void Deliver(const WemuPostRecord& rec)
{
  if (rec.kind == WemuPostRecord::kTimer)
  {
    if (rec.msg == WemuPostQueue::kKillElapse)
      KillTimer(rec.hwnd, UINT_PTR(rec.wParam));
    else
      SetTimer(rec.hwnd, UINT_PTR(rec.wParam), rec.msg, reinterpret_cast<TIMERPROC>(rec.lParam));
    return;
  }
  Wemu_vArdelon4_hwnd* view = WemuWindowView(rec.hwnd);
  if (view && view->wemuCanPostMessage()) SendMessage(rec.hwnd, rec.msg, rec.wParam, rec.lParam);
}
} // namespace

bool WemuIsOffQueueThread()
{
  return sQueueReady.load(std::memory_order_acquire) && std::this_thread::get_id() != sMainThread;
}

void WemuQueueTimerRequest(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
  if (!hwnd || !sQueueReady.load(std::memory_order_acquire)) return;
  sQueue.PostTimer(hwnd, WPARAM(id), elapse, LPARAM(reinterpret_cast<intptr_t>(proc)));
  ScheduleFlush();
}

void WEMU_Internal_PostMessage_Init()
{
  if (sQueueReady.load(std::memory_order_acquire)) return;
  sMainThread = std::this_thread::get_id();
  sQueueReady.store(true, std::memory_order_release);
  if (sQueue.Pending() > 0) ScheduleFlush();
}

BOOL WEMU_Internal_PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (!sQueueReady.load(std::memory_order_acquire)) return 0;
  if (!sQueue.Post(hwnd, msg, wParam, lParam)) return 0;
  ScheduleFlush();
  return 1;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  return WEMU_Internal_PostMessage(hwnd, msg, wParam, lParam);
}

void WEMU_MessageQueue_Flush()
{
  if (!sQueueReady.load(std::memory_order_acquire)) return;
  sQueue.Flush(&Deliver);
}

void WEMU_MessageQueue_Clear(HWND hwnd)
{
  WEMU_Internal_PMQ_ClearAllMessages(hwnd);
}

void WEMU_Internal_PMQ_ClearAllMessages(HWND hwnd)
{
  if (sQueueReady.load(std::memory_order_acquire)) sQueue.Clear(hwnd);
}

void WEMU_RunEvents()
{
  platform::DispatchPendingEvents(100);
}

void WEMU_RunRunLoop(int ms)
{
  if (ms > 0) platform::RunLoopFor(unsigned(ms));
}

void WEMU_RunRunLoopEx(int ms, HWND hwnd)
{
  const HWND previous = g_wemu_only_timerhwnd;
  g_wemu_only_timerhwnd = hwnd;
  WEMU_RunRunLoop(ms);
  if (g_wemu_only_timerhwnd == hwnd) g_wemu_only_timerhwnd = previous;
}
