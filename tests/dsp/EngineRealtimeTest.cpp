// The audio path after Reset allocates nothing and takes no lock, with every voice stage and request in use.
#include "KIT/KIT_FlushDenormals.h"
#include "instrument/dsp/CosineTable.h"
#include "instrument/dsp/OfflineRender.h"
#include "instrument/space/SpaceTable.h"
#include "instrument/Ardelon4EngineVoice.h"
#include "tests/dsp/TableFixtures.h"
#include "tests/support/RealtimeCounters.h"

#include <gtest/gtest.h>

namespace
{
iplugin::IMidiMsg Midi(int status, int d1, int d2)
{
  iplugin::IMidiMsg m;
  m.mOffset = 17;
  m.mStatus = static_cast<uint8_t>(status);
  m.mData1 = static_cast<uint8_t>(d1);
  m.mData2 = static_cast<uint8_t>(d2);
  return m;
}
} // namespace

TEST(EngineRealtime, ProcessBlockAllocatesNothingAndTakesNoLock)
{
  constexpr int kBlock = 64;
  constexpr int kBlocks = 600;
  tonwell_sinlut::GetLUT<double>(); // built by the instrument's constructor, before audio
  spacetables::SpaceTable space;
  space.frames = 8;
  space.data = SyntheticSpaceArray(8, RisingHarmonics);
  space.extraB = SyntheticSpaceArray(8, RisingHarmonics);

  auto render = std::make_unique<OfflineRender<Ardelon4EngineVoice>>(32);
  Ardelon4MatrixState& s = render->State();
  // Every stage in use: six audible oscillators modulating each other, all wave modes, a resonant filter
  // with spread poles and power curve, voice-sum cells, the resonator.
  for (int i = 0; i < 6; ++i)
  {
    s.mAmpMatrix[6][i] = 0.5;
    s.mRatio[i] = 1.0 + i;
    s.mOscPoles[i] = 1 + i % 4;
    for (int c = 0; c < 7; ++c) s.mPhaseMatrix[i][c] = 0.1;
    s.mAmpMatrix[i][(i + 1) % 7] = 0.3;
    s.mAmpMode[i][(i + 1) % 7] = static_cast<uint8_t>(i % 3);
  }
  s.mWaveMode[1] = 1;
  s.mWaveFrames[1] = SyntheticFrameSet().data();
  s.mWaveMode[2] = 2;
  s.mWaveFrames[2] = SyntheticFrameSet().data();
  s.mWaveMode[3] = 3;
  s.mSpaceTable[3].store(&space);
  s.mIsLFO[5] = true;
  s.mOscSyncMode = 1;
  s.mSpeedType = kSpeedTypeSvf;
  s.mSpeedCoef = 0.3;
  s.mSpeedReso = 0.5;
  s.mPoleSpread = 0.5;
  s.mSpeedPower = 2.0;
  s.mSrcMaster = 0.3;
  render->GetEngine().mResonator.mMixTarget = 0.3;
  render->GetEngine().mResonator.mFeedbackTarget = 0.5;
  render->Touch();
  render->Reset(48000.0, kBlock);

  std::vector<double> l(kBlock), r(kBlock);
  const KIT_FlushDenormals flush;
  sArmed = true;
  int rendered = 0; // blocks that ran the engine (a structural request takes one silent block)
  double peak = 0.0;
  for (int b = 0; b < kBlocks; ++b)
  {
    if (b % 7 == 0) render->NoteOn(b % kBlock, 36 + (b * 5) % 60, 40 + b % 80);
    if (b % 11 == 0) render->NoteOff(3, 36 + ((b - 33) * 5) % 60);
    if (b % 5 == 0) render->QueueMidi(Midi(0xE0, 0, (b * 3) % 128));            // pitch bend
    if (b % 37 == 0) render->QueueMidi(Midi(0xB0, 64, (b / 37) % 2 ? 127 : 0)); // sustain pedal
    if (b % 13 == 0) render->QueueMidi(Midi(0xB0, 1, b % 128));                 // mod wheel
    if (b % 100 == 50) render->RequestOversampleMode((b / 100 + 1) % 5);
    if (b % 150 == 75) render->RequestVoiceCount((b / 150 + 3) % 6);
    if (b % 120 == 0) render->Touch(); // a parameter change: glides restart
    if (render->RenderBlock(l.data(), r.data(), kBlock)) ++rendered;
    for (int i = 0; i < kBlock; ++i) peak = std::max(peak, std::fabs(l[i]) + std::fabs(r[i]));
  }
  sArmed = false;

  EXPECT_EQ(sAllocations.load(), 0);
  EXPECT_EQ(sLocks.load(), 0);
  EXPECT_GE(rendered, kBlocks - 10);
  EXPECT_GT(peak, 0.01); // it did sound
  EXPECT_TRUE(std::isfinite(peak));
}

TEST(EngineRealtime, RenderingFlushesDenormals)
{
  {
    const KIT_FlushDenormals flush;
    EXPECT_TRUE(KIT_FlushDenormals::Active());
    volatile double tiny = 1e-300;
    EXPECT_EQ(tiny * 1e-10, 0.0);
  }
  EXPECT_FALSE(KIT_FlushDenormals::Active()); // the former mode is back
}
