// Ardelon4Preset: one complete sound, all 413 parameter values followed by every piece of non-parameter state.
//
// The same record is a slot (A, B, C and the slot clipboard), the in-memory form of a preset file, the target of
// a DX7 voice import and, as a raw byte image, a slot inside the plug-in state chunk. It is a plain aggregate with
// no pointers and no owned memory, copied only whole (assignment or a byte copy). Multi-dimensional fields are
// row-major with the first index slowest; that flat order is the order of the preset file and of the state chunk,
// and the member offsets below are the chunk's record image, so fields must never move.
//
// Parameters 402..411 (tuning and performance settings) have entries in params but are no part of a sound: slots
// never record them and preset files never carry them. tuningTable is written only when a sound is saved to a file.
// Main thread only, except that controller learning on the audio thread changes the active slot's userCC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "instrument/sound/Ardelon4CurveHandles.h"
#include "instrument/sound/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/dsp/Ardelon4MatrixState.h"
#include "instrument/space/SpaceTableKey.h"

struct Ardelon4Preset
{
  static constexpr int kNumOscs = kArdelon4NumOscs;
  static constexpr int kEnvStages = kNumEnvStages; // attack, decay, release
  static constexpr int kAmpCells = 7 * 7;          // AM matrix cell modes: 0 "AM", 1 "Ring", 2 "Pong"
  static constexpr int kPhaseCells = 6 * 7; // FM matrix phase scales: 0 "x0.1", 1 "x1", 2 "x10", 3 "sqrt", 4 "isqrt"
  static constexpr int kTuningDegrees = 12;
  static constexpr int kModRoutes = 48;   // modulation destinations, numbered as in the matrix state
  static constexpr int kStripSliders = 7; // six oscillator levels and the master level
  static constexpr int kUserCCs = 3;      // userA, userB, userC
  static constexpr int kMaxStackKeys = 8; // space-table keys averaged per oscillator

  // One modulation routing, as the engine holds it: a source bit mask (bit 0 velocity, 1 key, 2 CC1, 3 pressure,
  // 4 CC4, 5 CC2, 6 CC11, 7..9 userA..C, 10 random; 0 none) and the law 0..18 that shapes the sum.
  using ModRoute = Ardelon4MatrixState::ModRoute;

  double params[kNumArdelon4Params]; // display units, by parameter index
  uint8_t ampMode[kAmpCells];
  uint8_t phaseScale[kPhaseCells];
  double tuningTable[kTuningDegrees]; // semitones above the root, per degree
  uint8_t cosineFlip[kNumOscs];       // 1: Cosine and CosineDyn amounts negated
  uint8_t cosineMod[kNumOscs];        // 1: cosine-multiply on
  uint8_t showTable[kNumOscs];        // page view: 0 envelope, 1 wave, 2 key scaling
  EnvCurveHandles oscEnvHandles[kNumOscs][kEnvStages];
  EnvCurveHandles monoEnvHandles[kEnvStages]; // the mono "Speed" envelope
  DecayHandles oscDecayHandles[kNumOscs];
  TableHandles oscTableHandles[kNumOscs];
  MorphPoints morphFirst[kNumOscs];
  MorphPoints morphLast[kNumOscs];
  KlsHandles oscKlsHandles[kNumOscs];
  ModRoute modRouting[kModRoutes];
  double stripModScale[kStripSliders]; // percent; the sign gives the direction
  uint8_t oscStripMute[kNumOscs];      // 1: left out of the voice output sum
  int32_t userCC[kUserCCs];            // controller number, -1 none
  spacetables::SpaceTableKey spaceStack[kNumOscs][kMaxStackKeys];
  uint8_t spaceStackCount[kNumOscs]; // keys in use, 0..8; keys past the count mean nothing

  // Every byte zero (padding included, so byte images carry zeros in their reserved bytes), then the defaults:
  // equal-temperament tuning table, default curve handles, routings of mask 1 and law 0, strip scales of 50 %,
  // no user controllers, every stack key the default key. All else, params included, stays 0.
  Ardelon4Preset();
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
static_assert(offsetof(Ardelon4Preset, ampMode) == 3304 && offsetof(Ardelon4Preset, tuningTable) == 3400);
static_assert(offsetof(Ardelon4Preset, cosineFlip) == 3496 && offsetof(Ardelon4Preset, oscEnvHandles) == 3516);
static_assert(offsetof(Ardelon4Preset, oscDecayHandles) == 4188 && offsetof(Ardelon4Preset, oscTableHandles) == 4452);
static_assert(offsetof(Ardelon4Preset, morphFirst) == 4956 && offsetof(Ardelon4Preset, oscKlsHandles) == 5484);
static_assert(offsetof(Ardelon4Preset, modRouting) == 5748 && offsetof(Ardelon4Preset, stripModScale) == 5944);
static_assert(offsetof(Ardelon4Preset, oscStripMute) == 6000 && offsetof(Ardelon4Preset, userCC) == 6008);
static_assert(offsetof(Ardelon4Preset, spaceStack) == 6020 && offsetof(Ardelon4Preset, spaceStackCount) == 7364);
static_assert(sizeof(Ardelon4Preset) == 7376);
