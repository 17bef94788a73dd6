// Kernel objects of the window layer: events, socket events, waiting on several sockets, threads and processes.
#include "wemu/wemu-kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// The cast drops the fraction, so 59.9 ms reads as 59. That is why the lower bounds on timed-out
// waits sit one below the timeout, such as 59 for a wait of 60.
int64_t MsSince(Clock::time_point start)
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Both kinds of event take the same arguments, so one test body can run over either kind and
// expect the same answers.
HANDLE MakeEvent(bool socket, bool manual, bool initial)
{
  return socket ? CreateEventAsSocket(nullptr, manual, initial, nullptr)
                : CreateEvent(nullptr, manual, initial, nullptr);
}

const char* KindName(bool socket)
{
  return socket ? "socket event" : "event";
}

// Runs count waiters on handle with timeout ms; answers how many of them got the signal.
int WaitersThatWoke(HANDLE handle, int count, uint32_t ms, const std::function<void()>& whileWaiting)
{
  // Each waiter adds to this from its own thread, so it has to be atomic.
  std::atomic<int> woke{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < count; i++)
    waiters.emplace_back(
        [&]
        {
          // A timeout and a failed wait both count as not woken.
          if (WaitForSingleObject(handle, ms) == WAIT_OBJECT_0) woke++;
        });
  // The waiter threads have been started by now, but some may not have reached their wait yet. The
  // callbacks passed in sleep 30 ms before they set the event to give them time.
  whileWaiting();
  // The lambdas hold references to this function's locals, so every thread must end before the
  // count is read and the function returns.
  for (std::thread& t : waiters) t.join();
  return woke;
}
} // namespace

// Zero timeouts turn each wait into a poll, so the whole sequence runs without sleeping and shows
// after each step whether the event is set.
TEST(KernelEventTest, ManualResetStaysSignalledAndAutoResetIsTakenByOneWait)
{
  struct Case
  {
    bool manual, initial;
    // The expected answers in the order of the polls below. For an auto-reset event that starts
    // set, the first poll takes the initial signal and the second times out. After two sets one
    // poll succeeds and the next times out, and after a set and a reset the last poll times out.
    uint32_t first, second, afterSet, afterSetAgain, afterReset;
  } cases[] = {
      {true, true, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {true, false, WAIT_TIMEOUT, WAIT_TIMEOUT, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {false, true, WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {false, false, WAIT_TIMEOUT, WAIT_TIMEOUT, WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (bool socket : {false, true})
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(KindName(socket)) + (c.manual ? " manual" : " auto") +
                   (c.initial ? " initially set" : " initially clear"));
      HANDLE event = MakeEvent(socket, c.manual, c.initial);
      ASSERT_NE(event, nullptr);
      EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
      EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
      EXPECT_EQ(SetEvent(event), 1);
      EXPECT_EQ(SetEvent(event), 1); // setting a set event keeps one signal, not two
      EXPECT_EQ(WaitForSingleObject(event, 0), c.afterSet);
      EXPECT_EQ(WaitForSingleObject(event, 0), c.afterSetAgain);
      // Auto-reset events are clear again at this point, so they are set once more to give the
      // reset something to clear.
      SetEvent(event);
      EXPECT_EQ(ResetEvent(event), 1);
      EXPECT_EQ(WaitForSingleObject(event, 0), c.afterReset);
      EXPECT_EQ(CloseHandle(event), 1);
    }
}

TEST(KernelEventTest, TimedWaitsEndOnTimeOrWhenAnotherThreadSets)
{
  for (bool socket : {false, true})
  {
    SCOPED_TRACE(KindName(socket));
    // Auto-reset, so the last poll of this round can show that the blocked wait consumed the
    // signal.
    HANDLE event = MakeEvent(socket, false, false);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 60), WAIT_TIMEOUT);
    EXPECT_GE(MsSince(start), 59);
    // The upper bound is loose on purpose: it only tells a timed wait from a stuck one, even on a
    // busy machine.
    EXPECT_LT(MsSince(start), 1000);

    start = Clock::now();
    // The clock starts before the thread does, so the signal comes at least 40 ms after start. The
    // check for 35 leaves some slack.
    std::thread setter(
        [event]
        {
          std::this_thread::sleep_for(std::chrono::milliseconds(40));
          SetEvent(event);
        });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    EXPECT_GE(MsSince(start), 35);
    // The setter may still be inside SetEvent when the wait returns, so it is joined before the
    // handle is closed.
    setter.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT); // the wait took the signal
    CloseHandle(event);
  }
}

TEST(KernelEventTest, SeveralWaitersManualWakesAllAutoWakesOne)
{
  constexpr int kWaiters = 4;
  for (bool socket : {false, true})
  {
    SCOPED_TRACE(KindName(socket));
    HANDLE manual = MakeEvent(socket, true, false);
    // The 5000 ms only limit a failing run. When all is well the waiters return soon after the set
    // at about 30 ms.
    const int allWoke = WaitersThatWoke(manual, kWaiters, 5000,
                                        [&]
                                        {
                                          std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                          SetEvent(manual);
                                        });
    EXPECT_EQ(allWoke, kWaiters);

    // One set of an auto-reset event lets exactly one of the waiters through; the others time out.
    HANDLE automatic = MakeEvent(socket, false, false);
    const auto start = Clock::now();
    // The waiters run side by side, so the three that lose the signal end together after about 300
    // ms, not one after another.
    const int oneWoke = WaitersThatWoke(automatic, kWaiters, 300,
                                        [&]
                                        {
                                          std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                          SetEvent(automatic);
                                        });
    EXPECT_EQ(oneWoke, 1);
    EXPECT_LT(MsSince(start), 2000); // a waiter that lost the signal still ends at its own time
    // Both helper calls have joined their threads, so no waiter is still using either handle.
    CloseHandle(manual);
    CloseHandle(automatic);
  }
}

TEST(KernelEventTest, ResetRacingWaitersNeverLosesAStateChange)
{
  // A reset under the event's lock cannot interleave with a waiter taking the signal: every signal is either
  // taken by a waiter or cleared by a reset, and a final set is always seen.
  HANDLE event = CreateEvent(nullptr, true, false, nullptr);
  // Written by this thread while the resetter reads it, hence atomic.
  std::atomic<bool> stop{false};
  std::thread resetter(
      [&]
      {
        while (!stop)
        {
          SetEvent(event);
          ResetEvent(event);
        }
      });
  // The result is ignored because both answers are right: a wait may fall between a set and its
  // reset or miss it. Each round lasts about 1 ms at most, and the 200 rounds exist to make the
  // two threads collide.
  for (int i = 0; i < 200; i++) WaitForSingleObject(event, 1);
  stop = true;
  // The resetter has to be finished before the final set, or its last ResetEvent could clear that
  // signal and fail the check.
  resetter.join();
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST(KernelEventTest, WaitForAnySocketObjectAnswersTheFirstReadyHandle)
{
  // It stays signalled throughout the test. If the wait counted it, index 0 would win every call
  // on the arrays below.
  HANDLE plain = CreateEvent(nullptr, false, true, nullptr); // signalled, but not a socket type
  HANDLE a = CreateEventAsSocket(nullptr, false, false, nullptr);
  HANDLE b = CreateEventAsSocket(nullptr, true, false, nullptr);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // The record lives on the stack and borrows one end of the socket pair. A byte written to the
  // other end makes it ready.
  WEMU_ExternalSocketObject external{{WEMU_KOBJ_EXTERNALSOCKET, 1}, pair[0]};

  // Neither a plain event nor a null entry can be waited on here, so even an INFINITE timeout has
  // to return at once instead of blocking for good.
  HANDLE onlyPlain[] = {plain, nullptr};
  auto start = Clock::now();
  EXPECT_EQ(WaitForAnySocketObject(2, onlyPlain, INFINITE), WAIT_TIMEOUT); // nothing to wait on: at once
  EXPECT_LT(MsSince(start), 500);
  EXPECT_EQ(WaitForAnySocketObject(0, onlyPlain, 0), WAIT_TIMEOUT);

  HANDLE all[] = {plain, a, b, &external};
  start = Clock::now();
  EXPECT_EQ(WaitForAnySocketObject(4, all, 40), WAIT_TIMEOUT);
  EXPECT_GE(MsSince(start), 39);

  // Nobody reads this byte, so index 3 stays ready from here on. The later answers 2 and 1
  // therefore show that a lower index beats it.
  ASSERT_EQ(write(pair[1], "x", 1), 1);
  EXPECT_EQ(WaitForAnySocketObject(4, all, 0), 3u);
  SetEvent(b);
  EXPECT_EQ(WaitForAnySocketObject(4, all, 0), 2u); // the earlier ready handle wins
  EXPECT_EQ(WaitForAnySocketObject(4, all, 0), 2u); // manual reset: still ready
  // Now a, b and the external socket are all ready. The first wait answers 1 and clears a, so the
  // next one falls back to b at index 2.
  SetEvent(a);
  EXPECT_EQ(WaitForAnySocketObject(4, all, 0), 1u);
  EXPECT_EQ(WaitForAnySocketObject(4, all, 0), 2u); // auto reset: the wait took a's signal

  // More handles than the fixed table holds.
  std::vector<HANDLE> many(200, plain);
  // The only usable handle sits at index 150 among 200, and the answer must be its place in the
  // caller's array. The signal of a was taken above, so it needs a new set.
  many[150] = a;
  SetEvent(a);
  EXPECT_EQ(WaitForAnySocketObject(200, many.data(), 1000), 150u);

  // The record was not allocated by the kernel layer, so closing it must neither free it nor alter
  // its type.
  EXPECT_EQ(CloseHandle(&external), 0); // the caller's record stays the caller's
  EXPECT_EQ(external.head.type, WEMU_KOBJ_EXTERNALSOCKET);
  close(pair[0]);
  close(pair[1]);
  for (HANDLE h : {plain, a, b}) CloseHandle(h);
}

TEST(KernelEventTest, HandlesThatAreNotObjectsAreRefused)
{
  // The header is well formed but its type is not one these calls accept. Waits refuse it with
  // WAIT_FAILED, the other calls with 0.
  WEMU_KernelObject stranger{0x1234, 1};
  EXPECT_EQ(CloseHandle(nullptr), 0);
  EXPECT_EQ(CloseHandle(&stranger), 0);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(&stranger, 0), WAIT_FAILED);
  EXPECT_EQ(SetEvent(&stranger), 0);
  EXPECT_EQ(ResetEvent(nullptr), 0);
  EXPECT_EQ(SetThreadPriority(&stranger, 0), 0);

  // A socket record without a descriptor fails its wait after sleeping the timeout.
  WEMU_ExternalSocketObject none{{WEMU_KOBJ_EXTERNALSOCKET, 1}, -1};
  const auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(&none, 20), WAIT_FAILED);
  EXPECT_GE(MsSince(start), 19);
}

TEST(KernelEventTest, ClosingAFileRecordClosesItsStream)
{
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The record starts with a count of 2, so it takes two closes to release it. The test hands it
  // over to CloseHandle and does not free it itself.
  auto* file = static_cast<WEMU_FileObject*>(malloc(sizeof(WEMU_FileObject)));
  *file = WEMU_FileObject{{WEMU_KOBJ_FILE, 2}, fdopen(fds[1], "w")};
  EXPECT_EQ(CloseHandle(file), 1); // one reference left
  EXPECT_EQ(CloseHandle(file), 1);
  char byte;
  // A pipe reports its end only once every write end is closed. If the stream were still open,
  // this read would block rather than return a wrong value.
  EXPECT_EQ(read(fds[0], &byte, 1), 0); // the write end went with the record
  close(fds[0]);
}

namespace
{
// Shared between a test and its thread. It must outlive the thread's last use of it, so the tests
// wait for the thread or for finished before it goes out of scope.
struct ThreadJob
{
  // The thread blocks on this, which lets a test decide how long the thread stays alive.
  HANDLE go = nullptr;
  HANDLE finished = nullptr;
  std::atomic<uint32_t> seenId{0};
};

// Publishes its id first, then waits for go, so a test can examine a thread that is certain not to
// have finished.
uint32_t JobProc(void* arg)
{
  auto* job = static_cast<ThreadJob*>(arg);
  job->seenId = GetCurrentThreadId();
  WaitForSingleObject(job->go, INFINITE);
  // The last use of job. The field stays null when the test waits on the thread handle instead.
  if (job->finished) SetEvent(job->finished);
  return 7;
}
} // namespace

TEST(KernelThreadTest, WaitingOnAThreadFollowsItsProcedure)
{
  ThreadJob job;
  job.go = CreateEvent(nullptr, true, false, nullptr);
  uint32_t id = 0;
  HANDLE thread = CreateThread(nullptr, 0, JobProc, &job, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());

  // The thread cannot pass go yet, so this times out however quickly or slowly it starts.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  const auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(thread, 40), WAIT_TIMEOUT);
  EXPECT_GE(MsSince(start), 39);
  EXPECT_EQ(SetThreadPriority(thread, THREAD_PRIORITY_NORMAL), 1);

  SetEvent(job.go);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(job.seenId.load(), id); // the id handed out is the one the thread sees for itself
  // A finished thread stays signalled: the wait before did not use the signal up, unlike that of
  // an auto-reset event.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  EXPECT_EQ(SetThreadPriority(thread, THREAD_PRIORITY_NORMAL), 0); // finished
  EXPECT_EQ(CloseHandle(thread), 1);
  // Without a procedure there is nothing to run, so no handle comes back.
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  CloseHandle(job.go);
}

TEST(KernelThreadTest, AHandleClosedEarlyLeavesTheThreadToFreeItsRecord)
{
  // Many short threads whose handles go first: the sanitizer run sees any record freed twice or never.
  constexpr int kThreads = 16;
  ThreadJob jobs[kThreads];
  for (ThreadJob& job : jobs)
  {
    job.go = CreateEvent(nullptr, true, false, nullptr);
    job.finished = CreateEvent(nullptr, true, false, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, JobProc, &job, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // go is still clear, so the thread cannot have finished its procedure. This forces the order
    // in which the handle goes first and the thread last.
    EXPECT_EQ(CloseHandle(thread), 1);
    SetEvent(job.go);
  }
  for (ThreadJob& job : jobs)
  {
    // With the thread handle closed, this event is the only sign that the procedure got to its
    // end.
    EXPECT_EQ(WaitForSingleObject(job.finished, 5000), WAIT_OBJECT_0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2)); // let the thread drop its reference
    CloseHandle(job.go);
    CloseHandle(job.finished);
  }

  std::atomic<int> ran{0};
  // The returned handle is not kept, so the counter handed in as the argument is the only evidence
  // that the procedure ran.
  CreateThreadNS(
      nullptr, 0, [](void* count) -> uint32_t { return uint32_t(++*static_cast<std::atomic<int>*>(count)); }, &ran, 0,
      nullptr);
  // Gives the thread at least a second, but stops as soon as the count changes.
  for (int i = 0; i < 1000 && ran == 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ran.load(), 1);
  void* pool = WEMU_InitAutoRelease();
  EXPECT_NE(pool, nullptr);
  WEMU_QuitAutoRelease(pool);
  WEMU_QuitAutoRelease(nullptr);
}

namespace
{
// args leaves out the program's own name: {"-c", "exit 7"} is what follows /bin/sh.
HANDLE Launch(const char* exe, std::vector<const char*> args, bool pipes = true)
{
  return WEMU_CreateProcessIO(exe, int(args.size()), args.data(), pipes);
}

// Everything the child writes to one stream until it closes it.
std::string ReadAll(HANDLE process, int which)
{
  // A count of 0 or less ends the loop, so a refused request looks the same as an empty stream.
  std::string text;
  char buf[256];
  int got;
  while ((got = WEMU_ReadWriteProcessIO(process, which, buf, sizeof buf)) > 0) text.append(buf, size_t(got));
  return text;
}

// True only once the child has been reaped, not merely when it has ended.
bool IsGone(int pid)
{
  struct stat info;
  return stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0; // a zombie keeps its /proc entry
}

// The child's pid, printed on its first line.
int ReadPid(HANDLE process)
{
  // Reads without blocking and polls, so a child that prints nothing costs five seconds rather
  // than a hang. A blocking read of 32 bytes would also wait for more than the short line holds.
  std::string line;
  const auto start = Clock::now();
  while (line.find('\n') == std::string::npos && MsSince(start) < 5000)
  {
    char buf[32];
    const int got = WEMU_ReadWriteProcessIO(process, WEMU_PROCESS_STDOUT | WEMU_PROCESS_NONBLOCKING, buf, sizeof buf);
    if (got > 0)
      line.append(buf, size_t(got));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // atoi stops at the newline, so "1234\n" gives 1234. With no output the result is 0, which the
  // callers reject.
  return atoi(line.c_str());
}

bool BecomesGone(int pid)
{
  const auto start = Clock::now();
  while (!IsGone(pid) && MsSince(start) < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Looks once more, so the answer is right even if the child went just as the time ran out.
  return IsGone(pid);
}
} // namespace

TEST(KernelProcessTest, ExitCodesAndSignals)
{
  struct Case
  {
    const char* exe;
    std::vector<const char*> args;
    // The exit status of a child that ended by itself, or the signal number of one that was
    // killed: the shell that sends itself SIGKILL gives 9.
    int code;
  } cases[] = {
      {"/bin/true", {}, 0},
      {"/bin/false", {}, 1},
      {"/bin/sh", {"-c", "exit 7"}, 7},
      {"/bin/sh", {"-c", "kill -KILL $$"}, 9},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.exe) + " " + (c.args.empty() ? "" : c.args.back()));
    HANDLE process = Launch(c.exe, c.args, false);
    ASSERT_NE(process, nullptr);
    // The code is only final after this wait; a child that is still running has its own answer,
    // -3.
    EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WEMU_GetProcessExitCode(process), c.code);
    EXPECT_EQ(WEMU_TerminateProcess(process), 0); // ended: left alone
    EXPECT_EQ(CloseHandle(process), 1);
  }
}

TEST(KernelProcessTest, LaunchesOnlyExistingPathsAndPassesArgumentsVerbatim)
{
  EXPECT_EQ(Launch("/no/such/program", {}), nullptr);
  EXPECT_EQ(Launch("true", {}), nullptr); // a bare name is not searched for
  EXPECT_EQ(WEMU_CreateProcess(nullptr, 0, nullptr), nullptr);

  // No shell between: spaces, quotes, variables and patterns reach the child as they are; a null is empty.
  HANDLE process = Launch("/usr/bin/printf", {"%s|", "a b", "$HOME", "*", "'q'", nullptr, ";ls"});
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(ReadAll(process, WEMU_PROCESS_STDOUT), "a b|$HOME|*|'q'||;ls|");
  EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WEMU_GetProcessExitCode(process), 0);
  CloseHandle(process);
}

TEST(KernelProcessTest, PipesCarryInputOutputAndErrors)
{
  HANDLE cat = Launch("/bin/cat", {});
  ASSERT_NE(cat, nullptr);
  // Zeroed, so the six bytes read later are followed by a terminator for the string comparison.
  char buf[64] = {};
  // cat has had no input, so there is nothing to read. Without the nonblocking flag this call
  // would wait for output that never comes.
  EXPECT_EQ(WEMU_ReadWriteProcessIO(cat, WEMU_PROCESS_STDOUT | WEMU_PROCESS_NONBLOCKING, buf, sizeof buf), 0);
  char hello[] = "hello\n";
  // Six bytes leave out the terminating null of the array.
  EXPECT_EQ(WEMU_ReadWriteProcessIO(cat, WEMU_PROCESS_STDIN, hello, 6), 6);
  EXPECT_EQ(WEMU_ReadWriteProcessIO(cat, WEMU_PROCESS_STDOUT, buf, 6), 6); // waits for all six bytes
  EXPECT_STREQ(buf, "hello\n");
  // The answer for a child that has not ended.
  EXPECT_EQ(WEMU_GetProcessExitCode(cat), -3);
  EXPECT_EQ(WaitForSingleObject(cat, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(cat, 30), WAIT_TIMEOUT);
  EXPECT_EQ(WEMU_TerminateProcess(cat), 0);
  EXPECT_EQ(WaitForSingleObject(cat, INFINITE), WAIT_OBJECT_0);
  // SIGTERM is 15, and the code of a killed child is its signal number.
  EXPECT_EQ(WEMU_GetProcessExitCode(cat), 15);
  CloseHandle(cat);

  HANDLE noisy = Launch("/bin/sh", {"-c", "echo out; echo oops >&2; head -c 50000 /dev/zero"});
  ASSERT_NE(noisy, nullptr);
  // The child writes to standard output first, yet its errors can be read first because each
  // stream has its own pipe.
  EXPECT_EQ(WEMU_ReadWriteProcessIO(noisy, WEMU_PROCESS_STDERR, buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "oops\n");
  EXPECT_EQ(WEMU_ReadWriteProcessIO(noisy, WEMU_PROCESS_STDOUT, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "out\n");
  // A null buffer discards data, here up to 32768 bytes in one call. The four bytes of "out\n"
  // were read above, so exactly the 50000 zeros are left to count.
  EXPECT_EQ(WEMU_ReadWriteProcessIO(noisy, WEMU_PROCESS_STDOUT, nullptr, 0), 32768); // read and dropped
  // A size of -1 discards in the same way. It gets the remaining 17232 bytes and stops at the end
  // of the stream.
  EXPECT_EQ(WEMU_ReadWriteProcessIO(noisy, WEMU_PROCESS_STDOUT, nullptr, -1), 50000 - 32768);
  CloseHandle(noisy);
}

TEST(KernelProcessTest, RefusedRequests)
{
  // It sleeps for longer than the checks take, so the refusals come from the missing pipes and not
  // from a child that has ended.
  HANDLE plain = Launch("/bin/sleep", {"5"}, false);
  ASSERT_NE(plain, nullptr);
  char buf[8] = "data";
  HANDLE event = CreateEvent(nullptr, false, false, nullptr);
  struct Case
  {
    HANDLE handle;
    int which, size;
  } cases[] = {
      {plain, WEMU_PROCESS_STDIN, 4},                             // no pipes
      {plain, WEMU_PROCESS_STDOUT, 4},                            //
      {plain, WEMU_PROCESS_STDERR | WEMU_PROCESS_NONBLOCKING, 4}, //
      {event, WEMU_PROCESS_STDOUT, 4},                            // not a process
      {nullptr, WEMU_PROCESS_STDOUT, 4},                          //
  };
  for (const Case& c : cases) EXPECT_EQ(WEMU_ReadWriteProcessIO(c.handle, c.which, buf, c.size), 0) << c.which;
  EXPECT_EQ(WEMU_GetProcessExitCode(event), -1);
  EXPECT_EQ(WEMU_TerminateProcess(nullptr), -1);
  WEMU_MakeProcessFront(plain); // nothing to bring forward; must not block or fail

  // This child does have pipes, so the refusals that follow are due to the request itself.
  HANDLE piped = Launch("/bin/cat", {});
  // 3 and -1 name no stream, and the nonblocking flag is refused for input.
  for (int which : {3, -1, WEMU_PROCESS_STDIN | WEMU_PROCESS_NONBLOCKING})
    EXPECT_EQ(WEMU_ReadWriteProcessIO(piped, which, buf, 4), 0) << which;
  EXPECT_EQ(WEMU_ReadWriteProcessIO(piped, WEMU_PROCESS_STDIN, buf, 0), 0);
  // A null buffer means discard when reading, but when writing it leaves nothing to send.
  EXPECT_EQ(WEMU_ReadWriteProcessIO(piped, WEMU_PROCESS_STDIN, nullptr, 4), 0);

  // Both children are still running: cat waits for input and sleep for its time to pass. They are
  // ended here so that neither outlives the test.
  for (HANDLE process : {plain, piped})
  {
    WEMU_TerminateProcess(process);
    EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
    CloseHandle(process);
  }
  CloseHandle(event);
}

TEST(KernelProcessTest, WritingToAChildThatStoppedReadingFailsWithoutEndingThisProcess)
{
  HANDLE process = Launch("/bin/true", {});
  ASSERT_NE(process, nullptr);
  // Once the child has ended, nobody holds the read end of its input. A write to such a pipe
  // raises SIGPIPE, which by default ends the writing process, so reaching the next lines is part
  // of the test.
  ASSERT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
  // More than a Linux pipe holds by default, so the data could not simply disappear into the
  // buffer.
  std::vector<char> lots(200000, 'z');
  EXPECT_EQ(WEMU_ReadWriteProcessIO(process, WEMU_PROCESS_STDIN, lots.data(), int(lots.size())), 0);
  EXPECT_EQ(ReadAll(process, WEMU_PROCESS_STDOUT), ""); // the end of the stream, not a hang
  CloseHandle(process);
}

TEST(KernelProcessTest, EndedChildrenAreReapedWhetherTheirHandleIsOpenOrClosed)
{
  // Held open and never waited on.
  HANDLE held = Launch("/bin/sh", {"-c", "echo $$; exec sleep 0.1"});
  ASSERT_NE(held, nullptr);
  const int heldPid = ReadPid(held);
  ASSERT_GT(heldPid, 0);
  EXPECT_TRUE(BecomesGone(heldPid));
  // The exit code can still be read after the process itself has been reaped.
  EXPECT_EQ(WEMU_GetProcessExitCode(held), 0);

  // Closed while the child still runs: it keeps running, then is reaped when it ends.
  HANDLE closed = Launch("/bin/sh", {"-c", "echo $$; exec sleep 0.2"});
  ASSERT_NE(closed, nullptr);
  const int closedPid = ReadPid(closed);
  ASSERT_GT(closedPid, 0);
  CloseHandle(closed);
  // The child sleeps for 0.2 s after printing its pid, so it should still be running this soon
  // after its handle was closed.
  EXPECT_FALSE(IsGone(closedPid));
  EXPECT_TRUE(BecomesGone(closedPid));
  CloseHandle(held);
}
