// One sound at every device rate and oversampling factor: the same harmonics, through the instrument's own path.
//
// A filter set in the sound's own terms (an opening in dB, a resonance in percent) must shape a note alike
// whether the voices run at 44.1 kHz or at 16 x 48 kHz. Each case plays C4 on a bright pair (oscillator 2
// modulates oscillator 1's phase at the same ratio, so the note carries every harmonic), filters it and compares
// the levels of its harmonics with the sound at 48 kHz and 2x, the default. The harmonics are read by a
// transform at their exact frequencies over the same stretch of time, so the measure itself does not depend on
// the rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "InstrumentRig.h"

namespace
{

using namespace instrumenttest;

constexpr int kBlock = 64;
constexpr int kNote = 60;
constexpr double kNoteHz = 261.6255653005986;
constexpr double kHeldSeconds = 0.45;
constexpr double kFrom = 0.15, kTo = 0.45; // attack and smoothing left out
constexpr int kHarmonics = 10;
// Harmonics further below the loudest than this sit where the followers' nonlinearity and aliasing rule.
constexpr double kAudibleDb = -36.0;

struct RateCase
{
  double rate;
  int oversample; // choice 0..4 = 1x..16x
};

// The levels of the first harmonics of C4 in dB relative to the loudest of them.
std::vector<double> HarmonicLevels(const std::vector<double>& left, const std::vector<double>& right, double rate)
{
  const size_t from = size_t(kFrom * rate), to = size_t(kTo * rate);
  std::vector<double> db;
  for (int h = 1; h <= kHarmonics; ++h)
  {
    const double w = 2.0 * std::numbers::pi * h * kNoteHz / rate;
    std::complex<double> sum = 0.0;
    for (size_t i = from; i < to; ++i)
    {
      const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i - from) / (to - from));
      sum += (left[i] + right[i]) * hann * std::polar(1.0, -w * double(i));
    }
    db.push_back(20.0 * std::log10(std::abs(sum) + 1e-30));
  }
  const double top = *std::max_element(db.begin(), db.end());
  for (double& d : db) d -= top;
  return db;
}

struct FilterCase
{
  const char* name;
  int type;
  double resoPercent;
  bool master; // the master filter after the voice sum instead of oscillator 1's own
  double toleranceDb;
};

// C4 held on the bright pair through a two-pole filter of the case's type and resonance (percent), opened to
// -30 dB: oscillator 1's own with the master filter off, or the master filter alone.
std::vector<double> FilteredNote(RateCase c, const FilterCase& f)
{
  InstrumentRig rig;
  rig.StartAudio(c.rate, kBlock);
  rig.Set(kParamOversample, c.oversample);
  rig.Set(OscParam(1, kOscOn), 1);
  rig.Set(FmMatrixParam(0, 1), 60);
  rig.Set(OscParam(0, kOscSpdPoles), f.master ? 0 : 2);
  rig.Set(kParamSpdMasterPoles, f.master ? 2 : 0);
  rig.Set(kParamSpeed, -30);
  rig.Set(kParamSpdType, f.type);
  rig.Set(kParamSpdReso, f.resoPercent);
  std::vector<double> left, right;
  rig.Render(4, left, right); // takes the oversampling request
  left.clear();
  right.clear();
  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, kNote, 100));
  rig.Render(int(kHeldSeconds * c.rate / kBlock) + 1, left, right);
  return HarmonicLevels(left, right, c.rate);
}

class SameFilterAtEveryRate : public testing::TestWithParam<FilterCase>
{
};

// The audible harmonics stand within the case's tolerance of where they stand at 48 kHz and 2x, at the other
// device rates with 2x and at 48 kHz with 16x (8x runs at the rate of 2x at 192 kHz). 1x is left out: its
// aliasing is its own.
TEST_P(SameFilterAtEveryRate, HarmonicsStandAsAtTheDefaultRate)
{
  const FilterCase f = GetParam();
  const std::vector<double> reference = FilteredNote({48000.0, 1}, f);
  for (RateCase c : {RateCase{44100.0, 1}, RateCase{96000.0, 1}, RateCase{192000.0, 1}, RateCase{48000.0, 4}})
  {
    SCOPED_TRACE(std::to_string(int(c.rate)) + " Hz at " + std::to_string(1 << c.oversample) + "x");
    const std::vector<double> levels = FilteredNote(c, f);
    for (int h = 0; h < kHarmonics; ++h)
    {
      if (reference[h] > kAudibleDb)
      {
        EXPECT_NEAR(levels[h], reference[h], f.toleranceDb) << "harmonic " << h + 1;
      }
    }
  }
}

const FilterCase kFilterCases[] = {
    {"SpeedOpen", kSpeedTypeSpeed, 0.0, false, 1.0},     {"SpeedResonant", kSpeedTypeSpeed, 90.0, false, 1.0},
    {"SpeedRinging", kSpeedTypeSpeed, 97.0, false, 1.0}, {"MasterSpeedResonant", kSpeedTypeSpeed, 90.0, true, 1.0},
    {"EcoResonant", kSpeedTypeEco, 50.0, false, 1.0},    {"SvfResonant", kSpeedTypeSvf, 50.0, false, 1.0},
    {"LadderResonant", kSpeedTypeMoo, 50.0, false, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Types, SameFilterAtEveryRate, testing::ValuesIn(kFilterCases),
                         [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

} // namespace
