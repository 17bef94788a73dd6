// Window timers, posted messages and the run-loop helpers of the window layer.
//
// Timers run on the main loop of the process, so they keep firing inside modal loops and open menus. A window
// timer calls the window procedure with WM_TIMER (wParam = the id); a callback timer calls its TIMERPROC with
// (hwnd, WM_TIMER, id, tick count in ms). PostMessage may be called from any thread: messages wait in one queue
// that the main loop delivers in posting order on the main thread, within 50 ms of the post (nothing runs while
// nothing waits). SetTimer and
// KillTimer for a window may also be called from another thread: the request travels through the same queue and
// takes effect at the next delivery. A window's destruction kills its timers and drops its queued messages.
#pragma once

#include "wemu/wemu.h"

typedef uintptr_t UINT_PTR;
typedef void (*TIMERPROC)(HWND hwnd, UINT msg, UINT_PTR id, uint32_t tickMs);

// SetTimer returns the timer id, or 0 when refused: no window and no procedure, a window with id 0, a handle
// that cannot take timers, or a request from another thread for a timer without a window (such a timer could
// only be made on the main thread). Setting (hwnd, id) again replaces that timer's interval and procedure. An
// elapse of 0 fires every millisecond. Without a window the id is chosen by the layer and is never 0.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
// KillTimer returns 1 when a timer went (or, from another thread, when the kill was queued). id (UINT_PTR)-1
// kills every timer of hwnd at once, on any thread. The handle must be the one the timer was set with; a timer
// set on a top-level window lives under its content view.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// PostMessage returns 1 when queued: 0 for a null window, before the queue exists, and while 1024 records wait.
// Messages for a window that is gone or being destroyed by delivery time are dropped.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WEMU_Internal_PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Creates the queue; the calling thread becomes the main thread. Call it on the
// main thread once the main loop can run (the application does so at start-up); later calls do nothing.
void WEMU_Internal_PostMessage_Init();
void WEMU_MessageQueue_Flush(); // main thread
void WEMU_MessageQueue_Clear(HWND hwnd);
void WEMU_Internal_PMQ_ClearAllMessages(HWND hwnd); // null: every record

// Pump the main loop: pending events (at most 100), or everything for ms milliseconds. The Ex form lets only
// hwnd's timers act meanwhile (others skip their firings). Main thread.
void WEMU_RunEvents();
void WEMU_RunRunLoop(int ms);
void WEMU_RunRunLoopEx(int ms, HWND hwnd);

// While set, the timers of every other window (and those without a window) skip their firings.
extern HWND g_wemu_only_timerhwnd;

// For the layer's own sources: whether the caller is a thread other than the one that created the queue (false
// before the queue exists), and queueing a timer request for the main thread (kill: elapse 0xFFFFFFFF).
bool WemuIsOffQueueThread();
void WemuQueueTimerRequest(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
