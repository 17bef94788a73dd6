// Claiming a temporary file of a writer's own, and removing those of writers that are gone.
#include "instrument/space/ClaimedTemporaries.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spacetables
{

namespace
{
constexpr int kClaimTries = 100;
// Process numbers stay below 2^22 on Linux; a longer digit run is not a process number.
constexpr size_t kMaxWriterDigits = 9;
constexpr size_t kMaxSerialDigits = 10;

bool EndsWith(std::string_view text, std::string_view end)
{
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool AllDigits(std::string_view text, size_t maxDigits)
{
  if (text.empty() || text.size() > maxDigits) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Gone for certain: no process of that number runs where this one can see. A process of another user's answers
// EPERM and counts as running.
bool WriterGone(long long pid)
{
  return pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
} // namespace

long long TemporaryWriter(std::string_view name, const TemporaryNameForm& form)
{
  if (!EndsWith(name, form.tail)) return 0;
  name.remove_suffix(form.tail.size());
  // The writer's part follows the last ending and its mark: digits, which hold neither.
  const std::string mark = std::string(form.ending) + form.beforeWriter;
  const size_t at = name.rfind(mark);
  if (at == std::string_view::npos) return 0;
  std::string_view writer = name.substr(at + mark.size());
  const size_t dash = writer.find('-');
  if (dash == std::string_view::npos)
  {
    if (!form.bareWriterToo) return 0;
  }
  else
  {
    if (!AllDigits(writer.substr(dash + 1), kMaxSerialDigits)) return 0;
    writer = writer.substr(0, dash);
  }
  if (!AllDigits(writer, kMaxWriterDigits)) return 0;
  long long pid = 0;
  for (const char c : writer) pid = pid * 10 + (c - '0');
  return pid;
}

bool IsAbandonedTemporary(std::string_view name, const TemporaryNameForm& form, time_t age)
{
  const long long pid = TemporaryWriter(name, form);
  if (pid <= 0) return false;
  if (age >= kAbandonedWhateverTheWriterAfterSeconds) return true;
  return age >= kAbandonedAfterSeconds && WriterGone(pid);
}

void RemoveAbandonedTemporariesBeside(const std::string& path, const TemporaryNameForm& form)
{
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir))
  {
    if (TemporaryWriter(entry->d_name, form) <= 0) continue;
    const std::string temporary = folder + '/' + entry->d_name;
    struct stat info
    {
    };
    if (::lstat(temporary.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (IsAbandonedTemporary(entry->d_name, form, now - info.st_mtime)) ::unlink(temporary.c_str());
  }
  ::closedir(dir);
}

std::string ClaimTemporaryFile(const std::string& target, std::string_view tail)
{
  static std::atomic<unsigned> sSerial{0};
  const std::string stem = target + "." + std::to_string(::getpid()) + "-";
  for (int tries = 0; tries < kClaimTries; ++tries)
  {
    std::string name = stem + std::to_string(sSerial.fetch_add(1)) + std::string(tail);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
    {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

} // namespace spacetables
