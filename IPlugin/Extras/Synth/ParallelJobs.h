// ParallelJobs: worker threads that run a batch of jobs beside the thread that asks for it.
#pragma once

// The audio thread hands the voice groups of a sub-block over as one batch (Run): job i for i in 0..count-1.
// Each thread has a job of its own: the caller job 0, worker k job k. A job keeps the data it works on (a voice
// group's state, tens of kilobytes) in the cache of the core that ran it the last time, so a thread takes its own
// job first, and then any job still unclaimed. The caller does not wait for the workers to start: a worker that
// wakes late finds its job taken, and the caller waits only for jobs a worker has begun. A batch ends when every
// job has run; Run returns then, and the jobs' writes are visible to the caller.
//
// Workers sleep on a futex between batches and spin a short while after each one, since the sub-blocks of a
// period follow one another closely: a little longer than the batches' usual interval, at most 0.2 ms. A spinning
// worker yields its core between its looks, so that on a busy system it does not hold back the caller. Between two
// host periods they sleep, and waking them at the start of the next one would cost the audio thread a system call
// and the period's first batch the workers' late start (each about a job's length on a virtual machine). So where
// the bursts of batches come at a steady pace, as a device's periods do, Run foretells the next burst's start and
// the sleeping workers set their own alarm a little before it; woken by it, they spin until the burst comes or is
// clearly late, and then sleep until Run wakes them as before. They run every job with the caller's floating-point
// mode (flush-to-zero and rounding as the audio thread has them), and take the caller's real-time scheduling where
// the system lets them, so the audio thread does not wait on a worker that a lower-priority thread has put aside.
//
// Threads: construction and destruction on the main thread (they start and join the workers); Run on one thread at
// a time (the audio thread), which takes no lock and allocates nothing there. Jobs must not call Run.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace iplugin
{

class ParallelJobs
{
public:
  using Job = void (*)(void* context, int index);

  // Starts workers threads (held to 0..kMaxWorkers); with 0, Run runs every job on the calling thread.
  explicit ParallelJobs(int workers);
  ~ParallelJobs();
  ParallelJobs(const ParallelJobs&) = delete;
  ParallelJobs& operator=(const ParallelJobs&) = delete;

  static constexpr int kMaxWorkers = 15;
  static constexpr int kMaxJobs = 32;

  int GetWorkers() const { return static_cast<int>(mWorkers.size()); }

  // Runs job(context, i) for every i in [0, count) and returns once all have run; count is held to kMaxJobs.
  void Run(int count, Job job, void* context);

  // Jobs the workers (not the caller) have run since the start: a test's proof that work was shared.
  int64_t GetJobsOnWorkers() const { return mJobsOnWorkers.load(std::memory_order_relaxed); }
  // Batches handed to the workers since the start (Run with more than one job and workers to share them).
  int64_t GetBatches() const { return mBatches.load(std::memory_order_relaxed); }
  // Batches that found a worker asleep and woke it with a system call: a test's proof that the workers were awake
  // for the bursts they could foresee.
  int64_t GetWakeCalls() const { return mWakeCalls.load(std::memory_order_relaxed); }

  // A useful number of workers for voice rendering on this machine: one fewer than its cores, at most three.
  static int SuggestedWorkers();

  // One step of a spin that waits on another thread.
  static void Pause();

private:
  void WorkerLoop(int own);
  // Claims and runs jobs of the current batch, job `own` first, until none is left, counting each in mDone;
  // returns how many it ran. A worker runs them in the caller's floating-point mode.
  int TakeJobs(int own, bool onWorker);
  void AdoptCallerMode();
  // Run's measure of the interval between its batches, from which the workers' spin is set, and of the pace of its
  // bursts, from which the next one's start is foretold.
  void FollowInterval();
  // A worker's sleep until Run wakes it, or until just before the foretold burst, for which it then looks a while.
  void Sleep(uint32_t seen);

  // The batch word: the batch number (wrapping) in the high 24 bits, its job count in the next 8 and one bit per
  // claimed job in the low 32. Run publishes a batch by storing it (release); a claim sets a bit by
  // compare-exchange.
  static constexpr uint64_t Pack(uint32_t batch, int count)
  {
    return static_cast<uint64_t>(batch & 0xffffff) << 40 | static_cast<uint64_t>(count) << 32;
  }
  static int CountOf(uint64_t word) { return static_cast<int>(word >> 32 & 0xff); }
  static uint32_t ClaimedOf(uint64_t word) { return static_cast<uint32_t>(word); }

  std::atomic<uint64_t> mBatch{0};
  std::atomic<int> mDone{0};      // jobs of the current batch that have run
  std::atomic<uint32_t> mWake{0}; // bumped by each batch and by the stop; the workers' futex word
  std::atomic<int> mSleepers{0};  // workers asleep on mWake, or about to be
  std::atomic<bool> mStop{false};
  std::atomic<int64_t> mJobsOnWorkers{0};
  std::atomic<int64_t> mBatches{0};     // written by Run alone
  std::atomic<int64_t> mSpinNs{40'000}; // written by Run, read by the workers after each batch
  std::atomic<int64_t> mWakeCalls{0};   // written by Run alone
  // The foretold start of the next burst (steady clock, ns), or 0 where the bursts keep no steady pace: written by
  // Run at a burst's first batch, read by the workers as they go to sleep.
  std::atomic<int64_t> mNextBurstNs{0};
  int64_t mLastRunNs = 0;       // Run's own, as are the four below
  int64_t mLastEndNs = 0;       // when the last batch ended
  int64_t mUsualIntervalNs = 0; // between the batches of a burst
  int64_t mBurstStartNs = 0;    // the first batch of the last burst
  int64_t mUsualPeriodNs = 0;   // between the bursts' first batches
  // Written by Run before the batch word is published; read by a worker after it claims a job of that batch.
  Job mJob = nullptr;
  void* mContext = nullptr;
  unsigned mCallerCsr = 0;
  std::atomic<int> mCallerPolicy{0};
  std::atomic<int> mCallerPriority{0};
  bool mCallerSeen = false;  // Run has read its thread's scheduling (the caller's own field)
  uint32_t mBatchNumber = 0; // Run's own count
  std::vector<std::thread> mWorkers;
};

inline void ParallelJobs::Pause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

} // namespace iplugin
