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

  int SampleCount() const { return frames * kSpaceFrameSamples; }
};

using SharedSpaceTable = std::shared_ptr<const SpaceTable>;

// Writes the guard samples of data and of every non-empty optional array. Arrays whose size does not match
// frames are left alone.
void FillSpaceGuards(SpaceTable& table);

} // namespace spacetables
