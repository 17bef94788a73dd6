// The voice's render: per-block note values, the per-sample order, the oscillators and the voice sum.
#include "instrument/dsp/Ardelon4Voice.h"

#include "IPlugin/Extras/Synth/MidiSynth.h"
#include "instrument/dsp/CosineTable.h"
#include "instrument/dsp/CurveShape.h"
#include "instrument/dsp/EngineModSources.h"
#include "instrument/dsp/ModLaw.h"
#include "instrument/dsp/ModMatrices.h"
#include "instrument/dsp/OscillatorFormulas.h"
#include "instrument/dsp/PairLanes.h"
#include "instrument/space/SpaceTable.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
using State = Ardelon4MatrixState;
using namespace oscformula;

inline double Magnitude(double v)
{
  return std::fabs(v);
}

inline double Fraction(double x)
{
  return x - std::floor(x);
}

// The values a glide may move while its voice renders in the lanes, which take them per sample: the phase cells,
// the FM master, the ratios (through the increments), the oscillators' amplitude rows, the AM master and the output
// row's master column, which no voice reads.
const SmoothedParams::Motion gLaneGlide = SmoothedParams::MotionOf(
    {{offsetof(SmoothedParams, mPhaseMatrix), sizeof(SmoothedParams::mPhaseMatrix)},
     {offsetof(SmoothedParams, mFmMaster), sizeof(SmoothedParams::mFmMaster)},
     {offsetof(SmoothedParams, mRatio), sizeof(SmoothedParams::mRatio)},
     {offsetof(SmoothedParams, mAmpMatrix), SmoothedParams::kNumOscs * sizeof(SmoothedParams::mAmpMatrix[0])},
     {offsetof(SmoothedParams, mAmMaster), sizeof(SmoothedParams::mAmMaster)},
     {offsetof(SmoothedParams, mAmpMatrix[kAmpOutputRow][kMasterColumn]), sizeof(double)}});

// The values the phase cells follow, and the output levels.
const SmoothedParams::Motion gCellMotion =
    SmoothedParams::MotionOf({{offsetof(SmoothedParams, mPhaseMatrix), sizeof(SmoothedParams::mPhaseMatrix)},
                              {offsetof(SmoothedParams, mFmMaster), sizeof(SmoothedParams::mFmMaster)}});
const SmoothedParams::Motion gLevelMotion = SmoothedParams::MotionOf(
    {{offsetof(SmoothedParams, mAmpMatrix[kAmpOutputRow][0]), SmoothedParams::kNumOscs * sizeof(double)}});
// The values the amplitude rows' weights follow.
const SmoothedParams::Motion gAmpMotion = SmoothedParams::MotionOf(
    {{offsetof(SmoothedParams, mAmpMatrix), SmoothedParams::kNumOscs * sizeof(SmoothedParams::mAmpMatrix[0])},
     {offsetof(SmoothedParams, mAmMaster), sizeof(SmoothedParams::mAmMaster)}});

// The filter's settings the opening follows, and all of them but the pole spread, whose gains hold for a call:
// the lanes take them per sample. Those the opening follows move it within the call, which then cannot plan an
// open filter's bypass for the whole call.
const SmoothedParams::Motion gOpeningMotion =
    SmoothedParams::MotionOf({{offsetof(SmoothedParams, mSpeedCoef), sizeof(double)},
                              {offsetof(SmoothedParams, mKeyFollow), sizeof(double)},
                              {offsetof(SmoothedParams, mFollowOwn), sizeof(double)},
                              {offsetof(SmoothedParams, mFollowSpeed), sizeof(double)},
                              {offsetof(SmoothedParams, mSrcMaster), sizeof(double)}});
const SmoothedParams::Motion gFilterMotion =
    SmoothedParams::MotionOf({{offsetof(SmoothedParams, mSpeedCoef), sizeof(double)},
                              {offsetof(SmoothedParams, mSpeedMix), sizeof(double)},
                              {offsetof(SmoothedParams, mSpeedReso), sizeof(double)},
                              {offsetof(SmoothedParams, mKeyFollow), sizeof(double)},
                              {offsetof(SmoothedParams, mFollowOwn), sizeof(double)},
                              {offsetof(SmoothedParams, mFollowSpeed), sizeof(double)},
                              {offsetof(SmoothedParams, mSrcMaster), sizeof(double)}});

// Each oscillator's output level, which the lanes take per sample where it weighs the oscillator into the voice
// sum alone (its level is not absolute: it does not scale the oscillator's own amplitude).
SmoothedParams::Motion LaneGlideLevel(int q)
{
  return SmoothedParams::MotionOf(
      {{offsetof(SmoothedParams, mAmpMatrix[kAmpOutputRow][0]) + q * sizeof(double), sizeof(double)}});
}
const SmoothedParams::Motion gLaneGlideLevels[Ardelon4MatrixState::kNumOscs] = {
    LaneGlideLevel(0), LaneGlideLevel(1), LaneGlideLevel(2), LaneGlideLevel(3), LaneGlideLevel(4), LaneGlideLevel(5)};

// Each oscillator's space-table blends and their depths, which the lanes take per sample where the oscillator
// reads no frame set (a frame set's blend settles its frames for the call); and the ratios and blends of all.
SmoothedParams::Motion LaneGlideBlends(int q)
{
  const size_t at = q * sizeof(double);
  return SmoothedParams::MotionOf({{offsetof(SmoothedParams, mAB) + at, sizeof(double)},
                                   {offsetof(SmoothedParams, mABC) + at, sizeof(double)},
                                   {offsetof(SmoothedParams, mABDyn) + at, sizeof(double)},
                                   {offsetof(SmoothedParams, mABCDyn) + at, sizeof(double)}});
}
const SmoothedParams::Motion gLaneGlideBlends[Ardelon4MatrixState::kNumOscs] = {LaneGlideBlends(0), LaneGlideBlends(1),
                                                                                LaneGlideBlends(2), LaneGlideBlends(3),
                                                                                LaneGlideBlends(4), LaneGlideBlends(5)};
const SmoothedParams::Motion gRatioMotion =
    SmoothedParams::MotionOf({{offsetof(SmoothedParams, mRatio), sizeof(SmoothedParams::mRatio)}});
const SmoothedParams::Motion gBlendMotion =
    SmoothedParams::MotionOf({{offsetof(SmoothedParams, mAB), sizeof(SmoothedParams::mAB)},
                              {offsetof(SmoothedParams, mABC), sizeof(SmoothedParams::mABC)},
                              {offsetof(SmoothedParams, mABDyn), sizeof(SmoothedParams::mABDyn)},
                              {offsetof(SmoothedParams, mABCDyn), sizeof(SmoothedParams::mABCDyn)}});

// A heard space oscillator q's blends A/B and AB/C within 0..2, as ApplyWaveTables takes them from the smoothed
// values p where their routes hold for the call (modValue).
inline void SpaceBlends(const SmoothedParams& p, const double* modValue, int q, double& ab, double& abc)
{
  const int d = 6 * q;
  const double abDyn = p.mABDyn[q], abcDyn = p.mABCDyn[q];
  const double a = p.mAB[q] + (abDyn != 0.0 ? modValue[d + State::kDestAB] * abDyn : 0.0);
  double c = p.mABC[q];
  if (abcDyn != 0.0) c += modValue[d + State::kDestABC] * abcDyn;
  ab = std::clamp(a, 0.0, 2.0);
  abc = std::clamp(c, 0.0, 2.0);
}

// Oscillator q's entries of the given per-oscillator members (their offsets in SmoothedParams).
SmoothedParams::Motion OscMotion(int q, std::initializer_list<size_t> members)
{
  SmoothedParams::Motion set = SmoothedParams::MotionOf({});
  for (size_t at : members) set.Add(SmoothedParams::MotionOf({{at + q * sizeof(double), sizeof(double)}}));
  return set;
}

// Each oscillator's sine and cosine levels, their modulation depths and its cosine multiply: what its level stage
// reads, which the lanes take per sample (only a heard oscillator reads them).
SmoothedParams::Motion LaneGlideParts(int q)
{
  using P = SmoothedParams;
  return OscMotion(q, {offsetof(P, mSineLevel), offsetof(P, mSineDyn), offsetof(P, mCosineLevel),
                       offsetof(P, mCosineDyn), offsetof(P, mCosineMultiply)});
}
const SmoothedParams::Motion gLaneGlideParts[Ardelon4MatrixState::kNumOscs] = {
    LaneGlideParts(0), LaneGlideParts(1), LaneGlideParts(2), LaneGlideParts(3), LaneGlideParts(4), LaneGlideParts(5)};

// Each oscillator's phase offset, cosine phase and their modulation depths, which the lanes take per sample too.
SmoothedParams::Motion LaneGlidePhase(int q)
{
  using P = SmoothedParams;
  return OscMotion(q,
                   {offsetof(P, mPhaseDeg), offsetof(P, mPhaseDyn), offsetof(P, mCosPhase), offsetof(P, mCosPhaseDyn)});
}
const SmoothedParams::Motion gLaneGlidePhase[Ardelon4MatrixState::kNumOscs] = {
    LaneGlidePhase(0), LaneGlidePhase(1), LaneGlidePhase(2), LaneGlidePhase(3), LaneGlidePhase(4), LaneGlidePhase(5)};

// Oscillator q's phase values as RenderOscillator makes them from the smoothed values p: the offset's modulated
// depth and the offset (degrees), the cosine phase and its modulated part (cycles); mod as for LevelStageOf.
struct PhaseValues
{
  double posDyn, posDeg, cosPhase, cosTerm;
};
template <class ModAt> inline PhaseValues PhaseValuesOf(const SmoothedParams& p, int q, ModAt&& mod)
{
  const int d = 6 * q;
  return {p.mPhaseDyn[q] * mod(d + State::kDestPhase, p.mPhaseDyn[q]), p.mPhaseDeg[q], p.mCosPhase[q],
          CosinePhaseTerm(p.mCosPhaseDyn[q], mod(d + State::kDestCosPhase, p.mCosPhaseDyn[q]))};
}

// Oscillator q's level-stage values as RenderOscillator makes them from the smoothed values p, at amplitude amp:
// the sine level and the signed cosine level, each times the amplitude, and the cosine level. mod(dest, depth)
// gives a route's value at a modulation depth (0 at depth 0).
struct LevelStage
{
  double sineLevel, cosSigned, cosLevel;
};
template <class ModAt> inline LevelStage LevelStageOf(const SmoothedParams& p, int q, double amp, ModAt&& mod)
{
  const int d = 6 * q;
  const double cosLevel = CosineLevel(p.mCosineLevel[q], p.mCosineDyn[q], mod(d + State::kDestCosine, p.mCosineDyn[q]));
  const double sineLevel = SineLevel(p.mSineLevel[q], p.mSineDyn[q], mod(d + State::kDestSine, p.mSineDyn[q]));
  return {sineLevel * amp, CosineSign(p.mCosineLevel[q]) * cosLevel * amp, cosLevel};
}

// The values whose glides the lanes take for a voice: all but an absolute output level (levelAbs: an LFO's, a
// muted oscillator's) and the blends of an oscillator that reads a frame set (framesRead).
SmoothedParams::Motion LaneGlideTakes(const bool (&levelAbs)[Ardelon4MatrixState::kNumOscs],
                                      const bool (&framesRead)[Ardelon4MatrixState::kNumOscs])
{
  SmoothedParams::Motion takes = gLaneGlide;
  takes.Add(gFilterMotion);
  for (int q = 0; q < Ardelon4MatrixState::kNumOscs; ++q)
  {
    if (!levelAbs[q]) takes.Add(gLaneGlideLevels[q]);
    if (!framesRead[q]) takes.Add(gLaneGlideBlends[q]);
    takes.Add(gLaneGlideParts[q]);
    takes.Add(gLaneGlidePhase[q]);
  }
  return takes;
}

// How a matrix cell is used over `total` lane-samples, of which `used` weigh it.
voicelanes::LaneBlock::CellUse CellUseOf(int used, int total)
{
  using voicelanes::LaneBlock;
  return used == 0 ? LaneBlock::kCellNone : used == total ? LaneBlock::kCellAll : LaneBlock::kCellSome;
}

// Equal to the bit: what a function of a and of b gives is the same.
inline bool SameBits(double a, double b)
{
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}
} // namespace

void Ardelon4Voice::ComputeBlockValues(BlockValues& b) const
{
  const State& s = *mState;
  b.targetPitch = mInputs[kVoiceControlPitch].mEndValue;
  // Outside MPE the front end delivers the wheel over 12 and the sound's own bend ranges scale it, unless a
  // sequencer set the channel's range; in MPE the member channel's bend stands as it is and only the zone master's
  // wheel is scaled (MidiSynth::BendOctaves).
  const double bendInput = mInputs[kVoiceControlPitchBend].mEndValue;
  b.bendOctaves =
      mFrontEnd ? mFrontEnd->BendOctaves(bendInput, GetChannel(), GetZone(), mSmoothed.mBendDown, mSmoothed.mBendUp)
                : iplugin::PitchBendOctaves(bendInput, false, mSmoothed.mBendDown, mSmoothed.mBendUp);
  NoteFactors& nf = mNoteFactors;
  const double pitch = mCurPitch + b.bendOctaves;
  const double tuneA = s.mTuneA;
  if (!SameBits(nf.tuneA, tuneA) || !SameBits(nf.pitch, pitch))
  {
    nf.tuneA = tuneA;
    nf.pitch = pitch;
    nf.baseFreq = tuneA * std::exp2(pitch);
  }
  b.baseFreq = nf.baseFreq;

  // Key scaling follows the target note (fractional), not the glided pitch; notes past either end use the end gain.
  const double note = 12.0 * b.targetPitch + 69.0;
  const double octavesAbove21 = std::max(0.0, (note - 21.0) / 12.0);
  if (!(note > 0.0) || note >= 127.0)
  {
    const int end = note >= 127.0 ? 127 : 0;
    for (int i = 0; i < kNumOscs; ++i) b.klsGain[i] = s.mKlsGain[i][end];
  }
  else
  {
    const int k = static_cast<int>(note);
    const double t = note - k;
    for (int i = 0; i < kNumOscs; ++i)
    {
      const double* gains = s.mKlsGain[i];
      b.klsGain[i] = gains[k] + (gains[k + 1] - gains[k]) * t;
    }
  }

  // KbdRate 7 makes the envelope of a note two octaves higher run twice as fast.
  const bool sameOctaves = SameBits(nf.octavesAbove21, octavesAbove21);
  for (int i = 0; i < kNumOscs; ++i)
  {
    const double r = s.mKbdRate[i];
    if (sameOctaves && SameBits(nf.kbdRate[i], r)) continue;
    const double scale = r > 0.0 ? std::exp2((r / -7.0) * octavesAbove21 * 0.5) : 1.0;
    nf.kbdRate[i] = r;
    nf.rateMul[i] = 1.0 / scale;
    nf.rateSqrtMul[i] = 1.0 / std::sqrt(scale);
  }
  std::memcpy(b.rateMul, nf.rateMul, sizeof(b.rateMul));
  std::memcpy(b.rateSqrtMul, nf.rateSqrtMul, sizeof(b.rateSqrtMul));
  nf.octavesAbove21 = octavesAbove21;
  b.keyFollowPitch = mCurPitch + 0.75;
}

double Ardelon4Voice::SpeedAmount(const BlockValues& b, int n) const
{
  // With the default route the Speed amount follows the velocity gain fixed at the trigger.
  if (b.speedDefault) return mSmoothed.mSpeedCoef * mSmoothed.mSpeedVelGain;
  if (b.modConst[State::kDestSpeedDyn]) return mSmoothed.mSpeedCoef * b.speedModGain;
  const double m38 = ResolveMod(State::kDestSpeedDyn, 0, mPrevEnvLevels, n);
  return mSmoothed.mSpeedCoef * std::pow(10.0, m38 * b.speedDyn / 20.0);
}

void Ardelon4Voice::ResolveGlobalMods(const BlockValues& b, int n, GlobalMods& g) const
{
  const State& s = *mState;
  const double m36 = Mod(b, State::kDestAmDyn, 0, mPrevEnvLevels, n);
  const double m37 = Mod(b, State::kDestFmDyn, 0, mPrevEnvLevels, n);
  g.amMaster = MatrixMaster(mSmoothed.mAmMaster, b.amDyn, m36);
  g.fmMaster = MatrixMaster(mSmoothed.mFmMaster, b.fmDyn, m37);

  g.speedAmount = SpeedAmount(b, n);

  const double m39 = Mod(b, State::kDestTimeDyn, 0, mPrevEnvLevels, n);
  g.timeScale = std::max(0.01, mSmoothed.mTime + m39 * b.timeDyn);

  if (n >= 0 && n < s.mSumLen)
  {
    g.sumL = s.mSumL ? s.mSumL[n] : 0.0;
    g.sumR = s.mSumR ? s.mSumR[n] : 0.0;
  }
}

double Ardelon4Voice::OscLevel(const BlockValues& b, int q, const double* levels, int n) const
{
  const double level = mSmoothed.mAmpMatrix[kAmpOutputRow][q];
  if (!b.osc[q].levelRouted) return level;
  return ApplyModRange(level, Mod(b, State::kDestOscLevel + q, q, levels, n), b.stripModRange[q]);
}

double Ardelon4Voice::AdvanceOscillator(int q, int n, BlockValues& b, double freq, double freqMod)
{
  const OscPlan& o = b.osc[q];
  const SmoothedParams& p = mSmoothed;

  // A space oscillator starts its frame counter at the first render of the note that has a table.
  if (o.spaceTable && mSpaceFrame[q] < 0)
  {
    mSpaceStartFrame[q] = SpaceStartFrame(mSyncMode, mStartRand[q], b.space[q].frames);
    mSpaceFrame[q] = mSpaceStartFrame[q];
  }

  // Increment in cycles per sample. An LFO runs at its ratio in cycles per beat; a beat-locked LFO jumps onto the
  // beat grid at the first sample after its envelope (re)started and does not advance in that sample.
  bool advance = true;
  double inc;
  if (o.lfo)
  {
    if (o.beatLfo && mEnvStarted[q])
    {
      const double beats = (b.lfoInc * n / mSampleRate + mState->mBeatPos) * p.mRatio[q];
      mPhase[q] = beats - std::floor(beats);
      mEnvStarted[q] = false;
      advance = false;
    }
    inc = b.lfoInc * p.mRatio[q];
  }
  else if (o.fixed)
    inc = o.fixedHz;
  else
    inc = p.mRatio[q] * freq;
  inc = inc * b.invSampleRate;
  if (freqMod != 0.0) inc = inc * std::max(0.0, 1.0 + freqMod);

  double phase = mPhase[q];
  if (advance)
  {
    phase += inc;
    if (phase >= 1.0)
    {
      phase -= 1.0;
      if (phase >= 1.0) phase -= std::floor(phase);
      AdvanceSpaceFrame(q, b);
    }
  }
  // A non-finite or negative increment (a broken snapshot value) must not leave the phase stuck outside a cycle.
  if (!(phase >= 0.0 && phase < 1.0)) phase = 0.0;
  mPhase[q] = phase;
  return phase;
}

void Ardelon4Voice::RenderOscillator(int q, int n, BlockValues& b, const GlobalMods& g, const double* levels,
                                     double freq, double* curL, double* curR, double& level)
{
  const OscPlan& o = b.osc[q];
  const SmoothedParams& p = mSmoothed;
  const double* lut = b.lut;

  // The sources are read in place: cur holds this sample's outputs above q and the previous sample's from q down.
  const bool phaseRow = o.phaseRow && g.fmMaster != 0.0;
  const MatrixSources src{curL, curR, mLfoSine, mLfoCos, b.isLFO, g.sumL, g.sumR};
  PhaseModulation pm;
  if (phaseRow) pm = PhaseRow(q, b, p.mPhaseMatrix[q], g.fmMaster, src);
  const double u0 = pm.u0, u1 = pm.u1;
  const double phase = AdvanceOscillator(q, n, b, freq, pm.freq);

  if (mUnheard[q])
  {
    mFilter.ClearOsc(q);
    mUnheard[q] = false;
  }

  // Modulation depths of zero skip their routing: the term would be zero anyway.
  auto mod = [&](int dest, double depth) { return depth != 0.0 ? Mod(b, dest, q, levels, n) : 0.0; };
  const int d = 6 * q;

  const double phaseDyn = p.mPhaseDyn[q];
  const double pos = phase + PhaseOffset(phaseDyn * mod(d + State::kDestPhase, phaseDyn), levels[q], p.mPhaseDeg[q]);

  const int waveMode = o.waveMode;
  const double cosSign = CosineSign(p.mCosineLevel[q]);
  const double cosLevel = CosineLevel(p.mCosineLevel[q], p.mCosineDyn[q], mod(d + State::kDestCosine, p.mCosineDyn[q]));

  // Readings that cannot be heard are not taken: equal phase offsets give equal sides, and a sine-mode
  // oscillator at cosine level 0 multiplies its cosine reading by 0.
  double sineL = tonwell_sinlut::CosTab(lut, pos + u0);
  double sineR = (u1 == u0) ? sineL : tonwell_sinlut::CosTab(lut, pos + u1);
  double cosPos = pos, cosValue = 0.0;
  if (cosLevel != 0.0)
  {
    const double cosPhaseDyn = p.mCosPhaseDyn[q];
    cosPos = CosinePosition(pos, u0, u1, p.mCosPhase[q],
                            CosinePhaseTerm(cosPhaseDyn, mod(d + State::kDestCosPhase, cosPhaseDyn)));
    cosValue = tonwell_sinlut::CosTab(lut, cosPos);
  }

  if (waveMode != kWaveModeSine || mWaveSwitch[q] < 1.0)
    ApplyWaveTables(q, n, b, levels, pos, u0, u1, cosPos, cosLevel != 0.0, sineL, sineR, cosValue);

  // Level stage. An audible oscillator modulates others at full strength whatever its output level; an LFO or a
  // strip-muted oscillator carries its level into its modulation depth instead.
  level = OscLevel(b, q, levels, n);
  const double amp = o.levelAbs ? std::fabs(level) : 1.0;
  const double sineLevel = SineLevel(p.mSineLevel[q], p.mSineDyn[q], mod(d + State::kDestSine, p.mSineDyn[q]));
  const double sinePartL = sineLevel * amp * sineL;
  const double sinePartR = sineLevel * amp * sineR;
  const double cosPart = cosSign * cosLevel * amp * cosValue;
  const double gain = levels[q] * b.klsGain[q];

  if (o.lfo)
  {
    mLfoSine[q] = LfoSine(sinePartL, sinePartR, gain);
    mLfoCos[q] = LfoCosine(gain, cosPart);
  }
  else
    mLfoSine[q] = mLfoCos[q] = 0.0;

  const double k = p.mCosineMultiply[q];
  const double cosL = CosineSide(cosPart, k, sineL, Magnitude);
  const double cosR = CosineSide(cosPart, k, sineR, Magnitude);
  double outL = OutputLeft(gain * kOutputScale, sinePartL, cosL);
  double outR = OutputRight(gain * kOutputScale, sinePartR, cosR);

  if (o.poles >= 1 || mFilterSwitch[q] < 1.0) ApplyVoiceFilter(q, b, g, levels, outL, outR);
  if (o.ampRow && g.amMaster != 0.0) ApplyAmpRow(q, b, p.mAmpMatrix[q], g.amMaster, src, outL, outR);
  curL[q] = outL;
  curR[q] = outR;
}

bool Ardelon4Voice::BeginCall(RenderCall& c, double** outputs, int nOutputs, int startIdx, int nFrames,
                              const SharedReads* shared)
{
  if (!mState) return false;
  if (BeyondActiveCount() && !AnyEnvelopeActive()) return false;
  const State& s = *mState;

  BlockValues& b = c.b;
  c.timeScale = -1.0; // the envelope rate factors are taken at the first sample
  b.targetPitch = mInputs[kVoiceControlPitch].mEndValue;
  if (mNewNote)
  {
    mGlideLeft = 0;
    mGlideStep = 0.0;
    mGlideRatio = 1.0;
    if (mGlideSamples < 1)
      mCurPitch = b.targetPitch;
    else
    {
      const double d = b.targetPitch - mCurPitch;
      if (std::fabs(d) >= 1e-12)
      {
        mGlideLeft = mGlideSamples;
        mGlideStep = d / mGlideSamples;
        mGlideRatio = std::exp2(mGlideStep);
      }
    }
    mNewNote = false;
    mGlideSamples = 0;
  }

  ComputeBlockValues(b);
  GlideKeyScaling(b, nFrames);
  unsigned poleCounts;
  if (shared)
  {
    CaptureBlockState(b, *shared, startIdx, nFrames);
    GlideSustain(b, shared->sustain, nFrames);
    poleCounts = shared->poleCounts;
  }
  else
  {
    SharedReads own; // made only here, where it is read: its space views initialise themselves
    ReadShared(s, own);
    CaptureBlockState(b, own, startIdx, nFrames);
    GlideSustain(b, own.sustain, nFrames);
    poleCounts = own.poleCounts;
  }
  TrackSwitches(b, poleCounts);
  // A Space oscillator without its table plays its sine; the table fades in once it is there.
  for (int q = 0; q < kNumOscs; ++q)
    if (b.osc[q].waveMode == kWaveModeSpace && !b.osc[q].spaceTable) mSpaceFadeIn[q] = 0.0;
  b.lut = tonwell_sinlut::GetLUT<double>();
  b.invSampleRate = 1.0 / mSampleRate;
  UpdatePoleGains(poleCounts);
  UpdateKeyFollowGain(b);

  const int64_t changeCount = static_cast<int64_t>(s.mParamChangeCount.load(std::memory_order_relaxed));
  if (changeCount != mSeenChangeCount)
  {
    mSeenChangeCount = changeCount;
    // Only the values a step toward the new targets moves glide. A step is a function of the value, its target and
    // the coefficient alone: one that leaves a value as it is leaves it so at every step of the glide, and the
    // first step would only drop it. A glide under way keeps its values moving.
    bool atTargets = false;
    const SmoothedParams::Motion moved = mSmoothed.MovingToward(s, mSmoothCoef, atTargets);
    if (mSmoothCount >= mSmoothLen) mSmoothMotion.Clear();
    mSmoothMotion.Add(moved);
    // A change that moves no smoothed value (a switch, a choice, a value set back) leaves nothing to glide: the
    // voice stays settled, and in the lanes, where its steps and snap would only give it what it holds.
    mSmoothCount = atTargets && moved.None() ? mSmoothLen : 0;
  }
  // A glide of values the lanes take per sample renders in them from the first call after the change up to the call
  // that holds its snap, which sets every value at once.
  c.glideInLanes = false;
  if (mSmoothCount < mSmoothLen && nFrames < mSmoothLen - mSmoothCount)
  {
    bool levelAbs[kNumOscs], framesRead[kNumOscs];
    for (int q = 0; q < kNumOscs; ++q)
    {
      levelAbs[q] = b.osc[q].levelAbs;
      framesRead[q] = WaveModeReadsFrames(b.osc[q].waveMode) && b.frames[q];
    }
    c.glideInLanes = mSmoothMotion.Within(LaneGlideTakes(levelAbs, framesRead));
  }

  if (nFrames < 1) return false;
  c.outL = (outputs && nOutputs > 0) ? outputs[0] : nullptr;
  c.outR = (outputs && nOutputs > 1) ? outputs[1] : nullptr;
  return true;
}

void Ardelon4Voice::GlideSustain(BlockValues& b, const double* target, int nFrames)
{
  // Settled, the held levels are the snapshot's to the bit, and a note played without a change renders as before.
  if (mSustainGlideLeft <= 0)
  {
    if (std::memcmp(mSustainHeld, target, sizeof(mSustainHeld)) == 0)
    {
      std::memcpy(b.sustain, target, sizeof(b.sustain));
      return;
    }
    mSustainGlideLeft = mSmoothLen;
  }
  // nFrames one-pole steps at once: the level holds through the call, where the envelopes read it as a constant.
  mSustainGlideLeft -= std::max(nFrames, 1);
  const double k = 1.0 - std::pow(1.0 - mSmoothCoef, std::max(nFrames, 1));
  for (int q = 0; q < kNumOscs; ++q)
    mSustainHeld[q] = mSustainGlideLeft <= 0 ? target[q] : mSustainHeld[q] + (target[q] - mSustainHeld[q]) * k;
  std::memcpy(b.sustain, mSustainHeld, sizeof(b.sustain));
}

void Ardelon4Voice::GlideKeyScaling(BlockValues& b, int nFrames)
{
  // As the sustain: settled, the call reads the gains of the note's key to the bit.
  if (!mKeyScalingSet)
  {
    mKeyScalingSet = true;
    mKeyScalingGlideLeft = 0;
    std::memcpy(mKeyScalingHeld, b.klsGain, sizeof(mKeyScalingHeld));
    return;
  }
  if (mKeyScalingGlideLeft <= 0)
  {
    if (std::memcmp(mKeyScalingHeld, b.klsGain, sizeof(mKeyScalingHeld)) == 0) return;
    mKeyScalingGlideLeft = mSmoothLen;
  }
  mKeyScalingGlideLeft -= std::max(nFrames, 1);
  const double k = 1.0 - std::pow(1.0 - mSmoothCoef, std::max(nFrames, 1));
  for (int q = 0; q < kNumOscs; ++q)
    mKeyScalingHeld[q] =
        mKeyScalingGlideLeft <= 0 ? b.klsGain[q] : mKeyScalingHeld[q] + (b.klsGain[q] - mKeyScalingHeld[q]) * k;
  std::memcpy(b.klsGain, mKeyScalingHeld, sizeof(b.klsGain));
}

bool Ardelon4Voice::GetRendersSlowly() const
{
  // The first call after a change is as slow as the rest of its glide: the allocator spreads that call over the
  // render threads, not the one after it.
  if (mRendersSlowly || !mState) return mRendersSlowly;
  const State& s = *mState;
  if (static_cast<int64_t>(s.mParamChangeCount.load(std::memory_order_relaxed)) == mSeenChangeCount) return false;
  bool atTargets = false;
  SmoothedParams::Motion moving = mSmoothed.MovingToward(s, mSmoothCoef, atTargets);
  if (mSmoothCount < mSmoothLen) moving.Add(mSmoothMotion);
  // As BeginCall, from the plan of the voice's last call.
  const BlockValues& b = mCall.b;
  bool levelAbs[kNumOscs], framesRead[kNumOscs];
  for (int q = 0; q < kNumOscs; ++q)
  {
    levelAbs[q] = b.osc[q].levelAbs;
    framesRead[q] = WaveModeReadsFrames(b.osc[q].waveMode) && b.frames[q];
  }
  return !moving.Within(LaneGlideTakes(levelAbs, framesRead));
}

// The stages are forced inline: as calls they would cost every voice-sample tens of instructions, which is as much
// as the lockstep wins back.
[[gnu::always_inline]] inline void Ardelon4Voice::BeginSample(RenderCall& c, SampleFrame& f, int n)
{
  const State& s = *mState;
  BlockValues& b = c.b;
  if (mGlideLeft > 0)
  {
    if (--mGlideLeft == 0)
    {
      mCurPitch = b.targetPitch;
      b.baseFreq = mNoteFactors.tuneA * std::exp2(b.targetPitch + b.bendOctaves);
    }
    else
    {
      mCurPitch += mGlideStep;
      b.baseFreq *= mGlideRatio;
    }
  }

  if (mSmoothCount < mSmoothLen)
  {
    mSmoothed.StepToward(s, mSmoothCoef, mSmoothMotion);
    ++mSmoothedWrites;
    if (++mSmoothCount >= mSmoothLen) SnapSmoothToTarget(s);
    UpdatePoleGains(PoleCountsInUse(s) | mLeavingPoles);
    UpdateKeyFollowGain(b);
  }

  ResolveGlobalMods(b, n, f.g);

  // Envelopes. An oscillator that is off holds its envelope where it is, so switching it back on mid-note
  // resumes it; once the note is released, though, an off oscillator has nothing left to sound and its
  // envelope ends, so a voice is never kept busy by a silent oscillator.
  double* levels = f.levels;
  if (f.g.timeScale != c.timeScale) // the envelope time rarely moves: its rate factors are kept
  {
    c.timeScale = f.g.timeScale;
    c.rateScale = 1.0 / c.timeScale;
    c.releaseScale = 1.0 / std::sqrt(c.timeScale);
  }
  for (int i = 0; i < kNumOscs; ++i)
  {
    if (b.osc[i].on)
      levels[i] = mEnv[i].Process(b.sustain[i], c.rateScale * b.rateMul[i], c.releaseScale * b.rateSqrtMul[i]);
    else
    {
      if (mEnv[i].mReleased && !mEnv[i].IsIdle()) mEnv[i].Reset();
      levels[i] = 0.0;
    }
  }
  levels[kNumOscs] = (s.mSpeedEnvValues && n >= 0 && n < s.mSpeedEnvLen) ? s.mSpeedEnvValues[n] : 0.0;

  ResolveFilterBase(f.g, b, levels);

  f.freq = b.baseFreq;
  const int pitchSource = b.pitchSource;
  if (pitchSource >= 1 && pitchSource <= kNumOscs + 1 && mSmoothed.mEgToPitch != 0.0)
    f.freq = b.baseFreq * std::exp2(mSmoothed.mEgToPitch * levels[pitchSource - 1] / 12.0);

  // The previous sample's outputs, taken after the envelopes (a finished retrigger fade clears its
  // oscillator's), which each oscillator replaces with its own as it completes.
  for (int q = 0; q < kNumOscs; ++q)
  {
    f.curL[q] = mOutL[q];
    f.curR[q] = mOutR[q];
  }
}

[[gnu::always_inline]] inline void Ardelon4Voice::StepOscillator(RenderCall& c, SampleFrame& f, int q, int n)
{
  BlockValues& b = c.b;
  const OscPlan& o = b.osc[q];
  if (o.on && o.heard)
  {
    RenderOscillator(q, n, b, f.g, f.levels, f.freq, f.curL, f.curR, f.oscLevel[q]);
    if (OscSwitching(q)) FadeOscSwitch(q, f);
    return;
  }
  // Nothing hears this oscillator in this call: it keeps its phase (with its phase-matrix input) and frame
  // running and outputs silence. Its filter restarts from rest when it is heard again.
  if (o.on)
  {
    double freqMod = 0.0;
    if (o.phaseRow && f.g.fmMaster != 0.0 && !o.plainPhaseRow)
    {
      const MatrixSources src{f.curL, f.curR, mLfoSine, mLfoCos, b.isLFO, f.g.sumL, f.g.sumR};
      freqMod = PhaseMatrixRow(mSmoothed.mPhaseMatrix[q], mMatrixUse.phaseMode[q], f.g.fmMaster, src).freq;
    }
    AdvanceOscillator(q, n, b, f.freq, freqMod);
    mUnheard[q] = true;
  }
  f.curL[q] = f.curR[q] = f.oscLevel[q] = 0.0;
  mLfoSine[q] = mLfoCos[q] = 0.0;
}

[[gnu::always_inline]] inline void Ardelon4Voice::EndSample(RenderCall& c, SampleFrame& f, int n)
{
  double sumL = 0.0, sumR = 0.0;
  for (int q = 0; q < kNumOscs; ++q)
  {
    if (!c.b.osc[q].inSum) continue;
    sumL += f.curL[q] * f.oscLevel[q];
    sumR += f.curR[q] * f.oscLevel[q];
  }
  for (int q = 0; q < kNumOscs; ++q)
  {
    mOutL[q] = f.curL[q];
    mOutR[q] = f.curR[q];
  }
  for (int i = 0; i <= kNumOscs; ++i) mPrevEnvLevels[i] = f.levels[i];
  if (c.outL) c.outL[n] += sumL;
  if (c.outR) c.outR[n] += sumR;
}

Ardelon4Voice::PairLanes Ardelon4Voice::PairLanesFit(const OscPlan& a, const OscPlan& b)
{
  auto plainSine = [](const OscPlan& o)
  {
    return o.on && o.heard && !o.lfo && !o.levelAbs && !o.levelRouted && o.waveMode == kWaveModeSine &&
           (!o.phaseRow || o.plainPhaseRow);
  };
  // Unheard, its phase row (if any) in mode x1 gives no frequency offset.
  auto silent = [](const OscPlan& o)
  { return o.on && !o.heard && !o.lfo && !o.spaceTable && (!o.phaseRow || o.plainPhaseRow); };
  if (plainSine(a) && plainSine(b) && a.phaseRow == b.phaseRow) return kPairSine;
  if (silent(a) && silent(b)) return kPairSilent;
  return kPairNone;
}

// The phase step of AdvanceOscillator for a pair of unheard oscillators without LFO, space table or frequency
// offset; StepOscillator's silent branch around it.
[[gnu::always_inline]] inline void Ardelon4Voice::StepSilentPair(Ardelon4Voice* const* voices, SampleFrame* f, int q)
{
  using namespace pairlanes;
  double inc[2], phase[2];
  for (int l = 0; l < 2; ++l)
  {
    const BlockValues& b = voices[l]->mCall.b;
    const double perSecond = b.osc[q].fixed ? b.osc[q].fixedHz : voices[l]->mSmoothed.mRatio[q] * f[l].freq;
    inc[l] = perSecond * b.invSampleRate;
  }
  const Pair one = _mm_set1_pd(1.0);
  Pair at = Make(voices[0]->mPhase[q], voices[1]->mPhase[q]) + Make(inc[0], inc[1]);
  at = at - _mm_and_pd(_mm_cmpge_pd(at, one), one);
  if (_mm_movemask_pd(_mm_cmpge_pd(at, one)) != 0) // more than a cycle in one step: rare
  {
    _mm_storeu_pd(phase, at);
    for (double& p : phase)
      if (p >= 1.0) p -= std::floor(p);
    at = _mm_loadu_pd(phase);
  }
  // A non-finite or negative increment must not leave the phase stuck outside a cycle.
  at = _mm_and_pd(at, _mm_and_pd(_mm_cmpge_pd(at, _mm_setzero_pd()), _mm_cmplt_pd(at, one)));
  _mm_storeu_pd(phase, at);
  for (int l = 0; l < 2; ++l)
  {
    Ardelon4Voice& v = *voices[l];
    v.mPhase[q] = phase[l];
    v.mUnheard[q] = true;
    f[l].curL[q] = f[l].curR[q] = f[l].oscLevel[q] = 0.0;
    v.mLfoSine[q] = v.mLfoCos[q] = 0.0;
  }
}

// RenderOscillator for the plain sine oscillator of both voices: the per-voice settings and modulations are
// resolved lane by lane, the phase row, cosine reads and level stage in vector lanes, the filter and amplitude
// row lane by lane again.
[[gnu::always_inline]] inline void Ardelon4Voice::StepOscillatorPair(Ardelon4Voice* const* voices, SampleFrame* f,
                                                                     int q, int n)
{
  using namespace pairlanes;
  const Pair zero = _mm_setzero_pd();

  // A cell whose amount times the FM master is 0 adds nothing, and neither does the row of a voice whose FM
  // master is 0: the masks leave those lanes' sums as they are.
  Pair u0 = zero, u1 = zero;
  if (voices[0]->mCall.b.osc[q].phaseRow)
  {
    const Pair fm = Make(f[0].g.fmMaster, f[1].g.fmMaster);
    const Pair rowOn = _mm_cmpneq_pd(fm, zero);
    const double* amounts0 = voices[0]->mSmoothed.mPhaseMatrix[q];
    const double* amounts1 = voices[1]->mSmoothed.mPhaseMatrix[q];
    for (int col = 0; col < 7; ++col)
    {
      const Pair r = Make(amounts0[col], amounts1[col]) * fm;
      const Pair use = _mm_and_pd(rowOn, _mm_cmpneq_pd(r, zero));
      const bool sum = col == kNumOscs; // the "M" column reads the voice sum
      const Pair xL = sum ? Make(f[0].g.sumL, f[1].g.sumL) : Make(f[0].curL[col], f[1].curL[col]);
      const Pair xR = sum ? Make(f[0].g.sumR, f[1].g.sumR) : Make(f[0].curR[col], f[1].curR[col]);
      u0 = u0 + _mm_and_pd(use, r * xL);
      u1 = u1 + _mm_and_pd(use, r * xR);
    }
  }

  double pos[2], cosLevel[2], cosSigned[2], cosTerm[2], cosPhase[2], sineLevel[2], gain[2], multiply[2], level[2];
  for (int l = 0; l < 2; ++l)
  {
    Ardelon4Voice& v = *voices[l];
    BlockValues& b = voices[l]->mCall.b;
    const SmoothedParams& p = v.mSmoothed;
    const double* levels = f[l].levels;
    const double phase = v.AdvanceOscillator(q, n, b, f[l].freq, 0.0);
    if (v.mUnheard[q])
    {
      v.mFilter.ClearOsc(q);
      v.mUnheard[q] = false;
    }
    auto mod = [&](int dest, double depth) { return depth != 0.0 ? v.Mod(b, dest, q, levels, n) : 0.0; };
    const int d = 6 * q;
    const double phaseDyn = p.mPhaseDyn[q];
    pos[l] = phase + PhaseOffset(phaseDyn * mod(d + State::kDestPhase, phaseDyn), levels[q], p.mPhaseDeg[q]);
    cosLevel[l] = CosineLevel(p.mCosineLevel[q], p.mCosineDyn[q], mod(d + State::kDestCosine, p.mCosineDyn[q]));
    cosSigned[l] = CosineSign(p.mCosineLevel[q]) * cosLevel[l];
    const double cosPhaseDyn = p.mCosPhaseDyn[q];
    cosPhase[l] = p.mCosPhase[q];
    cosTerm[l] = cosLevel[l] != 0.0 ? CosinePhaseTerm(cosPhaseDyn, mod(d + State::kDestCosPhase, cosPhaseDyn)) : 0.0;
    sineLevel[l] = SineLevel(p.mSineLevel[q], p.mSineDyn[q], mod(d + State::kDestSine, p.mSineDyn[q]));
    level[l] = p.mAmpMatrix[kAmpOutputRow][q];
    gain[l] = levels[q] * b.klsGain[q] * kOutputScale;
    multiply[l] = p.mCosineMultiply[q];
    v.mLfoSine[q] = v.mLfoCos[q] = 0.0;
  }

  // Equal phase offsets give equal sides, and a cosine at level 0 is not read.
  const double* lut = voices[0]->mCall.b.lut;
  const Pair at = Make(pos[0], pos[1]);
  const Pair sineL = CosTab(lut, at + u0);
  const Pair sameSides = _mm_cmpeq_pd(u1, u0);
  const Pair sineR = _mm_movemask_pd(sameSides) == 3 ? sineL : Select(sameSides, sineL, CosTab(lut, at + u1));
  const Pair cosOn = _mm_cmpneq_pd(Make(cosLevel[0], cosLevel[1]), zero);
  Pair cosValue = zero;
  if (_mm_movemask_pd(cosOn) != 0)
  {
    const Pair cosAt = CosinePosition(at, u0, u1, Make(cosPhase[0], cosPhase[1]), Make(cosTerm[0], cosTerm[1]));
    cosValue = _mm_and_pd(cosOn, CosTab(lut, cosAt));
  }

  // The level stage at amplitude 1 (the level is not absolute).
  const Pair sines = Make(sineLevel[0], sineLevel[1]);
  const Pair cosPart = Make(cosSigned[0], cosSigned[1]) * cosValue;
  const Pair k = Make(multiply[0], multiply[1]);
  const Pair cosL = CosineSide(cosPart, k, sineL, Abs);
  const Pair cosR = CosineSide(cosPart, k, sineR, Abs);
  const Pair g = Make(gain[0], gain[1]);
  const Pair outL = OutputLeft(g, sines * sineL, cosL);
  const Pair outR = OutputRight(g, sines * sineR, cosR);

  for (int l = 0; l < 2; ++l)
  {
    Ardelon4Voice& v = *voices[l];
    const BlockValues& b = voices[l]->mCall.b;
    const GlobalMods& gm = f[l].g;
    double left = l == 0 ? Lane0(outL) : Lane1(outL);
    double right = l == 0 ? Lane0(outR) : Lane1(outR);
    if (b.osc[q].poles >= 1 || v.mFilterSwitch[q] < 1.0) v.ApplyVoiceFilter(q, b, gm, f[l].levels, left, right);
    if (b.osc[q].ampRow && gm.amMaster != 0.0)
    {
      const MatrixSources src{f[l].curL, f[l].curR, v.mLfoSine, v.mLfoCos, b.isLFO, gm.sumL, gm.sumR};
      v.ApplyAmpRow(q, b, v.mSmoothed.mAmpMatrix[q], gm.amMaster, src, left, right);
    }
    f[l].curL[q] = left;
    f[l].curR[q] = right;
    f[l].oscLevel[q] = level[l];
  }
}

template <int N> void Ardelon4Voice::RenderLockstep(Ardelon4Voice* const* voices, int startIdx, int nFrames)
{
  PairLanes lanes[kNumOscs] = {}; // oscillators the pair renders in vector lanes
  for (int l = 0; l < N; ++l)
  {
    voices[l]->LeaveLanes(); // their lanes no longer hold their state
    voices[l]->mRendersSlowly = true;
    ++voices[l]->mSlowCalls;
  }
  if constexpr (N == 2)
    for (int q = 0; q < kNumOscs; ++q)
    {
      // A wave reading, cell mode or role switch is read one voice at a time.
      const bool switching = voices[0]->HandingOver(q) || voices[1]->HandingOver(q);
      lanes[q] = switching ? kPairNone : PairLanesFit(voices[0]->mCall.b.osc[q], voices[1]->mCall.b.osc[q]);
    }
  for (int n = startIdx; n < startIdx + nFrames; ++n)
  {
    SampleFrame f[N];
    for (int l = 0; l < N; ++l) voices[l]->BeginSample(voices[l]->mCall, f[l], n);
    for (int q = kNumOscs - 1; q >= 0; --q)
    {
      if constexpr (N == 2)
        if (lanes[q] != kPairNone)
        {
          if (lanes[q] == kPairSine)
            StepOscillatorPair(voices, f, q, n);
          else
            StepSilentPair(voices, f, q);
          continue;
        }
      for (int l = 0; l < N; ++l) voices[l]->StepOscillator(voices[l]->mCall, f[l], q, n);
    }
    for (int l = 0; l < N; ++l) voices[l]->EndSample(voices[l]->mCall, f[l], n);
  }
}

void Ardelon4Voice::ProcessSamplesAccumulating(double** inputs, double** outputs, int nInputs, int nOutputs,
                                               int startIdx, int nFrames)
{
  (void)inputs;
  (void)nInputs;
  Ardelon4Voice* self = this;
  if (BeginCall(mCall, outputs, nOutputs, startIdx, nFrames)) RenderCalls(&self, 1, startIdx, nFrames);
}

void Ardelon4Voice::RenderCalls(Ardelon4Voice* const* voices, int count, int startIdx, int nFrames)
{
  // One run after another, so each voice still adds into the output after the ones before it: a voice whose
  // call does not fit the lanes keeps only itself and its neighbour out of them.
  for (int at = 0; at < count;)
  {
    const int laned = RenderLanes(voices + at, count - at, startIdx, nFrames);
    if (laned > 0)
      at += laned;
    else if (at + 1 < count)
    {
      RenderLockstep<2>(voices + at, startIdx, nFrames);
      at += 2;
    }
    else
    {
      RenderLockstep<1>(voices + at, startIdx, nFrames);
      at += 1;
    }
  }
}

void Ardelon4Voice::ProcessGroup(iplugin::SynthVoice* const* voices, int count, double** outputs, int nOutputs,
                                 int startIdx, int nFrames)
{
  // A longer group than asked for still renders every voice, kMaxGroup at a time.
  const State* sharedState = nullptr;
  const SharedReads* shared = nullptr;
  for (int at = 0; at < count; at += kMaxGroup)
  {
    Ardelon4Voice* live[kMaxGroup];
    int lanes = 0;
    for (int i = at; i < count && i < at + kMaxGroup; ++i)
    {
      Ardelon4Voice* v = static_cast<Ardelon4Voice*>(voices[i]);
      // The voices of an engine share its snapshot: its fields are read once for all of them.
      if (v->mState && !sharedState)
      {
        sharedState = v->mState;
        shared = &v->ReadGroup();
      }
      const SharedReads* reads = v->mState == sharedState ? shared : nullptr;
      if (v->BeginCall(v->mCall, outputs, nOutputs, startIdx, nFrames, reads)) live[lanes++] = v;
    }
    if (lanes > 0) RenderCalls(live, lanes, startIdx, nFrames);
  }
}

// Matrices, tables and filter.

void Ardelon4Voice::ReadShared(const State& s, SharedReads& r)
{
  // What the editor changes one at a time while voices play, read once for the call.
  for (int q = 0; q < kNumOscs; ++q)
  {
    for (int c = 0; c < 7; ++c)
    {
      r.phaseMode[q][c] = LoadShared(s.mPhaseMode[q][c]);
      r.ampMode[q][c] = LoadShared(s.mAmpMode[q][c]);
    }
    r.stripMute[q] = LoadShared(s.mStripMute[q]);
    r.stripModRange[q] = LoadShared(s.mStripModRange[q]);
  }
  for (int d = 0; d < State::kNumModDestinations; ++d)
  {
    const State::ModRoute route = LoadShared(s.mModRoute[d]);
    r.routes[d] = route.mask | static_cast<uint32_t>(route.law) << 16;
  }
  r.amDyn = s.mAmDyn;
  r.fmDyn = s.mFmDyn;
  r.speedDyn = s.mSpeedDyn;
  r.timeDyn = s.mTimeDyn;
  LoadSharedValues(s.mSustain, r.sustain, kNumOscs);
  LoadSharedValues(s.mSpaceXFade, r.spaceXFade, kNumOscs);
  r.pitchSource = s.mPitchSource;
  r.number = 0;
  r.matrices = nullptr;
  r.anyPoles = false;
  for (int q = 0; q < kNumOscs; ++q)
  {
    // Field by field, so that a kept reading's padding stays as it was (GroupReads).
    OscPlan& o = r.plan[q];
    o.heard = o.phaseRow = o.ampRow = o.plainPhaseRow = o.spaceTable = false;
    o.on = s.mOscOn[q];
    o.lfo = s.mIsLFO[q];
    o.beatLfo = o.lfo && !s.mKeyMode[q];
    o.fixed = s.mFixed[q];
    o.fixedHz = s.mFixedHz[q];
    o.levelAbs = o.lfo || r.stripMute[q];
    o.inSum = o.on && !o.levelAbs;
    o.waveMode = s.mWaveMode[q];
    o.poles = s.mOscPoles[q] >= 1 ? std::min(s.mOscPoles[q].Get(), kSpeedMaxPoles) : 0;
    const State::ModRoute level = LoadShared(s.mModRoute[State::kDestOscLevel + q]);
    o.levelRouted = level.mask != 0 || level.law != 0;
    r.anyPoles = r.anyPoles || (o.on && o.poles >= 1);
    r.frames[q] = WaveModeReadsFrames(o.waveMode) ? s.mWaveFrames[q].load(std::memory_order_acquire) : nullptr;
    if (o.waveMode == kWaveModeSpace)
      FillSpaceTableView(s.mSpaceTable[q].load(std::memory_order_acquire), r.space[q]);
    else
    {
      r.space[q].main = nullptr;
      r.space[q].frames = 0;
    }
  }
  r.poleCounts = PoleCountsInUse(s);
}

const Ardelon4Voice::SharedReads& Ardelon4Voice::ReadGroup()
{
  GroupReads& g = mGroupReads;
  ReadShared(*mState, g.fresh);
  constexpr size_t kReadAt = offsetof(SharedReads, phaseMode);
  const auto* fresh = reinterpret_cast<const unsigned char*>(&g.fresh);
  auto* kept = reinterpret_cast<unsigned char*>(&g.kept);
  if (g.kept.number == 0 || std::memcmp(kept + kReadAt, fresh + kReadAt, sizeof(SharedReads) - kReadAt) != 0)
  {
    std::memcpy(kept + kReadAt, fresh + kReadAt, sizeof(SharedReads) - kReadAt);
    g.kept.number = sSharedReadings.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  ReadMatrices(*mState, g.kept, mMatrixReading);
  return g.kept;
}

void Ardelon4Voice::ReadMatrixFields(const State& s, MatrixReading& m)
{
  LoadSharedValues(&s.mPhaseMatrix[0][0], &m.phase[0][0], kNumOscs * 7);
  LoadSharedValues(&s.mAmpMatrix[0][0], &m.amp[0][0], kNumOscs * 7);
  LoadSharedValues(s.mIsLFO, m.isLFO, kNumOscs);
}

bool Ardelon4Voice::HoldsMatrixFields(const State& s, const MatrixReading& m)
{
  for (int q = 0; q < kNumOscs; ++q)
  {
    for (int c = 0; c < 7; ++c)
      if (!SameBits(m.phase[q][c], s.mPhaseMatrix[q][c]) || !SameBits(m.amp[q][c], s.mAmpMatrix[q][c])) return false;
    if (m.isLFO[q] != s.mIsLFO[q]) return false;
  }
  return true;
}

void Ardelon4Voice::ReadMatrices(const State& s, SharedReads& r, MatrixReading& m)
{
  // The matrices as the snapshot holds them now, like the voices' own reads of them; the phase modes and routes as
  // the group read them. The snapshot's values are compared where they stand and copied only where one moved.
  const bool same = m.number != 0 && std::memcmp(m.phaseMode, r.phaseMode, sizeof(m.phaseMode)) == 0 &&
                    std::memcmp(m.routes, r.routes, sizeof(m.routes)) == 0 && HoldsMatrixFields(s, m);
  if (!same)
  {
    std::memcpy(m.routes, r.routes, sizeof(m.routes));
    ReadMatrixFields(s, m);
    std::memcpy(m.phaseMode, r.phaseMode, sizeof(m.phaseMode));
    m.number = sMatrixReadings.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  r.matrices = &m;
}

void Ardelon4Voice::CaptureBlockState(BlockValues& b, const SharedReads& shared, int startIdx, int nFrames) const
{
  const State& s = *mState;
  unsigned readers = 0; // oscillators some other oscillator's matrix row reads
  // The matrices and LFO switches as the group read them, where it did.
  const MatrixReading* reading = shared.matrices;
  MatrixReading own; // without the group's reading: the snapshot's matrices as they are now
  if (!reading) ReadMatrixFields(s, own);
  const auto& phaseMatrix = reading ? reading->phase : own.phase;
  const auto& ampMatrix = reading ? reading->amp : own.amp;
  const bool* isLFO = reading ? reading->isLFO : own.isLFO;
  for (int q = 0; q < kNumOscs; ++q) b.isLFO[q] = isLFO[q];
  const auto& phaseMode = shared.phaseMode;
  const bool* stripMute = shared.stripMute;
  // What the call takes from the group's reading as it is: already in place after a call from the same one.
  if (shared.number == 0 || b.shared != shared.number)
  {
    b.shared = shared.number;
    std::memcpy(b.ampMode, shared.ampMode, sizeof(b.ampMode));
    std::memcpy(b.stripModRange, shared.stripModRange, sizeof(b.stripModRange));
    b.anyPoles = shared.anyPoles;
    b.amDyn = shared.amDyn;
    b.fmDyn = shared.fmDyn;
    b.speedDyn = shared.speedDyn;
    b.timeDyn = shared.timeDyn;
    std::memcpy(b.sustain, shared.sustain, sizeof(b.sustain));
    std::memcpy(b.spaceXFade, shared.spaceXFade, sizeof(b.spaceXFade));
    b.pitchSource = shared.pitchSource;
    for (int q = 0; q < kNumOscs; ++q)
    {
      b.frames[q] = shared.frames[q];
      if (shared.plan[q].waveMode == kWaveModeSpace)
        b.space[q] = shared.space[q];
      else
      {
        // Only what Valid reads: the rest of an invalid view is never looked at.
        b.space[q].main = nullptr;
        b.space[q].frames = 0;
      }
    }
  }

  // A cell that is 0 in both the snapshot and the voice's copy stays 0 for the whole call.
  MatrixUse& mu = mMatrixUse;
  const bool smoothedSame = mu.smoothedWrites == mSmoothedWrites ||
                            (std::memcmp(mu.smoothedPhase, mSmoothed.mPhaseMatrix, sizeof(mu.smoothedPhase)) == 0 &&
                             std::memcmp(mu.smoothedAmp, mSmoothed.mAmpMatrix, sizeof(mu.smoothedAmp)) == 0);
  mu.smoothedWrites = mSmoothedWrites;
  const bool sameReading = reading && mu.reading == reading->number;
  const bool matricesSame = mu.valid && smoothedSame &&
                            (sameReading || (std::memcmp(mu.phase, phaseMatrix, sizeof(mu.phase)) == 0 &&
                                             std::memcmp(mu.amp, ampMatrix, sizeof(mu.amp)) == 0 &&
                                             std::memcmp(mu.phaseMode, phaseMode, sizeof(mu.phaseMode)) == 0 &&
                                             std::memcmp(mu.isLFO, isLFO, sizeof(mu.isLFO)) == 0));
  mu.reading = reading ? reading->number : 0;
  if (!matricesSame)
  {
    mu.valid = true;
    ++mu.writes;
    std::memcpy(mu.smoothedPhase, mSmoothed.mPhaseMatrix, sizeof(mu.smoothedPhase));
    std::memcpy(mu.smoothedAmp, mSmoothed.mAmpMatrix, sizeof(mu.smoothedAmp));
    std::memcpy(mu.phase, phaseMatrix, sizeof(mu.phase));
    std::memcpy(mu.amp, ampMatrix, sizeof(mu.amp));
    std::memcpy(mu.phaseMode, phaseMode, sizeof(mu.phaseMode));
    std::memcpy(mu.isLFO, isLFO, sizeof(mu.isLFO));
    mu.readers = 0;
    for (int q = 0; q < kNumOscs; ++q)
    {
      bool phaseRow = false, ampRow = false, plain = true;
      for (int c = 0; c < 7; ++c)
      {
        const bool phaseCell = mSmoothed.mPhaseMatrix[q][c] != 0.0 || phaseMatrix[q][c] != 0.0;
        const bool ampCell = mSmoothed.mAmpMatrix[q][c] != 0.0 || ampMatrix[q][c] != 0.0;
        phaseRow = phaseRow || phaseCell;
        plain = plain && (!phaseCell || (phaseMode[q][c] == kPhaseScaleOne && (c == kMasterColumn || !isLFO[c])));
        ampRow = ampRow || ampCell;
        if ((phaseCell || ampCell) && c != q && c < kNumOscs) mu.readers |= 1u << c;
      }
      mu.phaseRow[q] = phaseRow;
      mu.plainPhaseRow[q] = plain;
      mu.ampRow[q] = ampRow;
    }
  }
  readers |= mu.readers;
  // The plans, but for what is heard (below), stand as the last call left them where they come from the same
  // numbered reading (with its space views) and the same take of the matrix rows.
  if (shared.number == 0 || mPlanReading != shared.number || mPlanMatrixWrites != mu.writes)
  {
    mPlanReading = shared.number;
    mPlanMatrixWrites = mu.writes;
    for (int q = 0; q < kNumOscs; ++q)
    {
      OscPlan& o = b.osc[q];
      const int mode = shared.plan[q].waveMode;
      o = shared.plan[q];
      o.spaceTable = mode == kWaveModeSpace && b.space[q].Valid();
      o.phaseRow = mu.phaseRow[q];
      o.plainPhaseRow = mu.plainPhaseRow[q];
      o.ampRow = mu.ampRow[q];
    }
  }

  // Who hears each oscillator: the voice sum (a level, or a routed level that can open from 0), another
  // oscillator's matrix cell, or a modulation law that reads its output (laws 8..13). LFOs always run: their
  // outputs are the voice's published modulation values.
  //
  // Routes without a controller source and with a law that reads nothing per sample (plain, random, or a law
  // number past the table) give one value for the whole call; the default route is the velocity. With such a
  // law, a route whose controllers hold still through the call gives one value for it too.
  RouteValues& rv = mRoutes;
  const double key = mInputs[kVoiceControlPitch].mEndValue;
  const uint32_t* routes = shared.routes;
  const bool same =
      rv.valid && rv.velocity == mVelocity && rv.key == key && rv.random1 == mRandom1 && rv.random2 == mRandom2 &&
      ((reading && rv.reading == reading->number) || std::memcmp(rv.routes, routes, sizeof(rv.routes)) == 0);
  rv.reading = reading ? reading->number : 0;
  if (!same)
  {
    std::memcpy(rv.routes, routes, sizeof(rv.routes));
    rv.valid = true;
    ++rv.writes;
    rv.velocity = mVelocity;
    rv.key = key;
    rv.random1 = mRandom1;
    rv.random2 = mRandom2;
    rv.lawReaders = 0;
    rv.whileStill = 0;
    rv.stillBits = 0;
    for (int d = 0; d < State::kNumModDestinations; ++d)
    {
      const State::ModRoute route = LoadShared(s.mModRoute[d]);
      if (route.law >= kModLawOsc1 && route.law < kModLawOsc1 + kNumOscs)
        rv.lawReaders |= 1u << (route.law - kModLawOsc1);
      const uint16_t controllers = route.mask & kControllerSourceBits;
      const bool lawPerSample = route.law >= kModLawEnv1 && route.law <= kModLawResonator;
      const bool perSample = controllers != 0 || lawPerSample;
      if (controllers != 0 && !lawPerSample)
      {
        rv.whileStill |= uint64_t{1} << d;
        rv.stillBits |= controllers;
      }
      rv.modConst[d] = !perSample;
      if (route.mask == 1 && route.law == kModLawPlain)
        rv.modValue[d] = mVelocity;
      else
        rv.modValue[d] = perSample ? 0.0 : ResolveMod(d, 0, mPrevEnvLevels, startIdx);
    }
    rv.speedDyn = b.speedDyn;
    rv.speedModGain = std::pow(10.0, rv.modValue[State::kDestSpeedDyn] * b.speedDyn / 20.0);
  }
  else if (!(rv.speedDyn == b.speedDyn))
  {
    rv.speedDyn = b.speedDyn;
    rv.speedModGain = std::pow(10.0, rv.modValue[State::kDestSpeedDyn] * b.speedDyn / 20.0);
  }
  if (rv.whileStill != 0)
  {
    // The value at the call's first sample is the value at every one: the law reads neither the sample nor
    // the envelopes, and the controllers read the same.
    const uint16_t held = engine_mod::HeldSourceBits(s, rv.stillBits, startIdx, nFrames);
    for (int d = 0; d < State::kNumModDestinations; ++d)
    {
      if (!((rv.whileStill >> d) & 1u)) continue;
      const bool still = (rv.routes[d] & kControllerSourceBits & ~held) == 0;
      if (rv.modConst[d] != still) ++rv.writes;
      rv.modConst[d] = still;
      if (!still) continue;
      const double value = ResolveMod(d, 0, mPrevEnvLevels, startIdx);
      const bool speedMoved = d == State::kDestSpeedDyn && !(value == rv.modValue[d]);
      if (!SameBits(value, rv.modValue[d])) ++rv.writes;
      rv.modValue[d] = value;
      if (speedMoved) rv.speedModGain = std::pow(10.0, value * b.speedDyn / 20.0);
    }
  }
  readers |= rv.lawReaders;
  b.modConst = rv.modConst;
  b.modValue = rv.modValue;
  for (int c = 0; c < kNumOscs; ++c)
  {
    const bool levelRouted = b.osc[c].levelRouted;
    b.osc[c].heard = ((readers >> c) & 1u) != 0 || s.mIsLFO[c] ||
                     (!stripMute[c] && (mSmoothed.mAmpMatrix[kAmpOutputRow][c] != 0.0 ||
                                        s.mAmpMatrix[kAmpOutputRow][c] != 0.0 || levelRouted));
  }
  const State::ModRoute speedRoute = LoadShared(s.mModRoute[State::kDestSpeedDyn]);
  b.speedDefault = speedRoute.mask == 1 && speedRoute.law == kModLawPlain;
  if (b.modConst[State::kDestSpeedDyn]) b.speedModGain = rv.speedModGain;
  b.lfoInc = s.mTempo / 60.0;

  b.filter.type = s.mSpeedType;
  b.filter.brake = s.mBrake;
  b.filter.mixFlip = s.mMixFlip;
  b.filter.curve = CurveShapingActive(s) ? SpeedCurve{s.mCurveA, s.mCurveB} : SpeedCurve{};
}

unsigned Ardelon4Voice::PoleCountsInUse(const State& s)
{
  unsigned used = 0;
  for (int q = 0; q < kNumOscs; ++q)
  {
    const int poles = s.mOscPoles[q];
    if (s.mOscOn[q] && poles >= 1 && poles <= kSpeedMaxPoles) used |= 1u << poles;
  }
  return used;
}

void Ardelon4Voice::UpdatePoleGains(unsigned used)
{
  const double spread = mSmoothed.mPoleSpread;
  if (mPoleGainsValid && used == mPoleGainsUsed && SameBits(spread, mPoleGainsSpread)) return;
  mPoleGainsValid = true;
  mPoleGainsUsed = used;
  mPoleGainsSpread = spread;
  mPoleSpreadOn = spread != 0.0;
  for (int poles = 1; poles <= kSpeedMaxPoles; ++poles)
    SpeedPoleSpread(((used >> poles) & 1u) != 0 ? poles : 1, spread, mPoleGain[poles]);
}

void Ardelon4Voice::UpdateKeyFollowGain(BlockValues& b) const
{
  // The key follow's dB value holds through a note while the smoothing does: its gain is worked out again only
  // when the value differs, bit for bit, from the last.
  const double db = mSmoothed.mKeyFollow * b.keyFollowPitch;
  if (!SameBits(db, mKeyFollowDb))
  {
    mKeyFollowDb = db;
    mKeyFollowGain = VoiceKeyFollowGain(db);
  }
  b.keyFollowGain = mKeyFollowGain;
}

void Ardelon4Voice::ResolveFilterBase(GlobalMods& g, const BlockValues& b, const double* levels) const
{
  double srcMaster = 0.0;
  g.speedTermDb = 0.0;
  if (b.anyPoles)
  {
    g.speedTermDb = levels[kNumOscs] * mSmoothed.mFollowSpeed * 24.0;
    srcMaster = mSmoothed.mSrcMaster;
  }
  // Without a filtering oscillator the source master is 0 and the sums are not read.
  g.filterBase = VoiceFilterBaseWithGain(g.speedAmount, b.keyFollowGain, srcMaster, g.sumL, g.sumR);
}

void Ardelon4Voice::AdvanceSpaceFrame(int q, const BlockValues& b)
{
  if (mWaveSwitch[q] < 1.0 && mWaveLeft[q].space.Valid())
    mSpaceLeftFrame[q] = SpaceNextFrame(mSpaceLeftFrame[q], b.spaceXFade[q], mWaveLeft[q].space.frames);
  if (!b.space[q].Valid() || mSpaceFrame[q] < 0) return;
  mSpaceFrame[q] = SpaceNextFrame(mSpaceFrame[q], b.spaceXFade[q], b.space[q].frames);
}

void Ardelon4Voice::TrackWaveSwitch(int q, const BlockValues& b)
{
  const OscPlan& o = b.osc[q];
  WaveSource& held = mWaveHeld[q];
  if (!o.on)
  {
    // An oscillator that is off reads nothing: a table it held may be gone by the time it is on again. (Cleared once:
    // the off oscillators of every voice pass here at every call.)
    if (held.mode != -1 || held.frames || held.space.main) held = WaveSource{};
    mWaveSwitch[q] = 1.0;
    return;
  }
  // The call's captures: no frame set outside Table and Morph, no valid space table outside Space.
  const SpaceTableView& space = b.space[q];
  const double* frames = b.frames[q];
  if (held.mode == o.waveMode && held.frames == frames && held.space.main == space.main)
  {
    // Unheard, the switch has nothing to smooth, and it must not wait with the reading it leaves.
    if (!o.heard) mWaveSwitch[q] = 1.0;
    return;
  }
  // A Space oscillator whose table was missing fades the table in when it arrives (mSpaceFadeIn).
  const bool tableArrives = held.mode == kWaveModeSpace && o.waveMode == kWaveModeSpace && !held.space.Valid();
  const bool spaceLeft = held.space.Valid() && mSpaceFrame[q] >= 0;
  if (held.mode >= 0 && o.heard && !tableArrives)
  {
    mWaveLeft[q] = held;
    if (!spaceLeft) mWaveLeft[q].space = SpaceTableView{};
    mSpaceLeftFrame[q] = mSpaceFrame[q];
    mWaveSwitch[q] = 0.0;
  }
  else
    mWaveSwitch[q] = 1.0;
  // The note's frame goes on in the new table; past a shorter table's end it continues from the loop frame, as it
  // would on reaching that end.
  if (space.Valid() && mSpaceFrame[q] >= space.frames) mSpaceFrame[q] = SpaceLoopFrame(b.spaceXFade[q], space.frames);
  held.mode = o.waveMode;
  held.frames = frames;
  held.space = space;
}

void Ardelon4Voice::ForgetWaveSwitches()
{
  for (int q = 0; q < kNumOscs; ++q)
  {
    mWaveHeld[q] = WaveSource{};
    mWaveSwitch[q] = 1.0;
    mFilterSwitch[q] = 1.0;
    mOscRole[q] = kRoleNone;
    mOscFade[q] = 1.0;
    mOscFadeStep[q] = 0.0;
  }
  mFilterHeld = FilterChoice{};
  mAmpModeSwitch.Forget();
  mPhaseModeSwitch.Forget();
  mLeavingPoles = 0;
  mSwitchInputs = SwitchInputs{};
  mHandOverRuns = false;
}

void Ardelon4Voice::TrackSwitches(BlockValues& b, unsigned& poleCounts)
{
  // The plans, wave modes, tables and amplitude modes hold with the group's reading number (b.shared, 0 where the
  // voice read the snapshot alone) and the take of the matrix rows (CaptureBlockState sets the plans afresh where
  // either moved; a role left behind, which puts a plan back, runs a hand-over). Who hears an oscillator is worked
  // out at every call, and the filter choice read from the snapshot.
  SwitchInputs now;
  now.reading = b.shared;
  now.matrixWrites = mMatrixUse.writes;
  for (int q = 0; q < kNumOscs; ++q) now.heard |= uint32_t{b.osc[q].heard} << q;
  now.filterType = b.filter.type;
  now.brake = b.filter.brake;
  now.mixFlip = b.filter.mixFlip;
  // With the same inputs and every weight at 1, each check below leaves everything as it is.
  if (!mHandOverRuns && now.reading != 0 && now == mSwitchInputs) return;

  TrackOscSwitches(b, poleCounts);
  // A wave reading that changes under a sounding note hands over to the new reading.
  for (int q = 0; q < kNumOscs; ++q) TrackWaveSwitch(q, b);
  TrackFilterSwitch(b);
  TrackCellModeSwitches(b);
  mSwitchInputs = now;
  bool runs = false;
  for (int q = 0; q < kNumOscs; ++q) runs = runs || HandOverWeighs(q);
  mHandOverRuns = runs;
}

void Ardelon4Voice::TrackOscSwitches(BlockValues& b, unsigned& poleCounts)
{
  const State& s = *mState;
  const double rate = 1.0 / (mSampleRate * kSpaceFadeInSeconds); // weight per sample
  bool leaving = false;
  mLeavingPoles = 0;
  for (int q = 0; q < kNumOscs; ++q)
  {
    OscPlan& o = b.osc[q];
    const OscRole role = !o.on ? kRoleOff : o.lfo ? kRoleLfo : kRoleSound;
    double& fade = mOscFade[q];
    double& step = mOscFadeStep[q];
    if (mOscRole[q] == kRoleNone || mOscRole[q] == role)
    {
      // A role that came in goes on fading in while something hears it.
      mOscRole[q] = role;
      const bool rising = fade < 1.0 && role != kRoleOff && o.heard;
      if (!rising) fade = 1.0;
      step = rising ? rate : 0.0;
      continue;
    }
    // An LFO is always heard: its outputs are the voice's modulation values.
    const bool wasHeard = mOscRole[q] == kRoleLfo || (mOscRole[q] == kRoleSound && o.heard);
    if (wasHeard && fade > 0.0)
    {
      // The role left behind renders on while it fades out.
      o.on = true;
      o.lfo = mOscRole[q] == kRoleLfo;
      o.beatLfo = o.lfo && !s.mKeyMode[q];
      o.levelAbs = o.lfo || LoadShared(s.mStripMute[q]);
      o.inSum = !o.levelAbs;
      o.heard = true;
      b.isLFO[q] = o.lfo;
      if (o.poles >= 1)
      {
        mLeavingPoles |= 1u << o.poles;
        b.anyPoles = true;
      }
      step = -rate;
      leaving = true;
      continue;
    }
    mOscRole[q] = role;
    const bool arrives = role == kRoleLfo || (role == kRoleSound && o.heard);
    fade = arrives ? 0.0 : 1.0;
    step = arrives ? rate : 0.0;
  }
  if (!leaving) return;
  poleCounts |= mLeavingPoles;
  // A source column put back to its old role reads as that role: the plain phase rows, which take every source as
  // sounding, do not hold. The plans and the values taken from the group's reading are set afresh next call.
  for (OscPlan& o : b.osc) o.plainPhaseRow = false;
  mPlanReading = 0;
  b.shared = 0;
}

void Ardelon4Voice::FadeOscSwitch(int q, SampleFrame& f)
{
  const double w = mOscFade[q];
  f.curL[q] *= w;
  f.curR[q] *= w;
  mLfoSine[q] *= w;
  mLfoCos[q] *= w;
  mOscFade[q] = std::clamp(w + mOscFadeStep[q], 0.0, 1.0);
  if (mOscFade[q] >= 1.0) mOscFadeStep[q] = 0.0;
}

void Ardelon4Voice::ApplyWaveTables(int q, int n, const BlockValues& b, const double* levels, double pos, double u0,
                                    double u1, double cosPos, bool cosHeard, double& sineL, double& sineR,
                                    double& cosValue)
{
  const int mode = b.osc[q].waveMode;
  const bool table = WaveModeReadsFrames(mode) && b.frames[q];
  const bool space = mode == kWaveModeSpace && b.space[q].Valid() && mSpaceFrame[q] >= 0;
  const bool switching = mWaveSwitch[q] < 1.0;
  if (!table && !space && !switching) return;

  // The blend values as the modes read them: AB/C only outside Table, in the reading being left too.
  const WaveSource& left = mWaveLeft[q];
  const bool abcRead = mode != kWaveModeTable || (switching && left.mode != kWaveModeTable);
  const int d = 6 * q;
  const double abDyn = mSmoothed.mABDyn[q], abcDyn = mSmoothed.mABCDyn[q];
  const double ab = mSmoothed.mAB[q] + (abDyn != 0.0 ? ResolveMod(d + State::kDestAB, q, levels, n) * abDyn : 0.0);
  double abc = mSmoothed.mABC[q];
  if (abcRead && abcDyn != 0.0) abc += ResolveMod(d + State::kDestABC, q, levels, n) * abcDyn;

  const SpacePositions at{pos + u0, pos + u1, pos + (u0 + u1) / 2.0, cosPos};
  OscReadings r{sineL, sineR, cosValue, cosHeard};
  if (table)
    BlendFrameSet(mode, b.frames[q], ab, abc, Fraction(pos + u0), Fraction(pos + u1), Fraction(cosPos), r);
  else if (space)
  {
    const SpaceTableView& t = b.space[q];
    const SpaceCursor cur = SpaceCursorAt(mSpaceFrame[q], b.spaceXFade[q], t.frames, mPhase[q]);
    BlendSpaceTable(t, cur, at, ab, abc, r);
    if (mSpaceFadeIn[q] < 1.0)
    {
      const double w = mSpaceFadeIn[q];
      r.sineL = sineL + w * (r.sineL - sineL);
      r.sineR = sineR + w * (r.sineR - sineR);
      r.cosine = cosValue + w * (r.cosine - cosValue);
      mSpaceFadeIn[q] = std::min(1.0, w + b.invSampleRate / kSpaceFadeInSeconds);
    }
  }
  if (switching)
  {
    // The reading being left, under the new one: its frame set, its table at its own frame, or the plain readings.
    OscReadings was{sineL, sineR, cosValue, cosHeard};
    if (WaveModeReadsFrames(left.mode) && left.frames)
      BlendFrameSet(left.mode, left.frames, ab, abc, Fraction(pos + u0), Fraction(pos + u1), Fraction(cosPos), was);
    else if (left.space.Valid())
      BlendSpaceTable(left.space, SpaceCursorAt(mSpaceLeftFrame[q], b.spaceXFade[q], left.space.frames, mPhase[q]), at,
                      ab, abc, was);
    const double w = mWaveSwitch[q];
    r.sineL = was.sineL + w * (r.sineL - was.sineL);
    r.sineR = was.sineR + w * (r.sineR - was.sineR);
    r.cosine = was.cosine + w * (r.cosine - was.cosine);
    mWaveSwitch[q] = std::min(1.0, w + b.invSampleRate / kSpaceFadeInSeconds);
  }
  sineL = r.sineL;
  sineR = r.sineR;
  cosValue = r.cosine;
}

void Ardelon4Voice::ApplyVoiceFilter(int q, const BlockValues& b, const GlobalMods& g, const double* levels,
                                     double& outL, double& outR)
{
  const int poles = b.osc[q].poles;
  const double levelDb = levels[q] * mSmoothed.mFollowOwn * 24.0 + g.speedTermDb;
  if (!(levelDb == mOpeningDb[q]))
  {
    mOpeningDb[q] = levelDb;
    mOpeningGain[q] = VoiceLevelGain(levelDb);
  }
  const double W = VoiceFilterOpeningWithGain(g.filterBase, levelDb, mOpeningGain[q]);
  // The open filter is the common case: it only tracks, without setting up the full filter call.
  if (mFilterSwitch[q] >= 1.0 && VoiceFilter::Bypassed(poles, W, mPoleSpreadOn, b.filter))
  {
    mFilter.Bypass(q, poles, outL, outR);
    return;
  }
  VoiceFilter::Settings settings = b.filter;
  settings.reso = mSmoothed.mSpeedReso;
  settings.mix = mSmoothed.mSpeedMix;
  if (mFilterSwitch[q] < 1.0)
  {
    SwitchVoiceFilter(q, b, W, settings, outL, outR);
    return;
  }
  mFilter.Process(q, poles, W, mPoleGain[poles], mPoleSpreadOn, settings, outL, outR);
}

void Ardelon4Voice::TrackFilterSwitch(const BlockValues& b)
{
  const int type =
      (b.filter.type > kSpeedTypeSpeed && b.filter.type < kNumSpeedTypes) ? b.filter.type : kSpeedTypeSpeed;
  const FilterChoice now{type, b.filter.brake, b.filter.mixFlip};
  const bool handOver = mFilterHeld.type >= 0;
  const bool choiceSwitched = !(now == mFilterHeld);
  for (int q = 0; q < kNumOscs; ++q)
  {
    const int poles = b.osc[q].poles;
    // Heard through a filter before or after: an oscillator heard through none has nothing to hand over.
    const bool filtered = b.osc[q].on && b.osc[q].heard && (poles >= 1 || (handOver && mFilterPolesHeld[q] >= 1));
    if (!choiceSwitched && poles == mFilterPolesHeld[q])
    {
      if (mFilterSwitch[q] < 1.0 && !filtered) mFilterSwitch[q] = 1.0;
      continue;
    }
    if (!handOver || !filtered)
      mFilterSwitch[q] = 1.0;
    else
    {
      // A switch still running goes on from where its old choice stands; otherwise the old choice takes the
      // memories.
      if (mFilterSwitch[q] >= 1.0)
        for (int ch = 0; ch < 2; ++ch)
        {
          std::memcpy(mFilterLeftPos[ch][q], mFilter.Memories(ch, q), sizeof(mFilterLeftPos[ch][q]));
          std::memcpy(mFilterLeftVel[ch][q], mFilter.Velocities(ch, q), sizeof(mFilterLeftVel[ch][q]));
        }
      mFilterSwitch[q] = 0.0;
      mFilterLeft[q] = mFilterHeld;
      mFilterPolesLeft[q] = mFilterPolesHeld[q];
    }
    mFilterPolesHeld[q] = poles;
  }
  mFilterHeld = now;
}

void Ardelon4Voice::SwitchVoiceFilter(int q, const BlockValues& b, double W, const VoiceFilter::Settings& settings,
                                      double& outL, double& outR)
{
  // One choice on the pair: a filter of 1..4 poles, or the pair as it is without poles.
  const auto filter = [&](int poles, const VoiceFilter::Settings& s, double& l, double& r)
  {
    if (poles < 1) return;
    if (VoiceFilter::Bypassed(poles, W, mPoleSpreadOn, s))
      mFilter.Bypass(q, poles, l, r);
    else
      mFilter.Process(q, poles, W, mPoleGain[poles], mPoleSpreadOn, s, l, r);
  };
  // The choice left behind, on its own memories (swapped in and out around the call).
  const auto swapLeft = [&]
  {
    for (int ch = 0; ch < 2; ++ch)
    {
      std::swap_ranges(mFilterLeftPos[ch][q], mFilterLeftPos[ch][q] + kSpeedMaxPoles, mFilter.Memories(ch, q));
      std::swap_ranges(mFilterLeftVel[ch][q], mFilterLeftVel[ch][q] + kSpeedMaxPoles, mFilter.Velocities(ch, q));
    }
  };
  VoiceFilter::Settings was = settings;
  was.type = mFilterLeft[q].type;
  was.brake = mFilterLeft[q].brake;
  was.mixFlip = mFilterLeft[q].mixFlip;
  double wasL = outL, wasR = outR;
  swapLeft();
  filter(mFilterPolesLeft[q], was, wasL, wasR);
  swapLeft();

  filter(b.osc[q].poles, settings, outL, outR);
  const double w = mFilterSwitch[q];
  outL = wasL + w * (outL - wasL);
  outR = wasR + w * (outR - wasR);
  mFilterSwitch[q] = std::min(1.0, w + b.invSampleRate / kSpaceFadeInSeconds);
}

void Ardelon4Voice::CellModeSwitch::Track(const uint8_t (&now)[kNumOscs][7], const bool (&sounds)[kNumOscs])
{
  if (!set)
  {
    set = true;
    std::memcpy(held, now, sizeof(held));
    return;
  }
  // Nearly every call: no mode changed anywhere, and only the rows that fell silent end their switches.
  const bool unchanged = std::memcmp(held, now, sizeof(held)) == 0;
  for (int q = 0; q < kNumOscs; ++q)
  {
    if (unchanged || std::memcmp(held[q], now[q], sizeof(held[q])) == 0)
    {
      if (!sounds[q]) weight[q] = 1.0;
      continue;
    }
    // The modes heard most are left behind: the last call's, or early in a switch still running, the ones it
    // leaves. Either way the row moves by at most half the difference between the two.
    if (weight[q] >= 0.5) std::memcpy(left[q], held[q], sizeof(left[q]));
    std::memcpy(held[q], now[q], sizeof(held[q]));
    weight[q] = sounds[q] ? 0.0 : 1.0;
  }
}

void Ardelon4Voice::CellModeSwitch::Forget()
{
  std::fill(std::begin(weight), std::end(weight), 1.0);
  set = false;
}

void Ardelon4Voice::TrackCellModeSwitches(const BlockValues& b)
{
  bool ampRows[kNumOscs], phaseRows[kNumOscs];
  for (int q = 0; q < kNumOscs; ++q)
  {
    ampRows[q] = b.osc[q].on && b.osc[q].heard && b.osc[q].ampRow;
    phaseRows[q] = b.osc[q].on && b.osc[q].heard && b.osc[q].phaseRow;
  }
  mAmpModeSwitch.Track(b.ampMode, ampRows);
  mPhaseModeSwitch.Track(mMatrixUse.phaseMode, phaseRows);
}

void Ardelon4Voice::ApplyAmpRow(int q, const BlockValues& b, const double* amounts, double am, const MatrixSources& src,
                                double& left, double& right)
{
  if (mAmpModeSwitch.weight[q] >= 1.0)
  {
    AmpMatrixRow(amounts, b.ampMode[q], am, src, left, right);
    return;
  }
  const double w = mAmpModeSwitch.Step(q, b.invSampleRate / kSpaceFadeInSeconds);
  AmpMatrixRowSwitching(amounts, b.ampMode[q], mAmpModeSwitch.left[q], w, am, src, left, right);
}

PhaseModulation Ardelon4Voice::PhaseRow(int q, const BlockValues& b, const double* amounts, double fm,
                                        const MatrixSources& src)
{
  const uint8_t* modes = mMatrixUse.phaseMode[q];
  if (mPhaseModeSwitch.weight[q] >= 1.0)
    return b.osc[q].plainPhaseRow ? PlainPhaseMatrixRow(amounts, fm, src) : PhaseMatrixRow(amounts, modes, fm, src);
  const double w = mPhaseModeSwitch.Step(q, b.invSampleRate / kSpaceFadeInSeconds);
  return PhaseMatrixRowSwitching(amounts, modes, mPhaseModeSwitch.left[q], w, fm, src);
}

void Ardelon4Voice::ResetOscFilter(int q)
{
  mFilter.ClearOsc(q);
}

// The lane render.

std::atomic<int> Ardelon4Voice::sLaneSet{-1};

void Ardelon4Voice::SetLaneSet(voicelanes::LaneSet set)
{
  sLaneSet.store(static_cast<int>(set), std::memory_order_relaxed);
}

void Ardelon4Voice::ResetLaneSet()
{
  sLaneSet.store(-1, std::memory_order_relaxed);
}

voicelanes::LaneSet Ardelon4Voice::GetLaneSet()
{
  const int set = sLaneSet.load(std::memory_order_relaxed);
  return set < 0 ? voicelanes::BestLaneSet() : static_cast<voicelanes::LaneSet>(set);
}

void Ardelon4Voice::FillFilterLane(const BlockValues& b, double speedAmount, voicelanes::LaneBlock::FilterSettings& f,
                                   int lane) const
{
  // As VoiceFilter::Process and the pole chains settle them for a sample.
  const SmoothedParams& p = mSmoothed;
  const double reso = p.mSpeedReso;
  f.ladderFeedback[lane] = std::min(4.0 * reso, 3.5);
  f.mix[lane] = p.mSpeedMix;
  f.damping[lane] = SpeedSvfDamping(reso);
  f.resonance[lane] = mFilter.FollowResonance(reso);
  // The opening's parts, as ResolveFilterBase takes them for a voice with a filtering oscillator.
  f.openAmount[lane] = std::clamp(speedAmount, 0.0, 1.0) * b.keyFollowGain;
  f.srcMaster[lane] = p.mSrcMaster;
  f.followOwn[lane] = p.mFollowOwn;
  f.followSpeed[lane] = p.mFollowSpeed;
}

void Ardelon4Voice::FillFilterPoles(const BlockValues& b, int q, voicelanes::LaneBlock::FilterSettings& f,
                                    int lane) const
{
  const double reso = mSmoothed.mSpeedReso;
  const int poles = std::min(b.osc[q].poles, kSpeedMaxPoles);
  if (b.filter.type == kSpeedTypeFav)
  {
    f.onePoleFeedback[q][lane] = 8.0 * (poles * reso);
    f.onePoleDivisor[q][lane] = 0.5 * (poles * reso) + 1.0;
  }
  else
  {
    f.onePoleFeedback[q][lane] = (b.filter.brake ? -8.0 : 8.0) * poles * reso;
    f.onePoleDivisor[q][lane] = std::fabs(reso) * poles * 0.5 + 1.0;
  }
}

bool Ardelon4Voice::FillLane(const RenderCall& c, voicelanes::LaneBlock& blk, int lane, LaneCall& lc, int startIdx)
{
  using namespace voicelanes;
  const State& s = *mState;
  const BlockValues& b = c.b;
  const SmoothedParams& p = mSmoothed;
  // Values that move within the call: the smoothing (but for a glide the lanes step themselves), the pitch glide,
  // routes read per sample, the pitch envelope.
  if ((mSmoothCount < mSmoothLen && !c.glideInLanes) || mGlideLeft > 0) return false;
  if (!b.modConst[State::kDestAmDyn] || !b.modConst[State::kDestFmDyn] || !b.modConst[State::kDestTimeDyn])
    return false;
  if (!b.speedDefault && !b.modConst[State::kDestSpeedDyn]) return false;
  const bool pitchEnv = b.pitchSource >= 1 && b.pitchSource <= kNumOscs + 1 && p.mEgToPitch != 0.0;
  lc.pitchSource = pitchEnv ? b.pitchSource : 0;
  lc.egToPitch = pitchEnv ? p.mEgToPitch : 0.0;
  lc.baseFreq = b.baseFreq;
  blk.invRate[lane] = b.invSampleRate;
  // A retrigger fade resets its oscillator when it ends, in the middle of the sample loop; a wave reading switch
  // reads two, one voice at a time; a role switch fades an oscillator's outputs.
  for (int q = 0; q < kNumOscs; ++q)
    if ((b.osc[q].on && mEnv[q].mStage == LUTEnvelope<double>::kRetriggerFade) || HandingOver(q)) return false;
  // A filter opening that follows the envelopes or the voice sum, or glides, moves within the call.
  const bool moving = b.anyPoles && (p.mFollowOwn != 0.0 || p.mFollowSpeed != 0.0 || p.mSrcMaster != 0.0 ||
                                     (c.glideInLanes && mSmoothMotion.Meets(gOpeningMotion)));

  GlobalMods g;
  ResolveGlobalMods(b, startIdx, g);
  const double noLevels[kNumOscs + 1] = {};
  ResolveFilterBase(g, b, noLevels);
  const double opening = VoiceFilterOpening(g.filterBase, 0.0);
  const double rateScale = 1.0 / g.timeScale;
  const double releaseScale = 1.0 / std::sqrt(g.timeScale);

  bool fits = true;
  // A modulation depth of 0 skips its route; otherwise the route must hold for the call.
  auto mod = [&](int dest, double depth)
  {
    if (depth == 0.0) return 0.0;
    fits = fits && b.modConst[dest];
    return b.modValue[dest];
  };
  for (int q = 0; q < kNumOscs; ++q)
  {
    const OscPlan& o = b.osc[q];
    lc.attackScale[q] = rateScale * b.rateMul[q];
    lc.releaseScale[q] = releaseScale * b.rateSqrtMul[q];
    OscKind kind = kOscOff;
    if (o.on && !o.heard)
    {
      if (o.lfo || (o.phaseRow && !o.plainPhaseRow)) return false;
      kind = kOscSilent;
    }
    else if (o.on)
    {
      // A beat-locked LFO jumps onto the beat grid at its first sample after a start.
      // A routed level must give one value for the call (the velocity, the key: what a sound's routes mostly are).
      if ((o.beatLfo && mEnvStarted[q]) || (o.levelRouted && !b.modConst[State::kDestOscLevel + q])) return false;
      kind = kOscHeard;
    }
    const bool lfoRow = kind == kOscHeard && o.phaseRow && !o.plainPhaseRow;
    const bool pitched = kind != kOscOff && !o.lfo && !o.fixed;
    // A filter that stays open for the call only soft-limits; any other runs in the lanes.
    const bool filtered = kind == kOscHeard && o.poles >= 1;
    const bool open = filtered && !moving && VoiceFilter::Bypassed(o.poles, opening, mPoleSpreadOn, b.filter);
    const bool limit = filtered && open;
    // Every type runs in the lanes, shaped by the power curve or not. A type out of range acts as the followers.
    const int type =
        (b.filter.type > kSpeedTypeSpeed && b.filter.type < kNumSpeedTypes) ? b.filter.type : kSpeedTypeSpeed;
    const bool ladderType = type == kSpeedTypeMoo || type == kSpeedType303;
    const bool laneFiltered = filtered && !open;
    const int poles = std::min(o.poles, kSpeedMaxPoles);
    // An unheard space oscillator still moves its frame on at each wrap.
    const bool space = kind != kOscOff && o.spaceTable;
    const double* frameSet = kind == kOscHeard && WaveModeReadsFrames(o.waveMode) ? b.frames[q] : nullptr;
    if (lane == 0)
    {
      blk.frameSet[q] = frameSet;
      blk.kind[q] = kind;
      blk.phaseRow[q] = o.phaseRow;
      blk.inSum[q] = o.inSum;
      blk.limit[q] = limit;
      blk.space[q] = space;
      blk.laneFilter[q] = laneFiltered;
      blk.filterPoles[q] = poles;
      blk.filterKind = ladderType              ? LaneBlock::kLadder
                       : type == kSpeedTypeEco ? LaneBlock::kOnePoles
                       : type == kSpeedTypeSvf ? LaneBlock::kStateVariable
                       : type == kSpeedTypeFav ? LaneBlock::kMovingAverage
                                               : LaneBlock::kFollower;
      blk.ladderSaturate = (type == kSpeedTypeMoo) == b.filter.brake;
      blk.brake = b.filter.brake;
      blk.mixFlip = b.filter.mixFlip;
      blk.curveA = b.filter.curve.a;
      blk.curveB = b.filter.curve.b;
      blk.lfo[q] = o.lfo;
      blk.lfoColumn[q] = b.isLFO[q];
      blk.lfoRow[q] = lfoRow;
      blk.pitched[q] = pitched;
    }
    else if (blk.kind[q] != kind || blk.phaseRow[q] != o.phaseRow || blk.inSum[q] != o.inSum || blk.limit[q] != limit ||
             blk.space[q] != space || blk.frameSet[q] != frameSet || blk.lfo[q] != o.lfo ||
             blk.lfoColumn[q] != b.isLFO[q] || blk.lfoRow[q] != lfoRow || blk.pitched[q] != pitched ||
             blk.laneFilter[q] != laneFiltered || (laneFiltered && blk.filterPoles[q] != poles) ||
             blk.curveA != b.filter.curve.a)
      return false;
    if (laneFiltered)
    {
      for (int k = 0; k < kSpeedMaxPoles; ++k) blk.poleGain[q][k][lane] = mPoleGain[o.poles][k];
      blk.bypassable[q][lane] = !b.filter.mixFlip && (poles == 1 || !mPoleSpreadOn) ? 1.0 : 0.0;
      FillFilterLane(b, g.speedAmount, blk.filterSet, lane);
      FillFilterPoles(b, q, blk.filterSet, lane);
    }
    // The previous sample's outputs, which the first sample's matrix rows read whatever the oscillator does now.
    blk.prevL[q][lane] = mOutL[q];
    blk.prevR[q][lane] = mOutR[q];
    blk.lfoSine[q][lane] = mLfoSine[q];
    blk.lfoCos[q][lane] = mLfoCos[q];
    if (kind == kOscOff) continue;

    const double inc = o.lfo ? b.lfoInc * p.mRatio[q] : o.fixed ? o.fixedHz : p.mRatio[q] * b.baseFreq;
    blk.inc[q][lane] = inc * b.invSampleRate;
    blk.ratio[q][lane] = p.mRatio[q];
    blk.phase[q][lane] = mPhase[q];
    // An unheard oscillator still adds into the voice sum, silence at level 0, as in the single render; its
    // level must not be what the block held before.
    blk.level[q][lane] = 0.0;
    if (space && !FillSpaceLane(c, blk, lane, q)) return false;
    if (kind == kOscSilent) continue;

    const bool row = o.phaseRow && g.fmMaster != 0.0;
    for (int col = 0; col < voicelanes::kCells; ++col)
      blk.cell[q][col][lane] = row ? p.mPhaseMatrix[q][col] * g.fmMaster : 0.0;
    // Every lane shapes a cell alike: the modes are the snapshot's, which all voices of a call read.
    const uint8_t* modes = mMatrixUse.phaseMode[q];
    // The amplitude row applies where it is in use and the AM master is not 0; elsewhere its weights are 0.
    const bool ampRow = o.ampRow && g.amMaster != 0.0;
    for (int col = 0; col < voicelanes::kCells; ++col)
      blk.ampWeight[q][col][lane] = ampRow ? std::clamp(p.mAmpMatrix[q][col] * g.amMaster, -1.0, 1.0) : 0.0;
    if (lane == 0)
    {
      std::memcpy(blk.cellMode[q], modes, sizeof(blk.cellMode[q]));
      std::memcpy(blk.ampMode[q], b.ampMode[q], sizeof(blk.ampMode[q]));
      blk.ampRow[q] = ampRow;
    }
    else if (std::memcmp(blk.cellMode[q], modes, sizeof(blk.cellMode[q])) != 0 ||
             std::memcmp(blk.ampMode[q], b.ampMode[q], sizeof(blk.ampMode[q])) != 0)
      return false;
    else
      blk.ampRow[q] = blk.ampRow[q] || ampRow;
    const int d = 6 * q;
    const PhaseValues phase = PhaseValuesOf(p, q, mod);
    blk.posDyn[q][lane] = phase.posDyn;
    blk.posDeg[q][lane] = phase.posDeg;
    // An LFO or a strip-muted oscillator carries its level into its amplitude; any other sounds at 1.
    const double level = OscLevel(b, q, nullptr, startIdx); // a constant route reads no envelope level
    const double amp = o.levelAbs ? std::fabs(level) : 1.0;
    const LevelStage stage = LevelStageOf(p, q, amp, mod);
    // A depth that glides off 0 (toward a target other than 0) is read within the call: its route must hold too.
    if (mSmoothCount < mSmoothLen)
      fits = fits && (s.mSineDyn[q] == 0.0 || b.modConst[d + State::kDestSine]) &&
             (s.mCosineDyn[q] == 0.0 || b.modConst[d + State::kDestCosine]) &&
             (s.mPhaseDyn[q] == 0.0 || b.modConst[d + State::kDestPhase]) &&
             (s.mCosPhaseDyn[q] == 0.0 || b.modConst[d + State::kDestCosPhase]);
    blk.cosLevel[q][lane] = stage.cosLevel;
    blk.cosPhase[q][lane] = phase.cosPhase;
    blk.cosTerm[q][lane] = phase.cosTerm;
    blk.cosRead[q] = blk.cosRead[q] || stage.cosLevel != 0.0;
    blk.sineLevel[q][lane] = stage.sineLevel;
    blk.cosSigned[q][lane] = stage.cosSigned;
    blk.multiply[q][lane] = p.mCosineMultiply[q];
    blk.kls[q][lane] = b.klsGain[q];
    blk.level[q][lane] = level;
    if (frameSet && !FillFrameSetLane(c, blk, lane, q)) return false;
  }
  return fits;
}

bool Ardelon4Voice::FillSpaceLane(const RenderCall& c, voicelanes::LaneBlock& blk, int lane, int q)
{
  const State& s = *mState;
  const BlockValues& b = c.b;
  const SmoothedParams& p = mSmoothed;
  // Only a heard oscillator blends its table, and only its blend must hold for the call.
  if (blk.kind[q] == voicelanes::kOscHeard)
  {
    // A depth that a glide may move off 0 within the call reads its route too: a glide from 0 to 0 stays at 0.
    const int d = 6 * q;
    const bool gliding = mSmoothCount < mSmoothLen;
    const bool abRead = p.mABDyn[q] != 0.0 || (gliding && s.mABDyn[q] != 0.0);
    const bool abcRead = p.mABCDyn[q] != 0.0 || (gliding && s.mABCDyn[q] != 0.0);
    if ((abRead && !b.modConst[d + State::kDestAB]) || (abcRead && !b.modConst[d + State::kDestABC])) return false;
    SpaceBlends(p, b.modValue, q, blk.ab[q][lane], blk.abc[q][lane]);
    // A table fading in renders one voice at a time.
    if (mSpaceFadeIn[q] < 1.0) return false;
  }
  // The frame counter starts at the note's first render with a table, as in AdvanceOscillator.
  const SpaceTableView& view = b.space[q];
  if (mSpaceFrame[q] < 0)
  {
    mSpaceStartFrame[q] = SpaceStartFrame(mSyncMode, mStartRand[q], view.frames);
    mSpaceFrame[q] = mSpaceStartFrame[q];
  }
  blk.frame[q][lane] = mSpaceFrame[q];
  // Every lane reads the first lane's table: a table swapped between two voices' calls does not fit.
  if (lane > 0) return blk.table[q].main == view.main && blk.table[q].frames == view.frames;
  voicelanes::LaneBlock::SpaceTable& t = blk.table[q];
  const int32_t loop = SpaceLoopFrame(b.spaceXFade[q], view.frames);
  t.main = view.main;
  t.aux = view.aux[SpaceTableView::kAux1];
  t.length = static_cast<double>(view.frames) * kSpaceFrameLength;
  t.frames = view.frames;
  t.loopFrame = loop;
  t.fadeStart = view.frames - loop;
  t.loop = loop;
  t.aheadShift = static_cast<double>(view.frames - loop) * kSpaceFrameLength;
  t.mainScale = view.scale[SpaceTableView::kScaleMain];
  t.auxScale = t.aux ? view.scale[SpaceTableView::kScaleAux1] : 0.0;
  // What the cosine side reads, as BlendSpaceTable picks it.
  t.aux2 = view.aux[SpaceTableView::kAux2];
  t.aux3 = view.aux[SpaceTableView::kAux3];
  t.aux4 = view.aux[SpaceTableView::kAux4];
  t.aux5 = view.aux[SpaceTableView::kAux5];
  if (!t.aux4) t.aux3 = nullptr; // the view has both or neither
  t.mainSegments = view.mainSegments;
  t.auxSegments = view.auxSegments[SpaceTableView::kAux1];
  t.aux2Segments = view.auxSegments[SpaceTableView::kAux2];
  t.aux3Segments = t.aux3 ? view.auxSegments[SpaceTableView::kAux3] : nullptr;
  t.aux4Segments = view.auxSegments[SpaceTableView::kAux4];
  t.aux5Segments = view.auxSegments[SpaceTableView::kAux5];
  t.sidePairs = view.sidePairs;
  t.meanPairs = view.meanPairs;
  t.cosMainScale = t.aux5 ? view.scale[SpaceTableView::kScaleAux5] : t.mainScale;
  t.cosAuxScale = (t.aux5 && t.aux2) ? view.scale[SpaceTableView::kScaleAux2] : t.auxScale;
  t.aux3Scale = view.scale[SpaceTableView::kScaleAux3];
  t.aux4Scale = view.scale[SpaceTableView::kScaleAux4];
  return true;
}

bool Ardelon4Voice::FillFrameSetLane(const RenderCall& c, voicelanes::LaneBlock& blk, int lane, int q)
{
  const BlockValues& b = c.b;
  const SmoothedParams& p = mSmoothed;
  const int mode = b.osc[q].waveMode;
  const int d = 6 * q;
  const double abDyn = p.mABDyn[q], abcDyn = p.mABCDyn[q];
  const bool abcRead = mode != kWaveModeTable && abcDyn != 0.0;
  if ((abDyn != 0.0 && !b.modConst[d + State::kDestAB]) || (abcRead && !b.modConst[d + State::kDestABC])) return false;
  double ab = p.mAB[q] + (abDyn != 0.0 ? b.modValue[d + State::kDestAB] * abDyn : 0.0);
  double abc = p.mABC[q];
  if (abcRead) abc += b.modValue[d + State::kDestABC] * abcDyn;

  // As BlendFrameSet and FrameSetRead settle them for the call.
  ab = std::clamp(ab, 0.0, 2.0);
  const double y = (mode == kWaveModeTable) ? ab : std::min(ab, 1.0);
  const double z = std::min(y, 1.0);
  const double at = std::clamp((1.0 - z) * (kFrameSetFrames - 1), 0.0, double(kFrameSetFrames - 1));
  const int f = static_cast<int>(at);
  const int f2 = std::min(f, kFrameSetFrames - 2) + 1;
  blk.frameStart[0][q][lane] = f * kFrameStride;
  blk.frameStart[1][q][lane] = f2 * kFrameStride;
  blk.frameMix[q][lane] = at - f;
  if (mode == kWaveModeMorph)
  {
    blk.blendKind[q][lane] = 0.0;
    blk.blendWeight[q][lane] = std::clamp(abc, 0.0, 2.0);
  }
  else
  {
    blk.blendKind[q][lane] = y <= 1.0 ? 1.0 : 2.0;
    blk.blendWeight[q][lane] = y <= 1.0 ? z : y - 1.0;
  }
  return true;
}

void Ardelon4Voice::LaneEnvelopes(const RenderCall& c, const LaneCall& lc, voicelanes::LaneBlock& blk, int lane,
                                  const bool* advanced)
{
  using namespace voicelanes;
  for (int q = 0; q < kNumOscs; ++q)
  {
    if (advanced[q]) continue;
    LUTEnvelope<double>& e = mEnv[q];
    double level = 0.0;
    if (!c.b.osc[q].on)
    {
      // As in the single render: an off oscillator's envelope holds, and ends once the note is released.
      if (e.mReleased && !e.IsIdle()) e.Reset();
    }
    else if (e.mStage == LUTEnvelope<double>::kSustain)
    {
      // A sustaining envelope gives its sustain level at every sample. It is written only where it moves: the
      // audio thread reads the envelope's stage, perhaps on the same cache line, at every call.
      const double sustain = c.b.sustain[q];
      level = sustain * e.mLevelScale;
      if (!SameBits(e.mOutput, sustain)) e.mOutput = sustain;
      if (!SameBits(e.mScaledOutput, level)) e.mScaledOutput = level;
    }
    else
    {
      for (int n = 0; n < blk.frames; ++n)
        blk.env[n][q][lane] = e.Process(c.b.sustain[q], lc.attackScale[q], lc.releaseScale[q]);
      continue;
    }
    if (blk.envConst[q])
      blk.envValue[q][lane] = level;
    else
      for (int n = 0; n < blk.frames; ++n) blk.env[n][q][lane] = level;
  }
}

void Ardelon4Voice::EnvelopeToLane(const LaneCall& lc, voicelanes::LaneBlock& blk, int lane, int q) const
{
  using Env = LUTEnvelope<double>;
  const Env& e = mEnv[q];
  voicelanes::LaneBlock::EnvelopeLanes& el = blk.envelopes;
  el.stage[lane] = e.mStage;
  el.pos[lane] = e.mPos;
  el.sustain[lane] = mCall.b.sustain[q];
  el.scale[lane] = e.mLevelScale;
  el.out[lane] = e.mOutput;
  el.scaled[lane] = e.mScaledOutput;
  // The stage's step is the product Process forms at each sample, in its order.
  double step = 0.0, inc = 1.0, base = 0.0, span = 0.0;
  switch (e.mStage)
  {
  case Env::kAttack:
    step = e.mTimeScale * e.mAttackInc * lc.attackScale[q];
    inc = e.mAttackInc;
    base = e.mStartLevel;
    span = e.mPeakLevel - e.mStartLevel;
    break;
  case Env::kDecay:
    step = e.mTimeScale * e.mDecayInc * lc.attackScale[q];
    inc = e.mDecayInc;
    break;
  case Env::kRelease:
    step = e.mTimeScale * e.mReleaseInc * lc.releaseScale[q];
    inc = e.mReleaseInc;
    base = e.mReleaseLevel;
    break;
  default:
    break;
  }
  el.step[lane] = step;
  el.inc[lane] = inc;
  el.base[lane] = base;
  el.span[lane] = span;
}

void Ardelon4Voice::EnvelopeFromLane(const voicelanes::LaneBlock& blk, int lane, int q)
{
  LUTEnvelope<double>& e = mEnv[q];
  const voicelanes::LaneBlock::EnvelopeLanes& el = blk.envelopes;
  e.mPos = el.pos[lane];
  e.mOutput = el.out[lane];
  e.mScaledOutput = el.scaled[lane];
}

bool Ardelon4Voice::AdvanceLaneEnvelopes(voicelanes::LaneSet set, Ardelon4Voice* const* voices, int count,
                                         const LaneCall* lanes, voicelanes::LaneBlock& blk, int q)
{
  using namespace voicelanes;
  using Env = LUTEnvelope<double>;
  // The lanes read one set of tables and advance no fade; an end callback would act on the voice mid-chunk.
  const Env* shared = nullptr;
  for (int l = 0; l < count; ++l)
  {
    if (!voices[l]->mCall.b.osc[q].on) continue;
    const Env& e = voices[l]->mEnv[q];
    if (e.mStage == Env::kRetriggerFade || e.mStage == Env::kEarlyRelease || e.mEndFunc) return false;
    if (!shared)
      shared = &e;
    else if (e.mAttackLUT != shared->mAttackLUT || e.mDecayLUT != shared->mDecayLUT ||
             e.mDecayBlendLUT != shared->mDecayBlendLUT || e.mReleaseLUT != shared->mReleaseLUT)
      return false;
  }
  LaneBlock::EnvelopeLanes& el = blk.envelopes;
  el.attack = shared ? shared->mAttackLUT : nullptr;
  el.decay = shared ? shared->mDecayLUT : nullptr;
  el.blend = shared ? shared->mDecayBlendLUT : nullptr;
  el.release = shared ? shared->mReleaseLUT : nullptr;
  // Each sample's level is read where the oscillator is heard (its gain, its phase offset, its filter's opening)
  // and where the pitch envelope follows it; elsewhere only the last, for the next block's routes.
  el.everySample = blk.kind[q] == kOscHeard;
  for (int l = 0; l < count; ++l) el.everySample = el.everySample || lanes[l].pitchSource == q + 1;
  for (int l = 0; l < kLanes; ++l)
  {
    if (l < count && voices[l]->mCall.b.osc[q].on)
    {
      voices[l]->EnvelopeToLane(lanes[l], blk, l, q);
      continue;
    }
    // As in the single render: an off oscillator's envelope holds at level 0, and ends once the note is released.
    if (l < count)
    {
      Env& e = voices[l]->mEnv[q];
      if (e.mReleased && !e.IsIdle()) e.Reset();
    }
    el.stage[l] = Env::kIdle;
    el.pos[l] = el.step[l] = el.inc[l] = el.base[l] = el.span[l] = 0.0;
    el.sustain[l] = el.scale[l] = el.out[l] = el.scaled[l] = 0.0;
  }

  const int width = LaneWidth(set);
  for (int at = 0; at < count; at += width)
  {
    const int end = std::min(at + width, count);
    for (int from = 0; from < blk.frames;)
    {
      const int n = AdvanceEnvelopes(set, blk, q, at, from);
      if (n >= blk.frames) break;
      // A stage changes at sample n in one of these lanes: each takes that sample through its own envelope.
      for (int l = at; l < end; ++l)
      {
        Ardelon4Voice& v = *voices[l];
        if (!v.mCall.b.osc[q].on)
        {
          blk.env[n][q][l] = 0.0;
          continue;
        }
        v.EnvelopeFromLane(blk, l, q);
        blk.env[n][q][l] = v.mEnv[q].Process(v.mCall.b.sustain[q], lanes[l].attackScale[q], lanes[l].releaseScale[q]);
        v.EnvelopeToLane(lanes[l], blk, l, q);
      }
      from = n + 1;
    }
  }
  for (int l = 0; l < count; ++l)
    if (voices[l]->mCall.b.osc[q].on) voices[l]->EnvelopeFromLane(blk, l, q);
  return true;
}

bool Ardelon4Voice::LanePitch(LaneCall& lc, voicelanes::LaneBlock& blk, int lane, const double* speedEnv, int speedLen,
                              bool& one)
{
  one = false;
  if (blk.frames < 1) return true;
  if (lc.pitchSource == 0)
  {
    blk.freq[0][lane] = lc.baseFreq;
    one = true;
    return true;
  }
  // As the single render: the base frequency times 2 to the depth times this sample's level, in semitones.
  const int src = lc.pitchSource - 1;
  if (src < kNumOscs && blk.envConst[src])
  {
    // One level for the chunk gives one frequency: it holds unless it is NaN, which equals nothing. A sustained
    // level gives the last chunk's frequency again, which is kept with what it was worked out from.
    const double level = blk.envValue[src][lane];
    if (!lc.heldValid || !SameBits(level, lc.heldLevel) || !SameBits(lc.egToPitch, lc.heldDepth) ||
        !SameBits(lc.baseFreq, lc.heldBase))
    {
      lc.heldValid = true;
      lc.heldLevel = level;
      lc.heldDepth = lc.egToPitch;
      lc.heldBase = lc.baseFreq;
      lc.heldFreq = lc.baseFreq * std::exp2(lc.egToPitch * level / 12.0);
    }
    blk.freq[0][lane] = lc.heldFreq;
    one = true;
    return lc.heldFreq == lc.heldFreq;
  }
  bool held = true;
  for (int n = 0; n < blk.frames; ++n)
  {
    double level;
    if (src < kNumOscs)
      level = blk.envConst[src] ? blk.envValue[src][lane] : blk.env[n][src][lane];
    else
    {
      const int i = blk.first + n;
      level = (speedEnv && i >= 0 && i < speedLen) ? speedEnv[i] : 0.0;
    }
    blk.freq[n][lane] = (n > 0 && held && src < kNumOscs && blk.envConst[src])
                            ? blk.freq[0][lane]
                            : lc.baseFreq * std::exp2(lc.egToPitch * level / 12.0);
    held = held && blk.freq[n][lane] == blk.freq[0][lane];
  }
  return held;
}

void Ardelon4Voice::GlideLane(voicelanes::LaneBlock& blk, int lane, const uint8_t* live, int liveCount, int* used,
                              bool freqHeld)
{
  using namespace voicelanes;
  const State& s = *mState;
  BlockValues& b = mCall.b;
  // As FillLane's increments: the ratio times the LFO's rate, or the base frequency, or where the pitch envelope's
  // holds for the chunk in every lane (freqHeld) that one, in cycles per second (the product's order does not
  // change its bits); where the pitch envelope moves, the lanes take a pitched oscillator's from its ratio. One that
  // is off, or of fixed frequency, keeps its increment.
  // And the oscillators whose level-stage or phase values move in some lane.
  double perRatio[kNumOscs];
  bool ratioRuns[kNumOscs];
  int parts[kNumOscs], phases[kNumOscs], partCount = 0, phaseCount = 0;
  for (int q = 0; q < kNumOscs; ++q)
  {
    const OscPlan& o = b.osc[q];
    ratioRuns[q] = blk.kind[q] != kOscOff && !o.fixed;
    perRatio[q] = o.lfo ? b.lfoInc : freqHeld ? blk.freq[0][lane] : b.baseFreq;
    if (blk.partsMove[q]) parts[partCount++] = q;
    if (blk.phaseMoves[q]) phases[phaseCount++] = q;
  }
  // The values the glide still moves, listed once for the chunk.
  SmoothedParams::MovingList steps;
  const bool listed = SmoothedParams::ListMoving(mSmoothMotion, steps);
  for (int n = 0; n < blk.frames; ++n)
  {
    // As BeginSample: the step, then the FM master it moves. No snap falls within the call (glideInLanes), and
    // the pole gains hold, the pole spread being still.
    if (listed)
      mSmoothed.StepListed(s, mSmoothCoef, mSmoothMotion, steps);
    else
      mSmoothed.StepToward(s, mSmoothCoef, mSmoothMotion);
    ++mSmoothedWrites;
    ++mSmoothCount;
    // The filter settings of the engaged lane filters, after the key follow's gain the step may move.
    if (blk.filterMoves)
    {
      UpdateKeyFollowGain(b);
      FillFilterLane(b, SpeedAmount(b, blk.first + n), blk.filterAt[n], lane);
      for (int q = 0; q < kNumOscs; ++q)
        if (blk.laneFilter[q]) FillFilterPoles(b, q, blk.filterAt[n], lane);
    }
    const double fm =
        MatrixMaster(mSmoothed.mFmMaster, b.fmDyn, Mod(b, State::kDestFmDyn, 0, mPrevEnvLevels, blk.first + n));
    // As FillLane's cells: a row whose FM master is 0 adds nothing.
    const bool row = fm != 0.0;
    for (int i = 0; i < liveCount && blk.cellsMove; ++i)
    {
      const int q = live[i] / kCells, col = live[i] % kCells;
      const double cell = row ? mSmoothed.mPhaseMatrix[q][col] * fm : 0.0;
      blk.cellsAt[n][q][col][lane] = cell;
      used[i] += cell != 0.0;
    }
    // As FillLane's levels: an unheard oscillator adds silence at level 0.
    for (int q = 0; q < kNumOscs && blk.levelsMove; ++q)
      if (blk.inSum[q])
        blk.levelsAt[n][q][lane] = blk.kind[q] == kOscHeard ? OscLevel(b, q, nullptr, blk.first + n) : 0.0;
    // As RenderOscillator's level stage (its routes hold for the call: FillLane).
    for (int i = 0; i < partCount; ++i)
    {
      const int q = parts[i];
      const double level = OscLevel(b, q, nullptr, blk.first + n);
      const double amp = b.osc[q].levelAbs ? std::fabs(level) : 1.0;
      const LevelStage stage = LevelStageOf(mSmoothed, q, amp,
                                            [&](int dest, double depth)
                                            { return depth != 0.0 ? Mod(b, dest, q, nullptr, blk.first + n) : 0.0; });
      blk.sineLevelAt[n][q][lane] = stage.sineLevel;
      blk.cosSignedAt[n][q][lane] = stage.cosSigned;
      blk.cosLevelAt[n][q][lane] = stage.cosLevel;
      blk.multiplyAt[n][q][lane] = mSmoothed.mCosineMultiply[q];
    }
    // As FillLane's phase values.
    for (int i = 0; i < phaseCount; ++i)
    {
      const int q = phases[i];
      const PhaseValues phase = PhaseValuesOf(mSmoothed, q,
                                              [&](int dest, double depth)
                                              { return depth != 0.0 ? Mod(b, dest, q, nullptr, blk.first + n) : 0.0; });
      blk.posDynAt[n][q][lane] = phase.posDyn;
      blk.posDegAt[n][q][lane] = phase.posDeg;
      blk.cosPhaseAt[n][q][lane] = phase.cosPhase;
      blk.cosTermAt[n][q][lane] = phase.cosTerm;
    }
    for (int q = 0; q < kNumOscs && blk.incsMove; ++q)
    {
      const double ratio = mSmoothed.mRatio[q];
      blk.incAt[n][q][lane] = ratioRuns[q] ? ratio * perRatio[q] * b.invSampleRate : blk.inc[q][lane];
      blk.ratioAt[n][q][lane] = ratio;
    }
    // As FillSpaceLane's blends, for the heard oscillators that blend a space table.
    for (int q = 0; q < kNumOscs && blk.blendsMove; ++q)
      if (blk.kind[q] == kOscHeard && blk.space[q])
        SpaceBlends(mSmoothed, b.modValue, q, blk.abAt[n][q][lane], blk.abcAt[n][q][lane]);
    if (blk.ampsMove) AmpWeights(b, blk, lane, n);
  }
}

void Ardelon4Voice::AmpWeights(const BlockValues& b, voicelanes::LaneBlock& blk, int lane, int n) const
{
  // As FillLane's amplitude rows: a row applies where it is in use and the AM master is not 0.
  const double am =
      MatrixMaster(mSmoothed.mAmMaster, b.amDyn, Mod(b, State::kDestAmDyn, 0, mPrevEnvLevels, blk.first + n));
  auto& weights = blk.ampsAt[n];
  for (int q = 0; q < kNumOscs; ++q)
  {
    if (!((blk.ampsRows >> q) & 1u)) continue;
    const bool row = b.osc[q].ampRow && am != 0.0;
    for (int col = 0; col < voicelanes::kCells; ++col)
      weights[q][col][lane] = row ? std::clamp(mSmoothed.mAmpMatrix[q][col] * am, -1.0, 1.0) : 0.0;
  }
}

void Ardelon4Voice::GlideCells(Ardelon4Voice* const* voices, int count, voicelanes::LaneBlock& blk, bool freqHeld)
{
  using namespace voicelanes;
  // A cell can be other than 0 in the chunk where it is in some lane's fill, or where a gliding voice's copy or
  // its target is: a glide from 0 to 0 stays at 0. The others are used by no lane, and not written.
  uint8_t live[kOscs * kCells];
  int liveCount = 0;
  for (int q = 0; q < kOscs && blk.cellsMove; ++q)
  {
    if (blk.kind[q] != kOscHeard || !blk.phaseRow[q]) continue;
    for (int col = 0; col < kCells; ++col)
    {
      blk.cellUse[q][col] = LaneBlock::kCellNone;
      bool canMove = false;
      for (int l = 0; l < count && !canMove; ++l)
      {
        const Ardelon4Voice& v = *voices[l];
        canMove = blk.cell[q][col][l] != 0.0 ||
                  (v.mSmoothCount < v.mSmoothLen &&
                   (v.mSmoothed.mPhaseMatrix[q][col] != 0.0 || v.mState->mPhaseMatrix[q][col] != 0.0));
      }
      if (canMove) live[liveCount++] = static_cast<uint8_t>(q * kCells + col);
    }
  }
  int used[kOscs * kCells] = {};
  const int run = std::min(LanesRun(count), kLanes);
  for (int l = 0; l < run; ++l)
  {
    if (l < count && voices[l]->mSmoothCount < voices[l]->mSmoothLen)
    {
      voices[l]->GlideLane(blk, l, live, liveCount, used, freqHeld);
      continue;
    }
    // A lane that holds still, or one past the live lanes (its cells cleared to 0), has its cells at every sample.
    for (int i = 0; i < liveCount; ++i)
    {
      const int q = live[i] / kCells, col = live[i] % kCells;
      const double cell = blk.cell[q][col][l];
      for (int n = 0; n < blk.frames; ++n) blk.cellsAt[n][q][col][l] = cell;
      if (l < count && cell != 0.0) used[i] += blk.frames;
    }
    // Its call's values at every sample, where some lane's move.
    using Values = double[kOscs][kLanes];
    using ValuesAt = double[kChunk][kOscs][kLanes];
    const auto hold = [&](const Values& call, ValuesAt& at, int q)
    {
      for (int n = 0; n < blk.frames; ++n) at[n][q][l] = call[q][l];
    };
    for (int q = 0; q < kOscs; ++q)
    {
      if (blk.levelsMove && blk.inSum[q]) hold(blk.level, blk.levelsAt, q);
      if (blk.incsMove)
      {
        hold(blk.inc, blk.incAt, q);
        hold(blk.ratio, blk.ratioAt, q);
      }
      if (blk.blendsMove)
      {
        hold(blk.ab, blk.abAt, q);
        hold(blk.abc, blk.abcAt, q);
      }
    }
    for (int q = 0; q < kOscs && blk.ampsMove; ++q)
      if ((blk.ampsRows >> q) & 1u)
        for (int col = 0; col < kCells; ++col)
          for (int n = 0; n < blk.frames; ++n) blk.ampsAt[n][q][col][l] = blk.ampWeight[q][col][l];
    if (blk.filterMoves) blk.HoldFilterLane(l);
    // Its level-stage and phase values likewise.
    for (int q = 0; q < kOscs; ++q)
    {
      if (blk.partsMove[q])
        for (auto [call, at] : {std::pair{&blk.sineLevel, &blk.sineLevelAt},
                                {&blk.cosSigned, &blk.cosSignedAt},
                                {&blk.cosLevel, &blk.cosLevelAt},
                                {&blk.multiply, &blk.multiplyAt}})
          hold(*call, *at, q);
      if (blk.phaseMoves[q])
        for (auto [call, at] : {std::pair{&blk.posDeg, &blk.posDegAt},
                                {&blk.posDyn, &blk.posDynAt},
                                {&blk.cosPhase, &blk.cosPhaseAt},
                                {&blk.cosTerm, &blk.cosTermAt}})
          hold(*call, *at, q);
    }
  }
  // A row applies where some live lane weighs one of its cells at some sample of the chunk.
  for (int q = 0; q < kOscs && blk.ampsMove; ++q)
  {
    blk.ampRow[q] = false;
    if (!((blk.ampsRows >> q) & 1u)) continue;
    for (int col = 0; col < kCells; ++col)
    {
      int weighted = 0;
      for (int l = 0; l < count; ++l)
        for (int n = 0; n < blk.frames; ++n) weighted += blk.ampsAt[n][q][col][l] != 0.0;
      blk.ampUse[q][col] = CellUseOf(weighted, count * blk.frames);
      blk.ampRow[q] = blk.ampRow[q] || weighted > 0;
    }
  }
  // The cosine side's plan, as FillLanes makes it, over every sample of the chunk.
  for (int q = 0; q < kOscs; ++q)
  {
    if (!blk.partsMove[q]) continue;
    bool read = false, quiet = true, asIs = !blk.space[q] && !blk.frameSet[q];
    for (int n = 0; n < blk.frames; ++n)
      for (int l = 0; l < count; ++l)
      {
        const double k = blk.multiplyAt[n][q][l];
        read = read || blk.cosLevelAt[n][q][l] != 0.0;
        quiet = quiet && k >= 0.0 && k <= 1.0;
        asIs = asIs && k == 0.0;
      }
    blk.cosRead[q] = read;
    blk.cosQuiet[q] = quiet && !read;
    blk.cosAsIs[q] = asIs;
  }
  // A cell added plainly must be no zero at any sample of the chunk; only the live lanes count.
  for (int i = 0; i < liveCount; ++i)
    blk.cellUse[live[i] / kCells][live[i] % kCells] = CellUseOf(used[i], count * blk.frames);
}

void Ardelon4Voice::EndLanes(Ardelon4Voice* const* voices, int count, const voicelanes::LaneBlock& blk, int nFrames,
                             int last)
{
  using namespace voicelanes;
  // The block's plan is every lane's: each oscillator's choices are looked at once for the run, and only the state
  // is taken lane by lane. Every voice's fields are its own, so the order between oscillators does not matter.
  for (int q = 0; q < kNumOscs; ++q)
  {
    const OscKind kind = blk.kind[q];
    if (kind != kOscOff)
      for (int l = 0; l < count; ++l) voices[l]->mPhase[q] = blk.phase[q][l];
    if (blk.space[q])
      for (int l = 0; l < count; ++l) voices[l]->mSpaceFrame[q] = static_cast<int32_t>(blk.frame[q][l]);
    const bool lfo = blk.lfo[q];
    for (int l = 0; l < count; ++l)
    {
      Ardelon4Voice& v = *voices[l];
      v.mOutL[q] = blk.prevL[q][l];
      v.mOutR[q] = blk.prevR[q][l];
      v.mLfoSine[q] = lfo ? blk.lfoSine[q][l] : 0.0;
      v.mLfoCos[q] = lfo ? blk.lfoCos[q][l] : 0.0;
    }
    // Written only where they move: the audio thread reads the voice's busy state beside them at every call.
    const double* levels = blk.envConst[q] ? blk.envValue[q] : blk.env[blk.frames - 1][q];
    for (int l = 0; l < count; ++l)
      if (!SameBits(voices[l]->mPrevEnvLevels[q], levels[l])) voices[l]->mPrevEnvLevels[q] = levels[l];
    if (kind == kOscSilent)
      for (int l = 0; l < count; ++l) voices[l]->mUnheard[q] = true;
    if (blk.laneFilter[q]) TakeLaneFilters(voices, count, blk, q);
    if (!blk.limit[q]) continue;
    // The open filter's memories follow its input: after two samples they depend on the last two alone, each
    // pole at the last input, moved on by the last step (the last input less the one before, where the
    // following left each pole). Only the memories are wanted, not the soft-limited pair.
    for (int l = 0; l < count; ++l)
    {
      VoiceFilter& f = voices[l]->mFilter;
      const int poles = voices[l]->mCall.b.osc[q].poles;
      if (nFrames < 2)
      {
        f.Follow(q, poles, blk.filterInL[1][q][l], blk.filterInR[1][q][l]);
        continue;
      }
      for (int ch = 0; ch < 2; ++ch)
      {
        const double before = ch == 0 ? blk.filterInL[0][q][l] : blk.filterInR[0][q][l];
        const double x = ch == 0 ? blk.filterInL[1][q][l] : blk.filterInR[1][q][l];
        const double step = x - before;
        double* pos = f.Memories(ch, q);
        double* vel = f.Velocities(ch, q);
        for (int k = 0; k < poles; ++k)
        {
          vel[k] = step;
          pos[k] = x;
        }
      }
    }
  }
  for (int l = 0; l < count; ++l)
  {
    Ardelon4Voice& v = *voices[l];
    const State& s = *v.mState;
    const double speedLevel = (s.mSpeedEnvValues && last >= 0 && last < s.mSpeedEnvLen) ? s.mSpeedEnvValues[last] : 0.0;
    if (!SameBits(v.mPrevEnvLevels[kNumOscs], speedLevel)) v.mPrevEnvLevels[kNumOscs] = speedLevel;
  }
}

void Ardelon4Voice::TakeLaneFilters(Ardelon4Voice* const* voices, int count, const voicelanes::LaneBlock& blk, int q)
{
  using voicelanes::LaneBlock;
  // Only the poles the lanes ran have moved: the others still hold what the fill took from each voice. The ladder
  // runs all four stages whatever its pole count.
  const int ran = blk.filterKind == LaneBlock::kLadder ? kSpeedMaxPoles : blk.filterPoles[q];
  for (int l = 0; l < count; ++l)
  {
    Ardelon4Voice& v = *voices[l];
    VoiceFilter& f = v.mFilter;
    for (int ch = 0; ch < 2; ++ch)
    {
      double* pos = f.Memories(ch, q);
      double* vel = f.Velocities(ch, q);
      for (int k = 0; k < ran; ++k)
      {
        pos[k] = blk.filterMem[ch][q][k][l];
        vel[k] = blk.filterVel[ch][q][k][l];
      }
    }
    v.mOpeningDb[q] = blk.openingDb[q][l];
    v.mOpeningGain[q] = blk.openingGain[q][l];
  }
  if (blk.filterKind != LaneBlock::kMovingAverage) return;
  for (int l = 0; l < count; ++l)
  {
    VoiceFilter& f = voices[l]->mFilter;
    for (int k = 0; k < ran; ++k)
    {
      f.BoxcarSums(0, q)[k] = blk.boxcarSum[0][q][k][l];
      f.BoxcarSums(1, q)[k] = blk.boxcarSum[1][q][k][l];
      f.BoxcarLengths(q)[k] = static_cast<int32_t>(blk.boxcarLength[q][k][l]);
    }
    f.BoxcarWrite(q) = blk.boxcarWrite[q][l];
  }
}

void Ardelon4Voice::KeepLaneFill(const LaneKeep& keep, int lane)
{
  LaneFill& f = mLaneFill;
  f.keep = &keep;
  f.lane = lane;
  f.smoothedWrites = mSmoothedWrites;
  f.poleGainsUsed = mPoleGainsUsed;
  std::memcpy(&f.b, &mCall.b, sizeof(f.b));
  f.routeWrites = mRoutes.writes;
  f.matrixWrites = mMatrixUse.writes;
}

bool Ardelon4Voice::LaneFillHolds(const LaneKeep& keep, int lane) const
{
  const LaneFill& f = mLaneFill;
  if (f.keep != &keep || f.lane != lane) return false;
  // What FillLane refuses whatever the values: smoothing or a glide under way, a retrigger fade, a table switch.
  if (mSmoothCount < mSmoothLen || mGlideLeft > 0) return false;
  for (int q = 0; q < kNumOscs; ++q)
    if ((mCall.b.osc[q].on && mEnv[q].mStage == LUTEnvelope<double>::kRetriggerFade) || HandingOver(q)) return false;
  if (f.smoothedWrites != mSmoothedWrites || f.routeWrites != mRoutes.writes || f.matrixWrites != mMatrixUse.writes ||
      f.poleGainsUsed != mPoleGainsUsed)
    return false;
  // A gliding sustain is the voice's own, not the group reading's: a call from the same reading may still differ.
  if (std::memcmp(f.b.sustain, mCall.b.sustain, sizeof(f.b.sustain)) != 0) return false;
  // The call's values, the snapshot's depths, pitch source and cross-fade lengths among them, compared as bits: a
  // value that went NaN and back, or -0 for 0, fills afresh. Those taken from the same numbered reading of the
  // group are the same.
  const auto* was = reinterpret_cast<const unsigned char*>(&f.b);
  const auto* is = reinterpret_cast<const unsigned char*>(&mCall.b);
  constexpr size_t kSharedAt = offsetof(BlockValues, shared) + sizeof(BlockValues::shared);
  if (f.b.shared != 0 && f.b.shared == mCall.b.shared) return std::memcmp(was, is, kSharedAt) == 0;
  // Otherwise all of them, the space views apart: only the first lane's fill reads a view whole, the others its
  // table and frame count alone.
  constexpr size_t kViewsAt = offsetof(BlockValues, space);
  constexpr size_t kViewsEnd = kViewsAt + sizeof(BlockValues::space);
  if (std::memcmp(was, is, kViewsAt) != 0 || std::memcmp(was + kViewsEnd, is + kViewsEnd, sizeof(f.b) - kViewsEnd) != 0)
    return false;
  if (lane == 0) return std::memcmp(was + kViewsAt, is + kViewsAt, kViewsEnd - kViewsAt) == 0;
  for (int q = 0; q < kNumOscs; ++q)
    if (f.b.space[q].main != mCall.b.space[q].main || f.b.space[q].frames != mCall.b.space[q].frames) return false;
  return true;
}

int Ardelon4Voice::FillLanes(Ardelon4Voice* const* voices, int count, int startIdx, LaneKeep& keep)
{
  using namespace voicelanes;
  LaneBlock& blk = keep.block;
  LaneCall* lanes = keep.calls;
  keep.count = 0;
  // The plan's "some lane" flags gather over the lanes from none.
  std::fill(std::begin(blk.cosRead), std::end(blk.cosRead), false);
  std::fill(std::begin(blk.ampRow), std::end(blk.ampRow), false);
  // The first voice that does not fit ends the run. What it added to the group's plan on the way (the plan's
  // "some lane" flags) is taken back; its lane is cleared with the ones past the run.
  int fit = 0;
  for (; fit < std::min(count, kLanes); ++fit)
  {
    bool cosRead[kOscs], ampRow[kOscs];
    std::memcpy(cosRead, blk.cosRead, sizeof(cosRead));
    std::memcpy(ampRow, blk.ampRow, sizeof(ampRow));
    if (voices[fit]->FillLane(voices[fit]->mCall, blk, fit, lanes[fit], startIdx)) continue;
    std::memcpy(blk.cosRead, cosRead, sizeof(cosRead));
    std::memcpy(blk.ampRow, ampRow, sizeof(ampRow));
    break;
  }
  if (fit == 0) return 0;
  count = fit;
  blk.ClearLanes(count);

  // Settled: from here the lanes render. A heard oscillator that was unheard restarts its filter from rest.
  for (int l = 0; l < count; ++l)
    for (int q = 0; q < kNumOscs; ++q)
      if (blk.kind[q] == kOscHeard && voices[l]->mUnheard[q])
      {
        voices[l]->mFilter.ClearOsc(q);
        voices[l]->mUnheard[q] = false;
      }
  // The lane filters' memories into the lanes, after any restart from rest.
  for (int q = 0; q < kNumOscs; ++q)
  {
    if (!blk.laneFilter[q]) continue;
    for (int l = 0; l < count; ++l)
      for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < kSpeedMaxPoles; ++k)
        {
          blk.filterMem[ch][q][k][l] = voices[l]->mFilter.Memories(ch, q)[k];
          blk.filterVel[ch][q][k][l] = voices[l]->mFilter.Velocities(ch, q)[k];
        }
    for (int l = 0; l < count; ++l)
    {
      blk.openingDb[q][l] = voices[l]->mOpeningDb[q];
      blk.openingGain[q][l] = voices[l]->mOpeningGain[q];
    }
    if (blk.filterKind != LaneBlock::kMovingAverage) continue;
    for (int l = 0; l < count; ++l)
    {
      VoiceFilter& f = voices[l]->mFilter;
      for (int k = 0; k < kSpeedMaxPoles; ++k)
      {
        blk.boxcarLength[q][k][l] = f.BoxcarLengths(q)[k];
        for (int ch = 0; ch < 2; ++ch)
        {
          blk.boxcarSum[ch][q][k][l] = f.BoxcarSums(ch, q)[k];
          blk.boxcarRing[ch][q][k][l] = f.BoxcarRing(ch, q, k);
        }
      }
      blk.boxcarWrite[q][l] = f.BoxcarWrite(q);
    }
  }
  for (int q = 0; q < kNumOscs; ++q)
  {
    bool quiet = blk.kind[q] == kOscHeard && !blk.cosRead[q];
    for (int l = 0; l < count && quiet; ++l) quiet = blk.multiply[q][l] >= 0.0 && blk.multiply[q][l] <= 1.0;
    blk.cosQuiet[q] = quiet;
    bool asIs = blk.kind[q] == kOscHeard && !blk.space[q] && !blk.frameSet[q];
    for (int l = 0; l < count && asIs; ++l) asIs = blk.multiply[q][l] == 0.0;
    blk.cosAsIs[q] = asIs;
  }
  // Only a heard oscillator's rows are read, and only their cells are filled.
  for (int q = 0; q < kNumOscs; ++q)
    for (int col = 0; col < kCells; ++col)
    {
      int weighted = 0;
      if (blk.kind[q] == kOscHeard && blk.ampRow[q])
        for (int l = 0; l < count; ++l) weighted += blk.ampWeight[q][col][l] != 0.0;
      blk.ampUse[q][col] = CellUseOf(weighted, count);
      if (blk.kind[q] != kOscHeard || !blk.phaseRow[q])
      {
        blk.cellUse[q][col] = LaneBlock::kCellNone;
        continue;
      }
      int used = 0;
      for (int l = 0; l < count; ++l) used += blk.cell[q][col][l] != 0.0;
      blk.cellUse[q][col] = CellUseOf(used, count);
    }
  for (int l = 0; l < count; ++l)
  {
    keep.voices[l] = voices[l];
    voices[l]->KeepLaneFill(keep, l);
  }
  keep.count = count;
  return count;
}

int Ardelon4Voice::RenderLanes(Ardelon4Voice* const* voices, int count, int startIdx, int nFrames)
{
  using namespace voicelanes;
  // A set chosen for tests and measurements renders every group; by default the group's size picks it.
  const int forced = sLaneSet.load(std::memory_order_relaxed);
  if (forced == static_cast<int>(LaneSet::kNone) || count < 1) return 0;
  // The same voices in the same lanes, none of whose fills has changed, render on from the kept block; any
  // other run fills its lanes afresh.
  LaneKeep& keep = *voices[0]->mLaneKeep;
  bool kept = keep.count == std::min(count, kLanes);
  for (int l = 0; l < keep.count && kept; ++l) kept = keep.voices[l] == voices[l] && voices[l]->LaneFillHolds(keep, l);
  if (kept)
  {
    count = keep.count;
    // The lanes past the run keep the zero values of the fill; the kernel moved their state on.
    keep.block.ClearLaneState(count);
  }
  else
    count = FillLanes(voices, count, startIdx, keep);
  if (count == 0) return 0;
  const LaneSet set = forced < 0 ? LaneSetFor(BestLaneSet(), count) : static_cast<LaneSet>(forced);
  LaneBlock& blk = keep.block;
  const LaneCall* lanes = keep.calls;
  bool anyLaneFilter = false;
  for (int q = 0; q < kNumOscs; ++q) anyLaneFilter = anyLaneFilter || blk.laneFilter[q];
  const State& s = *voices[0]->mState;
  bool anyPitchEnv = false;
  for (int l = 0; l < count; ++l) anyPitchEnv = anyPitchEnv || lanes[l].pitchSource != 0;
  blk.lanes = count;
  const int run = std::min(LanesRun(count), kLanes); // the lanes the kernel computes on
  // Lanes that glide have just been filled (a kept lane holds still): their cells or levels move from sample to
  // sample where their glide moves what those follow. A glide only ever drops values until its call ends.
  bool glides = false;
  for (int l = 0; l < count && !glides; ++l) glides = voices[l]->mSmoothCount < voices[l]->mSmoothLen;
  blk.cellsMove = blk.levelsMove = blk.ampsMove = blk.incsMove = blk.blendsMove = false;
  // The heard oscillators' amplitude rows that some lane's plan holds: only these can weigh anything. Only a glide
  // reads them.
  blk.ampsRows = 0;
  for (int l = 0; l < count && glides; ++l)
    for (int q = 0; q < kNumOscs; ++q)
      blk.ampsRows |= static_cast<uint8_t>(unsigned{blk.kind[q] == kOscHeard && voices[l]->mCall.b.osc[q].ampRow} << q);
  blk.filterMoves = false;
  std::fill(std::begin(blk.partsMove), std::end(blk.partsMove), false);
  std::fill(std::begin(blk.phaseMoves), std::end(blk.phaseMoves), false);
  for (int l = 0; l < count && glides; ++l)
  {
    const Ardelon4Voice& v = *voices[l];
    if (v.mSmoothCount >= v.mSmoothLen) continue;
    blk.cellsMove = blk.cellsMove || v.mSmoothMotion.Meets(gCellMotion);
    blk.levelsMove = blk.levelsMove || v.mSmoothMotion.Meets(gLevelMotion);
    blk.ampsMove = blk.ampsMove || (blk.ampsRows != 0 && v.mSmoothMotion.Meets(gAmpMotion));
    blk.filterMoves = blk.filterMoves || (anyLaneFilter && v.mSmoothMotion.Meets(gFilterMotion));
    blk.incsMove = blk.incsMove || v.mSmoothMotion.Meets(gRatioMotion);
    blk.blendsMove = blk.blendsMove || v.mSmoothMotion.Meets(gBlendMotion);
    for (int q = 0; q < kNumOscs; ++q)
    {
      const bool heard = blk.kind[q] == kOscHeard;
      blk.partsMove[q] = blk.partsMove[q] || (heard && v.mSmoothMotion.Meets(gLaneGlideParts[q]));
      blk.phaseMoves[q] = blk.phaseMoves[q] || (heard && v.mSmoothMotion.Meets(gLaneGlidePhase[q]));
    }
  }
  blk.lut = voices[0]->mCall.b.lut;
  blk.cosCubics = tonwell_sinlut::GetCosineCubics();
  blk.cosScalar = &tonwell_sinlut::CosTab;
  for (int at = 0; at < nFrames; at += kChunk)
  {
    const int n0 = startIdx + at;
    blk.first = n0;
    blk.frames = std::min(kChunk, nFrames - at);
    // The previous block's voice sum where it was published (samples n from..to - 1), 0 elsewhere.
    const int from = std::clamp(-n0, 0, blk.frames);
    const int to = std::clamp(s.mSumLen - n0, from, blk.frames);
    const double* const published[2] = {s.mSumL, s.mSumR};
    double* const sums[2] = {blk.sumL, blk.sumR};
    for (int ch = 0; ch < 2; ++ch)
    {
      const int end = published[ch] ? to : from;
      std::fill(sums[ch], sums[ch] + from, 0.0);
      if (end > from) std::copy(published[ch] + n0 + from, published[ch] + n0 + end, sums[ch] + from);
      std::fill(sums[ch] + end, sums[ch] + blk.frames, 0.0);
    }
    // Envelopes that all sustain (or are off) give one level per lane for the chunk.
    unsigned moving = 0; // bit q: some lane's oscillator q is on and its envelope does not sustain
    for (int l = 0; l < count; ++l)
    {
      const Ardelon4Voice& v = *voices[l];
      for (int q = 0; q < kNumOscs; ++q)
        moving |= unsigned{v.mCall.b.osc[q].on && v.mEnv[q].mStage != LUTEnvelope<double>::kSustain} << q;
    }
    for (int q = 0; q < kNumOscs; ++q)
    {
      blk.envConst[q] = ((moving >> q) & 1u) == 0;
      if (!blk.envConst[q])
        for (int n = 0; n < blk.frames; ++n)
          for (int l = count; l < run; ++l) blk.env[n][q][l] = 0.0;
    }
    // Envelopes that move advance in the lanes; the others, and any that do not fit them, voice by voice.
    bool advanced[kNumOscs] = {};
    for (int q = 0; q < kNumOscs; ++q)
      advanced[q] = !blk.envConst[q] && AdvanceLaneEnvelopes(set, voices, count, lanes, blk, q);
    for (int l = 0; l < count; ++l) voices[l]->LaneEnvelopes(voices[l]->mCall, lanes[l], blk, l, advanced);
    // The pitch envelope: a frequency that holds for the chunk in every lane goes into the increments.
    bool pitchHeld = true;
    if (anyPitchEnv)
    {
      unsigned oneFreq = 0; // bit l: lane l has one frequency for the chunk, so far in blk.freq[0] alone
      for (int l = 0; l < count; ++l)
      {
        bool one = false;
        pitchHeld = LanePitch(keep.calls[l], blk, l, s.mSpeedEnvValues, s.mSpeedEnvLen, one) && pitchHeld;
        oneFreq |= unsigned{one} << l;
      }
      if (pitchHeld)
      {
        for (int q = 0; q < kNumOscs; ++q)
          if (blk.pitched[q])
            for (int l = 0; l < count; ++l) blk.inc[q][l] = blk.ratio[q][l] * blk.freq[0][l] * blk.invRate[l];
      }
      else
      {
        // The kernel reads every sample's frequency.
        for (int n = 1; n < blk.frames && oneFreq != 0; ++n)
          for (int l = 0; l < count; ++l)
            if ((oneFreq >> l) & 1u) blk.freq[n][l] = blk.freq[0][l];
        for (int n = 0; n < blk.frames; ++n)
          for (int l = count; l < run; ++l) blk.freq[n][l] = 0.0;
      }
    }
    blk.pitchMoves = !pitchHeld;
    // The kernel works out the lane filters' openings from these.
    if (anyLaneFilter)
      for (int n = 0; n < blk.frames; ++n)
      {
        const int i = n0 + n;
        blk.speedEnv[n] = (s.mSpeedEnvValues && i >= 0 && i < s.mSpeedEnvLen) ? s.mSpeedEnvValues[i] : 0.0;
      }
    if (glides) GlideCells(voices, count, blk, anyPitchEnv && pitchHeld);
    blk.outL = voices[0]->mCall.outL ? voices[0]->mCall.outL + n0 : nullptr;
    blk.outR = voices[0]->mCall.outR ? voices[0]->mCall.outR + n0 : nullptr;
    voicelanes::RenderLanes(set, blk);
  }
  EndLanes(voices, count, blk, nFrames, startIdx + nFrames - 1);
  for (int l = 0; l < count; ++l) voices[l]->mRendersSlowly = false;
  // The block's cells and their use are the last chunk's: the next call fills the lanes afresh.
  if (glides) keep.count = 0;
  return count;
}
