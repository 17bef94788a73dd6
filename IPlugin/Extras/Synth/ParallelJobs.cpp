// ParallelJobs: the batch word, the workers' wait and the caller's share of the jobs.
#include "IPlugin/Extras/Synth/ParallelJobs.h"

#include "KIT/KIT_FlushDenormals.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#if defined(__unix__)
#include <pthread.h>
#include <sched.h>
#endif
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#endif

namespace iplugin
{

namespace
{

// How long a worker keeps looking for the next batch before it sleeps: longer than the gap between the batches of
// one period, far shorter than a period. A worker that falls asleep in that gap costs the next batch a wake-up
// system call on the audio thread and its own late start, which on a virtual machine each take as long as a job;
// so the spin follows the batches' usual interval (one and a half times it, within these bounds). Intervals of a
// millisecond and more are the pauses between periods, in which the workers should sleep: they are not counted.
// The bound keeps a worker's share of its core, with the real-time scheduling it takes from the audio thread, well
// below the share past which the system holds real-time threads back for the rest of a second.
constexpr int64_t kSpinLeastNs = 40'000;
constexpr int64_t kSpinMostNs = 200'000;
constexpr int64_t kIntervalCountedNs = 1'000'000;

// A batch that comes longer than the longest spin after the one before begins a burst (a host period): the
// workers are asleep by then. Bursts whose starts keep within a quarter of their usual distance (up to a tenth of a
// second apart) have a steady pace, from which the next start is foretold. The workers' alarm rings this long before
// it: a sleeping thread's timer comes about 0.1 ms late on a virtual machine. Woken by it, a worker looks for the
// burst until as long again after the foretold start: it spins about 0.1 ms of a 5 ms period, and at most 0.4 ms
// where a burst does not come.
constexpr int64_t kBurstGapNs = kSpinMostNs;
constexpr int64_t kLongestPeriodNs = 100'000'000;
constexpr int64_t kAlarmLeadNs = 200'000;

int64_t NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

unsigned ReadCsr()
{
#ifdef KIT_HAS_MXCSR
  return _mm_getcsr();
#else
  return 0;
#endif
}

void WriteCsr(unsigned csr)
{
#ifdef KIT_HAS_MXCSR
  if (_mm_getcsr() != csr) _mm_setcsr(csr);
#else
  (void)csr;
#endif
}

// The workers' sleep on the wake word, for at most timeoutNs where that is above 0, and the wake of every sleeper.
// The futex itself, not the library's atomic wait, whose waiter bookkeeping can miss a wake on the compilers this
// builds with.
void SleepWhile(std::atomic<uint32_t>& word, uint32_t value, int64_t timeoutNs = 0)
{
#if defined(__linux__)
  timespec timeout{static_cast<time_t>(timeoutNs / 1'000'000'000), static_cast<long>(timeoutNs % 1'000'000'000)};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, timeoutNs > 0 ? &timeout : nullptr,
          nullptr, 0);
#else
  (void)timeoutNs;
  if (word.load(std::memory_order_acquire) == value) std::this_thread::sleep_for(std::chrono::microseconds(200));
#endif
}

void WakeAll(std::atomic<uint32_t>& word)
{
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
#else
  (void)word;
#endif
}

} // namespace

ParallelJobs::ParallelJobs(int workers)
{
  workers = std::clamp(workers, 0, kMaxWorkers);
  mWorkers.reserve(static_cast<size_t>(workers));
  for (int i = 0; i < workers; ++i)
  {
    try
    {
      mWorkers.emplace_back([this, i] { WorkerLoop(i + 1); });
    }
    catch (const std::system_error&)
    {
      break; // the system gives no more threads: the jobs share the ones that started
    }
  }
}

ParallelJobs::~ParallelJobs()
{
  mStop.store(true, std::memory_order_seq_cst);
  mWake.fetch_add(1, std::memory_order_seq_cst);
  WakeAll(mWake);
  for (std::thread& t : mWorkers) t.join();
}

int ParallelJobs::SuggestedWorkers()
{
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, 3);
}

void ParallelJobs::Run(int count, Job job, void* context)
{
  count = std::clamp(count, 0, kMaxJobs);
  if (count == 0 || !job) return;
  if (mWorkers.empty() || count == 1)
  {
    for (int i = 0; i < count; ++i) job(context, i);
    return;
  }
  if (!mCallerSeen)
  {
    mCallerSeen = true;
#if defined(__unix__)
    int policy = SCHED_OTHER;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) == 0)
    {
      mCallerPriority.store(param.sched_priority, std::memory_order_relaxed);
      mCallerPolicy.store(policy, std::memory_order_relaxed);
    }
#endif
  }
  mBatches.store(mBatches.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  FollowInterval();
  mJob = job;
  mContext = context;
  mCallerCsr = ReadCsr();
  mDone.store(0, std::memory_order_relaxed);
  mBatch.store(Pack(++mBatchNumber, count), std::memory_order_release);
  // A worker counts itself asleep before it looks at the word one last time; seen together in this order, no
  // sleeper misses the batch and a spinning one costs no system call.
  mWake.fetch_add(1, std::memory_order_seq_cst);
  if (mSleepers.load(std::memory_order_seq_cst) > 0)
  {
    mWakeCalls.store(mWakeCalls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    WakeAll(mWake);
  }

  TakeJobs(0, false);
  // The rest were claimed by workers that are running them now.
  while (mDone.load(std::memory_order_acquire) < count) Pause();
  mLastEndNs = NowNs();
}

void ParallelJobs::FollowInterval()
{
  const int64_t now = NowNs();
  if (now - mLastEndNs > kBurstGapNs)
  {
    // The first batch of a burst: the next one is foretold where this one came at the usual distance.
    const int64_t period = now - mBurstStartNs;
    mBurstStartNs = now;
    const bool counted = period > 0 && period <= kLongestPeriodNs;
    const bool steady = counted && mUsualPeriodNs > 0 && std::abs(period - mUsualPeriodNs) <= mUsualPeriodNs / 4;
    if (counted) mUsualPeriodNs = mUsualPeriodNs > 0 ? mUsualPeriodNs + (period - mUsualPeriodNs) / 4 : period;
    mNextBurstNs.store(steady ? now + mUsualPeriodNs : 0, std::memory_order_relaxed);
  }
  const int64_t interval = now - mLastRunNs;
  mLastRunNs = now;
  if (interval <= 0 || interval >= kIntervalCountedNs) return;
  // A running mean over about eight batches: a late batch or two leaves the spin where it was.
  mUsualIntervalNs += (interval - mUsualIntervalNs) / 8;
  mSpinNs.store(std::clamp(mUsualIntervalNs + mUsualIntervalNs / 2, kSpinLeastNs, kSpinMostNs),
                std::memory_order_relaxed);
}

int ParallelJobs::TakeJobs(int own, bool onWorker)
{
  int ran = 0;
  uint64_t word = mBatch.load(std::memory_order_acquire);
  for (;;)
  {
    const int count = CountOf(word);
    const uint32_t all = count >= 32 ? 0xffffffffu : (1u << count) - 1u;
    const uint32_t open = all & ~ClaimedOf(word);
    if (open == 0) return ran;
    // Its own job while it is open, else the next open one after it (the first at the front when none is).
    const uint32_t after = own < 31 ? open & ~((2u << own) - 1u) : 0u;
    const int index = (open >> own & 1u) ? own : __builtin_ctz(after != 0 ? after : open);
    if (!mBatch.compare_exchange_weak(word, word | uint64_t{1} << index, std::memory_order_acq_rel,
                                      std::memory_order_acquire))
      continue;
    // The claim makes the batch's job, context and mode visible; the batch cannot end before this job has run.
    if (onWorker) WriteCsr(mCallerCsr);
    mJob(mContext, index);
    ++ran;
    mDone.fetch_add(1, std::memory_order_acq_rel);
    word = mBatch.load(std::memory_order_acquire);
  }
}

void ParallelJobs::AdoptCallerMode()
{
#if defined(__unix__)
  // Once per change of the caller's scheduling; refused without the right to real-time scheduling, which leaves
  // the worker as it was.
  const int policy = mCallerPolicy.load(std::memory_order_relaxed);
  const int priority = mCallerPriority.load(std::memory_order_relaxed);
  int mine = SCHED_OTHER;
  sched_param param{};
  if (pthread_getschedparam(pthread_self(), &mine, &param) != 0) return;
  if (mine == policy && param.sched_priority == priority) return;
  param.sched_priority = priority;
  pthread_setschedparam(pthread_self(), policy, &param);
#endif
}

void ParallelJobs::Sleep(uint32_t seen)
{
  int64_t spent = 0; // the foretold start whose alarm has rung: after it the worker sleeps until Run wakes it
  while (mWake.load(std::memory_order_acquire) == seen)
  {
    mSleepers.fetch_add(1, std::memory_order_seq_cst);
    // A worker that first runs after the stop has seen no change of the word: it reads the stop itself.
    if (mStop.load(std::memory_order_seq_cst))
    {
      mSleepers.fetch_sub(1, std::memory_order_relaxed);
      return;
    }
    const int64_t foretold = mNextBurstNs.load(std::memory_order_relaxed);
    const bool alarm = foretold > 0 && foretold != spent;
    const int64_t wait = alarm ? foretold - kAlarmLeadNs - NowNs() : 0;
    // Already within the alarm's time (the last burst ended just before it), the worker looks at once.
    if ((wait > 0 || !alarm) && mWake.load(std::memory_order_seq_cst) == seen) SleepWhile(mWake, seen, wait);
    mSleepers.fetch_sub(1, std::memory_order_relaxed);
    // Woken by Run, or early by a signal (the alarm still stands), or with no alarm: the loop's test decides.
    if (!alarm || mWake.load(std::memory_order_acquire) != seen || NowNs() < foretold - kAlarmLeadNs) continue;
    // Awake for the burst, no longer counted asleep: Run makes no system call for this worker. The worker yields
    // its core as it looks, so that a caller waking on the same core, due at the same moment, is not held back.
    spent = foretold;
    const int64_t until = foretold + kAlarmLeadNs;
    while (mWake.load(std::memory_order_acquire) == seen && NowNs() < until)
    {
      for (int i = 0; i < 64 && mWake.load(std::memory_order_acquire) == seen; ++i) Pause();
      std::this_thread::yield();
    }
  }
}

void ParallelJobs::WorkerLoop(int own)
{
  int adoptedPolicy = -1, adoptedPriority = -1;
  uint32_t seen = mWake.load(std::memory_order_acquire);
  for (;;)
  {
    // A short spin for the next sub-block's batch, then sleep until the caller or the stop wakes the worker. The
    // spinning worker yields its core between its looks: where the system has no core to spare, a worker that
    // spun on would take the time of the caller itself, which then renders the rest of its block late and waits on
    // the workers for the next batch (the render threads made a block slower than the audio thread alone). On an
    // idle core the yield returns at once.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::nanoseconds(mSpinNs.load(std::memory_order_relaxed));
    uint32_t now = mWake.load(std::memory_order_acquire);
    while (now == seen && std::chrono::steady_clock::now() < until)
    {
      for (int i = 0; i < 64 && now == seen; ++i)
      {
        Pause();
        now = mWake.load(std::memory_order_acquire);
      }
      if (now == seen) std::this_thread::yield();
    }
    if (now == seen)
    {
      Sleep(seen);
      now = mWake.load(std::memory_order_acquire);
    }
    seen = now;
    if (mStop.load(std::memory_order_acquire)) return;

    const int policy = mCallerPolicy.load(std::memory_order_relaxed);
    const int priority = mCallerPriority.load(std::memory_order_relaxed);
    if (policy != adoptedPolicy || priority != adoptedPriority)
    {
      adoptedPolicy = policy;
      adoptedPriority = priority;
      AdoptCallerMode();
    }

    if (const int ran = TakeJobs(own, true); ran > 0) mJobsOnWorkers.fetch_add(ran, std::memory_order_relaxed);
  }
}

} // namespace iplugin
