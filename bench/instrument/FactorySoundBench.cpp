// The factory sounds that engage the oscillators' Speed filters or the resonator, played as the instrument plays
// them: real-time factor per held voice count and oversampling.
#include "bench/instrument/HeldVoices.h"

#include <string>

// Arguments: voices held, oversampling mode (as in HeldVoices.h). The Space sounds are left out: their tables are
// built in the background at first use, which a benchmark should not wait for.
namespace
{
const char* const kSounds[] = {
    "Basses/Acid Ladder Bass",
    "Basses/Growl Bass",
    "Basses/Pluck Bass",
    "Basses/Reso Bass",
    "Leads/Brassy Lead",
    "Leads/Screaming Lead",
    "Leads/Feedback Lead",
    "Pads/Warm Analog Pad",
    "Pads/Morph Pad",
    "Pads/Table Sweep Pad",
    "Pads/Dark Drone Pad",
    "Pads/Shimmer Pad",
    "Strings and Brass/Soft Strings",
    "Strings and Brass/French Horn",
    "Strings and Brass/Synth Brass Bloom",
    "Textures and Effects/Wind Noise",
    "Textures and Effects/Granular Hiss",
    "Textures and Effects/Resonator Chimes",
    "Textures and Effects/Random Rain",
};

void FactorySound(benchmark::State& st, const std::string& path)
{
  instrumenttest::InstrumentRig rig;
  rig.StartAudio(heldvoices::kRate, heldvoices::kBlock);
  if (!rig.plug->ApplyPresetFromFile(path.c_str()))
  {
    st.SkipWithError(("cannot load " + path).c_str());
    return;
  }
  heldvoices::Measure(st, rig, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
}
} // namespace

int main(int argc, char** argv)
{
  for (const char* sound : kSounds)
    benchmark::RegisterBenchmark(sound, FactorySound, std::string(ARDELON4_FACTORY_DIR "/") + sound + ".adl4")
        ->ArgNames({"voices", "os"})
        ->ArgsProduct({{32}, {0, 4}})
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
