// Reading .spc space-table files: the whole table, or only the key and period from the header.
//
// A .spc file is little-endian: a 216-byte header (magic, version 15, key fields, frame count, scales and
// figures, flags of the optional arrays) followed by frames x 256 doubles of the main curve and, when
// flagged, the same number of doubles for extraA, extraB, extraC and then extraD and extraE. Trailing bytes
// are ignored. The readers take no lock and touch no shared state; any thread may call them.
#pragma once

#include "instrument/space/SpaceTable.h"

namespace spacetables
{

constexpr uint32_t kSpaceFileMagic = 0x53504331;
constexpr int32_t kSpaceFileVersion = 15;
constexpr int kSpaceFileHeaderSize = 216;

// Reads a whole table, or null for a missing, truncated, foreign, wrong-version or non-finite file. Only
// requested.curve is used: it becomes the table's curve, and extraD and extraE are read only for curve 1
// (Latitude). The header's key fields are taken as they are, not compared with `requested`.
SharedSpaceTable ReadSpaceFile(const char* path, const SpaceTableKey& requested);

// Header only: on success writes the key (curve 0) and the period in days and returns true; on failure writes
// nothing. The frame count is not tested; the period must be finite and above 0.
bool SpaceReadCacheKey(const char* path, SpaceTableKey* key, double* periodDays);
bool SpaceReadCacheMeta(const char* path, SpaceTableKey* key, double* periodDays);

// What the wave-library catalogue shows of a file: the header key (curve 0) and its figures.
struct SpaceHeaderInfo
{
  SpaceTableKey key;
  int32_t frames = 0; // as stored; not range-tested here
  double periodDays = 0.0;
  double maxDev = 0.0;
  double avgDev = 0.0;
  double vel = 0.0;
  double elli = 0.0;
};

// Header only, with the same tests as SpaceReadCacheKey; figures that are not finite fail too, since they
// reach the editor's text. Nothing is written on failure.
bool SpaceReadHeaderInfo(const char* path, SpaceHeaderInfo& info);

} // namespace spacetables
