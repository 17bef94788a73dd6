// KIT_FastString: the edit primitive, appending and printf formatting of the heap string.
#include "KIT/KIT_String.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Length of s up to its first NUL, no more than maxLen bytes when maxLen > 0, and never past INT_MAX.
int BoundedLength(const char* s, int maxLen)
{
  if (!s) return 0;
  return (int)strnlen(s, maxLen > 0 ? (size_t)maxLen : (size_t)INT_MAX);
}
} // namespace

const char* KIT_FastString::Get() const
{
  const char* chars = static_cast<const char*>(mHeap.Get());
  return chars ? chars : "";
}

int KIT_FastString::GetLength() const
{
  return (int)strnlen(Get(), (size_t)mHeap.GetSize());
}

void KIT_FastString::Set(const char* s, int maxLen)
{
  __doSet(0, s, BoundedLength(s, maxLen), 0);
}

void KIT_FastString::Append(const char* s, int maxLen)
{
  const int len = BoundedLength(s, maxLen);
  if (len > 0) __doSet(GetLength(), s, len, 0);
}

void KIT_FastString::__doSet(int offset, const char* s, int len, int trailKeep)
{
  if (offset == 0 && len == 0 && trailKeep == 0)
  {
    if (mHeap.Resize(1, false) && mHeap.GetSize() == 1) static_cast<char*>(mHeap.Get())[0] = 0;
    return;
  }
  if (len <= 0 || offset < 0 || trailKeep < 0 || (int64_t)offset + trailKeep > GetLength()) return;

  const int64_t needed64 = (int64_t)offset + len + trailKeep + 1;
  if (needed64 > INT_MAX) return;
  const int needed = (int)needed64;

  const int oldSize = mHeap.GetSize();
  if (oldSize < needed)
  {
    const char* oldChars = static_cast<const char*>(mHeap.Get());
    // Where s points into our own characters, remember its place so it survives the buffer moving.
    const bool ownText = s && oldChars && s >= oldChars && s < oldChars + oldSize;
    const ptrdiff_t ownOffset = ownText ? s - oldChars : 0;
    mHeap.Resize(needed, false);
    if (mHeap.GetSize() != needed) return;
    if (ownText) s = static_cast<const char*>(mHeap.Get()) + ownOffset;
  }

  char* chars = static_cast<char*>(mHeap.Get());
  if (trailKeep > 0) memmove(chars + offset + len, chars + offset, (size_t)trailKeep);
  if (s) memmove(chars + offset, s, (size_t)len);
  chars[needed - 1] = 0;
  if (oldSize > needed) mHeap.Resize(needed, false);
}

void KIT_FastString::FormatAt(int offset, int maxLen, const char* fmt, va_list args)
{
  if (maxLen < 0 || !fmt || (int64_t)offset + maxLen + 1 > INT_MAX) return;
  const int size = offset + maxLen + 1;
  mHeap.Resize(size, false);
  if (mHeap.GetSize() != size) return;

  char* chars = static_cast<char*>(mHeap.Get());
  int produced = vsnprintf(chars + offset, (size_t)maxLen + 1, fmt, args);
  // A formatting error writes nothing we can trust: count it as no characters and keep the text terminated.
  if (produced < 0) produced = 0;
  if (produced > maxLen) produced = maxLen;
  chars[offset + produced] = 0;
  mHeap.Resize(offset + produced + 1, false);
}

void KIT_FastString::SetFormatted(int maxLen, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  FormatAt(0, maxLen, fmt, args);
  va_end(args);
}

void KIT_FastString::AppendFormatted(int maxLen, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  FormatAt(GetLength(), maxLen, fmt, args);
  va_end(args);
}
