// Expanding generation options into the queue of keys, and writing that queue down.
#include "instrument/space/WaveMakeQueue.h"

#include <algorithm>
#include <cstdio>

#include "instrument/space/WaveBankLookup.h"

namespace spacetables
{

namespace
{
constexpr int kEarthStdBodies[] = {0, 10, 11, 12, 13, 14, 15, 16};
// A position in these lists is not a planet index: Cosmic position 2 holds planet 4. List order is
// also the order in which wheels and modulators enter the queue.
constexpr int kCosmicStdBodies[] = {1, 2, 4, 3, 5, 6, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23};
// Hundredths of a degree, so 66.00 degrees, the same limit PlanSky applies to the place's
// latitude.
constexpr int32_t kAscendantLatLimitE2 = 6600;

// A wheel or modulator while expanding: a planet index (-1 none) and a body number (0 none).
struct Selection
{
  int planet = -1;
  int32_t body = 0;
};

// The guards keep the empty selection (-1, 0) from matching anything, itself included, so the
// unmodulated pairing survives the check in ExpandWaveMakeQueue.
bool SameBody(const Selection& a, const Selection& b)
{
  return (a.planet >= 0 && a.planet == b.planet) || (a.body > 0 && a.body == b.body);
}

bool Selected(uint32_t mask, int planet)
{
  // The range test must come before the shift, since shifting a 32-bit mask by a negative count or
  // by 32 or more is undefined.
  return planet >= 0 && planet < 32 && (mask >> planet) & 1u;
}
} // namespace

uint32_t WaveMakeDefaultCosmicWheelMask()
{
  // Bits 1..9 (0x3FE) and 17..22 (0x7E0000); planet 23 is in the Cosmic list but starts
  // unselected.
  return 0x7E03FE;
}

uint32_t WaveMakeDefaultEarthWheelMask()
{
  return 0x1FC01;
}

int WaveMakeStdBodyCount(int mode)
{
  return mode == 1 ? static_cast<int>(std::size(kEarthStdBodies)) : static_cast<int>(std::size(kCosmicStdBodies));
}

int WaveMakeStdBodyAt(int mode, int i)
{
  if (i < 0 || i >= WaveMakeStdBodyCount(mode)) return -1;
  return mode == 1 ? kEarthStdBodies[i] : kCosmicStdBodies[i];
}

std::string WaveMakeStdBodyLabel(int mode, int i)
{
  const int planet = WaveMakeStdBodyAt(mode, i);
  return planet < 0 || planet >= kNumSpacePlanets ? "?" : kSpacePlanetNames[planet];
}

void EnsureWaveMakeDefaults(WaveMakeOptions& o)
{
  // The flag, not the masks, decides, so a selection the user has cleared to zero is not refilled.
  if (o.defaultsApplied) return;
  o.cosmicWheelMask = WaveMakeDefaultCosmicWheelMask();
  o.cosmicModMask = 0;
  o.earthWheelMask = WaveMakeDefaultEarthWheelMask();
  o.earthModMask = 0;
  o.includeNoMod = true;
  o.defaultsApplied = true;
}

void ExpandWaveMakeQueue(const WaveMakeOptions& o, std::vector<SpaceTableKey>& keys)
{
  keys.clear();
  const bool earth = o.mode == 1;
  const uint32_t wheelMask = earth ? o.earthWheelMask : o.cosmicWheelMask;
  const uint32_t modMask = earth ? o.earthModMask : o.cosmicModMask;
  std::vector<Selection> wheels, mods;
  for (int i = 0; i < WaveMakeStdBodyCount(o.mode); ++i)
  {
    const int planet = WaveMakeStdBodyAt(o.mode, i);
    if (Selected(wheelMask, planet)) wheels.push_back({planet, 0});
    if (Selected(modMask, planet)) mods.push_back({planet, 0});
  }
  for (const WaveMakeExtraBody& extra : o.extraBodies)
  {
    if (extra.asWheel) wheels.push_back({-1, extra.body});
    if (extra.asMod) mods.push_back({-1, extra.body});
  }
  // Placed first, the empty selection puts each wheel's unmodulated table ahead of its modulated
  // ones. Without it and with no modulator chosen, the queue stays empty.
  if (o.includeNoMod) mods.insert(mods.begin(), Selection{});

  for (const Selection& w : wheels)
    for (const Selection& m : mods)
    {
      if (SameBody(w, m)) continue;
      SpaceTableKey key;
      key.mode = o.mode;
      // For a numbered body, planet 0 is only a filler: PlanSky reads waveBody first when it is
      // positive.
      key.planet = static_cast<uint8_t>(w.planet >= 0 ? w.planet : 0);
      key.tune = 0;
      key.mod = 0;
      key.modPlanet = m.planet >= 0 ? static_cast<uint8_t>(m.planet) : kNoModPlanet;
      key.curve = 0;
      key.waveBody = w.body;
      key.modBody = m.body;
      if (earth)
      {
        key.year = o.year, key.month = o.month, key.day = o.day, key.lonE2 = o.lonE2, key.latE2 = o.latE2;
        // A latE2 of 7000 becomes 6600, so all places north of the limit share one Ascendant key.
        if (w.planet == kAscendantPlanet)
          key.latE2 = std::clamp(key.latE2, -kAscendantLatLimitE2, kAscendantLatLimitE2);
      }
      if (o.makeAvg && !(o.skipExisting && WaveCacheExists(key, false))) keys.push_back(key);
      if (o.makeTune && !(o.skipExisting && WaveCacheExists(key, true)))
      {
        // The averaged key was already copied into the queue, and each pair starts a fresh key, so
        // this change reaches only the tuned entry.
        key.tune = 1;
        keys.push_back(key);
      }
    }
}

bool WriteWaveMakeManifest(const char* path, const std::vector<SpaceTableKey>& keys)
{
  if (path == nullptr) return false;
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  // After a failed write, ok skips the remaining lines, yet the file is still closed. An empty
  // queue leaves just the header and succeeds.
  bool ok = std::fputs("# WaveMake manifest: mode planet mod year month day lonE2 latE2 tune\n", file) >= 0;
  for (const SpaceTableKey& k : keys)
    ok = ok && std::fprintf(file, "%d %d %d %d %d %d %d %d %d\n", k.mode, k.planet, k.mod, k.year, k.month, k.day,
                            k.lonE2, k.latE2, k.tune) > 0;
  // A full disk shows at the close; a manifest cut short is not reported as written.
  return std::fclose(file) == 0 && ok;
}

} // namespace spacetables
