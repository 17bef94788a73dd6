// Opening and reading regular files without blocking on FIFOs or accepting folders.
#include "instrument/space/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spacetables
{

RegularFile::~RegularFile()
{
  Close();
}

bool RegularFile::Open(const char* path)
{
  Close();
  if (path == nullptr || path[0] == '\0') return false;
  // Non-blocking so that opening a FIFO returns at once; the flag is cleared again for a regular file.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
  {
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  mFd = fd;
  return true;
}

bool RegularFile::ReadExactly(void* buffer, size_t size)
{
  if (mFd < 0) return false;
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size)
  {
    const ssize_t got = ::read(mFd, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

void RegularFile::Close()
{
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
}

bool IsReadableRegularFile(const char* path)
{
  RegularFile file;
  return file.Open(path);
}

} // namespace spacetables
