// SpaceTableKey ordering, identity comparison and the name tables.
#include "instrument/space/SpaceTableKey.h"

#include <tuple>

namespace spacetables
{

// Names of planets and modulator kinds by index, and the ways two keys are compared. Ordering
// compares tuples of references to the fields, while catalogue identity blanks two fields on a
// copy and then uses full equality. The wave-bank code writes these names into paths and matches
// them exactly.
const char* const kSpacePlanetNames[kNumSpacePlanets] = {
    "Moon",      "Mercury", "Venus",    "Earth",    "Mars",       "Jupiter",    "Saturn",    "Uranus",
    "Neptune",   "Pluto",   "MeanNode", "TrueNode", "MeanLilith", "TrueLilith", "NatLilith", "Priapus",
    "Ascendant", "Ceres",   "Pallas",   "Juno",     "Vesta",      "Chiron",     "Pholus",    "EMB"};

const char* const kSpaceModulatorNames[kNumSpaceModulators] = {
    "0\u00b0Ari", "Moon",  "Mercury",  "Venus",    "Sun",        "Mars",       "Jupiter",   "Saturn", "Uranus",
    "Neptune",    "Pluto", "MeanNode", "TrueNode", "MeanLilith", "TrueLilith", "NatLilith", "Priapus"};

namespace
{
auto OrderTuple(const SpaceTableKey& k)
{
  // The tuple refers into k and must not outlive it; the first field that differs decides the
  // order.
  return std::tie(k.mode, k.waveBody, k.planet, k.modBody, k.modPlanet, k.curve, k.tune, k.mod, k.year, k.month, k.day,
                  k.lonE2, k.latE2);
}
} // namespace

bool SpaceTableKey::operator<(const SpaceTableKey& other) const
{
  return OrderTuple(*this) < OrderTuple(other);
}

SpaceTableKey WaveLibraryIdentityKey(const SpaceTableKey& key)
{
  SpaceTableKey identity = key;
  // With both cleared, averaged Longitude and tuned Speed of one sky compare equal.
  identity.tune = 0;
  identity.curve = 0;
  return identity;
}

bool WaveLibraryKeysEqual(const SpaceTableKey& a, const SpaceTableKey& b)
{
  return WaveLibraryIdentityKey(a) == WaveLibraryIdentityKey(b);
}

} // namespace spacetables
