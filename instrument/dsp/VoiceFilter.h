// VoiceFilter: the "Speed" filter, wet/dry mix and soft limit of each of a voice's six oscillators.
#pragma once

#include "instrument/dsp/SpeedFilterCore.h"

#include <cstdint>
#include <memory>

// Each oscillator's stereo signal passes, after its level stage, through a chain of 1..4 poles of one of the
// six types, driven by one normalised coefficient W (0..1, 1 = open), then a wet/dry mix and a soft limit;
// the amplitude-matrix row follows. W is built per sample from the voice's Speed amount, key follow, the
// previous block's voice sum and the envelopes (VoiceFilterBase, VoiceFilterOpening).
//
// While the type is "Speed", W is 1, Mix Flip is off and the poles are not spread (or there is one), the
// filter is bypassed and its memories follow the input, so it engages without a step when W drops.
//
// Memories persist across samples and notes; the voice clears them on a fresh start, at the end of a
// retrigger fade and on a hard reset. The moving-average rings (192 KB, read only by that type) live in a
// block of their own, allocated with the filter, so that the rest of the filter and of the voice that holds it
// stay small and close together. Audio thread only, apart from construction.
class VoiceFilter
{
public:
  static constexpr int kNumOscs = 6;

  // Settings of one sample, the same for every oscillator of the voice.
  struct Settings
  {
    int type = kSpeedTypeSpeed; // ESpeedType; other values act as "Speed"
    bool brake = false;
    bool mixFlip = false;
    double reso = 0.0; // smoothed resonance 0..1
    double mix = 1.0;  // smoothed wet/dry 0..1
    SpeedCurve curve;  // set only while the curve power is in force
  };

  VoiceFilter() : mBoxcar(std::make_unique<BoxcarLines>()), mBoxcarStart(NextBoxcarStart()) { Clear(); }
  VoiceFilter(const VoiceFilter&) = delete;
  VoiceFilter& operator=(const VoiceFilter&) = delete;

  void Clear();
  // Clears oscillator q's memories. Its rings keep their contents: a window restarts at one sample and
  // only ever reads what was written since.
  void ClearOsc(int q);

  // Filters oscillator q's pair in place. poles 1..4 (0 leaves the pair alone), W the opening, gain the
  // pole-spread factors for that pole count, spread whether the spread is not 0.
  void Process(int q, int poles, double W, const double (&gain)[kSpeedMaxPoles], bool spread, const Settings& s,
               double& left, double& right);

  // Whether Process would bypass: the open "Speed" type without Mix Flip and with unspread poles.
  static bool Bypassed(int poles, double W, bool spread, const Settings& s)
  {
    const bool speed = !(s.type > kSpeedTypeSpeed && s.type < kNumSpeedTypes);
    return speed && !(W < 1.0) && !s.mixFlip && (poles == 1 || !spread);
  }
  // The bypass itself for oscillator q (0..5) and 1..4 poles: the memories follow the pair, which is soft-limited.
  void Bypass(int q, int poles, double& left, double& right)
  {
    Follow(q, poles, left, right);
    left = SpeedSoftLimit(left);
    right = SpeedSoftLimit(right);
  }
  // The bypass's memories alone: each pole of oscillator q takes the pair as its position, and the step from
  // its last position as its velocity.
  void Follow(int q, int poles, double left, double right)
  {
    SpeedFollowTrack(left, mFilterPos[0][q], mFilterVel[0][q], poles);
    SpeedFollowTrack(right, mFilterPos[1][q], mFilterVel[1][q], poles);
  }

  // The pole memories of channel ch (0 left, 1 right) and oscillator q: positions (a ladder's four stages, a
  // state-variable stage's band memory) and velocities (its low memory).
  double* Memories(int ch, int q) { return mFilterPos[ch][q]; }
  double* Velocities(int ch, int q) { return mFilterVel[ch][q]; }
  // The moving averages of oscillator q: channel ch's ring of pole j, its running sums by pole, the window
  // lengths by pole (both channels) and the write position (every pole and channel).
  float* BoxcarRing(int ch, int q, int j) { return mBoxcar->line[ch][q][j]; }
  double* BoxcarSums(int ch, int q) { return mBoxcarSums[ch][q]; }
  int32_t* BoxcarLengths(int q) { return mBoxcarLengths[q]; }
  int32_t& BoxcarWrite(int q) { return mBoxcarWrite[q]; }

  // The rate the voice runs at, for the followers' resonance (96 kHz until set).
  void SetRate(double rate) { mFollowResonance.SetRate(rate); }
  // What the followers take for a resonance of reso at that rate (SpeedFollowResonance).
  double FollowResonance(double reso) const { return mFollowResonance.At(reso); }

private:
  // Both channels of a filter without a power curve, of any type but the moving averages, side by side.
  void FilterStereo(int q, int n, double W, const double* coef, const double* gain, const Settings& s, double left,
                    double right, double& wetL, double& wetR);
  double FilterChannel(int ch, int q, int n, double W, const double* coef, const double* gain, const int32_t* lengths,
                       const Settings& s, double x);

  // Channel first, then oscillator, then pole.
  double mFilterPos[2][kNumOscs][kSpeedMaxPoles];
  double mFilterVel[2][kNumOscs][kSpeedMaxPoles];
  // The moving-average rings by channel, oscillator and pole, a cache line apart: rings of a whole page each
  // would put the same position of every ring in one cache set, and the lanes read and write them side by side.
  static constexpr int kRingGap = 16;
  struct BoxcarLines
  {
    float line[2][kNumOscs][kSpeedMaxPoles][kSpeedBoxcarLength + kRingGap];
  };
  std::unique_ptr<BoxcarLines> mBoxcar;
  // Where this filter's rings start writing after a clear, some cache lines on from the filter made before, so
  // that voices started together do not write their rings at the same place either. Nothing is read from a
  // ring before it is written after a clear (every window starts at 0), so the start changes no sample.
  static int32_t NextBoxcarStart();
  const int32_t mBoxcarStart;
  double mBoxcarSums[2][kNumOscs][kSpeedMaxPoles];
  int32_t mBoxcarLengths[kNumOscs][kSpeedMaxPoles]; // shared by both channels
  int32_t mBoxcarWrite[kNumOscs];                   // shared by the poles and channels of an oscillator
  SpeedFollowResonance mFollowResonance;
};

// The part of W common to the voice's oscillators, per sample. amount is the Speed amount (the smoothed
// coefficient times its velocity or modulation gain), keyFollowDb the key follow in dB (smoothed dB per
// octave times octaves above note 60), srcMaster the smoothed source master -1..1 and sumL, sumR the previous
// block's voice sum at this sample. A voice with no filtering oscillator passes srcMaster 0.
double VoiceFilterBase(double amount, double keyFollowDb, double srcMaster, double sumL, double sumR);

// The two parts of VoiceFilterBase, for a voice that keeps the key follow's gain while its inputs hold: the gain
// for keyFollowDb, and the base from that gain.
inline double VoiceKeyFollowGain(double keyFollowDb)
{
  return (keyFollowDb != 0.0) ? std::pow(10.0, keyFollowDb / 20.0) : 1.0;
}

inline double VoiceFilterBaseWithGain(double amount, double keyFollowGain, double srcMaster, double sumL, double sumR)
{
  double srcGain = 1.0;
  if (srcMaster != 0.0)
  {
    const double m = std::min(1.0, (std::fabs(sumL) + std::fabs(sumR)) / 2.0);
    srcGain = (srcMaster > 0.0) ? 1.0 - srcMaster * (1.0 - m) : 1.0 + srcMaster * m;
  }
  return std::clamp(amount, 0.0, 1.0) * keyFollowGain * srcGain;
}

// An oscillator's W from the base and its level offset in dB (its envelope times Follow Own times 24, plus
// the Speed envelope times Follow Speed times 24).
inline double VoiceFilterOpening(double base, double levelDb)
{
  const double c = (levelDb != 0.0) ? base * std::pow(10.0, levelDb / 20.0) : base;
  return std::min(1.0, c);
}

// The same for a caller that keeps the offset's gain while the offset holds (an envelope in sustain): gain is
// 10^(levelDb / 20), as VoiceLevelGain gives it.
inline double VoiceLevelGain(double levelDb)
{
  return std::pow(10.0, levelDb / 20.0);
}

inline double VoiceFilterOpeningWithGain(double base, double levelDb, double gain)
{
  const double c = (levelDb != 0.0) ? base * gain : base;
  return std::min(1.0, c);
}
