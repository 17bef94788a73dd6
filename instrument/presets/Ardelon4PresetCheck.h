// The record check every loader runs before a sound it has read is applied: every value finite and in range.
//
// Preset files, slot pastes and state chunks all end in an Ardelon4Preset (or its fields); this one check stands
// between what was read and the live instrument, so a hostile file or chunk can neither put a NaN into the engine
// nor an index outside its table into a lookup. Parameter values are checked for being finite and, when the caller
// passes the parameters' ranges, for lying inside them (a recall clamps them anyway, but a loader that knows the
// ranges refuses a sound that was never written by this instrument). Parameters 402..411 are no part of a sound
// and are checked only for being finite. Pure function, any thread.
#pragma once

#include "instrument/presets/Ardelon4Preset.h"

struct Ardelon4ParamRange
{
  double min;
  double max;
};

// Limits of the non-parameter fields a sound may hold.
constexpr int kArdelon4AmpModes = kNumAmpCellModes;       // "AM", "Ring", "Pong"
constexpr int kArdelon4PhaseScales = kNumPhaseCellScales; // "x0.1", "x1", "x10", "sqrt", "isqrt"
constexpr int kArdelon4PageViews = 3;                     // envelope, wave, key scaling
constexpr int kArdelon4ModLaws = 19;                      // 0..18
constexpr int kArdelon4ModSourceMask = 0x7FF;             // bits 0..10: velocity .. random
constexpr int kArdelon4SpaceModes = 2;                    // Cosmic, Earth
// Curve handles are normalised coordinates and offsets inside the unit box; the builders clamp what they must,
// but a few controls (decay levels past the knee) reach the envelope unclamped, so runaway values are refused.
constexpr float kArdelon4HandleLimit = 4.0f;
constexpr double kArdelon4TuningLimit = 128.0;     // semitones above the root, per degree
constexpr double kArdelon4StripScaleLimit = 100.0; // percent either way, as the editor's strip set-up allows

// Null when the record is sound; otherwise the name of the first field that is not (its key in a preset file).
// paramRanges, when given, holds one range per parameter index 0..412.
const char* Ardelon4PresetFault(const Ardelon4Preset& preset, const Ardelon4ParamRange* paramRanges = nullptr);

inline bool Ardelon4PresetIsSound(const Ardelon4Preset& preset, const Ardelon4ParamRange* paramRanges = nullptr)
{
  return Ardelon4PresetFault(preset, paramRanges) == nullptr;
}
