// Turning one DX7 voice into a complete sound of this instrument: an approximate, table-driven translation.
//
// Operator n becomes oscillator n; the algorithm becomes phase-matrix cells; the transposition becomes "Octave"
// and, for what is left over, the ratio operators' ratios; output levels become oscillator levels; the four-rate,
// four-level envelopes become attack, decay, sustain and release with a decay curve; keyboard level scaling becomes the
// key-scaling settings; the pitch envelope drives "EG>Pitch" from the most similar oscillator envelope; LFO vibrato
// becomes a spare oscillator running as an LFO. What cannot be carried over is reported in notes. Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/presets/Ardelon4Preset.h"
#include "instrument/presets/DX7Voice.h"

struct ParamSpec;

namespace dx7
{

// The range and default of one parameter, in display units, as the instrument declares it.
struct ParamLimits
{
  double min = 0.0;
  double max = 0.0;
  double def = 0.0;
};
using ParamLimitTable = std::array<ParamLimits, kNumArdelon4Params>;

// The limits of every parameter from the resolved parameter table; indices the specs do not name stay all zero.
ParamLimitTable ParamLimitsFromSpecs(const std::vector<ParamSpec>& specs);

// The fraction coarse / denom nearest to ratio, coarse from 0.5 (returned as 0), 1, 2 .. maxCoarse and denom
// 1 .. 24; ties go to the smaller coarse, then the smaller denominator.
constexpr int kRatioSearchCoarse = 31;
void RatioToCoarseDenom(double ratio, int& coarse, int& denom, int maxCoarse = kRatioSearchCoarse);

// Fills preset (freshly constructed by the caller) from voice: every parameter starts at its default and every
// value written is limited to its parameter's range. Notes are appended to message when it is given.
void MapDX7VoiceToPreset(const DX7Voice& voice, const ParamLimitTable& limits, Ardelon4Preset& preset,
                         std::string* message);

} // namespace dx7
