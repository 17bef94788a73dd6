// Building a space table into the wave bank: the registry's builder and the command-line tool's.
//
// A build makes the table of its key (SpaceTableMaker.h), writes it under a temporary name beside its place in
// the wave bank, reads that file back with the reader every other part uses, and only then renames it into
// place. A half-written file, or one the reader would refuse, is therefore never under a name the lookup, the
// registry or the catalogue read; a process killed mid-build leaves at most a temporary file
// ("....spc.<pid>-<n>.tmp", ClaimedTemporaries.h) that none of them matches, and the next build in that folder
// removes it once it is abandoned. Two builds of one key each write a temporary file of their own and both rename
// an equal table into place; the later rename wins, and a reader never sees anything but a
// whole file. Any thread; one build per key at a time within a process is the registry's job.
#pragma once

#include <string>

#include "instrument/space/SpaceTable.h"
#include "instrument/space/ephemeris/SpaceTableMaker.h"

namespace spacetables
{

// Makes, writes and reads back the table of `key`; returns the table as read (its curve that of `key`), or null
// with the reason. Progress runs from 0 to 1. A readable file of the key that is already there (made meanwhile by
// another process, or for another curve of the same table) is returned instead, unless `replace` is set.
// Where the table was made but could not be kept in the wave bank, null is returned with the reason and, when
// `unstored` is given, the made table (all its arrays, whatever the curve) is put there.
SharedSpaceTable BuildSpaceTableFile(const SpaceTableKey& key, const SpaceMakeProgress& progress, std::string& error,
                                     bool replace = false, SharedSpaceTable* unstored = nullptr);

// Installs BuildSpaceTableFile as the process-wide registry's builder, playing a table it could not keep. Called once
// where the instrument or the tool starts; calling it again changes nothing.
void InstallEphemerisBuilder();

} // namespace spacetables
