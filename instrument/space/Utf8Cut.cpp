// Character-boundary cuts of UTF-8 text.
#include "instrument/space/Utf8Cut.h"

#include <cstring>

namespace spacetables
{

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes)
{
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // Back up over continuation bytes (10xxxxxx) to the start of the character the cut falls in.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void Utf8CopyInto(char* buffer, size_t size, std::string_view text)
{
  if (buffer == nullptr || size == 0) return;
  const std::string_view cut = Utf8Prefix(text, size - 1);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
}

} // namespace spacetables
