// OutputCeiling: keeps the oversampled output within full scale after the down filters, with short gain dips.
#pragma once

// Why it exists: the soft clip runs inside the oversampler, at the high rate, and holds the signal there within
// full scale. The down filters then take away what lies above the device's band. A loud, bright sound (a chord of
// many voices the clip is working on) carries much of its peak in that band, so the samples that come down can
// stand well above full scale: a chord of two dozen voices reaches 1.2 to 1.3 at 2x to 16x, where the render
// without oversampling stays below 1. A device clips those samples flat, and the listener hears a crack.
//
// What it does: a block whose samples all lie within full scale passes untouched, bit for bit. For each sample
// beyond it, the block (both channels together, so the stereo image holds) is turned down around that sample by
// a raised-cosine dip kDipSeconds wide on each side, deep enough that the sample lands on full scale; dips that
// overlap take the deeper gain. A dip that runs past the block's end goes on into the next block; one that would
// begin before the block's start begins at it (those samples have been played).
//
// Threads: Process on the audio thread (no lock, no allocation); Prepare and Clear where the engine resets.

#include <algorithm>
#include <cmath>
#include <vector>

class OutputCeiling
{
public:
  static constexpr double kFullScale = 1.0;
  static constexpr double kDipSeconds = 0.0005; // each side of a dip

  // Sizes the gain buffer for blocks of up to maxFrames at sampleRate (Hz) and forgets any dip under way.
  void Prepare(double sampleRate, int maxFrames)
  {
    mHalfWidth = std::max(1, static_cast<int>(std::lround(kDipSeconds * (sampleRate > 0.0 ? sampleRate : 44100.0))));
    // assign reuses the storage it has: a reset at the same block size on the audio thread allocates nothing.
    mGain.assign(static_cast<size_t>(std::max(maxFrames, 0) + mHalfWidth), 1.0);
    Clear();
  }

  void Clear()
  {
    std::fill(mGain.begin(), mGain.end(), 1.0);
    mCarry = 0;
  }

  // No dip runs on into the next block.
  bool IsIdle() const { return mCarry == 0; }
  // Samples that stood beyond full scale since the start: a test's proof that the guard acted.
  long long GetHeldSamples() const { return mHeld; }

  // Holds nFrames frames of nOutputs channels (1 or 2) within full scale. A block longer than prepared passes
  // with only its samples beyond full scale clamped.
  template <typename T> void Process(T** outputs, int nOutputs, int nFrames)
  {
    if (nFrames <= 0 || nOutputs <= 0) return;
    nOutputs = std::min(nOutputs, 2);
    const int span = nFrames + mHalfWidth;
    if (span > static_cast<int>(mGain.size()))
    {
      for (int c = 0; c < nOutputs; ++c)
        for (int i = 0; i < nFrames; ++i) outputs[c][i] = std::clamp(outputs[c][i], T(-kFullScale), T(kFullScale));
      return;
    }

    bool over = false;
    for (int i = 0; i < nFrames && !over; ++i)
      for (int c = 0; c < nOutputs; ++c) over = over || !(std::fabs(outputs[c][i]) <= kFullScale);
    if (!over && mCarry == 0) return;

    // mGain[0 .. mCarry - 1] holds the dips carried from the last block; the rest is 1.
    for (int i = 0; i < nFrames && over; ++i)
    {
      double peak = 0.0;
      bool finite = true;
      for (int c = 0; c < nOutputs; ++c)
      {
        const double v = std::fabs(static_cast<double>(outputs[c][i]));
        finite = finite && std::isfinite(v);
        peak = std::max(peak, v);
      }
      if (finite && peak <= kFullScale) continue;
      ++mHeld;
      if (!finite)
      {
        // Nothing sane to scale: the frame is silenced, and its neighbours dip all the way.
        for (int c = 0; c < nOutputs; ++c) outputs[c][i] = T(0);
      }
      const double depth = finite ? 1.0 - kFullScale / peak : 1.0;
      for (int k = -mHalfWidth; k <= mHalfWidth; ++k)
      {
        const int at = i + k;
        if (at < 0) continue;
        const double shape = 0.5 + 0.5 * std::cos(3.141592653589793 * k / (mHalfWidth + 1));
        mGain[size_t(at)] = std::min(mGain[size_t(at)], 1.0 - depth * shape);
      }
      mCarry = std::max(mCarry, i + mHalfWidth + 1);
    }

    for (int c = 0; c < nOutputs; ++c)
      for (int i = 0; i < std::min(nFrames, mCarry); ++i)
      {
        // The dip's own rounding may leave the peak a hair above full scale.
        const double y = outputs[c][i] * mGain[size_t(i)];
        outputs[c][i] = T(std::clamp(y, -kFullScale, kFullScale));
      }

    // What runs past this block moves to the front for the next one.
    const int left = std::max(mCarry - nFrames, 0);
    for (int i = 0; i < left; ++i) mGain[size_t(i)] = mGain[size_t(nFrames + i)];
    std::fill(mGain.begin() + left, mGain.begin() + std::max(mCarry, left), 1.0);
    mCarry = left;
  }

private:
  std::vector<double> mGain; // per frame of the block and the dip's run into the next
  int mHalfWidth = 1;
  int mCarry = 0; // frames at the front of mGain that hold a dip
  long long mHeld = 0;
};
