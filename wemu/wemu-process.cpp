// Child processes: launch from a path and an argument vector, pipes to the standard streams, exit status, reaping.
//
// Every child gets a watcher thread that waits for it to end and reaps it at once, so an ended child never stays
// a zombie, whether its handle is open, closed or never waited on. The watcher first waits without reaping, then
// records the end and reaps under the child's mutex; WEMU_TerminateProcess signals only under that mutex while
// the end is not recorded, so it never signals a process id the system may already have handed to another process.
#include "wemu/wemu-kernelrec.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

enum : int
{
  kExitRunning = -3,
  kExitUnknown = -2,
  kNotAProcess = -1,
};

struct WemuChild
{
  pid_t pid = -1;
  std::mutex mutex; // guards ended, exitCode and the reaping itself
  std::condition_variable endedCond;
  bool ended = false;
  bool watched = false; // a watcher thread reaps the child; otherwise queries look for its end
  int exitCode = kExitUnknown;
  // The parent's ends of the pipes; -1 without pipes. Owned by the handle, closed with its last reference.
  int inFd = -1, outFd = -1, errFd = -1;
};

namespace
{
constexpr int kDiscardChunk = 32768; // what a read without a buffer size takes

int ExitCodeOf(int status)
{
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return WTERMSIG(status);
  return kExitUnknown;
}

void RecordEnd(WemuChild& child, int exitCode)
{
  child.ended = true;
  child.exitCode = exitCode;
  child.endedCond.notify_all();
}

void Watch(std::shared_ptr<WemuChild> child)
{
  siginfo_t info{};
  int rc;
  while ((rc = waitid(P_PID, id_t(child->pid), &info, WEXITED | WNOWAIT)) != 0 && errno == EINTR)
  {
  }
  std::lock_guard<std::mutex> lock(child->mutex);
  if (child->ended) return;
  if (rc != 0)
  {
    RecordEnd(*child, kExitUnknown); // someone else collected it: it has ended all the same
    return;
  }
  // The status waitid saw is the one reaped now: an exit code, or the signal that ended the child.
  int status = 0;
  while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  const bool exited = info.si_code == CLD_EXITED;
  const bool killed = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
  RecordEnd(*child, exited || killed ? info.si_status : kExitUnknown);
}

// Without a watcher (no thread could be started) the end is looked for on every query; with one, only the
// watcher reaps, so that the two never collect the same child.
void Refresh(WemuChild& child)
{
  if (child.ended || child.watched) return;
  int status = 0;
  const pid_t got = waitpid(child.pid, &status, WNOHANG);
  if (got == child.pid)
    RecordEnd(child, ExitCodeOf(status));
  else if (got < 0 && errno == ECHILD)
    RecordEnd(child, kExitUnknown);
}

struct Pipes
{
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};

  bool Open() { return pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0; }
  void CloseChildEnds()
  {
    for (int* fd : {&in[0], &out[1], &err[1]}) CloseOne(*fd);
  }
  void CloseAll()
  {
    CloseChildEnds();
    for (int* fd : {&in[1], &out[0], &err[0]}) CloseOne(*fd);
  }
  static void CloseOne(int& fd)
  {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

WemuChild* ChildOf(HANDLE handle)
{
  if (WemuKernelType(handle) != WEMU_KOBJ_PROCESS) return nullptr;
  return static_cast<WemuProcessObject*>(handle)->child.get();
}

// Writes everything; a reader that went away ends the write without the broken-pipe signal ending the process.
bool WriteAll(int fd, const char* data, int size)
{
  sigset_t pipeSignal, saved;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
  sigset_t pending;
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE);

  bool ok = true, broken = false;
  for (int done = 0; done < size;)
  {
    const ssize_t wrote = write(fd, data + done, size_t(size - done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0)
    {
      ok = false;
      broken = errno == EPIPE;
      break;
    }
    done += int(wrote);
  }
  if (broken && !wasPending)
  {
    const timespec now{0, 0};
    sigtimedwait(&pipeSignal, nullptr, &now); // take back the signal this write raised
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return ok;
}

int ReadOnce(int fd, char* buf, int size)
{
  for (;;)
  {
    const ssize_t got = read(fd, buf, size_t(size));
    if (got >= 0) return int(got);
    if (errno != EINTR) return 0;
  }
}

// Reads until want bytes or the end of the stream; into buf, or dropped when buf is null.
int ReadFully(int fd, char* buf, int want)
{
  std::vector<char> sink(buf ? 0 : size_t(want));
  char* into = buf ? buf : sink.data();
  int total = 0;
  while (total < want)
  {
    const int got = ReadOnce(fd, into + total, want - total);
    if (got <= 0) break;
    total += got;
  }
  return total;
}
} // namespace

HANDLE WEMU_CreateProcess(const char* exe, int nargs, const char** argv)
{
  return WEMU_CreateProcessIO(exe, nargs, argv, false);
}

HANDLE WEMU_CreateProcessIO(const char* exe, int nargs, const char** argv, bool redirectIO)
{
  try
  {
    std::vector<std::string> words;
    words.emplace_back(exe ? exe : "");
    for (int i = 0; i < nargs && argv; i++) words.emplace_back(argv[i] ? argv[i] : "");
    std::vector<char*> childArgv;
    for (std::string& word : words) childArgv.push_back(word.data());
    childArgv.push_back(nullptr);

    Pipes pipes;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (redirectIO)
    {
      if (!pipes.Open())
      {
        pipes.CloseAll();
        posix_spawn_file_actions_destroy(&actions);
        return nullptr;
      }
      posix_spawn_file_actions_adddup2(&actions, pipes.in[0], 0);
      posix_spawn_file_actions_adddup2(&actions, pipes.out[1], 1);
      posix_spawn_file_actions_adddup2(&actions, pipes.err[1], 2);
    }
    // The child starts with no blocked signals and the default broken-pipe action, whatever this thread has.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipeSignal;
    sigemptyset(&none);
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, childArgv[0], &actions, &attributes, childArgv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    pipes.CloseChildEnds();
    if (rc != 0)
    {
      pipes.CloseAll();
      return nullptr;
    }

    auto child = std::make_shared<WemuChild>();
    child->pid = pid;
    child->inFd = pipes.in[1];
    child->outFd = pipes.out[0];
    child->errFd = pipes.err[0];
    auto* process = new WemuProcessObject;
    process->child = child;
    try
    {
      child->watched = true; // before the watcher runs: it may record the end at once
      std::thread(Watch, child).detach();
    }
    catch (...)
    {
      child->watched = false; // no watcher: queries look for the end themselves (Refresh)
    }
    return process;
  }
  catch (...)
  {
    return nullptr; // out of memory before the child started
  }
}

int WEMU_ReadWriteProcessIO(HANDLE handle, int which, char* buf, int bufSize)
{
  WemuChild* child = ChildOf(handle);
  if (!child) return 0;
  const bool nonBlocking = (which & WEMU_PROCESS_NONBLOCKING) != 0;
  const int stream = which & ~WEMU_PROCESS_NONBLOCKING;
  if (stream == WEMU_PROCESS_STDIN && !nonBlocking)
  {
    if (child->inFd < 0 || bufSize <= 0 || !buf) return 0;
    return WriteAll(child->inFd, buf, bufSize) ? bufSize : 0;
  }
  if (stream != WEMU_PROCESS_STDOUT && stream != WEMU_PROCESS_STDERR) return 0;
  const int fd = stream == WEMU_PROCESS_STDOUT ? child->outFd : child->errFd;
  if (fd < 0) return 0;
  if (nonBlocking)
  {
    if (bufSize <= 0 || !buf) return 0;
    pollfd probe{fd, POLLIN, 0};
    if (poll(&probe, 1, 0) <= 0) return 0;
    return ReadOnce(fd, buf, bufSize);
  }
  if (bufSize > 0 && !buf) return 0;
  try
  {
    return bufSize > 0 ? ReadFully(fd, buf, bufSize) : ReadFully(fd, nullptr, kDiscardChunk);
  }
  catch (...)
  {
    return 0;
  }
}

int WEMU_GetProcessExitCode(HANDLE handle)
{
  WemuChild* child = ChildOf(handle);
  if (!child) return kNotAProcess;
  std::lock_guard<std::mutex> lock(child->mutex);
  Refresh(*child);
  return child->ended ? child->exitCode : kExitRunning;
}

int WEMU_TerminateProcess(HANDLE handle)
{
  WemuChild* child = ChildOf(handle);
  if (!child) return kNotAProcess;
  std::lock_guard<std::mutex> lock(child->mutex);
  Refresh(*child);
  if (!child->ended) kill(child->pid, SIGTERM);
  return 0;
}

uint32_t WemuWaitProcess(WemuProcessObject* process, uint32_t ms)
{
  WemuChild& child = *process->child;
  std::unique_lock<std::mutex> lock(child.mutex);
  Refresh(child);
  if (child.ended) return WAIT_OBJECT_0;
  if (ms == 0) return WAIT_TIMEOUT;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
  for (;;)
  {
    // The watcher wakes this wait; the 1 ms slices also serve a child without a watcher.
    const auto slice = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    child.endedCond.wait_until(lock, ms == INFINITE ? slice : std::min(slice, deadline));
    Refresh(child);
    if (child.ended) return WAIT_OBJECT_0;
    if (ms != INFINITE && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
  }
}

void WemuFreeProcess(WemuProcessObject* process)
{
  WemuChild& child = *process->child;
  for (int* fd : {&child.inFd, &child.outFd, &child.errFd})
    if (*fd >= 0)
    {
      close(*fd);
      *fd = -1;
    }
  {
    std::lock_guard<std::mutex> lock(child.mutex);
    Refresh(child); // an ended child without a watcher is collected now; a running one keeps running
  }
  delete process; // the watcher keeps the child's state until it has reaped it
}

void WEMU_MakeProcessFront(HANDLE handle)
{
  // Raising another process's window on this desktop goes through the window manager (and is refused outright
  // under Wayland); nothing in the program asks for it, so the request is answered as for a child that never
  // shows a window: nothing is brought forward.
  (void)handle;
}
