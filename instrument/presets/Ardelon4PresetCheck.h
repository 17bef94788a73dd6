// The record check every loader runs before a sound it has read is applied: every value one the instrument can
// play and write back.
//
// Preset files, slot pastes and state chunks all end in an Ardelon4Preset (or its fields); this one check stands
// between what was read and the live instrument. It refuses only what has no reading: a value that is not finite
// (a NaN would reach the engine, and the preset writer could not write it back), and curve handles far outside
// their unit box. Everything else a record may hold has one: a cell mode past its table plays the engine's
// fall-back, a flag byte other than 0 is on, a page view of 3 or more shows the envelope view, a law past the
// table is plain, source bits above the random bit and controller numbers outside 0..127 read nothing, a stack
// count above 8 recalls eight keys; the record keeps such values as they were stored. Parameter values are
// checked for being finite and, when the caller passes the parameters' ranges, for lying inside them (a recall
// clamps them anyway, but a loader that knows the ranges may refuse a sound that was never written by this
// instrument). Parameters 402..411 are no part of a sound and are checked only for being finite. The tuning table
// of a record is informational (a recall never reads it), so it is checked for being finite only; the range of a
// degree that reaches the live tuning is kTuningDegreeLimit. Pure function, any thread.
#pragma once

#include "instrument/presets/Ardelon4Preset.h"
#include "instrument/sound/Ardelon4ViewChoices.h"

struct Ardelon4ParamRange
{
  double min;
  double max;
};

constexpr int kArdelon4PageViews = kNumOscPageViews; // a recall shows the envelope view for others
// Curve handles are normalised coordinates and offsets inside the unit box; the builders clamp what they must,
// but a few controls (decay levels past the knee) reach the envelope unclamped, so runaway values are refused.
constexpr float kArdelon4HandleLimit = 4.0f;
constexpr double kArdelon4StripScaleLimit = 100.0; // percent either way, as the editor's strip set-up allows

// Null when the record is sound; otherwise the name of the first field that is not (its key in a preset file).
// paramRanges, when given, holds one range per parameter index 0..412.
const char* Ardelon4PresetFault(const Ardelon4Preset& preset, const Ardelon4ParamRange* paramRanges = nullptr);

inline bool Ardelon4PresetIsSound(const Ardelon4Preset& preset, const Ardelon4ParamRange* paramRanges = nullptr)
{
  return Ardelon4PresetFault(preset, paramRanges) == nullptr;
}
