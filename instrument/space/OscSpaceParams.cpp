// Building a space-table key from an oscillator's Space parameters.
#include "instrument/space/OscSpaceParams.h"

#include <cmath>
#include <cstdint>

namespace spacetables
{

namespace
{
// Truncates toward zero; NaN gives 0 and values beyond the int32 range saturate, so a corrupt parameter can
// never reach an undefined conversion.
int32_t TruncToInt(double value)
{
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// value x 100 to the nearest integer, halves away from zero, saturating like TruncToInt.
int32_t HundredthsOf(double degrees)
{
  if (std::isnan(degrees)) return 0;
  return TruncToInt(std::round(degrees * 100.0));
}
} // namespace

void ReadOscSpaceParams(int osc, const std::function<double(int)>& paramValue, OscSpaceParams& params)
{
  auto value = [&](EOscSpaceParam which) { return paramValue(OscSpaceParamIndex(osc, which)); };
  params.mode = value(kSpaceParamMode);
  params.planet = value(kSpaceParamPlanet);
  params.tune = value(kSpaceParamTune);
  params.mod = value(kSpaceParamMod);
  params.year = value(kSpaceParamYear);
  params.month = value(kSpaceParamMonth);
  params.day = value(kSpaceParamDay);
  params.lon = value(kSpaceParamLon);
  params.lat = value(kSpaceParamLat);
  params.curve = value(kSpaceParamCurve);
}

SpaceTableKey SpaceKeyFromOscParams(const OscSpaceParams& params)
{
  SpaceTableKey key;
  key.mode = static_cast<uint8_t>(TruncToInt(params.mode));
  key.planet = static_cast<uint8_t>(TruncToInt(params.planet));
  key.curve = static_cast<uint8_t>(TruncToInt(params.curve));
  key.tune = params.tune >= 0.5 ? 1 : 0;
  key.waveBody = params.waveBody;
  key.modBody = params.modBody;
  key.modPlanet = params.modPlanet;
  if (key.waveBody > 0) key.planet = 0;
  key.mod = (key.modBody <= 0 && key.modPlanet == kNoModPlanet) ? static_cast<uint8_t>(TruncToInt(params.mod)) : 0;
  if (key.waveBody <= 0 && key.planet == kAscendantPlanet) key.curve = 0;
  if (key.mode == 1)
  {
    key.year = static_cast<int16_t>(TruncToInt(params.year));
    key.month = static_cast<uint8_t>(TruncToInt(params.month));
    key.day = static_cast<uint8_t>(TruncToInt(params.day));
    key.lonE2 = HundredthsOf(params.lon);
    key.latE2 = HundredthsOf(params.lat);
    if (key.planet == kAscendantPlanet)
    {
      if (key.latE2 > 6600) key.latE2 = 6600;
      if (key.latE2 < -6600) key.latE2 = -6600;
    }
  }
  return key;
}

} // namespace spacetables
