// The guard after the down filters: an oversampled output that the down filters carried beyond full scale comes
// back to it in short, smooth dips, and everything within full scale passes bit for bit.
#include "SignalMeasure.h"
#include "SineTestVoice.h"
#include "instrument/dsp/OfflineRender.h"
#include "instrument/dsp/OutputCeiling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr int kHalfWidth = 24; // kDipSeconds at kRate

struct Stereo
{
  std::vector<double> l, r;
};

// Runs blocks of kBlock frames of s through a fresh guard.
Stereo Guarded(Stereo s, OutputCeiling& ceiling)
{
  ceiling.Prepare(kRate, kBlock);
  for (size_t at = 0; at < s.l.size(); at += kBlock)
  {
    double* outs[2] = {s.l.data() + at, s.r.data() + at};
    ceiling.Process(outs, 2, int(std::min<size_t>(kBlock, s.l.size() - at)));
  }
  return s;
}

// A 1 kHz sine at 0.8 on both channels, four blocks long.
Stereo Sine()
{
  Stereo s;
  for (int i = 0; i < 4 * kBlock; ++i)
  {
    s.l.push_back(0.8 * std::sin(2.0 * 3.141592653589793 * 1000.0 * i / kRate));
    s.r.push_back(-s.l.back());
  }
  return s;
}
} // namespace

TEST(OutputCeiling, WithinFullScaleEveryBlockPassesBitForBit)
{
  OutputCeiling ceiling;
  const Stereo in = Sine();
  const Stereo out = Guarded(in, ceiling);
  EXPECT_EQ(out.l, in.l);
  EXPECT_EQ(out.r, in.r);
  EXPECT_EQ(ceiling.GetHeldSamples(), 0);
  EXPECT_TRUE(ceiling.IsIdle());
}

// A frame beyond full scale (or not a number) in the middle of a block, at the end of one (its dip runs on into the
// next) and at the start of one (its dip cannot reach back): that frame lands on full scale (or silence), the frames
// around it dip smoothly on both channels alike, and every frame farther off than the dip passes untouched.
TEST(OutputCeiling, ASampleBeyondFullScaleLandsOnItInASmoothStereoDip)
{
  struct Case
  {
    const char* name;
    int frame;
    double value;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{"mid-block", 96, 1.6}, Case{"block end", 127, -1.3}, Case{"block start", 128, 1.25},
                        Case{"not a number", 100, nan}, Case{"infinite", 100, HUGE_VAL}})
  {
    SCOPED_TRACE(c.name);
    OutputCeiling ceiling;
    Stereo in = Sine();
    in.l[size_t(c.frame)] = c.value;
    const Stereo out = Guarded(in, ceiling);
    EXPECT_EQ(ceiling.GetHeldSamples(), 1);
    EXPECT_TRUE(ceiling.IsIdle()) << "the dip ended within the blocks";
    const double landed = std::isfinite(c.value) ? 1.0 : 0.0;
    EXPECT_NEAR(std::abs(out.l[size_t(c.frame)]), landed, 1e-12);
    for (size_t i = 0; i < in.l.size(); ++i)
    {
      ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i])) << i;
      EXPECT_LE(std::max(std::abs(out.l[i]), std::abs(out.r[i])), 1.0) << i;
      if (std::abs(int(i) - c.frame) > kHalfWidth)
      {
        EXPECT_EQ(out.l[i], in.l[i]) << i;
        EXPECT_EQ(out.r[i], in.r[i]) << i;
        continue;
      }
      if (int(i) == c.frame) continue;
      // Both channels took the same gain, one no larger than 1, falling toward the frame and rising after it.
      const double gain = out.r[i] / in.r[i];
      EXPECT_NEAR(out.l[i], in.l[i] * gain, 1e-12) << i;
      EXPECT_LE(gain, 1.0) << i;
      if (i > 0 && int(i) - 1 != c.frame && std::abs(int(i) - 1 - c.frame) <= kHalfWidth && in.r[i - 1] != 0.0)
      {
        const double before = out.r[i - 1] / in.r[i - 1];
        if (int(i) < c.frame)
          EXPECT_LE(gain, before + 1e-12) << i;
        else
          EXPECT_GE(gain, before - 1e-12) << i;
      }
    }
  }
}

// Bright chords whose soft clip works hard: inside the oversampler the chain holds them within full scale, but the
// down filters bring back peaks beyond it (the fault a listener heard as cracks at the high oversamplings). With
// the guard every sample stays within full scale, and the render differs from the unguarded one only near those
// peaks.
TEST(OutputCeiling, OversampledClippedChordsStayWithinFullScale)
{
  for (int mode = 1; mode <= 4; ++mode)
  {
    SCOPED_TRACE("oversampling mode " + std::to_string(mode));
    Stereo renders[2];
    long long held = 0;
    for (bool guard : {false, true})
    {
      SineTestVoice::sBright = true;
      SineTestVoice::sClick = false;
      OfflineRender<SineTestVoice> r(32);
      r.GetEngine().mRequestedOversampleMode = mode;
      r.Reset(kRate, kBlock);
      r.GetEngine().SetOutputCeiling(guard);
      r.State().mSoftClip = 0.5;
      r.Touch();
      for (int k = 0; k < 12; ++k) r.NoteOn(k, 40 + 7 * k, 127);
      Stereo& s = renders[guard];
      r.Render(150, s.l, s.r); // 0.2 s
      held = r.GetEngine().GetCeilingHeldSamples();
      SineTestVoice::sBright = false;
    }
    const Stereo& off = renders[0];
    const Stereo& on = renders[1];
    EXPECT_GT(std::max(Peak(off.l, 0, off.l.size()), Peak(off.r, 0, off.r.size())), 1.05) << "no overshoot to guard";
    EXPECT_GT(held, 0);
    EXPECT_LE(std::max(Peak(on.l, 0, on.l.size()), Peak(on.r, 0, on.r.size())), 1.0);
    // A frame may change only within a dip's width of a frame that stood beyond full scale.
    std::vector<int> beyond;
    for (size_t i = 0; i < off.l.size(); ++i)
      if (std::max(std::abs(off.l[i]), std::abs(off.r[i])) > 1.0) beyond.push_back(int(i));
    for (size_t i = 0; i < off.l.size(); ++i)
    {
      if (on.l[i] == off.l[i] && on.r[i] == off.r[i]) continue;
      const bool near =
          std::any_of(beyond.begin(), beyond.end(), [&](int b) { return std::abs(b - int(i)) <= kHalfWidth; });
      ASSERT_TRUE(near) << "frame " << i << " changed far from any peak";
    }
  }
}
