// The lane kernel's body, written once over a vector type and compiled once per instruction set.
#pragma once

// Included only by the per-set translation units, each with its own Ops (a vector of kWidth doubles and the
// operations the kernel needs). Everything here has internal linkage, so the two compilations never meet at
// link time. The arithmetic follows the voice's single render step by step; see VoiceLanes.h.

#include "instrument/dsp/CosineTable.h"
#include "instrument/dsp/VoiceLanes.h"

#include <cmath>

namespace voicelanes
{
namespace
{
constexpr double kOutputScale = 0.7071067811865475; // the voice's -3 dB per channel

// One chunk for the first Vecs vectors of lanes.
template <class Ops, int Vecs> void RenderVecs(LaneBlock& b)
{
  using V = typename Ops::V;
  constexpr int W = Ops::kWidth;
  const V zero = Ops::Zero();
  const V one = Ops::Set1(1.0);
  const V scale = Ops::Set1(kOutputScale);
  const V k360 = Ops::Set1(360.0);

  V phase[kOscs][Vecs], prevL[kOscs][Vecs], prevR[kOscs][Vecs];
  for (int q = 0; q < kOscs; ++q)
    for (int j = 0; j < Vecs; ++j)
    {
      phase[q][j] = Ops::Load(&b.phase[q][j * W]);
      prevL[q][j] = Ops::Load(&b.prevL[q][j * W]);
      prevR[q][j] = Ops::Load(&b.prevR[q][j * W]);
    }

  for (int n = 0; n < b.frames; ++n)
  {
    // Oscillators 6 down to 1; prev holds this sample's outputs above q and the previous sample's from q down.
    for (int q = kOscs - 1; q >= 0; --q)
    {
      const OscKind kind = b.kind[q];
      if (kind == kOscOff)
      {
        for (int j = 0; j < Vecs; ++j) prevL[q][j] = prevR[q][j] = zero;
        continue;
      }
      for (int j = 0; j < Vecs; ++j)
      {
        const int at = j * W;
        // The phase step: past a cycle it wraps; a non-finite or negative phase restarts at 0.
        V p = phase[q][j] + Ops::Load(&b.inc[q][at]);
        p = p - Ops::And(Ops::Ge(p, one), one);
        if (Ops::Mask(Ops::Ge(p, one)) != 0) // more than a cycle in one step: rare
        {
          alignas(32) double lanes[W];
          Ops::Store(lanes, p);
          for (double& x : lanes)
            if (x >= 1.0) x -= std::floor(x);
          p = Ops::Load(lanes);
        }
        p = Ops::And(p, Ops::And(Ops::Ge(p, zero), Ops::Lt(p, one)));
        phase[q][j] = p;
        if (kind == kOscSilent) continue;

        // The phase matrix: a cell whose amount times the FM master is 0 adds nothing.
        V u0 = zero, u1 = zero;
        if (b.phaseRow[q])
        {
          for (int c = 0; c < kOscs; ++c)
          {
            const V r = Ops::Load(&b.cell[q][c][at]);
            const V use = Ops::Neq(r, zero);
            u0 = u0 + Ops::And(use, r * prevL[c][j]);
            u1 = u1 + Ops::And(use, r * prevR[c][j]);
          }
          const V r = Ops::Load(&b.cell[q][kOscs][at]);
          const V use = Ops::Neq(r, zero);
          u0 = u0 + Ops::And(use, r * Ops::Set1(b.sumL[n]));
          u1 = u1 + Ops::And(use, r * Ops::Set1(b.sumR[n]));
        }

        const V env = Ops::Load(&b.env[n][q][at]);
        const V pos = p + (Ops::Load(&b.posDyn[q][at]) * env + Ops::Load(&b.posDeg[q][at])) / k360;

        // Equal phase offsets give equal sides, and a cosine at level 0 is not read.
        const V sineL = Ops::CosTab(b, pos + u0);
        const V same = Ops::Eq(u1, u0);
        const V sineR = Ops::Mask(same) == Ops::kAll ? sineL : Ops::Select(same, sineL, Ops::CosTab(b, pos + u1));
        V cosValue = zero;
        if (b.cosRead[q])
        {
          const V cosOn = Ops::Neq(Ops::Load(&b.cosLevel[q][at]), zero);
          const V cosAt =
              pos + (u0 + u1) / Ops::Set1(2.0) + Ops::Load(&b.cosPhase[q][at]) + Ops::Load(&b.cosTerm[q][at]);
          cosValue = Ops::And(cosOn, Ops::CosTab(b, cosAt));
        }

        // The level stage at amplitude 1.
        const V sines = Ops::Load(&b.sineLevel[q][at]);
        const V cosPart = Ops::Load(&b.cosSigned[q][at]) * cosValue;
        const V k = Ops::Load(&b.multiply[q][at]);
        const V cosL = cosPart * (k * (Ops::Abs(sineL) - one) + one);
        const V cosR = cosPart * (k * (Ops::Abs(sineR) - one) + one);
        const V gain = env * Ops::Load(&b.kls[q][at]) * scale;
        V outL = gain * (sines * sineL + cosL);
        V outR = gain * (sines * sineR - cosR);

        if (b.limit[q])
        {
          Ops::Store(&b.filterInL[0][q][at], Ops::Load(&b.filterInL[1][q][at]));
          Ops::Store(&b.filterInR[0][q][at], Ops::Load(&b.filterInR[1][q][at]));
          Ops::Store(&b.filterInL[1][q][at], outL);
          Ops::Store(&b.filterInR[1][q][at], outR);
          const V over = Ops::Or(Ops::Gt(Ops::Abs(outL), one), Ops::Gt(Ops::Abs(outR), one));
          if (Ops::Mask(over) != 0)
          {
            alignas(32) double l[W], r[W];
            Ops::Store(l, outL);
            Ops::Store(r, outR);
            for (int i = 0; i < W; ++i)
            {
              l[i] = b.softLimit(l[i]);
              r[i] = b.softLimit(r[i]);
            }
            outL = Ops::Load(l);
            outR = Ops::Load(r);
          }
        }
        prevL[q][j] = outL;
        prevR[q][j] = outR;
      }
      if (kind == kOscSilent)
        for (int j = 0; j < Vecs; ++j) prevL[q][j] = prevR[q][j] = zero;
    }

    // The voice sum in oscillator order, then into the output voice after voice.
    for (int j = 0; j < Vecs; ++j)
    {
      V sumL = zero, sumR = zero;
      for (int q = 0; q < kOscs; ++q)
      {
        if (!b.inSum[q]) continue;
        const V level = Ops::Load(&b.level[q][j * W]);
        sumL = sumL + prevL[q][j] * level;
        sumR = sumR + prevR[q][j] * level;
      }
      alignas(32) double l[W], r[W];
      Ops::Store(l, sumL);
      Ops::Store(r, sumR);
      const int live = b.lanes - j * W < W ? b.lanes - j * W : W;
      if (b.outL)
        for (int i = 0; i < live; ++i) b.outL[n] += l[i];
      if (b.outR)
        for (int i = 0; i < live; ++i) b.outR[n] += r[i];
    }
  }

  for (int q = 0; q < kOscs; ++q)
    for (int j = 0; j < Vecs; ++j)
    {
      Ops::Store(&b.phase[q][j * W], phase[q][j]);
      Ops::Store(&b.prevL[q][j * W], prevL[q][j]);
      Ops::Store(&b.prevR[q][j * W], prevR[q][j]);
    }
}

// The chunk with as few vectors as hold the live lanes.
template <class Ops> void RenderChunk(LaneBlock& b)
{
  constexpr int W = Ops::kWidth;
  const int vecs = (b.lanes + W - 1) / W;
  if (vecs <= 1)
    RenderVecs<Ops, 1>(b);
  else if (vecs == 2)
    RenderVecs<Ops, 2>(b);
  else if constexpr (kLanes / W >= 4)
  {
    if (vecs == 3)
      RenderVecs<Ops, 3>(b);
    else
      RenderVecs<Ops, 4>(b);
  }
}
} // namespace
} // namespace voicelanes
