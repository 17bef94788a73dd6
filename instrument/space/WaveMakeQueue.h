// What a wave-bank generation run produces: its options, the standard bodies, the key queue and its manifest.
//
// Nothing in this program generates tables; these routines fix the conventions a generator follows. Plain
// functions, any single thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

constexpr size_t kWaveMakeLabelMax = 55; // bytes of an extra body's label

struct WaveMakeExtraBody
{
  int32_t body = 0;
  std::string label; // at most 55 bytes, never cut inside a character
  bool asWheel = false;
  bool asMod = false;
};

struct WaveMakeOptions
{
  uint8_t mode = 0; // 0 Cosmic, 1 Earth
  bool makeAvg = false;
  bool makeTune = false;
  bool skipExisting = false;
  uint32_t cosmicWheelMask = 0; // bit i selects planet i
  uint32_t cosmicModMask = 0;
  uint32_t earthWheelMask = 0;
  uint32_t earthModMask = 0;
  bool includeNoMod = false;
  bool defaultsApplied = false;
  int16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  int32_t lonE2 = 0;
  int32_t latE2 = 0;
  std::vector<WaveMakeExtraBody> extraBodies;
};

uint32_t WaveMakeDefaultCosmicWheelMask(); // planets 1..9 and 17..22
uint32_t WaveMakeDefaultEarthWheelMask();  // planets 0 and 10..16

int WaveMakeStdBodyCount(int mode);                // 8 for Earth, 16 otherwise
int WaveMakeStdBodyAt(int mode, int i);            // planet index, -1 outside the list
std::string WaveMakeStdBodyLabel(int mode, int i); // planet name, "?" outside the list

// Sets the masks and includeNoMod to their defaults once (while defaultsApplied is false).
void EnsureWaveMakeDefaults(WaveMakeOptions& options);

// Replaces keys with the keys a run of `options` produces: every wheel with every modulator (a body or planet
// never paired with itself), averaged before tuned, optionally leaving out keys whose file exists.
void ExpandWaveMakeQueue(const WaveMakeOptions& options, std::vector<SpaceTableKey>& keys);

// Writes the header line and one "mode planet mod year month day lonE2 latE2 tune" line per key.
bool WriteWaveMakeManifest(const char* path, const std::vector<SpaceTableKey>& keys);

} // namespace spacetables
