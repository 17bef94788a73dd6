// Base64 (standard alphabet, '=' padding) for the byte blobs of factory presets.
#pragma once

#include "KIT/KIT_String.h"
#include "KIT/KIT_TypedBuf.h"

#include <cstdint>

namespace iplugin
{

// Replaces out with the Base64 text of n bytes.
void Base64Encode(const uint8_t* data, int n, KIT_String& out);

// Decodes text (blanks and line breaks skipped) and appends the bytes to out. False, with out as it was, when the
// text holds any other character outside the alphabet or is cut inside a group.
bool Base64Decode(const char* text, KIT_TypedBuf<uint8_t>& out);

} // namespace iplugin
