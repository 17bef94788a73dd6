// The run-time choice between the lane kernels.
#include "instrument/dsp/VoiceLanes.h"

#include "instrument/dsp/LevelGain.h"

#include <algorithm>
#include <type_traits>

namespace voicelanes
{
namespace
{
// Lanes from..to-1 (to at most kLanes) of each row of a per-lane array (any number of leading dimensions).
template <class Rows> void ClearRows(Rows& rows, int from, int to = kLanes)
{
  using Element = std::remove_all_extents_t<Rows>;
  // Every leading dimension is flattened into one run of rows, which is why the lanes must be the
  // innermost dimension: cell, [6][7][16], counts as 42 rows, frameStart, [2][6][16], as 12
  // whatever its element size, and invRate as 1.
  constexpr int kRows = static_cast<int>(sizeof(Rows) / (sizeof(Element) * kLanes));
  auto* row = reinterpret_cast<Element(*)[kLanes]>(&rows);
  for (int r = 0; r < kRows; ++r)
    for (int l = from; l < to; ++l) row[r][l] = Element{};
}
} // namespace

void LaneBlock::ClearLanes(int from)
{
  // A full group (from = 16) has no idle lanes to zero.
  if (from >= kLanes) return;
  ClearRows(inc, from);
  ClearRows(ratio, from);
  ClearRows(invRate, from);
  ClearRows(lfoSine, from);
  ClearRows(poleGain, from);
  ClearRows(filterSet.ladderFeedback, from);
  ClearRows(filterSet.mix, from);
  ClearRows(filterMem, from);
  ClearRows(filterVel, from);
  ClearRows(boxcarSum, from);
  ClearRows(boxcarLength, from);
  ClearRows(filterSet.onePoleFeedback, from);
  ClearRows(filterSet.onePoleDivisor, from);
  ClearRows(filterSet.damping, from);
  ClearRows(filterSet.resonance, from);
  ClearRows(bypassable, from);
  ClearRows(filterSet.openAmount, from);
  ClearRows(filterSet.srcMaster, from);
  ClearRows(filterSet.followOwn, from);
  ClearRows(filterSet.followSpeed, from);
  ClearRows(openingDb, from);
  ClearRows(openingGain, from);
  ClearRows(lfoCos, from);
  ClearRows(cell, from);
  ClearRows(ampWeight, from);
  ClearRows(posDyn, from);
  ClearRows(posDeg, from);
  ClearRows(sineLevel, from);
  ClearRows(cosSigned, from);
  ClearRows(cosLevel, from);
  ClearRows(cosPhase, from);
  ClearRows(cosTerm, from);
  ClearRows(multiply, from);
  ClearRows(kls, from);
  ClearRows(level, from);
  ClearRows(frameStart, from);
  ClearRows(frameMix, from);
  ClearRows(blendKind, from);
  ClearRows(blendWeight, from);
  ClearRows(ab, from);
  ClearRows(abc, from);
  ClearRows(phase, from);
  ClearRows(frame, from);
  ClearRows(prevL, from);
  ClearRows(prevR, from);
  ClearRows(filterInL, from);
  ClearRows(filterInR, from);
  ClearRows(envValue, from);
}

// Treats the settings as a plain table of rows, so a field added to FilterSettings is copied
// without a change here, provided it is made of rows of kLanes doubles. The other lanes of
// filterAt keep what they hold.
void LaneBlock::HoldFilterLane(int lane)
{
  static_assert(sizeof(FilterSettings) % sizeof(double[kLanes]) == 0, "the settings are rows of lanes alone");
  // Eight single rows and two of six oscillators give 20; each row is 128 bytes, so the 64-byte
  // alignment puts no padding between them.
  constexpr int kRows = static_cast<int>(sizeof(FilterSettings) / sizeof(double[kLanes]));
  const auto* from = reinterpret_cast<const double(*)[kLanes]>(&filterSet);
  // frames must already be the chunk's length, since the samples of filterAt from there on are not
  // filled.
  for (int n = 0; n < frames; ++n)
  {
    auto* to = reinterpret_cast<double(*)[kLanes]>(&filterAt[n]);
    for (int r = 0; r < kRows; ++r) to[r][lane] = from[r][lane];
  }
}

void LaneBlock::ClearLaneState(int from)
{
  // With 5 live lanes this clears 5 to 7; with 8 or 16 the last register is full and nothing is
  // left to clear.
  const int to = std::min(LanesRun(from), kLanes);
  if (from >= to) return;
  // Only moving state is reset: inputs such as inc and level stay as they are, so these lanes rely
  // on an earlier ClearLanes for their zeros.
  ClearRows(phase, from, to);
  ClearRows(frame, from, to);
  ClearRows(prevL, from, to);
  ClearRows(prevR, from, to);
  ClearRows(lfoSine, from, to);
  ClearRows(lfoCos, from, to);
  ClearRows(filterInL, from, to);
  ClearRows(filterInR, from, to);
  ClearRows(filterMem, from, to);
  ClearRows(filterVel, from, to);
  ClearRows(boxcarSum, from, to);
  ClearRows(boxcarLength, from, to);
  ClearRows(openingDb, from, to);
  ClearRows(openingGain, from, to);
}

LaneSet BestLaneSet()
{
  // All three extensions must be present; a processor that lacks one of them falls back to AVX2 or
  // SSE2.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
    return LaneSet::kAvx512;
  return __builtin_cpu_supports("avx2") ? LaneSet::kAvx2 : LaneSet::kSse2;
}

LaneSet LaneSetFor(LaneSet best, int live)
{
  // Up to 4 voices fit one AVX2 register, so 4 take AVX2 and 5 take AVX-512; a lesser best set is
  // returned whatever the group's size.
  return best == LaneSet::kAvx512 && live <= LaneWidth(LaneSet::kAvx2) ? LaneSet::kAvx2 : best;
}

void RenderLanes(LaneSet set, LaneBlock& block)
{
  // The processor is not checked again here, so the set must be one it supports, or the kernel
  // stops on an illegal instruction.
  if (set == LaneSet::kAvx512)
    RenderLanesAvx512(block);
  else if (set == LaneSet::kAvx2)
    RenderLanesAvx2(block);
  else if (set == LaneSet::kSse2)
    RenderLanesSse2(block);
}

int LaneWidth(LaneSet set)
{
  // The register's bits divided by the 64 of a double: 512 / 64 = 8.
  return set == LaneSet::kAvx512 ? 8 : set == LaneSet::kAvx2 ? 4 : set == LaneSet::kSse2 ? 2 : 1;
}

int AdvanceEnvelopes(LaneSet set, LaneBlock& block, int q, int lane, int from)
{
  if (set == LaneSet::kAvx512) return AdvanceEnvelopesAvx512(block, q, lane, from);
  if (set == LaneSet::kAvx2) return AdvanceEnvelopesAvx2(block, q, lane, from);
  if (set == LaneSet::kSse2) return AdvanceEnvelopesSse2(block, q, lane, from);
  // No sample was advanced, so a caller looping towards frames has to move the envelopes itself.
  return from;
}

void LevelGains(LaneSet set, const double* levelDb, double* gains, int count)
{
  if (set == LaneSet::kAvx512)
    LevelGainsAvx512(levelDb, gains, count);
  else if (set == LaneSet::kAvx2)
    LevelGainsAvx2(levelDb, gains, count);
  else if (set == LaneSet::kSse2)
    LevelGainsSse2(levelDb, gains, count);
  else
    for (int i = 0; i < count; ++i) gains[i] = LevelGain(levelDb[i]);
}
} // namespace voicelanes
