// The wave bank finds the same folder through the platform's data folder, as the instrument installs it, as it
// finds alone from the environment (the engine's own build and tests).
#include <gtest/gtest.h>

#include <string>

#include "SpaceTestFiles.h"
#include "instrument/space/WaveBankRoot.h"
#include "platform/platform_Folders.h"

using namespace spacetables;

namespace
{
std::string PlatformDataFolder()
{
  return platform::FolderPath(platform::Folder::AppData, false);
}
} // namespace

TEST(WaveBankDataFolder, PlatformSourceAndEnvironmentAgree)
{
  spacetest::TempDir dir;
  const std::string home = dir.Path();
  const std::string data = home + "/data";
  struct Case
  {
    // A null pointer unsets the variable and an empty string sets it to nothing. The table has
    // rows for both, because neither may yield a folder.
    const char* home;
    const char* dataHome;
    std::string expected;
  };
  // The rows keep only c_str() pointers, so these strings must outlive the table. With home
  // /tmp/a, homeDoubled is //tmp/a// and must still give /tmp/a/.local/share/Ardelon4/WaveBank.
  const std::string homeSlashed = home + "/", homeDoubled = "/" + home + "//", dataSlashed = data + "/";
  const Case cases[] = {
      {home.c_str(), nullptr, home + "/.local/share/Ardelon4/WaveBank"},
      {homeSlashed.c_str(), nullptr, home + "/.local/share/Ardelon4/WaveBank"},
      {homeDoubled.c_str(), nullptr, home + "/.local/share/Ardelon4/WaveBank"},
      {home.c_str(), "relative/data", home + "/.local/share/Ardelon4/WaveBank"},
      {home.c_str(), dataSlashed.c_str(), data + "/Ardelon4/WaveBank"},
      {nullptr, data.c_str(), data + "/Ardelon4/WaveBank"},
      {"", nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases)
  {
    spacetest::ScopedEnv h("HOME", c.home), x("XDG_DATA_HOME", c.dataHome);
    const std::string where = std::string("HOME=") + (c.home ? c.home : "(unset)") +
                              " XDG_DATA_HOME=" + (c.dataHome ? c.dataHome : "(unset)");
    // Null drops the source that the previous pass installed; otherwise, from the second row on,
    // this check would also go through the platform and compare nothing.
    SetDataFolderSource(nullptr);
    EXPECT_EQ(WaveBankRoot(), c.expected) << "environment, " << where;
    SetDataFolderSource(&PlatformDataFolder);
    EXPECT_EQ(WaveBankRoot(), c.expected) << "platform, " << where;
  }
  // The source stays installed beyond the test body, so it is dropped here for whatever runs next
  // in the process.
  SetDataFolderSource(nullptr);
}
