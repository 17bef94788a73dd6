// Mean-motion tables of the wheel planets and modulator kinds, and the nominal period they give.
#include "instrument/space/SpaceNominalPeriod.h"

#include <cmath>

namespace spacetables
{

namespace
{
// Computes how long two steadily moving bodies take to drift a full circle apart.
// SpaceNominalPeriodDays picks one rate for the wheel and one for the modulator, according to the
// key's mode, body and planet fields, then divides 360 by the size of their difference. The rates
// come from these constant arrays or from the solar motion, which also stands in for custom
// bodies. Nothing is stored between calls, so the result depends on the key alone.
constexpr double kSolarMotion = 0.9856262833675564; // 360 / 365.25 degrees a day
constexpr double kNoRelativeMotion = 0.0018;
constexpr double kUnboundedPeriodDays = 1'000'000'000.0;

// Orbital periods in days, index as the planet names.
constexpr double kSpaceNominalPeriodBary[kNumSpacePlanets] = {
    365.25, 87.97,  224.7,  365.26, 686.98, 4332.6, 10759, 30687, 60190, 90560, 365.25, 365.25,
    365.25, 365.25, 365.25, 365.25, 365.25, 1681,   1686,  1593,  1325,  18506, 33619,  365.25};
// Apparent mean motion seen from the Earth, degrees a day, index as the planet names.
constexpr double kSpaceGeoWheelMotion[kNumSpacePlanets] = {
    13.176, 0.9856, 0.9856, 0,      0.524, 0.0831, 0.0335, 0.0117, 0.006, 0.004, -0.0529, -0.0529,
    0.1114, 0.1114, 0.1114, 0.1114, 361,   0,      0,      0,      0,     0,     0,       0};
// Modulator kinds, degrees a day: heliocentric and geocentric.
constexpr double kSpaceHelioModMotion[kNumSpaceModulators] = {0,
                                                              kSolarMotion,
                                                              4.0923041946118,
                                                              1.602136181575434,
                                                              0,
                                                              0.5240327229322542,
                                                              0.08309098462816783,
                                                              0.033460358769402364,
                                                              0.011731352038322417,
                                                              0.005981059976740323,
                                                              0.003975265017667844,
                                                              -0.0529,
                                                              -0.0529,
                                                              0.1114,
                                                              0.1114,
                                                              0.1114,
                                                              0.1114};
// The rounding here is harmless to the match test: 0.9856 differs from kSolarMotion by about
// 0.00003, far below kNoRelativeMotion, so the two count as moving together.
constexpr double kSpaceGeoModMotion[kNumSpaceModulators] = {0,       13.176, 0.9856, 0.9856, 0.9856, 0.524,
                                                            0.0831,  0.0335, 0.0117, 0.006,  0.004,  -0.0529,
                                                            -0.0529, 0.1114, 0.1114, 0.1114, 0.1114};

// Indices 0 and 10 to 16 are left out: their 365.25 entries in the orbital table are the solar
// period, so outside mode 1 a wheel with such an index takes its apparent motion instead.
bool IsBaryPlanet(int planet)
{
  return (planet >= 1 && planet <= 9) || (planet >= 17 && planet <= 23);
}
} // namespace

double SpaceNominalPeriodDays(const SpaceTableKey& key)
{
  const int planet = key.planet;
  const int modPlanet = key.modPlanet;
  // These defaults stay when no branch below matches; solar motion against 0 gives 365.25 days.
  double wheel = kSolarMotion;
  double mod = 0.0;
  if (key.mode == 1)
  {
    // Example: planet 0 moves 13.176 and a modBody above 0 moves 0.98563, so the period is 360 /
    // 12.19037, about 29.53 days.
    if (key.waveBody <= 0 && planet < kNumSpacePlanets) wheel = kSpaceGeoWheelMotion[planet];
    // The order sets the precedence: modBody wins over modPlanet, and mod counts only when
    // modPlanet lies past the planet tables.
    if (key.modBody > 0)
      mod = kSolarMotion;
    else if (modPlanet < kNumSpacePlanets)
      mod = kSpaceGeoWheelMotion[modPlanet];
    else if (key.mod < kNumSpaceModulators)
      mod = kSpaceGeoModMotion[key.mod];
  }
  else
  {
    if (key.waveBody > 0)
      wheel = kSolarMotion;
    else if (IsBaryPlanet(planet))
      wheel = 360.0 / kSpaceNominalPeriodBary[planet];
    else if (planet < kNumSpacePlanets)
      wheel = kSpaceGeoWheelMotion[planet];
    // Example: planet 1 against modPlanet 2 gives 360 / 87.97 - 360 / 224.7 = 2.49017 degrees a
    // day, or about 144.57 days.
    if (key.modBody > 0)
      mod = kSolarMotion;
    else if (modPlanet < kNumSpacePlanets)
      mod = 360.0 / kSpaceNominalPeriodBary[modPlanet];
    else if (key.mod < kNumSpaceModulators)
      mod = kSpaceHelioModMotion[key.mod];
  }
  // The sign is dropped because either side may be faster. A backward motion adds to the
  // difference: 0.98563 against -0.0529 gives 1.03853, about 346.6 days.
  const double relative = std::fabs(wheel - mod);
  // The threshold also prevents a division by zero. At exactly 0.0018 the period is about 200,000
  // days; below that it jumps straight to 1e9.
  return relative < kNoRelativeMotion ? kUnboundedPeriodDays : 360.0 / relative;
}

} // namespace spacetables
