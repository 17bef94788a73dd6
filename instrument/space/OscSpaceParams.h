// The Space parameters of one oscillator as the instrument reads them, and the table key they ask for.
//
// The instrument owns the parameters and the three per-oscillator key parts that no parameter holds
// (wave body, modulator body, modulator planet). It copies them into OscSpaceParams on the main thread and
// asks SpaceKeyFromOscParams for the key; the parameter indices below are where it finds the values.
#pragma once

#include <cstdint>
#include <functional>

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

constexpr int kNumSpaceOscillators = 6;
constexpr int kOscParamStride = 44;     // parameters per oscillator
constexpr int kOscWaveModeParam = 57;   // oscillator 0's WaveMode; 3 is Space
constexpr int kOscSpaceFirstParam = 60; // oscillator 0's Space Mode; the others follow in EOscSpaceParam order

enum EOscSpaceParam
{
  kSpaceParamMode = 0,
  kSpaceParamPlanet,
  kSpaceParamTune,
  kSpaceParamXFade, // not part of the key
  kSpaceParamMod,
  kSpaceParamYear,
  kSpaceParamMonth,
  kSpaceParamDay,
  kSpaceParamLon,
  kSpaceParamLat,
  kSpaceParamCurve,
  kNumSpaceParams
};

// Parameter index of Space parameter `which` of oscillator `osc` (0..5).
constexpr int OscSpaceParamIndex(int osc, EOscSpaceParam which)
{
  return kOscSpaceFirstParam + kOscParamStride * osc + which;
}

// Parameter values in display units, as the parameter list stores them.
struct OscSpaceParams
{
  double mode = 0.0;    // 0 Cosmic, 1 Earth
  double planet = 2.0;  // 0..23
  double tune = 0.0;    // >= 0.5 tuned
  double mod = 0.0;     // 0..16
  double year = 2000.0; // 1000..3000
  double month = 1.0;   // 1..12
  double day = 1.0;     // 1..31
  double lon = 0.0;     // degrees, -180..180
  double lat = 0.0;     // degrees, -90..90
  double curve = 0.0;   // 0..5
  int32_t waveBody = 0;
  int32_t modBody = 0;
  uint8_t modPlanet = kNoModPlanet;
};

// Fills the parameter values of oscillator `osc` through `paramValue(index)`; the body fields stay as given.
void ReadOscSpaceParams(int osc, const std::function<double(int)>& paramValue, OscSpaceParams& params);

// The key the oscillator currently asks for. Date and place appear only in Earth keys; the Ascendant always
// uses curve 0 and, in Earth keys, a latitude within +-66 degrees.
SpaceTableKey SpaceKeyFromOscParams(const OscSpaceParams& params);

} // namespace spacetables
