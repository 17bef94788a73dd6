// Whole-file replacement through a temporary sibling and rename().
#include "instrument/presets/PresetFileReplace.h"

#include "instrument/space/ClaimedTemporaries.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace
{

std::atomic<unsigned> sTempSerial{0};

// Links are followed at most this deep, as the system itself does before it gives up with ELOOP.
constexpr int kMaxLinkDepth = 40;

std::string FolderOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The temporary name: same folder, hidden, short whatever the final name's length (a name near the file-name
// limit must still save), never with the preset extension, so no folder scan lists it.
constexpr spacetables::TemporaryNameForm kSaveTemporary{".save", ".tmp", false, '-'};
std::string TempSibling(const std::string& path)
{
  return FolderOf(path) + std::string(kSaveTemporary.ending) + kSaveTemporary.beforeWriter + std::to_string(getpid()) +
         "-" + std::to_string(sTempSerial++) + std::string(kSaveTemporary.tail);
}

// The file a save to path must replace: path itself, or the end of its chain of symbolic links (a dangling link
// names the file to create). Empty when the chain is too deep or cannot be read.
std::string ReplacedFile(std::string path)
{
  for (int depth = 0; depth < kMaxLinkDepth; ++depth)
  {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || size_t(n) >= link.size()) return {};
    link.resize(size_t(n));
    path = link.front() == '/' ? link : FolderOf(path) + link;
  }
  return {};
}

// Makes the rename itself durable. A folder that cannot be synced (some file systems refuse) does not undo a
// save whose file is already in place, so the result is not reported.
void SyncFolderOf(const std::string& path)
{
  const std::string folder = FolderOf(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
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

bool Ardelon4ReplaceFile(const char* path, std::string_view bytes, int* error, FileSync sync)
{
  int failure = 0;
  const auto fail = [&](int why)
  {
    if (error) *error = why != 0 ? why : EIO;
    return false;
  };
  if (error) *error = 0;
  if (!path || !*path) return fail(EINVAL);
  if (path[std::char_traits<char>::length(path) - 1] == '/') return fail(EISDIR);
  const std::string target = ReplacedFile(path);
  if (target.empty()) return fail(ELOOP);
  struct stat old;
  const bool replacing = stat(target.c_str(), &old) == 0;
  // A save killed part-way (a crash, the session ended) left its temporary file: the next save into the folder
  // removes it once its writer is plainly gone.
  spacetables::RemoveAbandonedTemporariesBeside(target, kSaveTemporary);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
  {
    temp = TempSibling(target);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return fail(errno);
  }
  if (fd < 0) return fail(EEXIST);
  errno = 0;

  // The first step that fails names the reason; the later ones still run so the temporary file is closed.
  const auto step = [&](bool ok)
  {
    if (!ok && failure == 0) failure = errno != 0 ? errno : EIO;
    return ok;
  };
  bool ok = !replacing || step(fchmod(fd, old.st_mode & 07777) == 0);
  ok = ok && step(WriteAll(fd, bytes));
  if (sync == FileSync::kNow) ok = step(fsync(fd) == 0) && ok;
  ok = step(close(fd) == 0) && ok;
  ok = ok && step(std::rename(temp.c_str(), target.c_str()) == 0);
  if (!ok)
  {
    unlink(temp.c_str());
    return fail(failure);
  }
  if (sync == FileSync::kNow) SyncFolderOf(target);
  return true;
}

bool Ardelon4SyncFileSystem(const std::string& path, int* error)
{
  if (error) *error = 0;
  const int fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
  {
    if (error) *error = errno;
    return false;
  }
  const bool ok = syncfs(fd) == 0;
  const int why = errno;
  close(fd);
  if (!ok && error) *error = why != 0 ? why : EIO;
  return ok;
}

std::string FileWriteProblem(int error)
{
  switch (error)
  {
  case ENOSPC:
  case EDQUOT:
    return "the disk is full";
  case EROFS:
    return "the disk is read-only";
  case EACCES:
  case EPERM:
    return "there is no permission to write in its folder";
  case ENOENT:
    return "its folder does not exist";
  case ENOTDIR:
    return "a file stands where its path needs a folder";
  case EISDIR:
    return "a folder of that name is in the way";
  case ENAMETOOLONG:
    return "the name is too long";
  case ELOOP:
    return "its path holds a loop of links";
  default:
    return error != 0 ? std::strerror(error) : "it could not be written";
  }
}
