// The instrument's blocks allocate nothing and take no lock, whatever the main thread or another instance changed.
#include "InstrumentProbe.h"
#include "InstrumentRig.h"
#include "KIT/KIT_FlushDenormals.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "tests/support/RealtimeCounters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using instrumenttest::InstrumentRig;
using instrumenttest::PlugRig;

namespace
{

// Blocks and MIDI on the audio thread, counted; what the main thread does between them is not.
struct CountedAudio
{
  Ardelon4& plug;
  std::vector<std::string> offenders; // what came before a block that allocated or locked

  void Blocks(const std::string& after, int n = 2)
  {
    std::vector<double> l(64), r(64);
    double* outs[2] = {l.data(), r.data()};
    const long allocations = sAllocations.load(), locks = sLocks.load();
    {
      const KIT_FlushDenormals flush;
      sArmed = true;
      for (int b = 0; b < n; ++b) plug.ProcessBlock(nullptr, outs, plug.GetBlockSize());
      sArmed = false;
    }
    if (sAllocations.load() != allocations || sLocks.load() != locks)
      offenders.push_back(after + ": " + std::to_string(sAllocations.load() - allocations) + " allocations, " +
                          std::to_string(sLocks.load() - locks) + " locks");
  }
  void Midi(int status, int key, int velocity)
  {
    sArmed = true;
    plug.ProcessMidiMsg(iplugin::IMidiMsg(0, uint8_t(status), uint8_t(key), uint8_t(velocity)));
    sArmed = false;
  }
};

// Every parameter to both ends of its range while notes sound, each factory sound loaded, the tuning and root
// another instance chose and root-selection keys: the blocks after each allocate nothing and take no lock.
TEST(InstrumentRealtime, BlocksAfterAnyChangeAllocateNothingAndTakeNoLock)
{
  InstrumentRig rig;
  rig.StartAudio(48000.0, 64);
  Ardelon4& p = *rig.plug;
  CountedAudio audio{p, {}};
  audio.Blocks("start", 4);
  audio.offenders.clear(); // the first blocks may settle what start-up left (not audio-thread work to judge)
  for (int key : {48, 55, 60, 64, 67}) audio.Midi(0x90, key, 100);

  for (int idx = 0; idx < p.NParams(); ++idx)
  {
    iplugin::IParam* param = p.GetParam(idx);
    const double initial = param->Value();
    for (const double end : {param->GetMin(), param->GetMax()})
    {
      rig.Set(idx, end);
      audio.Blocks(std::string(param->GetName()) + " = " + std::to_string(end));
    }
    rig.Set(idx, initial);
    audio.Blocks("back from " + std::string(param->GetName()));
    if (idx == kParamMaxVoices || idx == kParamOversample) // their reset ended the notes
      for (int key : {48, 55, 60, 64, 67}) audio.Midi(0x90, key, 100);
  }

  for (const auto& entry : std::filesystem::recursive_directory_iterator("presets/Factory"))
  {
    if (entry.path().extension() != ".adl4") continue;
    ASSERT_TRUE(p.LoadPresetIntoActiveSlot(entry.path().string())) << entry.path();
    audio.Blocks(entry.path().filename().string());
  }

  PlugRig other; // another instance: its root and tuning are adopted at the next block of this one
  other.Set(kParamTuning, kTuningTarvex);
  other.Set(kParamRootNote, 7);
  audio.Blocks("another instance's tuning");
  rig.Set(kParamRootOctave, 3);
  for (int key : {40, 43, 45})
  {
    audio.Midi(0x90, key, 100);
    audio.Blocks("root key " + std::to_string(key));
  }

  EXPECT_TRUE(audio.offenders.empty()) << [&]
  {
    std::string all;
    for (const auto& o : audio.offenders) all += o + "\n";
    return all;
  }();
}

} // namespace
