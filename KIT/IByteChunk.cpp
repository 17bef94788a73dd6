// IByteChunk: appending raw bytes and strings, and the bounds checks of the positioned reads.
#include "KIT/IByteChunk.h"

#include <climits>
#include <cstddef>
#include <cstring>

namespace iplugin
{

// Appends extend mBytes at its end, and reads copy from a position the caller passes in, so the
// chunk keeps no read cursor. PutStr and PutChunk end in PutBytes, and GetStr fetches its length
// through the bounds check in GetBytes. Growth comes before writing and is judged by the size
// afterwards, because the buffer signals failure by keeping its old size.
int IByteChunk::PutBytes(const void* data, int n)
{
  const int size = Size();
  if (n == 0) return size;
  if (n < 0 || !data || n > INT_MAX - size) return 0;

  // data may lie inside this chunk (PutChunk(this)); keep its place across the buffer moving.
  const uint8_t* src = static_cast<const uint8_t*>(data);
  const uint8_t* old = GetData();
  const bool own = old && src >= old && src < old + size;
  const ptrdiff_t ownOffset = own ? src - old : 0;

  mBytes.Resize(size + n, false);
  if (Size() != size + n) return 0;
  if (own) src = GetData() + ownOffset;
  memmove(GetData() + size, src, (size_t)n);
  return Size();
}

int IByteChunk::PutStr(const char* s)
{
  const size_t len = s ? strlen(s) : 0;
  if (len > (size_t)INT32_MAX) return 0;
  const int32_t len32 = (int32_t)len;
  const int before = Size();
  if (Put(&len32) <= 0) return 0;
  if (PutBytes(s, len32) <= 0)
  {
    // Takes the length back out: a chunk of 10 bytes that cannot take the text returns to 10
    // instead of staying at 14 with a length and no characters.
    Resize(before);
    return 0;
  }
  return Size();
}

int IByteChunk::PutChunk(const IByteChunk* other)
{
  if (!other) return Size();
  return PutBytes(other->GetData(), other->Size());
}

int IByteChunk::GetBytes(void* data, int n, int startPos) const
{
  // The sum is 64-bit so it cannot overflow.
  if (startPos < 0 || n < 0 || (int64_t)startPos + n > Size()) return -1;
  if (n > 0) memcpy(data, GetData() + startPos, (size_t)n);
  return startPos + n;
}

int IByteChunk::GetStr(KIT_String& s, int startPos) const
{
  int32_t len = 0;
  const int dataPos = Get(&len, startPos);
  if (dataPos < 0 || len < 0) return -1;
  const int64_t end = (int64_t)dataPos + len;
  if (end > INT_MAX) return -1;
  if (end <= Size())
  {
    if (len == 0)
      s.Set("");
    else
      s.Set(reinterpret_cast<const char*>(GetData()) + dataPos, len);
  }
  return (int)end;
}

} // namespace iplugin
