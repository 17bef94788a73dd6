// Oversampler throughput: base-rate samples per second for each factor, as the engine drives it.
#include "IPlugin/Extras/Oversampler/OverSampler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Two output channels, no inputs, 64-frame host blocks; the block function writes a cheap ramp so the cost
// measured is the oversampler's (stretch hand-over and the down-sampling cascade).
void BM_OverSampler(benchmark::State& state)
{
  constexpr int kBlock = 64;
  const auto order = static_cast<iplugin::EFactor>(state.range(0));
  iplugin::OverSampler<double> os(order, true, 0, 2);
  os.Reset(kBlock);
  std::vector<double> left(kBlock), right(kBlock);
  double* outs[2] = {left.data(), right.data()};
  double phase = 0.0;
  auto body = [&phase](double**, double** o, int n)
  {
    for (int k = 0; k < n; ++k)
    {
      phase += 0.001;
      if (phase >= 1.0) phase -= 2.0;
      o[0][k] = phase;
      o[1][k] = -phase;
    }
  };
  for (auto _ : state)
  {
    os.ProcessBlock(nullptr, outs, kBlock, 0, 2, body);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.SetLabel(std::to_string(os.GetFactor()) + "x");
}
} // namespace

BENCHMARK(BM_OverSampler)->DenseRange(0, 4)->ArgName("order");

BENCHMARK_MAIN();
