// The factory presets played through the instrument, offline: each file loads, saves back unchanged and survives a
// state round trip; each plays clean at three octaves and two velocities; no two sound alike; the sounds built on
// feedback stay centred at every oversampling factor; a soft touch is heard, and so is a controller a preset routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/Ardelon4PresetPaths.h"
#include "InstrumentProbe.h"
#include "InstrumentRig.h"
#include "WaitForTables.h"

namespace
{

using namespace instrumenttest;
namespace fs = std::filesystem;

// Tests run from the source tree.
constexpr char kFactoryFolder[] = "presets/Factory";

// A low rate without oversampling keeps the run short under AddressSanitizer; what is checked (level, DC, decay,
// the spectrum's shape below 8 kHz) does not depend on it.
constexpr double kRate = 32000.0;
constexpr int kBlock = 64;
constexpr double kHeldSeconds = 2.0;
constexpr double kReleaseSeconds = 2.0;
constexpr double kSilence = 0.001; // -60 dBFS
// The closest two presets' spectra differ by more than this many dB on average over the bands. The library's
// closest pair (two feedback stacks under a ladder filter) stands 1.6 dB apart; the same sound twice gives 0.
constexpr double kMinSpectralDistanceDb = 1.2;
// Velocity 20 against 127 at C4: the library's sounds lie 7 to 17 dB apart; -20 dB is the most a soft touch may lose.
constexpr double kSoftestBelowHardest = 0.1;

std::vector<std::string> FactoryPresets()
{
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(kFactoryFolder, ec))
    if (entry.is_regular_file() && Ardelon4HasPresetExt(entry.path().filename().string()))
      paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string FileText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An instrument at the test rate without oversampling (or at the given rate and oversampling choice, 0..4 for
// 1x..16x), the preset loaded.
struct Player : InstrumentRig
{
  explicit Player(const std::string& path, double rate = kRate, int oversample = 0) : rate(rate)
  {
    StartAudio(rate, kBlock);
    Set(kParamOversample, oversample);
    loaded = plug->ApplyPresetFromFile(path.c_str());
    EXPECT_TRUE(WaitForTables(*plug)) << "the sound's tables were not built";
    Render(4, left, right); // applies the oversampling request
    left.clear();
    right.clear();
  }

  // Notes on at the start, off after the held time; both channels of held + release seconds.
  void Play(const std::vector<int>& notes, int velocity, double held = kHeldSeconds, double release = kReleaseSeconds)
  {
    left.clear();
    right.clear();
    for (int note : notes) plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, note, velocity));
    Render(int(held * rate / kBlock), left, right);
    for (int note : notes) plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, note, 0));
    Render(int(release * rate / kBlock), left, right);
  }

  // The longest release of the oscillators that sound or modulate, in seconds.
  double ReleaseSeconds() const
  {
    double longest = 0.0;
    for (int osc = 0; osc < kArdelon4NumOscs; ++osc)
      if (Value(OscParam(osc, kOscOn)) != 0.0) longest = std::max(longest, Value(OscParam(osc, kOscRelease)) / 1000.0);
    return longest;
  }

  double rate;
  bool loaded = false;
  std::vector<double> left, right;
};

double Peak(const std::vector<double>& x, size_t from, size_t to)
{
  double peak = 0.0;
  for (size_t i = from; i < to && i < x.size(); ++i) peak = std::max(peak, std::abs(x[i]));
  return peak;
}

std::string TestName(const std::string& path)
{
  std::string name = fs::path(path).parent_path().filename().string() + "_" + fs::path(path).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class FactoryPreset : public testing::TestWithParam<std::string>
{
};

TEST(FactoryLibrary, EightFoldersOfAtLeastEight)
{
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(kFactoryFolder)) folders.push_back(entry.path().string());
  EXPECT_EQ(folders.size(), 8u);
  for (const std::string& folder : folders)
  {
    std::vector<std::string> presets;
    for (const auto& entry : fs::directory_iterator(folder)) presets.push_back(entry.path().string());
    EXPECT_GE(presets.size(), 8u) << folder;
  }
}

// The file is what the writer makes of what the reader takes from it, and the instrument takes it without a word.
TEST_P(FactoryPreset, LoadsQuietlySavesBackAndSurvivesState)
{
  const std::string path = GetParam();
  const std::string text = FileText(path);
  Ardelon4Preset record;
  ASSERT_TRUE(ParseArdelon4PresetJson(text, record));
  EXPECT_EQ(Ardelon4PresetJsonText(record, Ardelon4PresetDisplayName(path.c_str()).c_str()), text);

  Player from(path);
  ASSERT_TRUE(from.loaded);
  for (int osc = 0; osc < kArdelon4NumOscs; ++osc)
  {
    // Space keys come from the wave bank, which a fresh home does not hold; every other sound must load silently.
    if (int(from.Value(OscParam(osc, kOscWaveMode))) != kWaveModeSpace)
    {
      EXPECT_EQ(Probe(*from.plug).LastSpaceFallback(osc), "") << "oscillator " << osc + 1;
    }
  }

  iplugin::IByteChunk chunk;
  ASSERT_TRUE(from.plug->SerializeState(chunk));

  // A plug-in host hands over the file's text rather than its path: the instrument ends in the same state.
  PlugRig fromText;
  fromText.StartAudio(kRate, kBlock);
  fromText.Set(kParamOversample, 0);
  ASSERT_TRUE(fromText.plug->OnHostLoadingPresetText(text));
  iplugin::IByteChunk textChunk;
  ASSERT_TRUE(fromText.plug->SerializeState(textChunk));
  ASSERT_EQ(textChunk.Size(), chunk.Size());
  EXPECT_TRUE(std::equal(chunk.GetData(), chunk.GetData() + chunk.Size(), textChunk.GetData()));

  Player to(path);
  ASSERT_EQ(to.plug->UnserializeState(chunk, 0), chunk.Size());
  iplugin::IByteChunk again;
  ASSERT_TRUE(to.plug->SerializeState(again));
  ASSERT_EQ(again.Size(), chunk.Size());
  EXPECT_TRUE(std::equal(chunk.GetData(), chunk.GetData() + chunk.Size(), again.GetData()));
}

// At C2, C4 and C6, soft and hard: sound while held, finite, centred, and gone within the release time.
TEST_P(FactoryPreset, PlaysCleanAcrossTheKeyboard)
{
  Player p(GetParam());
  ASSERT_TRUE(p.loaded);
  const size_t held = size_t(kHeldSeconds * kRate / kBlock) * kBlock;
  // The envelope's release, a little slack for the filters and the resonator's ring.
  const double silentAfter = p.ReleaseSeconds() * 1.1 + 0.2;
  const double release = std::max(kReleaseSeconds, silentAfter + 0.3);
  for (int note : {36, 60, 84})
    for (int velocity : {40, 110})
    {
      SCOPED_TRACE("note " + std::to_string(note) + " velocity " + std::to_string(velocity));
      p.Play({note}, velocity, kHeldSeconds, release);
      double sumL = 0.0, sumR = 0.0;
      for (size_t i = 0; i < p.left.size(); ++i)
      {
        ASSERT_TRUE(std::isfinite(p.left[i]) && std::isfinite(p.right[i])) << "sample " << i;
        if (i >= held) continue;
        sumL += p.left[i];
        sumR += p.right[i];
      }
      EXPECT_GT(std::max(Peak(p.left, 0, held), Peak(p.right, 0, held)), 0.01);
      // Each channel on its own: the cosine reading enters the two with opposite signs.
      EXPECT_LT(std::max(std::abs(sumL), std::abs(sumR)) / double(held), 0.01) << "DC while held";
      const size_t quiet = held + size_t(silentAfter * kRate);
      EXPECT_LT(std::max(Peak(p.left, quiet, p.left.size()), Peak(p.right, quiet, p.right.size())), kSilence)
          << "still sounding " << silentAfter << " s after the release";
    }
}

// Sixteen keys at once, hard: the output stays below full scale.
TEST_P(FactoryPreset, SixteenVoicesStayBelowFullScale)
{
  Player p(GetParam());
  ASSERT_TRUE(p.loaded);
  std::vector<int> chord;
  for (int i = 0; i < 16; ++i) chord.push_back(36 + 3 * i);
  p.Play(chord, 110, 1.0, 0.1);
  EXPECT_LT(std::max(Peak(p.left, 0, p.left.size()), Peak(p.right, 0, p.right.size())), 1.0);
}

// A soft touch is heard: C4 at velocity 20 stays within 20 dB of the same note at 127. A level set below the half
// width of its velocity window reaches the window's floor of 0, where soft notes fall silent.
TEST_P(FactoryPreset, SoftNotesAreHeard)
{
  Player p(GetParam());
  ASSERT_TRUE(p.loaded);
  double rms[2] = {};
  for (int i : {0, 1})
  {
    p.Play({60}, i == 0 ? 20 : 127, 1.0, 0.0);
    double sum = 0.0;
    for (size_t k = 0; k < p.left.size(); ++k) sum += p.left[k] * p.left[k] + p.right[k] * p.right[k];
    rms[i] = std::sqrt(sum / double(2 * p.left.size()));
  }
  EXPECT_GT(rms[0], rms[1] * kSoftestBelowHardest) << "velocity 20 " << rms[0] << ", velocity 127 " << rms[1];
}

// What a player does with a preset, one row each: keys from the bottom to the top of the keyboard at a soft, a middle
// and a hard touch, and a chord struck at a middle touch and as hard as the keys go. Each must be heard, stay below
// full scale and stay centred while held (each channel's mean after the attack). A library sits together when every
// sound passes all rows.
struct Playing
{
  std::vector<int> notes;
  int velocity;
};
// A key and a chord are held to the same bound: an offset eats headroom and steps at every note-on and note-off, a
// click the player hears. A space table keeps its own mean (a planet's wheel leans to one side), which only a quieter
// sound would take away; the chords of such sounds add their voices' offsets and are not held to the bound.
constexpr double kPlayedSeconds = 0.75;
constexpr double kPlayedSettleSeconds = 0.1; // the attack left out of the mean
constexpr double kHeard = 0.003;             // -50 dBFS peak
constexpr double kMaxPlayedDc = 0.02;        // per channel, full scale 1
constexpr double kMaxSpaceTableDc = 0.03;    // a key of a sound playing a space table
// A resonator mixed into the sound is heard in it: a held C4 with it and without it differ by this much in level.
constexpr double kResonatorHeardDb = 2.0;

// The level of both channels over samples from..to, in dB of full scale; silence (below -60 dB) reads -60.
double LevelDb(const Player& p, size_t from, size_t to)
{
  to = std::min(to, p.left.size());
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += p.left[i] * p.left[i] + p.right[i] * p.right[i];
  const double meanSquare = to > from ? sum / double(2 * (to - from)) : 0.0;
  return std::max(10.0 * std::log10(meanSquare + 1e-30), 20.0 * std::log10(kSilence));
}

TEST_P(FactoryPreset, PlaysAsAPlayerWould)
{
  std::vector<Playing> playings;
  for (int note = 24; note <= 108; note += 12)
    for (int velocity : {10, 64, 127}) playings.push_back({{note}, velocity});
  for (int velocity : {64, 127}) playings.push_back({{60, 64, 67, 72}, velocity});
  Player p(GetParam());
  ASSERT_TRUE(p.loaded);
  bool playsSpaceTable = false;
  for (int osc = 0; osc < kArdelon4NumOscs; ++osc)
    playsSpaceTable |= p.Value(OscParam(osc, kOscOn)) != 0.0 && p.Value(OscParam(osc, kOscIsLFO)) == 0.0 &&
                       int(p.Value(OscParam(osc, kOscWaveMode))) == kWaveModeSpace;
  const size_t from = size_t(kPlayedSettleSeconds * kRate);
  for (const Playing& playing : playings)
  {
    SCOPED_TRACE("first note " + std::to_string(playing.notes.front()) + " of " + std::to_string(playing.notes.size()) +
                 ", velocity " + std::to_string(playing.velocity));
    p.Play(playing.notes, playing.velocity, kPlayedSeconds, 0.0);
    const double peak = std::max(Peak(p.left, 0, p.left.size()), Peak(p.right, 0, p.right.size()));
    EXPECT_GT(peak, kHeard) << "silent";
    EXPECT_LT(peak, 1.0) << "at full scale";
    double sumL = 0.0, sumR = 0.0;
    for (size_t i = from; i < p.left.size(); ++i)
    {
      sumL += p.left[i];
      sumR += p.right[i];
    }
    const double n = double(p.left.size() - from);
    if (!playsSpaceTable)
    {
      EXPECT_LT(std::max(std::abs(sumL), std::abs(sumR)) / n, kMaxPlayedDc) << "DC while held";
    }
    else if (playing.notes.size() == 1)
    {
      EXPECT_LT(std::max(std::abs(sumL), std::abs(sumR)) / n, kMaxSpaceTableDc) << "DC while held";
    }
  }

  if (p.Value(kParamResoMix) == 0.0) return;
  p.Play({60}, 100, kHeldSeconds, 0.0);
  const double with = LevelDb(p, 0, p.left.size());
  Player dry(GetParam());
  dry.Set(kParamResoMix, 0.0);
  dry.Play({60}, 100, kHeldSeconds, 0.0);
  EXPECT_GT(std::abs(with - LevelDb(dry, 0, dry.left.size())), kResonatorHeardDb) << "the resonator is not heard";
}

// The chimes are struck and ring on while the key is held, dying away: half a second after the strike they are
// still well heard, and a second later quieter again (neither gone at once nor held as a drone). At the device rates
// of 32 and 48 kHz, where the resonator's loop takes a different number of samples.
TEST(FactoryLibrary, ResonatorChimesRingOn)
{
  for (double rate : {32000.0, 48000.0})
  {
    SCOPED_TRACE(std::to_string(int(rate)) + " Hz");
    Player p(std::string(kFactoryFolder) + "/Textures and Effects/Resonator Chimes.adl4", rate);
    ASSERT_TRUE(p.loaded);
    p.Play({60}, 100, kHeldSeconds, 0.0);
    const auto at = [&](double seconds) { return size_t(seconds * rate); };
    const double strike = LevelDb(p, 0, at(0.25));
    const double ring = LevelDb(p, at(0.5), at(1.0));
    const double late = LevelDb(p, at(1.5), at(2.0));
    EXPECT_GT(ring, strike - 20.0) << "strike " << strike << " dB, ring " << ring << " dB";
    EXPECT_LT(ring, strike);
    EXPECT_LT(late, ring - 3.0) << "ring " << ring << " dB, a second later " << late << " dB";
  }
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryPreset, testing::ValuesIn(FactoryPresets()),
                         [](const testing::TestParamInfo<std::string>& info) { return TestName(info.param); });

// The sounds whose phase matrix feeds an oscillator back into itself, directly or through another one, and that
// still sound while a chord is held. Such a loop closes over one sample, which grows shorter as the oversampling
// factor rises: the grain of the sound may change with the factor, its centre must not.
const char* const kFeedbackPresets[] = {
    "Basses/Wood Bass",
    "Basses/Pluck Bass",
    "Keys/Harpsichord",
    "Leads/Brassy Lead",
    "Leads/Feedback Lead",
    "Pads/Warm Analog Pad",
    "Strings and Brass/Soft Strings",
    "Strings and Brass/Solo Trumpet",
    "Strings and Brass/Synth Brass Bloom",
    "Textures and Effects/Wind Noise",
    "Textures and Effects/Granular Hiss",
};
constexpr double kFeedbackRate = 48000.0; // the usual device rate: the factors give 48 to 768 kHz
constexpr double kFeedbackHeldSeconds = 1.25;
constexpr double kFeedbackSettleSeconds = 0.25; // attacks and the first swing of the loop left out
constexpr double kMaxHeldDc = 0.02;             // per channel, full scale 1

class FactoryFeedbackPreset : public testing::TestWithParam<const char*>
{
};

// A five-note chord held at 1x, 2x, 4x, 8x and 16x: each channel's mean while held stays near zero.
TEST_P(FactoryFeedbackPreset, HeldChordStaysCentredAtEveryOversampling)
{
  const std::string path = std::string(kFactoryFolder) + "/" + GetParam() + ".adl4";
  for (int oversample = 0; oversample <= 4; ++oversample)
  {
    SCOPED_TRACE("oversampling " + std::to_string(1 << oversample) + "x");
    Player p(path, kFeedbackRate, oversample);
    ASSERT_TRUE(p.loaded) << path;
    p.Play({48, 55, 60, 64, 67}, 100, kFeedbackHeldSeconds, 0.0);
    const size_t from = size_t(kFeedbackSettleSeconds * kFeedbackRate);
    ASSERT_GT(p.left.size(), from);
    double sumL = 0.0, sumR = 0.0;
    for (size_t i = from; i < p.left.size(); ++i)
    {
      sumL += p.left[i];
      sumR += p.right[i];
    }
    const double n = double(p.left.size() - from);
    EXPECT_GT(std::max(Peak(p.left, from, p.left.size()), Peak(p.right, from, p.right.size())), 0.01) << "silent";
    EXPECT_LT(std::abs(sumL / n), kMaxHeldDc) << "left DC while held";
    EXPECT_LT(std::abs(sumR / n), kMaxHeldDc) << "right DC while held";
  }
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryFeedbackPreset, testing::ValuesIn(kFeedbackPresets),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return TestName(std::string(kFactoryFolder) + "/" + info.param); });

// The long-term spectrum of C4 at velocity 110 in sixth-octave bands, in dB relative to its loudest band.
std::vector<double> BandSpectrum(const std::vector<double>& x)
{
  constexpr int kSize = 4096;
  std::vector<double> power(kSize / 2, 0.0);
  for (size_t at = 0; at + kSize <= x.size(); at += kSize / 2)
  {
    std::vector<std::complex<double>> frame(kSize);
    for (int i = 0; i < kSize; ++i)
      frame[i] = x[at + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / kSize)); // Hann window
    // In-place radix-2 transform.
    for (int i = 1, j = 0; i < kSize; ++i)
    {
      int bit = kSize >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(frame[i], frame[j]);
    }
    for (int len = 2; len <= kSize; len <<= 1)
    {
      const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / len);
      for (int i = 0; i < kSize; i += len)
      {
        std::complex<double> w = 1.0;
        for (int k = 0; k < len / 2; ++k, w *= step)
        {
          const std::complex<double> a = frame[i + k], b = frame[i + k + len / 2] * w;
          frame[i + k] = a + b;
          frame[i + k + len / 2] = a - b;
        }
      }
    }
    for (int k = 0; k < kSize / 2; ++k) power[k] += std::norm(frame[k]);
  }
  std::vector<double> bands;
  for (double lo = 50.0; lo < 8000.0; lo *= std::pow(2.0, 1.0 / 6.0))
  {
    const int k0 = int(lo * kSize / kRate), k1 = std::max(k0 + 1, int(lo * std::pow(2.0, 1.0 / 6.0) * kSize / kRate));
    double sum = 0.0;
    for (int k = k0; k < k1; ++k) sum += power[k];
    bands.push_back(10.0 * std::log10(sum + 1e-30));
  }
  const double top = *std::max_element(bands.begin(), bands.end());
  for (double& b : bands) b = std::max(b - top, -60.0); // below -60 dB counts as nothing
  return bands;
}

// The root-mean-square difference of two band spectra, in dB.
double SpectralDistanceDb(const std::vector<double>& a, const std::vector<double>& b)
{
  double sq = 0.0;
  for (size_t k = 0; k < a.size(); ++k) sq += std::pow(a[k] - b[k], 2.0);
  return std::sqrt(sq / double(a.size()));
}

std::vector<double> MonoOf(const Player& p)
{
  std::vector<double> mono(p.left.size());
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = p.left[i] + p.right[i];
  return mono;
}

// A controller a preset routes to its sound is heard: C4 held at velocity 100 with the controller at full sounds
// apart from the same note with it at rest, as much as two neighbouring presets do. A controller summed with velocity
// on one route adds little once velocity has filled the route's range of 0 to 1, and leaves the controller idle.
TEST_P(FactoryPreset, RoutedControllersAreHeard)
{
  struct Controller
  {
    int sourceBit;
    iplugin::IMidiMsg full;
  };
  const Controller controllers[] = {
      {2, iplugin::IMidiMsg(0, 0xB0, 1, 127)},  // mod wheel
      {3, iplugin::IMidiMsg(0, 0xD0, 127, 0)},  // channel pressure
      {4, iplugin::IMidiMsg(0, 0xB0, 4, 127)},  // foot
      {5, iplugin::IMidiMsg(0, 0xB0, 2, 127)},  // breath
      {6, iplugin::IMidiMsg(0, 0xB0, 11, 127)}, // expression
  };
  Player atRest(GetParam());
  ASSERT_TRUE(atRest.loaded);
  std::vector<double> restSpectrum;
  for (const Controller& c : controllers)
  {
    bool routed = false;
    for (int dest = 0; dest < Ardelon4MatrixState::kNumModDestinations; ++dest)
      routed |= (atRest.plug->GetModRouting(dest).mask >> c.sourceBit) & 1;
    if (!routed) continue;
    SCOPED_TRACE("source bit " + std::to_string(c.sourceBit));
    if (restSpectrum.empty())
    {
      atRest.Play({60}, 100, kHeldSeconds, 0.0);
      restSpectrum = BandSpectrum(MonoOf(atRest));
    }
    Player moved(GetParam());
    moved.plug->ProcessMidiMsg(c.full);
    moved.Play({60}, 100, kHeldSeconds, 0.0);
    EXPECT_GT(SpectralDistanceDb(restSpectrum, BandSpectrum(MonoOf(moved))), kMinSpectralDistanceDb);
  }
}

// No two presets sound the same: their spectra at C4 differ by some dB on average over the bands.
TEST(FactoryLibrary, NoTwoPresetsSoundAlike)
{
  const std::vector<std::string> paths = FactoryPresets();
  ASSERT_FALSE(paths.empty());
  std::vector<std::vector<double>> spectra;
  std::vector<std::string> heard;
  for (const std::string& path : paths)
  {
    Player p(path);
    ASSERT_TRUE(p.loaded) << path;
    // A sound whose space table is missing plays sines in its place; it cannot be told apart by its own sound.
    bool fellBack = false;
    for (int osc = 0; osc < kArdelon4NumOscs; ++osc) fellBack |= !Probe(*p.plug).LastSpaceFallback(osc).empty();
    if (fellBack) continue;
    p.Play({60}, 110, kHeldSeconds, 0.0);
    spectra.push_back(BandSpectrum(MonoOf(p)));
    heard.push_back(path);
  }
  double closest = 1e9;
  std::string pair;
  for (size_t a = 0; a < spectra.size(); ++a)
    for (size_t b = a + 1; b < spectra.size(); ++b)
    {
      const double distance = SpectralDistanceDb(spectra[a], spectra[b]);
      if (distance < closest)
      {
        closest = distance;
        pair = heard[a] + " and " + heard[b];
      }
    }
  RecordProperty("closest", pair + ": " + std::to_string(closest) + " dB");
  EXPECT_GT(closest, kMinSpectralDistanceDb) << pair;
}

} // namespace
