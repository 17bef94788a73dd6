// Publishing the live tuning as whole records.
#include "instrument/state/LiveTuning.h"

#include <algorithm>
#include <thread>

void LiveTuning::Rebuild(Record& r)
{
  r.rootPitchClass = ((r.rootChoice % kTuningDegrees) + kTuningDegrees) % kTuningDegrees;
  BuildActiveTuningTable(r.rootChoice, r.tuningChoice, r.userTables, r.degrees);
}

LiveTuning::LiveTuning()
{
  Record& r = mPool[0].record;
  for (auto& table : r.userTables)
    for (int d = 0; d < kTuningDegrees; ++d) table[d] = d;
  Rebuild(r);
  mPool[0].claimed.store(true);
  mCurrent.store(0);
}

LiveTuning::Entry& LiveTuning::Enter(uint64_t& word) const
{
  for (;;)
  {
    word = mCurrent.load();
    Entry& e = mPool[word & kIndexMask];
    e.readers.fetch_add(1);
    // Still current under the same count: its publisher had finished filling it, and it cannot be claimed again
    // before this reader leaves.
    if (mCurrent.load() == word) return e;
    e.readers.fetch_sub(1);
  }
}

LiveTuning::Entry& LiveTuning::Claim()
{
  for (;;)
  {
    for (Entry& e : mPool)
    {
      bool expected = false;
      if (!e.claimed.compare_exchange_strong(expected, true)) continue;
      if (e.readers.load() == 0) return e;
      e.claimed.store(false); // a late reader still copies it
    }
    std::this_thread::yield(); // every record is in use by a thread in the middle of a copy: rare and short
  }
}

bool LiveTuning::Swap(uint64_t word, Entry& fresh, Entry& replaced)
{
  const uint64_t next = (((word >> 8) + 1) << 8) | uint64_t(&fresh - mPool);
  if (!mCurrent.compare_exchange_strong(word, next)) return false;
  replaced.claimed.store(false);
  return true;
}

void LiveTuning::PublishUserTables(const double (&tables)[2][kTuningDegrees])
{
  Publish([&](Record& r) { std::copy(&tables[0][0], &tables[0][0] + 2 * kTuningDegrees, &r.userTables[0][0]); });
}

LiveTuning::Record LiveTuning::Current() const
{
  uint64_t word = 0;
  Entry& e = Enter(word);
  const Record r = e.record;
  e.readers.fetch_sub(1);
  return r;
}
