// Temporary files a writer claims beside the file it makes, and the removal of those their writers abandoned.
//
// A writer (a table build, an ephemeris download, a preset save) writes a whole file under a temporary name of its
// own and then renames it into place in one step, so a reader never sees a half-written file. The temporary name is
// "<file>.<pid>-<serial><tail>": the writer's process number and a serial of this process, created exclusively,
// so that two writers of one file (two threads, two instances, two sandboxed hosts with their own process
// numbers) never write into, remove or install each other's file. A writer killed mid-way (a crash, a closed
// terminal, the session ended) leaves its temporary file behind; the next writer in that folder removes it once it
// is plainly abandoned (IsAbandonedTemporary). Any thread; no state but the serial.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace spacetables
{

// The temporary names of one kind of file: "<name><ending>.<pid>-<serial><tail>", e.g. "x.spc.412-3.tmp", or with
// another mark before the writer's number: a save's short hidden name ".save-412-3.tmp" has none of the name of the
// file it makes (ending ".save", mark '-').
struct TemporaryNameForm
{
  std::string_view ending; // how the name of the file being made ends: ".spc"
  std::string_view tail;   // ".tmp"
  bool bareWriterToo;      // also "<name><ending>.<pid><tail>", the form before the serial
  char beforeWriter = '.'; // what comes between the ending and the writer's number
};

// A writer keeps its temporary file growing; one untouched this long is no longer written. The wait also spares
// the file of a writer whose process this one cannot see (a sandboxed host with its own process numbers).
constexpr time_t kAbandonedAfterSeconds = 600;
// No writer leaves its file untouched for a day: a file this old is removed even when a process of its number
// runs (another process reusing the number, or one of a sandboxed host that happens to share it).
constexpr time_t kAbandonedWhateverTheWriterAfterSeconds = 24 * 3600;

// The writer's process number in `name` when it is a temporary name of `form`, else 0.
long long TemporaryWriter(std::string_view name, const TemporaryNameForm& form);

// True when `name` is a temporary name of `form` whose file, `age` seconds untouched, no writer will finish: its
// process is gone and it has been untouched for kAbandonedAfterSeconds, or it has been untouched for a day. A
// file of this process, of a running process or of another user's is kept for that day.
bool IsAbandonedTemporary(std::string_view name, const TemporaryNameForm& form, time_t age);

// Removes the abandoned temporary files of `form` in the folder of the file `path` (regular files only; nothing
// else is touched).
void RemoveAbandonedTemporariesBeside(const std::string& path, const TemporaryNameForm& form);

// Creates an empty file "<target>.<pid>-<serial><tail>" of this writer's own and returns its name; empty when none
// could be made, with errno telling why.
std::string ClaimTemporaryFile(const std::string& target, std::string_view tail);

} // namespace spacetables
