// SpaceTable: one immutable single-cycle space table with guard samples, shared as a pointer to const.
//
// A table is built once by its maker (the .spc reader or an average of tables) and never changed after it is
// handed out. Any thread may read a finished table without a lock; only its reference count is atomic. The
// audio thread reads it through a raw pointer whose lifetime the registry's retired list guarantees.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

constexpr int kSpaceFrameSamples = 256; // samples per frame
constexpr int kSpaceMaxFrames = 4096;
constexpr int kSpaceGuardSamples = 3;
// Tables up to this many frames (an averaged table has one) keep their arrays' cubic segments, 64 KB per array at
// most. The engine reads a longer table's samples: there the segments' four-fold size costs more in cache misses
// than the arithmetic they save (a table of 64 frames reads faster from its samples).
constexpr int kSpaceSegmentMaxFrames = 8;

// One segment of an array's interpolating cubic: segment m runs from element m + 1 (t = 0) to element m + 2 and
// is worked out once from elements m .. m + 3 (KIT_CatmullRomSegment), so that a vector read of a position loads
// one aligned record instead of four samples and the arithmetic that turns them into the cubic.
struct alignas(32) SpaceSegment
{
  double a, b, c, d;
};

// The segments of two arrays at one position side by side (64 bytes, one cache line): for readers that always take
// both arrays at one position, one record per position instead of two.
struct alignas(64) SpaceSegmentPair
{
  SpaceSegment first, second;
};

// The arrays of a table, in the order of SpaceTable::segments.
enum SpaceArray
{
  kSpaceData = 0,
  kSpaceExtraA,
  kSpaceExtraB,
  kSpaceExtraC,
  kSpaceExtraD,
  kSpaceExtraE,
  kSpaceArrayCount
};

// The arrays whose segments are also kept in pairs: data beside extraB (read together at each side's position),
// and extraA beside extraC (read together at the sides' mean position).
enum SpacePair
{
  kSpacePairSides = 0,
  kSpacePairMean,
  kSpacePairCount
};
constexpr SpaceArray kSpacePairArrays[kSpacePairCount][2] = {{kSpaceData, kSpaceExtraB}, {kSpaceExtraA, kSpaceExtraC}};

struct SpaceTable
{
  // Each array is empty or N + 3 doubles, N = frames x 256: element m (1..N) is sample m, and elements 0,
  // N + 1 and N + 2 repeat samples N, 1 and 2 so that a four-point interpolator never wraps.
  std::vector<double> data;
  std::vector<double> extraB;
  std::vector<double> extraC;
  std::vector<double> extraD;
  std::vector<double> extraE;
  std::vector<double> extraA;
  int32_t frames = 0; // 256-sample frames, 1..4096 in a loaded table
  // A value in the curve's own units is the stored sample times the scale of its array.
  double scale = 1.0;      // of data
  double scaleB = 1.0;     // of extraB
  double scaleA = 1.0;     // of extraA
  double scaleC = 1.0;     // of extraC
  double scaleD = 1.0;     // of extraD
  double scaleE = 1.0;     // of extraE
  double periodDays = 0.0; // the wave's period in days
  double maxDev = 0.0;
  double avgDev = 0.0;
  double vel = 0.0;
  double elli = 0.0;
  SpaceTableKey key;
  // Header values carried from the file without interpretation.
  int32_t carriedInt = 0;
  std::array<uint8_t, 16> carriedBlock{};
  double carriedValue = 0.0;
  // Derived from the arrays by FinishSpaceTable: N segments per array (segment m between elements m + 1 and
  // m + 2), or none where the array is empty, the table is longer than kSpaceSegmentMaxFrames or a sample is
  // one the segments could not reproduce the reads of (see SpaceTable.cpp).
  std::array<std::vector<SpaceSegment>, kSpaceArrayCount> segments;
  // Copies of the segments of the arrays read in pairs (kSpacePairArrays), interleaved: made where both arrays of
  // a pair keep their segments, else empty. Derived only, never stored.
  std::array<std::vector<SpaceSegmentPair>, kSpacePairCount> segmentPairs;

  int SampleCount() const { return frames * kSpaceFrameSamples; }
};

using SharedSpaceTable = std::shared_ptr<const SpaceTable>;

// Writes the guard samples of data and of every non-empty optional array. Arrays whose size does not match
// frames are left alone.
void FillSpaceGuards(SpaceTable& table);

// The guard samples, then the segments: what a table's maker does last, before it hands the table out. A
// table whose arrays change afterwards must be finished again.
void FinishSpaceTable(SpaceTable& table);

} // namespace spacetables
