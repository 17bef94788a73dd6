// The resonator's line sizing, tap management and per-sample loop.
#include "instrument/dsp/Resonator.h"

#include "instrument/dsp/Saturation.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

namespace
{
// Tap sums above 0.01 bend into the saturation curve, so the loop stays bounded with feedback up to 2.
double ClipTapSum(double s)
{
  const double a = std::fabs(s);
  if (a <= 0.01) return s;
  const double c = 0.01 + 0.99 * SaturationCurve((a - 0.01) / 0.99);
  return s < 0.0 ? -c : c;
}

// Phase (radians) and gain of the loop's filters at z = radius e^jw. Each tone low-pass y += (x - y) a answers
// a / (1 - (1 - a) z^-1); the DC blocker, x less its low-pass with coefficient c, answers
// (1 - c) (1 - z^-1) / (1 - (1 - c) z^-1). The phases are summed factor by factor, so they are not wrapped.
double LoopFilterPhase(double toneCoef, double dcCoef, double radius, double w, double& gain)
{
  const std::complex<double> u = std::polar(1.0 / radius, -w); // z^-1
  const std::complex<double> tone = toneCoef / (1.0 - (1.0 - toneCoef) * u);
  const std::complex<double> dc = (1.0 - dcCoef) * (1.0 - u) / (1.0 - (1.0 - dcCoef) * u);
  gain = std::norm(tone) * std::abs(dc);
  return 2.0 * std::arg(tone) + std::arg(dc);
}
} // namespace

double Resonator::LoopFilterDelay(double frequency, double period, double tapGain) const
{
  const double w = 2.0 * std::numbers::pi * frequency / mSampleRate;
  if (!(w > 0.0 && w < std::numbers::pi) || !(period > 0.0)) return 0.0;
  // The ring decays (or grows) by the loop gain per trip, so it sounds at the angle of a pole off the unit
  // circle, at radius r per sample, where r^(tap delay + 1) = feedback x tap gain x the filters' gain there.
  // The filters' phase delay is taken at that radius; a few rounds settle it. With little loop gain the ring
  // hardly sounds: below a tenth it counts as a tenth.
  const double feedback = std::clamp(std::fabs(mFeedbackTarget * tapGain), 0.1, 2.0);
  double radius = 1.0;
  double delay = 0.0;
  for (int round = 0; round < 4; ++round)
  {
    double gain = 1.0;
    delay = -LoopFilterPhase(mToneCoef, mDcCoef, radius, w, gain) / w;
    const double trip = std::max(period - delay, 2.0);
    radius = std::pow(std::max(feedback * gain, 1e-9), 1.0 / trip);
  }
  return std::isfinite(delay) ? delay : 0.0;
}

int Resonator::LineLength(double rate)
{
  // Room for a 20 Hz period plus the interpolation neighbours, as a power of two.
  const double needed = std::ceil(rate / 20.0) + 4.0;
  int length = 1;
  while (length < needed && length < (1 << 26)) length <<= 1;
  return length;
}

void Resonator::Reserve(double maxSampleRate)
{
  if (!(maxSampleRate > 0.0 && std::isfinite(maxSampleRate))) return;
  const int bytes = LineLength(maxSampleRate) * static_cast<int>(sizeof(double));
  if (mBufL.GetSize() < bytes) mBufL.Resize(bytes, true);
  if (mBufR.GetSize() < bytes) mBufR.Resize(bytes, true);
}

void Resonator::SetSampleRate(double sampleRate)
{
  mSampleRate = (sampleRate > 0.0 && std::isfinite(sampleRate)) ? sampleRate : 44100.0;
  const double rate = mSampleRate;

  const int length = LineLength(rate);
  const int bytes = length * static_cast<int>(sizeof(double));
  Reserve(rate);
  // Without both lines the resonator stays silent rather than writing past what it has.
  mMask = (mBufL.GetSize() >= bytes && mBufR.GetSize() >= bytes) ? length - 1 : 0;

  mDcCoef = 1.0 - std::exp(-314.1592653589793 / rate);
  mAttackStep = 1.0 / (rate * 0.0015);
  mReleaseStep = 1.0 / (rate * 0.5);
  mFadeOutStep = 1.0 / (rate * 0.02);
  mGlideCoef = 1.0 - std::exp(-1.0 / (0.01 * rate));
  mToneCoef = 1.0 - std::exp(-12566.370614359172 / rate);
  Clear();
}

void Resonator::Clear()
{
  if (void* l = mBufL.Get()) std::memset(l, 0, static_cast<size_t>(mBufL.GetSize()));
  if (void* r = mBufR.Get()) std::memset(r, 0, static_cast<size_t>(mBufR.GetSize()));
  mWritePos = 0;
  mSameRun = GetLineLength();
  mRunL = mRunR = 0.0;
  for (ResonatorTap& tap : mTaps) tap = ResonatorTap{};
  mLevel = 0.0;
  mToneL1 = mToneL2 = mToneR1 = mToneR2 = 0.0;
  mDcL = mDcR = 0.0;
  mLastL = mLastR = 0.0;
  mFeedback = mFeedbackTarget;
  mMix = mMixTarget;
}

bool Resonator::IsQuiet() const
{
  if (mMask <= 0) return true; // without lines it outputs silence and keeps nothing
  if (mSameRun <= mMask) return false;
  for (const ResonatorTap& t : mTaps)
    if (t.IsActive()) return false;
  return true;
}

void Resonator::AdvanceQuiet(int samples)
{
  if (mMask <= 0 || samples <= 0) return;
  mWritePos = static_cast<int32_t>((mWritePos + static_cast<int64_t>(samples)) & mMask);
}

void Resonator::NoteOn(int note, double frequency, double velocity)
{
  if (!(frequency > 0.0) || mMask <= 0) return;
  // One trip round the loop takes the tap's delay, the sample the feedback waits before it is written, and the
  // phase delay of the tone filters and the DC blocker at the ringing frequency; the tap takes what is left
  // of the period, so the loop rings at the note and not beside it.
  const double ring = frequency * mTuneRatio;
  const double period = mSampleRate / ring;
  const double level = (velocity >= 0.0) ? std::min(velocity, 1.0) : 0.0; // NaN reads as 0
  double delay = period - 1.0 - LoopFilterDelay(ring, period, level);
  if (!std::isfinite(delay)) delay = 1.0;
  delay = std::max(std::min(delay, static_cast<double>(mMask - 2)), 1.0);

  ResonatorTap* tap = nullptr;
  for (ResonatorTap& t : mTaps)
    if (!t.IsActive())
    {
      tap = &t;
      break;
    }
  if (!tap)
  {
    tap = &mTaps[0];
    for (ResonatorTap& t : mTaps)
      if (t.mStartCount < tap->mStartCount) tap = &t;
  }

  tap->mNote = note;
  tap->mDelay = delay;
  tap->mTargetGain = level;
  tap->mGainStep = mAttackStep;
  tap->mNoteReleased = false;
  tap->mStartCount = ++mStartCounter;
  // mGain stays: a stolen tap ramps from where it is to the new level.
}

void Resonator::NoteOff(int note)
{
  for (ResonatorTap& t : mTaps)
    if (t.mNote == note && !t.mNoteReleased)
    {
      t.mNoteReleased = true;
      t.mTargetGain = 0.0;
      t.mGainStep = mReleaseStep;
    }
}

void Resonator::ReleaseAll()
{
  for (ResonatorTap& t : mTaps)
    if (t.mNote >= 0) NoteOff(t.mNote);
}

void Resonator::FadeOutAll()
{
  for (ResonatorTap& t : mTaps)
  {
    if (!t.IsActive()) continue;
    t.mNoteReleased = true;
    t.mTargetGain = 0.0;
    t.mGainStep = std::max(t.mGainStep, mFadeOutStep);
  }
}

void Resonator::ProcessSample(double inL, double inR, double inGain, double outGain, double feedbackMod, double& outL,
                              double& outR)
{
  double* lineL = static_cast<double*>(mBufL.Get());
  double* lineR = static_cast<double*>(mBufR.Get());
  if (mMask <= 0 || !lineL || !lineR)
  {
    outL = outR = mLevel = 0.0;
    return;
  }

  mFeedback += (mFeedbackTarget - mFeedback) * mGlideCoef;
  mMix += (mMixTarget - mMix) * mGlideCoef;
  const double f = std::clamp(mFeedback + feedbackMod, -2.0, 2.0);

  const int w = mWritePos;
  lineL[w] = (mLastL * f + inL) * inGain;
  lineR[w] = (mLastR * f + inR) * inGain;
  if (std::memcmp(&lineL[w], &mRunL, sizeof(double)) != 0 || std::memcmp(&lineR[w], &mRunR, sizeof(double)) != 0)
  {
    mRunL = lineL[w];
    mRunR = lineR[w];
    mSameRun = 1;
  }
  else if (mSameRun <= mMask)
    ++mSameRun;

  double sL = 0.0;
  double sR = 0.0;
  for (ResonatorTap& t : mTaps)
  {
    if (!t.IsActive()) continue;
    if (t.mTargetGain > t.mGain)
      t.mGain = std::min(t.mGain + t.mGainStep, t.mTargetGain);
    else if (t.mGain > t.mTargetGain)
      t.mGain = std::max(t.mGain - t.mGainStep, t.mTargetGain);
    if (t.mNoteReleased && t.mGain <= 0.0)
    {
      t.mNote = -1;
      t.mGain = 0.0;
      t.mNoteReleased = false;
      continue;
    }
    const double p = w - t.mDelay;
    const double fl = std::floor(p);
    const int i = static_cast<int>(fl);
    const double frac = p - fl;
    const int a = i & mMask;
    const int b = (i + 1) & mMask;
    sL += t.mGain * (lineL[a] + frac * (lineL[b] - lineL[a]));
    sR += t.mGain * (lineR[a] + frac * (lineR[b] - lineR[a]));
  }
  sL = ClipTapSum(sL);
  sR = ClipTapSum(sR);

  mToneL1 += (sL - mToneL1) * mToneCoef;
  mToneL2 += (mToneL1 - mToneL2) * mToneCoef;
  mToneR1 += (sR - mToneR1) * mToneCoef;
  mToneR2 += (mToneR1 - mToneR2) * mToneCoef;

  mDcL += (mToneL2 - mDcL) * mDcCoef;
  mDcR += (mToneR2 - mDcR) * mDcCoef;
  const double hL = mToneL2 - mDcL;
  const double hR = mToneR2 - mDcR;
  mLastL = hL;
  mLastR = hR;

  mWritePos = (w + 1) & mMask;
  mLevel = (std::fabs(hL * outGain) + std::fabs(hR * outGain)) * 0.5;
  outL = hL * outGain * mMix;
  outR = hR * outGain * mMix;
}
