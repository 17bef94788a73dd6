// The instrument with the sounds a player meets: real-time factor per held voice count, oversampling and sound.
#include "KIT/KIT_FlushDenormals.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/presets/DX7VoiceMapping.h"
#include "tests/instrument/InstrumentProbe.h"
#include "tests/instrument/InstrumentRig.h"
#include "tests/presets/DX7SyxBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Arguments: voices held, oversampling mode (the "Oversample" choice: 0 off .. 4 16x), sound. The "rtf"
// counter is audio seconds rendered per CPU second on one thread at 48 kHz in 64-frame blocks.
namespace
{
enum ESound
{
  kDefaultPreset = 0, // a fresh instrument: the sound every parameter's default makes
  kDX7Voice,          // the first voice of an imported bank: six operators in a full stack
  kEditorSound,       // a sound made in the editor: several oscillators, cross-modulation, the filter engaged
};

// A parameter edit in display units, as the editor makes it.
void Edit(instrumenttest::InstrumentRig& rig, int idx, double value)
{
  iplugin::IParam* p = rig.plug->GetParam(idx);
  if (!p) return;
  p->Set(p->Constrain(value));
  rig.plug->OnParamChange(idx);
}

void SetSound(instrumenttest::InstrumentRig& rig, int sound)
{
  if (sound == kDX7Voice)
  {
    static const dx7::ParamLimitTable limits = dx7::ParamLimitsFromSpecs(Ardelon4ParamSpecs());
    auto preset = std::make_unique<Ardelon4Preset>();
    dx7::MapDX7VoiceToPreset(dx7test::NamedVoice("BANK 1"), limits, *preset, nullptr);
    const int slot = rig.plug->ActiveSlot();
    Probe(*rig.plug).Slots().Slot(slot) = *preset;
    rig.plug->RecallSlot(slot);
    return;
  }
  if (sound != kEditorSound) return;
  for (int i = 0; i < 4; ++i) Edit(rig, kParamOscLevelBase + i, 60.0 - 10.0 * i);
  Edit(rig, kParamFmMatrixBase + 0 * kMatrixSources + 1, 40.0); // 2 -> 1
  Edit(rig, kParamFmMatrixBase + 2 * kMatrixSources + 3, 25.0); // 4 -> 3
  Edit(rig, kParamSpeed, -18.0);                                // dB: the filter closes in
  Edit(rig, kParamSpdType, 3.0);                                // "Moo"
  Edit(rig, kParamSpdReso, 40.0);
  Edit(rig, kParamSpdFollowOwn, 50.0);
}

void InstrumentVoices(benchmark::State& st)
{
  constexpr int kBlock = 64;
  constexpr double kRate = 48000.0;
  constexpr int kBlocksPerIteration = 188; // 0.25 s
  const int voices = static_cast<int>(st.range(0));

  instrumenttest::InstrumentRig rig;
  rig.StartAudio(kRate, kBlock);
  SetSound(rig, static_cast<int>(st.range(2)));
  Edit(rig, kParamOversample, static_cast<double>(st.range(1)));
  Edit(rig, kParamMaxVoices, 5.0); // 32
  std::vector<double> l, r;
  rig.Render(4, l, r); // the voice count and oversampling take effect
  for (int v = 0; v < voices; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(40 + v), 100));

  const KIT_FlushDenormals flush;
  rig.Render(20, l, r); // past the attacks
  for (auto _ : st)
  {
    l.clear();
    r.clear();
    rig.Render(kBlocksPerIteration, l, r);
    benchmark::DoNotOptimize(l.data());
  }
  st.counters["rtf"] = benchmark::Counter(static_cast<double>(st.iterations()) * kBlocksPerIteration * kBlock / kRate,
                                          benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(InstrumentVoices)
    ->ArgNames({"voices", "os", "sound"})
    ->ArgsProduct({{16, 32}, {0, 4}, {kDefaultPreset, kDX7Voice, kEditorSound}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
