// RegularFile: a read-only file handle that opens only regular files and reads whole blocks.
#pragma once

#include <cstddef>

namespace spacetables
{

// Folders, FIFOs and devices are refused before anything is read: a FIFO named like a table must not block
// the caller, and a folder named "x.spc" is not a table. Non-copyable; closes on destruction.
class RegularFile
{
public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // True when `path` names a regular file (symbolic links followed) that opened for reading.
  bool Open(const char* path);
  // True when exactly `size` bytes were read (short reads at end of file give false).
  bool ReadExactly(void* buffer, size_t size);
  void Close();

private:
  int mFd = -1;
};

// True when `path` names a regular file that can be opened for reading. Opens and closes it.
bool IsReadableRegularFile(const char* path);

} // namespace spacetables
