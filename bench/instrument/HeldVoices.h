// What the instrument benchmarks share: an editor edit, and the measure of a sound held by many voices.
#pragma once

#include "KIT/KIT_FlushDenormals.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "tests/instrument/InstrumentRig.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace heldvoices
{
constexpr int kBlock = 64;
constexpr double kRate = 48000.0;

// A parameter edit in display units, as the editor makes it.
inline void Edit(instrumenttest::PlugRig& rig, int idx, double value)
{
  iplugin::IParam* p = rig.plug->GetParam(idx);
  if (!p) return;
  p->Set(p->Constrain(value));
  rig.plug->OnParamChange(idx);
}

// Sets the oversampling mode (the "Oversample" choice: 0 off .. 4 16x) and 32 voices on a rig whose sound is set,
// holds `voices` notes past their attacks and measures. The "rtf" counter is audio seconds rendered per second at
// 48 kHz in 64-frame blocks: per CPU second of one thread with no render threads (the default), per second of
// wall-clock time with them (measure those cases with UseRealTime).
inline void Measure(benchmark::State& st, instrumenttest::PlugRig& rig, int voices, int oversample,
                    int renderThreads = 0)
{
  constexpr int kBlocksPerIteration = 188; // 0.25 s
  rig.plug->SetRenderThreads(renderThreads);
  Edit(rig, kParamOversample, static_cast<double>(oversample));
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
} // namespace heldvoices
