// The kernel-object records behind the handles, and what the shared wait and close functions ask of each type.
#pragma once

#include "wemu/wemu-kernel.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>

struct WemuThreadObject
{
  WEMU_KernelObject head{WEMU_KOBJ_THREAD, 2}; // the caller's reference and the running thread's
  LPTHREAD_START_ROUTINE proc = nullptr;
  void* param = nullptr;
  pthread_t thread{};
  std::atomic<uint32_t> systemId{0}; // published by the thread as it starts
  std::atomic<uint32_t> result{0};
  std::atomic<int32_t> done{0}; // set after result, polled by waiters on other threads
};

struct WemuEventObject
{
  WEMU_KernelObject head{WEMU_KOBJ_EVENT, 1};
  std::mutex mutex;
  std::condition_variable cond;
  bool signalled = false; // under mutex, always
  bool manualReset = false;
};

struct WemuSocketEventObject
{
  WEMU_KernelObject head{WEMU_KOBJ_SOCKETEVENT, 1};
  int readFd = -1; // non-blocking
  int writeFd = -1;
  bool autoReset = false;
};

struct WemuChild; // the child's state, shared with its watcher thread

struct WemuProcessObject
{
  WEMU_KernelObject head{WEMU_KOBJ_PROCESS, 1};
  std::shared_ptr<WemuChild> child;
};

// The type of a handle's record, or 0 for null.
inline int32_t WemuKernelType(HANDLE handle)
{
  return handle ? static_cast<const WEMU_KernelObject*>(handle)->type : 0;
}

// Waits of each type (timeouts in ms, INFINITE allowed) and the frees of their last reference.
uint32_t WemuWaitThread(WemuThreadObject* thread, uint32_t ms);
void WemuFreeThread(WemuThreadObject* thread);
uint32_t WemuWaitEvent(WemuEventObject* event, uint32_t ms);
void WemuFreeEvent(WemuEventObject* event);
// Socket events and external sockets: fd -1 sleeps and fails, as a record without a descriptor does.
uint32_t WemuWaitSocket(int fd, bool autoReset, uint32_t ms);
void WemuFreeSocketEvent(WemuSocketEventObject* event);
uint32_t WemuWaitProcess(WemuProcessObject* process, uint32_t ms);
void WemuFreeProcess(WemuProcessObject* process);

// Reads and drops what waits in a non-blocking socket (at most 128 bytes); true when anything was read.
bool WemuDrainSocket(int fd);
