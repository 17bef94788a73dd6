// Keyboard scaling in the keyboard-synth manner (break key, two depths, two curves) turned into KlsHandles.
//
// Old preset files (version 4) and imported keyboard-synth voices carry key scaling only as the five keyboard
// parameters of each oscillator; this builds the drawn curve that stands for them, as the parameter dispatch does
// when one of them changes. Pure function, any thread.
#pragma once

#include "instrument/sound/Ardelon4CurveHandles.h"

// breakNote: MIDI key of the break point; depths and curves -100..100 (curve -100 logarithmic, 0 linear, +100
// exponential; depth 100 is 12 dB per octave away from the break on the linear curve, limited to -48..+12 dB).
// Every control point of out lies on the target curve. Non-finite inputs count as the flat defaults (break 60,
// the rest 0).
void Ardelon4BuildKlsHandles(double breakNote, double lDepth, double rDepth, double lCurve, double rCurve,
                             KlsHandles& out);
