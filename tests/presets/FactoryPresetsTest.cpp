// The factory group's install: once on the first start, never over a user's file, back only when asked for.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "instrument/presets/FactoryPresets.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

namespace
{

namespace fs = std::filesystem;
using testsupport::TempFolder;

// Member order matters here: the paths are initialised in declaration order, so temp must come
// before source, root and settings, and root before group. Each test builds its own instance and
// so starts from fresh folders.
struct FactoryFolders
{
  TempFolder temp;
  std::string source = temp / "share/Presets/Factory";
  std::string root = temp / "presets";
  std::string settings = temp / "config";
  std::string group = root + "/Factory";

  // Lays out a source of three presets in two folders, but leaves the group under root uncreated,
  // because a group that already exists stops the first-start copy.
  FactoryFolders()
  {
    fs::create_directories(source + "/Keys");
    fs::create_directories(source + "/Pads");
    fs::create_directories(root);
    fs::create_directories(settings);
    testsupport::WriteFile(source + "/Keys/Tines.adl4", "tines");
    testsupport::WriteFile(source + "/Keys/Organ.adl4", "organ");
    testsupport::WriteFile(source + "/Pads/Warm.adl4", "warm");
  }
  // True means the group was copied by this call; a start that leaves things as they are gives
  // false.
  bool FirstStart() { return InstallFactoryPresetsOnFirstStart(source, root, settings); }
};

TEST(FactoryPresets, FirstStartCopiesTheGroupOnceAndADeletedGroupStaysDeleted)
{
  FactoryFolders f;
  EXPECT_TRUE(f.FirstStart());
  EXPECT_EQ(testsupport::ReadFile(f.group + "/Keys/Tines.adl4"), "tines");
  EXPECT_EQ(testsupport::ReadFile(f.group + "/Pads/Warm.adl4"), "warm");
  EXPECT_TRUE(fs::exists(f.settings + "/" + kFactoryMarkerName));

  // The marker lies in the settings folder, outside the group, so it survives this removal and is
  // what holds back the second start.
  fs::remove_all(f.group);
  EXPECT_FALSE(f.FirstStart());
  EXPECT_FALSE(fs::exists(f.group));
}

TEST(FactoryPresets, AGroupTheUserAlreadyHasIsLeftAlone)
{
  FactoryFolders f;
  fs::create_directories(f.group + "/Mine");
  testsupport::WriteFile(f.group + "/Mine/Sound.adl4", "mine");
  EXPECT_FALSE(f.FirstStart());
  EXPECT_FALSE(fs::exists(f.group + "/Keys"));
  EXPECT_EQ(testsupport::ReadFile(f.group + "/Mine/Sound.adl4"), "mine");
  EXPECT_TRUE(fs::exists(f.settings + "/" + kFactoryMarkerName)); // offered once, so not on a later start either
}

TEST(FactoryPresets, WithoutASourceNothingIsRememberedSoALaterStartStillOffersIt)
{
  FactoryFolders f;
  EXPECT_FALSE(InstallFactoryPresetsOnFirstStart("", f.root, f.settings));
  EXPECT_FALSE(fs::exists(f.settings + "/" + kFactoryMarkerName));
  // A source that cannot be found gives -1, which keeps it apart from 0, the result when nothing
  // was missing.
  EXPECT_EQ(CopyFactoryPresets(f.temp / "nowhere", f.root), -1);
  EXPECT_TRUE(f.FirstStart());
}

TEST(FactoryPresets, WithoutASettingsFolderTheGroupIsStillCopiedAndNothingIsRemembered)
{
  FactoryFolders f;
  EXPECT_TRUE(InstallFactoryPresetsOnFirstStart(f.source, f.root, ""));
  EXPECT_EQ(testsupport::ReadFile(f.group + "/Keys/Tines.adl4"), "tines");
  // With no settings folder there is no marker to consult, so only the group's presence prevents
  // another copy.
  EXPECT_FALSE(InstallFactoryPresetsOnFirstStart(f.source, f.root, "")); // present: left alone
  EXPECT_FALSE(fs::exists(f.settings + "/" + kFactoryMarkerName));
}

TEST(FactoryPresets, RestoreBringsBackOnlyWhatIsMissing)
{
  FactoryFolders f;
  ASSERT_TRUE(f.FirstStart());
  fs::remove(f.group + "/Keys/Tines.adl4");
  testsupport::WriteFile(f.group + "/Keys/Organ.adl4", "my own organ");
  // Of the three source presets only Tines is absent, so the count is 1; Organ differs in content
  // but its name is taken, so it is passed over.
  EXPECT_EQ(CopyFactoryPresets(f.source, f.root), 1);
  EXPECT_EQ(testsupport::ReadFile(f.group + "/Keys/Tines.adl4"), "tines");
  EXPECT_EQ(testsupport::ReadFile(f.group + "/Keys/Organ.adl4"), "my own organ");
  EXPECT_EQ(CopyFactoryPresets(f.source, f.root), 0);
}

// A restore that runs out of room part-way (here the process's file-size limit, as a full disk would) leaves no
// partial preset behind, so the next restore, with room again, brings every one of them back whole.
TEST(FactoryPresets, ACopyCutShortLeavesNoPartialPresetForTheNextRestoreToPassOver)
{
  FactoryFolders f;
  // 16384 bytes is four times the 4096-byte limit set below, while the other presets are a few
  // bytes each.
  const std::string big(16 * 1024, 'p');
  testsupport::WriteFile(f.source + "/Pads/Wide.adl4", big);

  int cutShort = 0;
  int error = 0;
  {
    // The limit lives only inside this block, so the later restore can write the large preset.
    testsupport::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Set());
    cutShort = CopyFactoryPresets(f.source, f.root, &error);
  }
  EXPECT_EQ(cutShort, -1);
  EXPECT_EQ(error, EFBIG) << "the reason the user is told";
  EXPECT_FALSE(fs::exists(f.group + "/Pads/Wide.adl4"));
  // One failed file makes the whole call return -1, yet presets that were copied stay in place.
  EXPECT_EQ(testsupport::ReadFile(f.group + "/Pads/Warm.adl4"), "warm"); // the small ones fit

  // A count of 1 shows that the failed run had already delivered the three small presets.
  EXPECT_EQ(CopyFactoryPresets(f.source, f.root), 1);
  EXPECT_EQ(testsupport::ReadFile(f.group + "/Pads/Wide.adl4"), big);
}

} // namespace
