// The lane kernel's body, written once over a vector type and compiled once per instruction set.
#pragma once

// Included only by the per-set translation units, each with its own Ops (a vector of kWidth doubles and the
// operations the kernel needs). Everything here has internal linkage, so the two compilations never meet at
// link time. The arithmetic follows the voice's single render step by step; see VoiceLanes.h.

#include "instrument/dsp/CosineTable.h"
#include "instrument/dsp/OscillatorFormulas.h"
#include "instrument/dsp/VoiceLaneFilters.h"
#include "instrument/dsp/VoiceLanes.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "KIT/KIT_CubicSegment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace voicelanes
{
namespace
{
constexpr double kOutputScale = 0.7071067811865475; // the voice's -3 dB per channel

// Where a space table is read: each lane's sample position wrapped once into the table (a position further away
// reads sample 0) and split into its whole sample and fraction, and the same for the cross-fade's partner
// position when a lane fades. Every array read at one position shares the one split.
template <class Ops> struct SpacePoint
{
  typename Ops::V t, aheadT;
  alignas(32) int32_t at[Ops::kWidth];
  alignas(32) int32_t aheadAt[Ops::kWidth];
};

template <class Ops, int Shift = 0>
[[gnu::always_inline]] inline void SplitWrapped(typename Ops::V n, typename Ops::V y, int32_t* at, typename Ops::V& t)
{
  using V = typename Ops::V;
  const V zero = Ops::Zero();
  // Inside the table in every lane, as it nearly always is, the wrap's steps come to adding 0 (which makes a -0
  // +0): that alone, off the chain of dependent steps the reads wait on.
  if (Ops::Mask(Ops::And(Ops::Ge(y, zero), Ops::Lt(y, n))) == Ops::kAll)
    y = y + zero;
  else
  {
    y = y - Ops::And(Ops::Ge(y, n), n);
    y = y + Ops::And(Ops::Lt(y, zero), n);
    y = Ops::And(y, Ops::And(Ops::Ge(y, zero), Ops::Lt(y, n)));
  }
  Ops::template TruncTo<Shift>(at, y);
  t = y - Ops::TruncPositive(y); // y is +0 or above here
}

// The point at unwrapped phase positions at (cycles) from the cursor's frame; its whole samples times 2^Shift where
// the reads step over records of 2^Shift doubles.
template <class Ops, int Shift = 0>
[[gnu::always_inline]] inline SpacePoint<Ops> SpaceAt(const LaneBlock::SpaceTable& t, typename Ops::V frame,
                                                      bool fading, typename Ops::V at)
{
  using V = typename Ops::V;
  const V n = Ops::Set1(t.length);
  const V y0 = (at + frame) * Ops::Set1(256.0);
  SpacePoint<Ops> point;
  SplitWrapped<Ops, Shift>(n, y0, point.at, point.t);
  if (fading) SplitWrapped<Ops>(n, y0 - Ops::Set1(t.aheadShift), point.aheadAt, point.aheadT);
  return point;
}

// One array of the table at the split positions at, t: from the array's cubic segments where the table keeps
// them (one record per lane, the same columns the sample reads gather), else from its samples.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V SpaceCubic(const double* array, LaneBlock::SpaceTable::Segments segments,
                                                         const int32_t* at, typename Ops::V t)
{
  if (!segments) return Ops::CubicAt(array, at, t);
  typename Ops::V a, b, c, d;
  Ops::ColumnsByQuarters([&](int i) { return &segments[at[i]].a; }, a, b, c, d);
  return KIT_SegmentAt(a, b, c, d, t);
}

// A pair record is eight doubles: a point split for pair reads (SpaceAt<Ops, kPairShift>) holds each lane's whole
// sample times 8, the record's first double counted from the first record's.
constexpr int kPairShift = 3;
static_assert(sizeof(spacetables::SpaceSegmentPair) == sizeof(double) << kPairShift);

// Two arrays of the table at the split positions at (whole samples times 8: kPairShift), t, from their segments
// kept in pairs (one 64-byte record per lane holding both): first and second as SpaceCubic would read each. The
// offsets are read back from memory, one load each, as CubicAt's are. Where the set reads the eight doubles of a
// record in one go (PairColumns), that way, else as two rows of four.
template <class Ops>
[[gnu::always_inline]] inline void SpacePairCubic(LaneBlock::SpaceTable::SegmentPairs pairs, const int32_t* at,
                                                  typename Ops::V t, typename Ops::V& first, typename Ops::V& second)
{
  typename Ops::V a0, b0, c0, d0, a1, b1, c1, d1;
  const double* const records = &pairs->first.a;
  const volatile int32_t* const stored = at;
  const auto row = [&](int i) { return records + stored[i]; };
  if constexpr (requires { Ops::PairColumns(row, a0, b0, c0, d0, a1, b1, c1, d1); })
    Ops::PairColumns(row, a0, b0, c0, d0, a1, b1, c1, d1);
  else
  {
    Ops::ColumnsByQuarters(row, a0, b0, c0, d0);
    Ops::ColumnsByQuarters([&](int i) { return records + stored[i] + 4; }, a1, b1, c1, d1);
  }
  first = KIT_SegmentAt(a0, b0, c0, d0, t);
  second = KIT_SegmentAt(a1, b1, c1, d1, t);
}

// One array of the table at a point, with the cross-fade where fade is above 0.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V SpaceRead(const SpacePoint<Ops>& point, const double* array,
                                                        LaneBlock::SpaceTable::Segments segments, typename Ops::V fade,
                                                        bool fading)
{
  using V = typename Ops::V;
  const V v = SpaceCubic<Ops>(array, segments, point.at, point.t);
  if (!fading) return v;
  const V ahead = SpaceCubic<Ops>(array, segments, point.aheadAt, point.aheadT);
  return Ops::Select(Ops::Gt(fade, Ops::Zero()), v + fade * (ahead - v), v);
}

// Whether every lane gives its second frame no weight in the call, as at either end of the set. Then
// (1 - 0) x first + 0 x second is the first read itself, unless that is -0: the sets hold finite samples (their
// makers keep every sample finite), so 0 x second is a zero, and only its sign can tell, where the first read is -0.
inline bool SecondFrameUnweighted(const LaneBlock& b, int q, int lanes)
{
  const double* mix = b.frameMix[q];
  return std::all_of(mix, mix + lanes, [](double w) { return w == 0.0; });
}

// Whether oscillator q's cosine multiply is 0 in the first lanes lanes at every sample of the chunk.
inline bool Unmultiplied(const LaneBlock& b, int q, int lanes)
{
  for (int n = 0; n < (b.partsMove[q] ? b.frames : 1); ++n)
  {
    const double* multiply = b.MultiplyAt(n, q);
    if (!std::all_of(multiply, multiply + lanes, [](double k) { return k == 0.0; })) return false;
  }
  return true;
}

// A frame set at the wrapped phase fraction p (0 <= p < 1, or anything else, read as 0) between the lanes'
// two frames.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V FrameSetRead(const LaneBlock& b, bool secondUnweighted, int q, int at,
                                                           typename Ops::V p)
{
  using V = typename Ops::V;
  const V size = Ops::Set1(4096.0);
  V x = p * size;
  const V inside = Ops::And(Ops::Ge(x, Ops::Zero()), Ops::Lt(x, size));
  if (Ops::Mask(inside) != Ops::kAll) x = Ops::And(x, inside); // a mask of every lane changes nothing
  const V t = x - Ops::Trunc(x);
  // The sample's index in each frame, the frame's start added to the whole part as integers: one step from the
  // phase to the reads instead of three.
  alignas(32) int32_t firstAt[Ops::kWidth], secondAt[Ops::kWidth];
  Ops::TruncAddTo(firstAt, x, &b.frameStart[0][q][at]);
  const V first = Ops::CubicAt(b.frameSet[q], firstAt, t);
  if (secondUnweighted && Ops::Mask(Ops::Eq(first, Ops::Zero())) == 0) return first;
  const V w = Ops::Load(&b.frameMix[q][at]);
  Ops::TruncAddTo(secondAt, x, &b.frameStart[1][q][at]);
  const V second = Ops::CubicAt(b.frameSet[q], secondAt, t);
  return (Ops::Set1(1.0) - w) * first + w * second;
}

// Select(mask, high(), low()) with only the ways some lane takes worked out. The masks it is given follow from
// settings that hold for the call (or move only while a glide carries them across), so the branch costs next to
// nothing, and a lane's value is the one Select would give it.
template <class Ops, class Mask, class High, class Low>
[[gnu::always_inline]] inline typename Ops::V Choose(Mask mask, High high, Low low)
{
  const int m = Ops::Mask(mask);
  if (m == 0) return low();
  if (m == Ops::kAll) return high();
  return Ops::Select(mask, high(), low());
}

// One side's frame-set blend.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V FrameSetBlend(typename Ops::V kind, typename Ops::V weight,
                                                            typename Ops::V side, typename Ops::V table)
{
  const auto morph = [&] { return side + weight * (table - side); };
  const auto low = [&] { return (Ops::Set1(1.0) - weight) * side + weight * table; };
  const auto high = [&] { return table + weight * (table - side); };
  return Choose<Ops>(Ops::Eq(kind, Ops::Zero()), morph,
                     [&] { return Choose<Ops>(Ops::Eq(kind, Ops::Set1(1.0)), low, high); });
}

// A phase cell's shaping of its source in the cell's mode, as the single render's PhaseCellShape; x1 (and any
// mode it does not know) passes the source.
template <class Ops> [[gnu::always_inline]] inline typename Ops::V ShapeCell(uint8_t mode, typename Ops::V v)
{
  using V = typename Ops::V;
  if (mode == kPhaseScaleOne) return v;
  const V sign = Ops::And(Ops::Set1(-0.0), v);
  const V one = Ops::Set1(1.0);
  switch (mode)
  {
  case kPhaseScaleTenth:
    return Ops::Set1(0.1) * v;
  case kPhaseScaleTen:
    return Ops::Set1(10.0) * v;
  case kPhaseScaleSqrt:
    // The root of a magnitude has no sign bit: the source's goes on as it is.
    return Ops::Or(sign, Ops::Sqrt(Ops::Abs(v)));
  case kPhaseScaleInvSqrt:
    // Min(1, |v|) keeps a NaN, as the scalar min(|v|, 1) does.
    return Ops::Or(sign, one - Ops::Sqrt(one - Ops::Min(one, Ops::Abs(v))));
  default:
    return v;
  }
}

// An amplitude cell's factor for weight w (not 0), source x and the destination's running value v on one
// channel, as the single render's AmpCellFactor: mode AM, Pong, or Ring (any other).
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V AmpFactor(uint8_t mode, typename Ops::V w, typename Ops::V x,
                                                        typename Ops::V v)
{
  using V = typename Ops::V;
  const V zero = Ops::Zero(), one = Ops::Set1(1.0);
  const V up = Ops::Gt(w, zero);
  if (mode == kAmpCellAM)
  {
    const V ax = Ops::Abs(x);
    return Ops::Select(up, (one - w) + w * ax, (one + w) - w * (one - ax));
  }
  if (mode == kAmpCellPong)
  {
    // Only where the destination's and the source's signs agree (w > 0) or differ (w < 0 or NaN); else 1.
    const V vUp = Ops::Gt(v, zero), vDown = Ops::Lt(v, zero);
    const V xUp = Ops::Gt(x, zero), xDown = Ops::Lt(x, zero);
    const V falling = one - x, rising = x + one;
    const V keep = one - w, keepNeg = one + w, negW = Ops::Neg(w);
    const V agree = Ops::Select(Ops::And(vUp, xUp), falling * w + keep,
                                Ops::Select(Ops::And(vDown, xDown), rising * w + keep, one));
    const V differ = Ops::Select(Ops::And(vUp, xDown), rising * negW + keepNeg,
                                 Ops::Select(Ops::And(vDown, xUp), falling * negW + keepNeg, one));
    return Ops::Select(up, agree, differ);
  }
  return (one - Ops::Abs(w)) + w * x;
}

// The phase step from phase by inc: past a cycle it wraps (wrapped marks the lanes that did); a non-finite or
// negative phase restarts at 0.
template <class Ops>
[[gnu::always_inline]] inline typename Ops::V StepPhase(typename Ops::V phase, typename Ops::V inc,
                                                        typename Ops::V& wrapped)
{
  using V = typename Ops::V;
  const V zero = Ops::Zero(), one = Ops::Set1(1.0);
  V p = phase + inc;
  const auto past = Ops::Ge(p, one);
  wrapped = past;
  p = p - Ops::And(past, one);
  if (Ops::Mask(Ops::Ge(p, one)) != 0) [[unlikely]] // more than a cycle in one step
  {
    alignas(64) double lanes[Ops::kWidth];
    Ops::Store(lanes, p);
    for (double& x : lanes)
      if (x >= 1.0) x -= std::floor(x);
    p = Ops::Load(lanes);
  }
  return Ops::And(p, Ops::And(Ops::Ge(p, zero), Ops::Lt(p, one)));
}

// The open filter keeps the call's last two inputs, from which its memories are set at the end of the call.
template <class Ops>
[[gnu::always_inline]] inline void KeepFilterInputs(LaneBlock& b, int q, int at, typename Ops::V inL,
                                                    typename Ops::V inR)
{
  Ops::Store(&b.filterInL[0][q][at], Ops::Load(&b.filterInL[1][q][at]));
  Ops::Store(&b.filterInR[0][q][at], Ops::Load(&b.filterInR[1][q][at]));
  Ops::Store(&b.filterInL[1][q][at], inL);
  Ops::Store(&b.filterInR[1][q][at], inR);
}

// The open filter's stage on an oscillator's outputs: it keeps the inputs (keep: this sample's is one of the last
// two) and soft-limits the lanes beyond full scale.
template <class Ops>
[[gnu::always_inline]] inline void LimitOutputs(LaneBlock& b, int q, int at, bool keep, typename Ops::V& outL,
                                                typename Ops::V& outR)
{
  using V = typename Ops::V;
  const V one = Ops::Set1(1.0);
  if (keep) KeepFilterInputs<Ops>(b, q, at, outL, outR);
  const auto over = Ops::Or(Ops::Gt(Ops::Abs(outL), one), Ops::Gt(Ops::Abs(outR), one));
  if (Ops::Mask(over) != 0)
  {
    outL = SoftLimit<Ops>(outL);
    outR = SoftLimit<Ops>(outR);
  }
}

// How a phase-matrix cell in use adds into its row, as it holds for the chunk (cellUse and cellMode are taken over
// all its samples).
enum CellWay : uint8_t
{
  kCellLfo,    // an LFO column (only where the chunk moves): bends the frequency and pushes the sides apart
  kCellPlain,  // an oscillator's outputs as they are, in every lane
  kCellShaped, // the voice sum, shaped cells, cells some lanes leave at 0
};
struct RowCell
{
  uint8_t column, mode;
  CellWay way;
  bool all; // in use in every lane
};

// Each heard row's cells in use, in column order: the sample loops walk these instead of asking every column at
// every sample. An unheard oscillator reads no row.
inline void ListRowCells(const LaneBlock& b, bool moving, RowCell (&rowCells)[kOscs][kCells], int (&rowCount)[kOscs])
{
  for (int q = 0; q < kOscs; ++q)
  {
    rowCount[q] = 0;
    if (b.kind[q] != kOscHeard || !b.phaseRow[q]) continue;
    for (int c = 0; c < kCells; ++c)
    {
      const LaneBlock::CellUse use = b.cellUse[q][c];
      if (use == LaneBlock::kCellNone) continue;
      const uint8_t mode = b.cellMode[q][c];
      const CellWay way = moving && c < kOscs && b.lfoColumn[c]                               ? kCellLfo
                          : c < kOscs && use == LaneBlock::kCellAll && mode == kPhaseScaleOne ? kCellPlain
                                                                                              : kCellShaped;
      rowCells[q][rowCount[q]++] = {static_cast<uint8_t>(c), mode, way, use == LaneBlock::kCellAll};
    }
  }
}

// Lanes' voice sums added into an output channel's sample n (null: no channel), lane after lane.
inline void AddLanes(double* out, int n, const double* sums, int count)
{
  if (!out) return;
  double v = out[n];
  for (int i = 0; i < count; ++i) v += sums[i];
  out[n] = v;
}

// The voice sum of the first Vecs vectors of lanes at sample n in oscillator order, lane by lane into sumsL, sumsR.
template <class Ops, int Vecs>
[[gnu::always_inline]] inline void VoiceSums(const LaneBlock& b, const typename Ops::V (&prevL)[kOscs][Vecs],
                                             const typename Ops::V (&prevR)[kOscs][Vecs], int n, double* sumsL,
                                             double* sumsR)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const auto& levels = b.LevelsAt(n);
  for (int j = 0; j < Vecs; ++j)
  {
    V sumL = Ops::Zero(), sumR = Ops::Zero();
    for (int q = 0; q < kOscs; ++q)
    {
      if (!b.inSum[q]) continue;
      const V level = Ops::Load(&levels[q][j * W]);
      sumL = sumL + prevL[q][j] * level;
      sumR = sumR + prevR[q][j] * level;
    }
    Ops::Store(sumsL + j * W, sumL);
    Ops::Store(sumsR + j * W, sumR);
  }
}

// The voice sums at sample n (VoiceSums), then into the output voice after voice, the first live lanes.
template <class Ops, int Vecs>
[[gnu::always_inline]] inline void AddVoiceSums(const LaneBlock& b, const typename Ops::V (&prevL)[kOscs][Vecs],
                                                const typename Ops::V (&prevR)[kOscs][Vecs], double* outL, double* outR,
                                                int n, int live)
{
  alignas(64) double sumsL[Vecs * Ops::kWidth], sumsR[Vecs * Ops::kWidth];
  VoiceSums<Ops, Vecs>(b, prevL, prevR, n, sumsL, sumsR);
  AddLanes(outL, n, sumsL, live);
  AddLanes(outR, n, sumsR, live);
}

// f(std::integral_constant<int, i>) for i = 0 .. Count - 1, unrolled: an array indexed by i stays in registers.
template <int Count, class F> [[gnu::always_inline]] inline void Unrolled(F&& f)
{
  [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline))
  {
    (f(std::integral_constant<int, I>{}), ...);
  }
  (std::make_integer_sequence<int, Count>{});
}

// The plain chain, the usual shape of a cross-modulating sound: no LFO, no pitch envelope moving, and every
// oscillator that is on has no table (space or frame set), no cosine side heard, no filter but the open one and
// no amplitude row, and phase-matrix cells that each add an oscillator's output unshaped in every lane or in none.
// Its flags are settled before the sample loop and its oscillators and cells unrolled, so the chain's state
// stays in registers; and as the lanes meet only in the output, one vector of lanes runs through the whole
// chunk at a time, which adds the lanes into each output sample in the same order as the general loop.
struct PlainChain
{
  OscKind kind[kOscs];
  uint8_t columns[kOscs]; // bit c: the row adds oscillator c's output
  bool full;              // every oscillator heard, every row adding all six
};

// Whether the block's chain is plain, and its plan when it is.
inline bool PlainChainOf(const LaneBlock& b, PlainChain& chain)
{
  chain.full = true;
  for (int q = 0; q < kOscs; ++q)
  {
    chain.kind[q] = b.kind[q];
    chain.columns[q] = 0;
    if (b.kind[q] == kOscOff)
    {
      chain.full = false;
      continue;
    }
    if (b.space[q]) return false; // its frame moves on even while it is unheard
    if (b.kind[q] != kOscHeard)
    {
      chain.full = false;
      continue;
    }
    if (b.frameSet[q] || b.cosRead[q] || !(b.cosQuiet[q] || b.cosAsIs[q]) || b.laneFilter[q] || b.ampRow[q])
      return false;
    if (!b.phaseRow[q])
    {
      chain.full = false;
      continue;
    }
    for (int c = 0; c < kCells; ++c)
    {
      if (b.cellUse[q][c] == LaneBlock::kCellNone) continue;
      if (c == kOscs || b.cellUse[q][c] != LaneBlock::kCellAll || b.cellMode[q][c] != kPhaseScaleOne) return false;
      chain.columns[q] = static_cast<uint8_t>(chain.columns[q] | 1 << c);
    }
    chain.full = chain.full && chain.columns[q] == (1 << kOscs) - 1;
  }
  return true;
}

// The cosine reads of several vectors of lanes at once, each in place of its phase: where the set reads several
// vectors side by side (CosTabsScaled, given the phases scaled to table points, every lane within CosTab's fast
// path), that way, else one after another. Stored: where the set can, the reads take their offsets back from
// memory (for loops whose many reads crowd the shuffle units).
template <class Ops, int Vecs, bool Stored = false>
[[gnu::always_inline]] inline void CosTabs(const LaneBlock& b, typename Ops::V (&v)[Vecs])
{
  using V = typename Ops::V;
  if constexpr (requires(V(&x)[Vecs]) { Ops::template CosTabsScaled<Vecs>(b, x, v); })
  {
    V x[Vecs];
    int inside = Ops::kAll;
    for (int j = 0; j < Vecs; ++j)
    {
      x[j] = v[j] * static_cast<double>(tonwell_sinlut::kSize);
      inside &= Ops::Mask(Ops::Lt(Ops::Abs(x[j]), Ops::Set1(2147483647.0)));
    }
    if (inside == Ops::kAll) [[likely]]
    {
      if constexpr (Stored && requires { Ops::template CosTabsScaled<Vecs, true>(b, x, v); })
        Ops::template CosTabsScaled<Vecs, true>(b, x, v);
      else
        Ops::template CosTabsScaled<Vecs>(b, x, v);
      return;
    }
  }
  for (int j = 0; j < Vecs; ++j) v[j] = Ops::CosTab(b, v[j]);
}

// Whether every lane's phase of oscillator q and its increment at every sample of the chunk lie within one cycle
// (0 up to 1, or -0), so that each step is their sum less one cycle where it reaches a cycle, and stays within.
template <class Ops, int Vecs> inline bool PhaseStaysInCycle(const LaneBlock& b, int q)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V zero = Ops::Zero(), one = Ops::Set1(1.0);
  int inside = Ops::kAll;
  for (int j = 0; j < Vecs; ++j)
  {
    const V p = Ops::Load(&b.phase[q][j * W]);
    inside &= Ops::Mask(Ops::And(Ops::Ge(p, zero), Ops::Lt(p, one)));
  }
  // A glide of the ratio moves the increment from sample to sample.
  const int samples = b.incsMove ? b.frames : 1;
  for (int n = 0; n < samples; ++n)
    for (int j = 0; j < Vecs; ++j)
    {
      const V inc = Ops::Load(&b.IncAt(n)[q][j * W]);
      inside &= Ops::Mask(Ops::And(Ops::Ge(inc, zero), Ops::Lt(inc, one)));
    }
  return inside == Ops::kAll;
}

// Whether oscillator q's phase offset holds through the chunk's frames although its envelope moves: no lane has
// a modulation depth, and every envelope level is finite, so that depth x level is a zero at every sample. Its
// sign may change with the level's, which moves the offset by the sign of a zero at most; the position reads
// the same cosine either way.
template <class Ops, int Vecs> inline bool PhaseOffsetUnmoved(const LaneBlock& b, int q, int frames)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V zero = Ops::Zero(), huge = Ops::Set1(std::numeric_limits<double>::max());
  for (int j = 0; j < Vecs; ++j)
    if (Ops::Mask(Ops::Eq(Ops::Load(&b.posDyn[q][j * W]), zero)) != Ops::kAll) return false;
  int finite = Ops::kAll;
  for (int n = 0; n < frames; ++n)
    for (int j = 0; j < Vecs; ++j) finite &= Ops::Mask(Ops::Ge(huge, Ops::Abs(Ops::Load(&b.env[n][q][j * W]))));
  return finite == Ops::kAll;
}

// The plain chain through the chunk for the first Vecs vectors of lanes, of which the first live are added into
// the output. The operations are RenderVecs' for this shape, in its order. Everything it calls is inlined: a call
// would spill the vector registers, which the calling convention does not preserve.
template <class Ops, int Vecs, bool Full> [[gnu::flatten]] void RenderPlainVecs(LaneBlock& b, const PlainChain& chain)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V zero = Ops::Zero();
  const V scale = Ops::Set1(kOutputScale);
  const int live = b.lanes < Vecs * W ? b.lanes : Vecs * W;
  const int length = b.frames;

  // With the cosine side silent in every lane, its part is the signed level times 0, for the whole call.
  V phase[kOscs][Vecs], prevL[kOscs][Vecs], posHeld[kOscs][Vecs], gainHeld[kOscs][Vecs], cosPart[kOscs][Vecs];
  bool held[kOscs], limit[kOscs], cosZero[kOscs], offsetHeld[kOscs], phaseInCycle[kOscs];
  // Per vector, bit q: oscillator q's two sides differ somewhere in its last outputs. A row that reads no such
  // oscillator adds the same bits on both sides, so it is worked out once and both sides read the same sine. In
  // this chain the sides part only where a sine part is -0, which the cosine part's zero turns into +0 on one side.
  unsigned apart[Vecs] = {};
  // The right side's last outputs, held here only where they part from the left's (the bit of apart set): the
  // left's registers stand for both sides otherwise, so the chain's state is one side's.
  alignas(64) double right[kOscs][Vecs * W];
  const auto prevR = [&](int c, int j) { return apart[j] & 1u << c ? Ops::Load(&right[c][j * W]) : prevL[c][j]; };
  for (int q = 0; q < kOscs; ++q)
  {
    for (int j = 0; j < Vecs; ++j)
    {
      const int at = j * W;
      phase[q][j] = Ops::Load(&b.phase[q][at]);
      prevL[q][j] = Ops::Load(&b.prevL[q][at]);
      const V prevRight = Ops::Load(&b.prevR[q][at]);
      if (!Ops::SameBits(prevL[q][j], prevRight))
      {
        apart[j] |= 1u << q;
        Ops::Store(&right[q][at], prevRight);
      }
      const V env = Ops::Load(&b.envValue[q][at]);
      posHeld[q][j] = oscformula::PhaseOffset(Ops::Load(&b.posDyn[q][at]), env, Ops::Load(&b.posDeg[q][at]));
      gainHeld[q][j] = env * Ops::Load(&b.kls[q][at]) * scale;
      cosPart[q][j] = Ops::Load(&b.cosSigned[q][at]) * zero;
    }
    held[q] = b.envConst[q];
    limit[q] = b.limit[q];
    // Where the levels glide, the cosine part is each sample's signed level times 0, a zero at every one.
    cosZero[q] = true;
    for (int n = 0; n < (b.partsMove[q] ? length : 1); ++n)
      for (int j = 0; j < Vecs; ++j)
        cosZero[q] = cosZero[q] && Ops::Mask(Ops::Eq(Ops::Load(b.CosSignedAt(n, q) + j * W) * zero, zero)) == Ops::kAll;
    phaseInCycle[q] = PhaseStaysInCycle<Ops, Vecs>(b, q);
    // An offset that glides is worked out at each sample.
    offsetHeld[q] =
        !b.phaseMoves[q] && (held[q] || (b.kind[q] == kOscHeard && PhaseOffsetUnmoved<Ops, Vecs>(b, q, length)));
    if (!held[q] && offsetHeld[q])
      for (int j = 0; j < Vecs; ++j)
        posHeld[q][j] = oscformula::PhaseOffset(Ops::Load(&b.posDyn[q][j * W]), Ops::Load(&b.env[0][q][j * W]),
                                                Ops::Load(&b.posDeg[q][j * W]));
  }

  double* const outL = b.outL;
  double* const outR = b.outR;
  // Each sample's lane sums per side, added into the output lane after lane once the chunk is through: the
  // chain's loop keeps to the chain.
  alignas(64) double laneSums[2][kChunk][Vecs * W];
  for (int n = 0; n < length; ++n)
  {
    const auto& cells = b.CellsAt(n);
    const auto& incs = b.IncAt(n);
    Unrolled<kOscs>([&](auto down) __attribute__((always_inline)) {
      constexpr int q = kOscs - 1 - decltype(down)::value;
      const OscKind kind = Full ? kOscHeard : chain.kind[q];
      if (kind == kOscOff)
      {
        for (int j = 0; j < Vecs; ++j)
        {
          prevL[q][j] = zero;
          apart[j] &= ~(1u << q);
        }
        return;
      }
      const unsigned columns = Full ? (1u << kOscs) - 1 : chain.columns[q];
      // The vectors of lanes go through each step side by side: their chains do not meet, so one's reads are in
      // flight while the other's wait.
      bool alike[Vecs];
      V rowL[Vecs], rowR[Vecs];
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        const int at = j * W;
        alike[j] = (apart[j] & columns) == 0;
        // The row starts at its first cell's term rather than at 0 + that term: the two differ only in the sign
        // of a zero, which the cosine read below does not tell apart (a position of -0 reads as one of +0), and
        // the sides' comparison takes the zeros as equal. A row of no cells leaves the position as it is.
        rowL[j] = rowR[j] = zero;
        if (alike[j])
          Unrolled<kOscs>([&](auto column) __attribute__((always_inline)) {
            constexpr int c = decltype(column)::value;
            if (!Full && !(columns & 1u << c)) return;
            const V term = Ops::Load(&cells[q][c][at]) * prevL[c][j];
            rowL[j] = (Full ? c == 0 : (columns & ((1u << c) - 1)) == 0) ? term : rowL[j] + term;
          });
        else
          Unrolled<kOscs>([&](auto column) __attribute__((always_inline)) {
            constexpr int c = decltype(column)::value;
            if (!Full && !(columns & 1u << c)) return;
            const V r = Ops::Load(&cells[q][c][at]);
            const bool first = Full ? c == 0 : (columns & ((1u << c) - 1)) == 0;
            rowL[j] = first ? r * prevL[c][j] : rowL[j] + r * prevL[c][j];
            rowR[j] = first ? r * prevR(c, j) : rowR[j] + r * prevR(c, j);
          });
      });
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        const int at = j * W;
        // Where every lane's phase and increment are within a cycle, the step stays within it: past 1 it comes
        // back by exactly 1, and nothing else of the wrap is left to do.
        if (phaseInCycle[q])
        {
          const V one = Ops::Set1(1.0);
          const V p = phase[q][j] + Ops::Load(&incs[q][at]);
          phase[q][j] = p - Ops::And(Ops::Ge(p, one), one);
        }
        else
        {
          V wrapped;
          phase[q][j] = StepPhase<Ops>(phase[q][j], Ops::Load(&incs[q][at]), wrapped);
        }
      });
      if (kind == kOscSilent)
      {
        for (int j = 0; j < Vecs; ++j)
        {
          prevL[q][j] = zero;
          apart[j] &= ~(1u << q);
        }
        return;
      }

      // The gain and, where the sides part, the right side's position are made before the reads, which leaves
      // fewer values waiting across them.
      V gain[Vecs], posR[Vecs], sineL[Vecs];
      const bool rowless = !Full && columns == 0;
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        const int at = j * W;
        const V env = held[q] ? (offsetHeld[q] ? zero : Ops::Load(&b.envValue[q][at])) : Ops::Load(&b.env[n][q][at]);
        const V offset = offsetHeld[q] ? posHeld[q][j]
                                       : oscformula::PhaseOffset(Ops::Load(b.PosDynAt(n, q) + at), env,
                                                                 Ops::Load(b.PosDegAt(n, q) + at));
        gain[j] = held[q] ? gainHeld[q][j] : env * Ops::Load(&b.kls[q][at]) * scale;
        const V pos = phase[q][j] + offset;
        sineL[j] = rowless ? pos : pos + rowL[j];
        posR[j] = alike[j] || Ops::Mask(Ops::Eq(rowR[j], rowL[j])) == Ops::kAll ? sineL[j] : pos + rowR[j];
      });
      CosTabs<Ops, Vecs>(b, sineL);
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        const int at = j * W;
        V sineR = sineL[j];
        if (!alike[j])
        {
          const auto same = Ops::Eq(rowR[j], rowL[j]);
          if (Ops::Mask(same) != Ops::kAll) sineR = Ops::Select(same, sineL[j], Ops::CosTab(b, posR[j]));
        }
        const V sines = Ops::Load(b.SineLevelAt(n, q) + at);
        const V sinePartL = sines * sineL[j];
        if (b.partsMove[q]) cosPart[q][j] = Ops::Load(b.CosSignedAt(n, q) + at) * zero;
        const bool keep = n >= length - 2;
        if (alike[j] && cosZero[q] && Ops::Mask(Ops::Eq(sinePartL, zero)) == 0) [[likely]]
        {
          // A sine part that is no zero is left as it is by the cosine part's zero, added or taken away: the
          // right side is the left's, and so is its soft limit; and the output is the gain times the sine part,
          // one step less on the chain from oscillator to oscillator.
          V outL = gain[j] * sinePartL;
          if (limit[q])
          {
            if (keep) KeepFilterInputs<Ops>(b, q, at, outL, outL);
            outL = SoftLimitWhereOver<Ops>(outL);
          }
          prevL[q][j] = outL;
          apart[j] &= ~(1u << q);
          return;
        }
        V outL = oscformula::OutputLeft(gain[j], sinePartL, cosPart[q][j]);
        const V sinePartR = sines * sineR;
        V outR = oscformula::OutputRight(gain[j], sinePartR, cosPart[q][j]);
        if (limit[q]) LimitOutputs<Ops>(b, q, at, keep, outL, outR);
        prevL[q][j] = outL;
        if (Ops::SameBits(outL, outR))
          apart[j] &= ~(1u << q);
        else
        {
          apart[j] |= 1u << q;
          Ops::Store(&right[q][at], outR);
        }
      });
    });

    // The voice sums, the right side's worked out only for vectors whose sides part somewhere: elsewhere it is
    // the left's, by the same operations.
    double* const sumsL = laneSums[0][n];
    double* const sumsR = laneSums[1][n];
    const auto& levels = b.LevelsAt(n);
    Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
      constexpr int j = decltype(vec)::value;
      V sumL = zero;
      for (int q = 0; q < kOscs; ++q)
        if (b.inSum[q]) sumL = sumL + prevL[q][j] * Ops::Load(&levels[q][j * W]);
      Ops::Store(sumsL + j * W, sumL);
      if (apart[j] == 0)
      {
        Ops::Store(sumsR + j * W, sumL);
        return;
      }
      V sumR = zero;
      for (int q = 0; q < kOscs; ++q)
        if (b.inSum[q]) sumR = sumR + prevR(q, j) * Ops::Load(&levels[q][j * W]);
      Ops::Store(sumsR + j * W, sumR);
    });
  }
  for (int n = 0; n < length; ++n)
  {
    AddLanes(outL, n, laneSums[0][n], live);
    AddLanes(outR, n, laneSums[1][n], live);
  }

  for (int q = 0; q < kOscs; ++q)
    for (int j = 0; j < Vecs; ++j)
    {
      Ops::Store(&b.phase[q][j * W], phase[q][j]);
      Ops::Store(&b.prevL[q][j * W], prevL[q][j]);
      Ops::Store(&b.prevR[q][j * W], prevR(q, j));
    }
}

// Whether oscillator q's phase offset holds through the chunk while its envelope moves: its depth is 0 and its
// offset not -0 in every lane, and its envelope finite at every sample.
template <class Ops, int Vecs> bool PhaseOffsetFixed(const LaneBlock& b, int q)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V zero = Ops::Zero();
  const V huge = Ops::Set1(std::numeric_limits<double>::max());
  for (int j = 0; j < Vecs; ++j)
  {
    const V deg = Ops::Load(&b.posDeg[q][j * W]);
    // The sign of the lanes whose offset is a zero.
    if (Ops::Mask(Ops::Eq(Ops::Load(&b.posDyn[q][j * W]), zero)) != Ops::kAll ||
        Ops::Mask(Ops::And(Ops::Eq(deg, zero), deg)) != 0)
      return false;
    for (int n = 0; n < b.frames; ++n)
      if (Ops::Mask(Ops::Nle(Ops::Abs(Ops::Load(&b.env[n][q][j * W])), huge)) != 0) return false;
  }
  return true;
}

} // namespace
} // namespace voicelanes

#include "instrument/dsp/VoiceLaneSpaceChain.h"
#include "instrument/dsp/VoiceLaneMovingChain.h"

namespace voicelanes
{
namespace
{
// One chunk for the first Vecs vectors of lanes.
// Moving: the group has an LFO or a pitch envelope that moves in the chunk. Without, the code for them is left
// out, so the plain oscillator chain keeps its registers. Glides: some lane glides a value the kernels read per
// sample (LaneBlock::Glides); without, this loop reads the call's values with no question asked at each sample.
// The chains it hands over to ask at each sample: taken both ways, their copies doubled the kernels' build time.
template <class Ops, int Vecs, bool Moving, bool Glides> void RenderVecs(LaneBlock& b)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V zero = Ops::Zero();
  const V one = Ops::Set1(1.0);
  const V scale = Ops::Set1(kOutputScale);
  const int live = b.lanes < Vecs * W ? b.lanes : Vecs * W;

  // The plain chain's registers outnumber two-lane registers: that set keeps the general loop.
  if constexpr (!Moving && W >= 4)
  {
    PlainChain chain;
    if (PlainChainOf(b, chain))
    {
      if (chain.full)
        RenderPlainVecs<Ops, Vecs, true>(b, chain);
      else
        RenderPlainVecs<Ops, Vecs, false>(b, chain);
      return;
    }
    SpaceChain spaceChain;
    if (SpaceChainOf<Ops, Vecs>(b, spaceChain))
    {
      RenderSpaceVecs<Ops, Vecs>(b, spaceChain);
      return;
    }
  }
  if constexpr (Moving && W >= 4)
  {
    MovingChain movingChain;
    if (MovingChainOf<Ops, Vecs>(b, movingChain))
    {
      RenderMovingVecs<Ops, Vecs>(b, movingChain);
      return;
    }
  }

  V phase[kOscs][Vecs], prevL[kOscs][Vecs], prevR[kOscs][Vecs], lfoSine[kOscs][Vecs], lfoCos[kOscs][Vecs];
  for (int q = 0; q < kOscs; ++q)
    for (int j = 0; j < Vecs; ++j)
    {
      phase[q][j] = Ops::Load(&b.phase[q][j * W]);
      prevL[q][j] = Ops::Load(&b.prevL[q][j * W]);
      prevR[q][j] = Ops::Load(&b.prevR[q][j * W]);
      lfoSine[q][j] = Ops::Load(&b.lfoSine[q][j * W]);
      lfoCos[q][j] = Ops::Load(&b.lfoCos[q][j * W]);
    }

  // An oscillator whose envelope holds for the chunk has its phase offset and gain fixed for it: worked out
  // once here, by the same operations the sample loop would make.
  V posHeld[kOscs][Vecs], gainHeld[kOscs][Vecs], lfoGainHeld[kOscs][Vecs];
  for (int q = 0; q < kOscs; ++q)
    for (int j = 0; j < Vecs; ++j)
    {
      const int at = j * W;
      const V env = Ops::Load(&b.envValue[q][at]);
      posHeld[q][j] = oscformula::PhaseOffset(Ops::Load(&b.posDyn[q][at]), env, Ops::Load(&b.posDeg[q][at]));
      lfoGainHeld[q][j] = env * Ops::Load(&b.kls[q][at]);
      gainHeld[q][j] = lfoGainHeld[q][j] * scale;
    }
  // So has an oscillator whose phase offset does not follow its envelope: a depth of 0 times a finite level is a
  // zero, and a zero added to an offset that is not -0 gives the offset itself, whatever the zero's sign.
  bool posFixed[kOscs];
  for (int q = 0; q < kOscs; ++q)
  {
    posFixed[q] = !b.phaseMoves[q] && (b.envConst[q] || (b.kind[q] == kOscHeard && PhaseOffsetFixed<Ops, Vecs>(b, q)));
    if (b.envConst[q] || !posFixed[q]) continue;
    for (int j = 0; j < Vecs; ++j)
      posHeld[q][j] = oscformula::PhaseOffset(Ops::Load(&b.posDyn[q][j * W]), zero, Ops::Load(&b.posDeg[q][j * W]));
  }

  // A space table's frames, which move only where a phase wraps.
  V frameKept[kOscs][Vecs];
  for (int q = 0; q < kOscs; ++q)
    for (int j = 0; j < Vecs; ++j) frameKept[q][j] = b.space[q] ? Ops::Load(&b.frame[q][j * W]) : zero;

  // A lane filter whose opening holds for the chunk has its coefficients worked out once, here.
  bool coefsHeld[kOscs];
  HoldFilterCoefs<Ops, Vecs>(b, coefsHeld);
  StageRings<Ops, Vecs>(b, coefsHeld);

  bool secondUnweighted[kOscs] = {};
  for (int q = 0; q < kOscs; ++q)
    if (b.frameSet[q]) secondUnweighted[q] = SecondFrameUnweighted(b, q, Vecs * W);

  // The chunk's plan as the sample loop asks it, held apart from the block: the loop's vector stores may write
  // anywhere as far as the compiler can tell, so each question put to the block would be read from memory again
  // at every sample.
  OscKind oscKind[kOscs];
  bool lfoOut[kOscs], bends[kOscs], perSample[kOscs], spaceOn[kOscs], envHeld[kOscs], cosHeard[kOscs],
      frameSetOn[kOscs], cosShaped[kOscs], limitOn[kOscs], filterOn[kOscs], ampRowOn[kOscs];
  RowCell rowCells[kOscs][kCells];
  int rowCount[kOscs];
  for (int q = 0; q < kOscs; ++q)
  {
    oscKind[q] = b.kind[q];
    lfoOut[q] = Moving && b.lfo[q];
    bends[q] = Moving && b.lfoRow[q];
    perSample[q] = Moving && b.pitchMoves && b.pitched[q];
    spaceOn[q] = b.space[q];
    envHeld[q] = b.envConst[q];
    cosHeard[q] = b.cosRead[q];
    frameSetOn[q] = b.frameSet[q] != nullptr;
    cosShaped[q] = !b.cosQuiet[q] && !b.cosAsIs[q];
    limitOn[q] = b.limit[q];
    filterOn[q] = b.laneFilter[q];
    ampRowOn[q] = b.ampRow[q];
  }
  ListRowCells(b, Moving, rowCells, rowCount);

  // Held apart from the block, which the loop writes through. Each sample's lane sums per side are added into
  // the output lane after lane once the chunk is through, off the chain of the loop's steps.
  double* const outL = b.outL;
  double* const outR = b.outR;
  const int length = b.frames;
  alignas(64) double laneSums[2][kChunk][Vecs * W];
  for (int n = 0; n < length; ++n)
  {
    // Oscillators 6 down to 1; prev holds this sample's outputs above q and the previous sample's from q down.
    for (int q = kOscs - 1; q >= 0; --q)
    {
      const OscKind kind = oscKind[q];
      // Only an LFO's own outputs are read as LFO outputs: no other oscillator's are kept.
      const bool lfo = lfoOut[q];
      if (kind == kOscOff)
      {
        for (int j = 0; j < Vecs; ++j) prevL[q][j] = prevR[q][j] = zero;
        if (lfo)
          for (int j = 0; j < Vecs; ++j) lfoSine[q][j] = lfoCos[q][j] = zero;
        continue;
      }
      const LaneBlock::SpaceTable& table = b.table[q];

      // The phase matrix, before the phase moves: its LFO columns bend the frequency. A lane whose cell is 0
      // adds nothing, not even 0 times a source that is not finite.
      V rowL[Vecs], rowR[Vecs], bend[Vecs];
      for (int j = 0; j < Vecs; ++j) rowL[j] = rowR[j] = bend[j] = zero;
      for (int i = 0; i < rowCount[q]; ++i)
      {
        const RowCell& rowCell = rowCells[q][i];
        const int c = rowCell.column;
        const double* cell = b.CellsAt<Glides>(n)[q][c];
        const uint8_t mode = rowCell.mode;
        if (Moving && rowCell.way == kCellLfo)
        {
          // The LFO's sine part bends the frequency; its cosine part pushes the two channels apart.
          for (int j = 0; j < Vecs; ++j)
          {
            const V r = Ops::Load(cell + j * W);
            const V f = ShapeCell<Ops>(mode, lfoSine[c][j]) * r, y = r * ShapeCell<Ops>(mode, lfoCos[c][j]);
            if (rowCell.all)
            {
              bend[j] = bend[j] + f;
              rowL[j] = rowL[j] + y;
              rowR[j] = rowR[j] - y;
            }
            else
            {
              const V use = Ops::Neq(r, zero);
              bend[j] = bend[j] + Ops::And(use, f);
              rowL[j] = rowL[j] + Ops::And(use, y);
              rowR[j] = rowR[j] - Ops::And(use, y);
            }
          }
        }
        else if (rowCell.way == kCellPlain)
          for (int j = 0; j < Vecs; ++j)
          {
            const V r = Ops::Load(cell + j * W);
            rowL[j] = rowL[j] + r * prevL[c][j];
            rowR[j] = rowR[j] + r * prevR[c][j];
          }
        else // the voice sum, shaped cells, cells some lanes leave at 0 (a mask of every lane changes nothing)
          for (int j = 0; j < Vecs; ++j)
          {
            const V r = Ops::Load(cell + j * W);
            const V xL = ShapeCell<Ops>(mode, c < kOscs ? prevL[c][j] : Ops::Set1(b.sumL[n]));
            const V xR = ShapeCell<Ops>(mode, c < kOscs ? prevR[c][j] : Ops::Set1(b.sumR[n]));
            const V use = Ops::Neq(r, zero);
            rowL[j] = rowL[j] + Ops::And(use, r * xL);
            rowR[j] = rowR[j] + Ops::And(use, r * xR);
          }
      }

      V frames[Vecs];
      for (int j = 0; j < Vecs; ++j)
      {
        const int at = j * W;
        // The increment: the pitch envelope's note frequency at this sample, then the LFO bend (a lane without
        // one keeps its increment; a bend below -1 stops the phase).
        V inc = perSample[q]
                    ? Ops::Load(&b.RatioAt<Glides>(n)[q][at]) * Ops::Load(&b.freq[n][at]) * Ops::Load(&b.invRate[at])
                    : Ops::Load(&b.IncAt<Glides>(n)[q][at]);
        if (bends[q])
        {
          const V factor = one + bend[j];
          const V bent = inc * Ops::And(Ops::Lt(zero, factor), factor);
          inc = Ops::Select(Ops::Neq(bend[j], zero), bent, inc);
        }
        V wrapped;
        const V p = StepPhase<Ops>(phase[q][j], inc, wrapped);
        phase[q][j] = p;
        frames[j] = zero;
        if (spaceOn[q])
        {
          // A space table moves on one frame per wrap, back to the loop frame past its end.
          if (Ops::Mask(wrapped) != 0)
          {
            const V frame = frameKept[q][j];
            V next = frame + one;
            next = Ops::Select(Ops::Ge(next, Ops::Set1(table.frames)), Ops::Set1(table.loopFrame), next);
            frameKept[q][j] = Ops::Select(wrapped, next, frame);
          }
          frames[j] = frameKept[q][j];
        }
      }
      if (kind == kOscSilent)
      {
        for (int j = 0; j < Vecs; ++j) prevL[q][j] = prevR[q][j] = zero;
        if (lfo)
          for (int j = 0; j < Vecs; ++j) lfoSine[q][j] = lfoCos[q][j] = zero;
        continue;
      }

      // An oscillator's phase position in vector j, and where its cosine side reads there (u0, u1: the sides'
      // phase-matrix offsets).
      const bool held = envHeld[q];
      const bool cosRead = cosHeard[q];
      const auto envAt = [&](int at) { return held ? Ops::Load(&b.envValue[q][at]) : Ops::Load(&b.env[n][q][at]); };
      const auto positionAt = [&](int j, V env)
      {
        const int at = j * W;
        return phase[q][j] + (posFixed[q] ? posHeld[q][j]
                                          : oscformula::PhaseOffset(Ops::Load(b.PosDynAt<Glides>(n, q) + at), env,
                                                                    Ops::Load(b.PosDegAt<Glides>(n, q) + at)));
      };
      const auto cosineAt = [&](int j, V pos, V u0, V u1)
      {
        const int at = j * W;
        return oscformula::CosinePosition(pos, u0, u1, Ops::Load(b.CosPhaseAt<Glides>(n, q) + at),
                                          Ops::Load(b.CosTermAt<Glides>(n, q) + at));
      };

      // With eight lanes a register, every vector's cosine reads are placed first and read side by side, so that
      // reads which do not wait on one another are in flight together: the left sides', the right sides' where
      // some vector's sides part, and the cosine sides' where some lane hears them. (Narrower sets have too few
      // registers to hold them all: they read each vector's as it comes, below.)
      V envs[Vecs], positions[Vecs], cosAts[Vecs], reads[3 * Vecs];
      int cosSlot = Vecs;
      if constexpr (W >= 8)
      {
        bool sidesApart = false;
        for (int j = 0; j < Vecs; ++j) sidesApart = sidesApart || Ops::Mask(Ops::Eq(rowR[j], rowL[j])) != Ops::kAll;
        cosSlot = sidesApart ? 2 * Vecs : Vecs;
        for (int j = 0; j < Vecs; ++j)
        {
          envs[j] = envAt(j * W);
          positions[j] = positionAt(j, envs[j]);
          reads[j] = positions[j] + rowL[j];
          if (sidesApart) reads[Vecs + j] = positions[j] + rowR[j];
          cosAts[j] = cosRead ? cosineAt(j, positions[j], rowL[j], rowR[j]) : zero;
          if (cosRead) reads[cosSlot + j] = cosAts[j];
        }
        const int readVecs = cosSlot + (cosRead ? Vecs : 0);
        if (readVecs == Vecs)
          CosTabs<Ops, Vecs>(b, reinterpret_cast<V(&)[Vecs]>(reads));
        else if (readVecs == 2 * Vecs)
          CosTabs<Ops, 2 * Vecs, true>(b, reinterpret_cast<V(&)[2 * Vecs]>(reads));
        else
          CosTabs<Ops, 3 * Vecs, true>(b, reads);
      }

      // The outputs of every vector of lanes, then their filters side by side. Two vectors' reads written out one
      // after the other come into the processor's window together, where a loop's second turn would wait.
      V outsL[Vecs], outsR[Vecs];
#pragma GCC unroll 2
      for (int j = 0; j < Vecs; ++j)
      {
        const int at = j * W;
        const V p = phase[q][j], frame = frames[j], u0 = rowL[j], u1 = rowR[j];
        const V env = W >= 8 ? envs[j] : envAt(at);
        const V pos = W >= 8 ? positions[j] : positionAt(j, env);

        // Equal phase offsets give equal sides, and a cosine at level 0 is not read.
        const auto same = Ops::Eq(u1, u0);
        const bool sidesAlike = Ops::Mask(same) == Ops::kAll;
        const V sineL = W >= 8 ? reads[j] : Ops::CosTab(b, pos + u0);
        const V sineR =
            sidesAlike ? sineL : Ops::Select(same, sineL, W >= 8 ? reads[Vecs + j] : Ops::CosTab(b, pos + u1));
        // A table blends into the cosine side as into the sines, in the lanes that hear it; the others keep 0.
        V cosValue = zero, cosAt = zero;
        if (cosRead)
        {
          cosAt = W >= 8 ? cosAts[j] : cosineAt(j, pos, u0, u1);
          cosValue = W >= 8 ? reads[cosSlot + j] : Ops::CosTab(b, cosAt);
        }

        V sideL = sineL, sideR = sineR;
        if (spaceOn[q])
        {
          // The cursor: past the fade start the frame blends toward the material after the loop point.
          V fade = zero;
          bool fading = false;
          if (table.loop >= 1.0)
          {
            const V from = p + frame - Ops::Set1(table.fadeStart);
            const V on = Ops::Gt(p + frame, Ops::Set1(table.fadeStart));
            fade = Ops::And(on, Ops::Min(from / Ops::Set1(table.loop), one));
            fading = Ops::Mask(Ops::Gt(fade, zero)) != 0;
          }
          const bool sameSides = Ops::Mask(same) == Ops::kAll;
          const SpacePoint<Ops> atL = SpaceAt<Ops>(table, frame, fading, pos + u0);
          const V mL = SpaceRead<Ops>(atL, table.main, table.mainSegments, fade, fading);
          const V aL = table.aux ? SpaceRead<Ops>(atL, table.aux, table.auxSegments, fade, fading) : zero;
          V mR = mL, aR = aL;
          if (!sameSides)
          {
            const SpacePoint<Ops> atR = SpaceAt<Ops>(table, frame, fading, pos + u1);
            mR = SpaceRead<Ops>(atR, table.main, table.mainSegments, fade, fading);
            if (table.aux) aR = SpaceRead<Ops>(atR, table.aux, table.auxSegments, fade, fading);
          }
          const V s1 = Ops::Set1(table.mainScale), s2 = Ops::Set1(table.auxScale);
          const V two = Ops::Set1(2.0);
          const V ab = Ops::Load(&b.AbAt<Glides>(n)[q][at]);
          const auto abHigh = Ops::Nle(ab, one); // lanes past 100 %: toward the optional array alone
          const V a = two - ab, bb = ab - one;
          // The blends in the ways the lanes take at this sample; with the sides alike the right side's inputs are
          // the left's, and so is its blend.
          const auto blendAB = [&](V sine, V m, V aux)
          {
            return Choose<Ops>(
                abHigh, [&] { return oscformula::SpaceBlendPast(sine, m, aux, a, bb, s1, s2); },
                [&] { return oscformula::SpaceBlendUpTo(sine, m, aux, ab, s1, s2); });
          };
          const V k = Ops::Load(&b.AbcAt<Glides>(n)[q][at]);
          const auto kHigh = Ops::Nle(k, one);
          const auto blendABC = [&](V sine, V blend, V m)
          {
            return Choose<Ops>(
                kHigh, [&] { return oscformula::SpaceMixPast(blend, m, k); },
                [&] { return oscformula::SpaceMixUpTo(sine, blend, k); });
          };
          sideL = blendABC(sineL, blendAB(sineL, mL, aL), mL);
          sideR = sameSides ? sideL : blendABC(sineR, blendAB(sineR, mR, aR), mR);
          if (cosRead)
          {
            // The cosine side reads the fifth array at the sides' mean position, or the main one at the cosine's;
            // the second array, or the first at the cosine's, stands in for the first.
            // The third and fourth arrays, when the table has them, replace the blend: the others are not read.
            const bool atMid = !table.aux3 && (table.aux5 || (table.aux && table.aux2));
            const bool atCos = table.aux3 || !table.aux5 || (table.aux && !table.aux2);
            // With the sides alike the mean position is the sides' own: (u + u) x 0.5 is u, exactly.
            SpacePoint<Ops> midApart, cosPoint;
            const SpacePoint<Ops>* mid = &atL;
            if (atMid && !sameSides)
            {
              midApart = SpaceAt<Ops>(table, frame, fading, pos + (u0 + u1) * 0.5);
              mid = &midApart;
            }
            if (atCos) cosPoint = SpaceAt<Ops>(table, frame, fading, cosAt);
            V blended;
            if (table.aux3)
            {
              const V c =
                  SpaceRead<Ops>(cosPoint, table.aux3, table.aux3Segments, fade, fading) * Ops::Set1(table.aux3Scale);
              const V d =
                  SpaceRead<Ops>(cosPoint, table.aux4, table.aux4Segments, fade, fading) * Ops::Set1(table.aux4Scale);
              blended = Choose<Ops>(
                  abHigh, [&] { return (two - ab) * (c + d) + (ab - one) * d; }, [&] { return c + ab * d; });
            }
            else
            {
              const V e3 = table.aux5 ? SpaceRead<Ops>(*mid, table.aux5, table.aux5Segments, fade, fading)
                                      : SpaceRead<Ops>(cosPoint, table.main, table.mainSegments, fade, fading);
              V a3 = zero;
              if (table.aux)
                a3 = table.aux2 ? SpaceRead<Ops>(*mid, table.aux2, table.aux2Segments, fade, fading)
                                : SpaceRead<Ops>(cosPoint, table.aux, table.auxSegments, fade, fading);
              const V s3 = Ops::Set1(table.cosMainScale), s4 = Ops::Set1(table.cosAuxScale);
              const V k1 = Choose<Ops>(
                  abHigh, [&] { return oscformula::SpaceBlendPast(cosValue, e3, a3, a, bb, s3, s4); },
                  [&] { return oscformula::SpaceBlendUpTo(cosValue, e3, a3, ab, s3, s4); });
              blended = blendABC(cosValue, k1, e3);
            }
            cosValue = blended;
          }
        }

        if (frameSetOn[q])
        {
          const bool unweighted = secondUnweighted[q];
          const V fracL = Ops::Fraction(pos + u0);
          const V tl = FrameSetRead<Ops>(b, unweighted, q, at, fracL);
          const bool sameSides = Ops::Mask(same) == Ops::kAll;
          const V tr = sameSides ? tl : FrameSetRead<Ops>(b, unweighted, q, at, Ops::Fraction(pos + u1));
          const V kind = Ops::Load(&b.blendKind[q][at]);
          const V weight = Ops::Load(&b.blendWeight[q][at]);
          sideL = FrameSetBlend<Ops>(kind, weight, sineL, tl);
          sideR = sameSides ? sideL : FrameSetBlend<Ops>(kind, weight, sineR, tr);
          if (cosRead)
          {
            // The cosine side at the left side's fraction (its phase and modulation 0, the sides alike) reads
            // what the left side read. A fraction is never -0, so equal fractions are the same bits.
            const V fracC = Ops::Fraction(cosAt);
            const bool atLeft = Ops::Mask(Ops::Eq(fracC, fracL)) == Ops::kAll;
            const V tc = atLeft ? tl : FrameSetRead<Ops>(b, unweighted, q, at, fracC);
            cosValue = FrameSetBlend<Ops>(kind, weight, cosValue, tc);
          }
        }
        if (cosRead) cosValue = Ops::And(Ops::Neq(Ops::Load(b.CosLevelAt<Glides>(n, q) + at), zero), cosValue);

        // The level stage at amplitude 1. With the cosine side silent in every lane its part is the signed zero
        // cosSigned x 0 times a factor that is finite and not negative (the sides are finite, the multiply
        // within 0..1), which is that zero itself: the factor is not worked out. Nor is it at multiply 0 with
        // sides read from the cosine table: 0 x (|side| - 1) + 1 is 1 for a finite side.
        const V sines = Ops::Load(b.SineLevelAt<Glides>(n, q) + at);
        const V cosPart = Ops::Load(b.CosSignedAt<Glides>(n, q) + at) * cosValue;
        V cosL = cosPart, cosR = cosPart;
        if (cosShaped[q])
        {
          const V k = Ops::Load(b.MultiplyAt<Glides>(n, q) + at);
          cosL = oscformula::CosineSide(cosPart, k, sideL, Ops::Abs);
          cosR = oscformula::CosineSide(cosPart, k, sideR, Ops::Abs);
        }
        const V sinePartL = sines * sideL, sinePartR = sines * sideR;
        const V lfoGain = held ? lfoGainHeld[q][j] : env * Ops::Load(&b.kls[q][at]);
        const V gain = held ? gainHeld[q][j] : lfoGain * scale;
        if (lfo)
        {
          lfoSine[q][j] = oscformula::LfoSine(sinePartL, sinePartR, lfoGain);
          lfoCos[q][j] = oscformula::LfoCosine(lfoGain, cosPart);
        }
        outsL[j] = oscformula::OutputLeft(gain, sinePartL, cosL);
        outsR[j] = oscformula::OutputRight(gain, sinePartR, cosR);
      }

      if (limitOn[q])
        for (int j = 0; j < Vecs; ++j) LimitOutputs<Ops>(b, q, j * W, n >= length - 2, outsL[j], outsR[j]);
      else if (filterOn[q])
      {
        V w[Vecs];
        LaneFilterCoefs<Ops> coefs[Vecs];
        for (int j = 0; j < Vecs; ++j)
        {
          w[j] = FilterOpening<Ops, Glides>(b, coefsHeld[q], n, q, j * W);
          if (coefsHeld[q])
            LoadFilterCoefs<Ops>(b, q, j * W, coefs[j]);
          else
            MakeFilterCoefs<Ops, Glides>(b, q, n, j * W, w[j], coefs[j]);
        }
        FilterLanes<Ops, Vecs, Glides>(b, q, n, w, coefs, outsL, outsR);
      }
      for (int j = 0; j < Vecs; ++j)
      {
        const int at = j * W;
        V outL = outsL[j], outR = outsR[j];
        // The amplitude row after the filter, cell by cell: a lane whose weight is 0 is left as it is.
        if (ampRowOn[q])
          for (int c = 0; c < kCells; ++c)
          {
            const LaneBlock::CellUse use = b.ampUse[q][c];
            if (use == LaneBlock::kCellNone) continue;
            const uint8_t mode = b.ampMode[q][c];
            const V w = Ops::Load(&b.AmpsAt<Glides>(n)[q][c][at]);
            const V xL = c < kOscs ? prevL[c][j] : Ops::Set1(b.sumL[n]);
            const V xR = c < kOscs ? prevR[c][j] : Ops::Set1(b.sumR[n]);
            V fL = AmpFactor<Ops>(mode, w, xL, outL);
            V fR = AmpFactor<Ops>(mode, w, xR, outR);
            if (use == LaneBlock::kCellSome)
            {
              const V on = Ops::Neq(w, zero);
              fL = Ops::Select(on, fL, one);
              fR = Ops::Select(on, fR, one);
            }
            outL = outL * fL;
            outR = outR * fR;
          }
        prevL[q][j] = outL;
        prevR[q][j] = outR;
      }
    }

    VoiceSums<Ops, Vecs>(b, prevL, prevR, n, laneSums[0][n], laneSums[1][n]);
  }
  for (int n = 0; n < length; ++n)
  {
    AddLanes(outL, n, laneSums[0][n], live);
    AddLanes(outR, n, laneSums[1][n], live);
  }
  UnstageRings<Ops, Vecs>(b);

  for (int q = 0; q < kOscs; ++q)
    for (int j = 0; j < Vecs; ++j)
    {
      Ops::Store(&b.phase[q][j * W], phase[q][j]);
      Ops::Store(&b.prevL[q][j * W], prevL[q][j]);
      Ops::Store(&b.prevR[q][j * W], prevR[q][j]);
      Ops::Store(&b.lfoSine[q][j * W], lfoSine[q][j]);
      Ops::Store(&b.lfoCos[q][j * W], lfoCos[q][j]);
      if (b.space[q]) Ops::Store(&b.frame[q][j * W], frameKept[q][j]);
    }
}

// The chunk with as few vectors as hold the live lanes (rounded up to an even count past two).
template <class Ops, bool Moving, bool Glides> void RenderChunkAs(LaneBlock& b)
{
  constexpr int W = Ops::kWidth;
  const int vecs = (b.lanes + W - 1) / W;
  if (vecs <= 1)
    RenderVecs<Ops, 1, Moving, Glides>(b);
  else if (vecs == 2)
    RenderVecs<Ops, 2, Moving, Glides>(b);
  else if constexpr (kLanes / W >= 4)
  {
    if (vecs <= 4)
      RenderVecs<Ops, 4, Moving, Glides>(b);
    else if constexpr (kLanes / W >= 8)
    {
      if (vecs <= 6)
        RenderVecs<Ops, 6, Moving, Glides>(b);
      else
        RenderVecs<Ops, 8, Moving, Glides>(b);
    }
  }
}

template <class Ops> void RenderChunk(LaneBlock& b)
{
  bool moving = b.pitchMoves;
  for (int q = 0; q < kOscs; ++q) moving = moving || b.lfo[q];
  const bool glides = b.Glides();
  if (moving && glides)
    RenderChunkAs<Ops, true, true>(b);
  else if (moving)
    RenderChunkAs<Ops, true, false>(b);
  else if (glides)
    RenderChunkAs<Ops, false, true>(b);
  else
    RenderChunkAs<Ops, false, false>(b);
}
} // namespace
} // namespace voicelanes
