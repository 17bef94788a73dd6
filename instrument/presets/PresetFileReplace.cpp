// Whole-file replacement through a temporary sibling and rename().
#include "instrument/presets/PresetFileReplace.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{

std::atomic<unsigned> sTempSerial{0};

// The temporary name: same folder, hidden, never with the preset extension, so no folder scan lists it.
std::string TempSibling(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + "." + std::to_string(getpid()) + "." + std::to_string(sTempSerial++) + ".tmp";
}

bool WriteAll(int fd, std::string_view bytes)
{
  while (!bytes.empty())
  {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

} // namespace

bool Ardelon4ReplaceFile(const char* path, std::string_view bytes)
{
  if (!path || !*path) return false;
  const std::string target(path);
  if (target.back() == '/') return false;

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
  {
    temp = TempSibling(target);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool ok = WriteAll(fd, bytes);
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}
