// Writing a space table as a .spc file, in the layout SpaceFile.h reads.
#pragma once

#include <string>

#include "instrument/space/SpaceTable.h"

namespace spacetables
{

// Writes `table` (frames 1..4096, every present array frames x 256 + 3 long, guards not stored) to `path`,
// replacing what is there, and flushes it to the disk. extraD and extraE are written only together. False with
// a short text in `error` when the table does not fit the format or the file cannot be written; the file may
// then be left half written, so callers write to a temporary name and rename. Any thread; no shared state.
bool WriteSpaceFile(const char* path, const SpaceTable& table, std::string& error);

} // namespace spacetables
