// The A/B/C slots: recall of a captured sound, what a recall leaves alone, refused records and the slot clipboard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "InstrumentRig.h"
#include "InstrumentProbe.h"

using instrumenttest::InstrumentRig;

namespace
{

// Changes parameters and non-parameter state away from the defaults, as editing would.
void EditSound(InstrumentRig& rig, double time)
{
  Ardelon4& p = *rig.plug;
  rig.Set(kParamTime, time);
  rig.Set(OscParam(2, kOscSine), 40.0);
  rig.Set(AmMatrixParam(1, 3), -25.0);
  Probe(p).Engine().mState.mAmpMode[4][2] = 2;
  Probe(p).Sound().cosineMod[3] = true;
  Probe(p).Sound().oscEnvHandles[1][2].ax1 = 0.6f;
  Probe(p).Sound().monoEnvHandles[0].ay2 = 0.3f;
  Probe(p).Sound().modRouting[7] = {0x21, 4};
  Probe(p).Sound().userCC[1] = 74;
  Probe(p).Sound().oscStripMute[5] = true;
  Probe(p).Sound().showTable[0] = 2;
  p.SyncActiveSlotNonParamState();
}

} // namespace

TEST(Slots, RecallBringsBackTheCapturedSoundButNotTheTuning)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  EditSound(rig, 300.0);
  p.CaptureToSlot(2);
  const Ardelon4Preset captured = Probe(p).Slots().Slot(2);

  // Edit the live sound in slot A, and give slot C a tuning of its own: a slot never carries one.
  EditSound(rig, 120.0);
  Probe(p).Sound().modRouting[7] = {1, 0};
  Probe(p).Sound().oscEnvHandles[1][2].ax1 = 0.2f;
  Probe(p).Slots().Slot(2).params[kParamTuning] = kTuningTarvex;
  rig.Set(kParamTuning, kTuningEqual);

  p.SetActiveSlot(2);
  EXPECT_EQ(p.ActiveSlot(), 2);
  EXPECT_TRUE(Probe(p).Slots().Tracking());
  EXPECT_EQ(rig.Value(kParamTime), 300.0);
  EXPECT_EQ(rig.Value(AmMatrixParam(1, 3)), -25.0);
  EXPECT_EQ(rig.Value(kParamTuning), kTuningEqual);
  EXPECT_EQ(Probe(p).Sound().oscEnvHandles[1][2].ax1, 0.6f);
  EXPECT_EQ(Probe(p).Sound().modRouting[7].mask, 0x21);
  EXPECT_EQ(Probe(p).Engine().mState.mModRoute[7].law, 4);
  EXPECT_EQ(Probe(p).Engine().mState.mUserCC[1], 74);
  EXPECT_TRUE(Probe(p).Engine().mState.mStripMute[5]);
  EXPECT_EQ(Probe(p).Engine().mState.mCosineMultiply[3], 1.0);
  // The engine took the recalled values through the dispatch.
  EXPECT_DOUBLE_EQ(Probe(p).Engine().mState.mAmpMatrix[1][3], -0.25);
  EXPECT_EQ(Probe(p).Engine().mState.mAmpMode[4][2], 2);

  // The recall wrote nothing back: slot C is as captured (its stray tuning value included).
  Ardelon4Preset expected = captured;
  expected.params[kParamTuning] = kTuningTarvex;
  EXPECT_EQ(std::memcmp(&Probe(p).Slots().Slot(2), &expected, sizeof(Ardelon4Preset)), 0);

  // Tracking is back on for slot C only.
  rig.Set(kParamTime, 77.0);
  EXPECT_EQ(Probe(p).Slots().Slot(2).params[kParamTime], 77.0);
  EXPECT_EQ(Probe(p).Slots().Slot(0).params[kParamTime], 120.0);
}

TEST(Slots, RecallLeavesTrackingAsItFoundIt)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  Probe(p).Slots().SetTracking(false);
  EXPECT_TRUE(p.RecallSlot(1));
  EXPECT_FALSE(Probe(p).Slots().Tracking());
  EXPECT_FALSE(p.RecallSlot(3));
  EXPECT_FALSE(p.RecallSlot(-1));
}

TEST(Slots, RecallReadsStrayBytesAsTheirMeaning)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  Ardelon4Preset& rec = Probe(p).Slots().Slot(1);
  rec.sound.showTable[0] = 7;
  rec.sound.cosineMod[2] = 2;
  rec.sound.cosineFlip[4] = 9;
  rec.sound.spaceStackCount[5] = 12; // more than a stack holds: eight keys
  ASSERT_TRUE(p.RecallSlot(1));
  EXPECT_EQ(Probe(p).Sound().showTable[0], 0);
  EXPECT_TRUE(Probe(p).Sound().cosineMod[2]);
  EXPECT_EQ(Probe(p).Engine().mState.mCosineMultiply[2], 1.0);
  EXPECT_TRUE(Probe(p).Sound().cosineFlip[4]);
  EXPECT_EQ(p.WaveStackKeys(5).size(), 8u);
  EXPECT_EQ(rec.sound.showTable[0], 7); // the stored record is not rewritten
}

namespace
{

// What a recalled record plays at, for one master-level routing mask: the RMS of a held note in the live sound, in a
// fresh instrument.
double RecalledMasterLevel(uint16_t mask, Ardelon4Sound* shown)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  rig.StartAudio();
  p.CaptureToSlot(1); // the default sound, which plays
  Ardelon4Preset& rec = Probe(p).Slots().Slot(1);
  rec.sound.modRouting[Ardelon4MatrixState::kDestMasterLevel] = {mask, 0};
  EXPECT_TRUE(p.RecallSlot(1));
  if (shown) *shown = Probe(p).Sound();
  // The engine plays what the live sound holds.
  const auto engineRoute = Probe(p).Engine().mState.mModRoute[Ardelon4MatrixState::kDestMasterLevel];
  EXPECT_EQ(engineRoute.mask, Probe(p).Sound().modRouting[Ardelon4MatrixState::kDestMasterLevel].mask);
  std::vector<double> l, r;
  rig.Render(1, l, r); // applies the oversampling announced at start-up, before which notes are not taken
  p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 69, 100));
  rig.Render(int(0.3 * 48000 / 64), l, r);
  const size_t from = l.size() / 2;
  double sum = 0.0;
  for (size_t i = from; i < l.size(); ++i) sum += l[i] * l[i];
  return std::sqrt(sum / double(l.size() - from));
}

} // namespace

// A damaged or foreign record may carry routing bits past the eleven sources. The set-up panes show only the
// sources there are, so the recall plays the record as the panes show it: a stray bit neither adds a route nor
// moves the level.
TEST(Slots, RecallPlaysRoutesAsThePanesShowThem)
{
  struct Case
  {
    const char* name;
    uint16_t mask, shownMask;
  } cases[] = {
      {"a stray bit alone is no route", 0x0800, 0},
      {"stray bits beside velocity", 0xF801, 0x0001},
      {"every bit", 0xFFFF, 0x07FF},
      {"sources as they are", 0x0481, 0x0481},
      {"no route", 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Ardelon4Sound shown;
    const double level = RecalledMasterLevel(c.mask, &shown);
    const auto& route = shown.modRouting[Ardelon4MatrixState::kDestMasterLevel];
    EXPECT_EQ(route.mask, c.shownMask);
    ASSERT_GT(level, 1e-3);
    if (c.mask != c.shownMask)
    {
      EXPECT_NEAR(level, RecalledMasterLevel(c.shownMask, nullptr), 1e-9 * level);
    }
  }
}

TEST(Slots, RecallRestoresTheWaveStacks)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  Ardelon4Preset& rec = Probe(p).Slots().Slot(2);
  rec.sound.spaceStackCount[1] = 3;
  for (int k = 0; k < 3; ++k) rec.sound.spaceStack[1][k].planet = uint8_t(5 + k);
  Probe(p).WaveStack(4).push_back(spacetables::SpaceTableKey{});
  ASSERT_TRUE(p.RecallSlot(2));
  ASSERT_EQ(p.WaveStackKeys(1).size(), 3u);
  EXPECT_EQ(p.WaveStackKeys(1)[2].planet, 7);
  EXPECT_TRUE(p.WaveStackKeys(4).empty());

  // Capture writes the stack back with the default key past its end.
  Probe(p).Slots().Slot(2).sound.spaceStack[1][5].planet = 9;
  p.CaptureToSlot(2);
  EXPECT_EQ(Probe(p).Slots().Slot(2).sound.spaceStackCount[1], 3);
  EXPECT_EQ(Probe(p).Slots().Slot(2).sound.spaceStack[1][5], spacetables::SpaceTableKey{});
}

// A record holding a value that must not reach the engine is refused whole: nothing of the live sound changes.
// (Bytes past their tables - a cell mode of 3, a law of 19, a controller of 128 - have readings and recall.)
TEST(Slots, RecallRefusesUnsoundRecordsWithoutTouchingTheSound)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    const char* what;
    void (*spoil)(Ardelon4Preset&, double);
  } cases[] = {
      {"NaN parameter", [](Ardelon4Preset& r, double n) { r.params[OscParam(1, kOscSine)] = n; }},
      {"infinite parameter", [](Ardelon4Preset& r, double) { r.params[kParamTime] = HUGE_VAL; }},
      {"NaN handle", [](Ardelon4Preset& r, double n) { r.sound.oscTableHandles[2].anchor1Y = float(n); }},
      {"strip range", [](Ardelon4Preset& r, double n) { r.sound.stripModScale[6] = n; }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    InstrumentRig rig;
    Ardelon4& p = *rig.plug;
    Probe(p).Slots().Slot(1) = Probe(p).Slots().Slot(0);
    Probe(p).Slots().Slot(1).params[kParamTime] = 333.0;
    Probe(p).Slots().Slot(1).sound.modRouting[9] = {0x40, 2};
    c.spoil(Probe(p).Slots().Slot(1), nan);
    const double time = rig.Value(kParamTime);
    const uint64_t changes = Probe(p).Engine().mState.mParamChangeCount.load();

    EXPECT_FALSE(p.RecallSlot(1));
    EXPECT_EQ(rig.Value(kParamTime), time);
    EXPECT_EQ(Probe(p).Sound().modRouting[9].mask, Ardelon4MatrixState::DefaultModRoute(9).mask);
    EXPECT_EQ(Probe(p).Engine().mState.mParamChangeCount.load(), changes);
    EXPECT_TRUE(Probe(p).Slots().Tracking());

    // Choosing the slot is refused with its recall: the active slot stays the one that holds the live sound.
    p.SetActiveSlot(1);
    EXPECT_EQ(p.ActiveSlot(), 0);
    EXPECT_EQ(rig.Value(kParamTime), time);

    // Nor can such a record be pasted into a slot.
    p.CopySlotToClipboard(1);
    EXPECT_FALSE(p.PasteClipboardToSlot(0));
    EXPECT_EQ(Probe(p).Slots().Slot(0).params[kParamTime], time);
  }
}

TEST(Slots, ClipboardPasteRecallsOnlyIntoTheActiveSlot)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  EXPECT_FALSE(p.PasteClipboardToSlot(1)); // nothing copied yet
  EditSound(rig, 300.0);                   // into slot A, the active one
  p.CopySlotToClipboard(0);
  EXPECT_TRUE(p.Slots().ClipboardFull());

  // Into slot C: stored, nothing audible changes.
  EditSound(rig, 120.0);
  const uint64_t changes = Probe(p).Engine().mState.mParamChangeCount.load();
  ASSERT_TRUE(p.PasteClipboardToSlot(2));
  EXPECT_EQ(Probe(p).Slots().Slot(2).params[kParamTime], 300.0);
  EXPECT_EQ(rig.Value(kParamTime), 120.0);
  EXPECT_EQ(Probe(p).Engine().mState.mParamChangeCount.load(), changes);

  // Into the active slot: recalled at once.
  ASSERT_TRUE(p.PasteClipboardToSlot(0));
  EXPECT_EQ(rig.Value(kParamTime), 300.0);
  EXPECT_FALSE(p.PasteClipboardToSlot(3));
}
