// KIT_HeapBuf: growth, shrinking and the allocation-failure fallbacks of the growable byte buffer.
#include "KIT/KIT_HeapBuf.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
// Tracks the allocation apart from the used size, so Resize goes to the heap only when the size
// outgrows the block or drops under a shrink threshold. Copying fills an empty target through
// Resize, while moving hands the block over and leaves the source empty. A failed growth shows in
// the unchanged size, since the pointer returned may be the old block.
constexpr int64_t kPageBytes = 4096;
constexpr int64_t kMaxGrowBytes = 4194304; // 4 MiB: the most a large buffer over-allocates at once
constexpr int64_t kPageSlack = 96;         // large blocks end this far below a page boundary
} // namespace

KIT_HeapBuf::~KIT_HeapBuf()
{
  free(mBuf);
}

KIT_HeapBuf::KIT_HeapBuf(const KIT_HeapBuf& other) : mGranul(other.mGranul)
{
  CopyFrom(other);
}

KIT_HeapBuf& KIT_HeapBuf::operator=(const KIT_HeapBuf& other)
{
  if (this != &other)
  {
    Release();
    mGranul = other.mGranul;
    CopyFrom(other);
  }
  return *this;
}

KIT_HeapBuf::KIT_HeapBuf(KIT_HeapBuf&& other) noexcept
    : mBuf(std::exchange(other.mBuf, nullptr)), mAlloc(std::exchange(other.mAlloc, 0)),
      mSize(std::exchange(other.mSize, 0)), mGranul(other.mGranul)
{
}

KIT_HeapBuf& KIT_HeapBuf::operator=(KIT_HeapBuf&& other) noexcept
{
  if (this != &other)
  {
    Release();
    mBuf = std::exchange(other.mBuf, nullptr);
    mAlloc = std::exchange(other.mAlloc, 0);
    mSize = std::exchange(other.mSize, 0);
    mGranul = other.mGranul;
  }
  return *this;
}

void KIT_HeapBuf::CopyFrom(const KIT_HeapBuf& other)
{
  if (other.mSize > 0 && Resize(other.mSize, false) && mSize == other.mSize) memcpy(mBuf, other.mBuf, (size_t)mSize);
}

void KIT_HeapBuf::Release()
{
  free(mBuf);
  mBuf = nullptr;
  mAlloc = 0;
  mSize = 0;
}

void* KIT_HeapBuf::Resize(int newSize, bool resizeDown)
{
  if (newSize < 0) newSize = 0;
  if (newSize == mSize) return Get();

  int64_t shrinkBelow = 0;
  if (resizeDown && newSize < mSize)
  {
    // The lower limit wins: at granularity 128 an allocation of 4000 gives 3488 and 2000, so it
    // shrinks only below 2000. The floor of 1 lets size 0 free even a small block.
    shrinkBelow = mAlloc - 4 * (int64_t)mGranul;
    if (mAlloc / 2 < shrinkBelow) shrinkBelow = mAlloc / 2;
    if (shrinkBelow < 1) shrinkBelow = 1;
  }

  if (newSize > mAlloc || newSize < shrinkBelow)
  {
    if (newSize == 0)
    {
      Release();
      return nullptr;
    }

    int64_t grow = newSize / 2 > mGranul ? newSize / 2 : mGranul;
    int64_t newAlloc;
    if (mGranul < kPageBytes)
    {
      newAlloc = newSize + grow;
    }
    else
    {
      grow -= grow % kPageBytes;
      if (grow > kMaxGrowBytes) grow = kMaxGrowBytes;
      // grow is at least one page here, so rounding down cannot fall under newSize: 5000 at
      // granularity 4096 sums to 9192, which becomes two pages less 96, 8096.
      newAlloc = ((newSize + grow + kPageSlack) / kPageBytes) * kPageBytes - kPageSlack;
    }
    // Sizes are ints: an allocation past INT_MAX is refused like a failed allocation.
    if (newAlloc > INT_MAX) return mBuf;

    if (newAlloc != mAlloc)
    {
      void* block = realloc(mBuf, (size_t)newAlloc);
      if (!block)
      {
        // A failed realloc leaves the old block valid, so it can still be copied from, or kept if
        // this fails too.
        block = malloc((size_t)newAlloc);
        if (!block) return mBuf;
        if (mBuf) memcpy(block, mBuf, (size_t)(newSize < mSize ? newSize : mSize));
        free(mBuf);
      }
      mBuf = block;
      mAlloc = (int)newAlloc;
    }
  }

  mSize = newSize;
  return Get();
}
