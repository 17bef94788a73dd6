// SpaceRegistry: the process-wide cache and loader of space tables, and the retired list that keeps every
// table it lets go of alive for at least 30 seconds.
//
// Tables are shared as pointers to const. A cache miss looks the key up in the wave bank and reads the file
// with the registry's mutex released, so a slow disk never blocks another thread's hit. A table leaves the
// cache only onto the retired list: displaced by a newer read of its key, or evicted once the cache is its
// only holder. Tables an oscillator gives up arrive there through RetireExternal. A retired table is released
// by the first eviction pass more than 30 s after it was retired; that delay is what lets the voices read an
// installed table through a raw pointer on the audio thread without any lock. Eviction passes run on misses,
// and every retirement (a table given up, or displaced by a read from a path) first releases the tables
// retired more than 30 s before, so a retired table may live longer, never shorter, and a session that only
// loads tables the registry already knows does not pile up the ones it let go of.
//
// The registry also keeps a job queue and a worker thread for tables to be computed. The worker hands each
// job's key to the installed SpaceTableBuilder with the mutex released; a table it returns is cached under the
// key (later Acquire calls hit it), an error text it returns is kept for GetStatus and backs the key off for
// kFailBackoffNs. With no builder installed every job ends with the "not built" error text.
//
// A job lives only while someone waits for it. A caller that names itself (a waiter token) when it asks can later
// withdraw; once every waiter of a key has withdrawn, its queued job is dropped and its running build stops at its
// next progress report, leaving no error and no file. So a knob swept across dates hands the worker one key after
// another but gets built only the key it stops on, not every key it passed (each a table of up to tens of megabytes
// that would also keep the wanted one waiting). A caller that asks without a token waits until the job ends.
//
// Every public member may be called from any thread except the audio thread. Lock order: a caller's own
// mutex (the instrument's space mutex) may be held while calling in; the registry never calls out while
// holding its mutex except to its clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "instrument/space/SpaceTable.h"

namespace spacetables
{

// Where the worker stands on a key: never asked or done with it (kNone), queued or building it (kPending), failed
// on it within the back-off (kFailed), or failed on it longer ago, so that a new request queues it again (kRetry).
enum class SpaceBuildState
{
  kNone,
  kPending,
  kFailed,
  kRetry
};

// A monotonic clock reading in nanoseconds. Injected by tests; called from any thread.
using SpaceClock = std::function<int64_t()>;
int64_t SteadyClockNs();

// Computes the table of `key` on the registry's worker thread. It reports its progress (0..1) through
// `progress` as often as it likes, and returns the table, or null with a short text in `error` that says why.
// It may write the table to the wave bank before it returns. Called for one job at a time. While the registry
// is being destroyed, `progress` throws a std::exception, which ends the build early; a builder lets it pass (or
// catches it and returns null).
using SpaceTableBuilder = std::function<SharedSpaceTable(
    const SpaceTableKey& key, const std::function<void(float)>& progress, std::string& error)>;

class SpaceRegistry
{
public:
  static constexpr int64_t kRetireNs = 30'000'000'000;      // a retired table lives more than this
  static constexpr int64_t kFailBackoffNs = 10'000'000'000; // a failed job is not queued again sooner
  static constexpr size_t kCacheTarget = 8;                 // eviction starts at this many entries

  explicit SpaceRegistry(SpaceClock clock = SteadyClockNs);
  ~SpaceRegistry();
  SpaceRegistry(const SpaceRegistry&) = delete;
  SpaceRegistry& operator=(const SpaceRegistry&) = delete;

  // The process-wide registry, made on first use with the steady clock and destroyed at exit.
  static SpaceRegistry& Instance();

  // Reads one .spc file into a new table (see ReadSpaceFile); only requested.curve is used.
  static SharedSpaceTable ReadWaveBankFile(const char* path, const SpaceTableKey& requested);

  // The table of `key` from the cache, or read from the wave bank now; null when there is no usable file.
  SharedSpaceTable Acquire(const SpaceTableKey& key);
  // Like Acquire; on a miss queues the key for the worker (not within 10 s of its last failure), null. A non-null
  // `waiter` is recorded as waiting for the job (asking again changes nothing) until it withdraws or the job ends.
  SharedSpaceTable AcquireOrBuild(const SpaceTableKey& key, const void* waiter = nullptr);
  // `waiter` no longer waits for the table of `key`. When no one else does, the job is dropped: taken out of the
  // queue, or, while it runs, stopped at the builder's next progress report with no error kept.
  void Withdraw(const SpaceTableKey& key, const void* waiter);
  // Reads a file whose path the caller knows and caches it under the table's own key.
  SharedSpaceTable LoadFromWaveBankPath(const char* path, const SpaceTableKey& key);
  // Takes over the caller's reference and keeps it on the retired list.
  void RetireExternal(SharedSpaceTable table);
  // Installs the builder the worker calls for queued keys (empty: none). Takes effect from the next job.
  void SetBuilder(SpaceTableBuilder builder);
  SpaceTableBuilder Builder();
  // The cached table of `key`, or null; never looks at the disk, so it may be asked as often as one likes.
  SharedSpaceTable Cached(const SpaceTableKey& key);
  // The worker's state on `key`; a failure's text goes to `error` when given.
  SpaceBuildState BuildState(const SpaceTableKey& key, std::string* error = nullptr);
  // Writes "building N%", "queued" or the job's error text for `key` and returns true; false when the
  // registry has nothing to say about it (the buffer is then untouched).
  bool GetStatus(const SpaceTableKey& key, char* buffer, size_t size);

private:
  struct RetiredTable
  {
    SharedSpaceTable table;
    int64_t time;
  };

  int64_t Now() const { return mClock(); }
  void EvictUnreferenced_l();
  void ReleaseExpired_l();
  void RetireDisplaced_l(const SpaceTableKey& key);
  void Store_l(const SpaceTableKey& key, const SharedSpaceTable& table);
  void StartWorker_l();
  void WorkerLoop();

  const SpaceClock mClock;
  std::mutex mMutex;
  std::condition_variable mJobReady;
  std::thread mWorker;
  std::deque<SpaceTableKey> mJobs;
  std::map<SpaceTableKey, SharedSpaceTable> mCache;
  std::deque<RetiredTable> mRetired;
  std::map<SpaceTableKey, int64_t> mRequestTimes;
  std::map<SpaceTableKey, std::string> mErrors;
  std::map<SpaceTableKey, int64_t> mFailTimes;
  // Who waits for each queued or running job; a null entry is a caller that never withdraws.
  std::map<SpaceTableKey, std::set<const void*>> mWaiters;
  SpaceTableKey mCurrentJob;
  bool mBusy = false;
  bool mCurrentWithdrawn = false; // every waiter of the running job withdrew: its build is to stop
  float mProgress = 0.0f;         // 0..1 of the current job
  bool mStopping = false;
  SpaceTableBuilder mBuilder;
};

// The process-wide registry's operations.
SharedSpaceTable Acquire(const SpaceTableKey& key);
SharedSpaceTable AcquireOrBuild(const SpaceTableKey& key, const void* waiter = nullptr);
void Withdraw(const SpaceTableKey& key, const void* waiter);
SharedSpaceTable LoadFromWaveBankPath(const char* path, const SpaceTableKey& key);
void RetireExternal(SharedSpaceTable table);
bool GetStatus(const SpaceTableKey& key, char* buffer, size_t size);
SharedSpaceTable Cached(const SpaceTableKey& key);
SpaceBuildState BuildState(const SpaceTableKey& key, std::string* error = nullptr);

} // namespace spacetables
