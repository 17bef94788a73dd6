// NewestRecord: a record one thread writes whole and another reads whole, handed over by swapping pointers.
//
// Job. Tables the audio thread reads (envelope shapes, key-scaling gains) change on the controller's thread. They
// are never rewritten in place under a reader: the writer fills a record of its own and publishes it, and the
// reader takes the newest published record when it is ready for it (at the start of a block).
//
// Data. Three records, allocated once. The writer owns one (Write), the reader owns one (Read), and the third
// waits between them. Publish swaps the writer's record into the middle, marked fresh, and gives the writer the
// one that waited there; TakeNewest swaps the reader's record for a fresh middle one. So neither side ever touches
// a record the other holds: the record the reader gave up is retired in the middle until the writer's next
// publication takes it back. The record the writer gets back is an old one: the writer fills every field of it
// before each publication.
//
// Order. Both swaps are one atomic exchange with acquire and release: what the writer filled is visible to the
// reader that takes it, and what the reader did with a record comes before the writer refills it.
//
// Threads. Write and Publish: the writer, one thread at a time (callers that share the role order themselves, as
// a host's threads do under its mutex). TakeNewest and Read: the reader, one thread at a time. No lock, no
// allocation after construction, no waiting.
#pragma once

#include <atomic>
#include <memory>

template <class Record> class NewestRecord
{
public:
  NewestRecord() : mRecords(std::make_unique<Record[]>(3)) {}
  NewestRecord(const NewestRecord&) = delete;
  NewestRecord& operator=(const NewestRecord&) = delete;

  // Writer: the record to fill, then to publish.
  Record& Write() { return mRecords[mWriteIndex]; }
  void Publish() { mWriteIndex = mMiddle.exchange(mWriteIndex | kFresh, std::memory_order_acq_rel) & kIndexMask; }

  // Reader: takes the newest published record when one came since the last take; false, keeping the record it
  // has, when none did.
  bool TakeNewest()
  {
    if ((mMiddle.load(std::memory_order_relaxed) & kFresh) == 0) return false;
    mReadIndex = mMiddle.exchange(mReadIndex, std::memory_order_acq_rel) & kIndexMask;
    return true;
  }
  const Record& Read() const { return mRecords[mReadIndex]; }

private:
  static constexpr int kIndexMask = 3;
  static constexpr int kFresh = 4;

  std::unique_ptr<Record[]> mRecords;
  int mWriteIndex = 0;         // writer's
  std::atomic<int> mMiddle{1}; // the waiting record's index, | kFresh while the reader has not taken it
  int mReadIndex = 2;          // reader's
};
