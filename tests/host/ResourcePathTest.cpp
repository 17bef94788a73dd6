// Tests of resource look-up: the application's Resources folder, the shared folder under Music, plain paths,
// and names whose type does not match.
#include "IPlugin/APP/IPluginResourcePaths.h"
#include "platform/platform_Folders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{

using testsupport::TempFolder;
using testsupport::WriteFile;

std::string ExecutableFolder()
{
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return std::filesystem::path(std::string(path, size_t(std::max<ssize_t>(n, 0)))).parent_path().string();
}

class ResourcePaths : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setenv("HOME", mHome.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mHome / "config").c_str(), 1); // no user-dirs file: Music is $HOME/Music
    std::filesystem::create_directories(mResources + "/img");
    std::filesystem::create_directories(mHome / "Music/Shared/Resources");
    WriteFile(mResources + "/knob.png", "png");
    WriteFile(mResources + "/img/bg.png", "png");
    WriteFile(mHome / "Music/Shared/Resources/font.ttf", "ttf");
    WriteFile(mHome / "Music/Shared/Resources/bg.png", "png");
    WriteFile(mHome / "plain.jpg", "jpg");
  }
  void TearDown() override { std::filesystem::remove_all(mResources); }

  TempFolder mHome;
  // The Resources folder beside the test program stands for the application's own.
  std::string mResources = ExecutableFolder() + "/Resources";
};

TEST_F(ResourcePaths, LocateResourceSearchesInOrder)
{
  struct Case
  {
    const char* name;
    const char* type;
    int found;
    std::string path;
  };
  const std::string plain = mHome / "plain.jpg";
  const Case cases[] = {
      {"knob.PNG", "png", 1, mResources + "/knob.png"},                      // the type compares without case
      {"img/bg.png", "png", 1, mResources + "/img/bg.png"},                  // folders stay inside Resources
      {"sub/font.ttf", "ttf", 1, mHome / "Music/Shared/Resources/font.ttf"}, // last component only when shared
      {"other/bg.png", "png", 1, mHome / "Music/Shared/Resources/bg.png"},
      {"missing.png", "png", 0, ""},
      {plain.c_str(), "png", 1, plain}, // a type mismatch skips both searches; the path itself still counts
      {"knob.jpg", "png", 0, ""},
  };
  for (const Case& c : cases)
  {
    KIT_String result("untouched");
    EXPECT_EQ(iplugin::LocateResource(c.name, c.type, result, "com.ardelon4.app", nullptr, "Shared"), c.found)
        << c.name;
    if (c.found)
    {
      EXPECT_EQ(result.Get(), c.path) << c.name;
    }
  }

  KIT_String result("untouched");
  EXPECT_EQ(iplugin::LocateResource("", "png", result, "id", nullptr, "Shared"), 0);
  EXPECT_STREQ(result.Get(), "untouched");
  EXPECT_EQ(iplugin::LocateResource(nullptr, "png", result, "id", nullptr, "Shared"), 0);
  EXPECT_FALSE(iplugin::GetResourcePathFromSharedLocation("font.ttf", "ttf", result, nullptr));
  EXPECT_STREQ(result.Get(), "");
}

} // namespace
