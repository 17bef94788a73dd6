// Synthetic frame sets and space arrays whose spectrum is known, for the table tests.
#pragma once

#include "instrument/dsp/VoiceTables.h"
#include "instrument/space/SpaceTable.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Frame k holds sin(2 pi 3 p) faded into sin(2 pi 5 p): frame 0 is pure harmonic 3, frame 1023 harmonic 5.
// Written with the builder's guard layout; built once (33 MB).
inline const std::vector<double>& SyntheticFrameSet()
{
  static const std::vector<double> frames = []
  {
    std::vector<double> f(static_cast<size_t>(kFrameSetFrames) * kFrameStride);
    for (int k = 0; k < kFrameSetFrames; ++k)
    {
      double* frame = f.data() + static_cast<size_t>(k) * kFrameStride;
      const double w = k / double(kFrameSetFrames - 1);
      for (int s = -1; s <= kFrameSamples + 1; ++s)
      {
        const double p = double(s) / kFrameSamples;
        frame[s + 1] = (1.0 - w) * std::sin(kTwoPi * 3 * p) + w * std::sin(kTwoPi * 5 * p);
      }
    }
    return f;
  }();
  return frames;
}

// A space array of the given frames: sample(frame, phase 0..1) per sample, with the guard entries.
inline std::vector<double> SyntheticSpaceArray(int frames, const std::function<double(int, double)>& sample)
{
  const int n = frames * kSpaceFrameLength;
  std::vector<double> a(n + 3);
  for (int s = 0; s < n; ++s)
    a[s + 1] = sample(s / kSpaceFrameLength, double(s % kSpaceFrameLength) / kSpaceFrameLength);
  a[0] = a[n];
  a[n + 1] = a[1];
  a[n + 2] = a[2];
  return a;
}

// Frame k of a space array sounding harmonic k + 1 of its period.
inline double RisingHarmonics(int frame, double p)
{
  return std::sin(kTwoPi * (frame + 1) * p);
}

// A space table of the given frames with rising harmonics in all three arrays, finished as a maker finishes it.
inline spacetables::SpaceTable RisingSpaceTable(int frames)
{
  spacetables::SpaceTable t;
  t.frames = frames;
  t.data = SyntheticSpaceArray(frames, RisingHarmonics);
  t.extraB = SyntheticSpaceArray(frames, RisingHarmonics);
  t.extraA = SyntheticSpaceArray(frames, RisingHarmonics);
  spacetables::FinishSpaceTable(t);
  return t;
}

// Amplitude of harmonic h of the samples x[0..n), taken as exactly one cycle.
inline double HarmonicOf(const double* x, int n, int h)
{
  double re = 0.0, im = 0.0;
  for (int i = 0; i < n; ++i)
  {
    re += x[i] * std::cos(kTwoPi * h * i / n);
    im += x[i] * std::sin(kTwoPi * h * i / n);
  }
  return 2.0 * std::hypot(re, im) / n;
}
