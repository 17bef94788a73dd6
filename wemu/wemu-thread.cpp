// Thread handles over POSIX threads: start, wait, priority, the detached framework thread and release scopes.
#include "wemu/wemu-kernelrec.h"

#include <chrono>
#include <new>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kPriorityOffset = 31; // the layer's priority 0 is the scheduler's 31
constexpr uint32_t kPollMs = 1;

void* ThreadBody(void* arg)
{
  auto* thread = static_cast<WemuThreadObject*>(arg);
  thread->systemId.store(GetCurrentThreadId(), std::memory_order_release);
  thread->systemId.notify_all();
  void* pool = WEMU_InitAutoRelease();
  thread->result.store(thread->proc(thread->param), std::memory_order_relaxed);
  thread->done.store(1, std::memory_order_release);
  CloseHandle(thread); // the thread's own reference; the record may go here
  WEMU_QuitAutoRelease(pool);
  return nullptr;
}

uint32_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now() - since).count());
}
} // namespace

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE proc, void* param, uint32_t, uint32_t* threadId)
{
  if (!proc) return nullptr;
  WEMU_EnsureMultithreadedCocoa();
  auto* thread = new (std::nothrow) WemuThreadObject;
  if (!thread) return nullptr;
  thread->proc = proc;
  thread->param = param;
  if (pthread_create(&thread->thread, nullptr, ThreadBody, thread) != 0)
  {
    delete thread;
    return nullptr;
  }
  if (threadId)
  {
    thread->systemId.wait(0, std::memory_order_acquire); // the thread answers at once, before its procedure
    *threadId = thread->systemId.load(std::memory_order_acquire);
  }
  return thread;
}

uint32_t GetCurrentThreadId()
{
  return uint32_t(syscall(SYS_gettid));
}

uint32_t WemuWaitThread(WemuThreadObject* thread, uint32_t ms)
{
  if (thread->done.load(std::memory_order_acquire)) return WAIT_OBJECT_0;
  if (ms == 0) return WAIT_TIMEOUT;
  const auto start = std::chrono::steady_clock::now();
  for (;;)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    if (thread->done.load(std::memory_order_acquire)) return WAIT_OBJECT_0;
    if (ms != INFINITE && ElapsedMs(start) >= ms) return WAIT_TIMEOUT;
  }
}

void WemuFreeThread(WemuThreadObject* thread)
{
  pthread_detach(thread->thread); // a finished thread's resources go now, a running one's when it ends
  delete thread;
}

BOOL SetThreadPriority(HANDLE handle, int priority)
{
  if (WemuKernelType(handle) != WEMU_KOBJ_THREAD) return 0;
  auto* thread = static_cast<WemuThreadObject*>(handle);
  if (thread->done.load(std::memory_order_acquire)) return 0;
  int policy = 0;
  sched_param param{};
  if (pthread_getschedparam(thread->thread, &policy, &param) != 0) return 0;
  param.sched_priority = priority + kPriorityOffset;
  if (priority >= THREAD_PRIORITY_TIME_CRITICAL) policy = SCHED_FIFO;
  const int lowest = sched_get_priority_min(policy), highest = sched_get_priority_max(policy);
  if (param.sched_priority < lowest) param.sched_priority = lowest;
  if (param.sched_priority > highest) param.sched_priority = highest;
  return pthread_setschedparam(thread->thread, policy, &param) == 0 ? 1 : 0;
}

void CreateThreadNS(void*, size_t, LPTHREAD_START_ROUTINE proc, void* param, uint32_t, uint32_t*)
{
  try
  {
    std::thread(
        [proc, param]
        {
          if (proc) proc(param);
        })
        .detach();
  }
  catch (...)
  {
    // No thread could be started: there is no handle to report it on, as with the framework's own threads.
  }
}

void WEMU_EnsureMultithreadedCocoa()
{
  // POSIX threads and GLib need no switch into a multithreaded mode; nothing is started.
}

namespace
{
struct ReleaseScope
{
};
} // namespace

void* WEMU_InitAutoRelease()
{
  return new (std::nothrow) ReleaseScope;
}

void WEMU_QuitAutoRelease(void* pool)
{
  delete static_cast<ReleaseScope*>(pool);
}
