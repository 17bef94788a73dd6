// The lookup tables the voices read, rebuilt from the curve handles.
//
// Until the table builders exist the envelope tables stay unattached: an envelope without a table runs each
// segment as a straight line, which is the shape of the default handles. Key-level scaling keeps the engine's
// flat 0 dB gains, again the default handles' curve.
#include "instrument/Ardelon4.h"

void Ardelon4::RebuildAllOscEnvLUTs() {}

void Ardelon4::RebuildAllMonoEnvLUTs() {}

void Ardelon4::RebuildOscWaveLUT(int) {}

void Ardelon4::RebuildOscKlsFromParams(int) {}
