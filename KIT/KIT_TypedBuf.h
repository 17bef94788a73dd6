// KIT_TypedBuf: a growable array of plain values kept in a KIT_HeapBuf.
#pragma once

#include "KIT/KIT_HeapBuf.h"

#include <climits>
#include <cstring>
#include <type_traits>

// Elements are copied as bytes, so T must be trivially copyable. Resize and Add never throw: after a failed
// resize the count stays what it was, which callers check. Not thread-safe.
template <class T> class KIT_TypedBuf
{
  static_assert(std::is_trivially_copyable_v<T>, "KIT_TypedBuf holds plain values only");

public:
  explicit KIT_TypedBuf(int granularity = 4096) : mHeap(granularity) {}

  // Sets the element count (negative counts as 0); returns the elements, null for count 0 or when a count
  // too large to address is asked for.
  T* Resize(int count, bool resizeDown = true)
  {
    if (count > INT_MAX / (int)sizeof(T)) return nullptr;
    mHeap.Resize(count * (int)sizeof(T), resizeDown);
    return Get();
  }

  T* Get() const { return static_cast<T*>(mHeap.Get()); }
  int GetSize() const { return mHeap.GetSize() / (int)sizeof(T); }

  // Appends one element; returns it, or null (and nothing added) when the buffer could not grow.
  T* Add(const T& value)
  {
    const int count = GetSize();
    if (count >= INT_MAX / (int)sizeof(T)) return nullptr;
    Resize(count + 1, false);
    if (GetSize() != count + 1) return nullptr;
    T* slot = Get() + count;
    memcpy(static_cast<void*>(slot), static_cast<const void*>(&value), sizeof(T));
    return slot;
  }

  const KIT_HeapBuf& GetHeapBuf() const { return mHeap; }

private:
  KIT_HeapBuf mHeap;
};
