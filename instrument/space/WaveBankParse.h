// Reading wave-bank folder and file names back into space-table keys.
//
// Each parser starts from the key it is given and reports only true or false; a false result may leave the
// key partly filled. SpaceParseFlatName, WaveParseLegacyNested and the folder branch of WaveParseCachePath
// first reset the key to the default. Pure string work, any thread.
#pragma once

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

// Index of an exact, case-sensitive planet name, else -1.
int WavePlanetFromDirName(const char* name);

// "se<n>" (wave body n > 0, planet untouched) or a planet name (planet set, wave body 0).
bool SpaceParseWheelBody(const char* token, SpaceTableKey* key);
// "0Ari" (no modulator), "se<n>" (modulator body n > 0) or a planet name (modulator planet).
bool SpaceParseModBody(const char* token, SpaceTableKey* key);
// A flat name such as CT_se10433_Mars or EA_Moon_Mars_2000-01-01_lon+12.50_lat-33.90, ".spc" optional.
bool SpaceParseFlatName(const char* name, SpaceTableKey* key, bool* tune);
// A date and place folder, 2000-01-01_lon+12.50_lat-33.90; the key is unchanged on failure.
bool ParseEarthLocDir(const char* text, SpaceTableKey* key);
// A pair folder, w.<wheel>__m.<modulator>.
bool WaveParsePairDirV2(const char* folder, SpaceTableKey* key);
// The folders of the legacy scheme; placeFolder may be null for Cosmic keys.
bool WaveParseLegacyNested(const char* top, const char* modFolder, const char* wheelFolder, const char* placeFolder,
                           SpaceTableKey* key);
// A full path in any of the four schemes; tune receives the variant.
bool WaveParseCachePath(const char* path, SpaceTableKey* key, bool* tune);

} // namespace spacetables
