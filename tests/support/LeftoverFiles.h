// What a test of leftover files needs: a process that is gone, and a file that has been untouched for a while.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

// The number of a process that has ended and been reaped: no process of it runs (until the number is reused).
inline int GoneProcess()
{
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return pid;
}

// Sets a file's modification time `seconds` into the past.
inline void AgeFile(const std::string& path, long long seconds)
{
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

} // namespace testsupport
