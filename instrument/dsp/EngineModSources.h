// The engine-level modulation helpers: controller sources, source sums, the law stand-in and the predicates.
#pragma once

#include "instrument/dsp/Ardelon4MatrixState.h"

// The engine resolves two destinations itself (46 master level, 47 resonator feedback) and meters all 48,
// without a voice: velocity and key come from the mono note, the controllers from the smoothed source
// buffers when they are published for the block and otherwise straight from the controller table.
//
// Pure functions over the snapshot; audio thread (the predicates also on the main thread for tests).
namespace engine_mod
{
// Source order of the smoothed buffers: pressure, CC1, CC2, CC4, CC11, user source 1, 2, 3.
constexpr int kNumSources = Ardelon4MatrixState::kNumSourceBuffers;

// Controller table entry of source s (0..7); user sources read their assigned controller, and an unassigned
// (-1) or out-of-range number reads 0 instead of indexing the table.
double ControllerTarget(const Ardelon4MatrixState& state, int source);

// The eight controller sources at sample index (smoothed when published for that index, else raw).
void ReadSources(const Ardelon4MatrixState& state, int index, double (&out)[kNumSources]);

// Summed source value of a destination's mask: 1.0 for mask 0, else velocity, key and the controllers in bit
// order (random adds nothing without a voice), capped at 1.
double SumSources(uint16_t mask, double velocity, double key, const double (&sources)[kNumSources]);

// The shared modulation laws (ApplyModLaw) in their no-voice form: laws that need envelope levels, oscillator
// outputs or a random value give 0, laws past 18 pass x. index is the sample index in the current engine block;
// the published buffers of the previous block are read there, and an index at or beyond their length reads as
// no value.
double ApplyLawWithoutVoice(int law, double x, const Ardelon4MatrixState& state, int index, double speedEnvValue,
                            double compGain);

// Of the mask's controller source bits (2..9), those whose sources read the same value, to the bit, at every
// sample index from .. from + count - 1: the smoothed buffers published for all of them, a source without a
// buffer reading 0. Indices outside the published buffers hold nothing.
uint16_t HeldSourceBits(const Ardelon4MatrixState& state, uint16_t mask, int from, int count);

// Any destination uses a controller source (bits 2..9).
bool NeedsModSourceSmoothers(const Ardelon4MatrixState& state);
// Any destination reads the resonator level (law 17).
bool NeedsResonatorMod(const Ardelon4MatrixState& state);
// Any destination reads the detector or the compressor gain (laws 15, 16).
bool NeedsCompressorSidechain(const Ardelon4MatrixState& state);
// Any destination reads what the post-sum chain publishes a block late (laws 14..17: the voice sum, the detector,
// the compressor gain, the resonator level).
bool ReadsPostSum(const Ardelon4MatrixState& state);
} // namespace engine_mod
