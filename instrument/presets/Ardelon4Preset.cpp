// The sound record's operations: its constructor, which gives a fresh record the default sound state, and the
// reading a recall gives stray bytes.
#include "instrument/presets/Ardelon4Preset.h"

#include <algorithm>
#include <cstring>

#include "instrument/presets/Ardelon4PresetCheck.h"

Ardelon4Sound::Ardelon4Sound()
{
  // Zero the padding too: slot records are stored as raw images whose reserved bytes must read as 0.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));

  for (int i = 0; i < kTuningDegrees; ++i) tuningTable[i] = double(i);

  // The handle types carry their defaults; none has padding, so assignment keeps the image clean.
  for (auto& stages : oscEnvHandles)
    for (EnvCurveHandles& h : stages) h = EnvCurveHandles{};
  for (EnvCurveHandles& h : monoEnvHandles) h = EnvCurveHandles{};
  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    oscDecayHandles[osc] = DecayHandles{};
    oscTableHandles[osc] = TableHandles{};
    morphFirst[osc] = MorphPoints{};
    morphLast[osc] = MorphPoints{};
    oscKlsHandles[osc] = KlsHandles{};
  }

  // Field by field: whole-struct stores could leave their padding bytes undefined.
  for (ModRoute& route : modRouting) route.mask = 1;
  for (double& scale : stripModScale) scale = 50.0;
  for (int32_t& cc : userCC) cc = -1;
  const spacetables::SpaceTableKey defaultKey;
  for (auto& stack : spaceStack)
    for (spacetables::SpaceTableKey& key : stack)
    {
      key.planet = defaultKey.planet;
      key.modPlanet = defaultKey.modPlanet;
    }
}

void Ardelon4NormaliseSound(Ardelon4Sound& sound)
{
  for (int n = 0; n < Ardelon4Sound::kNumOscs; ++n)
  {
    sound.cosineFlip[n] = sound.cosineFlip[n] != 0;
    sound.cosineMod[n] = sound.cosineMod[n] != 0;
    sound.oscStripMute[n] = sound.oscStripMute[n] != 0;
    if (sound.showTable[n] >= kArdelon4PageViews) sound.showTable[n] = 0;
    sound.spaceStackCount[n] = std::min<uint8_t>(sound.spaceStackCount[n], Ardelon4Sound::kMaxStackKeys);
    // Keys past the count mean nothing: they read as the default key, as a capture writes them.
    for (int k = sound.spaceStackCount[n]; k < Ardelon4Sound::kMaxStackKeys; ++k)
      sound.spaceStack[n][k] = spacetables::SpaceTableKey{};
  }
  // A bit past the sources names none, yet the engine would apply the level window for it with no source moving
  // the level: the set-up panes, which show only the eleven sources, would show a route the sound does not play.
  for (Ardelon4Sound::ModRoute& route : sound.modRouting) route.mask &= Ardelon4Sound::kSourceMask;
}
