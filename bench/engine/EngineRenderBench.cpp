// Offline engine render: an eight-note chord through the frame, front end, oversampler and post-sum chain.
#include "instrument/dsp/OfflineRender.h"
#include "tests/dsp/SineTestVoice.h"

#include <benchmark/benchmark.h>

#include <vector>

// Renders one second of 64-frame blocks at 48 kHz per iteration, at oversampling mode range(0) (factor
// 2^mode). The "rtf" counter is audio seconds rendered per CPU second. The voice is the frame's small test
// voice, so this measures the engine frame and its master stage, not the oscillators.
static void EngineRender(benchmark::State& st)
{
  constexpr double kRate = 48000.0;
  constexpr int kBlock = 64;
  OfflineRender<SineTestVoice> render(32);
  render.GetEngine().mRequestedOversampleMode = static_cast<int>(st.range(0));
  render.Reset(kRate, kBlock);
  render.GetEngine().mResonator.mMixTarget = 0.3; // keep the resonator running
  render.GetEngine().mResonator.mFeedbackTarget = 0.5;
  for (int n : {48, 52, 55, 59, 62, 64, 67, 71}) render.NoteOn(0, n, 100);

  std::vector<double> l(kBlock), r(kBlock);
  const int blocks = static_cast<int>(kRate) / kBlock;
  for (auto _ : st)
  {
    for (int b = 0; b < blocks; ++b) render.RenderBlock(l.data(), r.data(), kBlock);
    benchmark::DoNotOptimize(l.data());
  }
  st.counters["rtf"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EngineRender)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
