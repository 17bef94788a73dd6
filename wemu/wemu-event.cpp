// Events: the mutex and condition-variable event, the socket-pair event, and waiting on several sockets at once.
#include "wemu/wemu-kernelrec.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kDrainBytes = 128;
constexpr int kFixedPollSlots = 128;

using Clock = std::chrono::steady_clock;

// Milliseconds left before deadline for poll(): -1 for INFINITE, never negative.
int PollTimeout(uint32_t ms, Clock::time_point deadline)
{
  if (ms == INFINITE) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// poll() that resumes after a signal with the time that is left.
int PollUntil(pollfd* fds, nfds_t count, uint32_t ms, Clock::time_point deadline)
{
  for (;;)
  {
    const int ready = poll(fds, count, PollTimeout(ms, deadline));
    if (ready >= 0 || errno != EINTR) return ready;
  }
}

bool IsSocketType(HANDLE handle)
{
  const int32_t type = WemuKernelType(handle);
  return type == WEMU_KOBJ_SOCKETEVENT || type == WEMU_KOBJ_EXTERNALSOCKET;
}

// The descriptor to poll for a socket-type handle, and whether a successful wait drains it.
int SocketFd(HANDLE handle, bool* autoReset)
{
  *autoReset = false;
  if (WemuKernelType(handle) == WEMU_KOBJ_EXTERNALSOCKET) return static_cast<WEMU_ExternalSocketObject*>(handle)->fd;
  auto* event = static_cast<WemuSocketEventObject*>(handle);
  *autoReset = event->autoReset;
  return event->readFd;
}
} // namespace

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char*)
{
  auto* event = new (std::nothrow) WemuEventObject;
  if (!event) return nullptr;
  event->signalled = initialState != 0;
  event->manualReset = manualReset != 0;
  return event;
}

HANDLE CreateEventAsSocket(void*, BOOL manualReset, BOOL initialState, const char*)
{
  auto* event = new (std::nothrow) WemuSocketEventObject;
  if (!event) return nullptr;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
  {
    delete event;
    return nullptr;
  }
  event->readFd = pair[0];
  event->writeFd = pair[1];
  fcntl(event->readFd, F_SETFL, fcntl(event->readFd, F_GETFL) | O_NONBLOCK);
  event->autoReset = !manualReset;
  if (initialState) SetEvent(event);
  return event;
}

BOOL SetEvent(HANDLE handle)
{
  const int32_t type = WemuKernelType(handle);
  if (type == WEMU_KOBJ_EVENT)
  {
    auto* event = static_cast<WemuEventObject*>(handle);
    std::lock_guard<std::mutex> lock(event->mutex);
    if (!event->signalled)
    {
      event->signalled = true;
      if (event->manualReset)
        event->cond.notify_all();
      else
        event->cond.notify_one();
    }
    return 1;
  }
  if (type == WEMU_KOBJ_SOCKETEVENT)
  {
    auto* event = static_cast<WemuSocketEventObject*>(handle);
    pollfd probe{event->readFd, POLLIN, 0};
    if (poll(&probe, 1, 0) > 0 && (probe.revents & POLLIN)) return 1; // already signalled: one byte is enough
    const char byte = 0;
    return send(event->writeFd, &byte, 1, MSG_NOSIGNAL) == 1 ? 1 : 0;
  }
  return 0;
}

BOOL ResetEvent(HANDLE handle)
{
  const int32_t type = WemuKernelType(handle);
  if (type == WEMU_KOBJ_EVENT)
  {
    auto* event = static_cast<WemuEventObject*>(handle);
    std::lock_guard<std::mutex> lock(event->mutex); // a reset races no waiter that is taking the signal
    event->signalled = false;
    return 1;
  }
  if (type == WEMU_KOBJ_SOCKETEVENT)
  {
    WemuDrainSocket(static_cast<WemuSocketEventObject*>(handle)->readFd);
    return 1;
  }
  return 0;
}

uint32_t WemuWaitEvent(WemuEventObject* event, uint32_t ms)
{
  std::unique_lock<std::mutex> lock(event->mutex);
  // A deadline, not a fresh full wait after every wake-up: a waiter that loses the signal to another still
  // returns when its own time is up.
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
  while (!event->signalled)
  {
    if (ms == 0) return WAIT_TIMEOUT;
    if (ms == INFINITE)
      event->cond.wait(lock);
    else if (event->cond.wait_until(lock, deadline) == std::cv_status::timeout && !event->signalled)
      return WAIT_TIMEOUT;
  }
  if (!event->manualReset) event->signalled = false;
  return WAIT_OBJECT_0;
}

void WemuFreeEvent(WemuEventObject* event)
{
  delete event;
}

bool WemuDrainSocket(int fd)
{
  char sink[kDrainBytes];
  for (;;)
  {
    const ssize_t got = read(fd, sink, sizeof sink);
    if (got >= 0 || errno != EINTR) return got > 0;
  }
}

uint32_t WemuWaitSocket(int fd, bool autoReset, uint32_t ms)
{
  if (fd < 0)
  {
    std::this_thread::sleep_for(ms == 0          ? std::chrono::microseconds(100)
                                : ms == INFINITE ? std::chrono::microseconds(1000)
                                                 : std::chrono::microseconds(int64_t(ms) * 1000));
    return WAIT_FAILED;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
  for (;;)
  {
    pollfd probe{fd, POLLIN, 0};
    const int ready = PollUntil(&probe, 1, ms, deadline);
    if (ready < 0) return WAIT_FAILED;
    if (ready == 0) return WAIT_TIMEOUT;
    // Another waiter may have taken the byte between the poll and the read: then wait on for what is left.
    if (!autoReset || WemuDrainSocket(fd)) return WAIT_OBJECT_0;
  }
}

void WemuFreeSocketEvent(WemuSocketEventObject* event)
{
  if (event->readFd >= 0) close(event->readFd);
  if (event->writeFd >= 0) close(event->writeFd);
  delete event;
}

uint32_t WaitForAnySocketObject(int count, HANDLE* handles, uint32_t ms)
{
  if (count <= 0 || !handles) return WAIT_TIMEOUT;
  pollfd fixed[kFixedPollSlots];
  std::vector<pollfd> heap;
  pollfd* fds = fixed;
  if (count > kFixedPollSlots)
  {
    try
    {
      heap.resize(size_t(count));
      fds = heap.data();
    }
    catch (...)
    {
      count = kFixedPollSlots; // only the first ones are waited on
    }
  }
  // One poll slot per handle, in the handles' order; handles of other types get -1, which poll ignores.
  int usable = 0;
  for (int i = 0; i < count; i++)
  {
    bool autoReset = false;
    const int fd = IsSocketType(handles[i]) ? SocketFd(handles[i], &autoReset) : -1;
    fds[i] = pollfd{fd, POLLIN, 0};
    if (fd >= 0) usable++;
  }
  if (usable == 0) return WAIT_TIMEOUT;

  const auto deadline = Clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
  for (;;)
  {
    const int ready = PollUntil(fds, nfds_t(count), ms, deadline);
    if (ready < 0) return WAIT_FAILED;
    if (ready == 0) return WAIT_TIMEOUT;
    for (int i = 0; i < count; i++)
    {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      bool autoReset = false;
      SocketFd(handles[i], &autoReset);
      if (!autoReset || WemuDrainSocket(fds[i].fd)) return uint32_t(i);
      break; // the byte went to another waiter: poll again
    }
    for (int i = 0; i < count; i++) fds[i].revents = 0;
  }
}
