// Shortening UTF-8 text without splitting a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spacetables
{

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a character boundary: a cut never
// leaves the lead bytes of a multi-byte character without their continuation bytes.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

// Copies Utf8Prefix(text, size - 1) into buffer with its terminating zero; nothing for no buffer or size 0.
void Utf8CopyInto(char* buffer, size_t size, std::string_view text);

} // namespace spacetables
