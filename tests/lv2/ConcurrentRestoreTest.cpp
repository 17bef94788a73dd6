// The plug-in in a host that loads presets and sessions' states from its own thread while its audio thread goes on
// running the plug-in, as some hosts do when the user picks a preset: the restore must leave the rendering to the
// audio thread, and hand the audio thread what it reads (values, envelope and key-scaling tables) without a data
// race. A test of the concurrency run, so ThreadSanitizer sees any render of the restoring thread, and any value or
// table the restore writes while the audio thread reads it; without that, two renders of one engine at once garble
// the sound or crash, and a table rewritten under a playing voice clicks.
//
// And the plug-in in a host that runs its instances on several threads at once, as hosts with a processing thread
// per core do: instances share what the process holds once (tables, the wave bank), and each must sound as it does
// alone. ThreadSanitizer sees any state that one instance's run writes while another's reads it.
#include <gtest/gtest.h>

#include <lv2/presets/presets.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "IPlugin/LV2/LV2Ports.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "tests/lv2/LilvHost.h"
#include "tests/support/TempFolder.h"

namespace
{

using namespace lv2test;
using iplugin::lv2::ParamPort;

// The plug-in keeps its folders (presets, tunings, wave bank) in the user's home: here the test's own.
void UseHome(const testsupport::TempFolder& home)
{
  setenv("HOME", home.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
}

// A few of the factory presets the bundle offers.
std::vector<LilvState*> SomePresets(const World& world, UridMap& map, size_t count)
{
  std::vector<LilvState*> states;
  LilvNode* presetClass = world.Uri(LV2_PRESETS__Preset);
  LilvNodes* presets = lilv_plugin_get_related(world.Plugin(), presetClass);
  lilv_node_free(presetClass);
  LILV_FOREACH(nodes, i, presets)
  {
    if (states.size() == count) break;
    const LilvNode* preset = lilv_nodes_get(presets, i);
    lilv_world_load_resource(world.Get(), preset);
    if (LilvState* state = lilv_state_new_from_world(world.Get(), map.Feature(), preset)) states.push_back(state);
  }
  lilv_nodes_free(presets);
  return states;
}

TEST(Lv2ConcurrentRestore, PresetsAndStatesRestoredBesideTheAudioThreadTakeAndTheSoundStaysWhole)
{
  testsupport::TempFolder home;
  UseHome(home);
  World world;
  ASSERT_NE(world.Plugin(), nullptr) << "no " ARDELON4_LV2_URI " in " ARDELON4_LV2_BUNDLE;
  UridMap map;

  // A session's state whose structure differs from the playing instance's: another oversampling and voice count,
  // which the plug-in settles in a block of its own.
  Instance source(world, map, 48000.0);
  source.SetControl(ParamPort(kParamOversample), source.Control(ParamPort(kParamOversample)) == 0.0f ? 1.0f : 0.0f);
  source.SetControl(ParamPort(kParamMaxVoices), 4.0f);
  source.SetControl(ParamPort(kParamOctave), 1.0f);
  source.Render(1024);
  LilvState* session = source.SaveState();
  ASSERT_NE(session, nullptr);
  const std::vector<uint8_t> sessionChunk = source.SaveChunkBytes();
  std::vector<LilvState*> presets = SomePresets(world, map, 3);
  ASSERT_EQ(presets.size(), 3u);

  Instance playing(world, map, 48000.0);
  ASSERT_TRUE(playing.Ok());
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  bool finite = true;
  std::thread audio(
      [&]
      {
        for (int key = 48; !stop.load(); key = key == 72 ? 48 : key + 1)
        {
          playing.Send(0, {0x90, uint8_t(key), 100});
          playing.Send(200, {0x80, uint8_t(key), 0});
          const Stereo out = playing.Render(256, 256);
          for (size_t s = 0; s < out.left.size(); ++s)
            finite = finite && std::isfinite(out.left[s]) && std::isfinite(out.right[s]);
          blocks.fetch_add(1);
        }
      });
  // Each restore while blocks are being rendered: the host does not wait for the audio thread.
  const auto awaitBlocks = [&](int n)
  {
    const int until = blocks.load() + n;
    while (blocks.load() < until) std::this_thread::yield();
  };
  for (int round = 0; round < 4; ++round)
  {
    for (LilvState* preset : presets)
    {
      awaitBlocks(2);
      playing.RestoreState(preset, false);
    }
    awaitBlocks(2);
    playing.RestoreState(session, false);
  }
  awaitBlocks(2);
  stop.store(true);
  audio.join();

  EXPECT_TRUE(finite);
  EXPECT_EQ(playing.SaveChunkBytes(), sessionChunk) << "the last restore did not take whole";
  for (LilvState* preset : presets) lilv_state_free(preset);
  lilv_state_free(session);
}

// Instances on host threads of their own, all rendering at once, each sound as the same instance renders alone.
// Every oscillator plays its sine, so the sound does not wait on space tables built in the background.
TEST(Lv2ConcurrentInstances, InstancesRunOnSeveralThreadsAtOnceEachSoundAsAlone)
{
  testsupport::TempFolder home;
  UseHome(home);
  World world;
  ASSERT_NE(world.Plugin(), nullptr) << "no " ARDELON4_LV2_URI " in " ARDELON4_LV2_BUNDLE;
  UridMap map;

  constexpr int kThreads = 4;
  constexpr size_t kFrames = 9600;
  // Each instance its own chord and oversampling, so that no two render alike by chance.
  const auto play = [&](Instance& instance, int n)
  {
    for (int osc = 0; osc < kArdelon4NumOscs; ++osc)
      instance.SetControl(ParamPort(OscParam(osc, kOscWaveMode)), float(kWaveModeSine));
    instance.SetControl(ParamPort(kParamOversample), float(n % 3));
    instance.Render(512); // the worker applies the ports after the block that saw them
    for (int k = 0; k < 3; ++k) instance.Send(7 * n + k, {0x90, uint8_t(48 + 5 * n + 4 * k), 100});
    instance.Send(int64_t(kFrames / 2), {0x80, uint8_t(48 + 5 * n), 0});
    return instance.Render(kFrames, 256);
  };
  std::vector<Stereo> alone;
  for (int n = 0; n < kThreads; ++n)
  {
    Instance instance(world, map, 48000.0);
    alone.push_back(play(instance, n));
  }

  std::vector<std::unique_ptr<Instance>> instances;
  for (int n = 0; n < kThreads; ++n) instances.push_back(std::make_unique<Instance>(world, map, 48000.0));
  std::vector<Stereo> together(kThreads);
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n)
    threads.emplace_back([&, n] { together[size_t(n)] = play(*instances[size_t(n)], n); });
  for (std::thread& t : threads) t.join();

  for (int n = 0; n < kThreads; ++n)
  {
    const Stereo& a = alone[size_t(n)];
    double peak = 0.0;
    for (double v : a.left) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01) << "instance " << n << " silent";
    EXPECT_TRUE(together[size_t(n)].left == a.left && together[size_t(n)].right == a.right) << "instance " << n;
  }
}

// A host closing tracks frees instances in any order while the others play on, at rates of their own. Every
// oscillator plays a drawn table's frame set, so each instance has a set in the baking when it is freed: the host
// waits for no bake, and what plays on sounds.
TEST(Lv2ConcurrentInstances, InstancesFreedInAnyOrderGoPromptlyAndTheOthersPlayOn)
{
  testsupport::TempFolder home;
  UseHome(home);
  World world;
  ASSERT_NE(world.Plugin(), nullptr) << "no " ARDELON4_LV2_URI " in " ARDELON4_LV2_BUNDLE;
  UridMap map;

  constexpr double kRates[] = {44100.0, 96000.0, 48000.0};
  constexpr int kCount = 3;
  // Far more than an instance takes to go when it waits for no bake (at most a few hundredths of a second). The
  // thread sanitizer's bookkeeping on freeing an instance's frame-set buffers alone takes 0.5-1.4 s on a busy
  // machine.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  constexpr double kPromptSeconds = 5.0;
#else
  constexpr double kPromptSeconds = 1.0;
#endif
  const int orders[][kCount] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}};
  for (const auto& order : orders)
  {
    std::vector<std::unique_ptr<Instance>> instances;
    for (int n = 0; n < kCount; ++n)
    {
      auto& instance = *instances.emplace_back(std::make_unique<Instance>(world, map, kRates[n]));
      ASSERT_TRUE(instance.Ok());
      for (int osc = 0; osc < kArdelon4NumOscs; ++osc)
        instance.SetControl(ParamPort(OscParam(osc, kOscWaveMode)), float(kWaveModeTable));
      instance.Render(512); // the worker applies the ports after the block that saw them, and the bakes begin
      instance.Send(0, {0x90, uint8_t(60 + 4 * n), 100});
    }
    for (const int gone : order)
    {
      SCOPED_TRACE("instance " + std::to_string(gone) + " of order " + std::to_string(order[0]) +
                   std::to_string(order[1]) + std::to_string(order[2]));
      const auto start = std::chrono::steady_clock::now();
      instances[size_t(gone)].reset();
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), kPromptSeconds);
      for (const auto& instance : instances)
      {
        if (!instance) continue;
        const Stereo out = instance->Render(2048, 256);
        double peak = 0.0;
        for (double v : out.left) peak = std::isfinite(v) ? std::max(peak, std::fabs(v)) : 2.0;
        EXPECT_GT(peak, 0.01) << "an instance went silent";
        EXPECT_LE(peak, 1.0);
      }
    }
  }
}

} // namespace
