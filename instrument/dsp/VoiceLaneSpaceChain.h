// The space chain: the lane kernel's loop for oscillators that read space tables or the cosine table, held still.
#pragma once

// Included by VoiceLaneKernel.h after the helpers it builds on (the space reads, the phase step, the cosine
// reads, the voice sums), within its internal linkage.
//
// The usual shape of a sound made of space tables: no LFO, no pitch envelope moving, and every oscillator that is
// heard either reads the cosine table alone or blends a space table of the common form into its sides (main and
// first optional arrays for the sides, second and fifth for the cosine side at the sides' mean position, every
// array's cubic segments kept, no cross-fade), with its A/B and AB/C blends on one side of 100 % in every lane
// and at every sample of the chunk (a glide may move them).
// The general loop asks each of these things at every sample; here they are settled before the sample loop, and the
// vectors of lanes go through each step side by side (their cosine reads together). The oscillators stay a loop:
// six copies of a space reader's code outgrow the instruction cache, which costs more than the registers would
// save. The operations are the general loop's for this shape, in its order, and give the same bits; where a step
// is left out (a factor of exactly 1, the right side's copy of the left side's work) its result is the same.

namespace voicelanes
{
namespace
{
struct SpaceChain
{
  // Per oscillator: every live lane's A/B (AB/C) blend past 100 % at every sample of the chunk, or none's.
  bool abHigh[kOscs];
  bool abcHigh[kOscs];
};

// Whether a blend of the live lanes is past 100 % in every one of them (high) or in none. The lanes past them
// may take the other way: what is worked out there is not heard.
inline bool LanesAgree(const double* blend, int live, bool& high)
{
  int over = 0;
  for (int l = 0; l < live; ++l) over += !(blend[l] <= 1.0);
  high = over == live;
  return high || over == 0;
}

// Whether heard oscillator q blends no space table, or one of the chain's form whose blends the live lanes take
// alike at every sample of the chunk (each blend past 100 % in all of them, high, or in none).
inline bool SpaceChainTable(const LaneBlock& b, int q, int live, bool& abHigh, bool& abcHigh)
{
  if (!b.space[q]) return true;
  const LaneBlock::SpaceTable& t = b.table[q];
  if (!t.aux || !t.aux2 || !t.aux5 || t.aux3 || t.aux4 || t.loop >= 1.0) return false;
  // The chain reads the arrays' segments in pairs (kept where the table keeps every array's segments).
  if (!t.sidePairs || !t.meanPairs) return false;
  if (!LanesAgree(b.AbAt(0)[q], live, abHigh) || !LanesAgree(b.AbcAt(0)[q], live, abcHigh)) return false;
  // A glide may carry a blend across 100 % within the chunk: then the general loop, which takes both ways, renders.
  for (int n = 1; n < (b.blendsMove ? b.frames : 0); ++n)
  {
    bool abHighAt, abcHighAt;
    if (!LanesAgree(b.abAt[n][q], live, abHighAt) || !LanesAgree(b.abcAt[n][q], live, abcHighAt) ||
        abHighAt != abHigh || abcHighAt != abcHigh)
      return false;
  }
  return true;
}

// Oscillator q's table of the chain's form blended into its sides (from the sines sineL, sineR) and, where the
// cosine side is read (cosRead), into the cosine reading cosValue, for the lanes of a vector, with their blends at
// this sample (A/B from abAt, AB/C from abcAt): at frame, phase position pos and phase-matrix offsets u0, u1; leftAt
// is pos + u0, and sameSides whether u0 and u1 are alike in every lane.
template <class Ops>
[[gnu::always_inline]] inline void
SpaceChainSides(const LaneBlock& b, int q, const double* abAt, const double* abcAt, bool abHigh, bool kHigh,
                bool cosRead, typename Ops::V frame, typename Ops::V pos, typename Ops::V u0, typename Ops::V u1,
                typename Ops::V leftAt, bool sameSides, typename Ops::V sineL, typename Ops::V sineR,
                typename Ops::V& sideL, typename Ops::V& sideR, typename Ops::V& cosValue)
{
  using V = typename Ops::V;
  const V one = Ops::Set1(1.0);
  const V two = Ops::Set1(2.0);
  const LaneBlock::SpaceTable& table = b.table[q];
  // The table's arrays at the sides' positions, blended A/B, then AB/C, into the sines; the cosine side reads the
  // fifth array (for the main one) and the second (for the first) at the sides' mean position.
  const SpacePoint<Ops> atL = SpaceAt<Ops, kPairShift>(table, frame, false, leftAt);
  V mL, aL;
  SpacePairCubic<Ops>(table.sidePairs, atL.at, atL.t, mL, aL);
  V mR = mL, aR = aL;
  if (!sameSides)
  {
    const SpacePoint<Ops> atR = SpaceAt<Ops, kPairShift>(table, frame, false, pos + u1);
    SpacePairCubic<Ops>(table.sidePairs, atR.at, atR.t, mR, aR);
  }
  // The cosine side's arrays at the sides' mean position; with the sides alike that is the sides' own: (u + u) x 0.5
  // is u, exactly.
  SpacePoint<Ops> midApart;
  const SpacePoint<Ops>* mid = &atL;
  V e3 = Ops::Zero(), a3 = e3;
  if (cosRead)
  {
    if (!sameSides)
    {
      midApart = SpaceAt<Ops, kPairShift>(table, frame, false, pos + (u0 + u1) * 0.5);
      mid = &midApart;
    }
    SpacePairCubic<Ops>(table.meanPairs, mid->at, mid->t, e3, a3);
  }
  const V s1 = Ops::Set1(table.mainScale), s2 = Ops::Set1(table.auxScale);
  const V s3 = Ops::Set1(table.cosMainScale), s4 = Ops::Set1(table.cosAuxScale);
  const V ab = Ops::Load(abAt);
  const V k = Ops::Load(abcAt);
  // The blends, each way of the two taken as a branch of its own: as one expression the compiler works out both
  // ways and keeps one.
  const auto blend = [&](auto abPast, auto kPast) __attribute__((always_inline))
  {
    const auto blendAB = [&](V sine, V m, V aux, V sm, V sa)
    {
      if constexpr (decltype(abPast)::value)
        return oscformula::SpaceBlendPast(sine, m, aux, two - ab, ab - one, sm, sa);
      else
        return oscformula::SpaceBlendUpTo(sine, m, aux, ab, sm, sa);
    };
    const auto blendABC = [&](V sine, V blended, V m)
    {
      if constexpr (decltype(kPast)::value)
        return oscformula::SpaceMixPast(blended, m, k);
      else
        return oscformula::SpaceMixUpTo(sine, blended, k);
    };
    sideL = blendABC(sineL, blendAB(sineL, mL, aL, s1, s2), mL);
    sideR = sameSides ? sideL : blendABC(sineR, blendAB(sineR, mR, aR, s1, s2), mR);
    if (cosRead) cosValue = blendABC(cosValue, blendAB(cosValue, e3, a3, s3, s4), e3);
  };
  if (abHigh)
  {
    if (kHigh)
      blend(std::true_type{}, std::true_type{});
    else
      blend(std::true_type{}, std::false_type{});
  }
  else if (kHigh)
    blend(std::false_type{}, std::true_type{});
  else
    blend(std::false_type{}, std::false_type{});
}

// Whether the block's chain (no LFO, no moving pitch) takes the space chain, and its plan when it does.
template <class Ops, int Vecs> bool SpaceChainOf(const LaneBlock& b, SpaceChain& chain)
{
  for (int q = 0; q < kOscs; ++q)
  {
    chain.abHigh[q] = chain.abcHigh[q] = false;
    if (b.kind[q] != kOscHeard) continue;
    if (b.frameSet[q] || b.ampRow[q]) return false;
    if (!SpaceChainTable(b, q, std::min(b.lanes, Vecs * Ops::kWidth), chain.abHigh[q], chain.abcHigh[q])) return false;
  }
  return true;
}

// The space chain through the chunk for the first Vecs vectors of lanes, of which the first live are added into
// the output. Everything it calls is inlined, so that the vector registers are not spilled around calls.
template <class Ops, int Vecs> [[gnu::flatten]] void RenderSpaceVecs(LaneBlock& b, const SpaceChain& chain)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V zero = Ops::Zero();
  const V one = Ops::Set1(1.0);
  const V scale = Ops::Set1(kOutputScale);
  const V huge = Ops::Set1(std::numeric_limits<double>::max());
  const int live = b.lanes < Vecs * W ? b.lanes : Vecs * W;
  const int length = b.frames;

  // The plan as the sample loop reads it, out of the block it writes through.
  OscKind kind[kOscs];
  bool rowRead[kOscs], space[kOscs], cosRead[kOscs], cosPlain[kOscs], held[kOscs], limit[kOscs], filter[kOscs];
  bool unmultiplied[kOscs], posFixed[kOscs], phaseInCycle[kOscs], coefsHeld[kOscs];
  V phase[kOscs][Vecs], prevL[kOscs][Vecs], prevR[kOscs][Vecs], frameKept[kOscs][Vecs];
  V posHeld[kOscs][Vecs], gainHeld[kOscs][Vecs];
  for (int q = 0; q < kOscs; ++q)
  {
    kind[q] = b.kind[q];
    rowRead[q] = kind[q] == kOscHeard && b.phaseRow[q];
    space[q] = b.space[q];
    cosRead[q] = b.cosRead[q];
    cosPlain[q] = b.cosQuiet[q] || b.cosAsIs[q];
    unmultiplied[q] = Unmultiplied(b, q, Vecs * W);
    held[q] = b.envConst[q];
    limit[q] = b.limit[q];
    filter[q] = b.laneFilter[q];
    for (int j = 0; j < Vecs; ++j)
    {
      const int at = j * W;
      phase[q][j] = Ops::Load(&b.phase[q][at]);
      prevL[q][j] = Ops::Load(&b.prevL[q][at]);
      prevR[q][j] = Ops::Load(&b.prevR[q][at]);
      frameKept[q][j] = space[q] ? Ops::Load(&b.frame[q][at]) : zero;
      const V env = Ops::Load(&b.envValue[q][at]);
      posHeld[q][j] = oscformula::PhaseOffset(Ops::Load(&b.posDyn[q][at]), env, Ops::Load(&b.posDeg[q][at]));
      gainHeld[q][j] = env * Ops::Load(&b.kls[q][at]) * scale;
    }
    // As in the general loop: an offset that does not follow the envelope is fixed for the chunk.
    posFixed[q] = !b.phaseMoves[q] && (held[q] || (kind[q] == kOscHeard && PhaseOffsetFixed<Ops, Vecs>(b, q)));
    if (!held[q] && posFixed[q])
      for (int j = 0; j < Vecs; ++j)
        posHeld[q][j] = oscformula::PhaseOffset(Ops::Load(&b.posDyn[q][j * W]), zero, Ops::Load(&b.posDeg[q][j * W]));
    phaseInCycle[q] = PhaseStaysInCycle<Ops, Vecs>(b, q);
  }

  HoldFilterCoefs<Ops, Vecs>(b, coefsHeld);

  double* const outL = b.outL;
  double* const outR = b.outR;
  for (int n = 0; n < length; ++n)
  {
    for (int q = kOscs - 1; q >= 0; --q)
    {
      if (kind[q] == kOscOff)
      {
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          prevL[q][j] = prevR[q][j] = zero;
        });
        continue;
      }

      // The phase matrix, before the phase moves. A lane whose cell is 0 adds nothing, not even 0 times a source
      // that is not finite.
      V rowL[Vecs], rowR[Vecs];
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        rowL[j] = rowR[j] = zero;
      });
      if (rowRead[q])
        for (int c = 0; c < kCells; ++c)
        {
          const LaneBlock::CellUse cellUse = b.cellUse[q][c];
          if (cellUse == LaneBlock::kCellNone) continue;
          const double* cell = b.CellsAt(n)[q][c];
          const uint8_t mode = b.cellMode[q][c];
          if (c < kOscs && cellUse == LaneBlock::kCellAll && mode == kPhaseScaleOne)
            Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
              constexpr int j = decltype(vec)::value;
              const V r = Ops::Load(cell + j * W);
              rowL[j] = rowL[j] + r * prevL[c][j];
              rowR[j] = rowR[j] + r * prevR[c][j];
            });
          else
            Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
              constexpr int j = decltype(vec)::value;
              const V r = Ops::Load(cell + j * W);
              const V xL = ShapeCell<Ops>(mode, c < kOscs ? prevL[c][j] : Ops::Set1(b.sumL[n]));
              const V xR = ShapeCell<Ops>(mode, c < kOscs ? prevR[c][j] : Ops::Set1(b.sumR[n]));
              const V use = Ops::Neq(r, zero);
              rowL[j] = rowL[j] + Ops::And(use, r * xL);
              rowR[j] = rowR[j] + Ops::And(use, r * xR);
            });
        }

      // The phase step; a space table moves on one frame per wrap, back to the loop frame past its end. Where
      // every lane's phase and increment are within a cycle, the step past 1 comes back by exactly 1.
      const LaneBlock::SpaceTable& table = b.table[q];
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        const V inc = Ops::Load(&b.IncAt(n)[q][j * W]);
        V wrapped;
        if (phaseInCycle[q])
        {
          const V p = phase[q][j] + inc;
          wrapped = Ops::Ge(p, one);
          phase[q][j] = p - Ops::And(wrapped, one);
        }
        else
          phase[q][j] = StepPhase<Ops>(phase[q][j], inc, wrapped);
        if (space[q] && Ops::Mask(wrapped) != 0)
        {
          const V frame = frameKept[q][j];
          V next = frame + one;
          next = Ops::Select(Ops::Ge(next, Ops::Set1(table.frames)), Ops::Set1(table.loopFrame), next);
          frameKept[q][j] = Ops::Select(wrapped, next, frame);
        }
      });
      if (kind[q] == kOscSilent)
      {
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          prevL[q][j] = prevR[q][j] = zero;
        });
        continue;
      }

      // The positions, then the cosine-table reads of every vector side by side.
      V env[Vecs], pos[Vecs], sineL[Vecs], sineR[Vecs], cosValue[Vecs];
      bool sameSides[Vecs];
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        const int at = j * W;
        env[j] = held[q] ? Ops::Load(&b.envValue[q][at]) : Ops::Load(&b.env[n][q][at]);
        pos[j] = phase[q][j] + (posFixed[q] ? posHeld[q][j]
                                            : oscformula::PhaseOffset(Ops::Load(b.PosDynAt(n, q) + at), env[j],
                                                                      Ops::Load(b.PosDegAt(n, q) + at)));
        sineL[j] = pos[j] + rowL[j];
        sameSides[j] = !rowRead[q] || Ops::Mask(Ops::Eq(rowR[j], rowL[j])) == Ops::kAll;
        cosValue[j] = zero;
        if (cosRead[q])
          cosValue[j] = oscformula::CosinePosition(pos[j], rowL[j], rowR[j], Ops::Load(b.CosPhaseAt(n, q) + at),
                                                   Ops::Load(b.CosTermAt(n, q) + at));
      });
      V leftAt[Vecs];
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        leftAt[j] = sineL[j];
      });
      CosTabs<Ops, Vecs>(b, sineL);
      if (cosRead[q]) CosTabs<Ops, Vecs>(b, cosValue);
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        sineR[j] = sineL[j];
        if (!sameSides[j])
        {
          const auto same = Ops::Eq(rowR[j], rowL[j]);
          sineR[j] = Ops::Select(same, sineL[j], Ops::CosTab(b, pos[j] + rowR[j]));
        }
      });

      V outsL[Vecs], outsR[Vecs];
      const double* const abRow = b.AbAt(n)[q];
      const double* const abcRow = b.AbcAt(n)[q];
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        const int at = j * W;
        V sideL = sineL[j], sideR = sineR[j];
        if (space[q])
          SpaceChainSides<Ops>(b, q, abRow + at, abcRow + at, chain.abHigh[q], chain.abcHigh[q], cosRead[q],
                               frameKept[q][j], pos[j], rowL[j], rowR[j], leftAt[j], sameSides[j], sineL[j], sineR[j],
                               sideL, sideR, cosValue[j]);
        if (cosRead[q]) cosValue[j] = Ops::And(Ops::Neq(Ops::Load(b.CosLevelAt(n, q) + at), zero), cosValue[j]);

        // The level stage at amplitude 1, as the general loop's.
        const V sines = Ops::Load(b.SineLevelAt(n, q) + at);
        const V cosPart = Ops::Load(b.CosSignedAt(n, q) + at) * cosValue[j];
        V cosL = cosPart, cosR = cosPart;
        // At multiply 0 in every lane the factor is 0 x (|side| - 1) + 1, which is 1 where the sides are finite:
        // the part is then the cosine part itself.
        if (!cosPlain[q] && !(unmultiplied[q] && Ops::Mask(Ops::And(Ops::Ge(huge, Ops::Abs(sideL)),
                                                                    Ops::Ge(huge, Ops::Abs(sideR)))) == Ops::kAll))
        {
          const V mult = Ops::Load(b.MultiplyAt(n, q) + at);
          cosL = oscformula::CosineSide(cosPart, mult, sideL, Ops::Abs);
          cosR = sameSides[j] ? cosL : oscformula::CosineSide(cosPart, mult, sideR, Ops::Abs);
        }
        const V gain = held[q] ? gainHeld[q][j] : env[j] * Ops::Load(&b.kls[q][at]) * scale;
        const V sinePartL = sines * sideL;
        outsL[j] = oscformula::OutputLeft(gain, sinePartL, cosL);
        outsR[j] = oscformula::OutputRight(gain, sameSides[j] ? sinePartL : sines * sideR, cosR);
      });

      if (limit[q])
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          LimitOutputs<Ops>(b, q, j * W, n >= length - 2, outsL[j], outsR[j]);
        });
      else if (filter[q])
      {
        V w[Vecs];
        LaneFilterCoefs<Ops> coefs[Vecs];
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          w[j] = FilterOpening<Ops>(b, coefsHeld[q], n, q, j * W);
          if (coefsHeld[q])
            LoadFilterCoefs<Ops>(b, q, j * W, coefs[j]);
          else
            MakeFilterCoefs<Ops>(b, q, n, j * W, w[j], coefs[j]);
        });
        FilterLanes<Ops, Vecs>(b, q, n, w, coefs, outsL, outsR);
      }
      Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
        constexpr int j = decltype(vec)::value;
        prevL[q][j] = outsL[j];
        prevR[q][j] = outsR[j];
      });
    }

    AddVoiceSums<Ops, Vecs>(b, prevL, prevR, outL, outR, n, live);
  }

  for (int q = 0; q < kOscs; ++q)
    for (int j = 0; j < Vecs; ++j)
    {
      Ops::Store(&b.phase[q][j * W], phase[q][j]);
      Ops::Store(&b.prevL[q][j * W], prevL[q][j]);
      Ops::Store(&b.prevR[q][j * W], prevR[q][j]);
      if (space[q]) Ops::Store(&b.frame[q][j * W], frameKept[q][j]);
    }
}
} // namespace
} // namespace voicelanes
