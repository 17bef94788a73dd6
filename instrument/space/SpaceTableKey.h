// SpaceTableKey: the identity of one space table, its ordering, and the planet and modulator name tables.
#pragma once

#include <cstdint>

namespace spacetables
{

constexpr int kNumSpacePlanets = 24;
constexpr int kNumSpaceModulators = 17;
constexpr uint8_t kNoModPlanet = 255;
constexpr uint8_t kAscendantPlanet = 16;

// Where a table's sky is seen from: a key's mode and the display texts of an oscillator's Space Mode parameter.
enum ESpaceMode : uint8_t
{
  kSpaceModeCosmic = 0, // from the Sun
  kSpaceModeEarth = 1,  // from a place on the Earth, on a date
  kNumSpaceModes
};

// Wheel planets, index 0..23; also the display texts of an oscillator's Space Planet parameter.
extern const char* const kSpacePlanetNames[kNumSpacePlanets];
// Modulator kinds, index 0..16; kind 0 is "no modulator". Display texts of the Space Mod parameter.
extern const char* const kSpaceModulatorNames[kNumSpaceModulators];

// A plain value naming one table: copied everywhere, owned by nobody. Field order and widths are fixed
// because presets store keys field by field.
struct SpaceTableKey
{
  uint8_t mode = kSpaceModeCosmic;  // ESpaceMode
  uint8_t planet = 2;               // wheel planet 0..23; 0 whenever waveBody > 0
  uint8_t tune = 0;                 // 0 averaged variant, 1 tuned variant
  uint8_t mod = 0;                  // modulator kind 0..16; 0 whenever a modulator planet or body is set
  uint8_t modPlanet = kNoModPlanet; // modulator planet 0..23, 255 none
  uint8_t curve = 0;                // 0 Longitude, 1 Latitude, 2 Distance, 3 Speed, 4 Declination, 5 Magnitude
  int16_t year = 0;                 // Earth keys only
  uint8_t month = 0;                // Earth keys only
  uint8_t day = 0;                  // Earth keys only
  int32_t lonE2 = 0;                // Earth longitude, hundredths of a degree
  int32_t latE2 = 0;                // Earth latitude, hundredths of a degree
  int32_t waveBody = 0;             // wheel body number; replaces planet when > 0
  int32_t modBody = 0;              // modulator body number when > 0

  // Registry order: mode, waveBody, planet, modBody, modPlanet, curve, tune, mod, year, month, day, lonE2, latE2.
  bool operator<(const SpaceTableKey& other) const;
  // Full equality over all thirteen fields.
  bool operator==(const SpaceTableKey& other) const = default;

  // True when the key's modulator is a kind (1..16) rather than a planet or a body.
  bool HasModulatorKind() const { return mod != 0 && modBody < 1 && modPlanet == kNoModPlanet; }
};

// Catalogue identity: every field but tune and curve.
bool WaveLibraryKeysEqual(const SpaceTableKey& a, const SpaceTableKey& b);
SpaceTableKey WaveLibraryIdentityKey(const SpaceTableKey& key);

} // namespace spacetables
