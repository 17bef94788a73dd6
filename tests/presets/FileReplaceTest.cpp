// Whole-file replacement as every save uses it: links, permissions, long names and what a failure leaves.
#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "instrument/presets/PresetFileReplace.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LeftoverFiles.h"
#include "tests/support/TempFolder.h"

namespace
{

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

int EntryCount(const std::string& folder)
{
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

mode_t ModeOf(const std::string& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(FileReplace, SavingThroughALinkReplacesItsTarget)
{
  TempFolder folder;
  std::filesystem::create_directories(folder / "real");
  WriteFile(folder / "real/Pad.adl4", "old");
  struct Case
  {
    const char* link;
    std::string to;
  };
  const Case cases[] = {
      {"relative.adl4", "real/Pad.adl4"},
      {"absolute.adl4", folder / "real/Pad.adl4"},
      {"chain.adl4", "relative.adl4"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.link);
    ASSERT_EQ(symlink(c.to.c_str(), (folder / c.link).c_str()), 0);
    ASSERT_TRUE(Ardelon4ReplaceFile((folder / c.link).c_str(), std::string("new ") + c.link));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / c.link));
    EXPECT_EQ(ReadFile(folder / "real/Pad.adl4"), std::string("new ") + c.link);
  }
  // A dangling link names the file to create.
  ASSERT_EQ(symlink("real/Later.adl4", (folder / "later.adl4").c_str()), 0);
  ASSERT_TRUE(Ardelon4ReplaceFile((folder / "later.adl4").c_str(), "made"));
  EXPECT_EQ(ReadFile(folder / "real/Later.adl4"), "made");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "later.adl4"));
  // A loop of links saves nothing.
  ASSERT_EQ(symlink("loopB", (folder / "loopA").c_str()), 0);
  ASSERT_EQ(symlink("loopA", (folder / "loopB").c_str()), 0);
  EXPECT_FALSE(Ardelon4ReplaceFile((folder / "loopA").c_str(), "x"));
  EXPECT_EQ(EntryCount(folder / "real"), 2);
}

TEST(FileReplace, KeepsTheModeOfTheFileItReplaces)
{
  TempFolder folder;
  const mode_t oldMask = umask(022);
  for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)})
  {
    SCOPED_TRACE(mode);
    std::string name = "m"; // built by append: GCC 12's release build sees a false overlap in "m" + string
    name.append(std::to_string(mode)).append(".scl");
    const std::string path = folder / name;
    WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(Ardelon4ReplaceFile(path.c_str(), "new"));
    EXPECT_EQ(ModeOf(path), mode);
    EXPECT_EQ(ReadFile(path), "new");
  }
  ASSERT_TRUE(Ardelon4ReplaceFile((folder / "fresh.scl").c_str(), "new"));
  EXPECT_EQ(ModeOf(folder / "fresh.scl"), mode_t(0644));
  umask(oldMask);
}

TEST(FileReplace, NamesUpToTheFileNameLimitSave)
{
  TempFolder folder;
  const long limit = pathconf(folder.Path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 243);
  for (size_t length : {size_t(243), size_t(250), size_t(limit)})
  {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 5, 'n') + ".adl4";
    ASSERT_TRUE(Ardelon4ReplaceFile((folder / name).c_str(), "first"));
    ASSERT_TRUE(Ardelon4ReplaceFile((folder / name).c_str(), "second"));
    EXPECT_EQ(ReadFile(folder / name), "second");
  }
  EXPECT_EQ(EntryCount(folder.Path()), 3); // no temporary file stays behind
  EXPECT_FALSE(Ardelon4ReplaceFile((folder / (std::string(size_t(limit) + 1, 'n'))).c_str(), "too long"));
  EXPECT_EQ(EntryCount(folder.Path()), 3);
}

// A save that fails keeps what was there whole and says why in words the user can act on.
TEST(FileReplace, AFailedSaveSaysWhyAndKeepsWhatWasThere)
{
  TempFolder folder;
  WriteFile(folder / "Old.adl4", "the old preset");
  WriteFile(folder / "file", "a file");
  std::filesystem::create_directories(folder / "Taken.adl4/inside");
  struct Case
  {
    const char* name;
    const char* problem;
  };
  const Case cases[] = {
      {"file/x.adl4", "a file stands where its path needs a folder"},
      {"missing/x.adl4", "its folder does not exist"},
      {"Taken.adl4", "a folder of that name is in the way"},
      {"Taken.adl4/", "a folder of that name is in the way"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    int error = 0;
    EXPECT_FALSE(Ardelon4ReplaceFile((folder / c.name).c_str(), "new", &error));
    EXPECT_EQ(FileWriteProblem(error), c.problem);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Taken.adl4/inside"));

  // Running out of room part-way through (here the process's file-size limit, as a full disk would): the old file
  // keeps every byte and no temporary file is left, whether the file is synced at once or later with others.
  const std::string big(64 * 1024, 'x');
  for (FileSync sync : {FileSync::kNow, FileSync::kLater})
  {
    int error = 0;
    bool saved = true;
    {
      testsupport::FileSizeLimit limit(4096);
      ASSERT_TRUE(limit.Set());
      saved = Ardelon4ReplaceFile((folder / "Old.adl4").c_str(), big, &error, sync);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadFile(folder / "Old.adl4"), "the old preset");
    EXPECT_EQ(EntryCount(folder.Path()), 3);
  }
}

// A file left to the write-back is whole under its name at once, and the sync that follows reaches its file system;
// a sync of a folder that is not there says so.
TEST(FileReplace, AFileSyncedLaterIsWholeAndItsFileSystemSyncs)
{
  TempFolder folder;
  WriteFile(folder / "Old.adl4", "the old preset");
  ASSERT_TRUE(Ardelon4ReplaceFile((folder / "Old.adl4").c_str(), "the new preset", nullptr, FileSync::kLater));
  ASSERT_TRUE(Ardelon4ReplaceFile((folder / "New.adl4").c_str(), "a new file", nullptr, FileSync::kLater));
  EXPECT_EQ(ReadFile(folder / "Old.adl4"), "the new preset");
  EXPECT_EQ(ReadFile(folder / "New.adl4"), "a new file");
  EXPECT_EQ(EntryCount(folder.Path()), 2);
  int error = -1;
  EXPECT_TRUE(Ardelon4SyncFileSystem(folder.Path(), &error));
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(Ardelon4SyncFileSystem(folder / "missing", &error));
  EXPECT_EQ(error, ENOENT);
}

// A save killed part-way leaves its temporary file in the folder: the next save there removes those whose writer is
// gone and that have been untouched for ten minutes, and any untouched for a day. A file a writer may still be
// writing (one of a running process, of this one, or written a moment ago) stays, as does every other file, and a
// leftover in another folder waits for a save there.
TEST(FileReplace, ASaveRemovesTheTemporariesOfSavesThatNeverEnded)
{
  const int gone = testsupport::GoneProcess();
  ASSERT_GT(gone, 0);
  const std::string dead = std::to_string(gone), own = std::to_string(getpid()), live = std::to_string(getppid());
  constexpr long long kMinute = 60, kHour = 3600, kTwoDays = 48 * kHour;
  struct Case
  {
    std::string name;
    long long age; // seconds untouched
    bool removed;
  };
  const Case cases[] = {
      {".save-" + dead + "-3.tmp", kHour, true},
      {".save-" + dead + "-4.tmp", 11 * kMinute, true},
      {".save-" + dead + "-5.tmp", 30, false},
      {".save-" + live + "-3.tmp", kHour, false},
      {".save-" + own + "-3.tmp", kHour, false},
      {".save-" + live + "-4.tmp", kTwoDays, true},
      // Not a save's temporary name: never touched, however old.
      {"Pad.adl4", kTwoDays, false},
      {".save-" + dead + ".tmp", kTwoDays, false},
      {".save-" + dead + "-3.adl4", kTwoDays, false},
      {".save." + dead + "-3.tmp", kTwoDays, false},
      {"Pad.adl4." + dead + "-3.tmp", kTwoDays, false},
  };
  TempFolder folder;
  std::filesystem::create_directories(folder / "Other");
  for (const Case& c : cases)
  {
    WriteFile(folder / c.name, "left over");
    testsupport::AgeFile(folder / c.name, c.age);
  }
  const std::string elsewhere = folder / ("Other/.save-" + dead + "-3.tmp");
  WriteFile(elsewhere, "left over");
  testsupport::AgeFile(elsewhere, kTwoDays);

  ASSERT_TRUE(Ardelon4ReplaceFile((folder / "New.adl4").c_str(), "the new preset"));
  for (const Case& c : cases)
    EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed) << c.name << ", " << c.age << " s";
  EXPECT_EQ(ReadFile(folder / "New.adl4"), "the new preset");
  EXPECT_TRUE(std::filesystem::exists(elsewhere));
}

} // namespace
