// IByteChunk: the growable byte buffer with typed append and positioned read that plug-in state is written in.
#pragma once

#include "KIT/KIT_String.h"
#include "KIT/KIT_TypedBuf.h"

#include <cstdint>
#include <type_traits>

namespace iplugin
{

// Values are appended in the machine's byte order (little-endian on our targets), packed with no padding.
// Reads take an explicit start position and return the position after the item, or -1 when the item does
// not lie wholly inside the chunk; a failed read leaves its destination untouched. Puts return the new size,
// or 0 when the chunk could not grow (nothing is appended then). Not thread-safe.
class IByteChunk
{
public:
  IByteChunk() : mBytes(4096) {}

  template <class T> int Put(const T* value)
  {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values go into a chunk");
    return PutBytes(value, (int)sizeof(T));
  }

  int PutBytes(const void* data, int n);
  // The length as int32 (from strlen), then the characters without a terminating NUL. Null puts length 0.
  int PutStr(const char* s);
  int PutChunk(const IByteChunk* other);

  template <class T> int Get(T* value, int startPos) const
  {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values come out of a chunk");
    return GetBytes(value, (int)sizeof(T), startPos);
  }

  int GetBytes(void* data, int n, int startPos) const;

  // Reads an int32 length L and then L bytes into s (stopping early at a NUL; L == 0 gives the empty string).
  // A length that runs past the chunk returns the position it claims (beyond Size(), so the next read fails)
  // and leaves s unchanged. A negative length, or one whose end position is not representable, is refused
  // with -1 and s unchanged.
  int GetStr(KIT_String& s, int startPos) const;

  int Size() const { return mBytes.GetSize(); }
  // Sets the used size; new bytes are not cleared. Returns the size now held.
  int Resize(int newSize)
  {
    mBytes.Resize(newSize);
    return Size();
  }
  uint8_t* GetData() { return mBytes.Get(); }
  const uint8_t* GetData() const { return mBytes.Get(); }
  void Clear() { mBytes.Resize(0); }

private:
  KIT_TypedBuf<uint8_t> mBytes;
};

} // namespace iplugin
