// The lane kernel's envelope step: one oscillator's envelopes of a register of lanes, sample by sample.
#pragma once

// Included only by the per-set translation units, after their Ops (which here also gathers table entries at
// whole-number indices held as doubles). Each lane does LUTEnvelope::Process's arithmetic for its stage, in the
// same order, so its levels are the envelope's own to the bit; whatever ends a stage (a segment's end, a segment
// without time) stops the run before that sample, for the voice's own envelope to take. The fades are not
// advanced here.

#include "instrument/dsp/CosineTable.h"
#include "instrument/dsp/LUTEnvelope.h"
#include "instrument/dsp/VoiceLanes.h"

#include <algorithm>

namespace voicelanes
{
namespace
{
// A table position of each lane, as LUTEnvelope::LutRead takes it from x: clamped x, the entry at or below it
// and the fraction past that entry; and whether every lane's four points lie away from the table's ends.
template <class Ops> struct EnvelopeAt
{
  using V = typename Ops::V;
  static constexpr double kLast = LUTEnvelope<double>::kLUTSize - 1;
  V x, i, f;
  bool inside;

  [[gnu::always_inline]] explicit EnvelopeAt(V at)
  {
    const V zero = Ops::Zero(), one = Ops::Set1(1.0);
    // Past 1 is 1; below 0, and NaN, is 0.
    Locate(Ops::Select(Ops::Ge(at, zero), Ops::Select(Ops::Lt(one, at), one, at), zero));
  }

  // A position known to lie in 0..1 in every lane, which the clamp would leave as it is.
  struct InRange
  {
  };
  [[gnu::always_inline]] EnvelopeAt(V at, InRange) { Locate(at); }

  [[gnu::always_inline]] void Locate(V clamped)
  {
    const V one = Ops::Set1(1.0);
    x = clamped;
    const V p = x * Ops::Set1(kLast);
    i = Ops::Trunc(p);
    f = p - i;
    inside = Ops::Mask(Ops::Or(Ops::Lt(i, one), Ops::Ge(i + one, Ops::Set1(kLast)))) == 0;
  }

  // LutRead of the table (null: a straight segment) at this position.
  [[gnu::always_inline]] V Read(const double* table) const
  {
    if (!table) return x;
    const V zero = Ops::Zero(), one = Ops::Set1(1.0), last = Ops::Set1(kLast);
    if (inside) return Ops::CubicAt(table, i - one, f);
    // At an end, the end entry stands in for the points past it.
    const V y0 = Ops::Gather(table, Ops::Select(Ops::Lt(i, one), zero, i - one));
    const V y1 = Ops::Gather(table, i);
    const V y2 = Ops::Gather(table, Ops::Min(i + one, last));
    const V y3 = Ops::Gather(table, Ops::Min(i + Ops::Set1(2.0), last));
    return tonwell_sinlut::CatmullRomPoints(y0, y1, y2, y3, f);
  }
};

// Each segment table's cubic at the lanes' entries, kept from sample to sample while no lane's entry moves on,
// then taken again for the register by the same arithmetic as the plain read, so the levels keep their bits. At
// a high sample rate a segment stays at one entry for many samples (an attack of 50 ms at 768 kHz for about 40),
// and most samples take only the polynomial.
template <class Ops> struct KeptCubic
{
  using V = typename Ops::V;
  V a = Ops::Zero(), b = Ops::Zero(), c = Ops::Zero(), y1 = Ops::Zero();

  // The cubics of table at entries i, the points as EnvelopeAt::Read gathers them at the table's ends.
  [[gnu::always_inline]] void Take(const double* table, V i)
  {
    const V zero = Ops::Zero(), one = Ops::Set1(1.0), last = Ops::Set1(EnvelopeAt<Ops>::kLast);
    const V y0 = Ops::Gather(table, Ops::Select(Ops::Lt(i, one), zero, i - one));
    y1 = Ops::Gather(table, i);
    const V y2 = Ops::Gather(table, Ops::Min(i + one, last));
    const V y3 = Ops::Gather(table, Ops::Min(i + Ops::Set1(2.0), last));
    tonwell_sinlut::CatmullRomCoefficients(y0, y1, y2, y3, a, b, c);
  }

  // Lane by lane, this cubic where mask is set and the other's elsewhere.
  [[gnu::always_inline]] void Merge(typename Ops::V mask, const KeptCubic& other)
  {
    a = Ops::Select(mask, other.a, a);
    b = Ops::Select(mask, other.b, b);
    c = Ops::Select(mask, other.c, c);
    y1 = Ops::Select(mask, other.y1, y1);
  }

  [[gnu::always_inline]] V At(V f) const { return tonwell_sinlut::CatmullRomAt(a, b, c, y1, f); }
};

// The plain reads: every sample loads its points.
template <class Ops> struct FreshCubics
{
  using V = typename Ops::V;
  static constexpr bool kInRange = false;
  FreshCubics(const LaneBlock::EnvelopeLanes&, V, V, V) {}
  void Next(const EnvelopeAt<Ops>&) {}
  [[gnu::always_inline]] V Segment(const double* table, const EnvelopeAt<Ops>& at) const { return at.Read(table); }
  [[gnu::always_inline]] V Blend(const double* table, const EnvelopeAt<Ops>& at) const { return at.Read(table); }
};

// The kept reads: each lane's own stage's cubic, one polynomial for the register whatever stages its lanes are
// in (and one more for the decay blend). Lanes whose stage has no table read the straight segment, x. Taken only
// for positions in 0..1 (see AdvanceEnvelopeLanes), which are read without the clamp.
template <class Ops> class StageCubics
{
  using V = typename Ops::V;

public:
  static constexpr bool kInRange = true;
  StageCubics(const LaneBlock::EnvelopeLanes& e, V attack, V decay, V release)
      : mE(e), mAttack(attack), mDecay(decay), mRelease(release)
  {
    if (!e.attack) mStraight = Ops::Or(mStraight, attack);
    if (!e.decay) mStraight = Ops::Or(mStraight, decay);
    if (!e.release) mStraight = Ops::Or(mStraight, release);
  }

  // Takes the segment read at this position: new cubics first where a lane's entry moved on.
  [[gnu::always_inline]] void Next(const EnvelopeAt<Ops>& at)
  {
    if (Ops::Mask(Ops::Neq(at.i, mEntries)) != 0) [[unlikely]]
      Take(at.i);
    mRead = Ops::Select(mStraight, at.x, mCubic.At(at.f));
  }
  [[gnu::always_inline]] V Segment(const double*, const EnvelopeAt<Ops>&) const { return mRead; }
  [[gnu::always_inline]] V Blend(const double*, const EnvelopeAt<Ops>& at) const { return mBlend.At(at.f); }

private:
  void Take(V i)
  {
    KeptCubic<Ops> table;
    const auto merge = [&](const double* t, V stage)
    {
      if (!t || Ops::Mask(stage) == 0) return;
      table.Take(t, i);
      mCubic.Merge(stage, table);
    };
    merge(mE.attack, mAttack);
    merge(mE.decay, mDecay);
    merge(mE.release, mRelease);
    if (mE.blend && Ops::Mask(mDecay) != 0) mBlend.Take(mE.blend, i);
    mEntries = i;
  }

  const LaneBlock::EnvelopeLanes& mE;
  const V mAttack, mDecay, mRelease;
  V mStraight = Ops::Zero();
  V mEntries = Ops::Set1(-1.0), mRead = Ops::Zero();
  KeptCubic<Ops> mCubic, mBlend;
};

// A register's lanes in stages of every kind (kAnyStage), or all in the one moving stage named.
constexpr int kAnyStage = -100;

// One oscillator's envelopes in a register of lanes, as LUTEnvelope::Process takes each lane's level from its
// stage and segment position. Reads: the segment tables' reader. Only: kAnyStage, or the stage every lane is in,
// whose level is then its stage's alone: the choices between the stages would pick it in every lane.
template <class Ops, template <class> class Reads, int Only = kAnyStage> class EnvelopeLevels
{
  using V = typename Ops::V;
  using Env = LUTEnvelope<double>;

public:
  EnvelopeLevels(const LaneBlock::EnvelopeLanes& e, int lane)
      : mE(e), mStage(Ops::Load(&e.stage[lane])), mAttack(Ops::Eq(mStage, Ops::Set1(Env::kAttack))),
        mDecay(Ops::Eq(mStage, Ops::Set1(Env::kDecay))), mSustain(Ops::Eq(mStage, Ops::Set1(Env::kSustain))),
        mRelease(Ops::Eq(mStage, Ops::Set1(Env::kRelease))), mAnyAttack(Ops::Mask(mAttack) != 0),
        mAnyDecay(Ops::Mask(mDecay) != 0), mAnySustain(Ops::Mask(mSustain) != 0), mAnyRelease(Ops::Mask(mRelease) != 0),
        mBase(Ops::Load(&e.base[lane])), mSpan(Ops::Load(&e.span[lane])), mLevel(Ops::Load(&e.sustain[lane])),
        mKeep(Ops::Set1(1.0) - mLevel), mReads(e, mAttack, mDecay, mRelease)
  {
  }

  V Moving() const { return Ops::Or(Ops::Or(mAttack, mDecay), mRelease); }

  // The level at segment position pos.
  [[gnu::always_inline]] V At(V pos)
  {
    const V zero = Ops::Zero(), one = Ops::Set1(1.0);
    // One table position for the segments: every lane reads its own stage's table there.
    const EnvelopeAt<Ops> at =
        Reads<Ops>::kInRange ? EnvelopeAt<Ops>(pos, typename EnvelopeAt<Ops>::InRange{}) : EnvelopeAt<Ops>(pos);
    if (Only != kAnyStage || mAnyAttack || mAnyDecay || mAnyRelease) mReads.Next(at);
    if constexpr (Only == Env::kAttack) return mBase + mSpan * mReads.Segment(mE.attack, at);
    if constexpr (Only == Env::kDecay) return DecayAt(at);
    if constexpr (Only == Env::kRelease) return mBase * (one - mReads.Segment(mE.release, at));
    V v = zero; // idle, and any stage no operation writes
    if (mAnyAttack) v = Ops::Select(mAttack, mBase + mSpan * mReads.Segment(mE.attack, at), v);
    if (mAnyDecay) v = Ops::Select(mDecay, DecayAt(at), v);
    if (mAnySustain) v = Ops::Select(mSustain, mLevel, v);
    if (mAnyRelease) v = Ops::Select(mRelease, mBase * (one - mReads.Segment(mE.release, at)), v);
    return v;
  }

private:
  [[gnu::always_inline]] V DecayAt(const EnvelopeAt<Ops>& at) const
  {
    const V zero = Ops::Zero(), one = Ops::Set1(1.0);
    if (!mE.blend) return one - mKeep * mReads.Segment(mE.decay, at); // the distance from full level to sustain
    const V mixed = mReads.Segment(mE.decay, at) + mLevel * mReads.Blend(mE.blend, at);
    return Ops::Select(Ops::Lt(mixed, zero), zero, Ops::Select(Ops::Lt(one, mixed), one, mixed));
  }

  const LaneBlock::EnvelopeLanes& mE;
  const V mStage, mAttack, mDecay, mSustain, mRelease;
  const bool mAnyAttack, mAnyDecay, mAnySustain, mAnyRelease;
  const V mBase, mSpan, mLevel, mKeep;
  Reads<Ops> mReads;
};

// How many samples from here on no moving lane can reach the end of its segment, each stepping pos by step. Each
// sum below 1 rounds off at most 2^-54, so after k steps a lane lies at most pos + k (step + 2^-54); k at most the
// quotient below less 1 keeps that under 1 - 2^-40, the quotient's own roundings included. A NaN, a lane near its
// end or one that steps back past -2^-50 gives 0.
template <class Ops> int StepsClearOfEnd(typename Ops::V pos, typename Ops::V step, typename Ops::V moving)
{
  constexpr int W = Ops::kWidth;
  alignas(64) double at[W], by[W];
  Ops::Store(at, pos);
  Ops::Store(by, step);
  const int mask = Ops::Mask(moving);
  int clear = kChunk;
  for (int l = 0; l < W; ++l)
  {
    if (!(mask >> l & 1)) continue;
    const double k = (1.0 - at[l] - 0x1p-40) / (by[l] + 0x1p-50);
    if (!(k >= 2.0)) return 0;
    clear = std::min(clear, static_cast<int>(std::min(k, double(kChunk) + 1.0)) - 1);
  }
  return clear;
}

// The samples from..frames-1 of one oscillator's envelopes in a register of lanes. With EverySample each sample's
// level is taken and written; without, only the last one's: the positions step sample by sample all the same, so
// the stages end at the same samples and the last level is the same. Only: as EnvelopeLevels takes it; with a
// stage named every lane moves.
template <class Ops, template <class> class Reads, bool EverySample, int Only = kAnyStage>
int EnvelopeRun(LaneBlock& b, int q, int lane, int from)
{
  using V = typename Ops::V;
  LaneBlock::EnvelopeLanes& e = b.envelopes;
  const V one = Ops::Set1(1.0);
  EnvelopeLevels<Ops, Reads, Only> levels(e, lane);
  const V moving = levels.Moving();
  const bool anyMoving = Ops::Mask(moving) != 0;
  const V step = Ops::Load(&e.step[lane]), scale = Ops::Load(&e.scale[lane]);
  V pos = Ops::Load(&e.pos[lane]), last = pos;
  V out = Ops::Load(&e.out[lane]), scaled = Ops::Load(&e.scaled[lane]);
  // Before sample clear no segment ends: those samples do not look.
  const int clear = anyMoving ? from + StepsClearOfEnd<Ops>(pos, step, moving) : b.frames;
  // Whether some moving lane reaches the end of its segment at this position.
  const auto ends = [&](V next)
  {
    if constexpr (Only == kAnyStage)
      return Ops::Mask(Ops::And(moving, Ops::Ge(next, one))) != 0;
    else
      return Ops::Mask(Ops::Ge(next, one)) != 0;
  };
  int n = from;
  for (; n < b.frames; ++n)
  {
    const V next = pos + step;
    if (n >= clear && ends(next)) break;
    if constexpr (EverySample)
    {
      out = levels.At(pos);
      scaled = out * scale;
      Ops::Store(&b.env[n][q][lane], scaled);
    }
    else
      last = pos;
    pos = Only == kAnyStage ? Ops::Select(moving, next, pos) : next;
  }
  Ops::Store(&e.pos[lane], pos);
  if constexpr (!EverySample)
  {
    if (n == from) return n;
    out = levels.At(last);
    scaled = out * scale;
    Ops::Store(&b.env[n - 1][q][lane], scaled);
  }
  Ops::Store(&e.out[lane], out);
  Ops::Store(&e.scaled[lane], scaled);
  return n;
}

// Lanes whose moving segments all step by less than this many table entries per sample keep their cubics: a
// register of eight then takes new ones at no more than one sample in four, which pays for the mispredicted
// branch there. Faster segments read afresh at every sample.
constexpr double kKeptCubicsStep = 1.0 / 32.0;

// EnvelopeRun writing every level. Notes struck together move through their stages together: a register all in
// one stage takes its level alone.
template <class Ops, template <class> class Reads>
int EveryLevelRun(LaneBlock& b, int q, int lane, int from, typename Ops::V stage)
{
  using Env = LUTEnvelope<double>;
  const auto all = [&](int s) { return Ops::Mask(Ops::Eq(stage, Ops::Set1(s))) == Ops::kAll; };
  if (all(Env::kDecay)) return EnvelopeRun<Ops, Reads, true, Env::kDecay>(b, q, lane, from);
  if (all(Env::kAttack)) return EnvelopeRun<Ops, Reads, true, Env::kAttack>(b, q, lane, from);
  if (all(Env::kRelease)) return EnvelopeRun<Ops, Reads, true, Env::kRelease>(b, q, lane, from);
  return EnvelopeRun<Ops, Reads, true>(b, q, lane, from);
}

template <class Ops> int AdvanceEnvelopeLanes(LaneBlock& b, int q, int lane, int from)
{
  using V = typename Ops::V;
  using Env = LUTEnvelope<double>;
  LaneBlock::EnvelopeLanes& e = b.envelopes;
  const V stage = Ops::Load(&e.stage[lane]);
  const V moving = Ops::Or(Ops::Or(Ops::Eq(stage, Ops::Set1(Env::kAttack)), Ops::Eq(stage, Ops::Set1(Env::kDecay))),
                           Ops::Eq(stage, Ops::Set1(Env::kRelease)));
  // A segment without time ends at its first sample.
  if (Ops::Mask(Ops::And(moving, Ops::Eq(Ops::Load(&e.inc[lane]), Ops::Zero()))) != 0) return from;
  if (!e.everySample) return EnvelopeRun<Ops, FreshCubics, false>(b, q, lane, from);
  const V step = Ops::Load(&e.step[lane]), pos = Ops::Load(&e.pos[lane]);
  const V zero = Ops::Zero(), one = Ops::Set1(1.0);
  // Positions from 0 to 1 that step forward stay there: a moving lane stops before it reaches 1, the others hold.
  const bool inRange =
      Ops::Mask(Ops::And(Ops::And(Ops::Ge(pos, zero), Ops::Ge(one, pos)), Ops::Ge(step, zero))) == Ops::kAll;
  const V entrySteps = step * Ops::Set1(Env::kLUTSize - 1);
  if (inRange && Ops::Mask(Ops::And(moving, Ops::Ge(entrySteps, Ops::Set1(kKeptCubicsStep)))) == 0)
    return EveryLevelRun<Ops, StageCubics>(b, q, lane, from, stage);
  return EveryLevelRun<Ops, FreshCubics>(b, q, lane, from, stage);
}
} // namespace
} // namespace voicelanes
