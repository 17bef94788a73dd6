// Frame sets of Table and Morph oscillators: how long a loaded sound plays sines in their place, and one set's bake.
#include "instrument/Ardelon4MorphBaker.h"
#include "tests/instrument/InstrumentProbe.h"
#include "tests/instrument/InstrumentRig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Ready: a factory sound loaded from its file as a player loads it, the idle tick run every 20 ms on the clock as
// the editor's timer runs it, the first tick a whole period after the load, until every set the sound waits for is
// published; on a fresh instrument or after a few loads. Reported as wall-clock time from the load to the tick that
// published the last set ("ready_ms", also the iteration time). Bake: one set of 1024
// frames filled from a factory sound's handles or from a drawn table whose two ends differ, on the calling thread.
namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(20);

const instrumenttest::TempHome gHome;

const char* const kSounds[] = {"Pads/Morph Pad.adl4", "Pads/Table Sweep Pad.adl4"};

std::string FactoryPath(int sound)
{
  return std::string(ARDELON4_FACTORY_PRESETS) + "/" + kSounds[sound];
}

bool Waiting(Ardelon4& plug)
{
  const MorphBaker& baker = Probe(plug).Baker();
  if (baker.BakingOsc() >= 0) return true;
  for (int osc = 0; osc < MorphBaker::kNumOscs; ++osc)
    if (baker.IsDirty(osc)) return true;
  return false;
}

// Loads the sound and runs the idle tick on the clock until its sets are published, the sound of each period
// rendered before its tick as a device plays it (replaced sets return to the baker's pool only once the blocks
// that might read them have ended); wall-clock seconds from the load.
double LoadAndWait(instrumenttest::PlugRig& rig, const std::string& path)
{
  constexpr int kBlocksPerTick = 15; // 20 ms of 64-frame blocks at 48 kHz
  std::vector<double> l, r;
  const auto start = Clock::now();
  if (!rig.plug->ApplyPresetFromFile(path.c_str())) return -1.0;
  auto due = start;
  do
  {
    due += kTick;
    l.clear();
    r.clear();
    rig.Render(kBlocksPerTick, l, r);
    std::this_thread::sleep_until(due);
    rig.plug->OnIdle();
  } while (Waiting(*rig.plug) && Clock::now() - start < std::chrono::seconds(30));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Arguments: the sound, and whether the instrument is fresh (1: the first load, into buffers no set has used yet)
// or has loaded the sound a few times already, as a player stepping through sounds has (0).
void FrameSetsReady(benchmark::State& st)
{
  const std::string path = FactoryPath(static_cast<int>(st.range(0)));
  const bool fresh = st.range(1) != 0;
  double total = 0.0;
  for (auto _ : st)
  {
    st.PauseTiming();
    instrumenttest::PlugRig rig;
    rig.StartAudio(48000.0, 64);
    for (int load = 0; load < (fresh ? 0 : 3); ++load) LoadAndWait(rig, path);
    st.ResumeTiming();
    const double seconds = LoadAndWait(rig, path);
    if (seconds < 0.0)
    {
      st.SkipWithError("the sound did not load");
      return;
    }
    st.SetIterationTime(seconds);
    total += seconds;
  }
  st.counters["ready_ms"] = 1e3 * total / static_cast<double>(st.iterations());
}

enum ESet
{
  kFactoryTable = 0, // Table Sweep Pad's oscillator 1: the default table at both ends
  kFactoryMorph,     // Morph Pad's oscillator 1: the even trapezoid at both ends
  kDrawnTable,       // a drawn table running to the default
  kDrawnMorph,       // a square outline running to a rounded one
};

void BakeOneSet(benchmark::State& st)
{
  double* frames = static_cast<double*>(std::aligned_alloc(32, MorphBaker::kBufferDoubles * sizeof(double)));
  TableHandles table;
  MorphPoints first, last;
  const int set = static_cast<int>(st.range(0));
  if (set == kFactoryMorph)
    for (int i = 0; i < MorphPoints::kCorners; ++i) first.x[i] = last.x[i] = 0.111111f * static_cast<float>(i);
  if (set == kDrawnTable)
  {
    table.anchor1X = 0.1f;
    table.anchor1Y = 0.8f;
    table.section[0][0] = 0.03f, table.section[0][2] = 0.07f;
    table.section[2][1] = -0.9f;
  }
  if (set == kDrawnMorph)
  {
    const float square[MorphPoints::kCorners] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 1};
    std::copy(square, square + MorphPoints::kCorners, first.x);
    last.rounding = 1.6f;
  }
  for (auto _ : st)
  {
    if (set == kFactoryTable || set == kDrawnTable)
      MorphBaker::BuildMorphFramesTable(frames, table);
    else
      MorphBaker::BuildMorphFramesMorph(frames, first, last);
    benchmark::DoNotOptimize(frames[1]);
  }
  std::free(frames);
}
} // namespace

BENCHMARK(FrameSetsReady)
    ->ArgNames({"sound", "fresh"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BakeOneSet)->ArgName("set")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
