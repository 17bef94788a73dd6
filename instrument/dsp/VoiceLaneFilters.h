// The lane kernel's filters: the oscillators' filter types, their soft limit and the saturation they share.
#pragma once

// Included by the lane kernel's body, with the same Ops and the same rule: every lane operation is the scalar
// filter's operation, in its order, so each lane gives its voice's samples to the bit (see VoiceLanes.h).
//
// A filter's coefficients depend on the opening and the pole gains alone, never on the signal, so they are
// worked out once per sample for both channels, and once per chunk for an oscillator whose opening holds in
// every lane for the chunk (LaneFilterHeld). The channels then run side by side through the poles.

#include "instrument/dsp/LevelGain.h"
#include "instrument/dsp/VoiceFilter.h"
#include "instrument/dsp/VoiceLanes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <xmmintrin.h>

namespace voicelanes
{
namespace
{
// The saturation curve y (y^2 + 27) / (9 y^2 + 27) for y >= 0, holding at 1 past 5.
template <class Ops> typename Ops::V Saturate(typename Ops::V y)
{
  using V = typename Ops::V;
  const V y2 = y * y;
  const V curve = y * (y2 + Ops::Set1(27.0)) / (Ops::Set1(9.0) * y2 + Ops::Set1(27.0));
  return Ops::Select(Ops::Gt(y, Ops::Set1(5.0)), Ops::Set1(1.0), curve);
}

// The saturation curve for any y: holding at the sign of y past 5.
template <class Ops> typename Ops::V SaturateSigned(typename Ops::V y)
{
  using V = typename Ops::V;
  const V y2 = y * y;
  const V curve = y * (y2 + Ops::Set1(27.0)) / (Ops::Set1(9.0) * y2 + Ops::Set1(27.0));
  const V one = Ops::Set1(1.0);
  return Ops::Select(Ops::Gt(y, Ops::Set1(5.0)), one,
                     Ops::Select(Ops::Lt(y, Ops::Set1(-5.0)), Ops::Zero() - one, curve));
}

// The open filter's soft limit: beyond +-1 the excess saturates. Above 1 the excess is v - 1, below -1 it is
// -v - 1: both are |v| - 1 to the bit, so one curve serves either side, and -1 - s is -(1 + s) to the bit.
template <class Ops> typename Ops::V SoftLimit(typename Ops::V v)
{
  using V = typename Ops::V;
  const V one = Ops::Set1(1.0);
  const V bent = Saturate<Ops>(Ops::Abs(v) - one);
  const V above = one + bent;
  const V below = Ops::Zero() - one - bent;
  return Ops::Select(Ops::Gt(v, one), above, Ops::Select(Ops::Lt(v, Ops::Zero() - one), below, v));
}

// The soft limit of a signal that is mostly within +-1: the curve is worked out only when some lane is beyond.
template <class Ops> typename Ops::V SoftLimitWhereOver(typename Ops::V v)
{
  if (Ops::Mask(Ops::Gt(Ops::Abs(v), Ops::Set1(1.0))) == 0) return v;
  return SoftLimit<Ops>(v);
}

// The coefficient clamp(v, 0, 1) as the scalar clamp does it (a NaN passes).
template <class Ops> typename Ops::V Clamp01(typename Ops::V v)
{
  const typename Ops::V zero = Ops::Zero(), one = Ops::Set1(1.0);
  return Ops::Select(Ops::Lt(v, zero), zero, Ops::Select(Ops::Lt(one, v), one, v));
}

// The ladder's feedback kq held where its loop would ring at the top of the band, as SpeedLadderFeedback
// works it out from the coefficients a[0..tap] (a lane whose loop gain is below the hold keeps kq).
template <class Ops> typename Ops::V LadderFeedbackLanes(typename Ops::V kq, const typename Ops::V (&a)[4], int tap)
{
  using V = typename Ops::V;
  V rise = Ops::Set1(kLadderTopLoopGain);
  V fall = Ops::Set1(1.0);
  for (int k = 0; k <= tap; ++k)
  {
    rise = rise * (Ops::Set1(2.0) - a[k]);
    fall = fall * a[k];
  }
  return Ops::Select(Ops::Gt(kq * fall, rise), rise / fall, kq);
}

// The power curve's signed read of table (its curve or the inverse) for every lane, as SpeedCurve::ShapeIn and
// ShapeOut give it: lane by lane, through the scalar read.
template <class Ops> typename Ops::V CurveLanes(const double* table, typename Ops::V z)
{
  alignas(64) double v[Ops::kWidth];
  Ops::Store(v, z);
  for (double& e : v) e = e < 0.0 ? -SpeedCurve::Read(table, -e) : SpeedCurve::Read(table, e);
  return Ops::Load(v);
}

// A step e scaled by rate k through the power curve for every lane, as SpeedCurve::Scaled gives it.
template <class Ops> typename Ops::V ScaledLanes(const LaneBlock& b, typename Ops::V e, typename Ops::V k)
{
  alignas(64) double step[Ops::kWidth], rate[Ops::kWidth];
  Ops::Store(step, e);
  Ops::Store(rate, k);
  const SpeedCurve curve{b.curveA, b.curveB};
  for (int i = 0; i < Ops::kWidth; ++i) step[i] = curve.Scaled(step[i], rate[i]);
  return Ops::Load(step);
}

// The per-pole coefficients of oscillator q's filter at opening w, for the lanes at `at` at the chunk's sample n
// (whose damping the state-variable stages take): the clamped pole
// coefficients (a) of the ladder, the one-poles and the follower; for the state-variable stages h, a1 (in a)
// and a2; the target window lengths (in a) of the moving averages.
template <class Ops> struct LaneFilterCoefs
{
  typename Ops::V a[4], h[4], a2[4];
};

template <class Ops, bool Glides = true>
[[gnu::always_inline]] inline void MakeFilterCoefs(const LaneBlock& b, int q, int n, int at, typename Ops::V w,
                                                   LaneFilterCoefs<Ops>& c)
{
  using V = typename Ops::V;
  const int poles = b.filterPoles[q];
  if (b.filterKind == LaneBlock::kMovingAverage)
  {
    // Each pole's target window length, as SpeedFavNextLength rounds it: base / gain rounded half away from 0
    // (0 below 0) under 1023, else 1023 (a NaN too). The base is SpeedFavBaseLength's.
    const V zero = Ops::Zero(), one = Ops::Set1(1.0), longest = Ops::Set1(1023.0);
    const V floorW = Ops::Set1(0.0001);
    const V base = (one / Ops::Select(Ops::Lt(w, floorW), floorW, w) - one) * Ops::Set1(4.09);
    for (int k = 0; k < poles; ++k)
    {
      const V t = base / Ops::Load(&b.poleGain[q][k][at]);
      const V below = Ops::Lt(t, longest);
      const V u = Ops::Select(below, Ops::Select(Ops::Lt(t, zero), zero, t), zero);
      const V whole = Ops::Trunc(u);
      c.a[k] = Ops::Select(below, whole + Ops::And(Ops::Ge(u - whole, Ops::Set1(0.5)), one), longest);
    }
    return;
  }
  if (b.filterKind != LaneBlock::kStateVariable)
  {
    // The ladder has four stages whatever the pole count.
    const int stages = b.filterKind == LaneBlock::kLadder ? 4 : poles;
    // With every pole gain 1 and the opening within 0..1 (or a NaN) in every lane, 1 x W is W to the bit and the
    // clamp passes it: every stage takes the opening itself.
    if (b.unitPoleGains[q] && Ops::Mask(Ops::Or(Ops::Lt(w, Ops::Zero()), Ops::Lt(Ops::Set1(1.0), w))) == 0)
    {
      for (int k = 0; k < stages; ++k) c.a[k] = w;
      return;
    }
    for (int k = 0; k < stages; ++k) c.a[k] = Clamp01<Ops>(Ops::Load(&b.poleGain[q][k][at]) * w);
    return;
  }
  // The gain tan(pi W') by its rational approximation, W' = max(0.49 W, 0.00001) as the scalar max gives it.
  const V one = Ops::Set1(1.0);
  const V floorW = Ops::Set1(0.00001), scaled = Ops::Set1(0.49) * w;
  const V wc = Ops::Select(Ops::Lt(scaled, floorW), floorW, scaled) * Ops::Set1(3.141592653589793);
  const V w2 = wc * wc;
  const V g = wc * (Ops::Set1(105.0) - Ops::Set1(10.0) * w2) / (Ops::Set1(105.0) - Ops::Set1(45.0) * w2 + w2 * w2);
  const V k = Ops::Load(&b.FilterAt<Glides>(n).damping[at]);
  for (int j = 0; j < poles; ++j)
  {
    const V gj = Ops::Load(&b.poleGain[q][j][at]) * g;
    c.h[j] = one / ((k + gj) * gj + one);
    c.a[j] = gj * c.h[j];
    c.a2[j] = gj * c.a[j];
  }
}

// Stores and loads the coefficients of an oscillator whose opening holds for the chunk.
template <class Ops> void StoreFilterCoefs(LaneBlock& b, int q, int at, const LaneFilterCoefs<Ops>& c)
{
  const int stages = b.filterKind == LaneBlock::kLadder ? 4 : b.filterPoles[q];
  const bool svf = b.filterKind == LaneBlock::kStateVariable;
  for (int k = 0; k < stages; ++k)
  {
    Ops::Store(&b.filterCoef[0][q][k][at], c.a[k]);
    if (!svf) continue;
    Ops::Store(&b.filterCoef[1][q][k][at], c.h[k]);
    Ops::Store(&b.filterCoef[2][q][k][at], c.a2[k]);
  }
}

template <class Ops>
[[gnu::always_inline]] inline void LoadFilterCoefs(const LaneBlock& b, int q, int at, LaneFilterCoefs<Ops>& c)
{
  const int stages = b.filterKind == LaneBlock::kLadder ? 4 : b.filterPoles[q];
  const bool svf = b.filterKind == LaneBlock::kStateVariable;
  for (int k = 0; k < stages; ++k)
  {
    c.a[k] = Ops::Load(&b.filterCoef[0][q][k][at]);
    if (!svf) continue;
    c.h[k] = Ops::Load(&b.filterCoef[1][q][k][at]);
    c.a2[k] = Ops::Load(&b.filterCoef[2][q][k][at]);
  }
}

// The openings of the lane filters at every sample of the chunk, for the first Vecs vectors of lanes, as the
// voice's single render works them out: the base from the Speed amount, the key follow and the previous block's
// voice sum (VoiceFilterBaseWithGain), times the gain of the level offset from the oscillator's envelope and the
// Speed envelope (VoiceFilterOpeningWithGain). The gain of the offset is taken again where it moves, by the
// lanes' power of ten, which gives the bits of the scalar power (LevelGain.h).
//
// Oscillators with the same envelopes, or that follow only the Speed envelope (no own follow), have the same
// offsets, so each sample keeps the last offsets whose gains were taken, and an oscillator with the same offsets
// in every lane takes those gains. The base is every oscillator's: each sample takes it once.
// Equal offsets give equal gains (0 and -0 both give 1; a NaN is never equal, so it is taken again).
//
// Where every input of an oscillator's opening is the same at each sample (its envelope held, the Speed envelope
// the same bits throughout, no lane reading the voice sum, the settings still), the first sample leaves the offsets and
// gains as the later ones would find and leave them, and each later sample repeats its operations on its bits: the
// first sample's opening is every sample's, and only the first is written. Returns bit q set for each such oscillator.
// So is an oscillator whose opening is the plain amount at every sample (PlainOpenings).
template <class Ops, int Vecs> uint32_t LaneOpenings(LaneBlock& b);

// The oscillators whose openings are the plain amount at every sample of the chunk, in every lane: without a follow,
// the source master or an offset from before, and with no sample's offset moved (as LaneOpenings looks at each).
// Their first sample's opening is written, and their offsets and gains stay as they are. skip: oscillators not to
// look at. None is while the settings move.
template <class Ops, int Vecs> uint32_t PlainOpenings(LaneBlock& b, uint32_t skip)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V zero = Ops::Zero(), one = Ops::Set1(1.0), k24 = Ops::Set1(24.0);
  uint32_t plain = 0;
  if (b.filterMoves) return plain;
  const LaneBlock::FilterSettings& f = b.filterSet;
  for (int q = 0; q < kOscs; ++q)
  {
    if (b.kind[q] != kOscHeard || !b.laneFilter[q] || (skip >> q & 1)) continue;
    bool still = true;
    for (int j = 0; j < Vecs && still; ++j)
    {
      const int at = j * W;
      const V own = Ops::Load(&f.followOwn[at]), speed = Ops::Load(&f.followSpeed[at]);
      const V db = Ops::Load(&b.openingDb[q][at]);
      still = Ops::Mask(Ops::Or(Ops::Or(Ops::Neq(own, zero), Ops::Neq(speed, zero)),
                                Ops::Or(Ops::Neq(Ops::Load(&f.srcMaster[at]), zero), Ops::Neq(db, zero)))) == 0;
      V moved = zero;
      for (int n = 0; n < b.frames && still; ++n)
      {
        const V env = b.envConst[q] ? Ops::Load(&b.envValue[q][at]) : Ops::Load(&b.env[n][q][at]);
        moved = Ops::Or(moved, Ops::Neq(env * own * k24 + Ops::Set1(b.speedEnv[n]) * speed * k24, db));
      }
      still = still && Ops::Mask(moved) == 0;
    }
    if (!still) continue;
    plain |= 1u << q;
    for (int j = 0; j < Vecs; ++j)
    {
      const V amountOnly = Ops::Load(&f.openAmount[j * W]) * one;
      Ops::Store(&b.opening[0][q][j * W], Ops::Select(Ops::Lt(amountOnly, one), amountOnly, one));
    }
  }
  return plain;
}

template <class Ops, int Vecs> uint32_t LaneOpenings(LaneBlock& b)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  static_assert(kChunk <= 32, "one bit per sample of the kept gains");
  const V zero = Ops::Zero(), one = Ops::Set1(1.0), k24 = Ops::Set1(24.0), half = Ops::Set1(0.5);
  alignas(64) double keptDb[kChunk][W], keptGain[kChunk][W], keptBase[kChunk][W];
  const bool moves = b.filterMoves;
  bool speedHeld = !moves;
  for (int n = 1; n < b.frames; ++n)
    speedHeld = speedHeld && std::bit_cast<uint64_t>(b.speedEnv[n]) == std::bit_cast<uint64_t>(b.speedEnv[0]);
  uint32_t held = 0;
  for (int q = 0; q < kOscs; ++q)
    if (b.kind[q] == kOscHeard && b.laneFilter[q] && b.envConst[q] && speedHeld) held |= 1u << q;
  const uint32_t plain = PlainOpenings<Ops, Vecs>(b, held);
  for (int j = 0; j < Vecs; ++j)
  {
    const int at = j * W;
    uint32_t kept = 0;  // the samples whose offsets and gains are kept
    uint32_t based = 0; // the samples whose bases are kept: every oscillator's are the same
    for (int q = 0; q < kOscs; ++q)
    {
      if (b.kind[q] != kOscHeard || !b.laneFilter[q] || (plain >> q & 1)) continue;
      const bool envHeld = b.envConst[q];
      V db = Ops::Load(&b.openingDb[q][at]), gain = Ops::Load(&b.openingGain[q][at]);
      // The settings of sample n: those of the call, unless they move.
      V amount, master, own, speed, masterOn, masterUp, plainOpening;
      bool plain;
      auto settingsAt = [&](int n) __attribute__((always_inline))
      {
        const LaneBlock::FilterSettings& f = b.FilterAt(n);
        amount = Ops::Load(&f.openAmount[at]);
        master = Ops::Load(&f.srcMaster[at]);
        own = Ops::Load(&f.followOwn[at]);
        speed = Ops::Load(&f.followSpeed[at]);
        masterOn = Ops::Neq(master, zero);
        masterUp = Ops::Gt(master, zero);
        // Without a follow or the source master in any lane and no offset from before, the offsets stay 0 while
        // the envelopes are finite, and the opening is the amount: a sample whose offsets did not move stores it
        // as is.
        plain = Ops::Mask(Ops::Or(Ops::Or(Ops::Neq(own, zero), Ops::Neq(speed, zero)),
                                  Ops::Or(masterOn, Ops::Neq(db, zero)))) == 0;
        const V amountOnly = amount * one;
        plainOpening = Ops::Select(Ops::Lt(amountOnly, one), amountOnly, one);
      };
      settingsAt(0);
      if (Ops::Mask(masterOn) != 0) held &= ~(1u << q);
      const int frames = held >> q & 1 ? std::min(b.frames, 1) : b.frames;
      for (int n = 0; n < frames; ++n)
      {
        if (moves && n > 0) settingsAt(n);
        const V env = envHeld ? Ops::Load(&b.envValue[q][at]) : Ops::Load(&b.env[n][q][at]);
        const V levelDb = env * own * k24 + Ops::Set1(b.speedEnv[n]) * speed * k24;
        const V moved = Ops::Neq(levelDb, db);
        if (plain && Ops::Mask(moved) == 0)
        {
          Ops::Store(&b.opening[n][q][at], plainOpening);
          continue;
        }
        V base;
        if (based >> n & 1)
          base = Ops::Load(keptBase[n]);
        else
        {
          // The source master scales by how loud the voice sum was (halving by a product gives the quotient).
          const V loud = (Ops::Abs(Ops::Set1(b.sumL[n])) + Ops::Abs(Ops::Set1(b.sumR[n]))) * half;
          const V m = Ops::Select(Ops::Lt(loud, one), loud, one);
          const V srcGain =
              Ops::Select(masterOn, Ops::Select(masterUp, one - master * (one - m), one + master * m), one);
          base = amount * srcGain;
          Ops::Store(keptBase[n], base);
          based |= 1u << n;
        }
        if (Ops::Mask(moved) != 0)
        {
          db = Ops::Select(moved, levelDb, db);
          if (!(kept >> n & 1) || Ops::Mask(Ops::Eq(levelDb, Ops::Load(keptDb[n]))) != Ops::kAll)
          {
            Ops::Store(keptDb[n], levelDb);
            Ops::Store(keptGain[n], levelgain::Gain<Ops>(levelDb));
            kept |= 1u << n;
          }
          gain = Ops::Select(moved, Ops::Load(keptGain[n]), gain);
        }
        const V c = Ops::Select(Ops::Neq(levelDb, zero), base * gain, base);
        Ops::Store(&b.opening[n][q][at], Ops::Select(Ops::Lt(c, one), c, one));
      }
      Ops::Store(&b.openingDb[q][at], db);
      Ops::Store(&b.openingGain[q][at], gain);
    }
  }
  return held | plain;
}

// Whether oscillator q's opening is the same at every sample of the chunk, lane by lane (a NaN never is), for
// the first vecs vectors of lanes.
template <class Ops> bool LaneFilterHeld(const LaneBlock& b, int q, int vecs)
{
  constexpr int W = Ops::kWidth;
  for (int j = 0; j < vecs; ++j)
  {
    const typename Ops::V first = Ops::Load(&b.opening[0][q][j * W]);
    for (int n = 1; n < b.frames; ++n)
      if (Ops::Mask(Ops::Eq(Ops::Load(&b.opening[n][q][j * W]), first)) != Ops::kAll) return false;
  }
  return true;
}

// The chunk's lane-filter openings (LaneOpenings), and the coefficients of each heard filter whose opening holds
// for the chunk worked out once and stored (held[q]): by LaneOpenings' account, or found the same at every sample.
// A held filter's opening is read from the first sample (FilterOpening). While the settings move, none holds: the
// coefficients follow the damping too. It also marks the oscillators whose pole gains are all 1 (unitPoleGains):
// the gains hold for the chunk, while the settings glide too.
template <class Ops, int Vecs> void HoldFilterCoefs(LaneBlock& b, bool (&held)[kOscs])
{
  constexpr int W = Ops::kWidth;
  const uint32_t opensHeld = LaneOpenings<Ops, Vecs>(b);
  for (int q = 0; q < kOscs; ++q)
  {
    const int stages = b.filterKind == LaneBlock::kLadder ? 4 : std::min(b.filterPoles[q], 4);
    bool unit = true;
    for (int k = 0; k < stages && unit; ++k)
      unit = std::all_of(b.poleGain[q][k], b.poleGain[q][k] + Vecs * W, [](double g) { return g == 1.0; });
    b.unitPoleGains[q] = unit;
    held[q] = false;
    if (b.kind[q] != kOscHeard || !b.laneFilter[q] || b.filterMoves) continue;
    if (!(opensHeld >> q & 1) && !LaneFilterHeld<Ops>(b, q, Vecs)) continue;
    held[q] = true;
    for (int j = 0; j < Vecs; ++j)
    {
      LaneFilterCoefs<Ops> coefs;
      MakeFilterCoefs<Ops>(b, q, 0, j * W, Ops::Load(&b.opening[0][q][j * W]), coefs);
      StoreFilterCoefs<Ops>(b, q, j * W, coefs);
    }
  }
}

// The opening of oscillator q's filter at sample n for the lanes at `at`: the first sample's where it holds.
template <class Ops, bool Glides = true>
typename Ops::V FilterOpening(const LaneBlock& b, bool held, int n, int q, int at)
{
  return Ops::Load(&b.opening[held ? 0 : n][q][at]);
}

// One moving-average pole's ring step for the lanes at `at`, both channels: the two samples at the start of the
// window of `length` (leaving[0] the first, leaving[1] the next; 0 in the lanes past the live ones), read before
// the inputs inL, inR go in at the write position, in single precision. Each lane's ring is its voice's own.
// Only a window that shrinks loses the next sample too: without `second` a set may leave leaving[1] at 0.
template <class Ops>
[[gnu::always_inline]] inline void RingExchange(LaneBlock& b, int q, int k, int at, typename Ops::V length, bool second,
                                                typename Ops::V inL, typename Ops::V inR,
                                                typename Ops::V (&leaving)[2][2])
{
  constexpr int W = Ops::kWidth;
  const int live = b.lanes - at < W ? b.lanes - at : W;
  if constexpr (requires { Ops::RingExchange; })
  {
    // A set that reads and writes every lane's ring at once: no lane's values go through memory to the vector.
    Ops::RingExchange(b.boxcarRing[0][q][k] + at, b.boxcarRing[1][q][k] + at, &b.boxcarWrite[q][at], live, length,
                      second, inL, inR, leaving);
  }
  else
  {
    (void)second;
    alignas(64) double input[2][W], oldLength[W], out[2][2][W] = {};
    Ops::Store(oldLength, length);
    Ops::Store(input[0], inL);
    Ops::Store(input[1], inR);
    for (int i = 0; i < live; ++i)
    {
      const int32_t write = b.boxcarWrite[q][at + i];
      const int32_t first = write - static_cast<int32_t>(oldLength[i]);
      for (int ch = 0; ch < 2; ++ch)
      {
        float* ring = b.boxcarRing[ch][q][k][at + i];
        out[0][ch][i] = ring[first & (kSpeedBoxcarLength - 1)];
        out[1][ch][i] = ring[(first + 1) & (kSpeedBoxcarLength - 1)];
        ring[write] = static_cast<float>(input[ch][i]);
      }
    }
    for (int r = 0; r < 2; ++r)
      for (int ch = 0; ch < 2; ++ch) leaving[r][ch] = Ops::Load(out[r][ch]);
  }
}

// Each lane's single-precision values at p as doubles, and back (rounded to nearest, as a cast rounds).
template <class Ops> [[gnu::always_inline]] inline typename Ops::V LoadFloats(const float* p)
{
  if constexpr (requires { Ops::LoadFloats(p); })
    return Ops::LoadFloats(p);
  else
  {
    alignas(64) double v[Ops::kWidth];
    for (int i = 0; i < Ops::kWidth; ++i) v[i] = p[i];
    return Ops::Load(v);
  }
}

template <class Ops> [[gnu::always_inline]] inline void StoreFloats(float* p, typename Ops::V x)
{
  if constexpr (requires { Ops::StoreFloats(p, x); })
    Ops::StoreFloats(p, x);
  else
  {
    alignas(64) double v[Ops::kWidth];
    Ops::Store(v, x);
    for (int i = 0; i < Ops::kWidth; ++i) p[i] = static_cast<float>(v[i]);
  }
}

// Four samples of a ring from position p on, in ring order (p taken round the ring).
inline __m128 RingRun(const float* ring, int32_t p)
{
  constexpr int32_t kWrap = kSpeedBoxcarLength - 1;
  p &= kWrap;
  if (p <= kSpeedBoxcarLength - 4) [[likely]]
    return _mm_loadu_ps(ring + p);
  return _mm_setr_ps(ring[p], ring[(p + 1) & kWrap], ring[(p + 2) & kWrap], ring[(p + 3) & kWrap]);
}

inline void PutRingRun(float* ring, int32_t p, __m128 run)
{
  constexpr int32_t kWrap = kSpeedBoxcarLength - 1;
  p &= kWrap;
  if (p <= kSpeedBoxcarLength - 4) [[likely]]
  {
    _mm_storeu_ps(ring + p, run);
    return;
  }
  alignas(16) float v[4];
  _mm_store_ps(v, run);
  for (int i = 0; i < 4; ++i) ring[(p + i) & kWrap] = v[i];
}

// The moving averages whose windows hold for the chunk, staged: a pole of an oscillator whose coefficients hold
// (HoldFilterCoefs), in a vector whose every live lane has its window one past the target (FilterLanes' step
// leaves it where it is at every sample) and a chunk long at least. Each of its samples then takes off the one
// sample `length` behind its write position, which no write of the chunk reaches: the chunk's leaving samples are
// taken from each lane's ring in one run before it, the inputs are put in their place and go back in one run
// after it (UnstageRings), where each sample would read and write every lane's ring apart. Runs of four samples of
// four lanes turn round between the rings' order and the stage's by the four-by-four transpose. Lanes past the
// live ones leave 0, as RingExchange gives.
template <class Ops, int Vecs> void StageRings(LaneBlock& b, const bool (&held)[kOscs])
{
  constexpr int W = Ops::kWidth;
  constexpr int32_t kWrap = kSpeedBoxcarLength - 1;
  if (b.filterKind != LaneBlock::kMovingAverage) return;
  const int frames = b.frames;
  for (int q = 0; q < kOscs; ++q)
  {
    if (b.kind[q] != kOscHeard || !b.laneFilter[q] || b.limit[q] || !held[q]) continue;
    for (int k = 0; k < b.filterPoles[q]; ++k)
      for (int j = 0; j < Vecs; ++j)
      {
        const int at = j * W;
        const int live = std::min(W, b.lanes - at);
        bool steady = live > 0;
        for (int i = 0; i < live && steady; ++i)
        {
          const double length = b.boxcarLength[q][k][at + i], target = b.filterCoef[0][q][k][at + i];
          const double next = target >= length ? length + 1.0 : (target + 1.0 < length ? length - 1.0 : length);
          steady = (next < 1.0 ? 1.0 : next) == length && length >= frames;
        }
        if (!steady) continue;
        b.boxcarStaged[q][k] |= 1u << j;
        int32_t first[W];
        for (int i = 0; i < live; ++i)
          first[i] = b.boxcarWrite[q][at + i] - static_cast<int32_t>(b.boxcarLength[q][k][at + i]);
        for (int ch = 0; ch < 2; ++ch)
        {
          float(*stage)[kLanes] = b.boxcarStage[ch][q][k];
          int n = 0;
          if constexpr (W % 4 == 0)
            for (; n + 4 <= frames; n += 4)
              for (int g = 0; g < W; g += 4)
              {
                __m128 r[4];
                for (int i = 0; i < 4; ++i)
                  r[i] =
                      g + i < live ? RingRun(b.boxcarRing[ch][q][k][at + g + i], first[g + i] + n) : _mm_setzero_ps();
                _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
                for (int i = 0; i < 4; ++i) _mm_storeu_ps(&stage[n + i][at + g], r[i]);
              }
          for (; n < frames; ++n)
            for (int i = 0; i < W; ++i)
              stage[n][at + i] = i < live ? b.boxcarRing[ch][q][k][at + i][(first[i] + n) & kWrap] : 0.0f;
        }
      }
  }
}

// Puts the staged inputs of the chunk just rendered into the rings at the positions they were written at, and
// clears the stage marks.
template <class Ops, int Vecs> void UnstageRings(LaneBlock& b)
{
  constexpr int W = Ops::kWidth;
  constexpr int32_t kWrap = kSpeedBoxcarLength - 1;
  const int frames = b.frames;
  for (int q = 0; q < kOscs; ++q)
    for (int k = 0; k < 4; ++k)
    {
      const uint32_t staged = b.boxcarStaged[q][k];
      if (staged == 0) continue;
      b.boxcarStaged[q][k] = 0;
      for (int j = 0; j < Vecs; ++j)
      {
        if (!(staged >> j & 1)) continue;
        const int at = j * W;
        const int live = std::min(W, b.lanes - at);
        int32_t first[W];
        for (int i = 0; i < live; ++i) first[i] = b.boxcarWrite[q][at + i] - frames;
        for (int ch = 0; ch < 2; ++ch)
        {
          const float(*stage)[kLanes] = b.boxcarStage[ch][q][k];
          int n = 0;
          if constexpr (W % 4 == 0)
            for (; n + 4 <= frames; n += 4)
              for (int g = 0; g < W && g < live; g += 4)
              {
                __m128 r[4];
                for (int i = 0; i < 4; ++i) r[i] = _mm_loadu_ps(&stage[n + i][at + g]);
                _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
                for (int i = 0; i < 4 && g + i < live; ++i)
                  PutRingRun(b.boxcarRing[ch][q][k][at + g + i], first[g + i] + n, r[i]);
              }
          for (; n < frames; ++n)
            for (int i = 0; i < live; ++i) b.boxcarRing[ch][q][k][at + i][(first[i] + n) & kWrap] = stage[n][at + i];
        }
      }
    }
}

// Both channels of oscillator q's filter at the chunk's sample n for the first Vecs vectors of lanes (vector j at
// lanes j x W), each with its coefficients c[j] at its opening w[j], in place, then wet/dry and the soft limit. The
// vectors' chains are independent, so each step runs for all of them before the next: their latencies overlap.
template <class Ops, int Vecs, bool Glides = true>
[[gnu::always_inline]] inline void FilterLanes(LaneBlock& b, int q, int n, const typename Ops::V (&w)[Vecs],
                                               const LaneFilterCoefs<Ops> (&c)[Vecs], typename Ops::V (&left)[Vecs],
                                               typename Ops::V (&right)[Vecs])
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V zero = Ops::Zero();
  const V one = Ops::Set1(1.0);
  const int poles = b.filterPoles[q];
  const LaneBlock::FilterSettings& f = b.FilterAt<Glides>(n);
  double(*memL)[kLanes] = b.filterMem[0][q];
  double(*memR)[kLanes] = b.filterMem[1][q];
  double(*velL)[kLanes] = b.filterVel[0][q];
  double(*velR)[kLanes] = b.filterVel[1][q];
  // With the power curve, every type but the followers filters the shaped input and unshapes its output; the
  // dry side stays as it is.
  const bool shaped = b.curveA != nullptr && b.filterKind != LaneBlock::kFollower;
  V xL[Vecs], xR[Vecs], sL[Vecs], sR[Vecs], wetL[Vecs], wetR[Vecs];
  // The follower's open lanes bypass it: their memories track the input and only the soft limit applies.
  V open[Vecs];
  for (int j = 0; j < Vecs; ++j)
  {
    xL[j] = sL[j] = left[j];
    xR[j] = sR[j] = right[j];
    open[j] = zero;
  }
  if (shaped)
    for (int j = 0; j < Vecs; ++j)
    {
      sL[j] = CurveLanes<Ops>(b.curveA, xL[j]);
      sR[j] = CurveLanes<Ops>(b.curveA, xR[j]);
    }
  switch (b.filterKind)
  {
  case LaneBlock::kLadder:
  {
    // Four stages whatever the pole count, which picks the stage the output and the resonance come from.
    const int tap = std::min(std::max(poles - 1, 0), 3);
    V kq[Vecs], inL[Vecs], inR[Vecs], tapL[Vecs], tapR[Vecs];
    for (int j = 0; j < Vecs; ++j)
    {
      const int at = j * W;
      kq[j] = LadderFeedbackLanes<Ops>(Ops::Load(&f.ladderFeedback[at]), c[j].a, tap);
      tapL[j] = tapR[j] = zero;
      inL[j] = sL[j] - kq[j] * SaturateSigned<Ops>(Ops::Load(&memL[tap][at]));
      inR[j] = sR[j] - kq[j] * SaturateSigned<Ops>(Ops::Load(&memR[tap][at]));
    }
    // The settings are asked once per stage, not per vector: the vectors' steps then follow one another.
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
    {
      if (b.ladderSaturate)
        for (int j = 0; j < Vecs; ++j)
        {
          inL[j] = Ops::Set1(0.5) * SaturateSigned<Ops>(Ops::Set1(2.0) * inL[j]);
          inR[j] = Ops::Set1(0.5) * SaturateSigned<Ops>(Ops::Set1(2.0) * inR[j]);
        }
      for (int j = 0; j < Vecs; ++j)
      {
        const int at = j * W;
        const V mL = Ops::Load(&memL[k][at]), mR = Ops::Load(&memR[k][at]);
        inL[j] = mL + c[j].a[k] * (inL[j] - mL);
        inR[j] = mR + c[j].a[k] * (inR[j] - mR);
        Ops::Store(&memL[k][at], inL[j]);
        Ops::Store(&memR[k][at], inR[j]);
      }
      // The tapped stage's new memory, kept rather than read back.
      if (k == tap)
        for (int j = 0; j < Vecs; ++j)
        {
          tapL[j] = inL[j];
          tapR[j] = inR[j];
        }
    }
    for (int j = 0; j < Vecs; ++j)
    {
      wetL[j] = (one + kq[j]) * tapL[j];
      wetR[j] = (one + kq[j]) * tapR[j];
    }
    break;
  }
  case LaneBlock::kOnePoles:
  {
    V yL[Vecs], yR[Vecs], inL[Vecs], inR[Vecs];
    for (int j = 0; j < Vecs; ++j)
    {
      yL[j] = inL[j] = sL[j];
      yR[j] = inR[j] = sR[j];
    }
    for (int k = 0; k < poles; ++k)
      for (int j = 0; j < Vecs; ++j)
      {
        const int at = j * W;
        inL[j] = yL[j];
        inR[j] = yR[j];
        const V mL = Ops::Load(&memL[k][at]), mR = Ops::Load(&memR[k][at]);
        yL[j] = mL + c[j].a[k] * (yL[j] - mL);
        yR[j] = mR + c[j].a[k] * (yR[j] - mR);
        Ops::Store(&memL[k][at], yL[j]);
        Ops::Store(&memR[k][at], yR[j]);
      }
    for (int j = 0; j < Vecs; ++j)
    {
      const int at = j * W;
      const V fb = Ops::Load(&f.onePoleFeedback[q][at]), div = Ops::Load(&f.onePoleDivisor[q][at]);
      wetL[j] = (fb * (inL[j] - yL[j]) + yL[j]) / div;
      wetR[j] = (fb * (inR[j] - yR[j]) + yR[j]) / div;
    }
    break;
  }
  case LaneBlock::kStateVariable:
  {
    const V two = Ops::Set1(2.0);
    V yL[Vecs], yR[Vecs];
    for (int j = 0; j < Vecs; ++j)
    {
      yL[j] = sL[j];
      yR[j] = sR[j];
    }
    for (int k = 0; k < poles; ++k)
    {
      const bool band = b.brake && k == poles - 1;
      for (int j = 0; j < Vecs; ++j)
      {
        const int at = j * W;
        const V ic1L = Ops::Load(&memL[k][at]), ic2L = Ops::Load(&velL[k][at]);
        const V ic1R = Ops::Load(&memR[k][at]), ic2R = Ops::Load(&velR[k][at]);
        const V y1L = c[j].h[k] * ic1L + c[j].a[k] * (yL[j] - ic2L);
        const V y2L = ic2L + c[j].a[k] * ic1L + c[j].a2[k] * (yL[j] - ic2L);
        const V y1R = c[j].h[k] * ic1R + c[j].a[k] * (yR[j] - ic2R);
        const V y2R = ic2R + c[j].a[k] * ic1R + c[j].a2[k] * (yR[j] - ic2R);
        Ops::Store(&memL[k][at], two * y1L - ic1L);
        Ops::Store(&velL[k][at], two * y2L - ic2L);
        Ops::Store(&memR[k][at], two * y1R - ic1R);
        Ops::Store(&velR[k][at], two * y2R - ic2R);
        yL[j] = band ? y1L : y2L;
        yR[j] = band ? y1R : y2R;
      }
    }
    for (int j = 0; j < Vecs; ++j)
    {
      wetL[j] = yL[j];
      wetR[j] = yR[j];
    }
    break;
  }
  case LaneBlock::kMovingAverage:
    // Each pole as SpeedFavPole: the input goes into the ring at the write position and into the running sum,
    // and what leaves the window (nothing while it grows, one sample while it holds, two while it shrinks) comes
    // off the sum in ring order; the pole gives the sum over the window's length. The rings are each voice's
    // own, read and written lane by lane; what leaves is read before the write, so a window of the whole ring
    // reads the sample the write replaces.
    for (int j = 0; j < Vecs; ++j)
    {
      const int at = j * W;
      V yL = sL[j], yR = sR[j], lastL = sL[j], lastR = sR[j];
      for (int k = 0; k < poles; ++k)
      {
        // The window moves toward its target by a sample at most, never below 1, once for both channels.
        const V length = Ops::Load(&b.boxcarLength[q][k][at]), target = c[j].a[k];
        const V next = Ops::Select(Ops::Ge(target, length), length + one,
                                   Ops::Select(Ops::Lt(target + one, length), length - one, length));
        const V moved = Ops::Select(Ops::Lt(next, one), one, next);
        Ops::Store(&b.boxcarLength[q][k][at], moved);
        const V count = length - moved; // one less than the samples that leave
        const V once = Ops::Ge(count, zero), twice = Ops::Ge(count, one);
        V leaving[2][2];
        if (b.boxcarStaged[q][k] >> j & 1)
        {
          float* const stageL = &b.boxcarStage[0][q][k][n][at];
          float* const stageR = &b.boxcarStage[1][q][k][n][at];
          leaving[0][0] = LoadFloats<Ops>(stageL);
          leaving[0][1] = LoadFloats<Ops>(stageR);
          leaving[1][0] = leaving[1][1] = zero;
          StoreFloats<Ops>(stageL, yL);
          StoreFloats<Ops>(stageR, yR);
        }
        else
          RingExchange<Ops>(b, q, k, at, length, Ops::Mask(twice) != 0, yL, yR, leaving);
        V sumL = Ops::Load(&b.boxcarSum[0][q][k][at]) + yL;
        V sumR = Ops::Load(&b.boxcarSum[1][q][k][at]) + yR;
        sumL = Ops::Select(once, sumL - leaving[0][0], sumL);
        sumR = Ops::Select(once, sumR - leaving[0][1], sumR);
        sumL = Ops::Select(twice, sumL - leaving[1][0], sumL);
        sumR = Ops::Select(twice, sumR - leaving[1][1], sumR);
        Ops::Store(&b.boxcarSum[0][q][k][at], sumL);
        Ops::Store(&b.boxcarSum[1][q][k][at], sumR);
        lastL = yL;
        lastR = yR;
        yL = sumL / moved;
        yR = sumR / moved;
      }
      for (int i = 0; i < W && at + i < b.lanes; ++i)
        b.boxcarWrite[q][at + i] = (b.boxcarWrite[q][at + i] + 1) & (kSpeedBoxcarLength - 1);
      // The feedback of the last pole's difference (SpeedFavOutput); with Brake the complement of the input.
      const V fb = Ops::Load(&f.onePoleFeedback[q][at]), div = Ops::Load(&f.onePoleDivisor[q][at]);
      wetL[j] = (fb * (lastL - yL) + yL) / div;
      wetR[j] = (fb * (lastR - yR) + yR) / div;
      if (b.brake)
      {
        wetL[j] = sL[j] - wetL[j];
        wetR[j] = sR[j] - wetR[j];
      }
    }
    break;
  default: // kFollower
  {
    // Each pole moves its velocity toward the scaled distance; without Brake, while the distance is within the
    // velocity, at the resonance's rate instead.
    // The power curve scales each step through its tables (SpeedCurve::Scaled).
    const bool curve = b.curveA != nullptr;
    V yL[Vecs], yR[Vecs], reso[Vecs];
    for (int j = 0; j < Vecs; ++j)
    {
      reso[j] = Ops::Load(&f.resonance[j * W]);
      // Open where the lane may bypass and not w < 1 (a NaN opening counts as open, as in the scalar test).
      open[j] =
          Ops::And(Ops::Eq(Ops::Load(&b.bypassable[q][j * W]), one), Ops::Or(Ops::Ge(w[j], one), Ops::Neq(w[j], w[j])));
      yL[j] = xL[j];
      yR[j] = xR[j];
    }
    for (int k = 0; k < poles; ++k)
      for (int j = 0; j < Vecs; ++j)
      {
        const int at = j * W;
        const V a = c[j].a[k];
        const V slow = one - (one - a) * reso[j];
        const V pL = Ops::Load(&memL[k][at]), vL = Ops::Load(&velL[k][at]);
        const V pR = Ops::Load(&memR[k][at]), vR = Ops::Load(&velR[k][at]);
        const V dL = curve ? ScaledLanes<Ops>(b, yL[j] - pL, a) : (yL[j] - pL) * a;
        const V dR = curve ? ScaledLanes<Ops>(b, yR[j] - pR, a) : (yR[j] - pR) * a;
        const V aL = b.brake ? a : Ops::Select(Ops::Gt(Ops::Abs(dL), Ops::Abs(vL)), a, slow);
        const V aR = b.brake ? a : Ops::Select(Ops::Gt(Ops::Abs(dR), Ops::Abs(vR)), a, slow);
        const V nvL = vL + (curve ? ScaledLanes<Ops>(b, dL - vL, aL) : (dL - vL) * aL);
        const V nvR = vR + (curve ? ScaledLanes<Ops>(b, dR - vR, aR) : (dR - vR) * aR);
        const V npL = pL + nvL, npR = pR + nvR;
        // An open lane's memories follow its input instead.
        Ops::Store(&velL[k][at], Ops::Select(open[j], xL[j] - pL, nvL));
        Ops::Store(&velR[k][at], Ops::Select(open[j], xR[j] - pR, nvR));
        Ops::Store(&memL[k][at], Ops::Select(open[j], xL[j], npL));
        Ops::Store(&memR[k][at], Ops::Select(open[j], xR[j], npR));
        yL[j] = npL;
        yR[j] = npR;
      }
    for (int j = 0; j < Vecs; ++j)
    {
      wetL[j] = yL[j];
      wetR[j] = yR[j];
    }
    break;
  }
  }
  if (shaped)
    for (int j = 0; j < Vecs; ++j)
    {
      wetL[j] = CurveLanes<Ops>(b.curveB, wetL[j]);
      wetR[j] = CurveLanes<Ops>(b.curveB, wetR[j]);
    }
  // Negating by a subtraction from 0 differs from the scalar negation only at a zero, where the wet/dry mix
  // x + m (wet - x) gives the same for either sign.
  if (b.mixFlip)
    for (int j = 0; j < Vecs; ++j)
    {
      wetL[j] = zero - wetL[j];
      wetR[j] = zero - wetR[j];
    }
  // A mix of 1 in every lane leaves the difference as it is (1 x d is d to the bit); only a follower's lanes
  // may be open.
  for (int j = 0; j < Vecs; ++j)
  {
    const V mix = Ops::Load(&f.mix[j * W]);
    const bool full = Ops::Mask(Ops::Eq(mix, one)) == Ops::kAll;
    left[j] = full ? (wetL[j] - xL[j]) + xL[j] : mix * (wetL[j] - xL[j]) + xL[j];
    right[j] = full ? (wetR[j] - xR[j]) + xR[j] : mix * (wetR[j] - xR[j]) + xR[j];
  }
  if (b.filterKind == LaneBlock::kFollower)
    for (int j = 0; j < Vecs; ++j)
    {
      left[j] = Ops::Select(open[j], xL[j], left[j]);
      right[j] = Ops::Select(open[j], xR[j], right[j]);
    }
  // The soft limit, worked out only when some lane of some vector is beyond full scale: within it, it changes
  // nothing.
  int over = 0;
  for (int j = 0; j < Vecs; ++j)
    over |= Ops::Mask(Ops::Or(Ops::Gt(Ops::Abs(left[j]), one), Ops::Gt(Ops::Abs(right[j]), one)));
  if (over != 0)
    for (int j = 0; j < Vecs; ++j)
    {
      left[j] = SoftLimit<Ops>(left[j]);
      right[j] = SoftLimit<Ops>(right[j]);
    }
}
} // namespace
} // namespace voicelanes
