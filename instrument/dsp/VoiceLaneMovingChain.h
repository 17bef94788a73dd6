// The moving chain: the lane kernel's loop for oscillators that read space tables or the cosine table while an
// LFO or the pitch envelope moves them.
#pragma once

// Included by VoiceLaneKernel.h after the space chain, whose helpers it builds on, within its internal linkage.
//
// The shape imported voices take: an LFO whose outputs bend the other oscillators' frequencies and push their
// sides apart, a pitch envelope, modulator stacks, and every oscillator that is heard either reading the cosine
// table alone or blending a space table of the space chain's form into its sides, one at least a table (a chain
// of cosine readers alone, whose few reads mostly wait on one another, keeps the general loop). Each oscillator's
// work is long (up to nine table reads per vector of lanes), longer than the processor looks ahead, so in the
// general loop the oscillators of a sample run one after the other even where none waits on another. Here they
// go in stages: a stage holds the oscillators that read none of the others' outputs of the same sample, and its
// oscillators go through each step of the work side by side, so that the reads of several are in flight together.
//
// Oscillator q reads the outputs of the oscillators above it at this sample and of itself and those below at the
// one before. A stage reads every row before it writes any output, so q goes in a stage after those of the
// oscillators above it that it reads, and in the stage of each oscillator below it that it reads, or one before:
// then every output it reads is the one the general loop would give it. The operations are the general loop's
// for this shape, in its order for each oscillator, and give the same bits.

namespace voicelanes
{
namespace
{
struct MovingChain
{
  // Per oscillator: every live lane's A/B (AB/C) blend past 100 % at every sample of the chunk, or none's.
  bool abHigh[kOscs];
  bool abcHigh[kOscs];
  // The oscillators stage by stage (within a stage from 6 down), and where each stage ends in that order.
  int order[kOscs];
  int stageEnd[kOscs];
  int stages;
};

// Whether oscillator q's row reads column c (an oscillator's outputs or its LFO outputs) in the call.
inline bool RowReads(const LaneBlock& b, int q, int c)
{
  return b.kind[q] == kOscHeard && b.phaseRow[q] && b.cellUse[q][c] != LaneBlock::kCellNone;
}

// Whether the block's chain (an LFO or a moving pitch) takes the moving chain, and its plan when it does.
template <class Ops, int Vecs> bool MovingChainOf(const LaneBlock& b, MovingChain& chain)
{
  const int live = std::min(b.lanes, Vecs * Ops::kWidth);
  bool tables = false;
  for (int q = 0; q < kOscs; ++q)
  {
    chain.abHigh[q] = chain.abcHigh[q] = false;
    if (b.kind[q] != kOscHeard) continue;
    if (b.frameSet[q] || b.ampRow[q] || !SpaceChainTable(b, q, live, chain.abHigh[q], chain.abcHigh[q])) return false;
    tables = tables || b.space[q];
  }
  if (!tables) return false;

  // Each oscillator's stage, from 6 down: after the stages of those above it that it reads, and no later than
  // that of any above it that reads it.
  int stage[kOscs];
  int stages = 0;
  for (int q = kOscs - 1; q >= 0; --q)
  {
    stage[q] = 0;
    for (int c = q + 1; c < kOscs; ++c)
    {
      if (RowReads(b, q, c)) stage[q] = std::max(stage[q], stage[c] + 1);
      if (RowReads(b, c, q)) stage[q] = std::max(stage[q], stage[c]);
    }
    stages = std::max(stages, stage[q] + 1);
  }
  int at = 0;
  for (int s = 0; s < stages; ++s)
  {
    for (int q = kOscs - 1; q >= 0; --q)
      if (stage[q] == s) chain.order[at++] = q;
    chain.stageEnd[s] = at;
  }
  chain.stages = stages;
  return true;
}

// The moving chain through the chunk for the first Vecs vectors of lanes, of which the first live are added into
// the output. Everything it calls is inlined, so that the vector registers are not spilled around calls.
template <class Ops, int Vecs> [[gnu::flatten]] void RenderMovingVecs(LaneBlock& b, const MovingChain& chain)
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
  bool space[kOscs], cosRead[kOscs], cosPlain[kOscs], held[kOscs], limit[kOscs], filter[kOscs];
  bool unmultiplied[kOscs], cosLevelOn[kOscs], posFixed[kOscs], perSample[kOscs], lfo[kOscs], lfoRow[kOscs],
      coefsHeld[kOscs] = {};
  V phase[kOscs][Vecs], prevL[kOscs][Vecs], prevR[kOscs][Vecs], lfoSine[kOscs][Vecs], lfoCos[kOscs][Vecs];
  V frameKept[kOscs][Vecs], posHeld[kOscs][Vecs], gainHeld[kOscs][Vecs], lfoGainHeld[kOscs][Vecs];
  for (int q = 0; q < kOscs; ++q)
  {
    kind[q] = b.kind[q];
    space[q] = b.space[q];
    cosRead[q] = b.cosRead[q];
    cosPlain[q] = b.cosQuiet[q] || b.cosAsIs[q];
    // A cosine level held off 0 in every live lane keeps the cosine reading as it is at every sample.
    cosLevelOn[q] =
        !b.partsMove[q] && std::all_of(b.cosLevel[q], b.cosLevel[q] + live, [](double v) { return v != 0.0; });
    unmultiplied[q] = Unmultiplied(b, q, Vecs * W);
    held[q] = b.envConst[q];
    limit[q] = b.limit[q];
    filter[q] = b.laneFilter[q];
    perSample[q] = b.pitchMoves && b.pitched[q];
    lfo[q] = b.lfo[q];
    lfoRow[q] = b.lfoRow[q];
    for (int j = 0; j < Vecs; ++j)
    {
      const int at = j * W;
      phase[q][j] = Ops::Load(&b.phase[q][at]);
      prevL[q][j] = Ops::Load(&b.prevL[q][at]);
      prevR[q][j] = Ops::Load(&b.prevR[q][at]);
      lfoSine[q][j] = Ops::Load(&b.lfoSine[q][at]);
      lfoCos[q][j] = Ops::Load(&b.lfoCos[q][at]);
      frameKept[q][j] = space[q] ? Ops::Load(&b.frame[q][at]) : zero;
      const V env = Ops::Load(&b.envValue[q][at]);
      posHeld[q][j] = oscformula::PhaseOffset(Ops::Load(&b.posDyn[q][at]), env, Ops::Load(&b.posDeg[q][at]));
      lfoGainHeld[q][j] = env * Ops::Load(&b.kls[q][at]);
      gainHeld[q][j] = lfoGainHeld[q][j] * scale;
    }
    // As in the general loop: an offset that does not follow the envelope is fixed for the chunk.
    posFixed[q] = !b.phaseMoves[q] && (held[q] || (kind[q] == kOscHeard && PhaseOffsetFixed<Ops, Vecs>(b, q)));
    if (!held[q] && posFixed[q])
      for (int j = 0; j < Vecs; ++j)
        posHeld[q][j] = oscformula::PhaseOffset(Ops::Load(&b.posDyn[q][j * W]), zero, Ops::Load(&b.posDeg[q][j * W]));
  }

  HoldFilterCoefs<Ops, Vecs>(b, coefsHeld);

  RowCell rowCells[kOscs][kCells];
  int rowCellCount[kOscs];
  ListRowCells(b, true, rowCells, rowCellCount);

  // What one step of a stage hands the next, per oscillator.
  V rowL[kOscs][Vecs], rowR[kOscs][Vecs], env[kOscs][Vecs], pos[kOscs][Vecs], leftAt[kOscs][Vecs];
  V sineL[kOscs][Vecs], sineR[kOscs][Vecs], cosValue[kOscs][Vecs], outsL[kOscs][Vecs], outsR[kOscs][Vecs];
  V lfoSineNext[kOscs][Vecs], lfoCosNext[kOscs][Vecs];
  bool sameSides[kOscs][Vecs];

  double* const outL = b.outL;
  double* const outR = b.outR;
  for (int n = 0; n < length; ++n)
  {
    const auto& cells = b.CellsAt(n);
    for (int s = 0, first = 0; s < chain.stages; first = chain.stageEnd[s++])
    {
      const int last = chain.stageEnd[s];

      // The phase matrix, before the phase moves: its LFO columns bend the frequency and push the sides apart.
      // A lane whose cell is 0 adds nothing, not even 0 times a source that is not finite. Then the phase step,
      // and a space table's frame, which moves on one per wrap, back to the loop frame past its end.
      for (int i = first; i < last; ++i)
      {
        const int q = chain.order[i];
        if (kind[q] == kOscOff) continue;
        V bend[Vecs];
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          rowL[q][j] = rowR[q][j] = bend[j] = zero;
        });
        for (int k = 0; k < rowCellCount[q]; ++k)
        {
          const RowCell& rowCell = rowCells[q][k];
          const int c = rowCell.column;
          const double* cell = cells[q][c];
          const uint8_t mode = rowCell.mode;
          if (rowCell.way == kCellLfo)
            Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
              constexpr int j = decltype(vec)::value;
              const V r = Ops::Load(cell + j * W);
              const V f = ShapeCell<Ops>(mode, lfoSine[c][j]) * r, y = r * ShapeCell<Ops>(mode, lfoCos[c][j]);
              if (rowCell.all)
              {
                bend[j] = bend[j] + f;
                rowL[q][j] = rowL[q][j] + y;
                rowR[q][j] = rowR[q][j] - y;
              }
              else
              {
                const V use = Ops::Neq(r, zero);
                bend[j] = bend[j] + Ops::And(use, f);
                rowL[q][j] = rowL[q][j] + Ops::And(use, y);
                rowR[q][j] = rowR[q][j] - Ops::And(use, y);
              }
            });
          else if (rowCell.way == kCellPlain)
            Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
              constexpr int j = decltype(vec)::value;
              const V r = Ops::Load(cell + j * W);
              rowL[q][j] = rowL[q][j] + r * prevL[c][j];
              rowR[q][j] = rowR[q][j] + r * prevR[c][j];
            });
          else
            Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
              constexpr int j = decltype(vec)::value;
              const V r = Ops::Load(cell + j * W);
              const V xL = ShapeCell<Ops>(mode, c < kOscs ? prevL[c][j] : Ops::Set1(b.sumL[n]));
              const V xR = ShapeCell<Ops>(mode, c < kOscs ? prevR[c][j] : Ops::Set1(b.sumR[n]));
              const V use = Ops::Neq(r, zero);
              rowL[q][j] = rowL[q][j] + Ops::And(use, r * xL);
              rowR[q][j] = rowR[q][j] + Ops::And(use, r * xR);
            });
        }

        const LaneBlock::SpaceTable& table = b.table[q];
        // The sample's rows, found once for every vector of lanes.
        const double* const step = perSample[q] ? b.RatioAt(n)[q] : b.IncAt(n)[q];
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          const int at = j * W;
          // The increment: the pitch envelope's note frequency at this sample, then the LFO bend (a lane without
          // one keeps its increment; a bend below -1 stops the phase).
          V inc = perSample[q] ? Ops::Load(step + at) * Ops::Load(&b.freq[n][at]) * Ops::Load(&b.invRate[at])
                               : Ops::Load(step + at);
          if (lfoRow[q])
          {
            const V factor = one + bend[j];
            const V bent = inc * Ops::And(Ops::Lt(zero, factor), factor);
            inc = Ops::Select(Ops::Neq(bend[j], zero), bent, inc);
          }
          V wrapped;
          phase[q][j] = StepPhase<Ops>(phase[q][j], inc, wrapped);
          if (space[q] && Ops::Mask(wrapped) != 0)
          {
            const V frame = frameKept[q][j];
            V next = frame + one;
            next = Ops::Select(Ops::Ge(next, Ops::Set1(table.frames)), Ops::Set1(table.loopFrame), next);
            frameKept[q][j] = Ops::Select(wrapped, next, frame);
          }
        });
      }

      // The positions, then the cosine-table reads of every oscillator of the stage side by side.
      for (int i = first; i < last; ++i)
      {
        const int q = chain.order[i];
        if (kind[q] != kOscHeard) continue;
        const double* const posDyn = b.PosDynAt(n, q);
        const double* const posDeg = b.PosDegAt(n, q);
        const double* const cosPhase = b.CosPhaseAt(n, q);
        const double* const cosTerm = b.CosTermAt(n, q);
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          const int at = j * W;
          env[q][j] = held[q] ? Ops::Load(&b.envValue[q][at]) : Ops::Load(&b.env[n][q][at]);
          pos[q][j] = phase[q][j] + (posFixed[q] ? posHeld[q][j]
                                                 : oscformula::PhaseOffset(Ops::Load(posDyn + at), env[q][j],
                                                                           Ops::Load(posDeg + at)));
          sineL[q][j] = leftAt[q][j] = pos[q][j] + rowL[q][j];
          sameSides[q][j] = Ops::Mask(Ops::Eq(rowR[q][j], rowL[q][j])) == Ops::kAll;
          cosValue[q][j] = zero;
          if (cosRead[q])
            cosValue[q][j] = oscformula::CosinePosition(pos[q][j], rowL[q][j], rowR[q][j], Ops::Load(cosPhase + at),
                                                        Ops::Load(cosTerm + at));
        });
        CosTabs<Ops, Vecs, true>(b, sineL[q]);
        if (cosRead[q]) CosTabs<Ops, Vecs, true>(b, cosValue[q]);
        // The right sides where some vector's part, all read side by side: a vector whose sides are alike takes
        // its left side's and leaves the reading unused.
        bool apart = false;
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          sineR[q][j] = pos[q][j] + rowR[q][j];
          apart = apart || !sameSides[q][j];
        });
        if (apart) CosTabs<Ops, Vecs, true>(b, sineR[q]);
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          if (sameSides[q][j])
            sineR[q][j] = sineL[q][j];
          else
            sineR[q][j] = Ops::Select(Ops::Eq(rowR[q][j], rowL[q][j]), sineL[q][j], sineR[q][j]);
        });
      }

      // The tables' reads and blends, and the level stage.
      for (int i = first; i < last; ++i)
      {
        const int q = chain.order[i];
        if (kind[q] != kOscHeard) continue;
        const double* const cosLevel = b.CosLevelAt(n, q);
        const double* const sineLevel = b.SineLevelAt(n, q);
        const double* const cosSigned = b.CosSignedAt(n, q);
        const double* const multiply = b.MultiplyAt(n, q);
        const double* const abRow = b.AbAt(n)[q];
        const double* const abcRow = b.AbcAt(n)[q];
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          const int at = j * W;
          V sideL = sineL[q][j], sideR = sineR[q][j];
          if (space[q])
            SpaceChainSides<Ops>(b, q, abRow + at, abcRow + at, chain.abHigh[q], chain.abcHigh[q], cosRead[q],
                                 frameKept[q][j], pos[q][j], rowL[q][j], rowR[q][j], leftAt[q][j], sameSides[q][j],
                                 sineL[q][j], sineR[q][j], sideL, sideR, cosValue[q][j]);
          if (cosRead[q] && !cosLevelOn[q])
            cosValue[q][j] = Ops::And(Ops::Neq(Ops::Load(cosLevel + at), zero), cosValue[q][j]);

          // The level stage at amplitude 1, as the general loop's; an LFO's outputs wait for the stage's end.
          const V sines = Ops::Load(sineLevel + at);
          const V cosPart = Ops::Load(cosSigned + at) * cosValue[q][j];
          V cosL = cosPart, cosR = cosPart;
          // At multiply 0 in every lane the factor is 0 x (|side| - 1) + 1, which is 1 where the sides are finite:
          // the part is then the cosine part itself.
          if (!cosPlain[q] && !(unmultiplied[q] && Ops::Mask(Ops::And(Ops::Ge(huge, Ops::Abs(sideL)),
                                                                      Ops::Ge(huge, Ops::Abs(sideR)))) == Ops::kAll))
          {
            const V mult = Ops::Load(multiply + at);
            cosL = oscformula::CosineSide(cosPart, mult, sideL, Ops::Abs);
            cosR = oscformula::CosineSide(cosPart, mult, sideR, Ops::Abs);
          }
          const V sinePartL = sines * sideL, sinePartR = sines * sideR;
          const V lfoGain = held[q] ? lfoGainHeld[q][j] : env[q][j] * Ops::Load(&b.kls[q][at]);
          const V gain = held[q] ? gainHeld[q][j] : lfoGain * scale;
          if (lfo[q])
          {
            lfoSineNext[q][j] = oscformula::LfoSine(sinePartL, sinePartR, lfoGain);
            lfoCosNext[q][j] = oscformula::LfoCosine(lfoGain, cosPart);
          }
          outsL[q][j] = oscformula::OutputLeft(gain, sinePartL, cosL);
          outsR[q][j] = oscformula::OutputRight(gain, sinePartR, cosR);
        });
      }

      // The filters, and the stage's outputs where the stages after it read them.
      for (int i = first; i < last; ++i)
      {
        const int q = chain.order[i];
        if (kind[q] != kOscHeard)
        {
          Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
            constexpr int j = decltype(vec)::value;
            prevL[q][j] = prevR[q][j] = zero;
            if (lfo[q]) lfoSine[q][j] = lfoCos[q][j] = zero;
          });
          continue;
        }
        if (limit[q])
          Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
            constexpr int j = decltype(vec)::value;
            LimitOutputs<Ops>(b, q, j * W, n >= length - 2, outsL[q][j], outsR[q][j]);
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
          FilterLanes<Ops, Vecs>(b, q, n, w, coefs, outsL[q], outsR[q]);
        }
        Unrolled<Vecs>([&](auto vec) __attribute__((always_inline)) {
          constexpr int j = decltype(vec)::value;
          prevL[q][j] = outsL[q][j];
          prevR[q][j] = outsR[q][j];
          if (lfo[q])
          {
            lfoSine[q][j] = lfoSineNext[q][j];
            lfoCos[q][j] = lfoCosNext[q][j];
          }
        });
      }
    }

    AddVoiceSums<Ops, Vecs>(b, prevL, prevR, outL, outR, n, live);
  }

  for (int q = 0; q < kOscs; ++q)
    for (int j = 0; j < Vecs; ++j)
    {
      Ops::Store(&b.phase[q][j * W], phase[q][j]);
      Ops::Store(&b.prevL[q][j * W], prevL[q][j]);
      Ops::Store(&b.prevR[q][j * W], prevR[q][j]);
      Ops::Store(&b.lfoSine[q][j * W], lfoSine[q][j]);
      Ops::Store(&b.lfoCos[q][j * W], lfoCos[q][j]);
      if (space[q]) Ops::Store(&b.frame[q][j * W], frameKept[q][j]);
    }
}
} // namespace
} // namespace voicelanes
