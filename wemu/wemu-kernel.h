// Kernel objects of the window layer: threads, events, socket events and child processes behind one handle type.
//
// A handle is the address of a small record that begins with a type code and a reference count (both int32; the
// count changes atomically). One wait function and one close function serve every type:
//
//   thread        CreateThread; the running thread holds a reference of its own until its procedure returned, so
//                 closing the handle early is safe. Waiting polls the (atomic) done flag every millisecond.
//   event         CreateEvent: a mutex, a condition variable and the signalled state, which is read and written
//                 only under the mutex. Manual reset wakes every waiter and stays signalled; auto reset wakes one
//                 waiter and the successful wait clears it.
//   socket event  CreateEventAsSocket: a local stream socket pair; signalled means a byte waits in it, so it can
//                 be polled together with sockets (WaitForAnySocketObject).
//   external      a socket a caller wraps in a WEMU_ExternalSocketObject of its own: waitable, never freed here.
//   file          a standard I/O stream a caller wraps in a WEMU_FileObject; closed with the last reference.
//   process       WEMU_CreateProcess(IO): a child started from a path and an argument vector (never a shell),
//                 optionally with its three standard streams on pipes. Every child is reaped by a watcher thread
//                 as soon as it ends, whether or not its handle is still open, so no zombie is left behind; the
//                 child keeps running when its handle is closed.
//
// Every function may be called from any thread. Failures answer null, 0, -1 or WAIT_FAILED; nothing throws.
#pragma once

#include "wemu/wemu-sys.h"

#include <cstdint>
#include <cstdio>

enum : int32_t
{
  WEMU_KOBJ_THREAD = 0x1000002,
  WEMU_KOBJ_EVENT = 0x1000003,
  WEMU_KOBJ_FILE = 0x1000004,
  WEMU_KOBJ_EXTERNALSOCKET = 0x1000005,
  WEMU_KOBJ_SOCKETEVENT = 0x1000006,
  WEMU_KOBJ_PROCESS = 0x1000007,
};

enum : uint32_t
{
  WAIT_OBJECT_0 = 0,
  WAIT_TIMEOUT = 0x102,
  WAIT_FAILED = 0xFFFFFFFF,
  INFINITE = 0xFFFFFFFF,
};

enum
{
  THREAD_PRIORITY_LOWEST = -2,
  THREAD_PRIORITY_NORMAL = 0,
  THREAD_PRIORITY_HIGHEST = 2,
  THREAD_PRIORITY_TIME_CRITICAL = 15,
};

// WEMU_ReadWriteProcessIO's stream selector and its non-blocking flag.
enum
{
  WEMU_PROCESS_STDIN = 0,
  WEMU_PROCESS_STDOUT = 1,
  WEMU_PROCESS_STDERR = 2,
  WEMU_PROCESS_NONBLOCKING = 0x1000000,
};

// The head every kernel-object record starts with.
struct WEMU_KernelObject
{
  int32_t type;
  int32_t refs; // changed atomically
};

// Records a caller may make itself (reference count 1 to start). A file record is allocated with malloc and freed
// with its last reference; an external-socket record stays the caller's.
struct WEMU_FileObject
{
  WEMU_KernelObject head; // WEMU_KOBJ_FILE
  FILE* stream;           // closed with the last reference
};
struct WEMU_ExternalSocketObject
{
  WEMU_KernelObject head; // WEMU_KOBJ_EXTERNALSOCKET
  int fd;                 // polled for input; -1 when absent
};

typedef uint32_t (*LPTHREAD_START_ROUTINE)(void* param);

// Threads. The id written to *threadId is the thread's system id, as GetCurrentThreadId answers on it.
HANDLE CreateThread(void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE proc, void* param, uint32_t flags,
                    uint32_t* threadId);
uint32_t GetCurrentThreadId();
// Priority p becomes the scheduling priority p + 31, clamped to the policy's range; p >= 15 asks for first-in-
// first-out real-time scheduling. 1 on success; 0 for a finished thread, another handle type or a refusal.
BOOL SetThreadPriority(HANDLE thread, int priority);
// Runs proc(param) on a detached thread; there is no handle.
void CreateThreadNS(void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE proc, void* param, uint32_t flags,
                    uint32_t* threadId);
// Nothing needs switching on this platform for threads; the call is kept for callers and done once.
void WEMU_EnsureMultithreadedCocoa();
// A release scope for the calling thread: this platform keeps no pending releases, so the scope holds nothing.
void* WEMU_InitAutoRelease();
void WEMU_QuitAutoRelease(void* pool); // null does nothing

// Events.
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, const char* name);
HANDLE CreateEventAsSocket(void* attributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waiting and closing. WaitForAnySocketObject answers the index of the first ready socket-type handle, or
// WAIT_TIMEOUT (also when no handle is of a socket type) or WAIT_FAILED.
uint32_t WaitForSingleObject(HANDLE handle, uint32_t ms);
uint32_t WaitForAnySocketObject(int count, HANDLE* handles, uint32_t ms);
BOOL CloseHandle(HANDLE handle);

// Child processes. exe is the program's path (no search); argv[0..nargs-1] are its arguments after its name.
HANDLE WEMU_CreateProcess(const char* exe, int nargs, const char** argv);
HANDLE WEMU_CreateProcessIO(const char* exe, int nargs, const char** argv, bool redirectIO);
// which: WEMU_PROCESS_STDIN writes bufSize bytes (answers bufSize, 0 when the child no longer reads);
// WEMU_PROCESS_STDOUT / _STDERR read; with WEMU_PROCESS_NONBLOCKING one read of what is ready now, otherwise
// until bufSize bytes or the end of the stream (bufSize <= 0: up to 32768 bytes read and dropped, their count
// answered). 0 for a process without pipes or a bad selector.
int WEMU_ReadWriteProcessIO(HANDLE process, int which, char* buf, int bufSize);
// -1 not a process; -3 still running; otherwise the exit status (the signal number when a signal ended it).
int WEMU_GetProcessExitCode(HANDLE process);
// -1 not a process; 0 after asking a running child to terminate (a child that already ended is left alone).
int WEMU_TerminateProcess(HANDLE process);
// Would bring the child's window to the front; on this platform it does nothing (see the source).
void WEMU_MakeProcessFront(HANDLE process);
