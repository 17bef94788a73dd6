// The voice's render: per-block note values, the per-sample order, the oscillators and the voice sum.
#include "instrument/dsp/Ardelon4Voice.h"

#include "IPlugin/Extras/Synth/MidiSynth.h"
#include "instrument/dsp/CosineTable.h"
#include "instrument/dsp/ModLaw.h"
#include "instrument/dsp/ModMatrices.h"
#include "instrument/space/SpaceTable.h"

#include <algorithm>
#include <cmath>

namespace
{
using State = Ardelon4MatrixState;

inline double Clamp01(double v)
{
  return v > 0.0 ? std::min(v, 1.0) : 0.0;
}

inline double Fraction(double x)
{
  return x - std::floor(x);
}
} // namespace

void Ardelon4Voice::ComputeBlockValues(BlockValues& b) const
{
  const State& s = *mState;
  b.targetPitch = mInputs[kVoiceControlPitch].mEndValue;
  // The controller sets the front end's bend range to one semitone, so the input is the wheel over 12 and the
  // sound's own bend ranges scale it.
  b.bendOctaves = iplugin::PitchBendOctaves(mInputs[kVoiceControlPitchBend].mEndValue, false, mSmoothed.mBendDown,
                                            mSmoothed.mBendUp);
  b.baseFreq = s.mTuneA * std::exp2(mCurPitch + b.bendOctaves);

  // Key scaling follows the target note (fractional), not the glided pitch; notes past either end use the end gain.
  const double note = 12.0 * b.targetPitch + 69.0;
  const double octavesAbove21 = std::max(0.0, (note - 21.0) / 12.0);
  for (int i = 0; i < kNumOscs; ++i)
  {
    const double* gains = s.mKlsGain[i];
    if (!(note > 0.0))
      b.klsGain[i] = gains[0];
    else if (note >= 127.0)
      b.klsGain[i] = gains[127];
    else
    {
      const int k = static_cast<int>(note);
      const double t = note - k;
      b.klsGain[i] = gains[k] + (gains[k + 1] - gains[k]) * t;
    }

    // KbdRate 7 makes the envelope of a note two octaves higher run twice as fast.
    const double r = s.mKbdRate[i];
    const double scale = r > 0.0 ? std::exp2((r / -7.0) * octavesAbove21 * 0.5) : 1.0;
    b.rateMul[i] = 1.0 / scale;
    b.rateSqrtMul[i] = 1.0 / std::sqrt(scale);
  }
  b.keyFollowPitch = mCurPitch + 0.75;
}

Ardelon4Voice::GlobalMods Ardelon4Voice::ResolveGlobalMods(int n) const
{
  const State& s = *mState;
  GlobalMods g;
  const double m36 = ResolveMod(State::kDestAmDyn, 0, mPrevEnvLevels, n);
  const double m37 = ResolveMod(State::kDestFmDyn, 0, mPrevEnvLevels, n);
  g.amMaster = MatrixMaster(mSmoothed.mAmMaster, s.mAmDyn, m36);
  g.fmMaster = MatrixMaster(mSmoothed.mFmMaster, s.mFmDyn, m37);

  // With the default route the Speed amount follows the velocity gain fixed at the trigger.
  const State::ModRoute speedRoute = s.mModRoute[State::kDestSpeedDyn];
  if (speedRoute.mask == 1 && speedRoute.law == 0)
    g.speedAmount = mSmoothed.mSpeedCoef * mSmoothed.mSpeedVelGain;
  else
  {
    const double m38 = ResolveMod(State::kDestSpeedDyn, 0, mPrevEnvLevels, n);
    g.speedAmount = mSmoothed.mSpeedCoef * std::pow(10.0, m38 * s.mSpeedDyn / 20.0);
  }

  const double m39 = ResolveMod(State::kDestTimeDyn, 0, mPrevEnvLevels, n);
  g.timeScale = std::max(0.01, mSmoothed.mTime + m39 * s.mTimeDyn);
  return g;
}

double Ardelon4Voice::OscLevel(int q, const double* levels, int n) const
{
  const int dest = State::kDestOscLevel + q;
  const double level = mSmoothed.mAmpMatrix[6][q];
  const State::ModRoute route = mState->mModRoute[dest];
  if (route.mask == 0 && route.law == 0) return level;
  return ApplyModRange(level, ResolveMod(dest, q, levels, n), mState->mStripModRange[q]);
}

void Ardelon4Voice::RenderOscillator(int q, int n, BlockValues& b, const GlobalMods& g, const double* levels,
                                     double freq, double* curL, double* curR, double& level)
{
  const State& s = *mState;
  const SmoothedParams& p = mSmoothed;
  const double* lut = b.lut;

  double srcL[kNumOscs], srcR[kNumOscs];
  const bool phaseRow = b.phaseRowOn[q] && g.fmMaster != 0.0;
  const bool ampRow = b.ampRowOn[q] && g.amMaster != 0.0;
  MatrixSources src{srcL, srcR, mLfoSine, mLfoCos, s.mIsLFO};
  if (phaseRow || ampRow) FillSources(q, n, curL, curR, srcL, srcR, src);
  const PhaseModulation pm =
      phaseRow ? PhaseMatrixRow(mSmoothed.mPhaseMatrix[q], s.mPhaseMode[q], g.fmMaster, src) : PhaseModulation{};
  const double freqMod = pm.freq, u0 = pm.u0, u1 = pm.u1;

  // A space oscillator starts its frame counter at the first render of the note that has a table.
  if (s.mWaveMode[q] == 3 && b.space[q].Valid() && mSpaceFrame[q] < 0)
  {
    mSpaceStartFrame[q] = SpaceStartFrame(mSyncMode, mStartRand[q], b.space[q].frames);
    mSpaceFrame[q] = mSpaceStartFrame[q];
  }

  // Increment in cycles per sample. An LFO runs at its ratio in cycles per beat; a beat-locked LFO jumps onto the
  // beat grid at the first sample after its envelope (re)started and does not advance in that sample.
  bool advance = true;
  double inc;
  if (s.mIsLFO[q])
  {
    if (!s.mKeyMode[q] && mEnvStarted[q])
    {
      const double beats = (s.mTempo / 60.0 * n / mSampleRate + s.mBeatPos) * p.mRatio[q];
      mPhase[q] = beats - std::floor(beats);
      mEnvStarted[q] = false;
      advance = false;
    }
    inc = s.mTempo / 60.0 * p.mRatio[q];
  }
  else if (s.mFixed[q])
    inc = s.mFixedHz[q];
  else
    inc = p.mRatio[q] * freq;
  inc = inc * b.invSampleRate;
  if (freqMod != 0.0) inc = inc * std::max(0.0, 1.0 + freqMod);

  if (advance)
  {
    mPhase[q] += inc;
    if (mPhase[q] >= 1.0)
    {
      mPhase[q] -= 1.0;
      if (mPhase[q] >= 1.0) mPhase[q] -= std::floor(mPhase[q]);
      AdvanceSpaceFrame(q, b);
    }
  }
  // A non-finite or negative increment (a broken snapshot value) must not leave the phase stuck outside a cycle.
  if (!(mPhase[q] >= 0.0 && mPhase[q] < 1.0)) mPhase[q] = 0.0;

  // Nothing hears this oscillator in this block: it keeps its phase and frame and outputs silence. Its filter
  // restarts from rest when it is heard again.
  if (!b.heard[q])
  {
    curL[q] = curR[q] = 0.0;
    mLfoSine[q] = mLfoCos[q] = mLfoSinePrev[q] = mLfoCosPrev[q] = 0.0;
    level = 0.0;
    mUnheard[q] = true;
    return;
  }
  if (mUnheard[q])
  {
    mFilter.ClearOsc(q);
    mUnheard[q] = false;
  }

  // Modulation depths of zero skip their routing: the term would be zero anyway.
  auto mod = [&](int dest, double depth) { return depth != 0.0 ? ResolveMod(dest, q, levels, n) : 0.0; };
  const int d = 6 * q;

  const double phaseDyn = p.mPhaseDyn[q];
  const double pos = mPhase[q] + (phaseDyn * mod(d + State::kDestPhase, phaseDyn) * levels[q] + p.mPhaseDeg[q]) / 360.0;

  const int waveMode = s.mWaveMode[q];
  const double cosSign = p.mCosineLevel[q] >= 0.0 ? 1.0 : -1.0;
  const double cosLevel =
      Clamp01(std::fabs(p.mCosineLevel[q]) + mod(d + State::kDestCosine, p.mCosineDyn[q]) * cosSign * p.mCosineDyn[q]);

  // Readings that cannot be heard are not taken: equal phase offsets give equal sides, and a sine-mode
  // oscillator at cosine level 0 multiplies its cosine reading by 0.
  double sineL = tonwell_sinlut::CosTab(lut, pos + u0);
  double sineR = (u1 == u0) ? sineL : tonwell_sinlut::CosTab(lut, pos + u1);
  double cosPos = pos, cosValue = 0.0;
  if (waveMode != 0 || cosLevel != 0.0)
  {
    const double cosPhaseDyn = p.mCosPhaseDyn[q];
    cosPos = pos + (u0 + u1) / 2.0 + p.mCosPhase[q] + mod(d + State::kDestCosPhase, cosPhaseDyn) * cosPhaseDyn / 360.0;
    cosValue = tonwell_sinlut::CosTab(lut, cosPos);
  }

  if (waveMode != 0) ApplyWaveTables(q, n, b, levels, pos, u0, u1, cosPos, sineL, sineR, cosValue);

  // Level stage. An audible oscillator modulates others at full strength whatever its output level; an LFO or a
  // strip-muted oscillator carries its level into its modulation depth instead.
  level = OscLevel(q, levels, n);
  const double amp = (s.mIsLFO[q] || s.mStripMute[q]) ? std::fabs(level) : 1.0;
  const double sineLevel = Clamp01(p.mSineLevel[q] + mod(d + State::kDestSine, p.mSineDyn[q]) * p.mSineDyn[q]);
  const double sinePartL = sineLevel * amp * sineL;
  const double sinePartR = sineLevel * amp * sineR;
  const double cosPart = cosSign * cosLevel * amp * cosValue;
  const double gain = levels[q] * b.klsGain[q];

  if (s.mIsLFO[q])
  {
    mLfoSine[q] = (sinePartL + sinePartR) * gain * 0.5;
    mLfoCos[q] = gain * cosPart;
  }
  else
    mLfoSine[q] = mLfoCos[q] = 0.0;

  // Cosine multiply (k = 1) scales the cosine part by the magnitude of each side's sine reading.
  const double k = p.mCosineMultiply[q];
  const double cosL = cosPart * (k * (std::fabs(sineL) - 1.0) + 1.0);
  const double cosR = cosPart * (k * (std::fabs(sineR) - 1.0) + 1.0);
  double outL = gain * kOutputScale * (sinePartL + cosL);
  double outR = gain * kOutputScale * (sinePartR - cosR);

  if (s.mOscPoles[q] >= 1) ApplyVoiceFilter(q, b, g, levels, outL, outR);
  if (ampRow) AmpMatrixRow(mSmoothed.mAmpMatrix[q], s.mAmpMode[q], g.amMaster, src, outL, outR);
  curL[q] = outL;
  curR[q] = outR;

  mLfoSinePrev[q] = mLfoSine[q];
  mLfoCosPrev[q] = mLfoCos[q];
}

void Ardelon4Voice::ProcessSamplesAccumulating(double** inputs, double** outputs, int nInputs, int nOutputs,
                                               int startIdx, int nFrames)
{
  (void)inputs;
  (void)nInputs;
  if (!mState) return;
  if (BeyondActiveCount() && !AnyEnvelopeActive()) return;
  const State& s = *mState;

  BlockValues b;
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
  CaptureBlockState(b);
  b.lut = tonwell_sinlut::GetLUT<double>();
  b.invSampleRate = 1.0 / mSampleRate;
  UpdatePoleGains();

  const int64_t changeCount = static_cast<int64_t>(s.mParamChangeCount.load(std::memory_order_relaxed));
  if (changeCount != mSeenChangeCount)
  {
    mSeenChangeCount = changeCount;
    mSmoothCount = 0;
  }

  if (nFrames < 1) return;
  double* outL = (outputs && nOutputs > 0) ? outputs[0] : nullptr;
  double* outR = (outputs && nOutputs > 1) ? outputs[1] : nullptr;

  double timeScale = -1.0, rateScale = 1.0, releaseScale = 1.0;
  for (int n = startIdx; n < startIdx + nFrames; ++n)
  {
    if (mGlideLeft > 0)
    {
      if (--mGlideLeft == 0)
      {
        mCurPitch = b.targetPitch;
        b.baseFreq = s.mTuneA * std::exp2(b.targetPitch + b.bendOctaves);
      }
      else
      {
        mCurPitch += mGlideStep;
        b.baseFreq *= mGlideRatio;
      }
    }

    if (mSmoothCount < mSmoothLen)
    {
      mSmoothed.StepToward(s, mSmoothCoef);
      if (++mSmoothCount >= mSmoothLen) SnapSmoothToTarget(s);
      UpdatePoleGains();
    }

    GlobalMods g = ResolveGlobalMods(n);

    // Envelopes. An oscillator that is off holds its envelope where it is, so switching it back on mid-note
    // resumes it; once the note is released, though, an off oscillator has nothing left to sound and its
    // envelope ends, so a voice is never kept busy by a silent oscillator.
    double levels[kNumOscs + 1];
    if (g.timeScale != timeScale) // the envelope time rarely moves: its rate factors are kept
    {
      timeScale = g.timeScale;
      rateScale = 1.0 / timeScale;
      releaseScale = 1.0 / std::sqrt(timeScale);
    }
    for (int i = 0; i < kNumOscs; ++i)
    {
      if (s.mOscOn[i])
        levels[i] = mEnv[i].Process(s.mSustain[i], rateScale * b.rateMul[i], releaseScale * b.rateSqrtMul[i]);
      else
      {
        if (mEnv[i].mReleased && !mEnv[i].IsIdle()) mEnv[i].Reset();
        levels[i] = 0.0;
      }
    }
    levels[kNumOscs] = (s.mSpeedEnvValues && n >= 0 && n < s.mSpeedEnvLen) ? s.mSpeedEnvValues[n] : 0.0;

    ResolveFilterBase(g, b, levels, n);

    double freq = b.baseFreq;
    const int pitchSource = s.mPitchSource;
    if (pitchSource >= 1 && pitchSource <= kNumOscs + 1 && mSmoothed.mEgToPitch != 0.0)
      freq = b.baseFreq * std::exp2(mSmoothed.mEgToPitch * levels[pitchSource - 1] / 12.0);

    double curL[kNumOscs] = {}, curR[kNumOscs] = {}, oscLevel[kNumOscs] = {};
    for (int q = kNumOscs - 1; q >= 0; --q)
    {
      if (!s.mOscOn[q])
      {
        mLfoSine[q] = mLfoCos[q] = mLfoSinePrev[q] = mLfoCosPrev[q] = 0.0;
        continue;
      }
      RenderOscillator(q, n, b, g, levels, freq, curL, curR, oscLevel[q]);
    }

    double sumL = 0.0, sumR = 0.0;
    for (int q = 0; q < kNumOscs; ++q)
    {
      if (!s.mOscOn[q] || s.mIsLFO[q] || s.mStripMute[q]) continue;
      sumL += curL[q] * oscLevel[q];
      sumR += curR[q] * oscLevel[q];
    }
    std::copy(curL, curL + kNumOscs, mOutL);
    std::copy(curR, curR + kNumOscs, mOutR);
    std::copy(levels, levels + kNumOscs + 1, mPrevEnvLevels);
    if (outL) outL[n] += sumL;
    if (outR) outR[n] += sumR;
  }
}

// Matrices, tables and filter.

void Ardelon4Voice::FillSources(int q, int n, const double* curL, const double* curR, double* srcL, double* srcR,
                                MatrixSources& src) const
{
  const State& s = *mState;
  for (int c = 0; c < kNumOscs; ++c)
  {
    srcL[c] = c > q ? curL[c] : mOutL[c];
    srcR[c] = c > q ? curR[c] : mOutR[c];
  }
  // The LFO outputs (src.lfoSine, src.lfoCos) are overwritten as each oscillator completes, so they already
  // hold this sample's values above q and the previous sample's from q down.
  src.sumL = src.sumR = 0.0;
  if (n >= 0 && n < s.mSumLen)
  {
    src.sumL = s.mSumL ? s.mSumL[n] : 0.0;
    src.sumR = s.mSumR ? s.mSumR[n] : 0.0;
  }
}

void Ardelon4Voice::CaptureBlockState(BlockValues& b) const
{
  const State& s = *mState;
  bool anyPoles = false;
  for (int q = 0; q < kNumOscs; ++q)
  {
    const int mode = s.mWaveMode[q];
    b.frames[q] = (mode == 1 || mode == 2) ? s.mWaveFrames[q].load(std::memory_order_acquire) : nullptr;
    b.space[q] = (mode == 3) ? MakeSpaceTableView(s.mSpaceTable[q].load(std::memory_order_acquire)) : SpaceTableView{};
    anyPoles = anyPoles || (s.mOscOn[q] && s.mOscPoles[q] >= 1);
    bool phaseRow = false, ampRow = false;
    for (int c = 0; c < 7; ++c)
    {
      phaseRow = phaseRow || mSmoothed.mPhaseMatrix[q][c] != 0.0 || s.mPhaseMatrix[q][c] != 0.0;
      ampRow = ampRow || mSmoothed.mAmpMatrix[q][c] != 0.0 || s.mAmpMatrix[q][c] != 0.0;
    }
    b.phaseRowOn[q] = phaseRow;
    b.ampRowOn[q] = ampRow;
  }

  // Who hears each oscillator: the voice sum (a level, or a routed level that can open from 0), another
  // oscillator's matrix cell, or a modulation law that reads its output (laws 8..13). LFOs always run: their
  // outputs are the voice's published modulation values.
  unsigned lawReaders = 0;
  for (const State::ModRoute& route : s.mModRoute)
    if (route.law >= 8 && route.law < 8 + kNumOscs) lawReaders |= 1u << (route.law - 8);
  for (int c = 0; c < kNumOscs; ++c)
  {
    const State::ModRoute level = s.mModRoute[State::kDestOscLevel + c];
    bool heard = ((lawReaders >> c) & 1u) != 0 || s.mIsLFO[c] ||
                 (!s.mStripMute[c] && (mSmoothed.mAmpMatrix[6][c] != 0.0 || s.mAmpMatrix[6][c] != 0.0 ||
                                       level.mask != 0 || level.law != 0));
    for (int q = 0; q < kNumOscs && !heard; ++q)
      heard = q != c && (mSmoothed.mPhaseMatrix[q][c] != 0.0 || s.mPhaseMatrix[q][c] != 0.0 ||
                         mSmoothed.mAmpMatrix[q][c] != 0.0 || s.mAmpMatrix[q][c] != 0.0);
    b.heard[c] = heard;
  }
  b.anyPoles = anyPoles;
  b.filter.type = s.mSpeedType;
  b.filter.brake = s.mBrake;
  b.filter.mixFlip = s.mMixFlip;
  const bool curve = s.mSpeedPower != 1.0 && s.mSpeedPower == s.mCurvePower;
  b.filter.curve = curve ? SpeedCurve{s.mCurveA, s.mCurveB} : SpeedCurve{};
}

void Ardelon4Voice::UpdatePoleGains()
{
  const double spread = mSmoothed.mPoleSpread;
  mPoleSpreadOn = spread != 0.0;
  for (int poles = 1; poles <= kSpeedMaxPoles; ++poles)
  {
    bool used = false;
    for (int q = 0; q < kNumOscs; ++q) used = used || (mState->mOscOn[q] && mState->mOscPoles[q] == poles);
    SpeedPoleSpread(used ? poles : 1, spread, mPoleGain[poles]);
  }
}

void Ardelon4Voice::ResolveFilterBase(GlobalMods& g, const BlockValues& b, const double* levels, int n) const
{
  const State& s = *mState;
  double srcMaster = 0.0, sumL = 0.0, sumR = 0.0;
  g.speedTermDb = 0.0;
  if (b.anyPoles)
  {
    g.speedTermDb = levels[kNumOscs] * mSmoothed.mFollowSpeed * 24.0;
    srcMaster = mSmoothed.mSrcMaster;
    if (n >= 0 && n < s.mSumLen)
    {
      sumL = s.mSumL ? s.mSumL[n] : 0.0;
      sumR = s.mSumR ? s.mSumR[n] : 0.0;
    }
  }
  g.filterBase = VoiceFilterBase(g.speedAmount, mSmoothed.mKeyFollow * b.keyFollowPitch, srcMaster, sumL, sumR);
}

void Ardelon4Voice::AdvanceSpaceFrame(int q, const BlockValues& b)
{
  if (!b.space[q].Valid() || mSpaceFrame[q] < 0) return;
  mSpaceFrame[q] = SpaceNextFrame(mSpaceFrame[q], mState->mSpaceXFade[q], b.space[q].frames);
}

void Ardelon4Voice::ApplyWaveTables(int q, int n, const BlockValues& b, const double* levels, double pos, double u0,
                                    double u1, double cosPos, double& sineL, double& sineR, double& cosValue)
{
  const State& s = *mState;
  const int mode = s.mWaveMode[q];
  const bool table = (mode == 1 || mode == 2) && b.frames[q];
  const bool space = mode == 3 && b.space[q].Valid() && mSpaceFrame[q] >= 0;
  if (!table && !space) return;

  const int d = 6 * q;
  const double abDyn = mSmoothed.mABDyn[q], abcDyn = mSmoothed.mABCDyn[q];
  const double ab = mSmoothed.mAB[q] + (abDyn != 0.0 ? ResolveMod(d + State::kDestAB, q, levels, n) * abDyn : 0.0);
  double abc = mSmoothed.mABC[q];
  if (mode != 1 && abcDyn != 0.0) abc += ResolveMod(d + State::kDestABC, q, levels, n) * abcDyn;

  OscReadings r{sineL, sineR, cosValue};
  if (table)
    BlendFrameSet(mode, b.frames[q], ab, abc, Fraction(pos + u0), Fraction(pos + u1), Fraction(cosPos), r);
  else
  {
    const SpaceTableView& t = b.space[q];
    const SpaceCursor cur = SpaceCursorAt(mSpaceFrame[q], s.mSpaceXFade[q], t.frames, mPhase[q]);
    BlendSpaceTable(t, cur, {pos + u0, pos + u1, pos + (u0 + u1) / 2.0, cosPos}, ab, abc, r);
  }
  sineL = r.sineL;
  sineR = r.sineR;
  cosValue = r.cosine;
}

void Ardelon4Voice::ApplyVoiceFilter(int q, const BlockValues& b, const GlobalMods& g, const double* levels,
                                     double& outL, double& outR)
{
  const int poles = std::min(mState->mOscPoles[q], kSpeedMaxPoles);
  const double W = VoiceFilterOpening(g.filterBase, levels[q] * mSmoothed.mFollowOwn * 24.0 + g.speedTermDb);
  VoiceFilter::Settings settings = b.filter;
  settings.reso = mSmoothed.mSpeedReso;
  settings.mix = mSmoothed.mSpeedMix;
  mFilter.Process(q, poles, W, mPoleGain[poles], mPoleSpreadOn, settings, outL, outR);
}

void Ardelon4Voice::ResetOscFilter(int q)
{
  mFilter.ClearOsc(q);
}
