// The downloader program, started without a shell and waited for.
#include "instrument/space/WaveDownloader.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs curl as a child process and reports its result from the exit status. Available only
// searches the PATH folders; Fetch does not call it, and simply fails when the program cannot be
// started. Fetch blocks its caller until the child ends.
extern char** environ;

namespace spacetables
{

namespace
{
constexpr const char* kDownloaderProgram = "curl";

// True when an executable of that name is in one of the PATH folders.
bool OnPath(const char* program)
{
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string folders(path);
  size_t start = 0;
  // The bound includes the end of the string so that an empty last element is tried too: for
  // "/usr/bin:" the second pass starts at 9, the length, and tests the current folder.
  while (start <= folders.size())
  {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}
} // namespace

bool ProgramDownloader::Available()
{
  return OnPath(kDownloaderProgram);
}

bool ProgramDownloader::Fetch(const std::string& address, const std::string& target)
{
  std::vector<std::string> args = {kDownloaderProgram, "-f", "-s", "-S", "-L", "-o", target, address};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn has
  // returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, kDownloaderProgram, nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // A signal can interrupt the wait while the child still runs; only then is it repeated.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return false;
  // A child ended by a signal has no exit status and counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

WaveDownloader& DefaultWaveDownloader()
{
  static ProgramDownloader sDownloader;
  return sDownloader;
}

} // namespace spacetables
