// The post-sum chain's block setup, per-sample loop, master filter types and sidechain.
#include "instrument/dsp/PostSumChain.h"

#include "instrument/dsp/CurveShape.h"
#include "instrument/dsp/EngineModSources.h"
#include "instrument/dsp/Saturation.h"
#include "instrument/dsp/SpeedFilterCore.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint16_t kControllerSourceBits = 0x3FC; // modulation source bits 2..9: the controllers

// The voice sum as the voices read it back next block (the matrices' "M" column, the M.Peak law). A chord of many
// voices sums well above full scale, and an amplitude cell or a level that the sum drives would multiply the next
// sum by as much again, block after block, until it overflows: bent softly toward 2 the sum stays what it is
// within full scale and can no longer feed on itself. Whatever is not a number reads as silence.
double VoiceSumSource(double x)
{
  return std::isfinite(x) ? SpeedSoftLimit(x) : 0.0;
}

// Gain target of the compressor for level d and threshold t (linear; 2.0 disables it in practice).
double GainTarget(double d, double t)
{
  if (d <= t) return 1.0;
  double ratio;
  if (d <= t + 0.2)
  {
    const double u = (d - t) / 0.2;
    ratio = u >= 1.0 ? 1e12 : 1.0 / (1.0 - u);
  }
  else
  {
    const double w = (d - t - 0.2) / (1.0 - (t + 0.2));
    ratio = w < 1.0 ? 1e12 - (1e12 + 1.0) * w : -1.0;
  }
  return std::clamp((t + (d - t) / ratio) / d, 0.0, 1.0);
}

// The last stages of a sample after the master filter: level and soft clip. Clip returns the clipped sample and
// raises clipMax to the amount clipped.
struct SampleShape
{
  double level;
  double threshold;
  double mix;
  bool flip;
  bool Clips() const { return threshold < 0.9999; }
  double Clip(double y, double& clipMax) const
  {
    const double T = threshold;
    if (!Clips()) return y;
    double clipped = y;
    const double ay = std::fabs(y);
    if (ay > T)
    {
      const double c = T + (1.0 - T) * SaturationCurve((ay - T) / (1.0 - T));
      clipped = y < 0.0 ? -c : c;
    }
    clipMax = std::max(clipMax, std::fabs(y - clipped));
    return clipped;
  }
};

// Two samples side by side, each through the same operations as the scalar code, so to the same bits.
typedef double SamplePair __attribute__((vector_size(16)));
typedef long long PairBits __attribute__((vector_size(16)));

// SpeedSoftLimit for two samples: both sides worked out and the one that applies taken, so that a signal
// crossing full scale costs no mispredicted jump. -1 - s is -(1 + s) to the bit.
inline SamplePair LimitPair(SamplePair v)
{
  const SamplePair one = {1.0, 1.0};
  const SamplePair av = (SamplePair)((PairBits)v & 0x7fffffffffffffffLL);
  const SamplePair u = av - 1.0;
  const SamplePair u2 = u * u;
  const SamplePair curve = u > 5.0 ? one : u * (u2 + 27.0) / (9.0 * u2 + 27.0);
  const SamplePair limited = 1.0 + curve;
  const SamplePair signedLimited = v < 0.0 ? -limited : limited;
  return av > 1.0 ? signedLimited : v;
}

// A run of samples through the open momentum filter, which hands each input on as it is: x 0.5 (and the silent
// resonator's + 0, which turns -0 into +0), the wet/dry mix of the input with itself, the limiter, the level and
// the soft clip, each sample on its own.
void OpenSamples(double* out, const double* amps, int m, const SampleShape& shape, double& clipMax)
{
  int j = 0;
  if (!shape.Clips())
    for (; j + 2 <= m; j += 2)
    {
      SamplePair o, a;
      std::memcpy(&o, out + j, sizeof(o));
      std::memcpy(&a, amps + j, sizeof(a));
      const SamplePair x = o * a * 0.5 + 0.0;
      const SamplePair y = LimitPair(shape.mix * (x - x) + x) * shape.level;
      std::memcpy(out + j, &y, sizeof(y));
    }
  for (; j < m; ++j)
  {
    const double x = out[j] * amps[j] * 0.5 + 0.0;
    out[j] = shape.Clip(SpeedSoftLimit(SpeedWetDry(x, x, shape.mix, false)) * shape.level, clipMax);
  }
}

// Raises a meter to v by compare-exchange; only values above 0 count.
void RaiseMeter(std::atomic<float>& meter, float v)
{
  if (!(v > 0.f)) return;
  float seen = meter.load(std::memory_order_relaxed);
  while (seen < v && !meter.compare_exchange_weak(seen, v, std::memory_order_relaxed))
  {
  }
}
} // namespace

// Everything the per-sample loop reads that is fixed for the block.
struct PostSumChain::BlockSetup
{
  int poles;
  int type;
  bool brake;
  bool flip;
  bool shaping;
  double monoToAmp;
  double noteOctaves;
  double modWidth;
  bool modulateMaster;
  bool masterHeld; // its modulation gives one value for the block
  bool resoActive;
  double resoFbDyn;
  bool needsComp;
  double compThresh;
  double a; // detector and rising-gain coefficient
  double b; // falling-gain coefficient
};

// The block's buffers: the outputs processed in place and the five the chain publishes.
struct PostSumChain::BlockIo
{
  double** outputs;
  int nOutputs;
  const double* speedEnv; // or null
  double* sumL;
  double* sumR;
  double* detBuf;
  double* gainBuf;
  double* resoBuf;
};

// The largest amounts of the block for the meters.
struct PostSumChain::Peaks
{
  double clip = 0.0;
  double detector = 0.0;
  double reduction = 0.0;
};

bool PostSumChain::Prepare(int maxFrames)
{
  if (maxFrames <= mCapacity) return true;
  const int bytes = maxFrames * static_cast<int>(sizeof(double));
  KIT_HeapBuf* bufs[] = {&mSumBufL, &mSumBufR, &mDetectorBuf, &mCompGainBuf, &mResoLevelBuf};
  for (KIT_HeapBuf* buf : bufs)
  {
    const int before = buf->GetSize();
    buf->Resize(bytes, false);
    if (buf->GetSize() != bytes)
    {
      buf->Resize(before, false);
      return false;
    }
  }
  mCapacity = maxFrames;
  return true;
}

void PostSumChain::SetRates(double deviceRate, int glideLength)
{
  mSampleRate = deviceRate;
  mGlideLength = std::max(glideLength, 0);
  SnapGlides();
  mGlideCounter = mGlideLength;
}

void PostSumChain::SettleGlides()
{
  SnapGlides();
  mSeenParamChangeCount = static_cast<int64_t>(mState.mParamChangeCount.load(std::memory_order_relaxed));
  mGlideCounter = mGlideLength;
}

void PostSumChain::Reset()
{
  SettleGlides();
  std::memset(mFilter.pos, 0, sizeof(mFilter.pos));
  std::memset(mFilter.vel, 0, sizeof(mFilter.vel));
  std::memset(mFilter.boxcarSums, 0, sizeof(mFilter.boxcarSums));
  std::memset(mFilter.boxcarLengths, 0, sizeof(mFilter.boxcarLengths));
  std::memset(mFilter.boxcarWrite, 0, sizeof(mFilter.boxcarWrite));
  mFilterHeldSet = false;
  mFilterSwitch = 1.0;
  mSumLen = mCompLen = mResoLen = 0;
  if (void* l = mSumBufL.Get()) std::memset(l, 0, static_cast<size_t>(mSumBufL.GetSize()));
  if (void* r = mSumBufR.Get()) std::memset(r, 0, static_cast<size_t>(mSumBufR.GetSize()));
  mDetector = mPrevPeak = 0.0;
  mCompGain = 1.0;
}

void PostSumChain::PublishPrevious()
{
  mState.mSumL = static_cast<const double*>(mSumBufL.Get());
  mState.mSumR = static_cast<const double*>(mSumBufR.Get());
  mState.mSumLen = mSumLen;
  mState.mDetector = static_cast<const double*>(mDetectorBuf.Get());
  mState.mCompGain = static_cast<const double*>(mCompGainBuf.Get());
  mState.mCompLen = mCompLen;
  mState.mResoLevel = static_cast<const double*>(mResoLevelBuf.Get());
  mState.mResoLen = mResoLen;
}

void PostSumChain::ReadTargets(double (&t)[kNumGlides]) const
{
  t[kGlideSoftClip] = mState.mSoftClip;
  t[kGlideMaster] = mState.mAmpMatrix[kAmpOutputRow][kMasterColumn];
  t[kGlideSpeedCoef] = mState.mSpeedCoef;
  t[kGlideSpeedMix] = mState.mSpeedMix;
  t[kGlideSpeedReso] = mState.mSpeedReso;
  t[kGlideKeyFollow] = mState.mKeyFollow;
  t[kGlidePoleSpread] = mState.mPoleSpread;
  t[kGlideFollowOwn] = mState.mFollowOwn;
  t[kGlideFollowSpeed] = mState.mFollowSpeed;
}

void PostSumChain::SnapGlides()
{
  ReadTargets(mGlide);
}

double PostSumChain::ResolveGlobalMod(int dest, int sampleIndex, double speedEnvValue) const
{
  if (dest < 0 || dest >= Ardelon4MatrixState::kNumModDestinations) return 0.0;
  const Ardelon4MatrixState::ModRoute route = LoadShared(mState.mModRoute[dest]);
  double src[engine_mod::kNumSources];
  engine_mod::ReadSources(mState, sampleIndex, src);
  const double key = std::clamp(mState.mMonoNote / 127.0, 0.0, 1.0);
  const double sum = engine_mod::SumSources(route.mask, mState.mMonoVelocity, key, src);
  return engine_mod::ApplyLawWithoutVoice(route.law, sum, mState, sampleIndex, speedEnvValue, mCompGain);
}

bool PostSumChain::ResonatorRuns() const
{
  return mResonator.mFeedbackTarget != 0.0 || mResonator.mMixTarget != 0.0 ||
         std::fabs(mResonator.GetFeedback()) > 1e-6 || std::fabs(mResonator.GetMix()) > 1e-6 ||
         engine_mod::NeedsResonatorMod(mState);
}

PostSumChain::RestMark PostSumChain::GetRestMark() const
{
  RestMark m{mSeenParamChangeCount, mDetector, mCompGain, mPrevPeak, {}, {}, {}, {}, mResonator.GetMemories()};
  std::memcpy(m.filterPos, mFilter.pos, sizeof(mFilter.pos));
  std::memcpy(m.filterVel, mFilter.vel, sizeof(mFilter.vel));
  std::memcpy(m.boxcarSums, mFilter.boxcarSums, sizeof(mFilter.boxcarSums));
  std::memcpy(m.boxcarLengths, mFilter.boxcarLengths, sizeof(mFilter.boxcarLengths));
  return m;
}

bool PostSumChain::IsAtRest() const
{
  if (mGlideCounter < mGlideLength || mFilterSwitch < 1.0) return false;
  if (static_cast<int64_t>(mState.mParamChangeCount.load(std::memory_order_relaxed)) != mSeenParamChangeCount)
    return false;
  if (ResonatorRuns() && !mResonator.IsQuiet()) return false;
  if (mState.mSpeedType != kSpeedTypeFav) return true;
  const int poles = std::clamp(mState.mMasterPoles.Get(), 0, kMaxPoles);
  // A ring whose slots all hold the same value looks alike from any write position.
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < poles; ++k)
      for (const float& x : mFilter.boxcarLines[c][k])
        if (std::memcmp(&x, &mFilter.boxcarLines[c][k][0], sizeof(float)) != 0) return false;
  return true;
}

void PostSumChain::RestBlock(int nOutputs, int nFrames, int steps)
{
  // The buffers still hold what the last block wrote, which is what this one would write.
  mSumLen = mCompLen = mResoLen = std::clamp(nFrames, 0, mCapacity);
  if (mState.mSpeedType == kSpeedTypeFav && mState.mMasterPoles > 0)
    for (int c = 0; c < std::min(nOutputs, 2); ++c)
      mFilter.boxcarWrite[c] =
          static_cast<int32_t>((mFilter.boxcarWrite[c] + static_cast<int64_t>(steps)) & (kBoxcarLength - 1));
  if (ResonatorRuns()) mResonator.AdvanceQuiet(steps);
}

void PostSumChain::Process(double** outputs, int nOutputs, int nFrames, const double* speedEnv, double coef)
{
  if (!outputs || nOutputs <= 0 || nFrames < 0) return;
  if (nFrames > mCapacity)
  {
    // Growing here would move buffers the snapshot already points at: refuse the block instead.
    ++mRefusedBlocks;
    for (int ch = 0; ch < nOutputs; ++ch)
      if (outputs[ch]) std::fill(outputs[ch], outputs[ch] + nFrames, 0.0);
    mSumLen = mCompLen = mResoLen = 0;
    return;
  }

  double targets[kNumGlides];
  ReadTargets(targets);

  BlockSetup b;
  b.poles = std::clamp(mState.mMasterPoles.Get(), 0, kMaxPoles);
  const int32_t type = mState.mSpeedType;
  b.type = (type >= 0 && type <= 5) ? type : 0;
  b.brake = mState.mBrake;
  b.flip = mState.mMixFlip;
  b.shaping = CurveShapingActive(mState);
  b.monoToAmp = mState.mMonoToAmp;
  b.noteOctaves = (mState.mMonoNote - 60) / 12.0;
  b.modWidth = LoadShared(mState.mStripModRange[kMasterColumn]);
  const Ardelon4MatrixState::ModRoute master = LoadShared(mState.mModRoute[Ardelon4MatrixState::kDestMasterLevel]);
  b.modulateMaster = master.mask != 0 || master.law != 0;
  // The velocity and key hold through a block; the controllers and every law but the plain one may move.
  b.masterHeld = (master.mask & kControllerSourceBits) == 0 && master.law == kModLawPlain;
  b.resoFbDyn = mState.mResoFbDyn;
  b.compThresh = mState.mCompThresh;

  b.resoActive = ResonatorRuns();
  mResoLen = nFrames;

  // The compressor's times are made for the rate the coefficient was made for.
  CompCoefs& cc = mCompCoefs;
  const double compTime = mState.mCompTime;
  if (std::bit_cast<uint64_t>(coef) != cc.coef || std::bit_cast<uint64_t>(compTime) != cc.time ||
      std::bit_cast<uint64_t>(mSampleRate) != cc.rate)
  {
    cc.coef = std::bit_cast<uint64_t>(coef);
    cc.time = std::bit_cast<uint64_t>(compTime);
    cc.rate = std::bit_cast<uint64_t>(mSampleRate);
    const double rate = (coef > 0.0 && coef < 1.0) ? -1.0 / (0.01 * std::log(1.0 - coef)) : mSampleRate;
    const double ct = std::max(compTime, 0.01);
    const double ta = 0.001 * 50.0 * ct * rate;
    const double tb = 0.001 * 25.0 * ct * rate;
    cc.a = (rate > 0.0 && ta > 0.0) ? 1.0 - std::exp(-1.0 / ta) : 1.0;
    cc.b = (rate > 0.0 && tb > 0.0) ? 1.0 - std::exp(-1.0 / tb) : 1.0;
  }
  b.a = cc.a;
  b.b = cc.b;

  const int64_t changes = static_cast<int64_t>(mState.mParamChangeCount.load(std::memory_order_relaxed));
  if (changes != mSeenParamChangeCount)
  {
    mSeenParamChangeCount = changes;
    mGlideCounter = 0;
  }
  b.needsComp = engine_mod::NeedsCompressorSidechain(mState);

  TrackFilterSwitch(b);
  double p[kMaxPoles];
  SpeedPoleSpread(b.poles, mGlide[kGlidePoleSpread], p);

  if (nFrames == 0)
  {
    mSumLen = mCompLen = 0;
    return;
  }

  BlockIo io;
  io.outputs = outputs;
  io.nOutputs = nOutputs;
  io.speedEnv = speedEnv;
  io.sumL = static_cast<double*>(mSumBufL.Get());
  io.sumR = static_cast<double*>(mSumBufR.Get());
  io.detBuf = static_cast<double*>(mDetectorBuf.Get());
  io.gainBuf = static_cast<double*>(mCompGainBuf.Get());
  io.resoBuf = static_cast<double*>(mResoLevelBuf.Get());

  // The resonator and a master level modulated sample by sample resolve values of their own at every sample, and a
  // glide moves the block values: those samples take every stage in turn, the rest the steady passes.
  Peaks peaks;
  int steadyFrom = 0;
  if (mReferenceLoop || (b.modulateMaster && !b.masterHeld) || b.resoActive || mFilterSwitch < 1.0)
    steadyFrom = nFrames;
  else if (mGlideCounter < mGlideLength)
    steadyFrom = std::min(nFrames, mGlideLength - mGlideCounter);
  if (steadyFrom > 0) SampleLoop(b, io, 0, steadyFrom, targets, coef, p, peaks);
  if (steadyFrom < nFrames) SteadyLoop(b, io, steadyFrom, nFrames, p, peaks);
  const double clipMax = peaks.clip;
  const double detMax = peaks.detector;
  const double reductionMax = peaks.reduction;

  if (b.type == kSpeedTypeFav) SettleEmptyBoxcars(b.poles, nOutputs);

  mSumLen = mCompLen = nFrames;
  RaiseMeter(mClipMeter, static_cast<float>(clipMax));
  RaiseMeter(mCompMeters[0], static_cast<float>(detMax));
  RaiseMeter(mCompMeters[1], static_cast<float>(reductionMax));
}

void PostSumChain::SampleLoop(const BlockSetup& b, const BlockIo& io, int i0, int i1,
                              const double (&targets)[kNumGlides], double coef, double (&p)[kMaxPoles], Peaks& peaks)
{
  double** outputs = io.outputs;
  const int nOutputs = io.nOutputs;
  const double* speedEnv = io.speedEnv;
  double* sumL = io.sumL;
  double* sumR = io.sumR;
  double* detBuf = io.detBuf;
  double* gainBuf = io.gainBuf;
  double* resoBuf = io.resoBuf;
  double* out0 = outputs[0];
  double* out1 = nOutputs > 1 ? outputs[1] : nullptr;
  double& clipMax = peaks.clip;
  double& detMax = peaks.detector;
  double& reductionMax = peaks.reduction;
  // The choice a switch leaves behind, which filters under the new one until the hand-over ends.
  BlockSetup left = b;
  left.poles = mFilterLeft.poles;
  left.type = mFilterLeft.type;
  left.brake = mFilterLeft.brake;
  left.flip = mFilterLeft.flip;

  for (int i = i0; i < i1; ++i)
  {
    sumL[i] = VoiceSumSource(out0[i]);
    sumR[i] = out1 ? VoiceSumSource(out1[i]) : 0.0;

    if (mGlideCounter < mGlideLength)
    {
      for (int g = 0; g < kNumGlides; ++g) mGlide[g] += (targets[g] - mGlide[g]) * coef;
      if (++mGlideCounter >= mGlideLength)
        for (int g = 0; g < kNumGlides; ++g) mGlide[g] = targets[g];
      SpeedPoleSpread(b.poles, mGlide[kGlidePoleSpread], p);
    }

    const double e = speedEnv ? speedEnv[i] : 0.0;

    double g = mGlide[kGlideSpeedCoef];
    const double keyDb = mGlide[kGlideKeyFollow] * b.noteOctaves;
    if (keyDb != 0.0) g *= mKeyGain.At(keyDb);
    const double followDb = 24.0 * (mGlide[kGlideFollowOwn] + mGlide[kGlideFollowSpeed]) * e;
    if (followDb != 0.0) g *= mFollowGain.At(followDb);
    const double G = std::min(g, 1.0);
    double coefs[kMaxPoles];
    for (int k = 0; k < kMaxPoles; ++k) coefs[k] = std::clamp(p[k] * G, 0.0, 1.0);
    const bool handing = mFilterSwitch < 1.0;
    double pLeft[kMaxPoles], coefsLeft[kMaxPoles];
    if (handing)
    {
      SpeedPoleSpread(left.poles, mGlide[kGlidePoleSpread], pLeft);
      for (int k = 0; k < kMaxPoles; ++k) coefsLeft[k] = std::clamp(pLeft[k] * G, 0.0, 1.0);
    }

    const double v = b.modulateMaster ? ModulatedMaster(b, mGlide[kGlideMaster], i, e) : mGlide[kGlideMaster];

    const double amp = std::max(0.0, 1.0 + (e - 1.0) * b.monoToAmp);

    double resoL = 0.0;
    double resoR = 0.0;
    if (b.resoActive)
    {
      const double fbMod =
          b.resoFbDyn != 0.0 ? ResolveGlobalMod(Ardelon4MatrixState::kDestResoFeedback, i, e) * b.resoFbDyn : 0.0;
      mResonator.ProcessSample(out0[i] * 0.5, out1 ? out1[i] * 0.5 : 0.0, amp, e, fbMod, resoL, resoR);
      resoBuf[i] = mResonator.GetLevel();
    }
    else
      resoBuf[i] = 0.0;

    const double T = mGlide[kGlideSoftClip];
    for (int ch = 0; ch < nOutputs; ++ch)
    {
      double* out = outputs[ch];
      const double x = out[i] * amp * 0.5 + (ch == 0 ? resoL : resoR);
      double y = x;
      if (b.poles > 0)
      {
        const double w = MasterFilter(mFilter, ch, x, G, p, coefs, b);
        y = SpeedSoftLimit(SpeedWetDry(x, w, mGlide[kGlideSpeedMix], b.flip));
      }
      if (handing)
      {
        double was = x;
        if (left.poles > 0)
        {
          const double w = MasterFilter(mFilterLeftMemory, ch, x, G, pLeft, coefsLeft, left);
          was = SpeedSoftLimit(SpeedWetDry(x, w, mGlide[kGlideSpeedMix], left.flip));
        }
        y = was + mFilterSwitch * (y - was);
      }
      y *= v;
      double clipped = y;
      const double ay = std::fabs(y);
      if (T < 0.9999 && ay > T)
      {
        const double c = T + (1.0 - T) * SaturationCurve((ay - T) / (1.0 - T));
        clipped = y < 0.0 ? -c : c;
      }
      out[i] = clipped;
      clipMax = std::max(clipMax, std::fabs(y - clipped));
    }
    if (handing) mFilterSwitch = std::min(1.0, mFilterSwitch + mSwitchStep);

    if (b.needsComp)
    {
      mDetector += (std::sqrt(mPrevPeak) - mDetector) * b.a;
      const double D = mDetector * mDetector;
      const double q = GainTarget(D, b.compThresh);
      mCompGain += (q - mCompGain) * (q < mCompGain ? b.b : b.a);
      detBuf[i] = D;
      gainBuf[i] = mCompGain;
      detMax = std::max(detMax, D);
      reductionMax = std::max(reductionMax, 1.0 - mCompGain);
    }
    else
    {
      mCompGain = 1.0;
      detBuf[i] = 0.0;
      gainBuf[i] = 1.0;
    }
    mPrevPeak = std::max(std::fabs(out0[i]), out1 ? std::fabs(out1[i]) : 0.0);
  }
}

void PostSumChain::SteadyLoop(const BlockSetup& b, const BlockIo& io, int i0, int i1, const double (&p)[kMaxPoles],
                              Peaks& peaks)
{
  double** outputs = io.outputs;
  const int nOutputs = io.nOutputs;
  double* out0 = outputs[0];
  double* out1 = nOutputs > 1 ? outputs[1] : nullptr;

  std::transform(out0 + i0, out0 + i1, io.sumL + i0, VoiceSumSource);
  if (out1)
    std::transform(out1 + i0, out1 + i1, io.sumR + i0, VoiceSumSource);
  else
    std::fill(io.sumR + i0, io.sumR + i1, 0.0);
  std::fill(io.resoBuf + i0, io.resoBuf + i1, 0.0);

  // Held for the samples: the glides rest, so the filter opening moves only with the Speed envelope's follow.
  const double speedCoef = mGlide[kGlideSpeedCoef];
  const double keyDb = mGlide[kGlideKeyFollow] * b.noteOctaves;
  const bool keyed = keyDb != 0.0;
  const double keyGain = keyed ? mKeyGain.At(keyDb) : 1.0;
  const double follow = 24.0 * (mGlide[kGlideFollowOwn] + mGlide[kGlideFollowSpeed]);
  // A master level modulated by a route that holds for the block is worked out at its first sample.
  const double level = b.modulateMaster
                           ? ModulatedMaster(b, mGlide[kGlideMaster], i0, io.speedEnv ? io.speedEnv[i0] : 0.0)
                           : mGlide[kGlideMaster];
  const SampleShape shape{level, mGlide[kGlideSoftClip], mGlide[kGlideSpeedMix], b.flip};
  // The open momentum filter passes its input and only tracks it: where the opening stays fully open through a
  // run of samples, each sample's output depends on its own input alone, and the memories on the last two.
  const bool mayOpen = b.type == kSpeedTypeSpeed && b.poles > 0 && !b.flip && nOutputs <= 2 &&
                       (b.poles == 1 || mGlide[kGlidePoleSpread] == 0.0);
  double clipMax = peaks.clip;

  constexpr int kRun = 64;
  for (int r0 = i0; r0 < i1; r0 += kRun)
  {
    const int m = std::min(kRun, i1 - r0);
    double openings[kRun], amps[kRun];
    bool open = mayOpen;
    for (int j = 0; j < m; ++j)
    {
      const double e = io.speedEnv ? io.speedEnv[r0 + j] : 0.0;
      double g = speedCoef;
      if (keyed) g *= keyGain;
      const double followDb = follow * e;
      if (followDb != 0.0) g *= mFollowGain.At(followDb);
      openings[j] = std::min(g, 1.0);
      open = open && openings[j] == 1.0;
      amps[j] = std::max(0.0, 1.0 + (e - 1.0) * b.monoToAmp);
    }

    if (open)
    {
      for (int ch = 0; ch < nOutputs; ++ch)
      {
        double* out = outputs[ch] + r0;
        double* pos = mFilter.pos[ch];
        double* vel = mFilter.vel[ch];
        if (m > 1) SpeedFollowTrack(out[m - 2] * amps[m - 2] * 0.5 + 0.0, pos, vel, b.poles);
        SpeedFollowTrack(out[m - 1] * amps[m - 1] * 0.5 + 0.0, pos, vel, b.poles);
        OpenSamples(out, amps, m, shape, clipMax);
      }
    }
    else
      for (int j = 0; j < m; ++j)
      {
        const int i = r0 + j;
        const double G = openings[j];
        double coefs[kMaxPoles];
        if (b.poles > 0)
          for (int k = 0; k < kMaxPoles; ++k) coefs[k] = std::clamp(p[k] * G, 0.0, 1.0);
        for (int ch = 0; ch < nOutputs; ++ch)
        {
          double* out = outputs[ch];
          const double x = out[i] * amps[j] * 0.5 + 0.0; // the silent resonator's part, which turns -0 into +0
          double y = x;
          if (b.poles > 0)
          {
            const double w = MasterFilter(mFilter, ch, x, G, p, coefs, b);
            y = SpeedSoftLimit(SpeedWetDry(x, w, shape.mix, b.flip));
          }
          out[i] = shape.Clip(y * shape.level, clipMax);
        }
      }
  }
  peaks.clip = clipMax;

  // The sidechain reads the finished outputs.
  if (b.needsComp)
  {
    double detector = mDetector;
    double compGain = mCompGain;
    double prevPeak = mPrevPeak;
    double detMax = peaks.detector;
    double reductionMax = peaks.reduction;
    for (int i = i0; i < i1; ++i)
    {
      detector += (std::sqrt(prevPeak) - detector) * b.a;
      const double D = detector * detector;
      const double q = GainTarget(D, b.compThresh);
      compGain += (q - compGain) * (q < compGain ? b.b : b.a);
      io.detBuf[i] = D;
      io.gainBuf[i] = compGain;
      detMax = std::max(detMax, D);
      reductionMax = std::max(reductionMax, 1.0 - compGain);
      prevPeak = std::max(std::fabs(out0[i]), out1 ? std::fabs(out1[i]) : 0.0);
    }
    mDetector = detector;
    mCompGain = compGain;
    mPrevPeak = prevPeak;
    peaks.detector = detMax;
    peaks.reduction = reductionMax;
  }
  else
  {
    // Without the sidechain only the last sample's peak carries on.
    mCompGain = 1.0;
    std::fill(io.detBuf + i0, io.detBuf + i1, 0.0);
    std::fill(io.gainBuf + i0, io.gainBuf + i1, 1.0);
    mPrevPeak = std::max(std::fabs(out0[i1 - 1]), out1 ? std::fabs(out1[i1 - 1]) : 0.0);
  }
}

void PostSumChain::TrackFilterSwitch(const BlockSetup& b)
{
  const FilterChoice now{b.poles, b.type, b.brake, b.flip};
  if (mFilterHeldSet && now == mFilterHeld) return;
  // Without poles either side, both pass the input: nothing to hand over.
  if (mFilterHeldSet && (mFilterHeld.poles > 0 || now.poles > 0))
  {
    // The choice heard most is left behind: the last block's on a copy of the memories (the moving-average rings
    // only where it reads them), or, early in a hand-over still running, the one that hand-over leaves. Either way
    // the sound moves by at most half the difference between the two.
    if (mFilterSwitch >= 0.5)
    {
      std::memcpy(mFilterLeftMemory.pos, mFilter.pos, sizeof(mFilter.pos));
      std::memcpy(mFilterLeftMemory.vel, mFilter.vel, sizeof(mFilter.vel));
      if (mFilterHeld.type == kSpeedTypeFav) mFilterLeftMemory = mFilter;
      mFilterLeft = mFilterHeld;
    }
    mFilterSwitch = 0.0;
  }
  mFilterHeld = now;
  mFilterHeldSet = true;
}

double PostSumChain::ModulatedMaster(const BlockSetup& b, double v, int i, double e) const
{
  double m = ResolveGlobalMod(Ardelon4MatrixState::kDestMasterLevel, i, e);
  if (b.modWidth < 0.0) m = 1.0 - m;
  const double hw = std::max(std::fabs(b.modWidth) / 100.0, 0.0) / 2.0;
  const double lo = std::max(std::fabs(v) - hw, 0.0);
  const double hi = std::min(std::fabs(v) + hw, 1.0);
  const double mag = lo + (hi - lo) * m;
  return v < 0.0 ? -mag : mag;
}

double PostSumChain::MasterFilter(FilterMemory& m, int ch, double x, double G, const double (&p)[kMaxPoles],
                                  const double (&coef)[kMaxPoles], const BlockSetup& b)
{
  const int c = ch == 0 ? 0 : 1;
  const int n = b.poles;
  const double reso = mGlide[kGlideSpeedReso];
  double* P = m.pos[c];
  double* V = m.vel[c];

  if (b.type == kSpeedTypeSpeed)
  {
    if (G == 1.0 && !b.flip && (n == 1 || mGlide[kGlidePoleSpread] == 0.0))
    {
      // Fully open: every pole follows its input exactly.
      SpeedFollowTrack(x, P, V, n);
      return x;
    }
    const SpeedCurve curve = b.shaping ? SpeedCurve{mState.mCurveA, mState.mCurveB} : SpeedCurve{};
    return SpeedFollowChain(x, P, V, coef, n, mFollowResonance.At(reso), b.brake, curve);
  }

  const double xs = b.shaping ? CurveShapeA(mState, x) : x;
  double result = 0.0;
  switch (b.type)
  {
  case kSpeedTypeEco:
    result = SpeedEcoChain(xs, P, coef, n, reso, b.brake);
    break;
  case kSpeedTypeSvf: // band memory in V, low memory in P
    result = SpeedSvfChain(xs, V, P, p, SpeedSvfGain(G), SpeedSvfDamping(reso), n, b.brake);
    break;
  case kSpeedTypeMoo:
  case kSpeedType303:
    result = SpeedLadder(xs, P, coef, n, reso, (b.type == kSpeedTypeMoo) == b.brake);
    break;
  default: // Fav
    result = FilterFav(m, c, xs, G, p, b);
    break;
  }
  return b.shaping ? CurveShapeB(mState, result) : result;
}

void PostSumChain::SettleEmptyBoxcars(int poles, int nOutputs)
{
  for (int c = 0; c < std::min(nOutputs, 2); ++c)
  {
    const int32_t newest = (mFilter.boxcarWrite[c] - 1) & (kBoxcarLength - 1);
    for (int k = 0; k < poles; ++k)
    {
      if (mFilter.boxcarSums[c][k] == 0.0) continue;
      // From the newest sample back, so that a ring still in use shows it at once.
      const float* ring = mFilter.boxcarLines[c][k];
      bool empty = true;
      for (int32_t j = 0; j < kBoxcarLength && empty; ++j) empty = ring[(newest - j) & (kBoxcarLength - 1)] == 0.0f;
      if (empty) mFilter.boxcarSums[c][k] = 0.0;
    }
  }
}

double PostSumChain::FilterFav(FilterMemory& m, int c, double xs, double G, const double (&p)[kMaxPoles],
                               const BlockSetup& b)
{
  const int n = b.poles;
  const int32_t pos = m.boxcarWrite[c];
  const double base = SpeedFavBaseLength(G);
  double in = xs;
  double lastIn = xs;
  for (int k = 0; k < n; ++k)
  {
    const int32_t before = m.boxcarLengths[c][k];
    const int32_t now = SpeedFavNextLength(before, base, p[k]);
    lastIn = in;
    in = SpeedFavPole(m.boxcarLines[c][k], m.boxcarSums[c][k], before, now, pos, in);
    m.boxcarLengths[c][k] = now;
  }
  m.boxcarWrite[c] = (pos + 1) & (kBoxcarLength - 1);
  return SpeedFavOutput(xs, lastIn, in, n, mGlide[kGlideSpeedReso], b.brake);
}
