// Text objects for modules: UTF-8 in, UTF-8 out into bounded buffers.
#include "wemu/wemu-strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Wraps C text in heap objects and copies it back into caller buffers. The text is checked as a
// whole when the object is made, so a new object holds valid UTF-8: either the original or its
// ASCII replacement. The caller owns the object until it passes it to WEMU_ReleaseString.
bool ValidUtf8(const std::string& text)
{
  size_t i = 0;
  while (i < text.size())
  {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    uint32_t code = 0;
    if (c < 0x80)
      more = 0;
    else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
      more = 1, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
      more = 2, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
      more = 3, code = c & 0x07;
    else
      return false;
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; k++)
    {
      const auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      // The lead byte gives the top bits and each following byte six more: E2 82 AC gives 0x2,
      // 0x82, then 0x20AC.
      code = (code << 6) | (n & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past the last code point.
    if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (more == 3 && code < 0x10000) ||
        code > 0x10FFFF)
      return false;
    i += more + 1;
  }
  return true;
}
} // namespace

WEMU_StringObject* WEMU_CStringToCFString(const char* utf8)
{
  auto* made = new WEMU_StringObject{utf8 ? utf8 : ""};
  if (!ValidUtf8(made->utf8))
    for (char& c : made->utf8)
      if (static_cast<unsigned char>(c) > 0x7F) c = '?';
  return made;
}

void WEMU_ReleaseString(WEMU_StringObject* string)
{
  delete string;
}

void WEMU_CFStringToCString(WEMU_StringObject* string, char* buf, int size)
{
  if (!buf || size < 1) return;
  buf[0] = 0;
  if (size == 1 || !string) return;
  const size_t n = std::min(string->utf8.size(), size_t(size) - 1);
  memcpy(buf, string->utf8.data(), n);
  buf[n] = 0;
}
