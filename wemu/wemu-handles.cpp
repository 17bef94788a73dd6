// The one wait function and the one close function for every kind of kernel-object handle.
#include "wemu/wemu-kernelrec.h"

#include <cstdlib>

namespace
{
// Drops one reference; true when it was the last.
bool ReleaseReference(HANDLE handle)
{
  std::atomic_ref<int32_t> refs(static_cast<WEMU_KernelObject*>(handle)->refs);
  return refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}
} // namespace

uint32_t WaitForSingleObject(HANDLE handle, uint32_t ms)
{
  switch (WemuKernelType(handle))
  {
  case WEMU_KOBJ_THREAD:
    return WemuWaitThread(static_cast<WemuThreadObject*>(handle), ms);
  case WEMU_KOBJ_EVENT:
    return WemuWaitEvent(static_cast<WemuEventObject*>(handle), ms);
  case WEMU_KOBJ_SOCKETEVENT:
  {
    auto* event = static_cast<WemuSocketEventObject*>(handle);
    return WemuWaitSocket(event->readFd, event->autoReset, ms);
  }
  case WEMU_KOBJ_EXTERNALSOCKET:
    return WemuWaitSocket(static_cast<WEMU_ExternalSocketObject*>(handle)->fd, false, ms);
  case WEMU_KOBJ_PROCESS:
    return WemuWaitProcess(static_cast<WemuProcessObject*>(handle), ms);
  default:
    return WAIT_FAILED; // null, a file, or not a kernel object
  }
}

BOOL CloseHandle(HANDLE handle)
{
  const int32_t type = WemuKernelType(handle);
  if (type < WEMU_KOBJ_THREAD || type > WEMU_KOBJ_PROCESS) return 0;
  if (!ReleaseReference(handle)) return 1;
  switch (type)
  {
  case WEMU_KOBJ_THREAD:
    WemuFreeThread(static_cast<WemuThreadObject*>(handle));
    break;
  case WEMU_KOBJ_EVENT:
    WemuFreeEvent(static_cast<WemuEventObject*>(handle));
    break;
  case WEMU_KOBJ_FILE:
  {
    auto* file = static_cast<WEMU_FileObject*>(handle);
    if (file->stream) fclose(file->stream);
    free(file);
    break;
  }
  case WEMU_KOBJ_EXTERNALSOCKET:
    return 0; // the caller's record: never freed here
  case WEMU_KOBJ_SOCKETEVENT:
    WemuFreeSocketEvent(static_cast<WemuSocketEventObject*>(handle));
    break;
  case WEMU_KOBJ_PROCESS:
    WemuFreeProcess(static_cast<WemuProcessObject*>(handle));
    break;
  }
  return 1;
}
