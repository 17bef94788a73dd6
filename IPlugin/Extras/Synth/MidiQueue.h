// IMidiQueueBase: the front end's time-stamped message queue for the current block, kept in offset order.
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace iplugin
{

// A growable array of messages between a front and a back index. Audio thread only. It allocates only when more
// messages arrive than it has room for (512 by default); when memory runs out the new message is dropped.
template <class T> class IMidiQueueBase
{
  static_assert(std::is_trivially_copyable_v<T>, "messages are moved with memmove");

public:
  static constexpr int kDefaultSize = 512;

  explicit IMidiQueueBase(int size = kDefaultSize, int growStep = kDefaultSize) : mGrow(growStep > 0 ? growStep : 0)
  {
    if (size > 0 && (mBuf = static_cast<T*>(std::malloc(sizeof(T) * size)))) mSize = size;
  }
  ~IMidiQueueBase() { std::free(mBuf); }
  IMidiQueueBase(const IMidiQueueBase&) = delete;
  IMidiQueueBase& operator=(const IMidiQueueBase&) = delete;

  // Appends msg after every message whose offset is not greater (equal offsets keep arrival order).
  void Add(const T& msg)
  {
    if (mBack >= mSize)
    {
      if (mFront > 0)
        Compact();
      else if (mGrow <= 0 || !Reallocate((mSize / mGrow + 1) * mGrow))
        return;
    }
    int at = mBack;
    while (at > mFront && msg.mOffset < mBuf[at - 1].mOffset) at--;
    if (at < mBack) std::memmove(mBuf + at + 1, mBuf + at, sizeof(T) * (mBack - at));
    mBuf[at] = msg;
    mBack++;
  }

  bool Empty() const { return mFront == mBack; }
  int ToDo() const { return mBack - mFront; }
  int GetSize() const { return mSize; }
  const T& Peek() const { return mBuf[mFront]; }
  void Remove() { mFront++; }

  // Drops the consumed messages and moves the rest nFrames earlier, for the next block.
  void Flush(int nFrames)
  {
    Compact();
    for (int i = 0; i < mBack; i++) mBuf[i].mOffset -= nFrames;
  }

  // Sizes the queue for blocks of blockSize samples: a multiple of 512 messages, never below what is queued.
  void Resize(int blockSize)
  {
    Compact();
    const int step = RoundUp(blockSize > 0 ? blockSize : 1);
    const int size = mBack > step ? RoundUp(mBack) : step;
    mGrow = step;
    if (size != mSize) Reallocate(size);
  }

private:
  static int RoundUp(int n) { return (n + kDefaultSize - 1) / kDefaultSize * kDefaultSize; }

  void Compact()
  {
    if (mFront == 0) return;
    mBack -= mFront;
    if (mBack > 0) std::memmove(mBuf, mBuf + mFront, sizeof(T) * mBack);
    mFront = 0;
  }

  bool Reallocate(int size)
  {
    T* buf = static_cast<T*>(std::realloc(mBuf, sizeof(T) * size));
    if (!buf) return false;
    mBuf = buf;
    mSize = size;
    return true;
  }

  T* mBuf = nullptr;
  int mSize = 0;
  int mGrow;
  int mFront = 0;
  int mBack = 0;
};

} // namespace iplugin
