// The instrument with its voice groups spread over render threads: the same sound as on the audio thread alone
// (the voice sum is only grouped differently), and the same samples whatever the number of threads. Also run under
// ThreadSanitizer, which watches the hand-over of every group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "InstrumentProbe.h"
#include "InstrumentRig.h"
#include "WaitForTables.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "instrument/dsp/Ardelon4MatrixState.h"
#include "instrument/presets/DX7VoiceMapping.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/sound/Ardelon4ParamTable.h"
#include "tests/presets/DX7SyxBuilder.h"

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

// 12 notes, fewer than one group, of a cross-modulated sound on plain sines at oversampling mode `mode`, started on
// a rig with renderThreads render threads and played for 10 blocks into out.
void StartDozen(InstrumentRig& rig, int renderThreads, double mode, Render& out)
{
  rig.StartAudio(48000.0, 64);
  rig.plug->SetRenderThreads(renderThreads);
  for (int osc = 0; osc < kArdelon4NumOscs; ++osc) rig.Set(OscParam(osc, kOscWaveMode), 0.0);
  for (int i = 0; i < 3; ++i) rig.Set(kParamOscLevelBase + i, 60.0 - 10.0 * i);
  rig.Set(kParamFmMatrixBase + 0 * kMatrixSources + 1, 40.0);
  rig.Set(kParamOversample, mode);
  rig.Set(kParamMaxVoices, 5.0); // 32
  rig.Render(4, out.l, out.r);
  out.l.clear();
  out.r.clear();
  for (int v = 0; v < 12; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(40 + 3 * v), 100));
  rig.Render(10, out.l, out.r);
}

// 12 held notes, fewer than one group, while a knob moves the modulation depth: every voice glides toward each
// new value, sample by sample, for 0.15 s. Also returns how many batches of groups went to the render threads.
Render TurnKnob(int renderThreads, int64_t& batches)
{
  InstrumentRig rig;
  Render out;
  StartDozen(rig, renderThreads, 1.0, out); // 2x
  const int64_t before = rig.plug->GetRenderBatches();
  for (int step = 0; step < 6; ++step)
  {
    rig.Set(kParamFmMaster, 80.0 - 7.0 * step);
    rig.Render(12, out.l, out.r);
  }
  rig.Render(120, out.l, out.r); // the glide ends; the voices settle back into one group
  batches = rig.plug->GetRenderBatches() - before;
  return out;
}

// 12 held notes, fewer than one group, at oversampling mode `mode`. Also returns how many batches of groups went to
// the render threads once the notes had settled.
Render HoldDozen(int renderThreads, double mode, int64_t& batches)
{
  InstrumentRig rig;
  Render out;
  StartDozen(rig, renderThreads, mode, out);
  const int64_t before = rig.plug->GetRenderBatches();
  rig.Render(20, out.l, out.r);
  batches = rig.plug->GetRenderBatches() - before;
  return out;
}

double Peak(const std::vector<double>& x)
{
  double p = 0.0;
  for (double s : x) p = std::max(p, std::abs(s));
  return p;
}

// The render on the audio thread alone, and with one and three render threads: the groups' sums are added as
// wholes, so only the last bits may differ from one group's render; which thread renders a group changes nothing.
void ExpectTheSameSound(const Render& alone, const Render& one, const Render& three)
{
  ASSERT_EQ(alone.l.size(), three.l.size());
  const double peak = Peak(alone.l);
  ASSERT_GT(peak, 0.01) << "the notes sound";
  double worst = 0.0;
  for (size_t i = 0; i < alone.l.size(); ++i)
    worst = std::max({worst, std::abs(alone.l[i] - three.l[i]), std::abs(alone.r[i] - three.r[i])});
  EXPECT_LE(worst, 1e-12 * peak);
  EXPECT_EQ(one.l, three.l);
  EXPECT_EQ(one.r, three.r);
}
} // namespace

TEST(RenderThreads, SoundAsOnTheAudioThreadAloneAndAlikeForAnyNumberOfThreads)
{
  ExpectTheSameSound(PlayChord(0), PlayChord(1), PlayChord(3));
}

TEST(RenderThreads, VoicesGlidingToAChangeShareTheThreadsAndSoundAsOnTheAudioThreadAlone)
{
  int64_t batchesAlone = 0, batchesOne = 0, batchesThree = 0;
  const Render alone = TurnKnob(0, batchesAlone);
  const Render one = TurnKnob(1, batchesOne);
  const Render three = TurnKnob(3, batchesThree);
  EXPECT_GT(batchesThree, 0) << "the gliding voices were spread over the threads";
  ExpectTheSameSound(alone, one, three);
}

// At 16x a block runs sixteen bodies: a dozen settled voices, which fit one group, share the threads there, and
// only there.
TEST(RenderThreads, AtTheHighOversamplingsFewerVoicesShareTheThreads)
{
  int64_t batchesAlone = 0, batchesOne = 0, batchesThree = 0, batchesAt2x = 0;
  const Render alone = HoldDozen(0, 4.0, batchesAlone);
  const Render one = HoldDozen(1, 4.0, batchesOne);
  const Render three = HoldDozen(3, 4.0, batchesThree);
  EXPECT_GT(batchesThree, 0) << "the voices were spread over the threads at 16x";
  ExpectTheSameSound(alone, one, three);
  HoldDozen(3, 1.0, batchesAt2x);
  EXPECT_EQ(batchesAt2x, 0) << "at 2x one group on the audio thread takes them";
}

// At the default voice count the voices past it stay busy, with nothing to render: a few notes leave the render
// threads asleep.
TEST(RenderThreads, AFewNotesAtTheDefaultVoiceCountWakeNoThread)
{
  InstrumentRig rig;
  rig.StartAudio(48000.0, 64);
  rig.plug->SetRenderThreads(3);
  std::vector<double> l, r;
  rig.Render(4, l, r);
  for (int v = 0; v < 3; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(48 + 4 * v), 100));
  rig.Render(40, l, r);
  ASSERT_GT(Peak(l), 0.01) << "the notes sound";
  EXPECT_EQ(rig.plug->GetRenderBatches(), 0);
}

// At 8x and 16x a block's bodies may hand their voices to the render threads in one batch. Whatever goes that way
// must give the bits of the body-by-body render: the same renders at the same call boundaries, the same groups and
// the same chain body after body.
namespace
{
enum EBodySound
{
  kPlainSines,  // two cross-modulated sines
  kBrass,       // an imported brass voice: modulator stacks, LFO vibrato, a pitch envelope
  kSpeedFilter, // the master filter closed in, following the envelopes; the mod wheel and Speed envelope on a level
  kLawOnSum,    // an oscillator level modulated by the voice sum through a law: read one body late
  kSumCell,     // an "M" cell of the phase matrix: the voices read the voice sum one body late
};

constexpr uint16_t kWheelBit = 1u << 2; // a route's source mask: the mod wheel (CC1)

void SetBodySound(InstrumentRig& rig, EBodySound sound)
{
  if (sound == kBrass)
  {
    static const dx7::ParamLimitTable limits = dx7::ParamLimitsFromSpecs(Ardelon4ParamSpecs());
    auto preset = std::make_unique<Ardelon4Preset>();
    dx7::MapDX7VoiceToPreset(dx7test::BrassVoice(), limits, *preset, nullptr);
    const int slot = rig.plug->ActiveSlot();
    Probe(*rig.plug).Slots().Slot(slot) = *preset;
    ASSERT_TRUE(rig.plug->RecallSlot(slot));
    return;
  }
  for (int osc = 0; osc < kArdelon4NumOscs; ++osc) rig.Set(OscParam(osc, kOscWaveMode), 0.0);
  for (int i = 0; i < 3; ++i) rig.Set(kParamOscLevelBase + i, 60.0 - 10.0 * i);
  rig.Set(kParamFmMatrixBase + 0 * kMatrixSources + 1, 40.0);
  if (sound == kSpeedFilter)
  {
    rig.Set(kParamSpeed, -18.0);
    rig.Set(kParamSpdType, 3.0);
    rig.Set(kParamSpdReso, 40.0);
    rig.Set(kParamSpdFollowOwn, 50.0);
    rig.Set(kParamSpdFollowSpd, 50.0);
    // Oscillator 2's level follows the mod wheel through the smoother, times the Speed envelope.
    rig.plug->SetModRouting(Ardelon4MatrixState::kDestOscLevel + 1, kWheelBit, kModLawSpeedEnv);
  }
  if (sound == kLawOnSum) rig.plug->SetModRouting(Ardelon4MatrixState::kDestOscLevel + 1, 1, kModLawMPeak);
  if (sound == kSumCell) rig.Set(kParamFmMatrixBase + 1 * kMatrixSources + kMasterColumn, 10.0);
}

struct BodyCase
{
  const char* name;
  EBodySound sound;
  double mode; // the "Oversample" choice: 3 is 8x, 4 is 16x
  int blockSize;
  bool whole; // whether some blocks render their bodies' voices at once
};

// 20 notes struck at offsets inside the blocks, held while the wheel moves, then six released and two struck mid-block,
// then all released until their tails end: blocks with messages between the bodies, voices that end inside a block, and
// long runs of held notes. Also returns how many blocks rendered their bodies' voices at once.
Render PlayBodies(const BodyCase& c, int renderThreads, bool whole, int64_t& wholeBlocks)
{
  InstrumentRig rig;
  rig.StartAudio(48000.0, c.blockSize);
  rig.plug->SetRenderThreads(renderThreads);
  rig.plug->SetWholeBlocks(whole);
  SetBodySound(rig, c.sound);
  if (c.sound == kBrass)
  {
    EXPECT_TRUE(WaitForTables(*rig.plug)) << "the brass voice's tables are built";
  }
  for (int osc = 0; osc < kArdelon4NumOscs; ++osc) rig.Set(OscParam(osc, kOscRelease), 2.0);
  rig.Set(kParamOversample, c.mode);
  rig.Set(kParamMaxVoices, 5.0); // 32
  Render out;
  rig.Render(4, out.l, out.r);
  const int b = c.blockSize;
  for (int v = 0; v < 20; ++v)
    rig.plug->ProcessMidiMsg(iplugin::IMidiMsg((v * 7) % b, 0x90, uint8_t(40 + v), uint8_t(70 + v)));
  rig.Render(20, out.l, out.r);
  // The bend wheel: every voice's bend ramp glides on through the blocks after it, a step per sub-block; the mod
  // wheel: the controller smoother glides likewise, a step per sample.
  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(b / 2, 0xE0, 0, 100));
  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(b / 3, 0xB0, 1, 90));
  rig.Render(20, out.l, out.r);
  for (int v = 0; v < 6; ++v)
    rig.plug->ProcessMidiMsg(iplugin::IMidiMsg((b / 3 + v * 5) % b, 0x80, uint8_t(41 + 3 * v), 0));
  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(b / 2, 0x90, 70, 90));
  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(b - 1, 0x90, 72, 90));
  rig.Render(30, out.l, out.r);
  for (int v = 0; v < 128; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, uint8_t(v), 0));
  rig.Render(30, out.l, out.r);
  wholeBlocks = rig.plug->GetWholeBlocks();
  return out;
}

void PrintTo(const BodyCase& c, std::ostream* os)
{
  *os << c.name;
}

// The first sample (counted over both channels, left first) where two renders differ to the bit, -1 for none.
long FirstDifference(const Render& a, const Render& b)
{
  if (a.l.size() != b.l.size()) return 0;
  for (size_t i = 0; i < a.l.size(); ++i)
    if (std::memcmp(&a.l[i], &b.l[i], sizeof(double)) != 0 || std::memcmp(&a.r[i], &b.r[i], sizeof(double)) != 0)
      return long(i);
  return -1;
}

class WholeBlocks : public ::testing::TestWithParam<BodyCase>
{
};

TEST_P(WholeBlocks, GiveTheBitsOfTheBodyByBodyRender)
{
  const BodyCase& c = GetParam();
  int64_t bodyByBody = 0, three = 0, one = 0;
  const Render reference = PlayBodies(c, 3, false, bodyByBody);
  const Render threads3 = PlayBodies(c, 3, true, three);
  const Render threads1 = PlayBodies(c, 1, true, one);
  ASSERT_GT(Peak(reference.l), 0.01) << "the notes sound";
  EXPECT_EQ(bodyByBody, 0);
  if (c.whole)
  {
    EXPECT_GT(three, 20) << "the held notes rendered their bodies at once";
  }
  else
  {
    EXPECT_EQ(three, 0) << "the voices read what the chain publishes between the bodies";
  }
  EXPECT_EQ(FirstDifference(threads3, reference), -1) << "with three render threads";
  EXPECT_EQ(FirstDifference(threads1, reference), -1) << "with one render thread";
}

// The mod wheel moved once in every block, as a player's hand sends it: at 16x the bodies before the one that takes
// the message, and those after it, render at once, with the bits of the body-by-body render.
struct MessageCase
{
  int offset;        // within the block of 64 frames
  int wholePerBlock; // runs of bodies rendered at once in each block
};

class WholeBlocksAroundAMessage : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(WholeBlocksAroundAMessage, RenderTheOtherBodiesAtOnce)
{
  const MessageCase c = GetParam();
  const auto play = [&](bool whole, int64_t& wholeWithMessages)
  {
    InstrumentRig rig;
    rig.StartAudio(48000.0, 64);
    rig.plug->SetRenderThreads(3);
    rig.plug->SetWholeBlocks(whole);
    SetBodySound(rig, kPlainSines);
    rig.Set(kParamOversample, 4.0); // 16x
    rig.Set(kParamMaxVoices, 5.0);  // 32
    Render out;
    rig.Render(4, out.l, out.r);
    for (int v = 0; v < 20; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(40 + v), 100));
    rig.Render(20, out.l, out.r);
    const int64_t before = rig.plug->GetWholeBlocks();
    for (int block = 0; block < 10; ++block)
    {
      rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(c.offset, 0xB0, 1, uint8_t(10 * block)));
      rig.Render(1, out.l, out.r);
    }
    wholeWithMessages = rig.plug->GetWholeBlocks() - before;
    return out;
  };
  int64_t bodyByBody = 0, whole = 0;
  const Render reference = play(false, bodyByBody);
  const Render render = play(true, whole);
  ASSERT_GT(Peak(reference.l), 0.01) << "the notes sound";
  EXPECT_EQ(whole, 10 * c.wholePerBlock);
  EXPECT_EQ(FirstDifference(render, reference), -1);
}

// A message at 0 falls in the first of the sixteen bodies; at 32 (sample 512 of 1024) at the very end of the eighth,
// which takes it; at 63 in the last.
INSTANTIATE_TEST_SUITE_P(RenderThreads, WholeBlocksAroundAMessage,
                         ::testing::Values(MessageCase{0, 1}, MessageCase{32, 2}, MessageCase{63, 1}),
                         [](const ::testing::TestParamInfo<MessageCase>& info)
                         { return "AtOffset" + std::to_string(info.param.offset); });

INSTANTIATE_TEST_SUITE_P(RenderThreads, WholeBlocks,
                         ::testing::Values(BodyCase{"SinesAt16x", kPlainSines, 4.0, 64, true},
                                           BodyCase{"SinesAt8xInBlocksOf100", kPlainSines, 3.0, 100, true},
                                           BodyCase{"BrassAt16x", kBrass, 4.0, 64, true},
                                           BodyCase{"BrassAt8xInBlocksOf16", kBrass, 3.0, 16, true},
                                           BodyCase{"SpeedFilterAt16xInBlocksOf48", kSpeedFilter, 4.0, 48, true},
                                           BodyCase{"LawOnTheSumAt16x", kLawOnSum, 4.0, 64, false},
                                           BodyCase{"SumCellAt8x", kSumCell, 3.0, 64, false}),
                         [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });
} // namespace
