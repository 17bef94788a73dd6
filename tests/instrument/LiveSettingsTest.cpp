// Oversampling and the device rate changed while the instrument runs: the next note sounds as it does on an
// instrument started with the settings the change ends at.
//
// A player changes the oversampling on the Setup page, or the sampling rate in Preferences (the host stops the
// stream, sets the new rate and resets the instrument), and plays on. What depends on the rate is converted
// anew at the change; nothing may carry over from the old rate, neither a filter setting that glides in from the
// old one nor a Space oscillator's table. Each case compares, sample by sample, a two-note chord on an
// instrument that went through the change with the same chord on a fresh one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "InstrumentRig.h"
#include "WaitForTables.h"

namespace
{

using namespace instrumenttest;

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
// Rendering the same sound twice gives the same bits; the margin only allows for a different order of sums.
constexpr double kSameSound = 1e-9;

struct LiveCase
{
  const char* name;
  const char* preset;      // under presets/Factory (tests run from the source tree)
  double startRate;        // the device rate before the change
  std::vector<int> detour; // oversampling choices passed through before the preset's own is chosen again
};

struct Player : InstrumentRig
{
  Player(const LiveCase& c, double rate)
  {
    StartAudio(rate, kBlock);
    EXPECT_TRUE(plug->ApplyPresetFromFile((std::string("presets/Factory/") + c.preset + ".adl4").c_str()));
    EXPECT_TRUE(WaitForTables(*plug)) << "the sound's tables were not built";
  }

  // C4 and G4 held 0.5 s and released for 0.3 s, right after the blocks that take a pending request.
  std::vector<double> Chord()
  {
    std::vector<double> l, r;
    Render(2, l, r);
    l.clear();
    r.clear();
    for (int note : {60, 67}) plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, note, 100));
    Render(int(0.5 * kRate / kBlock), l, r);
    for (int note : {60, 67}) plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, note, 0));
    Render(int(0.3 * kRate / kBlock), l, r);
    for (size_t i = 0; i < l.size(); ++i) l[i] += 0.5 * r[i];
    return l;
  }
};

class LiveSettings : public testing::TestWithParam<LiveCase>
{
};

TEST_P(LiveSettings, NextNoteSoundsAsOnAFreshInstrument)
{
  const LiveCase& c = GetParam();
  Player fresh(c, kRate);
  const std::vector<double> expected = fresh.Chord();

  Player live(c, c.startRate);
  const int own = int(live.Value(kParamOversample));
  for (int choice : c.detour)
  {
    live.Set(kParamOversample, choice);
    live.Chord(); // a note played at the detour's factor, cut by the change that follows
  }
  live.Set(kParamOversample, own);
  std::vector<double> l, r;
  live.Render(2, l, r);
  if (c.startRate != kRate)
  {
    // What the host does for a new rate from Preferences: the stream stopped, the rate set, the instrument reset.
    live.plug->mSampleRate = kRate;
    live.plug->OnReset();
  }
  for (int osc = 0; osc < kArdelon4NumOscs; ++osc)
    if (int(live.Value(OscParam(osc, kOscWaveMode))) == kWaveModeSpace)
    {
      EXPECT_TRUE(Probe(*live.plug).Space().Installed(osc)) << "oscillator " << osc + 1 << " lost its table";
    }
  const std::vector<double> heard = live.Chord();

  ASSERT_EQ(heard.size(), expected.size());
  double worst = 0.0, peak = 0.0;
  size_t at = 0;
  for (size_t i = 0; i < heard.size(); ++i)
  {
    peak = std::max(peak, std::abs(expected[i]));
    if (std::abs(heard[i] - expected[i]) > worst) worst = std::abs(heard[i] - expected[i]), at = i;
  }
  EXPECT_GT(peak, 0.05) << "the chord is not heard";
  EXPECT_LT(worst, kSameSound) << "at " << at / kRate << " s";
}

// Acid Ladder Bass plays through the master Speed filter, whose coefficient depends on the rate and the factor;
// Lunar Pulse's first oscillator plays a space table.
const LiveCase kLiveCases[] = {
    {"FilterAfterOversamplingUp", "Basses/Acid Ladder Bass", kRate, {4}},
    {"FilterAfterOversamplingOffAndUp", "Basses/Acid Ladder Bass", kRate, {0, 3}},
    {"FilterAfterRateChange", "Basses/Acid Ladder Bass", 44100.0, {}},
    {"SpaceTableAfterOversampling", "Space/Lunar Pulse", kRate, {0, 4}},
    {"SpaceTableAfterRateChange", "Space/Lunar Pulse", 96000.0, {2}},
};

INSTANTIATE_TEST_SUITE_P(Instrument, LiveSettings, testing::ValuesIn(kLiveCases),
                         [](const testing::TestParamInfo<LiveCase>& info) { return std::string(info.param.name); });

} // namespace
