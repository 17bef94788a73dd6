// TransferQueue: the lock-free single-producer single-consumer ring that carries items between threads.
#pragma once

#include "KIT/KIT_TypedBuf.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>

namespace iplugin
{

// Every hand-over of MIDI, system-exclusive records and parameter changes between the MIDI, audio and main
// threads goes through one of these. Exactly one thread pushes and exactly one other thread pops; neither side
// locks, allocates or blocks, so the audio thread may use either end.
//
// The storage holds capacity + 1 slots and one always stays free: the queue is empty when the two indices are
// equal and full when advancing the write index would reach the read index, so it holds at most capacity
// items. A full queue refuses the new item and keeps the older ones.
//
// Each index is written by one side only. The item copy happens before the index store that publishes (Push)
// or frees (Pop) its slot; the store is a release and the other side's load an acquire, so the copy is
// visible before the index moves.
template <class T> class TransferQueue
{
public:
  // Allocates the storage once (zeroed); it is never resized. A queue whose storage could not be allocated
  // refuses every push.
  explicit TransferQueue(int capacity)
  {
    if (capacity < 0) capacity = 0;
    if (capacity > INT_MAX - 1) capacity = INT_MAX - 1;
    T* slots = mStorage.Resize(capacity + 1);
    if (slots && mStorage.GetSize() == capacity + 1)
    {
      mSlots = (size_t)capacity + 1;
      memset(static_cast<void*>(slots), 0, mSlots * sizeof(T));
    }
  }

  TransferQueue(const TransferQueue&) = delete;
  TransferQueue& operator=(const TransferQueue&) = delete;

  // Producer side. False, and the item is dropped, when the queue is full.
  bool Push(const T& item)
  {
    if (mSlots == 0) return false;
    const size_t write = mWrite.load(std::memory_order_relaxed);
    const size_t next = (write + 1) % mSlots;
    if (next == mRead.load(std::memory_order_acquire)) return false;
    mStorage.Get()[write] = item;
    mWrite.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side. False, with item untouched, when the queue is empty.
  bool Pop(T& item)
  {
    const size_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire)) return false;
    item = mStorage.Get()[read];
    mRead.store((read + 1) % mSlots, std::memory_order_release);
    return true;
  }

  // Items waiting; read by the consumer to decide whether to drain. Items may arrive while it looks.
  size_t ElementsAvailable() const
  {
    const size_t write = mWrite.load(std::memory_order_acquire);
    const size_t read = mRead.load(std::memory_order_acquire);
    return write >= read ? write - read : write + mSlots - read;
  }

private:
  KIT_TypedBuf<T> mStorage;
  size_t mSlots = 0;
  // On separate cache lines so that the two threads do not contend for one line.
  alignas(64) std::atomic<size_t> mWrite{0};
  alignas(64) std::atomic<size_t> mRead{0};
};

} // namespace iplugin
