// Keeping the Earth part of the wave bank from growing without bound.
#pragma once

#include <cstdint>

namespace spacetables
{

constexpr int kEarthCacheMaxFiles = 24;
constexpr int64_t kEarthCacheMaxBytes = 6'442'450'944; // 6 GiB

// With more than 24 Earth .spc files or more than 6 GiB of them, deletes the oldest (by modification time)
// until 24 files or fewer and at most 6 GiB are left, never the file at `keepPath` (may be null). Cosmic files
// are never touched. Only a deletion that succeeded counts. Nothing without a wave bank.
void PruneEarthWaveCache(const char* keepPath);

} // namespace spacetables
