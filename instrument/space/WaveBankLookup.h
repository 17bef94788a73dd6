// Finding a key's .spc file in the wave bank, trying the four naming schemes in order.
#pragma once

#include <cstddef>

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

constexpr size_t kWavePathSize = 1280; // the path buffer callers give WaveFindCacheFile

// True when a regular file of `key` with variant `tune` exists; its full path is then in buffer. Tries the
// flat name, the pair folder, the legacy folders and the old long name, in that order. There is no fallback
// between variants. Keys whose modulator is a kind skip the flat name, which cannot express a kind. A path
// that does not fit in `size` is skipped, never tried cut. No wave bank gives false without opening anything.
bool WaveFindCacheFile(const SpaceTableKey& key, bool tune, char* buffer, size_t size);

// WaveFindCacheFile with a buffer of its own.
bool WaveCacheExists(const SpaceTableKey& key, bool tune);

// The path a new table of the key is written to, optionally creating its folders (mode 0755, errors ignored): the flat
// name, or the pair folder for a key whose modulator is a kind. False for no buffer, no wave bank or a path that does
// not fit.
bool WaveCachePathForKey(const SpaceTableKey& key, bool tune, char* buffer, size_t size, bool makeFolders);

} // namespace spacetables
