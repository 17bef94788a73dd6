// KIT_String and KIT_FastString: heap strings with a terminating NUL, cut to a length on request.
#pragma once

#include "KIT/KIT_HeapBuf.h"

#include <cstdarg>

// The characters live in a KIT_HeapBuf of granularity 128: the used size is the length plus one, or 0 for a
// string that was never set. Get() never returns null; a string holding nothing reads as "". Strings keep their
// allocation when they shrink or are cleared. Edits never throw: when the buffer cannot grow, the string is left
// as it was. Text is UTF-8 and the limits count bytes. Not thread-safe.
class KIT_FastString
{
public:
  KIT_FastString() : mHeap(128) {}
  explicit KIT_FastString(const char* s, int maxLen = 0) : mHeap(128) { Set(s, maxLen); }
  KIT_FastString(const KIT_FastString& other) : mHeap(128) { Set(other.Get()); }
  KIT_FastString& operator=(const KIT_FastString& other)
  {
    if (this != &other) Set(other.Get());
    return *this;
  }

  // s cut to maxLen bytes when maxLen > 0, stopping at its first NUL; null or "" gives the empty string.
  void Set(const char* s, int maxLen = 0);
  void Append(const char* s, int maxLen = 0);

  // printf formatting, at most maxLen bytes of the result (a longer result is cut). A negative maxLen, or a
  // buffer that cannot grow, leaves the string as it was.
  void SetFormatted(int maxLen, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  void AppendFormatted(int maxLen, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

  const char* Get() const;
  int GetLength() const;

  // The one edit primitive: writes len bytes of s at offset, moving the trailKeep bytes found at offset behind
  // them, and ends the string there. Offset, len and trailKeep all 0 empties the string; otherwise a len <= 0,
  // a negative offset or trailKeep, or bytes to keep beyond the end change nothing. s may point into this
  // string's own characters.
  void __doSet(int offset, const char* s, int len, int trailKeep);

private:
  void FormatAt(int offset, int maxLen, const char* fmt, va_list args);

  KIT_HeapBuf mHeap;
};

class KIT_String : public KIT_FastString
{
public:
  using KIT_FastString::KIT_FastString;
  KIT_String() = default;
};
