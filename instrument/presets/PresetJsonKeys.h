// The keys of a preset file: name, element count and the first version whose reader takes them, in file order.
// Shared by the writer and the reader of preset files; element order is the flat order of the record field.
#pragma once

struct PresetJsonKey
{
  const char* name;
  int count;
  int since; // readers of older versions ignore the key even when it is present
};

namespace presetkeys
{
constexpr PresetJsonKey kParams{"params", 413, 4};
constexpr PresetJsonKey kAmpMode{"ampMode", 49, 4};
constexpr PresetJsonKey kPhaseScale{"phaseScale", 42, 4};
constexpr PresetJsonKey kTuningTable{"tuningTable", 12, 4};
constexpr PresetJsonKey kCosineFlip{"cosineFlip", 6, 4};
constexpr PresetJsonKey kCosineMod{"cosineMod", 6, 4};
constexpr PresetJsonKey kShowTable{"showTable", 6, 4};
constexpr PresetJsonKey kOscEnvHandles{"oscEnvHandles", 144, 4}; // osc x 24 + stage x 8 + k
constexpr PresetJsonKey kMonoEnvHandles{"monoEnvHandles", 24, 4};
constexpr PresetJsonKey kOscDecayHandles{"oscDecayHandles", 66, 4};
constexpr PresetJsonKey kOscTableHandles{"oscTableHandles", 126, 4};
constexpr PresetJsonKey kMorphFirst{"morphFirst", 60, 4}; // the ten x positions per oscillator
constexpr PresetJsonKey kMorphLast{"morphLast", 60, 4};
constexpr PresetJsonKey kMorphRoundFirst{"morphRoundFirst", 6, 4};
constexpr PresetJsonKey kMorphRoundLast{"morphRoundLast", 6, 4};
constexpr PresetJsonKey kOscKlsHandles{"oscKlsHandles", 66, 5};
constexpr PresetJsonKey kModRouting{"modRouting", 96, 6}; // mask, law per routing
constexpr PresetJsonKey kStripModScale{"stripModScale", 7, 7};
constexpr PresetJsonKey kOscStripMute{"oscStripMute", 6, 7};
constexpr PresetJsonKey kUserCC{"userCC", 3, 6};
constexpr PresetJsonKey kSpaceStack{"spaceStack", 630, 8}; // per osc: count, then 8 keys of 13 integers

constexpr int kSpaceKeyInts = 13;
constexpr int kSpaceBlockInts = 1 + 8 * kSpaceKeyInts;
} // namespace presetkeys
