// The instrument's fixed parameter indices: single parameters by name, families by base and index rule.
//
// An index is the public name of a parameter: presets store values by index, the slots capture them by index and
// the editor binds controls to them, so none of these numbers may ever move. Oscillators, matrix sources and
// destinations are counted from 0 here; the parameter names count them from 1.
#pragma once

enum EArdelon4Param : int
{
  // Global voice, level and resonator parameters, 0..26.
  kParamOctave = 0,
  kParamDyn,
  kParamAmMaster,
  kParamFmMaster,
  kParamSpeed,
  kParamTime,
  kParamOscLevelBase, // 6..11: "Osc1".."Osc6" output levels
  kParamMaster = kParamOscLevelBase + 6,
  kParamSoftClip,
  kParamCompThresh,
  kParamAmDyn,
  kParamFmDyn,
  kParamSpeedDyn,
  kParamTimeDyn,
  kParamEgToPitch,
  kParamPitchSrc,
  kParamOscSync,
  kParamResoCoarse,
  kParamResoDenom,
  kParamResoDetune,
  kParamResoFeedback,
  kParamResoMix,

  // Six oscillators of kOscParamCount members each, 27..290.
  kParamOscBase = 27,

  // Amplitude ("AM") and phase ("FM") matrices: 6 destination rows of 7 sources each, 291..374.
  kParamAmMatrixBase = 291,
  kParamFmMatrixBase = 333,

  // Output polarity flips of the six oscillator levels and the master level, 375..381.
  kParamFlipBase = 375,

  // The "Speed" filter section, 382..401.
  kParamSpdMix = 382,
  kParamSpdMasterPoles,
  kParamSpdPoleSpread,
  kParamSpdReso,
  kParamSpdPower,
  kParamSpdKeyFollow,
  kParamSpdAttack,
  kParamSpdDecay,
  kParamSpdSustain,
  kParamSpdRelease,
  kParamSpdFollowOwn,
  kParamSpdFollowSpd,
  kParamSpdSrcMaster,
  kParamCompTime,
  kParamSpdMonoToAmp,
  kParamSpdDecayLo,
  kParamSpdType,
  kParamSpdBrake,
  kParamSpdMonoSrc,
  kParamSpdMixFlip,

  // Tuning and performance settings, 402..411: part of the instrument, not of a sound (slots and presets skip them).
  kParamTuneA = 402,
  kParamRootNote,
  kParamRootOctave,
  kParamTuning,
  kParamTranspose,
  kParamGlide,
  kParamPbLo,
  kParamPbHi,
  kParamOversample,
  kParamMaxVoices,

  // Resonator feedback dynamics.
  kParamResoFbDyn = 412,

  kNumArdelon4Params = 413,
};

// Members of one oscillator; oscillator osc (0..5) has member k at OscParam(osc, k).
enum EArdelon4OscParam : int
{
  kOscCoarse = 0,
  kOscDenom,
  kOscFine,
  kOscDetune,
  kOscSine,
  kOscCosine,
  kOscCosPhase,
  kOscPhase,
  kOscAttack,
  kOscDecay,
  kOscSustain,
  kOscRelease,
  kOscAB,
  kOscABC,
  kOscKbdBreak,
  kOscKbdLDepth,
  kOscKbdRDepth,
  kOscKbdLCurve,
  kOscKbdRCurve,
  kOscKbdRate,
  kOscPhaseDyn,
  kOscSineDyn,
  kOscCosineDyn,
  kOscDecayLo,
  kOscCosPhaseDyn,
  kOscABDyn,
  kOscABCDyn,
  kOscOn,
  kOscIsLFO,
  kOscKeyMode,
  kOscWaveMode,
  kOscFixed,
  kOscSpdPoles,
  kOscSpaceMode,
  kOscSpacePlanet,
  kOscSpaceTune,
  kOscSpaceXFade,
  kOscSpaceMod,
  kOscSpaceYear,
  kOscSpaceMonth,
  kOscSpaceDay,
  kOscSpaceLon,
  kOscSpaceLat,
  kOscSpaceCurve,

  kOscParamCount = 44,
};

constexpr int kArdelon4NumOscs = 6;
constexpr int kMatrixDestinations = 6; // rows: the six oscillators
constexpr int kMatrixSources = 7;      // columns: the six oscillators and the "M" input

constexpr int OscParam(int osc, int member)
{
  return kParamOscBase + kOscParamCount * osc + member;
}
constexpr int OscLevelParam(int osc)
{
  return kParamOscLevelBase + osc;
}
constexpr int AmMatrixParam(int dest, int src)
{
  return kParamAmMatrixBase + kMatrixSources * dest + src;
}
constexpr int FmMatrixParam(int dest, int src)
{
  return kParamFmMatrixBase + kMatrixSources * dest + src;
}
// flip 0..5 the oscillator levels, 6 the master level
constexpr int FlipParam(int flip)
{
  return kParamFlipBase + flip;
}

// Tuning and performance settings are kept out of every stored sound.
constexpr bool IsArdelon4PerformanceParam(int idx)
{
  return idx >= kParamTuneA && idx <= kParamMaxVoices;
}

static_assert(kParamResoMix == 26);
static_assert(OscParam(kArdelon4NumOscs, 0) == kParamAmMatrixBase);
static_assert(AmMatrixParam(kMatrixDestinations, 0) == kParamFmMatrixBase);
static_assert(FmMatrixParam(kMatrixDestinations, 0) == kParamFlipBase);
static_assert(FlipParam(kMatrixSources) == kParamSpdMix);
static_assert(kParamSpdMixFlip == 401 && kParamMaxVoices == 411);
