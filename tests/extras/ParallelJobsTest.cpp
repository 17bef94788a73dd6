// The worker threads that share a batch of jobs with the audio thread: every job of every batch runs exactly once,
// its writes are seen when the batch returns, the workers take part, and they run in the caller's floating-point
// mode. Also run under ThreadSanitizer.
#include "IPlugin/Extras/Synth/ParallelJobs.h"
#include "KIT/KIT_FlushDenormals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace iplugin;

namespace
{

struct Batch
{
  std::vector<int> runs;     // how often each job ran in this batch (plain: the batch's end must publish them)
  std::vector<int> flushing; // 1 where the job ran with denormals flushed
  std::chrono::microseconds work{0};
};

void CountJob(void* context, int i)
{
  Batch& b = *static_cast<Batch*>(context);
  ++b.runs[size_t(i)];
  b.flushing[size_t(i)] = KIT_FlushDenormals::Active() ? 1 : 0;
  if (b.work.count() > 0) std::this_thread::sleep_for(b.work);
}

// A job that keeps its thread busy for the batch's work, as a voice group does.
void BusyJob(void* context, int i)
{
  Batch& b = *static_cast<Batch*>(context);
  ++b.runs[size_t(i)];
  const auto until = std::chrono::steady_clock::now() + b.work;
  while (std::chrono::steady_clock::now() < until)
  {
  }
}

} // namespace

TEST(ParallelJobs, EveryJobOfEveryBatchRunsOnceAndIsSeenWhenTheBatchReturns)
{
  for (int workers : {0, 1, 3})
  {
    ParallelJobs jobs(workers);
    EXPECT_EQ(jobs.GetWorkers(), workers);
    for (int round = 0; round < 2000; ++round)
    {
      const int count = round % (ParallelJobs::kMaxJobs + 1); // 0 and 1 run on the caller alone
      Batch b;
      b.runs.assign(size_t(count), 0);
      b.flushing.assign(size_t(count), 0);
      jobs.Run(count, &CountJob, &b);
      for (int i = 0; i < count; ++i) ASSERT_EQ(b.runs[size_t(i)], 1) << workers << " workers, batch " << round;
    }
  }
}

TEST(ParallelJobs, WorkersTakeJobsInTheCallersFloatingPointMode)
{
  ParallelJobs jobs(3);
  const KIT_FlushDenormals flush;
  // Jobs long enough that the workers wake while the caller still works: each batch is shared.
  Batch b;
  b.work = std::chrono::microseconds(300);
  for (int round = 0; round < 20; ++round)
  {
    b.runs.assign(8, 0);
    b.flushing.assign(8, 0);
    jobs.Run(8, &CountJob, &b);
    for (int i = 0; i < 8; ++i)
    {
      EXPECT_EQ(b.runs[size_t(i)], 1);
      EXPECT_EQ(b.flushing[size_t(i)], 1) << "job " << i << " of batch " << round;
    }
  }
  EXPECT_GT(jobs.GetJobsOnWorkers(), 0);
}

// A device's periods: a burst of batches every few milliseconds, with a pause in which the workers sleep. Once the
// pace is known, the worker wakes itself before each burst, and the caller need not wake it for the burst's first
// batch: where it slept through the pause, every burst would cost the caller a wake call. On a loaded machine the
// caller's own timer and the worker come late at many bursts, so the test plays bursts (for up to a second) until a
// few found the worker awake; a worker that never wakes itself is woken at every one.
TEST(ParallelJobs, WorkersAreAwakeForBurstsThatComeAtASteadyPace)
{
  constexpr int kMostBursts = 200, kLearnBursts = 10, kAwakeWanted = 3;
  constexpr auto kPeriod = std::chrono::milliseconds(5);
  ParallelJobs jobs(1);
  Batch b;
  b.work = std::chrono::microseconds(40);
  int awakeBursts = 0;
  auto next = std::chrono::steady_clock::now();
  for (int burst = 0; burst < kMostBursts && awakeBursts < kAwakeWanted; ++burst)
  {
    next += kPeriod;
    std::this_thread::sleep_until(next);
    for (int batch = 0; batch < 4; ++batch)
    {
      b.runs.assign(2, 0);
      const int64_t wakes = jobs.GetWakeCalls();
      jobs.Run(2, &BusyJob, &b);
      if (batch == 0 && burst >= kLearnBursts && jobs.GetWakeCalls() == wakes) ++awakeBursts;
      ASSERT_EQ(b.runs, std::vector<int>({1, 1}));
    }
  }
  EXPECT_EQ(awakeBursts, kAwakeWanted);
}

TEST(ParallelJobs, StopsWhileWorkersSleepOrSpin)
{
  // Destroyed at once, right after a batch (workers spinning) and after they have gone to sleep.
  for (int wait_us : {0, 0, 2000})
  {
    ParallelJobs jobs(3);
    Batch b;
    b.runs.assign(4, 0);
    b.flushing.assign(4, 0);
    jobs.Run(4, &CountJob, &b);
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
  }
  SUCCEED();
}
