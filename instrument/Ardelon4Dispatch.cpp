// Parameter dispatch: routing by index, the oscillator family, the output levels and the two matrices.
#include "instrument/Ardelon4.h"

#include "instrument/sound/Ardelon4ParamConvert.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

void Ardelon4::OnParamChange(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= kNumArdelon4Params || !GetParam(paramIdx)) return;
  // The slots are the main thread's: a tuning or performance setting, the only kind the audio thread dispatches
  // this way, is never recorded, and the slots are not even looked at for it.
  if (!IsArdelon4PerformanceParam(paramIdx) && mSlots.Tracking())
    mSlots.ActiveSlot().params[paramIdx] = ParamValue(paramIdx);
  DispatchParam(paramIdx);
}

void Ardelon4::DispatchParam(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= kNumArdelon4Params || !GetParam(paramIdx)) return;
  const double v = ParamValue(paramIdx);
  mDSP.mState.mParamChangeCount.fetch_add(1);

  Ardelon4MatrixState& s = mDSP.mState;
  if (paramIdx >= kParamOscBase && paramIdx < kParamAmMatrixBase)
  {
    const int rel = paramIdx - kParamOscBase;
    DispatchOscParam(rel / kOscParamCount, rel % kOscParamCount, v);
  }
  else if (paramIdx >= kParamOscLevelBase && paramIdx <= kParamMaster)
    DispatchOutputLevel(paramIdx - kParamOscLevelBase);
  else if (paramIdx >= kParamAmMatrixBase && paramIdx < kParamFmMatrixBase)
  {
    const int rel = paramIdx - kParamAmMatrixBase;
    s.mAmpMatrix[rel / kMatrixSources][rel % kMatrixSources] = Percent(v);
  }
  else if (paramIdx >= kParamFmMatrixBase && paramIdx < kParamFlipBase)
  {
    const int rel = paramIdx - kParamFmMatrixBase;
    s.mPhaseMatrix[rel / kMatrixSources][rel % kMatrixSources] = Percent(v);
  }
  else if (paramIdx >= kParamFlipBase && paramIdx < kParamSpdMix)
    // A flip rewrites its level with the new sign through an ordinary dispatch of the level.
    OnParamChange(kParamOscLevelBase + (paramIdx - kParamFlipBase));
  else
    DispatchGlobalParam(paramIdx, v);
}

void Ardelon4::DispatchOutputLevel(int level)
{
  const double gain = Percent(ParamValue(kParamOscLevelBase + level));
  mDSP.mState.mAmpMatrix[kAmpOutputRow][level] = Flag(ParamValue(FlipParam(level))) ? -gain : gain;
}

void Ardelon4::DispatchOscParam(int n, int k, double v)
{
  Ardelon4MatrixState& s = mDSP.mState;
  // Read only for the cosine amounts: the live sound is the main thread's, and the audio thread dispatches the
  // envelope times of the oscillators when the rate changes.
  const auto cosineSign = [&] { return mSound.cosineFlip[n] ? -1.0 : 1.0; };
  switch (k)
  {
  case kOscCoarse:
  case kOscDenom:
  case kOscFine:
  case kOscDetune:
  {
    const double coarse = ParamValue(OscParam(n, kOscCoarse));
    const double detune = ParamValue(OscParam(n, kOscDetune));
    s.mRatio[n] = TunedRatio(coarse, ParamValue(OscParam(n, kOscDenom)), detune);
    s.mFixedHz[n] = FixedFrequency(coarse, ParamValue(OscParam(n, kOscFine)), detune);
    break;
  }
  case kOscSine:
    s.mSineLevel[n] = Percent(v);
    break;
  case kOscCosine:
    s.mCosineLevel[n] = cosineSign() * Percent(v);
    break;
  case kOscCosPhase:
    s.mCosPhase[n] = (v + 90.0) / 360.0;
    break;
  case kOscPhase:
    s.mPhaseDeg[n] = v;
    break;
  case kOscAttack:
    mDSP.SetEnvStage(n, kEnvStageAttack, v);
    break;
  case kOscDecay:
    mDSP.SetEnvStage(n, kEnvStageDecay, v);
    break;
  case kOscSustain:
    s.mSustain[n] = Percent(v);
    break;
  case kOscRelease:
    mDSP.SetEnvStage(n, kEnvStageRelease, v);
    break;
  case kOscAB:
    s.mAB[n] = Percent(v);
    break;
  case kOscABC:
    s.mABC[n] = Percent(v);
    break;
  case kOscKbdBreak:
  case kOscKbdLDepth:
  case kOscKbdRDepth:
  case kOscKbdLCurve:
  case kOscKbdRCurve:
    // A slot recall or a paste brings its own key-scaling curve; only a hand edit rebuilds it from these.
    if (mSlots.Tracking() && !mSuppressKlsRebuild) RebuildOscKlsFromParams(n);
    break;
  case kOscKbdRate:
    s.mKbdRate[n] = v;
    break;
  case kOscPhaseDyn:
    s.mPhaseDyn[n] = v;
    break;
  case kOscSineDyn:
    s.mSineDyn[n] = Percent(v);
    break;
  case kOscCosineDyn:
    s.mCosineDyn[n] = cosineSign() * Percent(v);
    break;
  case kOscDecayLo:
    s.mDecayLo[n] = Percent(v);
    break;
  case kOscCosPhaseDyn:
    s.mCosPhaseDyn[n] = v;
    break;
  case kOscABDyn:
    s.mABDyn[n] = Percent(v);
    break;
  case kOscABCDyn:
    s.mABCDyn[n] = Percent(v);
    break;
  case kOscOn:
    s.mOscOn[n] = Flag(v);
    break;
  case kOscIsLFO:
    s.mIsLFO[n] = Flag(v);
    break;
  case kOscKeyMode:
    s.mKeyMode[n] = Flag(v);
    break;
  case kOscWaveMode:
  {
    const int mode = RoundChoice(v);
    if (mode == s.mWaveMode[n]) break;
    s.mWaveMode[n] = mode;
    RebuildOscWaveLUT(n);
    if (mode == kWaveModeSpace)
    {
      RequestOscSpaceTable(n);
      if (mSlots.Tracking()) FlushSpaceFallbackAlerts();
    }
    break;
  }
  case kOscFixed:
    s.mFixed[n] = Flag(v);
    break;
  case kOscSpdPoles:
    s.mOscPoles[n] = PoleCount(v);
    break;
  case kOscSpaceXFade:
    s.mSpaceXFade[n] = TruncParam(v) << 8;
    break;
  default:
    DispatchSpaceParam(n, k);
    break;
  }
}
