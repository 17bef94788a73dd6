// The oscillators' space-table request: single tables, stacked averages, tables built while the sine plays,
// fallback messages and alerts, status lines, with a temporary wave bank of small .spc files and a stand-in for
// the registry's table builder.
//
// The registry is process-wide and keeps every table it has read or built and every failure, so each test names
// keys of its own (Earth keys of distinct years): a key read in one test must never stand in for a missing file in
// another.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "FakeSpaceBuilder.h"
#include "InstrumentProbe.h"
#include "InstrumentRig.h"
#include "instrument/space/SpaceStackAverage.h"
#include "instrument/space/WaveBankNames.h"
#include "tests/space/SpaceTestFiles.h"

using instrumenttest::FakeBuilder;
using spacetables::SpaceTable;
using spacetables::SpaceTableKey;

namespace
{

constexpr uint8_t kMoon = 0, kMars = 4, kSaturn = 6;

SpaceTableKey EarthKey(uint8_t planet, int16_t year)
{
  SpaceTableKey k;
  k.mode = 1;
  k.planet = planet;
  k.year = year;
  k.month = 1;
  k.day = 1;
  return k;
}

// The editor as the request sees it: six status lines and the alert.
class SpaceView : public instrumenttest::QuietEditorView
{
public:
  struct Line : ISpaceStatusLine
  {
    std::string text;
    int sets = 0;
    bool shown = true;
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override
    {
      text = t;
      ++sets;
    }
  };
  Line lines[6];
  std::vector<std::string> alerts;

  ISpaceStatusLine* SpaceStatusLine(int osc) override
  {
    return osc >= 0 && osc < 6 && lines[osc].shown ? &lines[osc] : nullptr;
  }
  bool ShowSpaceFallbackAlert(const std::string& text) override
  {
    alerts.push_back(text);
    return true;
  }
};

// A wave bank, an instrument with its audio started and an open editor view.
struct SpaceRig
{
  spacetest::TempWaveBank bank;
  instrumenttest::InstrumentRig rig;
  SpaceView view;
  Ardelon4& p = *rig.plug;

  // Oscillators start in Space mode: here they start in Sine, so that a test's keys are dialled silently and
  // switching to Space is the request under test.
  SpaceRig()
  {
    rig.StartAudio();
    for (int osc = 0; osc < 6; ++osc) SpaceMode(osc, false);
    p.SetEditorView(&view);
  }
  ~SpaceRig() { p.SetEditorView(nullptr); }

  // Writes the averaged (or tuned) file of key; data, when given, holds samples 1..N.
  spacetest::SpcFile Write(const SpaceTableKey& key, uint32_t frames = 1, double scale = 0.5,
                           std::vector<double> data = {}, bool tune = false)
  {
    spacetest::SpcFile f;
    f.key = key;
    f.key.tune = tune ? 1 : 0;
    f.frames = frames;
    f.scale = scale;
    f.data = std::move(data);
    spacetest::WriteSpc(bank.PathOf("Earth/" + spacetables::SpaceFlatName(key, tune) + ".spc"), f);
    return f;
  }

  // Dials key into oscillator osc's Space parameters, one parameter at a time as an edit does.
  void Dial(int osc, const SpaceTableKey& k)
  {
    rig.Set(OscParam(osc, kOscSpaceMode), k.mode);
    rig.Set(OscParam(osc, kOscSpaceYear), k.year);
    rig.Set(OscParam(osc, kOscSpaceMonth), k.month);
    rig.Set(OscParam(osc, kOscSpaceDay), k.day);
    rig.Set(OscParam(osc, kOscSpaceLon), k.lonE2 / 100.0);
    rig.Set(OscParam(osc, kOscSpaceLat), k.latE2 / 100.0);
    rig.Set(OscParam(osc, kOscSpacePlanet), k.planet);
  }
  void SpaceMode(int osc, bool on) { rig.Set(OscParam(osc, kOscWaveMode), on ? kWaveModeSpace : kWaveModeSine); }

  const SpaceTable* Installed(int osc) { return Probe(p).Engine().mState.mSpaceTable[osc].load(); }

  // Idle ticks until oscillator osc's status line says text; false when it never did. The limits leave time for a
  // real build an earlier test of the process may have left on the registry's one worker.
  bool TicksUntilStatus(int osc, const std::string& text)
  {
    for (int tick = 0; tick < 6000 && view.lines[osc].text != text; ++tick)
    {
      p.OnIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return view.lines[osc].text == text;
  }

  // Idle ticks until no Space oscillator waits for a build any more.
  void Settle()
  {
    for (int tick = 0; tick < 6000; ++tick)
    {
      p.OnIdle();
      bool waiting = false;
      for (int osc = 0; osc < 6; ++osc)
        waiting = waiting || (int(rig.Value(OscParam(osc, kOscWaveMode))) == kWaveModeSpace &&
                              !Probe(p).Space().WaitOf(osc).building.empty());
      if (!waiting) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the oscillators still wait for their tables";
  }
};

// Samples 1..N of a recognisable wave: a few harmonics, different per seed.
std::vector<double> Wave(uint32_t frames, int seed)
{
  std::vector<double> w(frames * 256);
  for (size_t m = 0; m < w.size(); ++m)
    w[m] = std::sin(0.01 * double(m + 1) * seed) + 0.25 * std::cos(0.003 * double(m + 1) * (seed + 2));
  return w;
}

// The line of oscillator osc (1..6) whose table name was neither found nor built.
std::string SineFallback(int osc, const std::string& name)
{
  return "Osc " + std::to_string(osc) + ": " + name + " not found on disk and could not be built (" +
         FakeBuilder::kBuildFailure + "), switching to: Sine mode";
}

} // namespace

TEST(SpaceRequest, ASpaceOscillatorPlaysTheTableOfItsParameters)
{
  SpaceRig s;
  const SpaceTableKey moon = EarthKey(kMoon, 1901);
  const std::vector<double> wave = Wave(2, 3);
  s.Write(moon, 2, 0.5, wave);
  s.Dial(2, moon);
  ASSERT_NE(s.Installed(2), nullptr); // requested with every parameter, even before Space mode
  s.rig.Set(OscParam(2, kOscSpaceCurve), 3);
  s.SpaceMode(2, true);

  const SpaceTable* t = s.Installed(2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->key.year, 1901);
  EXPECT_EQ(t->key.curve, 3);
  ASSERT_EQ(t->frames, 2);
  EXPECT_EQ(t->scale, 0.5);
  for (size_t m = 1; m <= wave.size(); ++m) ASSERT_EQ(t->data[m], wave[m - 1]) << m;
  EXPECT_EQ(t->data[0], wave.back()); // guard samples
  EXPECT_EQ(t->data[wave.size() + 1], wave[0]);

  s.p.OnIdle(); // a table is installed: nothing is asked again, nothing to alert
  EXPECT_EQ(s.Installed(2), t);
  EXPECT_TRUE(s.view.alerts.empty());
}

TEST(SpaceRequest, AStackPlaysTheAverageOfItsTablesSampleBySample)
{
  SpaceRig s;
  const SpaceTableKey a = EarthKey(kMoon, 1911), b = EarthKey(kMars, 1911);
  const std::vector<double> wa = Wave(2, 5), wb = Wave(3, 7);
  spacetest::SpcFile fa;
  fa.key = a;
  fa.frames = 2;
  fa.scale = 0.5;
  fa.data = wa;
  fa.hasA = true; // extraA: (1000 + m) ramp steps, scale 2
  fa.periodDays = 11.5;
  spacetest::WriteSpc(s.bank.PathOf("Earth/" + spacetables::SpaceFlatName(a, false) + ".spc"), fa);
  s.Write(b, 3, 2.0, wb); // three frames: only the first two take part

  s.p.SetWaveStackKeys(1, {a, b});
  s.SpaceMode(1, true);

  const SpaceTable* t = s.Installed(1);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->frames, 2);
  const size_t n = 512;
  ASSERT_EQ(t->data.size(), n + 3);
  double peak = 0.0;
  for (size_t m = 1; m <= n; ++m) peak = std::max(peak, std::fabs((wa[m - 1] * 0.5 + wb[m - 1] * 2.0) / 2.0));
  EXPECT_DOUBLE_EQ(t->scale, peak);
  for (size_t m = 1; m <= n; ++m) ASSERT_NEAR(t->data[m] * t->scale, (wa[m - 1] * 0.5 + wb[m - 1] * 2.0) / 2.0, 1e-12);
  EXPECT_EQ(t->data[0], t->data[n]);
  EXPECT_EQ(t->data[n + 1], t->data[1]);
  EXPECT_EQ(t->data[n + 2], t->data[2]);

  // Only the first table has extraA: the result is that array in its own units, renormalised to peak 1.
  ASSERT_EQ(t->extraA.size(), n + 3);
  EXPECT_DOUBLE_EQ(t->scaleA, (1000.0 + n) * spacetest::kRampStep * 2.0);
  for (size_t m = 1; m <= n; ++m)
    ASSERT_NEAR(t->extraA[m] * t->scaleA, (1000.0 + double(m)) * spacetest::kRampStep * 2.0, 1e-15);
  EXPECT_TRUE(t->extraB.empty());
  EXPECT_EQ(t->scaleB, 1.0);
  // The first stacked key names the result; the figures are the first table's.
  EXPECT_EQ(t->key.planet, kMoon);
  EXPECT_EQ(t->periodDays, 11.5);
  s.p.FlushSpaceFallbackAlerts();
  EXPECT_TRUE(s.view.alerts.empty());
}

TEST(SpaceRequest, MissingTablesFallBackWithTheirMessage)
{
  // Files for stack members A and B and for the parameter key P; X and Q have none.
  const SpaceTableKey A = EarthKey(kMoon, 1921), B = EarthKey(kMars, 1921), P = EarthKey(kSaturn, 1921),
                      X = EarthKey(kMoon, 1922), Q = EarthKey(kMars, 1922);
  struct Case
  {
    const char* what;
    std::vector<SpaceTableKey> stack;
    SpaceTableKey params;
    std::string line;  // the alert line of oscillator 1
    int installedYear; // 0: none installed (the sine plays)
    uint8_t installedPlanet;
  };
  const Case cases[] = {
      {"no stack, key missing", {}, X, SineFallback(1, "Moon 1922-01-01"), 0, 0},
      {"two of three stacked load",
       {A, X, B},
       Q,
       "Osc 1: Moon 1922-01-01 not found on disk and could not be built (" + std::string(FakeBuilder::kBuildFailure) +
           "), using average of: Moon 1921-01-01, Mars 1921-01-01",
       1921,
       kMoon},
      {"one stacked loads, the parameter key does",
       {X, A},
       P,
       "Osc 1: Moon 1922-01-01 not found on disk and could not be built (" + std::string(FakeBuilder::kBuildFailure) +
           "), reverting to: Saturn 1921-01-01",
       1921,
       kSaturn},
      {"one stacked loads, the parameter key does not", {A, X}, Q, SineFallback(1, "Moon 1922-01-01"), 0, 0},
      {"a stack of one is no stack", {X}, P, "", 1921, kSaturn},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SpaceRig s;
    FakeBuilder builder; // missing keys are built and fail
    s.Write(A, 1, 0.5, Wave(1, 2));
    s.Write(B, 1, 0.5, Wave(1, 3));
    s.Write(P, 1, 0.5, Wave(1, 4));
    s.Dial(0, c.params);
    s.p.SetWaveStackKeys(0, c.stack);
    s.SpaceMode(0, true);
    s.Settle();

    if (c.line.empty())
      EXPECT_TRUE(s.view.alerts.empty());
    else
      EXPECT_EQ(s.view.alerts, std::vector<std::string>{c.line});
    const SpaceTable* t = s.Installed(0);
    if (c.installedYear == 0)
    {
      EXPECT_EQ(t, nullptr);
      EXPECT_EQ(s.view.lines[0].text, FakeBuilder::kBuildFailure); // the registry's word on the failed key
    }
    else
    {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->key.year, c.installedYear);
      EXPECT_EQ(t->key.planet, c.installedPlanet);
    }
  }
}

TEST(SpaceRequest, AFailedBuildAlertsOnceAndIsNotLookedForAtEveryTick)
{
  SpaceRig s;
  FakeBuilder builder;
  const SpaceTableKey late = EarthKey(kMars, 1931), other = EarthKey(kMoon, 1931);
  Probe(s.p).Slots().SetTracking(false); // edits leave their alerts to the next tick
  s.Dial(3, late);
  s.Dial(4, other);
  // Both builds fail before a tick looks: a tick between the two failures would rightly alert twice. The worker
  // holds the first build until the tick has asked for both.
  builder.Hold();
  s.SpaceMode(3, true);
  s.SpaceMode(4, true);
  s.p.OnIdle();
  builder.Release();
  for (int i = 0; i < 2000 && builder.Builds(late) + builder.Builds(other) < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  s.Settle();
  for (int tick = 0; tick < 20; ++tick) s.p.OnIdle();
  // Two oscillators failing before one flush give one text of two lines; the ticks after it repeat nothing and
  // build nothing again.
  ASSERT_EQ(s.view.alerts.size(), 1u);
  EXPECT_EQ(s.view.alerts[0], SineFallback(4, "Mars 1931-01-01") + "\n" + SineFallback(5, "Moon 1931-01-01"));
  EXPECT_EQ(builder.Builds(late), 1);
  EXPECT_EQ(builder.Builds(other), 1);

  // A file that turns up now is not searched for at every tick (the registry's back-off says when to look again)...
  s.Write(late);
  for (int tick = 0; tick < 50; ++tick) s.p.OnIdle();
  EXPECT_EQ(s.Installed(3), nullptr);
  // ... but a new request finds it.
  s.rig.Set(OscParam(3, kOscSpaceCurve), 2);
  s.p.OnIdle();
  ASSERT_NE(s.Installed(3), nullptr);
  EXPECT_EQ(s.Installed(3)->key.year, 1931);
  EXPECT_EQ(s.view.alerts.size(), 1u);

  // After a success the same failure alerts again, at once while the registry still backs the key off.
  s.rig.Set(OscParam(3, kOscSpacePlanet), kSaturn);
  s.Settle();
  s.rig.Set(OscParam(3, kOscSpacePlanet), kMars);
  s.p.OnIdle();
  s.rig.Set(OscParam(3, kOscSpacePlanet), kSaturn);
  s.p.OnIdle();
  ASSERT_EQ(s.view.alerts.size(), 3u);
  EXPECT_EQ(s.view.alerts[1], SineFallback(4, "Saturn 1931-01-01"));
  EXPECT_EQ(s.view.alerts[2], SineFallback(4, "Saturn 1931-01-01"));
  SpaceTableKey saturn = EarthKey(kSaturn, 1931);
  saturn.curve = 2;
  EXPECT_EQ(builder.Builds(saturn), 1);
}

TEST(SpaceRequest, NoAlertForAnOscillatorOutsideSpaceMode)
{
  SpaceRig s;
  FakeBuilder builder;
  const SpaceTableKey missing = EarthKey(kSaturn, 1941);
  s.Dial(5, missing);
  s.Settle();
  EXPECT_TRUE(s.view.alerts.empty());
  EXPECT_EQ(s.Installed(5), nullptr);
  EXPECT_EQ(builder.Builds(), 0); // a table nobody hears is not built

  // Played, the missing table is built, and its failure reported.
  s.SpaceMode(5, true);
  s.Settle();
  EXPECT_EQ(builder.Builds(missing), 1);
  EXPECT_EQ(s.view.alerts, std::vector<std::string>{SineFallback(6, "Saturn 1941-01-01")});
}

TEST(SpaceRequest, ARecallAlertsOnlyForTheKeyItEndsOn)
{
  SpaceRig s;
  const SpaceTableKey live = EarthKey(kMars, 1951), recalled = EarthKey(kMoon, 1952), gone = EarthKey(kSaturn, 1953);
  s.Write(live);
  s.Write(recalled);
  // Slot 1 holds oscillator 1 on the Moon of 1952, slot 2 on the Saturn of 1953 (no file); the live sound is
  // the Mars of 1951. On the way from Mars 1951 to Moon 1952 the recall passes Moon 1951, which has no file.
  s.SpaceMode(0, true);
  s.Dial(0, recalled);
  s.p.CaptureToSlot(1);
  s.Dial(0, gone);
  s.p.CaptureToSlot(2);
  s.Dial(0, live);
  s.p.OnIdle();
  s.view.alerts.clear();

  FakeBuilder builder;
  ASSERT_TRUE(s.p.RecallSlot(1));
  ASSERT_NE(s.Installed(0), nullptr);
  EXPECT_EQ(s.Installed(0)->key.year, 1952);
  EXPECT_EQ(s.Installed(0)->key.planet, kMoon);
  s.Settle();
  EXPECT_TRUE(s.view.alerts.empty());
  EXPECT_EQ(builder.Builds(), 0); // the keys passed on the way are not built

  // A recall that ends on a missing key builds and reports that key alone.
  ASSERT_TRUE(s.p.RecallSlot(2));
  EXPECT_EQ(s.Installed(0), nullptr);
  s.Settle();
  EXPECT_EQ(builder.Builds(), 1);
  EXPECT_EQ(s.view.alerts, std::vector<std::string>{SineFallback(1, "Saturn 1953-01-01")});
}

TEST(SpaceRequest, AStackedKeyFallsBackToItsTunedVariant)
{
  SpaceRig s;
  const SpaceTableKey plain = EarthKey(kMoon, 1961), tunedOnly = EarthKey(kMars, 1961);
  const std::vector<double> wp = Wave(1, 2), wt = Wave(1, 9);
  s.Write(plain, 1, 1.0, wp);
  s.Write(tunedOnly, 1, 1.0, wt, true);
  s.p.SetWaveStackKeys(2, {plain, tunedOnly});
  s.SpaceMode(2, true);
  s.p.OnIdle();

  EXPECT_TRUE(s.view.alerts.empty());
  const SpaceTable* t = s.Installed(2);
  ASSERT_NE(t, nullptr);
  for (size_t m = 1; m <= 256; ++m) ASSERT_NEAR(t->data[m] * t->scale, (wp[m - 1] + wt[m - 1]) / 2.0, 1e-12);

  std::vector<std::string> missing, found;
  EXPECT_NE(spacetables::BuildStackedAverage({plain, tunedOnly}, plain, &missing, &found), nullptr);
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(found, (std::vector<std::string>{"Moon 1961-01-01", "Mars 1961-01-01"}));
}

TEST(SpaceRequest, StatusLines)
{
  SpaceRig s;
  const SpaceTableKey shortPeriod = EarthKey(kMoon, 1971), longPeriod = EarthKey(kMars, 1971);
  spacetest::SpcFile f;
  f.key = shortPeriod;
  f.frames = 2;
  f.periodDays = 9.99;
  spacetest::WriteSpc(s.bank.PathOf("Earth/" + spacetables::SpaceFlatName(shortPeriod, false) + ".spc"), f);
  f.key = longPeriod;
  f.frames = 1;
  f.periodDays = 10.0;
  f.maxDev = 12.5;
  spacetest::WriteSpc(s.bank.PathOf("Earth/" + spacetables::SpaceFlatName(longPeriod, false) + ".spc"), f);

  struct Case
  {
    SpaceTableKey key;
    const char* text;
  };
  const Case cases[] = {
      {shortPeriod, "2 p \u00b7 a 9.9900 d \u00b7 x 1.25  \u00b7 d 0.75"},
      {longPeriod, "1 p \u00b7 a 10.00 d \u00b7 x 12.50  \u00b7 d 0.75"},
      {EarthKey(kSaturn, 1971), FakeBuilder::kBuildFailure},
  };
  FakeBuilder builder;
  for (int osc = 0; osc < 3; ++osc)
  {
    s.Dial(osc, cases[osc].key);
    s.SpaceMode(osc, true);
  }
  EXPECT_EQ(s.p.SpaceStatusText(2), "\u2026"); // nothing installed, and nothing asked of the registry yet
  s.Settle();
  for (int osc = 0; osc < 3; ++osc)
  {
    EXPECT_EQ(s.view.lines[osc].text, cases[osc].text) << osc;
    EXPECT_EQ(s.p.SpaceStatusText(osc), cases[osc].text) << osc;
  }

  // An unchanged text is not set again; a hidden line and an oscillator outside Space mode are left alone.
  const int sets = s.view.lines[0].sets;
  s.view.lines[1].shown = false;
  s.view.lines[1].text = "stale";
  s.p.OnIdle();
  EXPECT_EQ(s.view.lines[0].sets, sets);
  EXPECT_EQ(s.view.lines[1].text, "stale");
  EXPECT_EQ(s.view.lines[4].sets, 0);

  // The registry's word on a key comes first: a key being built shows how far it got, a failed one why.
  builder.Hold();
  const SpaceTableKey building = EarthKey(kSaturn, 1972);
  s.Dial(2, building);
  EXPECT_TRUE(s.TicksUntilStatus(2, "building 50%"));
  builder.Release();
  s.Settle();
  EXPECT_EQ(s.view.lines[2].text, FakeBuilder::kBuildFailure);

  EXPECT_EQ(s.p.SpaceStatusText(6), "");
  s.p.RequestOscSpaceTable(6); // another index changes nothing
  s.p.RequestOscSpaceTable(-1);
}

TEST(SpaceRequest, SilentTablesAverageToSilenceAtScaleOne)
{
  SpaceRig s;
  const SpaceTableKey a = EarthKey(kMoon, 1981), b = EarthKey(kMars, 1981);
  s.Write(a, 1, 0.5, std::vector<double>(256, 0.0));
  s.Write(b, 1, 2.0, std::vector<double>(256, 0.0));
  const spacetables::SharedSpaceTable t = spacetables::BuildStackedAverage({a, b}, a, nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->scale, 1.0);
  for (double v : t->data) ASSERT_EQ(v, 0.0);
}

TEST(SpaceRequest, AMissingTableIsBuiltWhileTheSinePlaysAndFadesIn)
{
  SpaceRig s;
  FakeBuilder builder;
  builder.Hold();
  // A table that only adds a constant: switched in at once, it would step the wave by half its height.
  const SpaceTableKey moon = EarthKey(kMoon, 1991);
  builder.Makes(moon, std::vector<double>(256, 1.0));
  std::vector<double> l, r;
  s.rig.Render(1, l, r); // applies the oversampling the host announced
  // Two oscillators ask for one key.
  for (int osc : {0, 1})
  {
    s.Dial(osc, moon);
    s.SpaceMode(osc, true);
  }
  s.p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 69, 100));
  EXPECT_TRUE(s.TicksUntilStatus(0, "building 50%"));
  l.clear();
  r.clear();
  s.rig.Render(150, l, r); // the sines play while the table is built
  EXPECT_EQ(s.Installed(0), nullptr);
  EXPECT_EQ(s.Installed(1), nullptr);
  const size_t sineEnd = l.size();

  builder.Release();
  s.Settle();
  ASSERT_NE(s.Installed(0), nullptr);
  EXPECT_EQ(s.Installed(0), s.Installed(1));
  EXPECT_EQ(s.Installed(0)->key.year, 1991);
  EXPECT_EQ(builder.Builds(moon), 1);
  EXPECT_TRUE(s.view.alerts.empty());
  EXPECT_EQ(s.view.lines[0].text, "1 p \u00b7 a 29.53 d \u00b7 x 0.00  \u00b7 d 0.00");
  s.rig.Render(150, l, r);

  // The table is heard: the wave after the switch is not the sine's. And it comes in without a step: no sample
  // moves further from the one before than the steady waves (the sine's, then the table's) ever do.
  double sineMean = 0.0, tableMean = 0.0, steadyStep = 0.0, switchStep = 0.0;
  const size_t n = l.size(), period = 48000 / 440 * 10;
  for (size_t k = sineEnd - period; k < sineEnd; ++k) sineMean += l[k] / double(period);
  for (size_t k = n - period; k < n; ++k) tableMean += l[k] / double(period);
  EXPECT_GT(std::fabs(tableMean - sineMean), 0.01) << sineMean << " " << tableMean;
  for (size_t k = sineEnd - 2000; k < sineEnd; ++k) steadyStep = std::max(steadyStep, std::fabs(l[k] - l[k - 1]));
  for (size_t k = n - 2000; k < n; ++k) steadyStep = std::max(steadyStep, std::fabs(l[k] - l[k - 1]));
  for (size_t k = sineEnd; k < sineEnd + 2000; ++k) switchStep = std::max(switchStep, std::fabs(l[k] - l[k - 1]));
  EXPECT_LE(switchStep, steadyStep * 1.05) << steadyStep;
}

TEST(SpaceRequest, AStackBuildsItsMissingMembersAndIsAveragedWhole)
{
  SpaceRig s;
  FakeBuilder builder;
  builder.Hold();
  const SpaceTableKey onDisk = EarthKey(kMoon, 2001), built = EarthKey(kMars, 2001),
                      alsoBuilt = EarthKey(kSaturn, 2001);
  const std::vector<double> w0 = Wave(1, 2), w1 = Wave(1, 3), w2 = Wave(1, 4);
  s.Write(onDisk, 1, 0.5, w0);
  builder.Makes(built, w1);
  builder.Makes(alsoBuilt, w2);
  s.p.SetWaveStackKeys(1, {onDisk, built, alsoBuilt});
  s.SpaceMode(1, true);
  for (int tick = 0; tick < 20; ++tick) s.p.OnIdle();
  EXPECT_EQ(s.Installed(1), nullptr); // no average of a part of the stack meanwhile

  builder.Release();
  s.Settle();
  const SpaceTable* t = s.Installed(1);
  ASSERT_NE(t, nullptr);
  for (size_t m = 1; m <= 256; ++m)
    ASSERT_NEAR(t->data[m] * t->scale, (w0[m - 1] + w1[m - 1] + w2[m - 1]) * 0.5 / 3.0, 1e-12) << m;
  EXPECT_EQ(builder.Builds(built), 1);
  EXPECT_EQ(builder.Builds(alsoBuilt), 1);
  EXPECT_EQ(builder.Builds(), 2);
  EXPECT_TRUE(s.view.alerts.empty());
}

TEST(SpaceRequest, ASweptDateBuildsOnlyTheKeyItStopsOn)
{
  SpaceRig s;
  FakeBuilder builder;
  builder.Hold();
  const SpaceTableKey first = EarthKey(kSaturn, 2011), last = EarthKey(kSaturn, 2015);
  builder.Makes(last, Wave(1, 5));
  s.Dial(0, first);
  s.SpaceMode(0, true);
  EXPECT_TRUE(s.TicksUntilStatus(0, "building 50%")); // the worker holds the first year half way
  // The year moves on one a tick, as a dragged knob moves it: each year is handed to the worker in turn.
  for (int16_t year = 2012; year <= 2015; ++year)
  {
    s.rig.Set(OscParam(0, kOscSpaceYear), year);
    for (int tick = 0; tick < 3; ++tick) s.p.OnIdle();
  }
  builder.Release();
  s.Settle();
  ASSERT_NE(s.Installed(0), nullptr);
  EXPECT_EQ(s.Installed(0)->key.year, 2015);
  for (int16_t year = 2012; year <= 2014; ++year) EXPECT_EQ(builder.Builds(EarthKey(kSaturn, year)), 0) << year;
  EXPECT_EQ(builder.Builds(last), 1);
  EXPECT_TRUE(s.view.alerts.empty()); // the first year, left behind, says nothing
}
