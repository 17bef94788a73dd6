// Test helper: a smaller largest-file size for this process while in scope, so a write runs out of room part-way
// as on a full disk, without a disk of its own.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testsupport
{

// Writes past bytes fail with EFBIG (the signal the system sends for it is ignored meanwhile). The old limit and
// signal handling come back at the end of the scope.
class FileSizeLimit
{
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    mSet = getrlimit(RLIMIT_FSIZE, &mOld) == 0;
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = mOld;
    small.rlim_cur = bytes;
    mSet = mSet && setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit()
  {
    if (mSet) setrlimit(RLIMIT_FSIZE, &mOld);
    std::signal(SIGXFSZ, mOldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set: the test cannot see its fault.
  bool Set() const { return mSet; }

private:
  rlimit mOld{};
  void (*mOldHandler)(int) = SIG_DFL;
  bool mSet = false;
};

} // namespace testsupport
