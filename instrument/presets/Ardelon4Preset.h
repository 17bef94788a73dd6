// Ardelon4Preset: one complete sound, all 413 parameter values followed by the non-parameter sound record.
//
// The same record is a slot (A, B, C and the slot clipboard), the in-memory form of a preset file, the target of
// a DX7 voice import and, as a raw byte image, a slot inside the plug-in state chunk. It is a plain record with
// no pointers and no owned memory, copied only whole (assignment or a byte copy); the member offsets below are
// the chunk's record image, so fields must never move.
//
// Parameters 402..411 (tuning and performance settings) have entries in params but are no part of a sound: slots
// never record them and preset files never carry them. tuningTable is written only when a sound is saved to a file.
// Main thread only, except that controller learning on the audio thread changes the active slot's userCC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/sound/Ardelon4Sound.h"
#include "instrument/space/SpaceTableKey.h"

struct Ardelon4Preset
{
  static constexpr int kNumOscs = Ardelon4Sound::kNumOscs;
  static constexpr int kEnvStages = Ardelon4Sound::kEnvStages;
  static constexpr int kAmpCells = Ardelon4Sound::kAmpCells;
  static constexpr int kPhaseCells = Ardelon4Sound::kPhaseCells;
  static constexpr int kTuningDegrees = Ardelon4Sound::kTuningDegrees;
  static constexpr int kModRoutes = Ardelon4Sound::kModRoutes;
  static constexpr int kStripSliders = Ardelon4Sound::kStripSliders;
  static constexpr int kUserCCs = Ardelon4Sound::kUserCCs;
  static constexpr int kMaxStackKeys = Ardelon4Sound::kMaxStackKeys;
  using ModRoute = Ardelon4Sound::ModRoute;

  double params[kNumArdelon4Params] = {}; // display units, by parameter index
  Ardelon4Sound sound;                    // everything else; its constructor gives the defaults
};

// A key's 28-byte image (offsets 0-5 the bytes, 6 year, 8 month, 9 day, 12 longitude, 16 latitude, 20 wave body,
// 24 modulator body) is its layout.
static_assert(sizeof(spacetables::SpaceTableKey) == 28);
static_assert(offsetof(spacetables::SpaceTableKey, year) == 6 && offsetof(spacetables::SpaceTableKey, lonE2) == 12 &&
              offsetof(spacetables::SpaceTableKey, modBody) == 24);

// The record image inside the state chunk: 7376 bytes with the fields at these offsets.
static_assert(std::is_trivially_copyable_v<Ardelon4Preset> && std::is_standard_layout_v<Ardelon4Preset>);
static_assert(sizeof(Ardelon4Preset::ModRoute) == 4 &&
              Ardelon4Preset::kModRoutes == Ardelon4MatrixState::kNumModDestinations);
// The sound record starts right after the parameter values; its fields lie at these offsets of the image.
static_assert(offsetof(Ardelon4Preset, sound) == 3304 && sizeof(Ardelon4Sound) == 7376 - 3304);
static_assert(offsetof(Ardelon4Sound, ampMode) == 3304 - 3304 && offsetof(Ardelon4Sound, tuningTable) == 3400 - 3304);
static_assert(offsetof(Ardelon4Sound, cosineFlip) == 3496 - 3304 &&
              offsetof(Ardelon4Sound, oscEnvHandles) == 3516 - 3304);
static_assert(offsetof(Ardelon4Sound, oscDecayHandles) == 4188 - 3304 &&
              offsetof(Ardelon4Sound, oscTableHandles) == 4452 - 3304);
static_assert(offsetof(Ardelon4Sound, morphFirst) == 4956 - 3304 &&
              offsetof(Ardelon4Sound, oscKlsHandles) == 5484 - 3304);
static_assert(offsetof(Ardelon4Sound, modRouting) == 5748 - 3304 &&
              offsetof(Ardelon4Sound, stripModScale) == 5944 - 3304);
static_assert(offsetof(Ardelon4Sound, oscStripMute) == 6000 - 3304 && offsetof(Ardelon4Sound, userCC) == 6008 - 3304);
static_assert(offsetof(Ardelon4Sound, spaceStack) == 6020 - 3304 &&
              offsetof(Ardelon4Sound, spaceStackCount) == 7364 - 3304);
static_assert(sizeof(Ardelon4Preset) == 7376);
