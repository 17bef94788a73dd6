// The process-wide oscillator and master clipboards: paste with the matrix remap, stacks, the Speed envelope,
// and copies and pastes from instances on several threads.
//
// The clipboards are never emptied once filled, so the first test of this binary is the one that sees them empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "InstrumentRig.h"
#include "InstrumentProbe.h"

using instrumenttest::InstrumentRig;

namespace
{

// A distinct in-range value for every matrix cell and output level, and a distinct mode for every cell.
double CellValue(int idx)
{
  return double(idx % 97) - 48.0;
}

void FillMatrices(InstrumentRig& rig)
{
  Ardelon4MatrixState& s = Probe(*rig.plug).Engine().mState;
  for (int d = 0; d < kMatrixDestinations; ++d)
    for (int c = 0; c < kMatrixSources; ++c)
    {
      rig.Set(AmMatrixParam(d, c), CellValue(AmMatrixParam(d, c)));
      rig.Set(FmMatrixParam(d, c), CellValue(FmMatrixParam(d, c)));
      s.mAmpMode[d][c] = uint8_t((d + c) % 3);
      s.mPhaseMode[d][c] = uint8_t((d * 7 + c) % 5);
    }
  for (int o = 0; o < Ardelon4::kNumOscs; ++o)
  {
    rig.Set(OscLevelParam(o), 10.0 * (o + 1));
    s.mAmpMode[6][o] = uint8_t(o % 3);
  }
  rig.plug->SyncActiveSlotNonParamState();
}

} // namespace

TEST(Clipboard, PasteWithNothingCopiedDoesNothingInAnyInstance)
{
  InstrumentRig first, second;
  const uint64_t changes = Probe(*second.plug).Engine().mState.mParamChangeCount.load();
  second.plug->PasteOscFromClipboard(0);
  second.plug->PasteMasterFromClipboard();
  EXPECT_EQ(Probe(*second.plug).Engine().mState.mParamChangeCount.load(), changes);

  // Filled by one instance, seen by another.
  first.Set(kParamSpdAttack, 1234.0);
  first.plug->CopyMasterToClipboard();
  second.plug->PasteMasterFromClipboard();
  EXPECT_EQ(second.Value(kParamSpdAttack), 1234.0);
}

// Copy oscillator 2 (index 1), paste onto oscillator 1 (index 0): cells that named the source name the target.
TEST(Clipboard, OscillatorPasteRemapsRowAndColumn)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  FillMatrices(rig);
  rig.Set(OscParam(1, kOscCoarse), 5.0);
  rig.Set(OscParam(1, kOscKbdLDepth), 30.0);
  Probe(p).Sound().oscKlsHandles[1].breakX = 0.7f; // a drawn curve, not the one the keyboard parameters would build
  Probe(p).Sound().oscTableHandles[1].anchor1Y = -0.5f;
  Probe(p).Sound().cosineMod[1] = true;
  Probe(p).Sound().showTable[1] = 1;
  Probe(p).Sound().modRouting[6 + 2] = {0x80, 3};
  const Ardelon4MatrixState& s = Probe(p).Engine().mState;
  auto am = [&](int d, int c) { return rig.Value(AmMatrixParam(d, c)); };
  auto fm = [&](int d, int c) { return rig.Value(FmMatrixParam(d, c)); };
  const double am12 = am(1, 2), am21 = am(2, 1), am1m = am(1, 6), level1 = rig.Value(OscLevelParam(1));
  const double fm12 = fm(1, 2), fm21 = fm(2, 1);
  const double am11 = am(1, 1), am01 = am(0, 1), am10 = am(1, 0), fm11 = fm(1, 1);
  const uint8_t mode12 = s.mAmpMode[1][2], mode21 = s.mAmpMode[2][1], phase12 = s.mPhaseMode[1][2];
  const uint8_t levelMode1 = s.mAmpMode[6][1];

  p.CopyOscToClipboard(1);
  p.PasteOscFromClipboard(0);

  EXPECT_EQ(am(0, 2), am12); // oscillator 1 from oscillator 3 takes oscillator 2's
  EXPECT_EQ(am(2, 0), am21); // oscillator 3 from oscillator 1 takes what it took from oscillator 2
  EXPECT_EQ(am(0, 6), am1m); // the "M" input
  EXPECT_EQ(rig.Value(OscLevelParam(0)), level1);
  EXPECT_EQ(fm(0, 2), fm12);
  EXPECT_EQ(fm(2, 0), fm21);
  EXPECT_EQ(s.mAmpMode[0][2], mode12);
  EXPECT_EQ(s.mAmpMode[2][0], mode21);
  EXPECT_EQ(s.mPhaseMode[0][2], phase12);
  EXPECT_EQ(s.mAmpMode[6][0], levelMode1);
  EXPECT_DOUBLE_EQ(s.mAmpMatrix[0][2], am12 / 100.0);
  // The target's own cell ends with the source's own; the cells between the two keep their values.
  EXPECT_EQ(am(0, 0), am11);
  EXPECT_EQ(fm(0, 0), fm11);
  EXPECT_EQ(am(0, 1), am01);
  EXPECT_EQ(am(1, 0), am10);

  // The oscillator itself, its curves and flags; its keyboard parameters left the pasted curve alone.
  EXPECT_EQ(rig.Value(OscParam(0, kOscCoarse)), 5.0);
  EXPECT_EQ(rig.Value(OscParam(0, kOscKbdLDepth)), 30.0);
  EXPECT_EQ(Probe(p).Sound().oscKlsHandles[0].breakX, 0.7f);
  EXPECT_EQ(Probe(p).Sound().oscTableHandles[0].anchor1Y, -0.5f);
  EXPECT_TRUE(Probe(p).Sound().cosineMod[0]);
  EXPECT_EQ(s.mCosineMultiply[0], 1.0);
  EXPECT_EQ(Probe(p).Sound().showTable[0], 1);
  EXPECT_EQ(s.mModRoute[2].mask, 0x80);
  EXPECT_EQ(s.mModRoute[2].law, 3);

  // Everything landed in the active slot.
  const Ardelon4Preset& slot = Probe(p).Slots().Slot(p.ActiveSlot());
  EXPECT_EQ(slot.params[AmMatrixParam(0, 2)], am12);
  EXPECT_EQ(slot.sound.ampMode[0 * 7 + 2], mode12);
  EXPECT_EQ(slot.sound.oscKlsHandles[0].breakX, 0.7f);
  EXPECT_EQ(slot.sound.modRouting[2].mask, 0x80);
}

// The pasted oscillator's own cell (its feedback) goes with it, whichever way it moves; the cells between the source
// and the target keep their values.
TEST(Clipboard, OscillatorPasteCarriesItsOwnCellEitherWay)
{
  const struct
  {
    int source, target;
  } cases[] = {{1, 0}, {0, 1}, {2, 5}, {4, 3}};
  for (const auto& [from, to] : cases)
  {
    SCOPED_TRACE("from oscillator " + std::to_string(from + 1) + " onto " + std::to_string(to + 1));
    InstrumentRig rig;
    Ardelon4& p = *rig.plug;
    FillMatrices(rig);
    const Ardelon4MatrixState& s = Probe(p).Engine().mState;
    struct Cells
    {
      double am, fm;
      uint8_t ampMode, phaseMode;
    };
    auto cell = [&](int d, int c) {
      return Cells{rig.Value(AmMatrixParam(d, c)), rig.Value(FmMatrixParam(d, c)), s.mAmpMode[d][c],
                   s.mPhaseMode[d][c]};
    };
    auto expectCell = [&](int d, int c, const Cells& want, const char* what)
    {
      const Cells got = cell(d, c);
      EXPECT_EQ(got.am, want.am) << what;
      EXPECT_EQ(got.fm, want.fm) << what;
      EXPECT_EQ(got.ampMode, want.ampMode) << what;
      EXPECT_EQ(got.phaseMode, want.phaseMode) << what;
    };
    const Cells own = cell(from, from), targetFromSource = cell(to, from), sourceFromTarget = cell(from, to);

    p.CopyOscToClipboard(from);
    p.PasteOscFromClipboard(to);

    expectCell(to, to, own, "the target's own cell");
    expectCell(to, from, targetFromSource, "the target's cell from the source");
    expectCell(from, to, sourceFromTarget, "the source's cell from the target");
    EXPECT_DOUBLE_EQ(s.mPhaseMatrix[to][to], own.fm / 100.0);
  }
}

TEST(Clipboard, OscillatorPasteOntoItsSourceReproducesIt)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  FillMatrices(rig);
  p.CopyOscToClipboard(3);
  const Ardelon4Preset before = Probe(p).Slots().Slot(p.ActiveSlot());
  for (int c = 0; c < kMatrixSources; ++c) rig.Set(AmMatrixParam(3, c), 0.0);
  rig.Set(FmMatrixParam(0, 3), 0.0);
  rig.Set(OscLevelParam(3), 0.0);
  Probe(p).Engine().mState.mAmpMode[3][3] = 0;
  p.PasteOscFromClipboard(3);
  EXPECT_EQ(std::memcmp(&Probe(p).Slots().Slot(p.ActiveSlot()), &before, sizeof(Ardelon4Preset)), 0);
}

TEST(Clipboard, OscillatorPasteCarriesItsWaveStack)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  for (int k = 0; k < 3; ++k)
  {
    spacetables::SpaceTableKey key;
    key.mode = 1;
    key.planet = uint8_t(4 + k);
    key.year = 1999;
    key.lonE2 = -1250;
    Probe(p).WaveStack(2).push_back(key);
  }
  p.CopyOscToClipboard(2);
  p.PasteOscFromClipboard(5);
  ASSERT_EQ(p.WaveStackKeys(5).size(), 3u);
  EXPECT_EQ(p.WaveStackKeys(5)[2].planet, 6);
  // The first key is written into the Space parameters without giving up the stack.
  EXPECT_EQ(rig.Value(OscParam(5, kOscSpaceMode)), 1.0);
  EXPECT_EQ(rig.Value(OscParam(5, kOscSpacePlanet)), 4.0);
  EXPECT_EQ(rig.Value(OscParam(5, kOscSpaceYear)), 1999.0);
  EXPECT_EQ(rig.Value(OscParam(5, kOscSpaceLon)), -12.5);
  EXPECT_EQ(Probe(p).Slots().Slot(p.ActiveSlot()).sound.spaceStackCount[5], 3);

  // A source without a stack empties the target's.
  p.CopyOscToClipboard(0);
  p.PasteOscFromClipboard(5);
  EXPECT_TRUE(p.WaveStackKeys(5).empty());
}

TEST(Clipboard, MasterPasteSetsTheSpeedEnvelopeAndRecordsIt)
{
  InstrumentRig rig;
  Ardelon4& p = *rig.plug;
  const double values[4] = {250.0, 800.0, 40.0, 1500.0};
  for (int i = 0; i < 4; ++i) rig.Set(kParamSpdAttack + i, values[i]);
  Probe(p).Sound().monoEnvHandles[1].ay1 = 0.9f;
  p.CopyMasterToClipboard();

  for (int i = 0; i < 4; ++i) rig.Set(kParamSpdAttack + i, 0.0);
  Probe(p).Sound().monoEnvHandles[1].ay1 = 0.25f;
  p.RebuildAllMonoEnvLUTs();
  const double mid = Probe(p).MonoEnvLUTs()[1][Ardelon4::kLUTSize / 4];
  p.PasteMasterFromClipboard();

  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(rig.Value(kParamSpdAttack + i), values[i]);
    EXPECT_EQ(Probe(p).Slots().Slot(p.ActiveSlot()).params[kParamSpdAttack + i], values[i]);
  }
  EXPECT_EQ(Probe(p).Sound().monoEnvHandles[1].ay1, 0.9f);
  EXPECT_EQ(Probe(p).Slots().Slot(p.ActiveSlot()).sound.monoEnvHandles[1].ay1, 0.9f);
  EXPECT_NE(Probe(p).MonoEnvLUTs()[1][Ardelon4::kLUTSize / 4], mid); // the table was rebuilt
}

// Instances on their own threads copy and paste at once; each paste sees a whole copy of some instance's.
TEST(Clipboard, InstancesOnSeveralThreadsShareItWhole)
{
  constexpr int kRounds = 200;
  instrumenttest::TempHome home;
  auto run = [](double attack)
  {
    instrumenttest::PlugRig rig;
    rig.Set(kParamSpdAttack, attack);
    rig.Set(kParamSpdDecay, attack);
    for (int i = 0; i < kRounds; ++i)
    {
      rig.plug->CopyMasterToClipboard();
      rig.plug->PasteMasterFromClipboard();
      const double a = rig.Value(kParamSpdAttack);
      EXPECT_EQ(rig.Value(kParamSpdDecay), a); // never one instance's attack with another's decay
      rig.Set(kParamSpdDecay, attack);
      rig.Set(kParamSpdAttack, attack);
    }
  };
  std::thread a(run, 100.0), b(run, 200.0);
  a.join();
  b.join();
}
