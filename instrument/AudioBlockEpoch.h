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
// Threads: BeginBlock and EndBlock on the audio thread (no lock, no allocation); Mark and HasPassed on any other.
#pragma once

#include <atomic>
#include <cstdint>

class AudioBlockEpoch
{
public:
  void BeginBlock() noexcept
  {
    mCount.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
  void EndBlock() noexcept { mCount.fetch_add(1, std::memory_order_release); }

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

  // Brackets one block on the audio thread, whichever way it returns.
  class Scope
  {
  public:
    explicit Scope(AudioBlockEpoch& epoch) noexcept : mEpoch(epoch) { mEpoch.BeginBlock(); }
    ~Scope() { mEpoch.EndBlock(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    AudioBlockEpoch& mEpoch;
  };

private:
  std::atomic<uint64_t> mCount{0};
};
