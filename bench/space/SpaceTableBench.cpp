// Making the tuned Cosmic table of the default sound's key (Venus, no modulator): six centuries of periods.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "instrument/space/ephemeris/Ephemeris.h"
#include "instrument/space/ephemeris/SpaceTableMaker.h"

using namespace spacetables;

// One whole table per iteration on this thread (target: at most 1 s). Counters per table: "ephemeris_s", the
// time spent inside the ephemeris library's calls, "ours_s" the rest (the track, the fit, the samples), and
// "calls" the number of library calls.
static void TunedVenusTable(benchmark::State& st)
{
  SpaceTableKey key; // the default key: Cosmic Venus without modulator
  key.tune = 1;
  const ephemeris::EphemerisUsage before = ephemeris::Usage();
  int frames = 0;
  double total = 0.0;
  for (auto _ : st)
  {
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const SharedSpaceTable table = MakeSpaceTable(key, nullptr, error);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!table)
    {
      st.SkipWithError(error.c_str());
      return;
    }
    frames = table->frames;
    benchmark::DoNotOptimize(table->data.data());
  }
  const ephemeris::EphemerisUsage after = ephemeris::Usage();
  const double n = static_cast<double>(st.iterations());
  const double library = static_cast<double>(after.nanoseconds - before.nanoseconds) * 1e-9 / n;
  st.counters["ephemeris_s"] = library;
  st.counters["calls"] = static_cast<double>(after.calls - before.calls) / n;
  st.counters["ours_s"] = total / n - library;
  st.counters["frames"] = frames;
}
BENCHMARK(TunedVenusTable)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
