// The space-table registry: cache, retired list, eviction and the job worker.
#include "instrument/space/SpaceRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "instrument/space/SpaceFile.h"
#include "instrument/space/WaveBankLookup.h"

namespace spacetables
{

namespace
{
// With no builder installed, every job ends with this text.
constexpr const char* kNoBuilderError = "Swiss Ephemeris not built on this platform";
} // namespace

int64_t SteadyClockNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// An empty clock is replaced by the steady one, so Now() can call mClock without checking it.
SpaceRegistry::SpaceRegistry(SpaceClock clock) : mClock(clock ? std::move(clock) : SpaceClock(SteadyClockNs)) {}

SpaceRegistry::~SpaceRegistry()
{
  {
    // The flag is set under the mutex so that the worker cannot miss it between testing its wait
    // condition and going to sleep. The lock must be gone before the join, because the worker
    // needs the mutex to finish.
    std::lock_guard<std::mutex> lock(mMutex);
    mStopping = true;
  }
  mJobReady.notify_all();
  // The worker uses the members until it returns, so it must end before they are destroyed. It is
  // not joinable when no job ever started it.
  if (mWorker.joinable()) mWorker.join();
}

SpaceRegistry& SpaceRegistry::Instance()
{
  // Initialisation of a local static is thread-safe, so simultaneous first callers get the same
  // registry.
  static SpaceRegistry sRegistry;
  return sRegistry;
}

SharedSpaceTable SpaceRegistry::ReadWaveBankFile(const char* path, const SpaceTableKey& requested)
{
  return ReadSpaceFile(path, requested);
}

SharedSpaceTable SpaceRegistry::Acquire(const SpaceTableKey& key)
{
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (const auto it = mCache.find(key); it != mCache.end()) return it->second;
    EvictUnreferenced_l();
  }
  char path[kWavePathSize];
  if (!WaveFindCacheFile(key, key.tune != 0, path, sizeof(path))) return nullptr;
  SharedSpaceTable table = ReadWaveBankFile(path, key);
  if (!table) return nullptr;

  // Another thread may have missed and read the same key while the mutex was free. The later store
  // then wins, and the earlier table moves to the retired list, still valid for whoever holds it.
  std::lock_guard<std::mutex> lock(mMutex);
  Store_l(table->key, table);
  // A file found for another key (an averaged file for a tuned key, a header naming another body) also
  // answers the key that was asked for.
  if (!(table->key == key)) Store_l(key, table);
  return table;
}

SharedSpaceTable SpaceRegistry::AcquireOrBuild(const SpaceTableKey& key, const void* waiter)
{
  if (SharedSpaceTable table = Acquire(key)) return table;
  std::lock_guard<std::mutex> lock(mMutex);
  EvictUnreferenced_l();
  const int64_t now = Now();
  mRequestTimes[key] = now;
  if (const auto failed = mFailTimes.find(key); failed != mFailTimes.end())
  {
    // A request refused here records no waiter and queues nothing, so the caller has to ask again
    // after the back-off.
    if (now - failed->second < kFailBackoffNs) return nullptr;
    mFailTimes.erase(failed);
    mErrors.erase(key);
  }
  // A running job has already left mJobs, so both places must be checked to avoid queueing a key
  // twice.
  const bool running = mBusy && mCurrentJob == key;
  const bool queued = running || std::find(mJobs.begin(), mJobs.end(), key) != mJobs.end();
  mWaiters[key].insert(waiter);
  // Asked for again before its withdrawn build stopped: the build goes on.
  if (running) mCurrentWithdrawn = false;
  if (!queued)
  {
    mJobs.push_back(key);
    try
    {
      StartWorker_l();
    }
    catch (const std::system_error&)
    {
      // No worker: the key stays queued for a later attempt; nothing is thrown to the caller.
      return nullptr;
    }
    mJobReady.notify_all();
  }
  return nullptr;
}

void SpaceRegistry::Withdraw(const SpaceTableKey& key, const void* waiter)
{
  if (waiter == nullptr) return;
  std::lock_guard<std::mutex> lock(mMutex);
  const auto it = mWaiters.find(key);
  // Stops unless this call removed the last waiter. With waiters A and B, A's withdrawal changes
  // nothing more and B's drops the job; a null entry can never be removed here, so it keeps the
  // job alive.
  if (it == mWaiters.end() || it->second.erase(waiter) == 0 || !it->second.empty()) return;
  mWaiters.erase(it);
  mJobs.erase(std::remove(mJobs.begin(), mJobs.end(), key), mJobs.end());
  // The running build cannot be interrupted from here; the flag is read by its next progress call.
  if (mBusy && mCurrentJob == key) mCurrentWithdrawn = true;
}

SharedSpaceTable SpaceRegistry::LoadFromWaveBankPath(const char* path, const SpaceTableKey& key)
{
  if (path == nullptr || path[0] == '\0') return nullptr;
  SharedSpaceTable table = ReadWaveBankFile(path, key);
  if (!table) return nullptr;
  std::lock_guard<std::mutex> lock(mMutex);
  Store_l(table->key, table);
  return table;
}

void SpaceRegistry::SetBuilder(SpaceTableBuilder builder)
{
  std::lock_guard<std::mutex> lock(mMutex);
  mBuilder = std::move(builder);
}

SpaceTableBuilder SpaceRegistry::Builder()
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mBuilder;
}

SharedSpaceTable SpaceRegistry::Cached(const SpaceTableKey& key)
{
  std::lock_guard<std::mutex> lock(mMutex);
  const auto it = mCache.find(key);
  return it != mCache.end() ? it->second : nullptr;
}

SpaceBuildState SpaceRegistry::BuildState(const SpaceTableKey& key, std::string* error)
{
  std::lock_guard<std::mutex> lock(mMutex);
  // Pending is tested before any failure. A running job whose waiters have all withdrawn still
  // counts as pending until its build stops.
  if ((mBusy && mCurrentJob == key) || std::find(mJobs.begin(), mJobs.end(), key) != mJobs.end())
    return SpaceBuildState::kPending;
  const auto failed = mFailTimes.find(key);
  if (failed == mFailTimes.end()) return SpaceBuildState::kNone;
  if (error)
  {
    const auto text = mErrors.find(key);
    *error = text != mErrors.end() ? text->second : std::string();
  }
  // The comparison matches the one in AcquireOrBuild, so kRetry means that the back-off no longer
  // refuses a request. The error text is given in both failed states.
  return Now() - failed->second < kFailBackoffNs ? SpaceBuildState::kFailed : SpaceBuildState::kRetry;
}

void SpaceRegistry::RetireExternal(SharedSpaceTable table)
{
  if (!table) return;
  std::lock_guard<std::mutex> lock(mMutex);
  ReleaseExpired_l();
  mRetired.push_back({std::move(table), Now()});
}

bool SpaceRegistry::GetStatus(const SpaceTableKey& key, char* buffer, size_t size)
{
  if (buffer == nullptr || size == 0) return false;
  std::lock_guard<std::mutex> lock(mMutex);
  if (mBusy && mCurrentJob == key)
  {
    // Adding 0.5 rounds to the nearest percent: 0.426 becomes 43.1 and prints as 43.
    std::snprintf(buffer, size, "building %d%%", static_cast<int>(100.0f * mProgress + 0.5f));
    return true;
  }
  if (std::find(mJobs.begin(), mJobs.end(), key) != mJobs.end())
  {
    std::snprintf(buffer, size, "queued");
    return true;
  }
  // The text outlives the back-off; it goes when AcquireOrBuild queues the key again or a build
  // succeeds.
  if (const auto it = mErrors.find(key); it != mErrors.end())
  {
    std::snprintf(buffer, size, "%s", it->second.c_str());
    return true;
  }
  return false;
}

// Looking only at the front is enough: entries are appended under the mutex with the current time
// of a monotonic clock, so the oldest comes first.
void SpaceRegistry::ReleaseExpired_l()
{
  const int64_t now = Now();
  while (!mRetired.empty() && now - mRetired.front().time > kRetireNs) mRetired.pop_front();
}

void SpaceRegistry::EvictUnreferenced_l()
{
  ReleaseExpired_l();
  const int64_t now = Now();
  if (mCache.size() < kCacheTarget) return;
  // Goes down to 7 entries, leaving room for one new table: with 9 cached, two unreferenced ones
  // go. The walk follows key order, not age, and when every table is in use the cache simply
  // grows.
  for (auto it = mCache.begin(); it != mCache.end() && mCache.size() > kCacheTarget - 1;)
  {
    // use_count 1: only the cache holds it. No other holder can appear meanwhile, since copies are taken
    // from the cache only under this mutex.
    if (it->second && it->second.use_count() == 1)
    {
      mRetired.push_back({std::move(it->second), now});
      it = mCache.erase(it);
    }
    else
    {
      ++it;
    }
  }
}

void SpaceRegistry::RetireDisplaced_l(const SpaceTableKey& key)
{
  ReleaseExpired_l();
  // The reference is copied before Store_l overwrites the entry; otherwise the old table could be
  // freed while a voice still reads it.
  if (const auto it = mCache.find(key); it != mCache.end() && it->second) mRetired.push_back({it->second, Now()});
}

void SpaceRegistry::Store_l(const SpaceTableKey& key, const SharedSpaceTable& table)
{
  RetireDisplaced_l(key);
  mCache[key] = table;
}

void SpaceRegistry::StartWorker_l()
{
  // The thread is created with the first queued job and reused afterwards. The caller holds
  // mMutex, so two threads cannot both start one, and the new worker waits until that lock is
  // released.
  if (!mWorker.joinable()) mWorker = std::thread(&SpaceRegistry::WorkerLoop, this);
}

void SpaceRegistry::WorkerLoop()
{
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;)
  {
    // Testing the condition under the lock also catches jobs queued before the worker began to
    // wait.
    mJobReady.wait(lock, [this] { return !mJobs.empty() || mStopping; });
    // Stopping comes before the queue, so jobs still waiting are abandoned.
    if (mStopping) return;
    // Taking the job and setting mBusy happen under one lock, so other threads see the key either
    // queued or running, never in between.
    mCurrentJob = mJobs.front();
    mJobs.pop_front();
    mBusy = true;
    mProgress = 0.0f;
    mCurrentWithdrawn = false;
    // Local copies serve the unlocked stretch below, where SetBuilder may replace mBuilder.
    const SpaceTableKey job = mCurrentJob;
    const SpaceTableBuilder builder = mBuilder;
    lock.unlock();
    SharedSpaceTable table;
    std::string error;
    bool withdrawn = false; // the build stopped because no one waited for it any more
    if (builder)
    {
      // A registry being destroyed, or a job no one waits for, stops a long build at its next report instead of
      // waiting for its end.
      const auto progress = [this, &withdrawn](float done)
      {
        // The builder runs without the mutex, so each report takes it to read the flags and to
        // publish mProgress for GetStatus.
        std::lock_guard<std::mutex> progressLock(mMutex);
        if (mStopping) throw std::runtime_error("stopped");
        if (mCurrentWithdrawn)
        {
          // Tells a withdrawn build from a real failure once the exception has been caught, so
          // that no error or back-off is recorded for it.
          withdrawn = true;
          throw std::runtime_error("withdrawn");
        }
        mProgress = std::clamp(done, 0.0f, 1.0f);
      };
      try
      {
        table = builder(job, progress, error);
      }
      catch (const std::exception& e)
      {
        table = nullptr;
        error = e.what();
      }
      if (!table && error.empty()) error = "the table could not be built";
    }
    else
    {
      error = kNoBuilderError;
    }
    lock.lock();
    mBusy = false;
    const auto waiting = mWaiters.find(job);
    // The waiter entry exists only if someone asked after the withdrawal. It is kept for the
    // rerun, and the lock is held until the job is taken again.
    if (!table && withdrawn && waiting != mWaiters.end())
    {
      // Stopped, and asked for again while it stopped: it is built after all, next.
      mJobs.push_front(job);
      continue;
    }
    if (waiting != mWaiters.end()) mWaiters.erase(waiting);
    // A build that finished despite a withdrawal is still cached, since the work is already done.
    if (table)
    {
      Store_l(job, table);
      mErrors.erase(job);
      mFailTimes.erase(job);
    }
    else if (!withdrawn)
    {
      mErrors[job] = error;
      // The back-off runs from the end of the build, not from the request: a failure at 5 s
      // refuses requests until 15 s.
      mFailTimes[job] = Now();
    }
  }
}

// The functions from here on forward to the process-wide instance, and the first call creates it.
SharedSpaceTable Acquire(const SpaceTableKey& key)
{
  return SpaceRegistry::Instance().Acquire(key);
}

SharedSpaceTable AcquireOrBuild(const SpaceTableKey& key, const void* waiter)
{
  return SpaceRegistry::Instance().AcquireOrBuild(key, waiter);
}

void Withdraw(const SpaceTableKey& key, const void* waiter)
{
  SpaceRegistry::Instance().Withdraw(key, waiter);
}

SharedSpaceTable LoadFromWaveBankPath(const char* path, const SpaceTableKey& key)
{
  return SpaceRegistry::Instance().LoadFromWaveBankPath(path, key);
}

void RetireExternal(SharedSpaceTable table)
{
  // Moving the parameter hands its reference to the registry, so this wrapper leaves no extra one
  // behind.
  SpaceRegistry::Instance().RetireExternal(std::move(table));
}

bool GetStatus(const SpaceTableKey& key, char* buffer, size_t size)
{
  return SpaceRegistry::Instance().GetStatus(key, buffer, size);
}

SharedSpaceTable Cached(const SpaceTableKey& key)
{
  return SpaceRegistry::Instance().Cached(key);
}

SpaceBuildState BuildState(const SpaceTableKey& key, std::string* error)
{
  return SpaceRegistry::Instance().BuildState(key, error);
}

} // namespace spacetables
