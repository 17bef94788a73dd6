// Voices rendered in groups give exactly the samples of voices rendered one at a time, for every voice stage.
#include "instrument/dsp/OfflineRender.h"
#include "instrument/space/SpaceTable.h"
#include "instrument/Ardelon4EngineVoice.h"
#include "tests/dsp/TableFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using Render = OfflineRender<Ardelon4EngineVoice>;
using State = Ardelon4MatrixState;

const spacetables::SpaceTable& Space()
{
  static const spacetables::SpaceTable table = RisingSpaceTable(8);
  return table;
}

// A table with every optional array at its own scale, and one with its main array alone: between them the
// cosine side takes each of its ways through the arrays.
const spacetables::SpaceTable& FullSpace()
{
  static const spacetables::SpaceTable table = []
  {
    spacetables::SpaceTable t = RisingSpaceTable(8);
    t.extraC = t.extraD = t.extraE = t.data;
    t.scaleA = 0.7;
    t.scaleB = 0.5;
    t.scaleC = 1.2;
    t.scaleD = 0.8;
    t.scaleE = -0.6;
    spacetables::FinishSpaceTable(t);
    return t;
  }();
  return table;
}
// A table with the second and fifth arrays but not the third and fourth, as the factory's space sounds have: the
// cosine side reads both at the sides' mean position. Its arrays differ, so that one read in another's place shows.
const spacetables::SpaceTable& MeanPositionSpace()
{
  static const spacetables::SpaceTable table = []
  {
    spacetables::SpaceTable t = RisingSpaceTable(8);
    t.extraC = SyntheticSpaceArray(8, [](int frame, double p) { return std::cos(kTwoPi * (frame + 2) * p); });
    t.extraA = SyntheticSpaceArray(8, [](int frame, double p) { return p * (frame + 1) / 8.0 - 0.5; });
    t.scaleA = 0.9;
    t.scaleB = 0.4;
    t.scaleC = -0.7;
    spacetables::FinishSpaceTable(t);
    return t;
  }();
  return table;
}
// A table with the first, second and fifth arrays beside the main one, each unlike the others and at its own
// scale: an array read in another's place shows.
const spacetables::SpaceTable& CommonSpace()
{
  static const spacetables::SpaceTable table = []
  {
    spacetables::SpaceTable t = RisingSpaceTable(8);
    t.extraB = SyntheticSpaceArray(8, [](int frame, double p) { return std::sin(kTwoPi * p) * (frame + 1) / 8.0; });
    t.extraC = SyntheticSpaceArray(8, [](int frame, double p) { return std::cos(kTwoPi * (frame + 3) * p); });
    t.extraA = SyntheticSpaceArray(8, [](int frame, double p) { return 0.5 - p * (frame % 3 + 1) / 3.0; });
    t.scaleB = 0.6;
    t.scaleA = 0.35;
    t.scaleC = -0.8;
    spacetables::FinishSpaceTable(t);
    return t;
  }();
  return table;
}
// A table too long to keep its cubic segments: the lanes read its samples.
const spacetables::SpaceTable& LongSpace()
{
  static const spacetables::SpaceTable table = RisingSpaceTable(spacetables::kSpaceSegmentMaxFrames + 1);
  return table;
}
const spacetables::SpaceTable& MainOnlySpace()
{
  static const spacetables::SpaceTable table = []
  {
    spacetables::SpaceTable t = RisingSpaceTable(8);
    t.extraA.clear();
    t.extraB.clear();
    spacetables::FinishSpaceTable(t);
    return t;
  }();
  return table;
}

struct Scenario
{
  const char* name;
  int oversampleMode;
  int voiceCount; // voice count choice, -1 for all 32
  std::function<void(State&)> setUp;
  std::function<void(Render::Engine&)> setUpEngine = nullptr;            // after the engine's reset
  std::function<void(State&, int)> beforeBlock = nullptr;                // with the block's number, before its events
  std::function<void(Render::Engine&, int)> engineBeforeBlock = nullptr; // likewise, on the engine's voices
  // The host rate. At 16 kHz a glide ends, and snaps, while the first notes hold, at the end of a render call.
  double rate = 48000.0;
  // The notes of the first chord. Past five, the notes beyond sound on until they are let go together late in the
  // render: with more than sixteen, the second register of the widest set holds eight of them alone, which move
  // through each stage together.
  int chord = 5;
  // Blocks in which every sounding voice renders in the lanes, as a glide the lanes take does from the turn's own
  // call on.
  std::vector<int> laneBlocks = {};
};

// Shaped segment tables for each oscillator's envelope, bent differently per oscillator, and decay blends that
// push the decay past both ends of its range.
struct EnvelopeTables
{
  static constexpr int kSize = 1024;
  double stages[6][3][kSize];
  double blends[6][kSize];
};

const EnvelopeTables& ShapedEnvelopes()
{
  static const std::unique_ptr<EnvelopeTables> tables = []
  {
    auto t = std::make_unique<EnvelopeTables>();
    for (int q = 0; q < 6; ++q)
      for (int i = 0; i < EnvelopeTables::kSize; ++i)
      {
        const double x = i / double(EnvelopeTables::kSize - 1);
        t->stages[q][0][i] = std::pow(x, 0.5 + 0.4 * q);
        t->stages[q][1][i] = 1.0 - std::pow(1.0 - x, 1.5 + q);
        t->stages[q][2][i] = std::sin(1.5707963267948966 * x);
        t->blends[q][i] = -1.2 * std::sin(6.283185307179586 * x * (1 + q % 3));
      }
    return t;
  }();
  return *tables;
}

// Segment times that end in the middle of a block and differ between the oscillators.
void TimedEnvelopes(Render::Engine& e)
{
  for (int q = 0; q < 6; ++q)
  {
    e.SetEnvStage(q, kEnvStageAttack, 2.0 + 3.1 * q);
    e.SetEnvStage(q, kEnvStageDecay, 7.3 + 8.7 * q);
    e.SetEnvStage(q, kEnvStageRelease, 3.7 + 10.3 * q);
  }
}

// Segments long enough at 16x for a lane to stay at one table entry for several samples.
void SlowEnvelopes(Render::Engine& e)
{
  for (int q = 0; q < 6; ++q)
  {
    e.SetEnvStage(q, kEnvStageAttack, 45.0 + 3.1 * q);
    e.SetEnvStage(q, kEnvStageDecay, 44.3 + 8.7 * q);
    e.SetEnvStage(q, kEnvStageRelease, 48.7 + 10.3 * q);
  }
}

// Fills the stack below the caller with NaNs, so that a render that reads state it never wrote on the stack (a
// group's shared reads, a sample's frame) goes wrong every time instead of now and then.
[[gnu::noinline]] void PoisonStack()
{
  constexpr size_t kDoubles = 32 * 1024; // 256 KB: more than a group render's frames
  double fill[kDoubles];
  for (size_t i = 0; i < kDoubles; ++i) fill[i] = std::nan("");
  asm volatile("" : : "r"(fill) : "memory"); // the stores stay
}

// The key of the first chord's note k: past the fifth, keys that no other note of Play strikes or lets go.
int ChordKey(int k)
{
  return k < 5 ? 48 + 4 * k : 60 + 2 * k;
}

// Blocks first .. first + count - 1.
std::vector<int> BlocksFrom(int first, int count)
{
  std::vector<int> blocks(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) blocks[static_cast<size_t>(i)] = first + i;
  return blocks;
}

// Chords of odd and even size (so groups and a lone remainder both run), a retrigger of a sounding key,
// releases, pitch bend, the mod wheel, and a parameter change in mid-note; then the release tails.
// groupSize 1 renders voice by voice, 0 as the engine sets it up, more hands the voices over in longer groups.
// slowCalls, where given, counts the calls that rendered a voice sample by sample in the row's lane blocks.
std::vector<double> Play(const Scenario& sc, int groupSize, int* slowCalls = nullptr)
{
  Ardelon4Voice::ResetNoteSequences();
  auto r = std::make_unique<Render>(32);
  r->GetEngine().mRequestedOversampleMode = sc.oversampleMode;
  if (groupSize > 0)
    r->GetEngine().mSynth.GetVoiceAllocator().SetGroupRender(&Ardelon4EngineVoice::ProcessGroup, groupSize);
  sc.setUp(r->State());
  r->Touch();
  r->Reset(sc.rate, 64);
  if (sc.voiceCount >= 0) r->RequestVoiceCount(sc.voiceCount);
  if (sc.setUpEngine) sc.setUpEngine(r->GetEngine());

  std::vector<double> l, rr;
  for (int b = 0; b < 90; ++b)
  {
    if (sc.beforeBlock) sc.beforeBlock(r->State(), b);
    if (sc.engineBeforeBlock) sc.engineBeforeBlock(r->GetEngine(), b);
    if (b == 1)
      for (int k = 0; k < sc.chord; ++k) r->NoteOn(7 * k % 64, ChordKey(k), 60 + 12 * (k % 5));
    if (b == 12) r->NoteOn(5, 52, 127);                      // retrigger
    if (b == 16) r->QueueMidi(Render::Msg(9, 0xE0, 0, 100)); // bend up
    if (b == 20) r->QueueMidi(Render::Msg(0, 0xB0, 1, 90));  // mod wheel
    if (b == 24)
    {
      r->State().mRatio[1] = 2.5; // a parameter change: the voices glide toward it
      r->State().mAmpMatrix[6][1] = 0.6;
      r->Touch();
    }
    if (b == 30) r->NoteOff(3, 48);
    if (b == 34)
      for (int k = 0; k < 4; ++k) r->NoteOn(11 * k, 62 + 3 * k, 100);
    if (b == 50)
      for (int k = 0; k < 5; ++k) r->NoteOff(0, 52 + 4 * k);
    if (b == 60)
      for (int k = 0; k < 4; ++k) r->NoteOff(2 * k, 62 + 3 * k);
    if (b == 64)
      for (int k = 5; k < sc.chord; ++k) r->NoteOff(0, ChordKey(k));
    const bool laneBlock = std::find(sc.laneBlocks.begin(), sc.laneBlocks.end(), b) != sc.laneBlocks.end();
    for (int v = 0; v < 32 && slowCalls && laneBlock; ++v) *slowCalls -= r->GetEngine().GetVoice(v).GetSlowCalls();
    PoisonStack();
    r->Render(1, l, rr);
    for (int v = 0; v < 32 && slowCalls && laneBlock; ++v) *slowCalls += r->GetEngine().GetVoice(v).GetSlowCalls();
  }
  l.insert(l.end(), rr.begin(), rr.end());
  return l;
}

void SixAudible(State& s)
{
  for (int i = 0; i < 6; ++i)
  {
    s.mAmpMatrix[6][i] = 0.4;
    s.mRatio[i] = 1.0 + 0.5 * i;
  }
}

// Space tables on oscillators 1 to 4 of a sound without LFO or pitch envelope, their blends below and past 100 %,
// beside two oscillators that read the cosine table alone; the sides of two readers part, one engaged filter.
// No table cross-fades, unless fading: then oscillator 2's does; odd (if not null) takes that oscillator's table's
// place.
void StillSpaceTables(State& s, const spacetables::SpaceTable* odd, bool fading)
{
  SixAudible(s);
  const double abs[4] = {0.6, 1.4, 1.0, 0.3}, abcs[4] = {1.5, 0.7, 2.0, 1.0};
  for (int i = 0; i < 4; ++i)
  {
    s.mWaveMode[i] = 3;
    s.mSpaceTable[i].store(i == 3 ? &MeanPositionSpace() : &CommonSpace());
    s.mAB[i] = abs[i];
    s.mABC[i] = abcs[i];
    s.mCosineLevel[i] = i % 2 ? -0.6 : 0.4;
    s.mCosPhase[i] = 0.25;
    s.mSpaceXFade[i] = 0;
  }
  if (odd) s.mSpaceTable[1].store(odd);
  if (fading) s.mSpaceXFade[1] = 512;
  s.mCosineMultiply[1] = 1.0;
  s.mCosineLevel[4] = 0.7;
  s.mCosineLevel[5] = -0.3;
  s.mPhaseMatrix[1][4] = 0.25; // oscillator 5's sides differ: so do oscillator 2's
  s.mPhaseMatrix[2][5] = 0.15;
  s.mPhaseMatrix[4][5] = 0.2;
  s.mOscPoles[3] = 2;
  s.mSpeedType = kSpeedTypeMoo;
  s.mSpeedCoef = 0.3;
  s.mSpeedReso = 0.4;
  s.mOscSyncMode = 2;
}

// Frame sets on oscillators 1 to 4, Table and Morph by turns, their blends below, at and past 100 % (at 100 % a
// Table reads one frame alone), beside two that read the cosine table alone; cosine sides heard, 1's (no row, no
// cosine phase) at its sides' own reads, and sides pushed apart by 6's. moving: 5 an LFO that bends the others
// (and pushes 1's sides apart), and a pitch envelope; else one engaged filter.
void FrameSetSound(State& s, bool moving)
{
  SixAudible(s);
  const double abs[4] = {1.0, 0.35, 1.6, 0.7}, abcs[4] = {0.0, 0.8, 0.5, 1.7};
  for (int i = 0; i < 4; ++i)
  {
    s.mWaveMode[i] = i % 2 ? 2 : 1; // Table, Morph
    s.mWaveFrames[i] = SyntheticFrameSet().data();
    s.mAB[i] = abs[i];
    s.mABC[i] = abcs[i];
    s.mCosineLevel[i] = i % 2 ? -0.4 : 0.3;
    s.mCosPhase[i] = i == 0 ? 0.0 : 0.15 * i;
    s.mSustain[i] = 0.3 + 0.1 * i;
  }
  s.mCosineLevel[5] = 0.5;
  for (int i : {1, 2}) s.mPhaseMatrix[i][5] = 0.3; // 6's sides differ: so do these readers'
  s.mPhaseMatrix[1][0] = 0.4;                      // 2 reads 1's previous sample
  s.mPhaseMatrix[3][0] = 0.2;
  s.mCosineMultiply[3] = 1.0;
  s.mOscSyncMode = 2;
  if (!moving)
  {
    s.mOscPoles[2] = 2;
    s.mSpeedType = kSpeedTypeMoo;
    s.mSpeedCoef = 0.3;
    s.mSpeedReso = 0.4;
    return;
  }
  s.mIsLFO[4] = true;
  s.mRatio[4] = 3.0;
  for (int i : {0, 1, 3}) s.mPhaseMatrix[i][4] = i == 1 ? -1.5 : 0.05; // -1.5: the bend can stop the phase
  s.mPitchSource = 1;
  s.mEgToPitch = 1.5;
}

// Envelopes the lanes read by their kept cubics: unscaled by the key and slow enough at 16x for every attack and
// decay to stay at one table entry for more than 32 samples. Each oscillator has its own mix of straight and
// shaped segments, plain and blended decays. The decays start within their curves, so that the attacks before
// plain ones rise to a level of their own (those before the blended decays here rise to 0), and end above 0. The
// mid-note change is set beforehand: a change that moves something has the voices smooth it for 150 ms, one by
// one outside the lanes, which would take the first chord's decays away from them.
void KeptEnvelopeLevels(State& s)
{
  SixAudible(s);
  for (int i = 0; i < 6; ++i)
  {
    s.mSustain[i] = 0.3 + 0.1 * i;
    s.mDecayLo[i] = 0.2 + 0.1 * i;
  }
  s.mRatio[1] = 2.5;
  s.mAmpMatrix[6][1] = 0.6;
}

void KeptEnvelopes(Render::Engine& e)
{
  for (int q = 0; q < 6; ++q)
  {
    e.SetEnvStage(q, kEnvStageAttack, 50.0 + 2.3 * q);
    e.SetEnvStage(q, kEnvStageDecay, 47.0 + 5.1 * q);
    e.SetEnvStage(q, kEnvStageRelease, 52.0 + 3.7 * q);
  }
  e.SetOscEnvLUTs(ShapedEnvelopes().stages, ShapedEnvelopes().blends);
  constexpr bool kStraightAttack[6] = {true, false, true, false, false, true};
  constexpr bool kStraightDecay[6] = {false, true, true, true, false, false};
  constexpr bool kBlended[6] = {false, false, false, true, false, true};
  for (int v = 0; v < 32; ++v)
    for (int q = 0; q < 6; ++q)
    {
      LUTEnvelope<double>& env = e.GetVoice(v).GetEnvelope(q);
      if (kStraightAttack[q]) env.mAttackLUT = nullptr;
      if (kStraightDecay[q]) env.mDecayLUT = nullptr;
      if (!kBlended[q]) env.mDecayBlendLUT = nullptr;
    }
}

// The filter's knobs turned while the notes sound, at blocks 26 and 40: the second turn restarts the glide, which
// ends and snaps before the render does. The mid-note change of Play is set beforehand, so that only the turns
// move anything; every envelope has settled or ended by the first turn.
constexpr int kFilterTurnBlocks[] = {26, 40};
bool FilterTurnBlock(int b)
{
  return std::find(std::begin(kFilterTurnBlocks), std::end(kFilterTurnBlocks), b) != std::end(kFilterTurnBlocks);
}

const Scenario kFilterTurns[] = {
    {"the Speed knob turned twice over ladders of every tap that follow their envelopes, then the resonance, the mix, "
     "the key follow, both follows and the source master with it",
     1, -1,
     [](State& s)
     {
       SixAudible(s);
       for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + i % 4;
       s.mSpeedType = kSpeedTypeMoo;
       s.mSpeedCoef = 0.3;
       s.mSpeedReso = 0.4;
       s.mFollowOwn = 0.5;
       s.mRatio[1] = 2.5;
       s.mAmpMatrix[6][1] = 0.6;
     },
     TimedEnvelopes,
     [](State& s, int b)
     {
       if (b == kFilterTurnBlocks[0]) s.mSpeedCoef = 0.12;
       if (b == kFilterTurnBlocks[1])
       {
         s.mSpeedCoef = 0.5;
         s.mSpeedReso = 0.8;
         s.mSpeedMix = 0.6;
         s.mKeyFollow = 3.0;
         s.mFollowOwn = 0.2;
         s.mFollowSpeed = 0.3;
         s.mSrcMaster = -0.3;
       }
       if (FilterTurnBlock(b)) s.mParamChangeCount.fetch_add(1);
     },
     nullptr, 22050.0},
    // The openings hold but for the turns: the envelopes sustain, nothing follows them.
    {"the Speed knob and the mix turned over state-variable stages with Brake, then the resonance alone", 0, -1,
     [](State& s)
     {
       SixAudible(s);
       for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 4 - i % 3;
       s.mSpeedType = kSpeedTypeSvf;
       s.mBrake = true;
       s.mSpeedCoef = 0.2;
       s.mSpeedReso = 0.3;
       s.mRatio[1] = 2.5;
       s.mAmpMatrix[6][1] = 0.6;
     },
     TimedEnvelopes,
     [](State& s, int b)
     {
       if (b == kFilterTurnBlocks[0])
       {
         s.mSpeedCoef = 0.45;
         s.mSpeedMix = 0.3;
       }
       if (b == kFilterTurnBlocks[1]) s.mSpeedReso = 0.95;
       if (FilterTurnBlock(b)) s.mParamChangeCount.fetch_add(1);
     },
     nullptr, 16000.0},
    // The velocity raises the Speed amount by up to 3.2 times: each voice's filter opens, or closes, at a sample
    // of its own within the glide.
    {"the Speed knob turned to open followers that bypass while open, and back to close them", 1, -1,
     [](State& s)
     {
       SixAudible(s);
       for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + i % 2;
       s.mSpeedType = kSpeedTypeSpeed;
       s.mSpeedDyn = 12.0;
       s.mSpeedCoef = 0.2;
       s.mSpeedReso = 0.5;
       s.mSpeedMix = 0.8;
       s.mRatio[1] = 2.5;
       s.mAmpMatrix[6][1] = 0.6;
     },
     TimedEnvelopes,
     [](State& s, int b)
     {
       if (b == kFilterTurnBlocks[0]) s.mSpeedCoef = 0.6;
       if (b == kFilterTurnBlocks[1]) s.mSpeedCoef = 0.2;
       if (FilterTurnBlock(b)) s.mParamChangeCount.fetch_add(1);
     },
     nullptr, 22050.0},
};

// The rows the grouped renders are held to, each a test of its own: under the sanitizers, all of them together
// take longer than one test may.
const std::vector<Scenario>& GroupScenarios()
{
  static const std::vector<Scenario> scenarios = {
      {"default sound", 0, -1, [](State&) {}},
      {"cross-modulation, every phase and amplitude mode, voice-sum cells", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
           for (int c = 0; c < 7; ++c)
           {
             s.mPhaseMatrix[i][c] = 0.05 * (1 + (i + c) % 5) * ((i + c) % 2 ? -1.0 : 1.0);
             s.mPhaseMode[i][c] = static_cast<uint8_t>((i + 2 * c) % 5);
             s.mAmpMatrix[i][c] = 0.2 * ((i * c) % 3);
             s.mAmpMode[i][c] = static_cast<uint8_t>((i + c) % 3);
           }
         s.mCosineLevel[2] = -0.5;
         s.mCosineMultiply[2] = 1.0;
         s.mPhaseDeg[3] = 90.0;
       }},
      {"negative amplitude cells of every mode, shaped phase cells on an LFO column and the voice sum", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mIsLFO[5] = true;
         s.mRatio[5] = 2.0;
         s.mCosineLevel[5] = 0.5;
         for (int i = 0; i < 5; ++i)
         {
           s.mPhaseMatrix[i][5] = 0.3;
           s.mPhaseMode[i][5] = static_cast<uint8_t>(i); // x0.1, x1, x10, root, 1 - root of the rest
           s.mPhaseMatrix[i][(i + 1) % 5] = 0.6;
           s.mPhaseMode[i][(i + 1) % 5] = static_cast<uint8_t>(4 - i);
           s.mPhaseMatrix[i][6] = -0.2;
           s.mPhaseMode[i][6] = kPhaseScaleInvSqrt;
           for (int c = 0; c < 7; ++c)
           {
             s.mAmpMatrix[i][c] = c == i ? 0.0 : -0.3 * (1 + (i + c) % 3);
             s.mAmpMode[i][c] = static_cast<uint8_t>((i + 2 * c) % 3);
           }
         }
         s.mAmpMatrix[0][2] = 1.7; // beyond the cell's range: it holds at full weight
         // Levels the velocity moves, up and (a negative range) down, one of them on a muted modulator.
         s.mModRoute[State::kDestOscLevel + 1] = {1, 0};
         s.mStripModRange[1] = 80.0;
         s.mModRoute[State::kDestOscLevel + 3] = {1, 0};
         s.mStripModRange[3] = -40.0;
         s.mStripMute[3] = true;
       }},
      {"x1 phase rows with voice-sum cells, cosine parts and velocity-driven levels", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
           for (int c = 0; c < 7; ++c)
             s.mPhaseMatrix[i][c] = (i + c) % 3 == 0 ? 0.0 : 0.04 * (1 + (i + c) % 4) * ((i + c) % 2 ? -1.0 : 1.0);
         s.mCosineLevel[1] = 0.6;
         s.mCosineDyn[1] = 0.5;
         s.mCosineLevel[3] = -0.4;
         s.mCosineMultiply[3] = 1.0;
         s.mCosPhaseDyn[3] = 30.0;
         s.mSineDyn[0] = 0.5;
         s.mPhaseDyn[4] = 20.0;
         s.mPhaseDeg[4] = 45.0;
       }},
      {"routes on the mod wheel, held before it moves, while it moves and after", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         constexpr uint16_t kWheel = 1 << 2;
         s.mPhaseMatrix[0][1] = 0.3;
         s.mSineDyn[1] = 0.7;
         s.mFmDyn = 0.5;
         s.mStripModRange[2] = -60.0;
         s.mModRoute[6 + State::kDestSine] = {kWheel | 1, kModLawPlain};
         s.mModRoute[State::kDestFmDyn] = {kWheel, kModLawPlain};
         s.mModRoute[State::kDestOscLevel + 2] = {kWheel, kModLawRandom};
       }},
      {"LFOs, beat-locked and keyed, read by the phase matrix", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mIsLFO[4] = s.mIsLFO[5] = true;
         s.mKeyMode[5] = false;
         s.mRatio[4] = 3.0;
         for (int i = 0; i < 4; ++i) s.mPhaseMatrix[i][4 + i % 2] = 0.3;
       }},
      {"voice filters of each type with spread poles and curve", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + i % 4;
         s.mSpeedType = kSpeedTypeMoo;
         s.mSpeedCoef = 0.2;
         s.mSpeedReso = 0.6;
         s.mPoleSpread = 0.4;
         s.mSpeedPower = 2.0;
         s.mSrcMaster = 0.3;
         s.mFollowOwn = 0.5;
       }},
      {"key-followed voice filters in the lanes, the key follow moved in mid-note and gliding there", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + i % 4;
         s.mSpeedType = kSpeedTypeEco;
         s.mSpeedCoef = 0.25;
         s.mSpeedReso = 0.3;
         s.mKeyFollow = 4.5;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b != 40) return;
         s.mKeyFollow = -6.0;
         s.mParamChangeCount.fetch_add(1);
       }},
      {"ladder filters that follow their envelopes, the Speed envelope and the voice sum, poles spread", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mOscPoles[i] = 1 + i % 4;
           s.mSustain[i] = 0.4 + 0.1 * i;
         }
         s.mAmpMatrix[6][0] = 2.0; // driven past the soft limit
         s.mSpeedType = kSpeedTypeMoo;
         s.mSpeedCoef = 0.3;
         s.mSpeedReso = 0.95; // the feedback's cap
         s.mPoleSpread = 0.4;
         s.mSrcMaster = -0.3;
         s.mFollowOwn = 0.5;
         s.mFollowSpeed = 0.3;
         s.mSpeedMix = 0.7;
       }},
      {"ladders opened to the top of the band at full resonance, whose feedback is held there, their envelopes moving "
       "the openings across the hold",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + i % 4;
         s.mSpeedType = kSpeedType303;
         s.mSpeedCoef = 0.7;
         s.mSpeedReso = 1.0;
         s.mFollowOwn = 0.5;
       }},
      {"key-followed ladders on every oscillator that follow their envelopes and the voice sum, each lane its own base",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mOscPoles[i] = 1 + i % 4;
           s.mSustain[i] = 0.3 + 0.1 * i;
         }
         s.mSpeedType = kSpeedTypeMoo;
         s.mSpeedCoef = 0.25;
         s.mSpeedReso = 0.4;
         s.mKeyFollow = 4.5;
         s.mSrcMaster = 0.4;
         s.mFollowOwn = 0.5;
       }},
      // A ladder runs all four stages whatever its pole count; raised mid-note, the stages it did not tap take over.
      {"ladders of one and two poles raised to four and back while the voices hold", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + i % 2;
         s.mSpeedType = kSpeedTypeMoo;
         s.mSpeedCoef = 0.2;
         s.mSpeedReso = 0.6;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b == 40)
           for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 4;
         if (b == 46)
           for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + i % 2;
       }},
      {"saturating ladders with the wet side inverted", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 4 - i % 3;
         s.mSpeedType = kSpeedType303;
         s.mSpeedCoef = 0.1;
         s.mSpeedReso = 0.5;
         s.mMixFlip = true;
         s.mSpeedMix = 0.4;
         s.mFollowOwn = -0.2;
       }},
      {"ladder and one-pole filters that follow nothing, their openings held at the amount", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + i % 4;
         s.mSpeedType = kSpeedTypeMoo;
         s.mSpeedCoef = 0.2;
         s.mSpeedReso = 0.5;
       }},
      {"state-variable chains that follow their envelopes and the Speed envelope, not the voice sum", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mOscPoles[i] = 1 + i % 4;
           s.mSustain[i] = 0.3 + 0.1 * i;
         }
         s.mSpeedType = kSpeedTypeSvf;
         s.mSpeedCoef = 0.2;
         s.mSpeedReso = 0.5;
         s.mFollowOwn = 0.3;
         s.mFollowSpeed = 0.5;
         s.mSpeedSustain = 0.2;
       },
       [](Render::Engine& e)
       {
         // The oscillators' envelopes settle within the first blocks, the Speed envelope's decay goes on past them.
         TimedEnvelopes(e);
         LUTEnvelope<double>& speed = e.mSpeedEnv;
         speed.mAttackInc = 1.0 / (speed.mRate * 0.003);
         speed.mDecayInc = 1.0 / (speed.mRate * 0.4);
       },
       nullptr,
       [](Render::Engine& e, int b)
       {
         if (b == 0) e.mSpeedEnv.Start(1.0, 0.0, 0.2);
       }},
      {"one-pole chains with feedback, inverted, that follow their envelopes", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mOscPoles[i] = 1 + (i + 1) % 4;
           s.mSustain[i] = 0.3 + 0.1 * i;
         }
         s.mSpeedType = kSpeedTypeEco;
         s.mSpeedCoef = 0.15;
         s.mSpeedReso = 0.7;
         s.mPoleSpread = 0.6;
         s.mBrake = true;
         s.mMixFlip = true;
         s.mFollowOwn = 0.4;
       }},
      {"state-variable chains, band-pass last with Brake, following the voice sum", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 4 - i % 4;
         s.mSpeedType = kSpeedTypeSvf;
         s.mSpeedCoef = 0.25;
         s.mSpeedReso = 0.9;
         s.mPoleSpread = 0.3;
         s.mBrake = true;
         s.mSrcMaster = 0.5;
         s.mFollowSpeed = -0.3;
         s.mSpeedMix = 0.8;
       }},
      {"followers that open and close with their envelopes, unspread, with resonance", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mOscPoles[i] = 1 + i % 4;
           s.mSustain[i] = 0.1 + 0.15 * i; // some settle open, some closed
         }
         s.mAmpMatrix[6][0] = 2.0; // driven past the soft limit
         s.mSpeedType = kSpeedTypeSpeed;
         s.mSpeedCoef = 0.3;
         s.mSpeedReso = 0.8;
         s.mFollowOwn = 0.6;
         s.mSpeedMix = 0.9;
       }},
      {"followers with spread poles that open and close, a one-pole filter after many-pole ones", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mOscPoles[i] = i == 5 ? 1 : 2 + i % 3; // only a one-pole filter may bypass while spread
           s.mSustain[i] = 0.75 + 0.03 * i;         // settled just open, where spread poles still move
         }
         s.mSpeedType = kSpeedTypeSpeed;
         s.mSpeedCoef = 0.3;
         s.mSpeedReso = 0.8;
         s.mPoleSpread = 1.0;
         s.mFollowOwn = 0.6;
         s.mSpeedMix = 0.9;
       }},
      {"braked followers with spread poles and the wet side inverted, following the voice sum", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 4 - i % 4;
         s.mSpeedType = kSpeedTypeSpeed;
         s.mSpeedCoef = 0.4;
         s.mSpeedReso = 0.5;
         s.mPoleSpread = 0.5;
         s.mBrake = true;
         s.mMixFlip = true;
         s.mSrcMaster = 0.6;
         s.mFollowOwn = 0.3;
       }},
      {"moving averages of spread poles with resonance, their windows moving with the envelopes and voice sum", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mOscPoles[i] = 1 + i % 4;
           s.mSustain[i] = 0.2 + 0.1 * i;
         }
         s.mAmpMatrix[6][0] = 2.0; // driven past the soft limit
         s.mSpeedType = kSpeedTypeFav;
         s.mSpeedCoef = 0.03;
         s.mSpeedReso = 0.3;
         s.mPoleSpread = 0.5;
         s.mSrcMaster = 0.4;
         s.mFollowOwn = 0.7;
         s.mFollowSpeed = -0.2;
         s.mSpeedMix = 0.8;
       }},
      {"braked moving averages, the wet side inverted, over windows as long as the ring", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 4 - i % 4;
         s.mSpeedType = kSpeedTypeFav;
         s.mSpeedCoef = 0.002; // windows of the ring's full length
         s.mSpeedReso = 0.6;
         s.mPoleSpread = 0.2;
         s.mBrake = true;
         s.mMixFlip = true;
       }},
      {"followers shaped by the power curve, resonant, opening and closing with their envelopes", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mOscPoles[i] = 1 + i % 4;
           s.mSustain[i] = 0.1 + 0.15 * i;
         }
         s.mSpeedType = kSpeedTypeSpeed;
         s.mSpeedCoef = 0.3;
         s.mSpeedReso = 0.7;
         s.mSpeedPower = 0.5;
         s.mFollowOwn = 0.6;
       }},
      {"braked moving averages shaped by the power curve, following their envelopes", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + (i + 2) % 4;
         s.mSpeedType = kSpeedTypeFav;
         s.mSpeedCoef = 0.05;
         s.mSpeedReso = 0.4;
         s.mSpeedPower = 3.0;
         s.mBrake = true;
         s.mFollowOwn = 0.5;
       }},
      {"frame sets and space tables", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 2; ++i)
         {
           s.mWaveMode[i] = 1 + i;
           s.mWaveFrames[i] = SyntheticFrameSet().data();
           s.mAB[i] = 0.3;
           s.mABC[i] = 0.6;
         }
         s.mWaveMode[2] = 3;
         s.mSpaceTable[2].store(&Space());
         s.mABC[2] = 0.7;
         s.mModRoute[6 * 2 + State::kDestAB] = {0x0004, 0}; // the mod wheel moves the space blend
         s.mABDyn[2] = 0.5;
         s.mOscSyncMode = 2;
       }},
      {"soft-limited open filters, fixed pitch, unheard and switched-off oscillators read by the matrix", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 4; ++i)
         {
           s.mAmpMatrix[6][i] = 1.0;
           s.mCosineLevel[i] = i % 2 ? 1.0 : -1.0;
         }
         s.mAmpMatrix[6][4] = 0.0; // read by nothing: it only keeps its phase running
         s.mOscOn[5] = false;
         s.mPhaseMatrix[0][5] = 0.3;
         s.mPhaseMatrix[1][2] = 0.2;
         s.mPhaseMatrix[3][6] = 0.1;
         s.mFixed[2] = true;
         s.mFixedHz[2] = 300.0;
         s.mPhaseDyn[1] = 30.0;
         std::fill(std::begin(s.mKlsGain[1]), std::end(s.mKlsGain[1]), 1.6); // beyond the soft limit's knee
         s.mCosineMultiply[3] = 1.0;
       }},
      {"open followers of up to four poles that close in mid-note, from the memories their open run left", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mOscPoles[i] = 1 + i % 4;
         s.mSpeedReso = 0.4;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b != 20) return;
         s.mSpeedCoef = 0.3;
         s.mParamChangeCount.fetch_add(1);
       }},
      {"space tables with their cross-fade, blends past 100 % and sides apart, one read from its samples", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         const double abs[3] = {0.6, 1.4, 1.0}, abcs[3] = {0.7, 1.5, 2.0};
         for (int i = 0; i < 3; ++i)
         {
           s.mWaveMode[i] = 3;
           s.mSpaceTable[i].store(i == 1 ? &LongSpace() : &Space());
           s.mAB[i] = abs[i];
           s.mABC[i] = abcs[i];
           s.mPhaseMatrix[i][4] = 0.2; // oscillator 5's sides differ: so do the readers' positions
         }
         s.mCosineLevel[4] = 0.7;
         s.mSpaceXFade[1] = 512; // a short loop
         s.mOscSyncMode = 2;
       }},
      {"space tables and frame sets that hear their cosine sides, blends below and past 100 %", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         const spacetables::SpaceTable* tables[3] = {&Space(), &FullSpace(), &MainOnlySpace()};
         const double abs[5] = {0.6, 1.4, 0.8, 0.45, 1.6}, abcs[5] = {1.5, 0.7, 2.0, 1.0, 0.6};
         for (int i = 0; i < 5; ++i)
         {
           if (i < 3)
           {
             s.mWaveMode[i] = 3;
             s.mSpaceTable[i].store(tables[i]);
           }
           else
           {
             s.mWaveMode[i] = i == 3 ? 1 : 2; // Table, Morph
             s.mWaveFrames[i] = SyntheticFrameSet().data();
           }
           s.mAB[i] = abs[i];
           s.mABC[i] = abcs[i];
           s.mCosineLevel[i] = i % 2 ? -0.6 : 0.5;
           s.mCosPhase[i] = 0.1 * i;
           s.mPhaseMatrix[i][5] = 0.2; // the sides apart
         }
         s.mCosineMultiply[1] = 1.0;
         s.mCosineDyn[3] = 1.0; // velocity takes the cosine side away in the louder notes only
         s.mSpaceXFade[0] = 512;
         s.mOscSyncMode = 2;
       }},
      {"space tables whose cosine sides read the second and fifth arrays at the sides' mean position, sides alike "
       "and apart, one fading",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         const double abs[3] = {0.7, 1.5, 0.3}, abcs[3] = {1.4, 0.8, 1.8};
         for (int i = 0; i < 3; ++i)
         {
           s.mWaveMode[i] = 3;
           s.mSpaceTable[i].store(&MeanPositionSpace());
           s.mAB[i] = abs[i];
           s.mABC[i] = abcs[i];
           s.mCosineLevel[i] = i % 2 ? -0.8 : 0.6;
           s.mCosPhase[i] = 0.15 * i;
         }
         s.mCosineLevel[4] = 0.7;
         s.mPhaseMatrix[1][4] = 0.25; // oscillator 5's sides differ, so do oscillator 2's; 1 and 3 keep theirs alike
         s.mSpaceXFade[2] = 512;
         s.mOscSyncMode = 2;
       }},
      {"still space tables of one form, sides alike and apart, blends below and past 100 %", 1, -1,
       [](State& s) { StillSpaceTables(s, nullptr, false); }},
      {"still space tables, one with its cross-fade running", 1, -1,
       [](State& s) { StillSpaceTables(s, nullptr, true); }},
      {"still space tables, one with fewer arrays", 1, -1, [](State& s) { StillSpaceTables(s, &Space(), false); }},
      {"still space tables, one read from its samples", 0, -1,
       [](State& s) { StillSpaceTables(s, &LongSpace(), false); }},
      {"space tables nothing hears, moving on through their frames and loops until one is heard", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i : {1, 4, 5})
         {
           s.mWaveMode[i] = 3;
           s.mSpaceTable[i].store(&Space());
           s.mRatio[i] = 3.0 + i; // several wraps per block: the frames pass the loop point
           s.mAmpMatrix[6][i] = 0.0;
         }
         s.mSpaceTable[0].store(&Space()); // heard, in Space mode
         s.mWaveMode[0] = 3;
         s.mSpaceXFade[4] = 512;
         s.mOscSyncMode = 2;
       }},
      {"space tables swapped for others while the voices hold, without a parameter change", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 3; ++i)
         {
           s.mWaveMode[i] = 3;
           s.mSpaceTable[i].store(&Space());
           s.mABC[i] = 0.6 + 0.4 * i;
         }
         s.mOscSyncMode = 2;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b == 6) s.mSpaceTable[0].store(&FullSpace());
         if (b == 8) s.mSpaceTable[1].store(&MainOnlySpace());
         if (b == 40) s.mSpaceTable[2].store(&FullSpace());
         if (b == 44) s.mSpaceTable[0].store(&Space());
       }},
      {"phase modes and an LFO switch changed while the voices hold, without a parameter change", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
           for (int c = 0; c < 6; ++c) s.mPhaseMatrix[i][c] = (i + c) % 3 ? 0.2 : 0.0;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b == 40) StoreShared(s.mPhaseMode[0][1], uint8_t{3});
         if (b == 44) s.mIsLFO[5] = true;
         if (b == 46) StoreShared(s.mPhaseMode[0][1], uint8_t{kPhaseScaleOne});
       }},
      {"routes set and changed while the voices hold, without a parameter change", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mSineDyn[2] = 0.6;
         s.mStripModRange[1] = 70.0;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b == 40) s.mModRoute[State::kDestOscLevel + 1] = {1, kModLawPlain};
         if (b == 44) s.mModRoute[6 * 2 + State::kDestSine] = {1, kModLawRandom};
         if (b == 46) s.mModRoute[State::kDestOscLevel + 1] = {1, kModLawRandom};
       }},
      {"frame sets in Table mode up to and past 100 % and in Morph mode, sides apart", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         const int modes[4] = {1, 1, 2, 2};
         const double abs[4] = {0.45, 1.6, 0.3, 0.8}, abcs[4] = {1.0, 1.0, 0.6, 1.7};
         for (int i = 0; i < 4; ++i)
         {
           s.mWaveMode[i] = modes[i];
           s.mWaveFrames[i] = SyntheticFrameSet().data();
           s.mAB[i] = abs[i];
           s.mABC[i] = abcs[i];
           s.mPhaseMatrix[i][4] = 0.25;
         }
         s.mCosineLevel[4] = 0.7;
       }},
      {"frame sets on their last frame, their first and between two, hearing their cosine sides where the sides read",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         const int modes[5] = {1, 2, 2, 1, 2};
         const double abs[5] = {0.0, 0.0, 0.55, 1.0, 1.2}, abcs[5] = {1.0, 1.3, 0.8, 1.0, 0.6};
         for (int i = 0; i < 5; ++i)
         {
           s.mWaveMode[i] = modes[i];
           s.mWaveFrames[i] = SyntheticFrameSet().data();
           s.mAB[i] = abs[i];
           s.mABC[i] = abcs[i];
           s.mCosineLevel[i] = i % 2 ? -0.7 : 0.6;
           s.mCosPhase[i] = i < 3 ? 0.0 : 0.25; // at 0 the cosine side reads where the sides do
         }
         s.mCosineMultiply[2] = 1.0;
       }},
      {"frame sets whose frames follow the velocity, the softest voices on the last frame and the others between two",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 3; ++i)
         {
           s.mWaveMode[i] = i == 1 ? 2 : 1; // Table, Morph
           s.mWaveFrames[i] = SyntheticFrameSet().data();
           s.mAB[i] = -0.5 + 0.05 * i; // held at 0 below the velocity that lifts it
           s.mABDyn[i] = 1.0;
           s.mModRoute[6 * i + State::kDestAB] = {1, kModLawPlain};
           s.mABC[i] = 0.7;
           s.mCosineLevel[i] = i == 2 ? -0.5 : 0.0;
           s.mCosPhase[i] = 0.25;
         }
         s.mPhaseMatrix[0][4] = 0.25; // the sides apart
       }},
      {"strip-muted modulators in stacks, a keyed LFO on every row and a pitch envelope from a decaying envelope", 0,
       -1,
       [](State& s)
       {
         SixAudible(s);
         s.mStripMute[1] = s.mStripMute[5] = true;
         s.mAmpMatrix[6][1] = -0.7; // a muted oscillator's level counts by its size
         s.mPhaseMatrix[0][1] = 0.4;
         for (int i = 2; i < 4; ++i) s.mPhaseMatrix[i][5] = 0.3;
         s.mPhaseMatrix[5][5] = 0.2; // feedback
         s.mIsLFO[4] = true;
         s.mRatio[4] = 3.0;
         s.mCosineLevel[4] = 0.2;
         for (int i = 0; i < 6; ++i)
           if (i != 4) s.mPhaseMatrix[i][4] = i == 3 ? -1.5 : 0.1; // -1.5: the bend can stop the phase
         s.mSustain[0] = 0.5;
         s.mPitchSource = 1;
         s.mEgToPitch = 2.0;
       }},
      // Lanes whose pitch envelopes differ in one chunk: the odd voices' smoothed depth is put to 0 (and counted as a
      // write of their smoothed values), so their frequency holds beside lanes whose envelope moves it per sample.
      {"a pitch envelope from a decaying envelope in some lanes, none in the others", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mPhaseMatrix[0][1] = 0.4;
         s.mSustain[0] = 0.5;
         s.mPitchSource = 1;
         s.mEgToPitch = 2.0;
       },
       nullptr, nullptr,
       [](Render::Engine& e, int)
       {
         for (int v = 1; v < 32; v += 2)
         {
           Ardelon4Voice& voice = e.GetVoice(v);
           if (voice.mSmoothed.mEgToPitch == 0.0) continue;
           voice.mSmoothed.mEgToPitch = 0.0;
           ++voice.mSmoothedWrites;
         }
       }},
      {"cosine readers that modulate themselves and hear their cosine sides, bent by an LFO through x0.1 cells that "
       "pushes their sides apart in the lower notes only, state-variable filters, in a chord of twenty",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mIsLFO[5] = true;
         s.mRatio[5] = 0.5;
         // The key takes the LFO's cosine part away from note 67 up, where the sides stay alike: the chord's upper
         // notes, beside lower notes apart in the first register and alone in the second.
         s.mCosineLevel[5] = -0.52;
         s.mCosineDyn[5] = 1.0;
         s.mModRoute[6 * 5 + State::kDestCosine] = {1 << 1, kModLawPlain};
         for (int i = 0; i < 3; ++i)
         {
           s.mPhaseMatrix[i][i] = 0.4;
           s.mPhaseMatrix[i][5] = 0.3;
           s.mPhaseMode[i][5] = kPhaseScaleTenth;
           s.mCosineLevel[i] = i == 1 ? -0.3 : 0.4;
           s.mCosPhase[i] = 0.25;
         }
         s.mAmpMatrix[6][3] = s.mAmpMatrix[6][4] = 0.0;
         s.mSpeedType = kSpeedTypeSvf;
         s.mSpeedCoef = 0.3;
         s.mSpeedReso = 0.4;
       },
       nullptr, nullptr, nullptr, 48000.0, 20},
      {"a pitch envelope from the Speed envelope, LFO rows alongside voice-sum cells", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mIsLFO[5] = true;
         s.mRatio[5] = 0.5;
         s.mCosineLevel[5] = -0.6;
         for (int i = 0; i < 5; ++i)
         {
           s.mPhaseMatrix[i][5] = 0.2;
           s.mPhaseMatrix[i][6] = 0.05;
         }
         s.mPitchSource = 7;
         s.mEgToPitch = -3.0;
       }},
      {"space tables on every oscillator hearing their cosine sides, pushed apart by an LFO, in modulator stacks with "
       "feedback, a pitch envelope, a phase depth on decaying envelopes and frames past their loop",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mWaveMode[i] = 3;
           s.mSpaceTable[i].store(&MeanPositionSpace());
           s.mCosineLevel[i] = i % 2 ? 0.15 : 0.2;
           s.mCosPhase[i] = 0.25;
           s.mSustain[i] = 0.3 + 0.1 * i;
           if (i != 4) s.mPhaseMatrix[i][4] = 0.05;
         }
         s.mIsLFO[4] = true;
         s.mRatio[4] = 3.0;
         s.mRatio[5] = 4.0; // several wraps per block: the frames pass the loop point
         s.mPhaseMatrix[0][1] = 0.4;
         for (int i : {2, 3, 5}) s.mPhaseMatrix[i][5] = 0.3; // 5 onto itself: feedback
         s.mPhaseDyn[3] = 40.0;
         s.mModRoute[6 * 3 + State::kDestPhase] = {1, kModLawPlain}; // the velocity sets the phase depth
         s.mPhaseDeg[2] = 30.0;
         s.mSpaceXFade[5] = 512;
         s.mPitchSource = 1;
         s.mEgToPitch = 1.5;
         s.mOscSyncMode = 2;
       },
       TimedEnvelopes},
      {"space tables of one form and cosine readers bent and pushed apart by an LFO, a pitch envelope, stacks that "
       "read the oscillators above and below them, one engaged filter",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         const double abs[6] = {0.6, 1.4, 1.0, 0.3, 0.0, 1.7}, abcs[6] = {1.5, 0.7, 2.0, 1.0, 0.0, 0.4};
         for (int i = 0; i < 6; ++i)
         {
           if (i != 2 && i != 4) // 3 and the LFO read the cosine table alone
           {
             s.mWaveMode[i] = 3;
             s.mSpaceTable[i].store(&CommonSpace());
             s.mSpaceXFade[i] = 0;
           }
           s.mAB[i] = abs[i];
           s.mABC[i] = abcs[i];
           s.mCosineLevel[i] = i % 2 ? -0.4 : 0.3;
           s.mCosPhase[i] = 0.25;
           s.mSustain[i] = 0.3 + 0.1 * i;
           if (i != 4) s.mPhaseMatrix[i][4] = i == 1 ? -1.5 : 0.05; // -1.5: the bend can stop the phase
         }
         s.mIsLFO[4] = true;
         s.mRatio[4] = 3.0;
         s.mCosineLevel[4] = 0.2;
         s.mPhaseMatrix[0][1] = 0.4;
         for (int i : {2, 3, 5}) s.mPhaseMatrix[i][5] = 0.3; // 6 onto itself: feedback
         s.mPhaseMatrix[3][0] = 0.2;                         // 4 reads 1 before 1 moves on
         s.mPhaseMatrix[5][2] = 0.25;                        // 6 reads 3 before 3 reads 6
         s.mPhaseMatrix[1][6] = 0.05;                        // the voice sum
         s.mPhaseDeg[2] = 30.0;
         s.mCosineMultiply[3] = 1.0;
         s.mOscPoles[3] = 2;
         s.mSpeedType = kSpeedTypeMoo;
         s.mSpeedCoef = 0.3;
         s.mSpeedReso = 0.4;
         s.mPitchSource = 1;
         s.mEgToPitch = 1.5;
         s.mOscSyncMode = 2;
       },
       TimedEnvelopes},
      {"frame sets of both kinds held still beside cosine readers, blends below, at and past 100 %, sides alike and "
       "apart, cosine sides heard at and away from the left side's reads, one engaged filter",
       1, -1, [](State& s) { FrameSetSound(s, false); }, TimedEnvelopes},
      {"frame sets of both kinds bent and pushed apart by an LFO, a pitch envelope, stacks that read the oscillators "
       "above and below them",
       1, -1, [](State& s) { FrameSetSound(s, true); }, TimedEnvelopes},
      {"timed shaped and blended envelopes in a chord of twenty, unscaled by the key, that move together", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mSustain[i] = 0.15 + 0.12 * i;
       },
       [](Render::Engine& e)
       {
         TimedEnvelopes(e);
         e.SetOscEnvLUTs(ShapedEnvelopes().stages, ShapedEnvelopes().blends);
       },
       nullptr, nullptr, 48000.0, 20},
      {"timed envelopes through every stage, shaped and blended, key-rate scaled, a pitch envelope from one", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mSustain[i] = 0.15 + 0.12 * i;
           s.mKbdRate[i] = i;
         }
         s.mPitchSource = 3;
         s.mEgToPitch = 1.5;
       },
       [](Render::Engine& e)
       {
         TimedEnvelopes(e);
         e.SetOscEnvLUTs(ShapedEnvelopes().stages, ShapedEnvelopes().blends);
       }},
      {"slow envelopes through every stage at 16x, shaped and blended, key-rate scaled, a pitch envelope, one "
       "oscillator unheard through a retrigger until the change in mid-note",
       4, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mAmpMatrix[6][1] = 0.0;
         for (int i = 0; i < 6; ++i)
         {
           s.mSustain[i] = 0.2 + 0.1 * i;
           s.mKbdRate[i] = 7 - i;
         }
         s.mPitchSource = 2;
         s.mEgToPitch = -0.8;
       },
       [](Render::Engine& e)
       {
         SlowEnvelopes(e);
         e.SetOscEnvLUTs(ShapedEnvelopes().stages, ShapedEnvelopes().blends);
       }},
      {"slow envelopes at 16x with one straight segment beside shaped ones, a blend over a straight decay", 4, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mSustain[i] = 0.25 + 0.1 * i;
           s.mKbdRate[i] = 7 - i;
         }
       },
       [](Render::Engine& e)
       {
         SlowEnvelopes(e);
         e.SetOscEnvLUTs(ShapedEnvelopes().stages, ShapedEnvelopes().blends);
         for (int v = 0; v < 32; ++v)
           for (int q = 0; q < 6; ++q)
           {
             LUTEnvelope<double>& env = e.GetVoice(v).GetEnvelope(q);
             if (q % 3 == 0) env.mAttackLUT = nullptr;
             if (q % 3 == 1) env.mDecayLUT = nullptr; // the blend still shapes it
             if (q % 3 == 2) env.mReleaseLUT = nullptr;
           }
       }},
      {"slow unscaled envelopes at 16x, straight and shaped attacks and decays side by side, plain and blended", 4, -1,
       KeptEnvelopeLevels, KeptEnvelopes},
      {"the same envelopes in a chord of twenty, whose voices attack, decay, sustain and release together", 4, -1,
       KeptEnvelopeLevels, KeptEnvelopes, nullptr, nullptr, 48000.0, 20},
      // A segment position outside 0..1, which no note leaves but the envelope's fields allow, reads as the nearest
      // end until the envelope steps back in.
      {"slow unscaled envelopes at 16x whose attacks and decays are put back before their starts", 4, -1,
       KeptEnvelopeLevels, KeptEnvelopes, nullptr,
       [](Render::Engine& e, int b)
       {
         if (b != 6 && b != 22 && b != 44) return;
         for (int v = 0; v < 32; v += 3)
           for (int q = 0; q < 6; ++q)
           {
             LUTEnvelope<double>& env = e.GetVoice(v).GetEnvelope(q);
             if (env.mStage == LUTEnvelope<double>::kAttack || env.mStage == LUTEnvelope<double>::kDecay)
               env.mPos = -0.0004 * (1 + q);
           }
       }},
      {"timed straight envelopes without blend, one without sustain, one voice's tables apart", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mSustain[i] = 0.9 - 0.13 * i;
       },
       [](Render::Engine& e)
       {
         TimedEnvelopes(e);
         for (int v = 0; v < 32; ++v)
           for (int q = 0; q < 6; ++q)
           {
             LUTEnvelope<double>& env = e.GetVoice(v).GetEnvelope(q);
             env.mDecayBlendLUT = nullptr;
             env.mSustainEnabled = q != 2; // the decay runs on into the release
           }
         e.GetVoice(3).GetEnvelope(4).mAttackLUT = ShapedEnvelopes().stages[4][0];
       }},
      // Lanes are kept from call to call while their voices stay: here voices end, start and are stolen while
      // others hold, so a group's voices move between lanes and runs in mid-note.
      {"eight voices that end, start and are stolen while others hold", 1, 3,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i) s.mSustain[i] = 0.5 + 0.08 * i;
       },
       TimedEnvelopes},
      {"the mid-note change set beforehand, so that it moves nothing and the voices stay in their lanes", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       }},
      {"an unheard oscillator whose decay runs on into its release, heard from the change in mid-note on", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mAmpMatrix[6][1] = 0.0;
       },
       [](Render::Engine& e)
       {
         TimedEnvelopes(e);
         for (int v = 0; v < 32; ++v) e.GetVoice(v).GetEnvelope(1).mSustainEnabled = false;
       }},
      {"six oscillators each phase-modulating every other and itself through x1 cells", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
           for (int c = 0; c < 6; ++c) s.mPhaseMatrix[i][c] = 0.3;
       }},
      {"x1 phase cells left out here and there, a switched-off oscillator, an unheard one, outputs past the knee", 0,
       -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
           for (int c = 0; c < 6; ++c) s.mPhaseMatrix[i][c] = c == 4 || (i + 2 * c) % 4 == 0 ? 0.0 : 0.25;
         s.mOscOn[2] = false;
         s.mAmpMatrix[6][4] = 0.0; // read by nothing: unheard
         std::fill(std::begin(s.mKlsGain[1]), std::end(s.mKlsGain[1]), 1.6);
       }},
      {"six oscillators each phase-modulating every other through x1 cells, the mid-note change set beforehand, "
       "phase offsets fixed and moved by the envelopes",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
           for (int c = 0; c < 6; ++c) s.mPhaseMatrix[i][c] = 0.25 + 0.02 * i;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
         s.mPhaseDyn[2] = 40.0;
         s.mPhaseDeg[4] = -30.0;
       },
       TimedEnvelopes},
      {"six carriers, the last modulating itself, the mid-note change set beforehand", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mPhaseMatrix[5][5] = 0.4;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes},
      // Knobs turned while the notes sound: each turn glides the voices toward it for 0.15 s, and a second turn
      // restarts the glide, which ends and snaps before the render does, at the last sample of a call. The mid-note
      // change of Play is set beforehand, so that only the turns move anything.
      {"the FM master turned twice over x1 cross-modulation, a cell that glides to 0 beside new notes that hold it "
       "there",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
           for (int c = 0; c < 6; ++c) s.mPhaseMatrix[i][c] = (i + c) % 3 == 0 ? 0.0 : 0.2 + 0.03 * c;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b == 6) s.mFmMaster = 0.35;
         if (b == 10)
         {
           s.mFmMaster = 1.6;
           s.mPhaseMatrix[2][4] = 0.0;
         }
         if (b == 6 || b == 10) s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 16000.0},
      {"phase cells turned on shaped cells, an LFO column, amplitude rows and the voice sum, the FM master to 0", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         s.mIsLFO[5] = true;
         s.mRatio[5] = 3.0;
         for (int i = 0; i < 5; ++i)
         {
           s.mPhaseMatrix[i][5] = 0.2;
           s.mPhaseMatrix[i][(i + 2) % 5] = 0.3;
           s.mPhaseMode[i][(i + 2) % 5] = static_cast<uint8_t>(i);
           s.mPhaseMatrix[i][6] = 0.1;
           s.mAmpMatrix[i][(i + 1) % 5] = -0.4;
           s.mAmpMode[i][(i + 1) % 5] = static_cast<uint8_t>(i % 3);
         }
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b == 8)
         {
           s.mPhaseMatrix[0][2] = -0.5;
           s.mPhaseMatrix[3][5] = 0.6;
         }
         if (b == 12) s.mFmMaster = 0.0;
         if (b == 8 || b == 12) s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 16000.0},
      {"the FM master turned over space tables and cosine readers", 1, -1,
       [](State& s)
       {
         StillSpaceTables(s, nullptr, false);
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b != 10) return;
         s.mFmMaster = 1.8;
         s.mPhaseMatrix[2][5] = 0.4;
         s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 32000.0},
      {"the FM master and a cell turned over space tables that an LFO bends and pushes apart", 1, -1,
       [](State& s)
       {
         StillSpaceTables(s, nullptr, false);
         s.mIsLFO[5] = true;
         s.mRatio[5] = 3.0;
         for (int i = 0; i < 5; ++i) s.mPhaseMatrix[i][5] = 0.15 + 0.02 * i;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b != 10) return;
         s.mFmMaster = 1.8;
         s.mPhaseMatrix[2][4] = 0.4;
         s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 32000.0},
      {"output levels turned, one to 0, one routed to the velocity, beside the FM master", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 5; ++i) s.mPhaseMatrix[i][i + 1] = 0.3;
         s.mModRoute[State::kDestOscLevel + 4] = {1, 0};
         s.mStripModRange[4] = -30.0;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b == 6)
         {
           s.mAmpMatrix[6][0] = 0.0;
           s.mAmpMatrix[6][4] = 0.9;
           s.mAmpMatrix[6][6] = 0.5;
           s.mFmMaster = 0.7;
           s.mParamChangeCount.fetch_add(1);
         }
       },
       nullptr, 16000.0},
      {"the AM master and amplitude cells turned: a row glides in from 0, the AM master to 0 and back from it",
       1,
       -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 5; ++i)
         {
           s.mPhaseMatrix[i][i + 1] = 0.25;
           s.mAmpMatrix[i][(i + 2) % 6] = i == 3 ? 0.0 : 0.5 - 0.2 * i;
           s.mAmpMode[i][(i + 2) % 6] = static_cast<uint8_t>(i % 3);
         }
         s.mAmpMatrix[1][6] = 0.3;
         s.mAmMaster = 0.8;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b == 6) s.mAmMaster = 1.7;
         if (b == 9) s.mAmpMatrix[3][5] = -0.9;
         if (b == 14) s.mAmMaster = 0.0;
         // Past the snap to 0, so that the rows come back from an AM master of exactly 0.
         if (b == 56)
         {
           s.mAmMaster = 1.2;
           s.mAmpMatrix[0][2] = 0.0;
         }
         if (b == 6 || b == 9 || b == 14 || b == 56) s.mParamChangeCount.fetch_add(1);
       },
       nullptr,
       16000.0,
       5,
       {6, 7, 9, 10, 14, 15, 56, 57, 58}},
      // Ratios and space-table blends turned at block 3, while the first chord sounds, and again at 30, beside its
      // releases and the new notes of 34, which start on the targets and hold still beside the gliding voices.
      {"ratios turned over x1 cross-modulated sines, one up past a cycle per sample", 0, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 5; ++i) s.mPhaseMatrix[i][i + 1] = 0.3;
         s.mPhaseMatrix[2][0] = 0.2;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b == 3)
         {
           s.mRatio[0] = 0.5;
           s.mRatio[5] = 150.0;
         }
         if (b == 30) s.mRatio[2] = 3.75;
         if (b == 3 || b == 30) s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 16000.0, 5, BlocksFrom(3, 8)},
      {"a ratio turned over cross-modulated cosine readers, one of fixed frequency", 1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
         {
           s.mCosineLevel[i] = i % 2 ? -0.5 : 0.4;
           s.mPhaseMatrix[i][(i + 1) % 6] = 0.2 + 0.05 * i;
         }
         s.mCosineMultiply[2] = 1.0;
         s.mFixed[4] = true;
         s.mFixedHz[4] = 310.0;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b == 3) s.mRatio[1] = 1.01;
         if (b == 30)
         {
           s.mRatio[3] = 0.25;
           s.mRatio[4] = 3.0; // fixed: its glide moves nothing
         }
         if (b == 3 || b == 30) s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 16000.0, 5, BlocksFrom(3, 8)},
      {"ratios and an A/B turned over space tables that an LFO bends and a pitch envelope moves", 1, -1,
       [](State& s)
       {
         StillSpaceTables(s, nullptr, false);
         s.mIsLFO[5] = true;
         s.mRatio[5] = 3.0;
         for (int i = 0; i < 5; ++i) s.mPhaseMatrix[i][5] = 0.15 + 0.02 * i;
         s.mPitchSource = 5;
         s.mEgToPitch = 2.0;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b == 3)
         {
           s.mRatio[1] = 1.5;
           s.mRatio[5] = 5.0; // the LFO's
           s.mAB[0] = 1.7;
         }
         if (b == 30) s.mRatio[4] = 0.75;
         if (b == 3 || b == 30) s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 32000.0, 5, BlocksFrom(3, 8)},
      {"A/B and AB/C turned across 100 % over space tables, and their depths off 0 on routes that hold", 1, -1,
       [](State& s)
       {
         StillSpaceTables(s, nullptr, false);
         s.mModRoute[State::kDestAB + 2 * 6] = {1, 0};
         s.mModRoute[State::kDestABC + 3 * 6] = {1, 0};
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b == 3)
         {
           s.mAB[0] = 1.7;
           s.mAB[1] = 0.2;
           s.mABC[1] = 1.9;
           s.mABDyn[2] = 0.5;
           s.mABCDyn[3] = -0.4;
         }
         if (b == 30) s.mABC[0] = 0.5;
         if (b == 3 || b == 30) s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 32000.0, 5, BlocksFrom(3, 8)},
      {"an AB/C depth turned off 0 on a route that follows the envelope: a glide the lanes do not take", 1, -1,
       [](State& s)
       {
         StillSpaceTables(s, nullptr, false);
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b != 3) return;
         s.mABCDyn[0] = 0.3;
         s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 32000.0},
      {"the FM master turned with a phase offset, and then the level of a muted oscillator: glides the lanes do not "
       "take",
       1, -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 5; ++i) s.mPhaseMatrix[i][i + 1] = 0.3;
         s.mStripMute[2] = true;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b == 26)
         {
           s.mFmMaster = 0.5;
           s.mPhaseDeg[3] = 40.0;
         }
         if (b == 40) s.mAmpMatrix[6][2] = 0.9;
         if (b == 26 || b == 40) s.mParamChangeCount.fetch_add(1);
       },
       nullptr, 22050.0},
      kFilterTurns[0],
      kFilterTurns[1],
      kFilterTurns[2],
      {"the FM master turned with a phase set from -180 to 180 degrees and a sine dynamic from 0 to -0, which no step "
       "moves: the lanes take the glide from the turn's own call",
       1,
       -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 5; ++i) s.mPhaseMatrix[i][i + 1] = 0.3;
         s.mPhaseDeg[2] = -180.0;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b != 6) return;
         s.mFmMaster = 0.6;
         s.mPhaseDeg[2] = 180.0;
         s.mSineDyn[1] = -0.0;
         s.mParamChangeCount.fetch_add(1);
       },
       nullptr,
       16000.0,
       5,
       {6, 7, 8, 9, 10, 11}},
      // Sine and cosine levels, phase offsets and cosine phases, their depths and a cosine multiply glide in the
      // lanes. The cosine levels' depths
      // on the velocity pull them to 0 below half the velocity: a level that glides up past it starts its cosine
      // side being read in mid-chunk, each voice at its own sample, and one that glides down stops it.
      {"sine levels and a phase offset turned over x1 cross-modulation with no cosine read, then cosine levels turned "
       "up and down past the point where their sides are read, a multiply switched on, cosine phases and depths",
       1,
       -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 6; ++i)
           for (int c = 0; c < 6; ++c) s.mPhaseMatrix[i][c] = (i + c) % 3 == 0 ? 0.0 : 0.15 + 0.02 * c;
         s.mCosineDyn[1] = -0.5;
         s.mSineDyn[0] = 0.4;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b == 4)
         {
           s.mSineLevel[0] = 0.3;
           s.mSineLevel[4] = 0.0;
           s.mCosineMultiply[2] = 1.0;
           s.mPhaseDeg[2] = 60.0;
         }
         if (b == 8)
         {
           s.mCosineLevel[1] = 0.8;
           s.mCosineLevel[3] = -0.5;
           s.mCosineDyn[3] = 0.6; // off 0, on the velocity
           s.mCosineMultiply[3] = 1.0;
           s.mCosPhase[1] = 0.6;
           s.mCosPhaseDyn[3] = 40.0;
         }
         if (b == 20)
         {
           s.mCosineLevel[1] = 0.1;
           s.mSineLevel[2] = 0.2;
           s.mPhaseDyn[4] = 30.0;
           s.mPhaseDeg[2] = -170.0; // the short way round, past -180
         }
         if (b == 4 || b == 8 || b == 20) s.mParamChangeCount.fetch_add(1);
       },
       nullptr,
       16000.0,
       5,
       {5, 6, 7, 9, 10, 11, 21, 22, 23}},
      // Turns too small for a glide to carry them home: each step moves the value by less than half its last bit
      // once it is a few hundred bits from its target, where it stops for good. The two levels and the phase offset
      // stop one after another within the calls, while the FM master glides on beside them.
      {"two sine levels and a phase offset turned by a few hundred of their last bits beside the FM master: the "
       "small glides stop one by one while the FM master's goes on",
       1,
       -1,
       [](State& s)
       {
         SixAudible(s);
         for (int i = 0; i < 5; ++i) s.mPhaseMatrix[i][i + 1] = 0.3;
         s.mSineLevel[1] = s.mSineLevel[3] = 0.4;
         s.mPhaseDeg[2] = 30.0;
       },
       TimedEnvelopes,
       [](State& s, int b)
       {
         if (b != 6) return;
         s.mFmMaster = 0.6;
         s.mSineLevel[1] = 0.4 + 500 * 0x1p-54; // 0.4's last bit is 2^-54
         s.mSineLevel[3] = 0.4 + 2000 * 0x1p-54;
         s.mPhaseDeg[2] = 30.0 + 900 * 0x1p-48; // 30's is 2^-48
         s.mParamChangeCount.fetch_add(1);
       },
       nullptr,
       16000.0,
       5,
       {6, 7, 8, 9, 10, 11}},
      {"sine and cosine levels and a multiply turned over space tables and cosine readers, a table's cosine level "
       "to 0 and back",
       1,
       -1,
       [](State& s)
       {
         StillSpaceTables(s, nullptr, false);
         s.mCosineDyn[0] = -0.3;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b == 6)
         {
           s.mSineLevel[1] = 0.5;
           s.mCosineLevel[0] = 0.0;
           s.mCosineMultiply[2] = 1.0;
           s.mCosineLevel[5] = 0.6;
           s.mPhaseDyn[1] = 25.0;
         }
         if (b == 14)
         {
           s.mCosineLevel[0] = 0.5;
           s.mCosPhaseDyn[0] = -30.0;
           s.mPhaseDeg[3] = 45.0;
         }
         if (b == 6 || b == 14) s.mParamChangeCount.fetch_add(1);
       },
       nullptr,
       32000.0,
       5,
       {7, 8, 9, 10, 11, 15, 17, 19}},
      {"sine and cosine levels and a multiply turned over space tables that an LFO bends and pushes apart, as an "
       "imported voice has them",
       1,
       -1,
       [](State& s)
       {
         StillSpaceTables(s, nullptr, false);
         s.mIsLFO[5] = true;
         s.mRatio[5] = 3.0;
         for (int i = 0; i < 5; ++i) s.mPhaseMatrix[i][5] = 0.15 + 0.02 * i;
         s.mCosineDyn[2] = -0.4;
         s.mRatio[1] = 2.5;
         s.mAmpMatrix[6][1] = 0.6;
       },
       nullptr,
       [](State& s, int b)
       {
         if (b == 6)
         {
           s.mSineLevel[0] = 0.4;
           s.mCosineLevel[2] = 0.05;
           s.mCosineMultiply[0] = 1.0;
           s.mSineLevel[5] = 0.3; // the LFO's own output
         }
         if (b == 14)
         {
           s.mCosineLevel[2] = -0.7;
           s.mCosineLevel[4] = 0.0;
           s.mCosPhase[3] = 0.1;
           s.mCosPhase[5] = 0.4; // the LFO's cosine part, which pushes the sides apart
           s.mPhaseDeg[0] = -120.0;
         }
         if (b == 6 || b == 14) s.mParamChangeCount.fetch_add(1);
       },
       nullptr,
       32000.0,
       5,
       {7, 8, 9, 10, 11, 15, 17, 19}},
      {"mono glide", 1, 0, [](State& s) { s.mGlideSec = 0.05; }},
      {"voice steal with two voices", 2, 1, [](State& s) { SixAudible(s); }},
  };
  return scenarios;
}

class GroupedVoices : public testing::TestWithParam<size_t>
{
};
} // namespace

TEST_P(GroupedVoices, MatchSingleVoicesBitForBit)
{
  // The reference renders voice by voice without lanes; every instruction set this processor has renders in
  // lanes alone, as the engine groups, and in groups of three and five; and so does the default, where a group's
  // size picks its set, so that groups change sets as their voices come and go.
  using voicelanes::LaneSet;
  std::vector<std::optional<LaneSet>> sets = {LaneSet::kNone, LaneSet::kSse2};
  if (voicelanes::BestLaneSet() >= LaneSet::kAvx2) sets.push_back(LaneSet::kAvx2);
  if (voicelanes::BestLaneSet() >= LaneSet::kAvx512) sets.push_back(LaneSet::kAvx512);
  sets.push_back(std::nullopt);
  const Scenario& sc = GroupScenarios()[GetParam()];
  Ardelon4Voice::SetLaneSet(LaneSet::kNone);
  const std::vector<double> single = Play(sc, 1);
  double peak = 0.0;
  for (double v : single) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.01) << sc.name;
  for (const std::optional<LaneSet> set : sets)
    for (int groupSize : {1, 0, 3, 5})
    {
      if (set == LaneSet::kNone && groupSize == 1) continue;
      if (set)
        Ardelon4Voice::SetLaneSet(*set);
      else
        Ardelon4Voice::ResetLaneSet();
      const int setNumber = set ? static_cast<int>(*set) : -1;
      int slowCalls = 0;
      const std::vector<double> grouped = Play(sc, groupSize, &slowCalls);
      ASSERT_EQ(single.size(), grouped.size());
      size_t firstDiff = single.size();
      for (size_t i = 0; i < single.size() && firstDiff == single.size(); ++i)
        if (std::memcmp(&single[i], &grouped[i], sizeof(double)) != 0) firstDiff = i;
      EXPECT_EQ(firstDiff, single.size()) << sc.name << ", lane set " << setNumber << ", groups of " << groupSize;
      // In lanes, the voices of a glide the lanes take render in them.
      if (set != LaneSet::kNone)
      {
        EXPECT_EQ(slowCalls, 0) << sc.name << ": calls rendered sample by sample while gliding, lane set " << setNumber
                                << ", groups of " << groupSize;
      }
    }
  Ardelon4Voice::ResetLaneSet();
}

INSTANTIATE_TEST_SUITE_P(GroupRender, GroupedVoices, testing::Range<size_t>(0, GroupScenarios().size()));

// The voices glide toward each filter turn in the lanes: from the turn's own call on, no sounding voice renders
// sample by sample until the glide ends.
TEST(GroupRender, FilterTurnsGlideInTheLanes)
{
  Ardelon4Voice::ResetLaneSet();
  for (Scenario sc : kFilterTurns)
  {
    int slow = 0, watched = 0;
    // Each block's last call (seen before the next block), from the turn's own up to well within the glide of 0.15 s.
    sc.engineBeforeBlock = [&](Render::Engine& e, int b)
    {
      bool inGlide = false;
      for (int turn : kFilterTurnBlocks) inGlide = inGlide || (b >= turn + 1 && b <= turn + 10);
      if (!inGlide) return;
      for (int v = 0; v < 32; ++v)
      {
        const Ardelon4Voice& voice = e.GetVoice(v);
        watched += voice.GetBusy();
        slow += voice.GetBusy() && voice.GetRendersSlowly();
      }
    };
    Play(sc, 0);
    EXPECT_GT(watched, 0) << sc.name;
    EXPECT_EQ(slow, 0) << sc.name;
  }
}
