// Key tuning: the active 12-degree table from the root and tuning choices, and a MIDI key's pitch.
//
// A tuning table holds, per degree d = 0..11 semitones above the root, the semitones that degree is played
// above the root. The root's own key in every octave keeps its equal-tempered pitch; the other degrees follow
// the table. Pure functions: any thread, no allocation.
#pragma once

#include <cmath>

constexpr int kTuningDegrees = 12;

// The range of one degree, in semitones either side of the root: what a table edit, a tuning file and a state
// chunk may bring into the user tables, so that every table the instrument holds can be saved again (as a preset,
// a chunk or a tuning file). Far wider than any scale: an octave is 12.
constexpr double kTuningDegreeLimit = 128.0;

// True when semitones is a degree a table may hold (a NaN fails the comparison).
inline bool TuningDegreeFits(double semitones)
{
  return std::fabs(semitones) <= kTuningDegreeLimit;
}

// "Root Note" choices: 0..11 major roots C..B, 12..23 minor roots, 24 "Equal".
constexpr int kRootNoteMinorBase = 12;
constexpr int kRootNoteEqual = 24;

// "Tuning" choices.
enum ETuningChoice : int
{
  kTuningEqual = 0,
  kTuningTarvex = 1,
  kTuningUser = 2,
  kNumTuningChoices
};

// The built-in just tables in semitones (12 x log2 of small ratios); major and minor differ at degrees 1 and 10.
const double* TarvexTuning(bool minor);

// The active table for a root choice and a tuning choice. userTables[0] is played under major roots,
// userTables[1] under minor roots. An "Equal" root gives equal temperament whatever the tuning.
void BuildActiveTuningTable(int rootChoice, int tuningChoice, const double (&userTables)[2][kTuningDegrees],
                            double (&out)[kTuningDegrees]);

// Pitch of a MIDI key in octaves relative to A4 (key 69 with root C and no shifts is 0). rootPitchClass 0..11,
// octaveShift in octaves, transpose in semitones.
double KeyToPitch(int key, int rootPitchClass, const double (&tuning)[kTuningDegrees], int octaveShift, int transpose);
