// The bundle as `cmake --install` puts it into a prefix, which is also what scripts/install-lv2.sh moves into
// ~/.lv2: a host finds the plug-in and its presets there, loads the installed shared object and plays it.
#include <gtest/gtest.h>

#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/RecordingChecks.h"
#include "tests/lv2/LilvHost.h"
#include "tests/support/TempFolder.h"

namespace
{

using testsupport::TempFolder;

TEST(Lv2Install, TheInstalledBundleHoldsThePlugInAndItsPresetsAndPlays)
{
  // Locals are destroyed in reverse order, so the instance goes before the map and world it was
  // built from, and these go before the folders.
  TempFolder prefix, home;
  setenv("HOME", home.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  // The paths are quoted for the shell so that spaces in them survive, and only the lv2 component
  // is installed.
  const std::string install =
      std::string("\"" ARDELON4_CMAKE_COMMAND "\" --install \"" ARDELON4_BINARY_DIR "\" --component lv2 --prefix \"") +
      prefix.Path() + "\" > /dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  const std::string bundle = prefix / "lib/lv2/Ardelon4.lv2";

  lv2test::World world(bundle);
  const LilvPlugin* plugin = world.Plugin();
  ASSERT_NE(plugin, nullptr) << "no plug-in in " << bundle;
  EXPECT_TRUE(lilv_plugin_verify(plugin));
  const char* library = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)), nullptr);
  // The library must resolve inside the prefix; a bundle pointing back to the build tree would
  // fail here.
  EXPECT_EQ(std::filesystem::path(library), std::filesystem::path(bundle) / "Ardelon4.so");
  // lilv_file_uri_parse returns a string the caller owns, to be released with lilv_free.
  lilv_free(const_cast<char*>(library));

  LilvNode* presetClass = world.Uri(LV2_PRESETS__Preset);
  LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
  lilv_node_free(presetClass);
  size_t shipped = 0;
  // The path is relative, so the test has to run from the directory that contains presets/Factory.
  for (const auto& entry : std::filesystem::recursive_directory_iterator("presets/Factory"))
    shipped += entry.path().extension() == ".adl4";
  // Lilv may return null for an empty collection, hence the check before asking for its size.
  ASSERT_EQ(presets ? lilv_nodes_size(presets) : 0u, shipped);

  lv2test::UridMap map;
  lv2test::Instance instance(world, map, 48000.0);
  ASSERT_TRUE(instance.Ok());
  const LilvNode* first = lilv_nodes_get(presets, lilv_nodes_begin(presets));
  // The preset's own data has to be loaded into the world before a state can be built from it.
  lilv_world_load_resource(world.Get(), first);
  LilvState* state = lilv_state_new_from_world(world.Get(), map.Feature(), first);
  ASSERT_NE(state, nullptr);
  instance.RestoreState(state);
  lilv_state_free(state);
  // The collection owns the first node, so it is freed only after the last use of that node.
  lilv_nodes_free(presets);
  instance.Send(0, {0x90, 48, 100});
  // 9600 frames at 48 kHz are 0.2 seconds, and the low threshold only tells sound from silence.
  EXPECT_GT(e2e::checks::Peak(instance.Render(9600).left, 0, 9600), 0.001);
}

} // namespace
