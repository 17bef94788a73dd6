// The instrument with its voice groups spread over render threads: the same sound as on the audio thread alone
// (the voice sum is only grouped differently), and the same samples whatever the number of threads. Also run under
// ThreadSanitizer, which watches the hand-over of every group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "InstrumentRig.h"
#include "instrument/sound/Ardelon4ParamIds.h"

namespace
{
using namespace instrumenttest;

struct Render
{
  std::vector<double> l, r;
};

// 24 held notes of a cross-modulated, filtered sound at 4x, its oscillators on their plain sines (no table is
// built in the background, so every render hears the same waves).
Render PlayChord(int renderThreads)
{
  InstrumentRig rig;
  rig.StartAudio(48000.0, 64);
  rig.plug->SetRenderThreads(renderThreads);
  EXPECT_EQ(rig.plug->GetRenderThreads(), renderThreads);
  for (int osc = 0; osc < kArdelon4NumOscs; ++osc) rig.Set(OscParam(osc, kOscWaveMode), 0.0);
  for (int i = 0; i < 4; ++i) rig.Set(kParamOscLevelBase + i, 60.0 - 10.0 * i);
  rig.Set(kParamFmMatrixBase + 0 * kMatrixSources + 1, 40.0);
  rig.Set(kParamFmMatrixBase + 2 * kMatrixSources + 3, 25.0);
  rig.Set(kParamSpeed, -18.0);
  rig.Set(kParamSpdType, 3.0);
  rig.Set(kParamSpdReso, 40.0);
  rig.Set(kParamOversample, 2.0); // 4x
  rig.Set(kParamMaxVoices, 5.0);  // 32
  Render out;
  rig.Render(4, out.l, out.r);
  out.l.clear();
  out.r.clear();
  for (int v = 0; v < 24; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(40 + v), 100));
  rig.Render(40, out.l, out.r);
  // Six notes end at offsets spread over the block, some within the sub-blocks the threads render together, while
  // the wheel glides (every voice's control ramps move between those sub-blocks); 18 voices sound on.
  for (int osc = 0; osc < kArdelon4NumOscs; ++osc) rig.Set(OscParam(osc, kOscRelease), 2.0);
  const iplugin::IMidiMsg mid[] = {{0, 0x80, 40, 0},  {16, 0x80, 56, 0}, {17, 0xE0, 0, 100}, {20, 0x80, 44, 0},
                                   {36, 0x80, 60, 0}, {40, 0x80, 48, 0}, {60, 0x80, 52, 0}};
  for (const iplugin::IMidiMsg& m : mid) rig.plug->ProcessMidiMsg(m);
  rig.Render(20, out.l, out.r);
  // Half the rest let go: the groups change size while they play, and fewer voices sound than need the threads.
  for (int v = 1; v < 24; v += 2) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, uint8_t(40 + v), 0));
  rig.Render(40, out.l, out.r);
  return out;
}

double Peak(const std::vector<double>& x)
{
  double p = 0.0;
  for (double s : x) p = std::max(p, std::abs(s));
  return p;
}

} // namespace

TEST(RenderThreads, SoundAsOnTheAudioThreadAloneAndAlikeForAnyNumberOfThreads)
{
  const Render alone = PlayChord(0);
  const Render one = PlayChord(1);
  const Render three = PlayChord(3);
  ASSERT_EQ(alone.l.size(), three.l.size());
  const double peak = Peak(alone.l);
  ASSERT_GT(peak, 0.01) << "the chord sounds";

  // The groups' sums are added as wholes: only the last bits may differ from one group's render.
  double worst = 0.0;
  for (size_t i = 0; i < alone.l.size(); ++i)
    worst = std::max({worst, std::abs(alone.l[i] - three.l[i]), std::abs(alone.r[i] - three.r[i])});
  EXPECT_LE(worst, 1e-12 * peak);

  // Which thread renders a group changes nothing.
  EXPECT_EQ(one.l, three.l);
  EXPECT_EQ(one.r, three.r);
}
