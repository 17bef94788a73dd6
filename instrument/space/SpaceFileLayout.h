// Where each field of a .spc header sits: the byte offsets the reader and the writer share.
#pragma once

namespace spacetables
{

// Byte offsets of the header fields.
enum EHeaderOffset
{
  kOffMagic = 0,
  kOffVersion = 4,
  kOffCarriedInt = 8,
  kOffMode = 12,
  kOffPlanet = 13,
  kOffTune = 14,
  kOffFrames = 16,
  kOffScale = 24,
  kOffPeriodDays = 32,
  kOffMaxDev = 40,
  kOffAvgDev = 48,
  kOffCarriedBlock = 56,
  kOffCarriedValue = 72,
  kOffMod = 80,
  kOffMonth = 81,
  kOffDay = 82,
  kOffHasExtraA = 83,
  kOffYear = 84,
  kOffLonE2 = 88,
  kOffLatE2 = 92,
  kOffScaleA = 96,
  kOffHasExtraB = 104,
  kOffHasExtraC = 105,
  kOffScaleB = 112,
  kOffScaleC = 120,
  kOffHasExtraDE = 128,
  kOffScaleD = 136,
  kOffScaleE = 160,
  kOffWaveBody = 184,
  kOffModBody = 188,
  kOffModPlanet = 192,
  kOffVel = 200,
  kOffElli = 208,
};

} // namespace spacetables
