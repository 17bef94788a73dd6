// A developer's measure: what each parameter change costs the audio thread, and its dispatch on the main thread.
//
// Usage: param_change_cost [oversample 0..4] [voices 1..32] [threshold in microseconds] [parameter id]
//   (defaults 3 = 8x, 16 voices, 50 us, every parameter). For every parameter, each end of its range in turn: the
//   dispatch is timed where the editor makes it, then the first block after it on the caller's thread (no render
//   threads), less the faster of the two blocks just before it (a change may leave the sound dearer or cheaper to
//   render: that is the sound's cost, not the change's). A change is listed when either its dispatch or the extra cost
//   of its block is above the threshold; the medians of five turns are printed, in microseconds. The structural
//   parameters (oversampling, voices) are left out: they keep the configuration measured, and their block is a reset.
#include "KIT/KIT_FlushDenormals.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "tests/instrument/InstrumentRig.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int kBlock = 64;
constexpr int kTurns = 5;

double Micros(Clock::duration d)
{
  return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Player
{
  instrumenttest::InstrumentRig rig;
  std::vector<double> l = std::vector<double>(kBlock), r = std::vector<double>(kBlock);

  double Block()
  {
    double* outs[2] = {l.data(), r.data()};
    const auto t0 = Clock::now();
    rig.plug->ProcessBlock(nullptr, outs, kBlock);
    return Micros(Clock::now() - t0);
  }
  double Dispatch(int idx, double value)
  {
    iplugin::IParam* p = rig.plug->GetParam(idx);
    const auto t0 = Clock::now();
    p->Set(p->Constrain(value));
    rig.plug->OnParamChange(idx);
    return Micros(Clock::now() - t0);
  }
  void Hold(int oversample, int voices)
  {
    rig.StartAudio(48000.0, kBlock);
    Dispatch(kParamOversample, oversample);
    Dispatch(kParamMaxVoices, 5.0); // 32
    for (int b = 0; b < 4; ++b) Block();
    for (int v = 0; v < voices; ++v) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(40 + v), 100));
    for (int b = 0; b < 40; ++b) Block(); // past the attacks
  }
  double Baseline()
  {
    std::vector<double> t;
    for (int b = 0; b < 64; ++b) t.push_back(Block());
    return Median(t);
  }
};
} // namespace

int main(int argc, char** argv)
{
  const int oversample = argc > 1 ? std::clamp(std::atoi(argv[1]), 0, 4) : 3;
  const int voices = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 32) : 16;
  const double threshold = argc > 3 ? std::atof(argv[3]) : 50.0;
  const int only = argc > 4 ? std::atoi(argv[4]) : -1;
  const KIT_FlushDenormals flush;

  Player player;
  player.Hold(oversample, voices);
  const double base = player.Baseline();
  std::printf("oversample mode %d, %d voices, block of %d frames: %.1f us with no change\n", oversample, voices, kBlock,
              base);
  std::printf("%4s %-22s %10s %12s %12s\n", "id", "name", "value", "dispatch", "block extra");
  int listed = 0;
  double worstBlock = 0.0, worstDispatch = 0.0;
  for (int idx = 0; idx < player.rig.plug->NParams(); ++idx)
  {
    if (idx == kParamOversample || idx == kParamMaxVoices || (only >= 0 && idx != only)) continue;
    iplugin::IParam* p = player.rig.plug->GetParam(idx);
    const double initial = p->Value();
    for (const double end : {p->GetMin(), p->GetMax()})
    {
      std::vector<double> dispatch, extra;
      for (int turn = 0; turn < kTurns; ++turn)
      {
        // From the other end (or the start value) to this end: a real change every turn.
        player.Dispatch(idx, end == p->GetMin() ? p->GetMax() : p->GetMin());
        player.Block();
        player.Block();
        const double before = std::min(player.Block(), player.Block()); // the sound as it is, changing nothing
        dispatch.push_back(player.Dispatch(idx, end));
        extra.push_back(player.Block() - before);
      }
      const double d = Median(dispatch), e = Median(extra);
      worstBlock = std::max(worstBlock, e);
      worstDispatch = std::max(worstDispatch, d);
      if (d > threshold || e > threshold)
      {
        std::printf("%4d %-22s %10.3f %12.1f %12.1f\n", idx, p->GetName(), end, d, e);
        ++listed;
      }
    }
    player.Dispatch(idx, initial);
    for (int b = 0; b < 8; ++b) player.Block();
  }
  std::printf("%d changes above %.0f us; the largest block extra %.1f us, the largest dispatch %.1f us\n", listed,
              threshold, worstBlock, worstDispatch);
  return 0;
}
