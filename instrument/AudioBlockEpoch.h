// The audio thread's block count, by which the main thread tells when no block can still read what it replaced.
//
// The main thread publishes tables to the audio thread by swapping a pointer; a block takes the pointer when it
// begins and reads through it until it ends, however long that is (a device period of 8192 frames lasts 170 ms or
// more, and a block at 16x oversampling may render for most of it). The buffer behind a replaced pointer may
// therefore be written again only after every block that might have taken it has ended: Mark() right after the
// swap, then HasPassed(mark) before the write.
//
// The count is odd while a block runs. Ordering: the swap, a seq_cst fence and Mark's load on the main thread face
// BeginBlock's increment, a seq_cst fence and the block's pointer loads on the audio thread, so at least one side
// sees the other: either the mark finds the block running (odd) and HasPassed waits for its end, or the block reads
// the new pointer. EndBlock's release increment, taken by the acquire loads of Mark and HasPassed, puts every read
// of the ended block before the buffer's next write.
//
// A reader may also go on reading a replaced buffer for a while after its block (a voice hands over from an old
// frame set to the new one over a few milliseconds of sound): the epoch counts the audio time of the ended blocks,
// and AudioMark() tells the audio time by which every block running at the mark has ended; a buffer is free once
// the played time has passed it by the reader's hand-over time (AudioPlayed).
//
// Threads: BeginBlock and EndBlock on the audio thread (no lock, no allocation); the others on any other.
#pragma once

#include <atomic>
#include <cstdint>

class AudioBlockEpoch
{
public:
  // seconds: the block's length in audio time.
  void BeginBlock(double seconds = 0.0) noexcept
  {
    mRunningMicros.store(seconds > 0.0 && seconds < 3600.0 ? static_cast<uint64_t>(seconds * 1e6 + 0.5) : 0,
                         std::memory_order_relaxed);
    mCount.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
  void EndBlock() noexcept
  {
    mPlayedMicros.fetch_add(mRunningMicros.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mCount.fetch_add(1, std::memory_order_release);
  }

  // Taken after the new pointer is stored.
  uint64_t Mark() const noexcept
  {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return mCount.load(std::memory_order_acquire);
  }
  // True once no block that was running at the mark still runs.
  bool HasPassed(uint64_t mark) const noexcept
  {
    return (mark & 1u) == 0 || mCount.load(std::memory_order_acquire) != mark;
  }

  // Taken after the new pointer is stored, like Mark: the audio time (microseconds) at which every block that ran at
  // the mark has ended. A block that ends between the loads counts twice, which only makes the time later.
  uint64_t AudioMark() const noexcept
  {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const uint64_t count = mCount.load(std::memory_order_acquire);
    const uint64_t played = mPlayedMicros.load(std::memory_order_relaxed);
    return (count & 1u) ? played + mRunningMicros.load(std::memory_order_relaxed) : played;
  }
  // The audio time of the ended blocks, microseconds.
  uint64_t AudioPlayed() const noexcept { return mPlayedMicros.load(std::memory_order_acquire); }

  // Brackets one block on the audio thread, whichever way it returns.
  class Scope
  {
  public:
    explicit Scope(AudioBlockEpoch& epoch, double seconds = 0.0) noexcept : mEpoch(epoch)
    {
      mEpoch.BeginBlock(seconds);
    }
    ~Scope() { mEpoch.EndBlock(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    AudioBlockEpoch& mEpoch;
  };

private:
  std::atomic<uint64_t> mCount{0};
  std::atomic<uint64_t> mRunningMicros{0}; // the running block's length
  std::atomic<uint64_t> mPlayedMicros{0};  // the ended blocks' lengths
};
