// Writing a whole space-table key into an oscillator's Space parameters.
#include "instrument/Ardelon4.h"

void Ardelon4::ApplySpaceTableKey(int osc, const spacetables::SpaceTableKey& key)
{
  if (osc < 0 || osc >= kNumOscs) return;
  mSpacePlanetBody[osc] = key.waveBody;
  mSpaceModBody[osc] = key.modBody;
  mSpaceModPlanet[osc] = key.modPlanet;
  // The flag keeps these dispatches from resetting the body numbers, leaving the stack or requesting a table:
  // the caller requests the table once the whole key is in place.
  mSpaceApplyingKey[osc] = true;
  SetParamFromSound(OscParam(osc, kOscSpaceMode), key.mode);
  SetParamFromSound(OscParam(osc, kOscSpacePlanet), key.planet);
  SetParamFromSound(OscParam(osc, kOscSpaceMod), key.mod);
  SetParamFromSound(OscParam(osc, kOscSpaceTune), key.tune != 0 ? 1.0 : 0.0);
  // Cosmic keys carry no date or place; the oscillator keeps its own.
  if (key.mode == 1)
  {
    SetParamFromSound(OscParam(osc, kOscSpaceYear), key.year);
    SetParamFromSound(OscParam(osc, kOscSpaceMonth), key.month);
    SetParamFromSound(OscParam(osc, kOscSpaceDay), key.day);
    SetParamFromSound(OscParam(osc, kOscSpaceLon), key.lonE2 / 100.0);
    SetParamFromSound(OscParam(osc, kOscSpaceLat), key.latE2 / 100.0);
  }
  mSpaceApplyingKey[osc] = false;
}
