// The amplitude and phase matrices through which a voice's six oscillators modulate one another.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "instrument/dsp/Ardelon4EngineChoices.h"

// Row r of each matrix belongs to destination oscillator r; columns 0..5 are the source oscillators and
// column 6 the "M" input, the engine's voice sum of the previous block. The phase matrix shifts and speeds
// up a destination's phase before it advances; the amplitude matrix multiplies its output after its filter.
//
// The voice computes oscillators 5 down to 0, each completely, within one sample, and keeps one array per
// source quantity that it overwrites as each oscillator finishes. A destination Q therefore reads sources
// above Q at this sample and itself and the sources below it at the previous sample, which is the order the
// matrices are defined in. MatrixSources points at those arrays. Pure functions, audio thread.

// What a destination reads from the other oscillators and the voice sum.
struct MatrixSources
{
  const double* outL;    // [6] audio outputs
  const double* outR;    // [6]
  const double* lfoSine; // [6] LFO outputs (0 for oscillators that are not LFOs)
  const double* lfoCos;  // [6]
  const bool* isLFO;     // [6] which sources the phase matrix reads as LFOs
  double sumL = 0.0;     // previous block's voice sum at this sample, 0 when unpublished
  double sumR = 0.0;
};

// The phase matrix's contribution to one destination: the increment is multiplied by max(0, 1 + freq) and
// u0, u1 (cycles) are added to the left and right readings, their mean to the cosine-phase reading.
struct PhaseModulation
{
  double freq = 0.0;
  double u0 = 0.0;
  double u1 = 0.0;
};

// A matrix master with its modulated part, limited to 0..2.
inline double MatrixMaster(double master, double dyn, double mod)
{
  return std::min(2.0, std::max(0.0, master + dyn * mod));
}

// Phase-cell shaping: 0 x0.1, 1 x1, 2 x10, 3 signed square root, 4 signed 1 - sqrt(1 - |v|) (a full unit
// from |v| = 1 on); any other mode passes v.
inline double PhaseCellShape(int mode, double v)
{
  if (mode == kPhaseScaleOne) return v; // the usual mode first
  switch (mode)
  {
  case kPhaseScaleTenth:
    return 0.1 * v;
  case kPhaseScaleTen:
    return 10.0 * v;
  case kPhaseScaleSqrt:
    return std::copysign(std::sqrt(std::fabs(v)), v);
  case kPhaseScaleInvSqrt:
    return std::copysign(1.0 - std::sqrt(1.0 - std::min(std::fabs(v), 1.0)), v);
  default:
    return v;
  }
}

// Destination row of the phase matrix: amounts[7] (-1..1), modes[7], fm the FM master.
PhaseModulation PhaseMatrixRow(const double* amounts, const uint8_t* modes, double fm, const MatrixSources& src);
// The same row while its modes switch: a cell whose mode differs from leftModes gives its shape under the mode left
// behind, moved toward the new mode's by w (0..1).
PhaseModulation PhaseMatrixRowSwitching(const double* amounts, const uint8_t* modes, const uint8_t* leftModes, double w,
                                        double fm, const MatrixSources& src);

// The same for a row whose non-zero cells all shape x1 and read no LFO: the common case, without the per-cell
// mode and LFO tests.
inline PhaseModulation PlainPhaseMatrixRow(const double* amounts, double fm, const MatrixSources& src)
{
  PhaseModulation pm;
  for (int c = 0; c < kMasterColumn; ++c)
  {
    const double r = amounts[c] * fm;
    if (r == 0.0) continue;
    pm.u0 += r * src.outL[c];
    pm.u1 += r * src.outR[c];
  }
  const double r = amounts[kMasterColumn] * fm;
  if (r != 0.0)
  {
    pm.u0 += r * src.sumL;
    pm.u1 += r * src.sumR;
  }
  return pm;
}

// One amplitude cell: the factor for cell amount W (-1..1, not 0), source value x and the destination's
// running value v on the same channel. Modes: 0 AM, 1 Ring (and anything else), 2 Pong.
inline double AmpCellFactor(int mode, double W, double x, double v)
{
  if (mode == kAmpCellAM)
  {
    return W > 0.0 ? (1.0 - W) + W * std::fabs(x) : (1.0 + W) - W * (1.0 - std::fabs(x));
  }
  if (mode == kAmpCellPong)
  {
    // Pong acts only where destination and source have equal signs (W > 0) or opposite signs (W < 0).
    if (W > 0.0)
    {
      if (v > 0.0 && x > 0.0) return (1.0 - x) * W + (1.0 - W);
      if (v < 0.0 && x < 0.0) return (x + 1.0) * W + (1.0 - W);
      return 1.0;
    }
    if (v > 0.0 && x < 0.0) return (x + 1.0) * -W + (1.0 + W);
    if (v < 0.0 && x > 0.0) return (1.0 - x) * -W + (1.0 + W);
    return 1.0;
  }
  return (1.0 - std::fabs(W)) + W * x;
}

// Destination row of the amplitude matrix applied to the pair (left, right) in place: amounts[7], modes[7],
// am the AM master. Sources are always the audio outputs, LFO or not.
void AmpMatrixRow(const double* amounts, const uint8_t* modes, double am, const MatrixSources& src, double& left,
                  double& right);
// The same row while its modes switch: a cell whose mode differs from leftModes gives the factor of the mode left
// behind, moved toward the new mode's by w (0..1).
void AmpMatrixRowSwitching(const double* amounts, const uint8_t* modes, const uint8_t* leftModes, double w, double am,
                           const MatrixSources& src, double& left, double& right);
