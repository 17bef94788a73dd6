// The engine with the instrument's voices: real-time factor per held voice count, oversampling and sound.
#include "KIT/KIT_FlushDenormals.h"
#include "instrument/dsp/CosineTable.h"
#include "instrument/dsp/OfflineRender.h"
#include "instrument/space/SpaceTable.h"
#include "instrument/Ardelon4EngineVoice.h"
#include "tests/dsp/TableFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

// Arguments: voices held, oversampling mode (factor 2^mode), sound. The "rtf" counter is audio seconds
// rendered per CPU second on one thread at 48 kHz in 64-frame blocks.
namespace
{
enum ESound
{
  kDefaultSound = 0, // one audible oscillator, the other five running silently
  kCrossModSound,    // six audible oscillators, each phase-modulating every other and itself
  kTableSound,       // three space-table and three morph-table oscillators
};

const spacetables::SpaceTable& BenchSpaceTable()
{
  static const spacetables::SpaceTable table = RisingSpaceTable(64);
  return table;
}

void SetSound(Ardelon4MatrixState& s, int sound)
{
  if (sound == kDefaultSound) return;
  for (int i = 0; i < 6; ++i)
  {
    s.mAmpMatrix[6][i] = 0.4;
    s.mRatio[i] = 1.0 + 0.5 * i;
  }
  if (sound == kCrossModSound)
  {
    for (int i = 0; i < 6; ++i)
      for (int c = 0; c < 6; ++c) s.mPhaseMatrix[i][c] = 0.3;
    return;
  }
  for (int i = 0; i < 3; ++i)
  {
    s.mWaveMode[i] = 3;
    s.mSpaceTable[i].store(&BenchSpaceTable());
    s.mABC[i] = 0.7;
    s.mWaveMode[i + 3] = 2;
    s.mWaveFrames[i + 3] = SyntheticFrameSet().data();
    s.mAB[i + 3] = 0.4;
  }
}

// set: the lanes' instruction set for every group; none for the product's default, where a group's size picks it.
void Run(benchmark::State& st, std::optional<voicelanes::LaneSet> set)
{
  if (set && *set > voicelanes::BestLaneSet())
  {
    st.SkipWithError("the processor lacks this instruction set");
    return;
  }
  if (set)
    Ardelon4Voice::SetLaneSet(*set);
  else
    Ardelon4Voice::ResetLaneSet();
  constexpr double kRate = 48000.0;
  constexpr int kBlock = 64;
  constexpr int kBlocksPerIteration = 188; // 0.25 s
  const int voices = static_cast<int>(st.range(0));
  tonwell_sinlut::GetLUT<double>();

  auto render = std::make_unique<OfflineRender<Ardelon4EngineVoice>>(32);
  SetSound(render->State(), static_cast<int>(st.range(2)));
  render->GetEngine().mRequestedOversampleMode = static_cast<int>(st.range(1));
  render->Touch();
  render->Reset(kRate, kBlock);
  for (int v = 0; v < voices; ++v) render->NoteOn(0, 40 + v, 100);

  const KIT_FlushDenormals flush;
  std::vector<double> l(kBlock), r(kBlock);
  for (int b = 0; b < 20; ++b) render->RenderBlock(l.data(), r.data(), kBlock); // past the attacks
  for (auto _ : st)
  {
    for (int b = 0; b < kBlocksPerIteration; ++b) render->RenderBlock(l.data(), r.data(), kBlock);
    benchmark::DoNotOptimize(l.data());
  }
  st.counters["rtf"] = benchmark::Counter(static_cast<double>(st.iterations()) * kBlocksPerIteration * kBlock / kRate,
                                          benchmark::Counter::kIsRate);
  Ardelon4Voice::ResetLaneSet();
}

void VoiceEngine(benchmark::State& st)
{
  Run(st, std::nullopt);
}

// A fourth argument picks the lanes' instruction set (a voicelanes::LaneSet).
void VoiceEngineLaneSet(benchmark::State& st)
{
  Run(st, static_cast<voicelanes::LaneSet>(st.range(3)));
}
} // namespace

BENCHMARK(VoiceEngine)
    ->ArgNames({"voices", "os", "sound"})
    ->ArgsProduct({{1, 16, 32}, {0, 2, 3, 4}, {kDefaultSound, kCrossModSound, kTableSound}})
    ->Unit(benchmark::kMillisecond);

// The lanes' instruction sets side by side: SSE2, AVX2, AVX-512.
BENCHMARK(VoiceEngineLaneSet)
    ->ArgNames({"voices", "os", "sound", "set"})
    ->ArgsProduct({{16, 32}, {0, 4}, {kDefaultSound, kCrossModSound, kTableSound}, {1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
