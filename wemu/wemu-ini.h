// Ini files: the private-profile functions that read and write sections of key=value lines.
//
// Files are cached as parsed models (32 of them, reused by least-recent use) and re-read whenever a file's
// modification time, size or inode changes; every change rewrites the whole file through a temporary file that is
// then renamed over it. Section names and keys compare without regard to letter case. A file name without '/' is
// put beside the default ini file ($HOME/.libWemu.ini). All functions may be called from any thread: one lock
// serialises them. They never throw.
#pragma once

#include <cstdint>

// The value of section/key, trimmed of spaces and tabs and of one pair of enclosing quotes, into buf (size bytes
// with the NUL); def (null = "") when the key is missing. With key null: the section's keys, with section null:
// the section names, each ended by a NUL and the list by a second NUL. Returns the length copied.
int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf, int size,
                            const char* file);
// The value as a decimal integer; def when it is missing, empty or not a number.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
// Sets the key (value null deletes it; key null deletes the section). 0 when section is null, key is "", or the
// file could not be written back; the cached model keeps the change in that case.
int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
// len bytes stored as upper-case hex pairs followed by an 8-bit checksum pair. Get returns 1 only when the text
// has exactly that form.
int GetPrivateProfileStruct(const char* section, const char* key, void* buf, int len, const char* file);
int WritePrivateProfileStruct(const char* section, const char* key, const void* data, int len, const char* file);
// Every entry of the section as key=value NUL ..., then a NUL; returns the bytes before the last NUL.
int GetPrivateProfileSection(const char* section, char* buf, uint32_t size, const char* file);
// Replaces the section's entries by the key=value strings of list (each NUL-terminated, ended by "").
int WritePrivateProfileSection(const char* section, const char* list, const char* file);

// Copies src without leading and trailing spaces and tabs and without one pair of enclosing quotes ("" or '')
// into dst, at most n - 1 characters and a NUL. Nothing for n < 1.
void lstrcpyn_trimmed(char* dst, const char* src, int n);

// A batch of reads and writes of one file that another process sees whole: from the begin on, every read gets the
// file as it was then, and the writes change only the cached model; the end writes it back once (only when
// something changed or an earlier write failed), in one rename. Two processes that each write their batch leave
// the file as one of them wrote it, never a mix of keys. Batches nest; the outermost end writes. Begin returns 0
// only when memory ran out; end returns 0 when the file could not be written (errno tells why), and the model keeps
// the changes for the next write.
int WEMU_BeginIniBatch(const char* file);
int WEMU_EndIniBatch(const char* file);
// A batch that starts from an empty model instead of reading the file: its end replaces the file whole, in one
// rename, with what the batch wrote, even when it wrote nothing. For a file that must not be read (a huge one, a
// pipe). Ended by WEMU_EndIniBatch.
int WEMU_BeginIniBatchReplacing(const char* file);

// The default ini file that names without '/' are placed beside (null restores $HOME/.libWemu.ini). Set by the
// layer's extended API under the key "INIFILE".
void WEMU_SetDefaultIniFile(const char* path);
