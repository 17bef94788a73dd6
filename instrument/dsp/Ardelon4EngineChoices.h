// The engine's choices: the numbers the parameter table's choice lists, the controller and the engine share.
//
// A choice travels from a parameter (its display value is the index into the parameter's list of texts) through
// the dispatch into the engine's snapshot, where the voices branch on it. These enumerations are the one
// numbering of each choice on that path: the parameter table asserts that its text lists have one entry per
// enumerator, and the engine and the controller compare against the names below, never against bare numbers.
// They live with the engine, which branches on them; the parameter table and the controller above it use them.
// Header only, no state; every thread may use it.
#pragma once

#include <cstdint>

// An oscillator's wave source ("WaveMode").
enum EWaveMode : int32_t
{
  kWaveModeSine = 0,  // the sine and cosine pair alone
  kWaveModeTable = 1, // the drawn wave table's frame set
  kWaveModeMorph = 2, // the frame set morphing from the first frames to the last
  kWaveModeSpace = 3, // the oscillator's space table
  kNumWaveModes
};

// True for the two modes that read a baked frame set.
constexpr bool WaveModeReadsFrames(int mode)
{
  return mode == kWaveModeTable || mode == kWaveModeMorph;
}

// An envelope's shaped stages, in the order of the curve handles and lookup tables; the sustain stage holds a
// level and has no shape.
enum EEnvStage
{
  kEnvStageAttack = 0,
  kEnvStageDecay = 1, // with its blend table
  kEnvStageRelease = 2,
  kNumEnvStages
};

// Modulation laws: how a destination's summed source value is shaped.
enum EModLaw
{
  kModLawPlain = 0,
  kModLawEnv1 = 1,       // .. 6: envelope of oscillator 1..6
  kModLawSpeedEnv = 7,   // the Speed envelope
  kModLawOsc1 = 8,       // .. 13: mean output of oscillator 1..6
  kModLawMPeak = 14,     // the "M" sum
  kModLawDetector = 15,  // the compressor's detector level
  kModLawCompGain = 16,  // the compressor's gain
  kModLawResonator = 17, // the resonator level
  kModLawRandom = 18,
  kNumModLaws = 19
};

// The one law whose meter holds the lowest value instead of the highest: gain reduction is shown by how far the
// compressor's gain falls.
constexpr int kModLawMinimum = kModLawCompGain;

// The amplitude matrix: rows 0..5 are the oscillators a cell modulates, row kAmpOutputRow the output levels;
// columns 0..5 are the source oscillators, column kMasterColumn the "M" input (and, on the output row, the
// master level).
constexpr int kAmpOutputRow = 6;
constexpr int kMasterColumn = 6;

// An amplitude-matrix cell's mode (a sound's ampMode, the engine's mAmpMode). A stored number past the list plays
// as Ring.
enum EAmpCellMode
{
  kAmpCellAM = 0,   // the source's magnitude scales the destination
  kAmpCellRing = 1, // ring modulation
  kAmpCellPong = 2, // acts only where destination and source signs agree (or, for negative amounts, differ)
  kNumAmpCellModes
};

// A phase-matrix cell's scale (a sound's phaseScale, the engine's mPhaseMode). A stored number past the list
// passes the value unscaled, as kPhaseScaleOne does.
enum EPhaseCellScale
{
  kPhaseScaleTenth = 0,   // x0.1
  kPhaseScaleOne = 1,     // x1, the default
  kPhaseScaleTen = 2,     // x10
  kPhaseScaleSqrt = 3,    // signed square root
  kPhaseScaleInvSqrt = 4, // signed 1 - sqrt(1 - |v|)
  kNumPhaseCellScales
};

// "Osc Sync": how a note starts its oscillators. Phases start at 0 unless Off; a space table starts on its first
// frame only with On.
enum EOscSync
{
  kOscSyncOn = 0,
  kOscSyncRandomPeriod = 1, // phases at 0, space tables on a random frame
  kOscSyncOff = 2,          // random phases and frames
  kNumOscSyncModes
};

// The "Speed" filter types, for every oscillator's filter and the master.
enum ESpeedType
{
  kSpeedTypeSpeed = 0, // momentum followers
  kSpeedTypeEco,       // one-pole cascade with feedback
  kSpeedTypeSvf,       // trapezoidal state-variable cascade
  kSpeedTypeMoo,       // four-stage ladder, saturated only with Brake
  kSpeedType303,       // four-stage ladder, saturated only without Brake
  kSpeedTypeFav,       // moving-average cascade
  kNumSpeedTypes
};
