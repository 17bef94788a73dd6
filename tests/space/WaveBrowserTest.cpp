// The oscillator wave browser and wave stack against a stand-in instrument and a temporary wave bank.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SpaceTestFiles.h"
#include "instrument/space/WaveBrowser.h"

using namespace spacetables;
using spacetest::SpcFile;

namespace
{
// The instrument as the browser sees it: parameter values, body fields, stacks and what was installed.
struct FakeInstrument : WaveBrowserHost
{
  OscSpaceParams params[kNumSpaceOscillators];
  bool applying[kNumSpaceOscillators] = {};
  std::vector<SpaceTableKey> stacks[kNumSpaceOscillators];
  SharedSpaceTable installed[kNumSpaceOscillators];
  int requests = 0, dispatchRequests = 0, flushes = 0, refreshes = 0, syncs = 0, installs = 0;
  std::vector<EOscSpaceParam> written;

  SpaceTableKey OscSpaceKey(int osc) override { return SpaceKeyFromOscParams(params[osc]); }
  double& Field(int osc, EOscSpaceParam which)
  {
    OscSpaceParams& p = params[osc];
    double* fields[] = {&p.mode,  &p.planet, &p.tune, &p.tune, &p.mod,  &p.year,
                        &p.month, &p.day,    &p.lon,  &p.lat,  &p.curve};
    return *fields[which];
  }
  double SpaceParam(int osc, EOscSpaceParam which) override { return Field(osc, which); }
  void SetSpaceParam(int osc, EOscSpaceParam which, double value) override
  {
    Field(osc, which) = value;
    written.push_back(which);
    if (!applying[osc]) ++dispatchRequests; // the dispatch would request a table
  }
  void SetOscBodies(int osc, int32_t waveBody, int32_t modBody, uint8_t modPlanet) override
  {
    params[osc].waveBody = waveBody, params[osc].modBody = modBody, params[osc].modPlanet = modPlanet;
  }
  void SetApplyingSpaceKey(int osc, bool on) override { applying[osc] = on; }
  std::vector<SpaceTableKey> WaveStackKeys(int osc) override { return stacks[osc]; }
  void SetWaveStackKeys(int osc, const std::vector<SpaceTableKey>& keys) override { stacks[osc] = keys; }
  void SyncActiveSlotNonParamState() override { ++syncs; }
  void InstallOscSpaceTable(int osc, SharedSpaceTable table) override
  {
    installed[osc] = std::move(table);
    ++installs;
  }
  void RequestOscSpaceTable(int) override { ++requests; }
  void FlushSpaceFallbackAlerts() override { ++flushes; }
  void RefreshWaveBrowseUI(int) override { ++refreshes; }
  void NoteUnreadableWave(int, const std::string& line) override { refused.push_back(line); }
  std::vector<std::string> refused;
};

SpaceTableKey Key(uint8_t planet, uint8_t mode = 0, uint8_t mod = 0, uint8_t tune = 0)
{
  SpaceTableKey k;
  k.planet = planet, k.mode = mode, k.mod = mod, k.tune = tune;
  if (mode == 1) k.year = 2001, k.month = 2, k.day = 3, k.lonE2 = 1250, k.latE2 = -3390;
  return k;
}

void Write(const spacetest::TempWaveBank& bank, const char* relative, SpaceTableKey key, double periodDays)
{
  SpcFile f;
  f.key = key;
  f.periodDays = periodDays;
  spacetest::WriteSpc(bank.PathOf(relative), f);
}

// Catalogue order: 0 Moon (Earth), 1 Mercury - Sun, 2 Venus, 3 Mars, 4 Jupiter.
// Cosmic kinds 0 and 4; kind 0 lists Venus, Mars, Jupiter; kind 4 lists Mercury - Sun.
void WriteBank(const spacetest::TempWaveBank& bank)
{
  Write(bank, "Earth/EA_Moon_0Ari_2001-02-03_lon+12.50_lat-33.90.spc", Key(0, 1), 29.5);
  Write(bank, "Cosmic/w.Mercury__m.Sun/avg.spc", Key(1, 0, 4), 100);
  Write(bank, "Cosmic/CA_Venus_0Ari.spc", Key(2), 224.7);
  Write(bank, "Cosmic/CT_Venus_0Ari.spc", Key(2, 0, 0, 1), 224.7);
  Write(bank, "Cosmic/CT_Mars_0Ari.spc", Key(4, 0, 0, 1), 686.98);
  Write(bank, "Cosmic/CA_Jupiter_0Ari.spc", Key(5), 4332.6);
}
} // namespace

TEST(WaveBrowser, StepsThroughWavesAndOnToTheNextKind)
{
  spacetest::TempWaveBank bank;
  WriteBank(bank);
  FakeInstrument osc;
  WaveBrowser browser(osc);
  browser.EnterWaveBrowse(0);
  ASSERT_EQ(browser.WaveCatalogCount(), 5);
  EXPECT_TRUE(browser.IsBrowsingWaves(0));
  EXPECT_EQ(browser.ActiveBrowseOsc(), 0);
  EXPECT_EQ(browser.WaveModCount(0), 2);
  EXPECT_EQ(browser.WaveModNameAt(0, 1), "Sun");
  EXPECT_EQ(browser.CurrentWaveIndex(0), 0); // Venus, the oscillator's own key
  EXPECT_EQ(browser.WaveNameAt(0, 1), "Mars");
  EXPECT_EQ(browser.WaveNameAtFull(0, 2), "Jupiter · 12 yr");

  struct Step
  {
    int delta;
    int modIndex, waveIndex;
    double planet, mod, tune;
  };
  const Step steps[] = {
      {+1, 0, 1, 4, 0, 1},        // Mars has only a tuned file: it loads, and Tune follows
      {+1, 0, 2, 5, 0, 0},        // Jupiter
      {+1, 1, 0, 1, 4, 0},        // past the end: the first wave of the next kind
      {+1, 0, 0, 2, 0, 0},        // the kind list wraps: Venus
      {-1, 1, 0, 1, 4, 0},        // before the start: the last wave of the previous kind
      {-1, 0, 2, 5, 0, 0},        // Jupiter
      {-2, 0, 0, 2, 0, 0},        // within the list
      {INT32_MIN, 0, 2, 5, 0, 0}, // a far step neither overflows nor stalls: an even count of kinds
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.delta);
    browser.StepWave(0, s.delta);
    EXPECT_EQ(browser.CurrentWaveModIndex(0), s.modIndex);
    EXPECT_EQ(browser.CurrentWaveIndex(0), s.waveIndex);
    EXPECT_EQ(osc.params[0].planet, s.planet);
    EXPECT_EQ(osc.params[0].mod, s.mod);
    EXPECT_EQ(osc.params[0].tune, s.tune);
    ASSERT_NE(osc.installed[0], nullptr);
    EXPECT_TRUE(WaveLibraryKeysEqual(osc.installed[0]->key, osc.OscSpaceKey(0)));
  }
  EXPECT_EQ(osc.dispatchRequests, 0); // key writes never request half-written keys

  browser.ExitWaveBrowse(0);
  EXPECT_FALSE(browser.IsBrowsingWaves(0));
  EXPECT_EQ(browser.CurrentWaveIndex(0), -1);
  EXPECT_EQ(browser.ActiveBrowseOsc(), -1);
}

TEST(WaveBrowser, LoadWrapsAndChoosesTheVariant)
{
  spacetest::TempWaveBank bank;
  WriteBank(bank);
  FakeInstrument osc;
  osc.params[2].curve = 3;
  WaveBrowser browser(osc);
  browser.EnterWaveBrowse(2); // Cosmic kind 0: Venus (both files), Mars (tuned only), Jupiter (averaged only)
  struct Case
  {
    bool loadTune;
    int i;
    int waveIndex;
    uint8_t planet, tune;
  };
  const Case cases[] = {
      {false, -1, 2, 5, 0}, {false, 3, 0, 2, 0}, {true, 0, 0, 2, 1},
      {true, 2, 2, 5, 0},   {false, 1, 1, 4, 1}, {true, INT32_MIN, 1, 4, 1}, // INT32_MIN mod 3 wraps to 1
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.i);
    browser.SetWaveLoadTune(2, c.loadTune);
    browser.LoadWaveAtIndex(2, c.i);
    EXPECT_EQ(browser.CurrentWaveIndex(2), c.waveIndex);
    ASSERT_NE(osc.installed[2], nullptr);
    EXPECT_EQ(osc.installed[2]->key.planet, c.planet);
    EXPECT_EQ(osc.installed[2]->key.tune, c.tune);
    EXPECT_EQ(osc.installed[2]->key.curve, 3);
    EXPECT_EQ(osc.params[2].tune, c.tune);
  }
  // A file gone since the scan leaves everything as it was.
  std::remove(bank.PathOf("Cosmic/CA_Jupiter_0Ari.spc").c_str());
  const SharedSpaceTable before = osc.installed[2];
  browser.SetWaveLoadTune(2, false);
  browser.LoadWaveAtIndex(2, 2);
  EXPECT_EQ(osc.installed[2], before);
  EXPECT_EQ(browser.CurrentWaveIndex(2), 1);
}

TEST(WaveBrowser, TopAndKindSelectionLoadTheirFirstWave)
{
  spacetest::TempWaveBank bank;
  WriteBank(bank);
  FakeInstrument osc;
  WaveBrowser browser(osc);
  browser.EnterWaveBrowse(1);
  browser.SelectWaveTop(1, 1); // Earth: only Moon, kind 0
  EXPECT_EQ(browser.CurrentWaveTopIndex(1), 1);
  EXPECT_EQ(browser.WaveCount(1), 1);
  EXPECT_EQ(osc.params[1].mode, 1);
  EXPECT_EQ(osc.params[1].year, 2001);
  EXPECT_DOUBLE_EQ(osc.params[1].lat, -33.9);
  browser.SelectWaveTop(1, 0);
  browser.SelectWaveMod(1, 1);
  EXPECT_EQ(osc.params[1].planet, 1);
  EXPECT_EQ(osc.params[1].mod, 4);
  EXPECT_EQ(osc.params[1].year, 2001); // a Cosmic key keeps the oscillator's date and place
  browser.SelectWaveMod(1, 2);         // no such kind: nothing
  EXPECT_EQ(browser.CurrentWaveModIndex(1), 1);
  EXPECT_EQ(browser.CurrentCatalogIndex(1), 1);
}

// Files cut short after the scan are passed over by the steps instead of holding them at the wave before.
TEST(WaveBrowser, StepsPassOverWavesWhoseFilesNoLongerRead)
{
  spacetest::TempWaveBank bank;
  WriteBank(bank);
  FakeInstrument osc;
  WaveBrowser browser(osc);
  browser.EnterWaveBrowse(0); // kind 0: Venus, Mars, Jupiter; kind 4: Mercury - Sun
  for (const char* relative : {"Cosmic/CT_Mars_0Ari.spc", "Cosmic/w.Mercury__m.Sun/avg.spc"})
  {
    SpcFile f;
    std::vector<uint8_t> bytes = spacetest::SpcBytes(f);
    bytes.resize(bytes.size() / 2);
    spacetest::WriteBytes(bank.PathOf(relative), bytes);
  }
  const struct
  {
    int delta;
    int modIndex, waveIndex;
    double planet;
  } steps[] = {
      {+1, 0, 2, 5}, // over Mars to Jupiter
      {-1, 0, 0, 2}, // back over Mars to Venus
      {-1, 0, 2, 5}, // before the start: kind 4's only wave does not read, so round to kind 0's last
  };
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.delta);
    browser.StepWave(0, s.delta);
    EXPECT_EQ(browser.CurrentWaveModIndex(0), s.modIndex);
    EXPECT_EQ(browser.CurrentWaveIndex(0), s.waveIndex);
    EXPECT_EQ(osc.params[0].planet, s.planet);
    ASSERT_NE(osc.installed[0], nullptr);
    EXPECT_EQ(osc.installed[0]->key.planet, s.planet);
  }

  // Then no wave of any kind reads: a step in either direction keeps the row on the wave it was on (Jupiter).
  for (const char* relative : {"Cosmic/CA_Venus_0Ari.spc", "Cosmic/CT_Venus_0Ari.spc", "Cosmic/CA_Jupiter_0Ari.spc"})
    spacetest::WriteBytes(bank.PathOf(relative), std::vector<uint8_t>(16, 0));
  for (int delta : {+1, -1, +3})
  {
    SCOPED_TRACE(delta);
    browser.StepWave(0, delta);
    EXPECT_EQ(browser.CurrentWaveModIndex(0), 0);
    EXPECT_EQ(browser.CurrentWaveIndex(0), 2);
    EXPECT_EQ(browser.WaveCount(0), 3);
    EXPECT_EQ(osc.params[0].planet, 5);
  }
}

// A wave picked by hand (a row of the sheet, an entry button or the list) whose file does not read, cut short or
// damaged since the scan, is refused: the oscillator keeps the waves it plays, its stack included, and one line
// names the file.
TEST(WaveBrowser, APickedWaveThatDoesNotReadChangesNothingAndSaysSo)
{
  const struct
  {
    const char* how;
    std::function<void(WaveBrowser&)> pick;
  } picks[] = {
      {"sheet row", [](WaveBrowser& b) { b.LoadWaveByCatalogIndex(0, 3); }}, // Mars
      {"entry button", [](WaveBrowser& b) { b.SelectWaveAt(0, 1); }},        // kind 0: Venus, Mars, Jupiter
  };
  for (const auto& p : picks)
  {
    SCOPED_TRACE(p.how);
    spacetest::TempWaveBank bank;
    WriteBank(bank);
    FakeInstrument osc;
    WaveBrowser browser(osc);
    browser.EnterWaveBrowse(0);
    browser.ToggleWaveStackByCatalogIndex(0, 4); // Venus and Jupiter, averaged
    ASSERT_EQ(browser.WaveStackCount(0), 2);
    std::vector<uint8_t> bytes = spacetest::SpcBytes(SpcFile{});
    bytes.resize(bytes.size() / 2);
    spacetest::WriteBytes(bank.PathOf("Cosmic/CT_Mars_0Ari.spc"), bytes);

    const double planet = osc.params[0].planet;
    const int installs = osc.installs, waveIndex = browser.CurrentWaveIndex(0);
    p.pick(browser);
    EXPECT_EQ(browser.WaveStackCount(0), 2);
    EXPECT_EQ(osc.stacks[0].size(), 2u);
    EXPECT_EQ(osc.params[0].planet, planet);
    EXPECT_EQ(osc.installs, installs);
    EXPECT_EQ(browser.CurrentWaveIndex(0), waveIndex);
    ASSERT_EQ(osc.refused.size(), 1u);
    EXPECT_NE(osc.refused[0].find("CT_Mars_0Ari.spc"), std::string::npos) << osc.refused[0];
    EXPECT_GE(osc.flushes, 1);
  }
}

TEST(WaveBrowser, EmptyCatalogueAndBadRows)
{
  spacetest::TempWaveBank bank;
  FakeInstrument osc;
  WaveBrowser browser(osc);
  browser.EnterWaveBrowse(0);
  EXPECT_EQ(browser.WaveModCount(0), 1);
  EXPECT_EQ(browser.WaveModNameAt(0, 0), "0°Ari");
  EXPECT_EQ(browser.WaveCount(0), 0);
  browser.StepWave(0, 1);
  browser.LoadWaveAtIndex(0, 0);
  EXPECT_EQ(osc.installs, 0);
  for (int row : {-1, 6})
  {
    browser.EnterWaveBrowse(row);
    browser.ToggleWaveStackByCatalogIndex(row, 0);
    EXPECT_FALSE(browser.IsBrowsingWaves(row));
    EXPECT_EQ(browser.CurrentWaveIndex(row), -1);
    EXPECT_EQ(browser.CurrentWaveModIndex(row), -1);
    EXPECT_EQ(browser.WaveStackCount(row), 0);
    EXPECT_EQ(browser.WaveNameAt(row, 0), "");
  }
  EXPECT_EQ(browser.WaveCatalogEntry(7).name, "");
}

TEST(WaveBrowser, QuickPageFollowsTheWaveIndex)
{
  FakeInstrument osc;
  WaveBrowser browser(osc);
  WaveCatalog& c = browser.Catalog();
  for (int i = 0; i < 40; ++i)
  {
    c.emplace_back();
    c.back().key.planet = 2, c.back().key.latE2 = i; // distinct identities, all Cosmic kind 0
  }
  const int cases[][2] = {{-1, 0}, {0, 0}, {15, 0}, {16, 1}, {31, 1}, {32, 2}};
  EXPECT_EQ(browser.WaveQuickPage(0), 0); // not browsing: index -1
  browser.SelectWaveTop(0, 1);
  browser.SelectWaveTop(0, 0); // builds the list without a scan; files absent, so nothing loads
  ASSERT_EQ(browser.WaveCount(0), 40);
  for (const auto& k : cases)
  {
    // The entries have no files, so no load can move the index: it is placed directly.
    const_cast<WaveBrowseRow*>(browser.Row(0))->waveIndex = k[0];
    EXPECT_EQ(browser.WaveQuickPage(0), k[1]) << k[0];
  }
}

TEST(WaveStack, TogglesBuildAndUnwindTheStack)
{
  spacetest::TempWaveBank bank;
  WriteBank(bank);
  FakeInstrument osc;
  WaveBrowser browser(osc);
  browser.RefreshWaveCatalog();
  // The oscillator plays Venus (index 2). Adding Mars seeds the stack with Venus: the average plays.
  browser.ToggleWaveStackByCatalogIndex(0, 3);
  EXPECT_EQ(browser.WaveStackCount(0), 2);
  EXPECT_TRUE(browser.IsWaveInStack(0, 2));
  EXPECT_TRUE(browser.IsWaveInStack(0, 3));
  EXPECT_EQ(osc.requests, 1);
  EXPECT_EQ(osc.params[0].planet, 2); // the first stacked key is written into the parameters
  browser.ToggleWaveStackByCatalogIndex(0, 4);
  EXPECT_EQ(browser.WaveStackCount(0), 3);
  // Removing down to one wave loads that wave alone and empties the stack.
  browser.ToggleWaveStackByCatalogIndex(0, 2);
  browser.ToggleWaveStackByCatalogIndex(0, 4);
  EXPECT_EQ(browser.WaveStackCount(0), 0);
  ASSERT_NE(osc.installed[0], nullptr);
  EXPECT_EQ(osc.installed[0]->key.planet, 4);
  EXPECT_EQ(osc.params[0].planet, 4);
  // Loading a single wave by the browser empties a stack.
  browser.ToggleWaveStackByCatalogIndex(0, 2);
  EXPECT_EQ(browser.WaveStackCount(0), 2);
  browser.LoadWaveByCatalogIndex(0, 4);
  EXPECT_EQ(browser.WaveStackCount(0), 0);
  EXPECT_EQ(osc.dispatchRequests, 0);
}

TEST(WaveStack, HoldsAtMostEightWaves)
{
  FakeInstrument osc;
  osc.params[5].planet = 9; // playing entry 9, which seeds the stack
  WaveBrowser browser(osc);
  for (int p = 0; p < 10; ++p)
  {
    browser.Catalog().emplace_back();
    browser.Catalog().back().key.planet = static_cast<uint8_t>(p);
  }
  for (int i = 0; i < 9; ++i) browser.ToggleWaveStackByCatalogIndex(5, i);
  EXPECT_EQ(browser.WaveStackCount(5), kWaveStackMax);
  EXPECT_TRUE(browser.IsWaveInStack(5, 9));
  EXPECT_TRUE(browser.IsWaveInStack(5, 6));
  EXPECT_FALSE(browser.IsWaveInStack(5, 7)); // the ninth and tenth are not added
  EXPECT_FALSE(browser.IsWaveInStack(5, 8));
  EXPECT_FALSE(browser.IsWaveInStack(5, 10));
  for (const SpaceTableKey& k : osc.stacks[5]) EXPECT_EQ(k.tune + k.curve, 0);
}
