// Parameter dispatch of the global, resonator, "Speed" and tuning and performance parameters.
#include "instrument/Ardelon4.h"

#include "instrument/sound/Ardelon4ParamConvert.h"
#include "instrument/Ardelon4SharedSetting.h"

void Ardelon4::DispatchGlobalParam(int idx, double v)
{
  Ardelon4MatrixState& s = mDSP.mState;
  LUTEnvelope<double>& speedEnv = mDSP.mSpeedEnv;
  switch (idx)
  {
  case kParamOctave:
    mOctaveShift = TruncParam(v);
    break;
  case kParamDyn:
    mVelocityShape = Percent(v);
    break;
  case kParamAmMaster:
    s.mAmMaster = Percent(v);
    break;
  case kParamFmMaster:
    s.mFmMaster = Percent(v);
    break;
  case kParamSpeed:
    s.mSpeedCoef =
        SpeedCoefficient(v, OversampleFactorOfChoice(TruncParam(ParamValue(kParamOversample))), GetSampleRate());
    break;
  case kParamTime:
    s.mTime = Percent(v);
    break;
  case kParamSoftClip:
    s.mSoftClip = DbToGain(v);
    break;
  case kParamCompThresh:
    s.mCompThresh = CompressorThreshold(v);
    break;
  case kParamAmDyn:
    s.mAmDyn = Percent(v);
    break;
  case kParamFmDyn:
    s.mFmDyn = Percent(v);
    break;
  case kParamSpeedDyn:
    s.mSpeedDyn = v;
    break;
  case kParamTimeDyn:
    s.mTimeDyn = Percent(v);
    break;
  case kParamEgToPitch:
    s.mEgToPitch = v;
    break;
  case kParamPitchSrc:
    s.mPitchSource = RoundChoice(v);
    break;
  case kParamOscSync:
    s.mOscSyncMode = TruncParam(v);
    break;
  case kParamResoCoarse:
  case kParamResoDenom:
  case kParamResoDetune:
  {
    const double r =
        TunedRatio(ParamValue(kParamResoCoarse), ParamValue(kParamResoDenom), ParamValue(kParamResoDetune));
    mDSP.mResonator.mTuneRatio = r > 0.0 ? r : 1.0;
    break;
  }
  case kParamResoFeedback:
    mDSP.mResonator.mFeedbackTarget = Percent(v);
    break;
  case kParamResoMix:
    mDSP.mResonator.mMixTarget = Percent(v);
    break;
  case kParamSpdMix:
    s.mSpeedMix = Percent(v);
    break;
  case kParamSpdMasterPoles:
    s.mMasterPoles = PoleCount(v);
    break;
  case kParamSpdPoleSpread:
    s.mPoleSpread = Percent(v);
    break;
  case kParamSpdReso:
    s.mSpeedReso = Percent(v);
    break;
  case kParamSpdPower:
    PublishCurveTables(v);
    s.mSpeedPower = v;
    break;
  case kParamSpdKeyFollow:
    s.mKeyFollow = v;
    break;
  case kParamSpdAttack:
    speedEnv.mAttackInc = EnvelopeIncrement(v, speedEnv.mRate);
    break;
  case kParamSpdDecay:
    speedEnv.mDecayInc = EnvelopeIncrement(v, speedEnv.mRate);
    break;
  case kParamSpdSustain:
    s.mSpeedSustain = Percent(v);
    break;
  case kParamSpdRelease:
    speedEnv.mReleaseInc = EnvelopeIncrement(v, speedEnv.mRate);
    break;
  case kParamSpdFollowOwn:
    s.mFollowOwn = Percent(v);
    break;
  case kParamSpdFollowSpd:
    s.mFollowSpeed = Percent(v);
    break;
  case kParamSpdSrcMaster:
    s.mSrcMaster = Percent(v);
    break;
  case kParamCompTime:
    s.mCompTime = Percent(v);
    break;
  case kParamSpdMonoToAmp:
    s.mMonoToAmp = Percent(v);
    break;
  case kParamSpdDecayLo:
    s.mSpeedDecayLo = Percent(v);
    break;
  case kParamSpdType:
    s.mSpeedType = TruncParam(v);
    break;
  case kParamSpdBrake:
    s.mBrake = Flag(v);
    break;
  case kParamSpdMixFlip:
    s.mMixFlip = Flag(v);
    break;
  case kParamTuneA:
    s.mTuneA = v;
    break;
  case kParamRootNote:
  {
    RebuildActiveTuningTable();
    SharedSetting::RootNote().PublishIfChanged(TruncParam(v), mLastSharedRootNote);
    break;
  }
  case kParamTuning:
    RebuildActiveTuningTable();
    SharedSetting::Tuning().PublishIfChanged(TruncParam(v), mLastSharedTuning);
    break;
  case kParamTranspose:
    mTranspose = TruncParam(v);
    break;
  case kParamGlide:
    s.mGlideSec = v / 1000.0;
    break;
  case kParamPbLo:
  case kParamPbHi:
    s.mBendDown = TruncParam(ParamValue(kParamPbLo));
    s.mBendUp = TruncParam(ParamValue(kParamPbHi));
    // The front end delivers a full bend as one semitone; the voices scale it by the bend ranges. The front end
    // belongs to the audio thread (its RPN and MPE handling set the ranges too), which sets it at its next block.
    mBendRangeRequest.store(true, std::memory_order_release);
    break;
  case kParamOversample:
    mPendingOversampleMode.store(TruncParam(v));
    break;
  case kParamMaxVoices:
    mPendingVoiceCountIndex.store(TruncParam(v));
    break;
  case kParamResoFbDyn:
    s.mResoFbDyn = Percent(v);
    break;
  default:
    break; // "Spd Mono Src" and "Root Octave" are read where they are used
  }
}

void Ardelon4::RefreshSRDependentParams()
{
  // The values are unchanged (only the rate moved), so they are converted again and not recorded: this runs on
  // the audio thread when a structural request resets the engine, and the slots are the main thread's.
  DispatchParam(kParamSpeed);
  DispatchParam(kParamGlide);
  for (int n = 0; n < kNumOscs; ++n)
  {
    DispatchParam(OscParam(n, kOscAttack));
    DispatchParam(OscParam(n, kOscDecay));
    DispatchParam(OscParam(n, kOscRelease));
  }
  DispatchParam(kParamSpdAttack);
  DispatchParam(kParamSpdDecay);
  DispatchParam(kParamSpdRelease);
}
