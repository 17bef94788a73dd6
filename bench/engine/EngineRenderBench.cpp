// Offline engine render: an eight-note chord through the frame, front end, oversampler and post-sum chain, and
// the same engine at rest.
#include "instrument/dsp/OfflineRender.h"
#include "tests/dsp/SineTestVoice.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 64;

// One second of kBlock-frame blocks per iteration; "rtf" is audio seconds rendered per CPU second.
void RenderSecondPerIteration(benchmark::State& st, OfflineRender<SineTestVoice>& render)
{
  std::vector<double> l(kBlock), r(kBlock);
  const int blocks = static_cast<int>(kRate) / kBlock;
  for (auto _ : st)
  {
    for (int b = 0; b < blocks; ++b) render.RenderBlock(l.data(), r.data(), kBlock);
    benchmark::DoNotOptimize(l.data());
  }
  st.counters["rtf"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

// Renders one second of 64-frame blocks at 48 kHz per iteration, at oversampling mode range(0) (factor
// 2^mode). The "rtf" counter is audio seconds rendered per CPU second. The voice is the frame's small test
// voice, so this measures the engine frame and its master stage, not the oscillators.
static void EngineRender(benchmark::State& st)
{
  OfflineRender<SineTestVoice> render(32);
  render.GetEngine().mRequestedOversampleMode = static_cast<int>(st.range(0));
  render.Reset(kRate, kBlock);
  render.GetEngine().mResonator.mMixTarget = 0.3; // keep the resonator running
  render.GetEngine().mResonator.mFeedbackTarget = 0.5;
  for (int n : {48, 52, 55, 59, 62, 64, 67, 71}) render.NoteOn(0, n, 100);

  RenderSecondPerIteration(st, render);
}
BENCHMARK(EngineRender)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// One second of 64-frame blocks at 48 kHz per iteration from an engine at rest (no note since the reset, the
// resonator running), at oversampling mode range(0), with the render of blocks at rest skipped (range(1) = 1)
// or not (0): what an idle stream costs.
static void EngineAtRest(benchmark::State& st)
{
  OfflineRender<SineTestVoice> render(32);
  render.GetEngine().mRequestedOversampleMode = static_cast<int>(st.range(0));
  render.GetEngine().SetRestSkip(st.range(1) != 0);
  render.Reset(kRate, kBlock);
  render.GetEngine().mResonator.mMixTarget = 0.3;
  render.GetEngine().mResonator.mFeedbackTarget = 0.5;

  RenderSecondPerIteration(st, render);
}
BENCHMARK(EngineAtRest)->ArgsProduct({{0, 1, 4}, {0, 1}})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
