// The instrument with the sounds a player meets: real-time factor per held voice count, oversampling and sound.
#include "bench/instrument/HeldVoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/presets/Ardelon4PresetPaths.h"
#include "instrument/presets/DX7VoiceMapping.h"
#include "tests/instrument/InstrumentProbe.h"
#include "tests/instrument/WaitForTables.h"
#include "tests/presets/DX7SyxBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Arguments: voices held, oversampling mode (the "Oversample" choice: 0 off .. 4 16x), sound. The "rtf" counter
// is described in HeldVoices.h. Every sound of the factory library has cases of its own at 32 voices, without
// oversampling and at 16x, the most it must play, named after its folder and file and loaded from the file as a
// player does.
namespace
{
// One home for the whole run: the space tables a factory sound builds into its wave bank are built once.
const instrumenttest::TempHome gHome;
enum ESound
{
  kDefaultPreset = 0, // a fresh instrument: the sound every parameter's default makes
  kDX7Voice,          // an imported voice of six carriers at full level, nothing modulating another
  kEditorSound,       // a sound made in the editor: several oscillators, cross-modulation, the filter engaged
  kDX7Brass,          // an imported brass-like voice: modulator stacks, LFO vibrato, a pitch envelope
};

void LoadDX7Voice(instrumenttest::PlugRig& rig, const dx7::DX7Voice& voice)
{
  static const dx7::ParamLimitTable limits = dx7::ParamLimitsFromSpecs(Ardelon4ParamSpecs());
  auto preset = std::make_unique<Ardelon4Preset>();
  dx7::MapDX7VoiceToPreset(voice, limits, *preset, nullptr);
  const int slot = rig.plug->ActiveSlot();
  Probe(*rig.plug).Slots().Slot(slot) = *preset;
  rig.plug->RecallSlot(slot);
}

using heldvoices::Edit;

void SetSound(instrumenttest::PlugRig& rig, int sound)
{
  if (sound == kDX7Voice) return LoadDX7Voice(rig, dx7test::NamedVoice("BANK 1"));
  if (sound == kDX7Brass) return LoadDX7Voice(rig, dx7test::BrassVoice());
  if (sound != kEditorSound) return;
  for (int i = 0; i < 4; ++i) Edit(rig, kParamOscLevelBase + i, 60.0 - 10.0 * i);
  Edit(rig, kParamFmMatrixBase + 0 * kMatrixSources + 1, 40.0); // 2 -> 1
  Edit(rig, kParamFmMatrixBase + 2 * kMatrixSources + 3, 25.0); // 4 -> 3
  Edit(rig, kParamSpeed, -18.0);                                // dB: the filter closes in
  Edit(rig, kParamSpdType, 3.0);                                // "Moo"
  Edit(rig, kParamSpdReso, 40.0);
  Edit(rig, kParamSpdFollowOwn, 50.0);
}

// The held voices of one sound, set up by setSound on a started instrument (false: the case cannot run).
template <class SetUp>
void RenderVoices(benchmark::State& st, int voices, int oversample, SetUp setSound, int renderThreads = 0)
{
  instrumenttest::PlugRig rig;
  rig.StartAudio(heldvoices::kRate, heldvoices::kBlock);
  if (!setSound(rig))
  {
    st.SkipWithError("the sound did not load");
    return;
  }
  heldvoices::Measure(st, rig, voices, oversample, renderThreads);
}

// Each sound plays its oscillators' tables, built before the measure as a player hears them after the first
// start, not the sines that stand in while they are built.
void InstrumentVoices(benchmark::State& st)
{
  RenderVoices(st, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
               [&](instrumenttest::PlugRig& rig)
               {
                 SetSound(rig, static_cast<int>(st.range(2)));
                 return instrumenttest::WaitForTables(*rig.plug);
               });
}

// The same sounds as the running instrument plays them, with its voice groups spread over render threads beside
// the calling thread: audio seconds per second of wall-clock time.
void InstrumentVoicesThreaded(benchmark::State& st)
{
  RenderVoices(
      st, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
      [&](instrumenttest::PlugRig& rig)
      {
        SetSound(rig, static_cast<int>(st.range(2)));
        return instrumenttest::WaitForTables(*rig.plug);
      },
      static_cast<int>(st.range(3)));
}

// The knobs a player turns while holding notes, each a different kind of glided value.
enum EKnob
{
  kKnobFmMaster = 0, // the FM master, which scales every phase cell
  kKnobSine,         // oscillator 1's sine level
  kKnobCosine,       // oscillator 1's cosine level
  kKnobSpeed,        // the Speed filter
  kKnobCoarse,       // oscillator 2's ratio
  kKnobAB,           // oscillator 1's A/B blend
  kKnobAmMaster,     // the AM master, which scales every amplitude cell
};
constexpr int kKnobParams[] = {kParamFmMaster,          OscParam(0, kOscSine), OscParam(0, kOscCosine), kParamSpeed,
                               OscParam(1, kOscCoarse), OscParam(0, kOscAB),   kParamAmMaster};

// The held voices while a player turns a knob: it moves a step every 12 blocks (16 ms, a change per pointer move
// while dragging), so every voice keeps gliding toward a new value. On one thread, or with render threads as the
// running instrument has them: audio seconds per second of wall-clock time.
void InstrumentKnobTurn(benchmark::State& st)
{
  constexpr int kBlocksPerStep = 12;
  constexpr int kStepsPerIteration = 16; // 0.26 s
  instrumenttest::PlugRig rig;
  rig.StartAudio(heldvoices::kRate, heldvoices::kBlock);
  SetSound(rig, static_cast<int>(st.range(2)));
  if (!instrumenttest::WaitForTables(*rig.plug))
  {
    st.SkipWithError("the sound did not load");
    return;
  }
  rig.plug->SetRenderThreads(static_cast<int>(st.range(3)));
  heldvoices::Edit(rig, kParamOversample, static_cast<double>(st.range(1)));
  heldvoices::Edit(rig, kParamMaxVoices, 5.0); // 32
  std::vector<double> l, r;
  rig.Render(4, l, r);
  for (int v = 0; v < st.range(0); ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(40 + v), 100));
  const KIT_FlushDenormals flush;
  rig.Render(20, l, r);
  const int knob = kKnobParams[st.range(4)];
  const double from = rig.plug->GetParam(knob)->Value();
  int step = 0;
  for (auto _ : st)
  {
    l.clear();
    r.clear();
    for (int i = 0; i < kStepsPerIteration; ++i, ++step)
    {
      heldvoices::Edit(rig, knob, from + (step % 8 < 4 ? 1.0 : -1.0) * (step % 4 + 1));
      rig.Render(kBlocksPerStep, l, r);
    }
    benchmark::DoNotOptimize(l.data());
  }
  st.counters["rtf"] = benchmark::Counter(static_cast<double>(st.iterations()) * kStepsPerIteration * kBlocksPerStep *
                                              heldvoices::kBlock / heldvoices::kRate,
                                          benchmark::Counter::kIsRate);
}

// A second of blocks of silence after a chord has been played and has faded, at the voice count chosen
// (the "Max Voices" choice: 4 is 16, the default, 5 is 32): what the instrument costs at rest once it has been
// played, which should be what it costs before the first note.
void InstrumentAtRestAfterChord(benchmark::State& st)
{
  constexpr int kBlocksPerIteration = 750; // 1 s
  instrumenttest::PlugRig rig;
  rig.StartAudio(heldvoices::kRate, heldvoices::kBlock);
  rig.plug->SetRenderThreads(0);
  heldvoices::Edit(rig, kParamOversample, static_cast<double>(st.range(0)));
  heldvoices::Edit(rig, kParamMaxVoices, static_cast<double>(st.range(1)));
  std::vector<double> l, r;
  rig.Render(4, l, r);
  const KIT_FlushDenormals flush;
  for (int note : {48, 55, 60, 64, 67}) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(note), 100));
  rig.Render(kBlocksPerIteration / 2, l, r);
  for (int note : {48, 55, 60, 64, 67}) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, uint8_t(note), 0));
  rig.Render(4 * kBlocksPerIteration, l, r); // every release and the chain's decays have ended
  for (auto _ : st)
  {
    l.clear();
    r.clear();
    rig.Render(kBlocksPerIteration, l, r);
    benchmark::DoNotOptimize(l.data());
  }
  st.counters["rtf"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

// The first 0.1 s of held notes, struck together: the attacks, where every envelope and the pitch envelope move.
// Between iterations the notes are let go and ring out, untimed.
void InstrumentAttacks(benchmark::State& st)
{
  constexpr int kAttackBlocks = 75; // 0.1 s
  const int voices = static_cast<int>(st.range(0));
  instrumenttest::PlugRig rig;
  rig.StartAudio(heldvoices::kRate, heldvoices::kBlock);
  SetSound(rig, static_cast<int>(st.range(2)));
  if (!instrumenttest::WaitForTables(*rig.plug))
  {
    st.SkipWithError("the sound did not load");
    return;
  }
  rig.plug->SetRenderThreads(0); // one thread, as the other cases
  heldvoices::Edit(rig, kParamOversample, static_cast<double>(st.range(1)));
  heldvoices::Edit(rig, kParamMaxVoices, 5.0); // 32
  std::vector<double> l, r;
  rig.Render(4, l, r);
  const KIT_FlushDenormals flush;
  for (auto _ : st)
  {
    for (int v = 0; v < voices; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(40 + v), 100));
    l.clear();
    r.clear();
    rig.Render(kAttackBlocks, l, r);
    benchmark::DoNotOptimize(l.data());
    st.PauseTiming();
    for (int v = 0; v < voices; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, uint8_t(40 + v), 0));
    rig.Render(750, l, r); // 1 s: every release has ended
    st.ResumeTiming();
  }
  st.counters["rtf"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * kAttackBlocks * heldvoices::kBlock / heldvoices::kRate,
                         benchmark::Counter::kIsRate);
}

std::vector<std::string> FactoryPresetFiles()
{
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ARDELON4_FACTORY_PRESETS, ec))
    if (entry.is_regular_file() && Ardelon4HasPresetExt(entry.path().filename().string()))
      paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// "FactoryPreset/Folder/Name" with spaces as underscores, so that a filter needs no quoting.
std::string FactoryCaseName(const std::string& path)
{
  const std::filesystem::path p(path);
  std::string name = "FactoryPreset/" + p.parent_path().filename().string() + "/" + p.stem().string();
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

const bool gFactoryCases = []
{
  for (const std::string& path : FactoryPresetFiles())
    benchmark::RegisterBenchmark(FactoryCaseName(path).c_str(),
                                 [path](benchmark::State& st)
                                 {
                                   RenderVoices(st, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
                                                [&](instrumenttest::PlugRig& rig) {
                                                  return rig.plug->ApplyPresetFromFile(path.c_str()) &&
                                                         instrumenttest::WaitForTables(*rig.plug);
                                                });
                                 })
        ->ArgNames({"voices", "os"})
        ->ArgsProduct({{32}, {0, 4}})
        ->Unit(benchmark::kMillisecond);
  return true;
}();
} // namespace

BENCHMARK(InstrumentVoices)
    ->ArgNames({"voices", "os", "sound"})
    ->ArgsProduct({{4, 8, 16, 32}, {0, 4}, {kDefaultPreset, kDX7Voice, kEditorSound, kDX7Brass}})
    ->Unit(benchmark::kMillisecond);

// Renders one block per device period, each started on the period's clock (a late period's successor starts at
// once, as a device's next callback would), calling beforePeriod(p) first; then sets the counters of the render
// time as a share of the period: "mean", "p99", "max" and "late".
template <class BeforePeriod>
void MeasurePeriods(benchmark::State& st, instrumenttest::PlugRig& rig, int block, BeforePeriod beforePeriod)
{
  constexpr int kPeriodsPerIteration = 200;
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::nanoseconds(static_cast<int64_t>(1e9 * block / heldvoices::kRate));
  std::vector<double> l, r, shares;
  shares.reserve(static_cast<size_t>(st.max_iterations) * kPeriodsPerIteration);
  auto due = Clock::now();
  for (auto _ : st)
  {
    for (int p = 0; p < kPeriodsPerIteration; ++p)
    {
      l.clear();
      r.clear();
      const auto start = Clock::now();
      beforePeriod(p);
      rig.Render(1, l, r);
      const auto end = Clock::now();
      shares.push_back(std::chrono::duration<double>(end - start) / period);
      due = std::max(due + period, end);
      std::this_thread::sleep_until(due);
    }
  }
  std::sort(shares.begin(), shares.end());
  double sum = 0.0;
  for (double x : shares) sum += x;
  st.counters["mean"] = sum / static_cast<double>(shares.size());
  st.counters["p99"] = shares[shares.size() * 99 / 100];
  st.counters["max"] = shares.back();
  st.counters["late"] = static_cast<double>(shares.end() - std::upper_bound(shares.begin(), shares.end(), 1.0));
}

// The running instrument's periods: the held brass at 16x with render threads, one 256-frame block per device period
// of 5.3 ms at 48 kHz, each started on the period's clock as a device's callback is, the threads sleeping between
// them. Played (1), the notes are struck, held and let go, so the attacks and the release tails count too; with the
// wheel (2), they are held while the mod wheel moves at every period, at an offset that wanders through it as a
// player's messages do. Back-to-back blocks hide what a period's start costs (workers to wake, caches gone cold);
// here each period's render time counts, as a share of the period: "mean", "p99" and "max", and "late" periods that
// took longer than theirs (a device would have dropped out). Run it with real-time scheduling (chrt -f) as an audio
// thread has it.
void InstrumentPeriods(benchmark::State& st)
{
  const int block = static_cast<int>(st.range(1));
  instrumenttest::PlugRig rig;
  rig.StartAudio(heldvoices::kRate, block);
  SetSound(rig, kDX7Brass);
  if (!instrumenttest::WaitForTables(*rig.plug))
  {
    st.SkipWithError("the sound did not load");
    return;
  }
  rig.plug->SetRenderThreads(static_cast<int>(st.range(0)));
  Edit(rig, kParamOversample, 4.0); // 16x
  Edit(rig, kParamMaxVoices, 5.0);  // 32
  std::vector<double> l, r;
  rig.Render(4, l, r);
  const auto strike = [&](uint8_t status)
  {
    for (int v = 0; v < 32; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, status, uint8_t(40 + v), 100));
  };
  const KIT_FlushDenormals flush;
  if (st.range(2) != 1)
  {
    strike(0x90);
    rig.Render(40, l, r); // past the attacks
    const bool wheel = st.range(2) == 2;
    MeasurePeriods(st, rig, block,
                   [&](int p)
                   {
                     if (wheel)
                       rig.plug->ProcessMidiMsg(iplugin::IMidiMsg((p * 37) % block, 0xB0, 1, uint8_t(p % 128)));
                   });
    return;
  }
  // Played: the notes struck at the first period of every 200 (1.07 s), let go at the 150th.
  MeasurePeriods(st, rig, block,
                 [&](int p)
                 {
                   if (p == 0) strike(0x90);
                   if (p == 150) strike(0x80);
                 });
}

// A knob turned while the held notes play at the running instrument's pace: one block per device period, each
// started on the period's clock, the knob stepped every 16 ms as in InstrumentKnobTurn. Counters as in
// InstrumentPeriods: the render time as a share of the period.
void InstrumentKnobPeriods(benchmark::State& st)
{
  const int voices = static_cast<int>(st.range(0));
  const int block = static_cast<int>(st.range(4));
  instrumenttest::PlugRig rig;
  rig.StartAudio(heldvoices::kRate, block);
  SetSound(rig, static_cast<int>(st.range(2)));
  if (!instrumenttest::WaitForTables(*rig.plug))
  {
    st.SkipWithError("the sound did not load");
    return;
  }
  rig.plug->SetRenderThreads(static_cast<int>(st.range(3)));
  Edit(rig, kParamOversample, static_cast<double>(st.range(1)));
  Edit(rig, kParamMaxVoices, 5.0); // 32
  std::vector<double> l, r;
  rig.Render(4, l, r);
  for (int v = 0; v < voices; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(40 + v), 100));
  const KIT_FlushDenormals flush;
  rig.Render(4, l, r); // past the attacks
  const int knob = kKnobParams[st.range(5)];
  const double from = rig.plug->GetParam(knob)->Value();
  const int periodsPerStep = std::max(1, static_cast<int>(0.016 * heldvoices::kRate / block));
  int step = 0;
  MeasurePeriods(st, rig, block,
                 [&](int p)
                 {
                   if (p % periodsPerStep != 0) return;
                   Edit(rig, knob, from + (step % 8 < 4 ? 1.0 : -1.0) * (step % 4 + 1));
                   ++step;
                 });
}

BENCHMARK(InstrumentVoicesThreaded)
    ->ArgNames({"voices", "os", "sound", "threads"})
    ->ArgsProduct({{8, 16, 32}, {4}, {kDefaultPreset, kDX7Voice, kEditorSound, kDX7Brass}, {1, 3}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(InstrumentKnobTurn)
    ->ArgNames({"voices", "os", "sound", "threads", "knob"})
    ->ArgsProduct({{16, 32}, {1, 4}, {kDefaultPreset, kDX7Brass}, {0, 3}, {kKnobFmMaster}})
    ->ArgsProduct({{16, 32},
                   {1, 4},
                   {kDefaultPreset, kDX7Brass},
                   {0, 3},
                   {kKnobSine, kKnobCosine, kKnobSpeed, kKnobCoarse, kKnobAB, kKnobAmMaster}})
    // The Speed knob over a filter that sounds, what a player turns it for: the editor sound's resonant ladder.
    ->ArgsProduct({{16, 32}, {1, 4}, {kEditorSound}, {0}, {kKnobSpeed}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(InstrumentKnobPeriods)
    ->ArgNames({"voices", "os", "sound", "threads", "frames", "knob"})
    ->ArgsProduct({{16, 32}, {1, 4}, {kDefaultPreset, kDX7Brass}, {0, 3}, {256}, {kKnobFmMaster, kKnobSine}})
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(InstrumentPeriods)
    ->ArgNames({"threads", "frames", "played"})
    ->ArgsProduct({{3}, {256}, {0, 1, 2}})
    ->UseRealTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(InstrumentAttacks)
    ->ArgNames({"voices", "os", "sound"})
    ->ArgsProduct({{32}, {4}, {kDefaultPreset, kDX7Brass}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(InstrumentAtRestAfterChord)
    ->ArgNames({"os", "voicechoice"})
    ->ArgsProduct({{1, 4}, {4, 5}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
