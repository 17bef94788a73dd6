// KIT_AsciiCase: letter case folded for ASCII letters only, the same under every process locale.
//
// Names, extensions and orders of files must not change with the user's language: GTK adopts the user's locale
// for character classes, and under a Turkish one the C library's strcasecmp and tolower do not fold 'I' to 'i'
// (".INI" would not be ".ini", and "Ice" would sort before "Alto"). Bytes past ASCII, the parts of UTF-8
// characters, compare as they are, as strcasecmp compares them in the classic locale.
#pragma once

#include <cstddef>

// 'A'..'Z' to 'a'..'z'; every other byte unchanged.
constexpr char KIT_AsciiLower(char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// strcasecmp and strncasecmp of the classic locale: <0, 0 or >0 as a sorts before, with or after b.
int KIT_CompareNoCase(const char* a, const char* b);
int KIT_CompareNoCaseN(const char* a, const char* b, size_t n);
