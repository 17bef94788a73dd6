// Sample sounds for the preset tests.
#pragma once

#include "instrument/presets/Ardelon4Preset.h"

// Makes rec differ from the default sound in every field, with values that pass the record check and that the
// six-digit numbers of a preset file carry exactly; seed varies the values, so that records can be told apart.
void FillDistinct(Ardelon4Preset& rec, int seed = 0);
