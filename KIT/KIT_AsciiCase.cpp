// ASCII-only case-insensitive comparison of NUL-terminated texts.
#include "KIT/KIT_AsciiCase.h"

// Walks both texts in step, folding each byte, until they differ, both end or n runs out; the
// unbounded form passes the largest size_t.
int KIT_CompareNoCaseN(const char* a, const char* b, size_t n)
{
  for (size_t i = 0; i < n; ++i)
  {
    // Unsigned, so bytes from 0x80 sort after ASCII even where char is signed.
    const unsigned char ca = static_cast<unsigned char>(KIT_AsciiLower(a[i]));
    const unsigned char cb = static_cast<unsigned char>(KIT_AsciiLower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int KIT_CompareNoCase(const char* a, const char* b)
{
  return KIT_CompareNoCaseN(a, b, static_cast<size_t>(-1));
}
