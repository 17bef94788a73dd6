// Counts allocations and mutex locks while armed: include in exactly one source file of a test binary.
//
// Counting. Under the sanitizers every allocation (new, malloc, realloc...) reaches the allocator's hooks;
// without them the global allocation functions are replaced. Locks are counted by interposing the mutex lock
// every lock in the program goes through (std::mutex, KIT_Mutex).
#pragma once

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
// Armed per thread: only what the thread that renders does is counted. Other threads (another instance starting
// up, the table builders) allocate as they may while the blocks run.
thread_local bool sArmed = false;
std::atomic<long> sAllocations{0};
std::atomic<long> sLocks{0};
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's hook registration (its header is not installed with the compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
namespace
{
void OnMalloc(const volatile void*, size_t)
{
  if (sArmed) sAllocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}
const int sHooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
} // namespace
#else
namespace
{
void* Counted(std::size_t size)
{
  if (sArmed) sAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
} // namespace
void* operator new(std::size_t size)
{
  return Counted(size);
}
void* operator new[](std::size_t size)
{
  return Counted(size);
}
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete[](void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  std::free(p);
}
#endif

extern "C" int pthread_mutex_lock(pthread_mutex_t* m)
{
  using Lock = int (*)(pthread_mutex_t*);
  static const Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  if (sArmed) sLocks.fetch_add(1, std::memory_order_relaxed);
  return real(m);
}
