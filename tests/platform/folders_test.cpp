// The user folders follow HOME and the XDG variables and are made with their parents, mode 0755.
#include "platform/platform_Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
// Checks which path FolderPath answers for each folder under different values of HOME and the XDG
// variables, and that passing true also makes the folder on disk. The environment belongs to the
// whole process, so SetUp gives every test a fresh HOME inside a temporary root and clears both
// XDG variables; tests then change them freely. TearDown deletes the root with whatever was
// created in it.
class FoldersTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The process id keeps test runs going on at the same time out of each other's folders.
    mRoot = fs::temp_directory_path() / ("ardelon4-folders-" + std::to_string(getpid()));
    fs::remove_all(mRoot);
    fs::create_directories(mRoot / "home");
    setenv("HOME", (mRoot / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
  }
  void TearDown() override { fs::remove_all(mRoot); }
  std::string Home() const { return (mRoot / "home").string(); }
  fs::path mRoot;
};
} // namespace

TEST_F(FoldersTest, DefaultsAndXdgRules)
{
  struct Case
  {
    const char* configHome; // null: unset
    const char* dataHome;
    platform::Folder folder;
    std::string expected; // "~" stands for the fixture's HOME
  };
  // Must outlive cases, which keeps pointers into its text.
  const std::string abs = (mRoot / "xdg").string();
  // Relative and empty XDG values count as unset and give the default under HOME. Preferences is
  // the configuration folder itself, with no program name added.
  const Case cases[] = {
      {nullptr, nullptr, platform::Folder::Settings, "~/.config/Ardelon4"},
      {nullptr, nullptr, platform::Folder::AppData, "~/.local/share/Ardelon4"},
      {nullptr, nullptr, platform::Folder::TuningTables, "~/.local/share/Ardelon4/Tuning Tables"},
      {nullptr, nullptr, platform::Folder::Presets, "~/.vst3/presets"},
      {"relative/cfg", "", platform::Folder::Settings, "~/.config/Ardelon4"},
      {"", "relative", platform::Folder::AppData, "~/.local/share/Ardelon4"},
      {abs.c_str(), nullptr, platform::Folder::Preferences, abs},
      {nullptr, abs.c_str(), platform::Folder::TuningTables, abs + "/Ardelon4/Tuning Tables"},
  };
  for (const Case& c : cases)
  {
    c.configHome ? setenv("XDG_CONFIG_HOME", c.configHome, 1) : unsetenv("XDG_CONFIG_HOME");
    c.dataHome ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
    // For example "~/.vst3/presets" becomes Home() followed by "/.vst3/presets"; the rows built
    // from abs are compared as they stand.
    const std::string expected = c.expected[0] == '~' ? Home() + c.expected.substr(1) : c.expected;
    EXPECT_EQ(platform::FolderPath(c.folder, false), expected) << expected;
  }
}

TEST_F(FoldersTest, EveryFolderIsTheSameHoweverHomeAndXdgAreSpelled)
{
  const std::string home = Home();
  // The home with its second "/" doubled (built by append: GCC 12's release build sees a false overlap in insert).
  const size_t second = home.find('/', 1);
  std::string doubled = home.substr(0, second);
  // With a home of "/tmp/x", second is 4 and the result is "/tmp//x"; the last spelling in the
  // loop is then "//tmp//x//".
  doubled.append("/").append(second == std::string::npos ? "" : home.substr(second));
  for (const std::string& spelled : {home + "/", doubled, "/" + doubled + "//"})
  {
    SCOPED_TRACE(spelled);
    setenv("HOME", spelled.c_str(), 1);
    EXPECT_EQ(platform::FolderPath(platform::Folder::Home, false), home);
    EXPECT_EQ(platform::FolderPath(platform::Folder::Presets, false), home + "/.vst3/presets");
    EXPECT_EQ(platform::FolderPath(platform::Folder::Settings, false), home + "/.config/Ardelon4");
    // The joined value has a doubled slash inside and one at its end; both must be gone from the
    // answer.
    setenv("XDG_DATA_HOME", (spelled + "/data/").c_str(), 1);
    EXPECT_EQ(platform::FolderPath(platform::Folder::AppData, false), home + "/data/Ardelon4");
    unsetenv("XDG_DATA_HOME");
  }
  // The root is the one home whose trailing slash has to stay, yet joining a folder to it must not
  // give "//.vst3".
  setenv("HOME", "/", 1);
  EXPECT_EQ(platform::FolderPath(platform::Folder::Home, false), "/");
  EXPECT_EQ(platform::FolderPath(platform::Folder::Presets, false), "/.vst3/presets");
}

TEST_F(FoldersTest, CreatesParentsWithMode0755)
{
  // The umask takes bits away from the mode of new folders: under 077, 0755 would end up as 0700.
  // It is cleared for this one call and put back before any assertion can leave the test.
  const mode_t old = umask(0);
  const std::string path = platform::FolderPath(platform::Folder::TuningTables, true);
  umask(old);
  ASSERT_EQ(path, Home() + "/.local/share/Ardelon4/Tuning Tables");
  for (const std::string& folder : {Home() + "/.local", Home() + "/.local/share", path})
  {
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
    // The mask leaves out the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0755u) << folder;
  }
  EXPECT_TRUE(platform::CreateFolders(path)); // existing is fine
  EXPECT_FALSE(platform::CreateFolders("relative/path"));
}

TEST_F(FoldersTest, HomeFallsBackToPasswordDatabase)
{
  unsetenv("HOME");
  // With HOME unset this answer comes from elsewhere, so only its form is checked; it then serves
  // as the reference for a HOME that is not absolute, which must be ignored in the same way.
  const std::string home = platform::FolderPath(platform::Folder::Home, false);
  EXPECT_FALSE(home.empty());
  EXPECT_EQ(home[0], '/');
  setenv("HOME", "not/absolute", 1);
  EXPECT_EQ(platform::FolderPath(platform::Folder::Home, false), home);
}
