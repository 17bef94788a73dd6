// Keyboard level scaling from break key, depths and curves into the key-scaling curve record.
//
// Used by the parameter dispatch when an oscillator's keyboard parameters change, by preset readers of formats
// that carried only those parameters and by the DX7 import. Pure function, main thread in practice.
#pragma once

#include "instrument/Ardelon4CurveHandles.h"

// breakNote: MIDI key 0..127; depths and curves -100..100 (depth 100 on the linear curve is 12 dB per octave away
// from the break; curve -100 is logarithmic, 0 linear, +100 exponential). Every control point of out lies on the
// target curve, limited to -48..+12 dB. Non-finite inputs count as the flat defaults (break 60, the rest 0).
void Ardelon4BuildKlsHandles(double breakNote, double lDepth, double rDepth, double lCurve, double rCurve,
                             KlsHandles& out);
