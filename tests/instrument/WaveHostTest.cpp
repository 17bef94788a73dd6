// The instrument as the wave browser's host: loading, stacking and key writes reach its parameters, its live sound
// and the engine's table pointers.
#include <gtest/gtest.h>

#include "InstrumentProbe.h"
#include "InstrumentRig.h"
#include "tests/space/SpaceTestFiles.h"

using instrumenttest::InstrumentRig;

namespace
{

spacetables::SpaceTableKey CosmicKey(uint8_t planet)
{
  spacetables::SpaceTableKey k;
  k.planet = planet;
  return k;
}

// The catalogue index of the entry for planet, -1 when there is none.
int EntryOf(spacetables::WaveBrowser& browser, uint8_t planet)
{
  for (int i = 0; i < browser.WaveCatalogCount(); ++i)
    if (browser.WaveCatalogEntry(i).key.planet == planet) return i;
  return -1;
}

const spacetables::SpaceTable* Installed(Ardelon4& p, int osc)
{
  return Probe(p).Engine().mState.mSpaceTable[osc].load();
}

} // namespace

TEST(WaveHost, BrowserLoadsAndStacksThroughTheInstrument)
{
  InstrumentRig rig;
  rig.StartAudio();
  spacetest::TempWaveBank bank;
  spacetest::SpcFile venus, jupiter;
  venus.key = CosmicKey(2);
  jupiter.key = CosmicKey(5);
  spacetest::WriteSpc(bank.PathOf("Cosmic/CA_Venus_0Ari.spc"), venus);
  spacetest::WriteSpc(bank.PathOf("Cosmic/CA_Jupiter_0Ari.spc"), jupiter);
  Ardelon4& p = *rig.plug;
  rig.Set(OscParam(1, kOscWaveMode), kWaveModeSpace);

  spacetables::WaveBrowser& browser = p.WaveBrowse();
  browser.EnterWaveBrowse(1);
  const int v = EntryOf(browser, 2), j = EntryOf(browser, 5);
  ASSERT_GE(v, 0);
  ASSERT_GE(j, 0);

  browser.LoadWaveByCatalogIndex(1, j);
  EXPECT_EQ(rig.Value(OscParam(1, kOscSpacePlanet)), 5.0);
  ASSERT_NE(Installed(p, 1), nullptr);
  EXPECT_EQ(Installed(p, 1)->key.planet, 5);

  // Stacking Venus keeps Jupiter as the first member; the stack is part of the live sound and of the active slot.
  browser.ToggleWaveStackByCatalogIndex(1, v);
  ASSERT_EQ(p.WaveStackKeys(1).size(), 2u);
  EXPECT_EQ(p.WaveStackKeys(1)[0].planet, 5);
  EXPECT_EQ(p.WaveStackKeys(1)[1].planet, 2);
  EXPECT_EQ(p.Slots().Slot(p.ActiveSlot()).sound.spaceStackCount[1], 2);
  EXPECT_EQ(browser.WaveStackCount(1), 2);
  EXPECT_TRUE(browser.IsWaveInStack(1, v));

  // Taking one out leaves no one-key stack: the other plays alone.
  browser.ToggleWaveStackByCatalogIndex(1, j);
  EXPECT_TRUE(p.WaveStackKeys(1).empty());
  EXPECT_EQ(p.Slots().Slot(p.ActiveSlot()).sound.spaceStackCount[1], 0);
  EXPECT_EQ(rig.Value(OscParam(1, kOscSpacePlanet)), 2.0);
  ASSERT_NE(Installed(p, 1), nullptr);
  EXPECT_EQ(Installed(p, 1)->key.planet, 2);
}

TEST(WaveHost, AKeyIsWrittenWholeWithoutRequestingATable)
{
  InstrumentRig rig;
  rig.StartAudio();
  Ardelon4& p = *rig.plug;
  const spacetables::SpaceTable* before = Installed(p, 3);
  const uint64_t changes = Probe(p).Engine().mState.mParamChangeCount.load();

  spacetables::SpaceTableKey earth;
  earth.mode = 1, earth.planet = 7, earth.mod = 3, earth.tune = 1;
  earth.year = 2001, earth.month = 2, earth.day = 3, earth.lonE2 = 1250, earth.latE2 = -3390;
  earth.modBody = 12;
  p.ApplySpaceTableKey(3, earth);

  EXPECT_EQ(rig.Value(OscParam(3, kOscSpaceMode)), 1.0);
  EXPECT_EQ(rig.Value(OscParam(3, kOscSpacePlanet)), 7.0);
  EXPECT_EQ(rig.Value(OscParam(3, kOscSpaceTune)), 1.0);
  EXPECT_EQ(rig.Value(OscParam(3, kOscSpaceYear)), 2001.0);
  EXPECT_DOUBLE_EQ(rig.Value(OscParam(3, kOscSpaceLat)), -33.9);
  const spacetables::SpaceTableKey asked = p.OscSpaceKey(3);
  EXPECT_EQ(asked.modBody, 12);
  EXPECT_EQ(asked.mod, 0); // a modulator body stands for the modulator kind
  EXPECT_EQ(asked.planet, 7);
  EXPECT_GT(Probe(p).Engine().mState.mParamChangeCount.load(), changes); // the parameters were dispatched
  EXPECT_EQ(Installed(p, 3), before);                                    // but no table was asked for

  // Out-of-range oscillators are ignored.
  p.ApplySpaceTableKey(6, earth);
  p.ApplySpaceTableKey(-1, earth);
}
