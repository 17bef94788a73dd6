// Defaults of the parameter snapshot: what the engine plays before any parameter is dispatched.
#include "instrument/dsp/Ardelon4MatrixState.h"

#include <algorithm>

Ardelon4MatrixState::ModRoute Ardelon4MatrixState::DefaultModRoute(int dest)
{
  ModRoute route;
  if (dest >= kDestOscLevel && dest <= kDestMasterLevel)
    route.mask = 0;
  else if (dest >= 0 && dest < kDestAmDyn && (dest % 6 == kDestAB || dest % 6 == kDestABC))
    route.law = static_cast<uint8_t>(dest / 6 + 1);
  return route;
}

Ardelon4MatrixState::Ardelon4MatrixState()
{
  for (auto& gains : mKlsGain) std::fill(std::begin(gains), std::end(gains), 1.0); // no key scaling
  for (int d = 0; d < kNumModDestinations; ++d) mModRoute[d] = DefaultModRoute(d);
}
