// Text objects handed to and from modules: made from C text, and copied back into a caller's buffer.
#pragma once

#include <string>

struct WEMU_StringObject
{
  std::string utf8;
};

// A new text object (the caller releases it with WEMU_ReleaseString): the UTF-8 text, null as empty; bytes that
// are not UTF-8 are read as ASCII, each byte above 0x7F becoming '?'.
WEMU_StringObject* WEMU_CStringToCFString(const char* utf8);
void WEMU_ReleaseString(WEMU_StringObject* string);
// Copies string into buf of size bytes: nothing for size < 1, "" for size 1 or a null string, else the UTF-8
// text, cut to size - 1 bytes (possibly inside a character) when it does not fit; always NUL-terminated.
void WEMU_CFStringToCString(WEMU_StringObject* string, char* buf, int size);
