// Names of space-table files in the wave bank: the name parts of a key and the four naming schemes.
//
// Relative to the wave bank, a table of key K with variant "tune" or "avg" may be stored as
//   1. flat:        <Top>/<flat name>.spc, e.g. Cosmic/CA_Venus_0Ari.spc
//   2. pair folder: <Top>/w.<wheel>__m.<modulator>[/<date_place>]/<variant>.spc
//   3. legacy:      <Top>/<modulator folder>/<wheel folder>[/<date_place>]/<variant>.spc
//   4. old long:    wave_M<mode>_p<planet>_m<mod>_<yyyymmdd>_<lon>_<lat>_<variant>.spc
// where <Top> is "Cosmic" or "Earth" and date_place (Earth keys only) reads 2000-01-01_lon+12.50_lat-33.90.
// Pure string work: no file access, any thread.
#pragma once

#include <cstddef>
#include <string>

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

constexpr size_t kWaveRelPathSize = 768;  // WaveBuildRelPath's buffer
constexpr size_t kSpaceFlatNameMax = 255; // characters of a flat name
constexpr int kNumWaveModDirs = 17;

// Legacy modulator folder names, index 0..16 by modulator kind ("Mod-None" .. "Mod-Priapus").
extern const char* const kDirs[kNumWaveModDirs];

const char* WaveModDirName(int mod);                  // kDirs[mod], "Mod-None" outside 0..16
const char* SpaceTopFolder(const SpaceTableKey& key); // "Earth" for mode 1, else "Cosmic"
const char* WaveVariantWord(bool tune);               // "tune" or "avg"
const char* SpacePlanetFileName(int planet);          // planet name; indices outside 0..23 name planet 0

std::string SpaceFlatWheelPart(const SpaceTableKey& key);
std::string SpaceFlatModPart(const SpaceTableKey& key);
std::string WavePairWheelPart(const SpaceTableKey& key);
std::string WavePairModPart(const SpaceTableKey& key);
std::string WaveLegacyWheelPart(const SpaceTableKey& key);
std::string WaveLegacyModPart(const SpaceTableKey& key);
std::string WaveDatePlacePart(const SpaceTableKey& key);

// The flat name with variant `tune` (the key's own tune field is not used), without ".spc".
std::string SpaceFlatName(const SpaceTableKey& key, bool tune);
// Writes the flat name into buffer; false (buffer holding the cut name) when it does not fit or is over 255.
bool SpaceFlatName(const SpaceTableKey& key, bool tune, char* buffer, size_t size);

// The folder of scheme 2 (pairForm) or scheme 3, without the variant file name.
std::string WaveBuildRelPath(const SpaceTableKey& key, bool pairForm);
// Writes it into a buffer of kWaveRelPathSize bytes; false when it had to be cut.
bool WaveBuildRelPath(const SpaceTableKey& key, bool pairForm, char* buffer);

// The scheme-4 file name; empty for a key the scheme cannot express (a wheel or modulator body, or a modulator
// planet), so that a lookup never answers such a key with another key's table.
std::string WaveOldLongName(const SpaceTableKey& key, bool tune);

} // namespace spacetables
