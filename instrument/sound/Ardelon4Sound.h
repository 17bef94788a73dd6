// Ardelon4Sound: the part of a sound that is not a parameter, the one record the instrument plays from and a preset
// stores.
//
// The instrument holds one of these as its live sound and every preset record embeds one after its parameter
// values; capturing a sound and recalling it are assignments between the two, followed by the recall's ordered
// steps that carry the record into the engine and its tables. The record is a plain aggregate with no pointers and
// no owned memory, copied only whole. Multi-dimensional fields are row-major with the first index slowest; that
// flat order is the order of the preset file and of the state chunk, and the member offsets are part of the
// chunk's record image, so fields must never move.
//
// Three fields are filled only when a sound is captured: the cell modes (ampMode, phaseScale) live in the
// engine's snapshot, where the editor and the oscillator clipboard change them, and the tuning table is written
// only when a sound is saved to a file. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "instrument/dsp/Ardelon4MatrixState.h"
#include "instrument/sound/Ardelon4CurveHandles.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/space/SpaceTableKey.h"

struct Ardelon4Sound
{
  static constexpr int kNumOscs = kArdelon4NumOscs;
  static constexpr int kEnvStages = kNumEnvStages; // attack, decay, release
  static constexpr int kAmpCells = 7 * 7;          // AM matrix cell modes: 0 "AM", 1 "Ring", 2 "Pong"
  static constexpr int kPhaseCells = 6 * 7; // FM matrix phase scales: 0 "x0.1", 1 "x1", 2 "x10", 3 "sqrt", 4 "isqrt"
  static constexpr int kTuningDegrees = 12;
  static constexpr int kModRoutes = 48;          // modulation destinations, numbered as in the matrix state
  static constexpr int kStripSliders = 7;        // six oscillator levels and the master level
  static constexpr int kUserCCs = 3;             // userA, userB, userC
  static constexpr int kMaxStackKeys = 8;        // space-table keys averaged per oscillator
  static constexpr uint16_t kSourceMask = 0x7FF; // the eleven source bits of a routing, velocity .. random

  // One modulation routing, as the engine holds it: a source bit mask (bit 0 velocity, 1 key, 2 CC1, 3 pressure,
  // 4 CC4, 5 CC2, 6 CC11, 7..9 userA..C, 10 random; 0 none) and the law 0..18 that shapes the sum.
  using ModRoute = Ardelon4MatrixState::ModRoute;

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
  // no user controllers, every stack key the default key. All else stays 0.
  Ardelon4Sound();
};

// The reading a recall gives stray bytes: flags as 0 or 1, page views of 3 or more as the envelope view, at most
// eight stack keys, keys past a stack's count as the default key, routing bits past the eleven sources as unset.
void Ardelon4NormaliseSound(Ardelon4Sound& sound);

// One oscillator's wave stack inside a sound record, used as a short list: at most kMaxStackKeys keys, the rest
// of the record's entries held at the default key so that record images stay the same for the same stack.
class SpaceStackRef
{
public:
  SpaceStackRef(Ardelon4Sound& sound, int osc) : mKeys(sound.spaceStack[osc]), mCount(sound.spaceStackCount[osc]) {}

  std::size_t size() const { return mCount; }
  bool empty() const { return mCount == 0; }
  spacetables::SpaceTableKey& operator[](std::size_t i) const { return mKeys[i]; }
  const spacetables::SpaceTableKey* begin() const { return mKeys; }
  const spacetables::SpaceTableKey* end() const { return mKeys + mCount; }
  // Keys past the capacity are dropped.
  void push_back(const spacetables::SpaceTableKey& key)
  {
    if (mCount < Ardelon4Sound::kMaxStackKeys) mKeys[mCount++] = key;
  }
  // The first min(count, capacity) of keys.
  void assign(const spacetables::SpaceTableKey* keys, int count)
  {
    clear();
    for (int k = 0; k < count && k < Ardelon4Sound::kMaxStackKeys; ++k) mKeys[mCount++] = keys[k];
  }
  void assign(int count, const spacetables::SpaceTableKey& key)
  {
    clear();
    for (int k = 0; k < count && k < Ardelon4Sound::kMaxStackKeys; ++k) mKeys[mCount++] = key;
  }
  void clear()
  {
    for (int k = 0; k < Ardelon4Sound::kMaxStackKeys; ++k) mKeys[k] = spacetables::SpaceTableKey{};
    mCount = 0;
  }

private:
  spacetables::SpaceTableKey* mKeys;
  uint8_t& mCount;
};

static_assert(std::is_trivially_copyable_v<Ardelon4Sound> && std::is_standard_layout_v<Ardelon4Sound>);
static_assert(sizeof(Ardelon4Sound::ModRoute) == 4 &&
              Ardelon4Sound::kModRoutes == Ardelon4MatrixState::kNumModDestinations);
