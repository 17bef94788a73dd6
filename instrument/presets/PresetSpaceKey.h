// The space-table key as the preset record stores it: the space library's key, or a layout-identical stand-in.
//
// Presets only store, copy and compare whole keys. The stand-in keeps the record buildable and its byte image
// fixed in a tree that does not yet hold the space-table library; it is never compiled beside the real key.
#pragma once

#include <cstddef>

#if __has_include("instrument/space/SpaceTableKey.h")
#include "instrument/space/SpaceTableKey.h"
#else
#include <cstdint>

namespace spacetables
{
struct SpaceTableKey
{
  uint8_t mode = 0;
  uint8_t planet = 2;
  uint8_t tune = 0;
  uint8_t mod = 0;
  uint8_t modPlanet = 255; // none
  uint8_t curve = 0;
  int16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  int32_t lonE2 = 0;
  int32_t latE2 = 0;
  int32_t waveBody = 0;
  int32_t modBody = 0;

  bool operator==(const SpaceTableKey& other) const = default;
};
} // namespace spacetables
#endif

// The key's 28-byte image (offsets 0-5 the bytes, 6 year, 8 month, 9 day, 12 longitude, 16 latitude, 20 wave body,
// 24 modulator body) is what state chunks hold.
static_assert(sizeof(spacetables::SpaceTableKey) == 28);
static_assert(offsetof(spacetables::SpaceTableKey, year) == 6 && offsetof(spacetables::SpaceTableKey, lonE2) == 12 &&
              offsetof(spacetables::SpaceTableKey, modBody) == 24);
