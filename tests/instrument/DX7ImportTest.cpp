// DX7 banks through the whole instrument: a bank dropped into the preset tree becomes presets when the browser
// opens, and each of them loads, recalls and plays at the pitch its voice was built for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "LibraryRig.h"
#include "InstrumentProbe.h"
#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/sound/Ardelon4Tuning.h"
#include "instrument/presets/Ardelon4PresetCheck.h"
#include "tests/presets/DX7SyxBuilder.h"
#include "tests/support/FileSizeLimit.h"

namespace
{

namespace fs = std::filesystem;
using instrumenttest::LibraryRig;

constexpr double kRate = 48000.0;

// A voice of one sounding operator (operator 1, algorithm 32) with every other operator silent.
dx7::DX7Voice ToneVoice(const std::string& name)
{
  dx7::DX7Voice v = dx7test::NamedVoice(name);
  for (int k = 1; k < dx7::kNumOperators; ++k) v.op[k].outputLevel = 0;
  return v;
}

struct Probe
{
  int index; // place in the bank
  const char* name;
  void (*shape)(dx7::DX7Voice&);
  int note;
  double hz; // 0: any pitch, only audible
};

// Voices whose frequency is known from their parameters alone, and one full FM stack.
const Probe kProbes[] = {
    {0, "UNISON", [](dx7::DX7Voice&) {}, 69, 440.0},
    // Coarse 0 is a ratio of 0.5; fine 50 makes it 0.75. Transpose 36 is an octave up.
    {13, "THREE4 UP",
     [](dx7::DX7Voice& v)
     {
       v.op[0].freqCoarse = 0;
       v.op[0].freqFine = 50;
       v.transpose = 36;
     },
     69, 660.0},
    // Fixed frequency: 10 ^ (2 + 50 / 100) Hz whatever the key.
    {22, "FIXED 316",
     [](dx7::DX7Voice& v)
     {
       v.op[0].oscMode = 1;
       v.op[0].freqCoarse = 2;
       v.op[0].freqFine = 50;
     },
     60, 316.227766},
    // Transposition beyond whole octaves: a fifth up, and a fifth down (an octave down, then a fourth up).
    {5, "FIFTH UP", [](dx7::DX7Voice& v) { v.transpose = 31; }, 69, 659.255114},
    {6, "FIFTH DOWN", [](dx7::DX7Voice& v) { v.transpose = 17; }, 69, 293.664768},
    // A ratio beyond 31: coarse 24, fine 50 is 36 times the key.
    {7, "RATIO 36",
     [](dx7::DX7Voice& v)
     {
       v.op[0].freqCoarse = 24;
       v.op[0].freqFine = 50;
     },
     33, 1980.0},
    // A pitch envelope that starts low and comes back to the key while every envelope holds: the key's pitch.
    {8, "PITCH BLIP",
     [](dx7::DX7Voice& v)
     {
       const uint8_t levels[4] = {0, 50, 50, 50};
       std::memcpy(v.pitchEgLevel, levels, 4);
       std::memset(v.pitchEgRate, 99, 4);
     },
     69, 440.0},
    {31, "FM STACK",
     [](dx7::DX7Voice& v)
     {
       for (dx7::DX7Operator& o : v.op) o.outputLevel = 80;
       v.algorithm = 0; // two stacks, feedback on operator 6
       v.feedback = 5;
     },
     57, 220.0},
};

// Frequency of a sine-like signal from its rising zero crossings, interpolated between samples.
double CrossingFrequency(const std::vector<double>& x, size_t from)
{
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (size_t i = from + 1; i < x.size(); ++i)
    if (x[i - 1] < 0.0 && x[i] >= 0.0)
    {
      const double t = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  return crossings < 2 ? 0.0 : (crossings - 1) * kRate / (last - first);
}

double Rms(const std::vector<double>& x, size_t from)
{
  double e = 0.0;
  for (size_t i = from; i < x.size(); ++i) e += x[i] * x[i];
  return x.size() > from ? std::sqrt(e / double(x.size() - from)) : 0.0;
}

// Writes a .syx file into the tree, making its folders.
void DropFile(const std::string& path, const dx7test::Bytes& bytes)
{
  ASSERT_TRUE(testsupport::CreateParentFolders(path));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<Ardelon4ParamRange> ParamRanges()
{
  std::vector<Ardelon4ParamRange> ranges;
  for (const ParamSpec& spec : Ardelon4ParamSpecs()) ranges.push_back({spec.row->min, spec.row->max});
  return ranges;
}

TEST(DX7Import, ABankInTheTreeBecomes32PresetsThatLoadAndSound)
{
  LibraryRig rig;
  rig.StartAudio(kRate, 64);
  std::vector<double> l, r;
  rig.Render(1, l, r); // applies the oversampling announced at start-up
  // Key pitches below are equal-tempered from A4 = 440 Hz; the tuning is the player's and no part of a preset.
  rig.Set(kParamTuning, kTuningEqual);

  std::vector<dx7::DX7Voice> voices;
  for (int i = 0; i < 32; ++i) voices.push_back(ToneVoice(std::string("V").append(std::to_string(i + 1))));
  for (const Probe& p : kProbes)
  {
    voices[size_t(p.index)] = ToneVoice(p.name);
    p.shape(voices[size_t(p.index)]);
  }
  const std::string root = LibraryRig::Root();
  // Dropped into a group's folder, as a player may: the bank still becomes a top folder, where the browser lists it.
  const std::string bankFile = root + "/Factory/Bank.syx";
  const dx7test::Bytes bank = dx7test::BankMessage(voices);
  DropFile(bankFile, bank);

  // Pressing Load converts the bank, retires it and opens the browser (on the new presets, the only ones).
  rig.plug->RevealLoadControls();
  EXPECT_TRUE(rig.messages.empty());
  EXPECT_FALSE(fs::exists(bankFile));
  EXPECT_EQ(fs::file_size(root + "/RetiredOriginalSYX/Factory/Bank.syx"), bank.size());
  EXPECT_TRUE(rig.plug->PresetBrowse().Browsing());

  std::vector<std::string> presets;
  for (int g = 1; g <= 4; ++g)
  {
    std::vector<std::string> group;
    Ardelon4ScanFolderPresets((root + "/Bank/" + std::to_string(g)).c_str(), group);
    EXPECT_EQ(group.size(), 8u) << g;
    presets.insert(presets.end(), group.begin(), group.end());
  }
  ASSERT_EQ(presets.size(), 32u);
  EXPECT_FALSE(fs::exists(root + "/Bank/5"));

  // Every file reads back whole, over the current sound as the instrument loads it, and passes the check.
  const std::vector<Ardelon4ParamRange> ranges = ParamRanges();
  for (const std::string& path : presets)
  {
    auto record = std::make_unique<Ardelon4Preset>();
    rig.plug->CaptureCurrentSound(*record);
    ASSERT_TRUE(LoadArdelon4PresetJson(path.c_str(), *record)) << path;
    EXPECT_EQ(Ardelon4PresetFault(*record, ranges.data()), nullptr) << path;
  }

  for (const Probe& p : kProbes)
  {
    SCOPED_TRACE(p.name);
    const int g = p.index / 8 + 1;
    const std::string path = root + "/Bank/" + std::to_string(g) + "/" + p.name + ".adl4";
    auto record = std::make_unique<Ardelon4Preset>();
    rig.plug->CaptureCurrentSound(*record);
    ASSERT_TRUE(LoadArdelon4PresetJson(path.c_str(), *record));
    const int slot = rig.plug->ActiveSlot();
    Ardelon4TestAccess(*rig.plug).Slots().Slot(slot) = *record;
    ASSERT_TRUE(rig.plug->RecallSlot(slot));

    rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(p.note), 100));
    l.clear();
    r.clear();
    rig.Render(int(0.5 * kRate / 64), l, r);
    const size_t settled = size_t(0.2 * kRate); // past the attack and decay
    for (double s : l) ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(Rms(l, settled), 0.01);
    if (p.hz > 0.0)
    {
      EXPECT_NEAR(CrossingFrequency(l, settled), p.hz, p.hz * 0.005);
    }

    // Let the note go and ring out before the next voice.
    rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, uint8_t(p.note), 0));
    rig.Render(int(1.0 * kRate / 64), l, r);
  }
}

TEST(DX7Import, ABankWhosePresetsCannotBeWrittenStaysAndThePlayerIsTold)
{
  LibraryRig rig;
  const std::string bankFile = LibraryRig::Root() + "/Pads/Bank.syx";
  DropFile(bankFile, dx7test::NumberedBank("V"));

  {
    // Every preset write runs out of room part-way, as on a full disk.
    testsupport::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.Set());
    rig.plug->RevealLoadControls();
  }
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_EQ(rig.messages[0], bankFile + ": 32 of 32 presets could not be written; the file was left where it is.");
  EXPECT_TRUE(fs::exists(bankFile));
  EXPECT_FALSE(fs::exists(LibraryRig::Root() + "/RetiredOriginalSYX/Pads"));
}

// The pitch of each 50 ms window of x from `from` on, by its zero crossings.
std::vector<double> WindowPitches(const std::vector<double>& x, size_t from)
{
  const size_t window = size_t(0.05 * kRate);
  std::vector<double> hz;
  for (size_t at = from; at + window <= x.size(); at += window)
    hz.push_back(CrossingFrequency(std::vector<double>(x.begin() + long(at), x.begin() + long(at + window)), 0));
  return hz;
}

// A voice with vibrato imported from a bank and chosen in the browser, as a player does, plays its LFO: the free
// operator becomes an LFO that moves every other oscillator's phase, and the note's pitch moves around the key's
// while the same voice without vibrato holds it.
TEST(DX7Import, AnImportedVoiceChosenInTheBrowserKeepsItsVibrato)
{
  LibraryRig rig;
  rig.StartAudio(kRate, 64);
  std::vector<double> l, r;
  rig.Render(1, l, r);
  rig.Set(kParamTuning, kTuningEqual);

  dx7::DX7Voice vibrato = ToneVoice("VIBRATO");
  vibrato.lfoSpeed = 35;
  vibrato.lfoPitchModDepth = 99;
  vibrato.pitchModSens = 7;
  vibrato.lfoWave = 4; // sine
  std::vector<dx7::DX7Voice> voices(32, ToneVoice("STEADY"));
  voices[0] = vibrato;
  DropFile(LibraryRig::Root() + "/Factory/Bank.syx", dx7test::BankMessage(voices));
  rig.plug->RevealLoadControls();
  ASSERT_TRUE(rig.plug->PresetBrowse().Browsing());

  struct Case
  {
    const char* preset;
    bool moves;
  };
  for (const Case& c : {Case{"VIBRATO.adl4", true}, Case{"STEADY.adl4", false}})
  {
    SCOPED_TRACE(c.preset);
    const std::vector<std::string>& presets = rig.plug->PresetBrowse().Presets();
    int index = -1;
    for (int i = 0; i < int(presets.size()); ++i)
      if (fs::path(presets[size_t(i)]).filename() == c.preset) index = i;
    ASSERT_GE(index, 0);
    rig.plug->SelectPreset(index);

    // Operator 6, silent in every voice, is the vibrato voice's LFO, on every other oscillator's phase row.
    auto sound = std::make_unique<Ardelon4Preset>();
    rig.plug->CaptureCurrentSound(*sound);
    EXPECT_EQ(sound->params[OscParam(5, kOscIsLFO)] != 0.0, c.moves);
    if (c.moves)
    {
      EXPECT_NE(sound->params[OscParam(5, kOscOn)], 0.0);
    }
    for (int k = 0; k < 5; ++k) EXPECT_EQ(sound->params[FmMatrixParam(k, 5)] > 0.0, c.moves) << "oscillator " << k + 1;

    rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 69, 100));
    l.clear();
    r.clear();
    rig.Render(int(1.2 * kRate / 64), l, r);
    const std::vector<double> hz = WindowPitches(l, size_t(0.2 * kRate));
    ASSERT_FALSE(hz.empty());
    const auto [low, high] = std::minmax_element(hz.begin(), hz.end());
    const double cents = 1200.0 * std::log2(*high / *low);
    if (c.moves)
    {
      EXPECT_GT(cents, 5.0);
    }
    else
    {
      EXPECT_LT(cents, 0.5);
    }
    // Around the key's pitch either way.
    EXPECT_NEAR(std::log2(std::sqrt(*low * *high) / 440.0) * 1200.0, 0.0, 50.0);
    rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, 69, 0));
    rig.Render(int(1.0 * kRate / 64), l, r);
  }
}

} // namespace
