// Replacing a file whole: the new bytes go to a temporary file in the same folder, which is renamed over the old.
//
// A save that fails part-way (disk full, folder gone, bad path) therefore never leaves a truncated preset behind:
// the old file stays as it was and the caller hears false. Main thread; any number of files at once.
#pragma once

#include <string>
#include <string_view>

// True when bytes are on disk under path. When path is a symbolic link the file it points to is replaced and the
// link stays. A file that existed keeps its permission bits; a new one gets the usual permissions of a new file
// (0666 less the process umask). The folder is synced after the rename, so the new name survives a power cut.
// A temporary file left by a failure is removed, and one a save killed part-way left in the folder is removed by
// the next save there, once its writer is plainly gone (ClaimedTemporaries.h). On failure error (when given) receives
// the errno of the step that failed, so the user can be told why (EINVAL for a path that names no file).
//
// kLater leaves the file and its folder to the system's own write-back: a writer of many files (an import of
// thousands of presets) syncs once with Ardelon4SyncFileSystem before it relies on them, instead of waiting for the
// disk twice per file.
enum class FileSync
{
  kNow,
  kLater,
};
bool Ardelon4ReplaceFile(const char* path, std::string_view bytes, int* error = nullptr,
                         FileSync sync = FileSync::kNow);

// Puts everything written on the file system that holds path (a file or a folder) on the disk. False (with the
// errno in error, when given) when the file system reports that some of it could not be written.
bool Ardelon4SyncFileSystem(const std::string& path, int* error = nullptr);

// Why a file could not be written, in words for the user ("the disk is full"), from an errno value.
std::string FileWriteProblem(int error);
