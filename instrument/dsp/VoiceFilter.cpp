// VoiceFilter: path choice per oscillator and the per-channel dispatch to the shared pole kernels.
#include "instrument/dsp/VoiceFilter.h"

#include "instrument/dsp/SpeedFilterStereo.h"

#include <atomic>
#include <cstring>

// Filters one oscillator's stereo sample at a time through its pole chain, mixes it with the dry
// input and soft-limits it. Process either bypasses, letting the memories follow the input, or
// derives the pole coefficients and runs both channels together in FilterStereo or one after the
// other in FilterChannel. Pole memories are kept by channel and oscillator, but the moving-average
// lengths and write position serve both channels, so they move on only after both have been
// filtered.
int32_t VoiceFilter::NextBoxcarStart()
{
  // Seven cache lines on from the last filter's: eight filters in a row start on lines of their own.
  static std::atomic<int32_t> made{0};
  // Each filter starts 112 floats on (7 * 16): 0, 112, 224 and so on. The mask wraps this
  // correctly only for a power-of-two ring length.
  return (made.fetch_add(1, std::memory_order_relaxed) * 7 * kRingGap) & (kSpeedBoxcarLength - 1);
}

// The rings keep their contents, as in ClearOsc: with every window length at 0 nothing is read from them
// before it is written again.
void VoiceFilter::Clear()
{
  std::memset(mFilterPos, 0, sizeof(mFilterPos));
  std::memset(mFilterVel, 0, sizeof(mFilterVel));
  std::memset(mBoxcarSums, 0, sizeof(mBoxcarSums));
  std::memset(mBoxcarLengths, 0, sizeof(mBoxcarLengths));
  for (int32_t& w : mBoxcarWrite) w = mBoxcarStart;
}

// Resets one oscillator while the others keep their memories; an index out of range is ignored.
void VoiceFilter::ClearOsc(int q)
{
  if (q < 0 || q >= kNumOscs) return;
  for (int ch = 0; ch < 2; ++ch)
    for (int j = 0; j < kSpeedMaxPoles; ++j)
    {
      mFilterPos[ch][q][j] = 0.0;
      mFilterVel[ch][q][j] = 0.0;
      mBoxcarSums[ch][q][j] = 0.0;
    }
  for (int32_t& l : mBoxcarLengths[q]) l = 0;
  mBoxcarWrite[q] = mBoxcarStart;
}

void VoiceFilter::Process(int q, int poles, double W, const double (&gain)[kSpeedMaxPoles], bool spread,
                          const Settings& s, double& left, double& right)
{
  // Without poles the pair stays untouched, not even soft-limited.
  if (q < 0 || q >= kNumOscs || poles < 1) return;
  const int n = std::min(poles, kSpeedMaxPoles);
  const int type = (s.type > kSpeedTypeSpeed && s.type < kNumSpeedTypes) ? s.type : kSpeedTypeSpeed;

  if (Bypassed(n, W, spread, s))
  {
    Bypass(q, n, left, right);
    return;
  }

  double coef[kSpeedMaxPoles];
  // All entries are filled, not just n, because the ladder runs four stages whatever the pole
  // count. A gain of 2 at W 0.7 gives 1.4, held at 1, where a pole lands on its input.
  for (int j = 0; j < kSpeedMaxPoles; ++j) coef[j] = std::clamp(gain[j] * W, 0.0, 1.0);

  // The moving-average windows move once per sample for both channels.
  int32_t lengths[kSpeedMaxPoles] = {};
  if (type == kSpeedTypeFav)
  {
    const double base = SpeedFavBaseLength(W);
    // The new lengths stay local, since each channel's poles still need the previous ones.
    for (int j = 0; j < n; ++j) lengths[j] = SpeedFavNextLength(mBoxcarLengths[q][j], base, gain[j]);
  }

  double wetL, wetR;
  if (type != kSpeedTypeFav && !s.curve.On())
    FilterStereo(q, n, W, coef, gain, s, left, right, wetL, wetR);
  else
  {
    wetL = FilterChannel(0, q, n, W, coef, gain, lengths, s, left);
    wetR = FilterChannel(1, q, n, W, coef, gain, lengths, s, right);
  }

  if (type == kSpeedTypeFav)
  {
    for (int j = 0; j < n; ++j) mBoxcarLengths[q][j] = lengths[j];
    mBoxcarWrite[q] = (mBoxcarWrite[q] + 1) & (kSpeedBoxcarLength - 1);
  }

  // left and right still hold the dry input here, as both filter paths take them by value.
  left = SpeedSoftLimit(SpeedWetDry(left, wetL, s.mix, s.mixFlip));
  right = SpeedSoftLimit(SpeedWetDry(right, wetR, s.mix, s.mixFlip));
}

void VoiceFilter::FilterStereo(int q, int n, double W, const double* coef, const double* gain, const Settings& s,
                               double left, double right, double& wetL, double& wetR)
{
  using namespace speedstereo;
  double* posL = mFilterPos[0][q];
  double* posR = mFilterPos[1][q];
  double* velL = mFilterVel[0][q];
  double* velR = mFilterVel[1][q];
  const Pair x = _mm_setr_pd(left, right);
  Pair y;
  switch (s.type)
  {
  case kSpeedTypeEco:
    y = EcoChain(x, posL, posR, coef, n, s.reso, s.brake);
    break;
  case kSpeedTypeSvf:
    y = SvfChain(x, posL, posR, velL, velR, gain, SpeedSvfGain(W), SpeedSvfDamping(s.reso), n, s.brake);
    break;
  case kSpeedTypeMoo:
  case kSpeedType303:
    // Saturation is on for kSpeedTypeMoo with the brake and for kSpeedType303 without it.
    y = Ladder(x, posL, posR, coef, n, s.reso, (s.type == kSpeedTypeMoo) == s.brake);
    break;
  default: // the followers, and any type out of range
    y = FollowChain(x, posL, posR, velL, velR, coef, n, FollowResonance(s.reso), s.brake);
    break;
  }
  wetL = _mm_cvtsd_f64(y);
  wetR = _mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
}

double VoiceFilter::FilterChannel(int ch, int q, int n, double W, const double* coef, const double* gain,
                                  const int32_t* lengths, const Settings& s, double x)
{
  double* pos = mFilterPos[ch][q];
  double* vel = mFilterVel[ch][q];
  const int type = (s.type > kSpeedTypeSpeed && s.type < kNumSpeedTypes) ? s.type : kSpeedTypeSpeed;
  // This chain takes the curve itself, so it returns before the shaping around the other types.
  if (type == kSpeedTypeSpeed) return SpeedFollowChain(x, pos, vel, coef, n, FollowResonance(s.reso), s.brake, s.curve);

  const double xs = s.curve.On() ? s.curve.ShapeIn(x) : x;
  double y = xs;
  switch (type)
  {
  case kSpeedTypeEco:
    y = SpeedEcoChain(xs, pos, coef, n, s.reso, s.brake);
    break;
  case kSpeedTypeSvf:
    y = SpeedSvfChain(xs, pos, vel, gain, SpeedSvfGain(W), SpeedSvfDamping(s.reso), n, s.brake);
    break;
  case kSpeedTypeMoo:
  case kSpeedType303:
    y = SpeedLadder(xs, pos, coef, n, s.reso, (type == kSpeedTypeMoo) == s.brake);
    break;
  default: // kSpeedTypeFav
  {
    const int32_t w = mBoxcarWrite[q];
    double in = xs;
    // Every pole uses the same write position; in ends as the last pole's input, which is xs for a
    // single pole.
    for (int j = 0; j < n; ++j)
    {
      in = y;
      y = SpeedFavPole(mBoxcar->line[ch][q][j], mBoxcarSums[ch][q][j], mBoxcarLengths[q][j], lengths[j], w, y);
    }
    y = SpeedFavOutput(xs, in, y, n, s.reso, s.brake);
    break;
  }
  }
  return s.curve.On() ? s.curve.ShapeOut(y) : y;
}

// With amount 0.5, no key follow and both sums 0.25, srcMaster 1 gives 0.125 and -1 gives 0.375.
// Key follow can lift the result above 1; VoiceFilterOpening caps it.
double VoiceFilterBase(double amount, double keyFollowDb, double srcMaster, double sumL, double sumR)
{
  return VoiceFilterBaseWithGain(amount, VoiceKeyFollowGain(keyFollowDb), srcMaster, sumL, sumR);
}
