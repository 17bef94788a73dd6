// The modulation matrices heard through the instrument: each cell set by its parameter moves the route it names,
// source oscillator onto destination oscillator, and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "InstrumentRig.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

namespace
{

using namespace instrumenttest;

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr int kNote = 45; // 110 Hz
constexpr double kNoteHz = 110.0;
// Whole-number ratios far enough apart that every sum and difference of two oscillators lands apart from every
// oscillator and every other sideband.
constexpr int kRatio[6] = {4, 9, 15, 22, 31, 43};

// The level of the component at hz in x, through a Hann window.
double LevelAt(const std::vector<double>& x, size_t from, size_t count, double hz)
{
  double re = 0.0, im = 0.0;
  for (size_t i = 0; i < count; ++i)
  {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(count));
    const double ph = 2.0 * std::numbers::pi * hz * double(i) / kRate;
    re += w * x[from + i] * std::cos(ph);
    im += w * x[from + i] * std::sin(ph);
  }
  return 2.0 * std::hypot(re, im) / (0.5 * double(count));
}

// Six sine oscillators at their own ratios; only `audible` reaches the output.
void SixSines(InstrumentRig& rig, int audible)
{
  rig.StartAudio(kRate, kBlock);
  rig.Set(kParamOversample, 0);
  rig.Set(kParamTuning, 0); // equal temperament: A at 110 Hz exactly
  for (int o = 0; o < 6; ++o)
  {
    rig.Set(OscParam(o, kOscWaveMode), 0);
    rig.Set(OscParam(o, kOscCoarse), kRatio[o]);
    rig.Set(OscParam(o, kOscCosine), 0);
    rig.Set(OscLevelParam(o), o == audible ? 50 : 0);
  }
}

struct Spectrum
{
  std::vector<double> l, r;
  size_t from = 0, count = 0;
  double At(double hz) const { return LevelAt(l, from, count, hz); }
};

Spectrum Play(InstrumentRig& rig)
{
  Spectrum s;
  rig.Render(4, s.l, s.r);
  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, kNote, 100));
  rig.Render(int(0.2 * kRate / kBlock), s.l, s.r);
  s.count = size_t(0.1 * kRate);
  s.from = s.l.size() - s.count;
  return s;
}

double Hz(int osc)
{
  return kNoteHz * kRatio[osc];
}

// The oscillator whose sums and differences with destination d stand out most in the spectrum, -1 for none above
// a twentieth of the carrier; heard lists them all.
int StrongestSideband(const Spectrum& sp, int d, std::string& heard)
{
  double strongest = 0.05 * sp.At(Hz(d));
  int source = -1;
  for (int k = 0; k < 6; ++k)
  {
    if (k == d) continue;
    const double side = sp.At(Hz(d) + Hz(k)) + sp.At(std::fabs(Hz(d) - Hz(k)));
    heard += " " + std::to_string(k + 1) + ":" + std::to_string(side);
    if (side > strongest) strongest = side, source = k;
  }
  return source;
}

// Sets one cell of destination d (column 6 is "M") and hears d alone: an oscillator cell brings in that oscillator's
// sidebands and no other's; the diagonal and the voice sum, which is d itself here, bring in d's own harmonics.
// One instrument per destination: each cell is set back to 0 and the voices reset before the next is heard.
template <typename SetCell> void HearEveryCell(SetCell setCell)
{
  for (int d = 0; d < 6; ++d)
  {
    InstrumentRig rig;
    SixSines(rig, d);
    for (int s = 0; s < kMatrixSources; ++s)
    {
      SCOPED_TRACE("source " + std::to_string(s + 1) + ", destination " + std::to_string(d + 1));
      setCell(rig, d, s, true);
      const Spectrum sp = Play(rig);
      setCell(rig, d, s, false);
      rig.plug->OnReset();
      std::string heard;
      const int strongest = StrongestSideband(sp, d, heard);
      const bool fromItself = s == d || s == kMatrixSources - 1;
      EXPECT_EQ(strongest, fromItself ? -1 : s) << "carrier " << sp.At(Hz(d)) << ", sidebands" << heard;
      if (fromItself)
      {
        EXPECT_GT(sp.At(2.0 * Hz(d)), 0.02 * sp.At(Hz(d)));
      }
    }
  }
}

TEST(MatrixRoute, EachPhaseCellModulatesItsDestinationFromItsSource)
{
  HearEveryCell([](InstrumentRig& rig, int d, int s, bool on) { rig.Set(FmMatrixParam(d, s), on ? 30 : 0); });
}

TEST(MatrixRoute, EachAmplitudeCellModulatesItsDestinationFromItsSource)
{
  HearEveryCell(
      [](InstrumentRig& rig, int d, int s, bool on)
      {
        rig.plug->SetAmpMode(d, s, kAmpCellRing); // plain sums and differences
        rig.Set(AmMatrixParam(d, s), on ? 50 : 0);
      });
}

// A chord of many voices sums far above full scale. Fed back through the "M" column of the amplitude matrix at full
// negative depth (with every other cell), where a cell multiplies by more the louder the sum, the chord keeps
// sounding, every sample a number, and the instrument plays on after it.
TEST(MatrixRoute, VoiceSumColumnAtFullDepthUnderAFullChordStaysAudible)
{
  for (int mode : {kAmpCellAM, kAmpCellPong})
  {
    SCOPED_TRACE("amplitude cell mode " + std::to_string(mode));
    InstrumentRig rig;
    SixSines(rig, 0);
    for (int o = 0; o < 6; ++o) rig.Set(OscLevelParam(o), 100);
    for (int d = 0; d < 6; ++d)
      for (int s = 0; s < kMatrixSources; ++s)
      {
        rig.plug->SetAmpMode(d, s, mode);
        rig.Set(AmMatrixParam(d, s), -100);
      }
    std::vector<double> l, r;
    rig.Render(4, l, r);
    for (int n = 0; n < 16; ++n) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 36 + 3 * n, 127));
    rig.Render(int(0.5 * kRate / kBlock), l, r);
    const size_t chordEnd = l.size();
    for (int n = 0; n < 16; ++n) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, 36 + 3 * n, 0));
    rig.Render(int(0.5 * kRate / kBlock), l, r);
    rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 60, 100));
    rig.Render(int(0.2 * kRate / kBlock), l, r);

    size_t notNumbers = 0;
    for (size_t i = 0; i < l.size(); ++i) notNumbers += !std::isfinite(l[i]) || !std::isfinite(r[i]);
    EXPECT_EQ(notNumbers, 0u);
    auto peak = [&](size_t from, size_t to)
    {
      double p = 0.0;
      for (size_t i = from; i < to; ++i) p = std::max({p, std::fabs(l[i]), std::fabs(r[i])});
      return p;
    };
    const size_t tenth = size_t(0.1 * kRate);
    EXPECT_GT(peak(chordEnd - tenth, chordEnd), 0.05) << "the held chord";
    EXPECT_GT(peak(l.size() - tenth, l.size()), 0.01) << "a note after the chord";
  }
}

} // namespace
