// LiveTuning: the tuning the keys play, published whole so that either thread may change it while the other plays.
//
// Job. A key's pitch needs the root pitch class and the 12-degree table of the current "Root Note" and "Tuning"
// choices (and, for "Tuning" = User, the user tables). The choices change on the main thread (an edit, a restore)
// and on the audio thread (a root-selection key, a choice adopted from another instance), the user tables on the
// main thread. Writing the root and the degrees in place from two threads could leave a table that is half one
// tuning and half another; instead every change builds a new whole record and publishes it with one atomic store,
// and a reader always copies one whole record.
//
// Data. A fixed pool of records, built before audio starts: publishing takes a free record, fills it from the
// current one plus the change, and swaps it in with a compare-and-swap on one 64-bit word (pool index and a
// publication count, so a record reused in between is never mistaken for the one that was read). If another
// thread published first, the change is applied again on top of its record, so neither change is lost. Readers
// count themselves on a record while copying it; a record is reused only once it is not current and has no
// reader, so no reader ever sees a record being filled.
//
// Threads. Every function: any thread. No lock and no allocation; a publication or a read retries only while
// another thread publishes at the same moment, and a publication would yield only if every record of the pool were
// held by a thread in the middle of a copy (the pool is larger than the threads that ever touch it).
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "instrument/sound/Ardelon4Tuning.h"

class LiveTuning
{
public:
  struct Record
  {
    int32_t rootChoice = 0;               // "Root Note": 0..11 major, 12..23 minor, 24 "Equal"
    int32_t tuningChoice = kTuningEqual;  // "Tuning"
    double userTables[2][kTuningDegrees]; // table 0 under major roots, 1 under minor roots
    int32_t rootPitchClass = 0;           // 0..11, from rootChoice
    double degrees[kTuningDegrees];       // the table the keys play, semitones above the root
  };

  // Equal temperament, root C, user tables of equal temperament until the first publication.
  LiveTuning();
  LiveTuning(const LiveTuning&) = delete;
  LiveTuning& operator=(const LiveTuning&) = delete;

  // Publishes the "Root Note" and "Tuning" choices that read() returns as {root choice, tuning choice}; the table
  // follows BuildActiveTuningTable. read runs again whenever another thread published in between, so that the
  // record left last always holds the choices read last, whichever thread stored them.
  template <class ReadChoices> void PublishChoices(const ReadChoices& read)
  {
    Publish(
        [&](Record& r)
        {
          const std::pair<int, int> choices = read();
          r.rootChoice = choices.first;
          r.tuningChoice = choices.second;
        });
  }
  void PublishUserTables(const double (&tables)[2][kTuningDegrees]);

  // The whole current record.
  Record Current() const;

private:
  static constexpr int kPoolSize = 8; // one current, the rest for publications and readers in flight
  static constexpr uint64_t kIndexMask = 0xff;

  struct Entry
  {
    Record record;
    std::atomic<int32_t> readers{0};
    std::atomic<bool> claimed{false}; // being filled, or current
  };

  // Fills a free record from the current one with change applied and swaps it in; see the essay.
  template <class Change> void Publish(const Change& change)
  {
    Entry& fresh = Claim();
    for (;;)
    {
      uint64_t word = 0;
      Entry& current = Enter(word);
      fresh.record = current.record;
      current.readers.fetch_sub(1);
      change(fresh.record);
      Rebuild(fresh.record);
      if (Swap(word, fresh, current)) return;
    }
  }
  static void Rebuild(Record& r);
  Entry& Claim();
  // Makes fresh current if word still is; then releases the record it replaced.
  bool Swap(uint64_t word, Entry& fresh, Entry& replaced);
  // Counts the caller as a reader of the current record; the word it was current under goes to word.
  Entry& Enter(uint64_t& word) const;

  mutable Entry mPool[kPoolSize];
  std::atomic<uint64_t> mCurrent{0}; // publication count << 8 | pool index
};
