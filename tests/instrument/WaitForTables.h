// Waiting, as a player does after loading a sound, for what the sound builds in the background.
#pragma once

#include <chrono>
#include <thread>

#include "InstrumentProbe.h"

namespace instrumenttest
{
// A Space sound's tables are built from the ephemeris when the wave bank lacks them, and a Table or Morph sound's
// frame sets are baked one at a time; until each is installed its oscillator plays a sine. Runs the idle tick,
// which starts the next bake and installs what is done, until nothing waits (at most two minutes); false when
// something still does.
inline bool WaitForTables(Ardelon4& plug)
{
  const auto waiting = [&]
  {
    const MorphBaker& baker = Probe(plug).Baker();
    if (baker.BakingOsc() >= 0) return true;
    for (int osc = 0; osc < kArdelon4NumOscs; ++osc)
      if (!Probe(plug).Space().WaitOf(osc).building.empty() || baker.IsDirty(osc)) return true;
    return false;
  };
  for (int tick = 0; tick < 6000 && waiting(); ++tick)
  {
    plug.OnIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  plug.OnIdle();
  return !waiting();
}
} // namespace instrumenttest
