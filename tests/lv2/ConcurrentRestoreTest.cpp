// The plug-in in a host that loads presets and sessions' states from its own thread while its audio thread goes on
// running the plug-in, as some hosts do when the user picks a preset: the restore must leave the rendering to the
// audio thread, and hand the audio thread what it reads (values, envelope and key-scaling tables) without a data
// race. A test of the concurrency run, so ThreadSanitizer sees any render of the restoring thread, and any value or
// table the restore writes while the audio thread reads it; without that, two renders of one engine at once garble
// the sound or crash, and a table rewritten under a playing voice clicks.
#include <gtest/gtest.h>

#include <lv2/presets/presets.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "IPlugin/LV2/LV2Ports.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "tests/lv2/LilvHost.h"
#include "tests/support/TempFolder.h"

namespace
{

using namespace lv2test;
using iplugin::lv2::ParamPort;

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
  setenv("HOME", home.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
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

} // namespace
