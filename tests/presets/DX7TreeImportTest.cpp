// DX7 import into the preset tree: banks dropped into a temporary preset root become folders of presets, the
// originals are retired, and nothing already there is ever overwritten.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/presets/Ardelon4PresetPaths.h"
#include "instrument/presets/DX7TreeImport.h"
#include "instrument/presets/PresetLibrary.h"
#include "tests/presets/DX7SyxBuilder.h"

namespace
{

namespace fs = std::filesystem;
using dx7test::Bytes;

const dx7::ParamLimitTable& Limits()
{
  static const dx7::ParamLimitTable limits = dx7::ParamLimitsFromSpecs(Ardelon4ParamSpecs());
  return limits;
}

// True when a record would make sound: some oscillator is on, in the output sum and at a level above zero.
bool Sounds(const Ardelon4Preset& p)
{
  for (int osc = 0; osc < 6; ++osc)
    if (p.params[OscParam(osc, kOscOn)] == 1.0 && !p.sound.oscStripMute[osc] && p.params[OscLevelParam(osc)] > 0.0)
      return p.params[kParamMaster] > 0.0;
  return false;
}

class DX7TreeImport : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Memory-backed when the machine has it: one case makes and removes ten thousand folders.
    std::string dir = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/dx7treeXXXXXX");
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    mHome = dir;
    const char* home = std::getenv("HOME");
    mOldHome = home ? home : "";
    setenv("HOME", mHome.c_str(), 1);
    mRoot = mHome + "/.vst3/presets/Norvelquin/Ardelon4/";
    fs::create_directories(mRoot);
  }
  void TearDown() override
  {
    setenv("HOME", mOldHome.c_str(), 1);
    std::error_code ec;
    fs::remove_all(mHome, ec);
  }

  // The preset writer the import is given: writes the name into the file, unless told to fail for a path.
  dx7::ImportContext Context()
  {
    return dx7::ImportContext{Limits(),
                              [this](const std::string& path, const Ardelon4Preset& record, const std::string& name)
                              {
                                if (mFailWhen && mFailWhen(path)) return false;
                                std::ofstream out(path, std::ios::binary);
                                out << name;
                                mWritten[path] = Sounds(record);
                                return bool(out);
                              }};
  }

  void Drop(const std::string& rel, const Bytes& bytes)
  {
    const fs::path path = fs::path(mRoot) / rel;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  bool Has(const std::string& rel) const { return fs::exists(fs::path(mRoot) / rel); }

  // Names of the preset files in a folder under the root, sorted.
  std::vector<std::string> Presets(const std::string& rel) const
  {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(mRoot) / rel))
      if (e.path().extension() == ".adl4") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string ReadFile(const std::string& rel) const
  {
    std::ifstream in(fs::path(mRoot) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string mHome, mOldHome, mRoot;
  std::map<std::string, bool> mWritten; // path -> the record sounds
  std::function<bool(const std::string&)> mFailWhen;
};

TEST_F(DX7TreeImport, ABankBecomesFourFoldersOfEightThatSoundAndIsRetired)
{
  const Bytes bank = dx7test::NumberedBank("VOICE ");
  Drop("Factory/My Bank!.syx", bank);

  const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(report.converted, 1);
  EXPECT_TRUE(report.problems.empty());

  EXPECT_EQ(mWritten.size(), 32u);
  for (const auto& [path, sounds] : mWritten) EXPECT_TRUE(sounds) << path;
  for (int g = 1; g <= 4; ++g) EXPECT_EQ(Presets("My Bank!/" + std::to_string(g)).size(), 8u) << g;
  EXPECT_FALSE(Has("My Bank!/5"));
  EXPECT_EQ(Presets("My Bank!/1").front(), "VOICE 1.adl4");
  EXPECT_EQ(ReadFile("My Bank!/4/VOICE 32.adl4"), "VOICE 32");

  EXPECT_FALSE(Has("Factory/My Bank!.syx"));
  EXPECT_EQ(ReadFile("RetiredOriginalSYX/Factory/My Bank!.syx").size(), bank.size());

  // The retired file is never listed again: a second pass does nothing.
  mWritten.clear();
  EXPECT_EQ(dx7::AutoConvertSyxInTree(mRoot.c_str(), Context()).converted, 0);
  EXPECT_TRUE(mWritten.empty());
}

TEST_F(DX7TreeImport, ASecondBankOfTheSameNameGetsItsOwnFolderAndRetiredName)
{
  Drop("Factory/My Bank!.syx", dx7test::NumberedBank("FIRST "));
  dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  const Bytes second = dx7test::NumberedBank("SECOND ");
  Drop("Factory/My Bank!.syx", second);
  dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());

  EXPECT_EQ(Presets("My Bank!/1").front(), "FIRST 1.adl4");
  EXPECT_EQ(Presets("My Bank!_2/1").front(), "SECOND 1.adl4");
  EXPECT_EQ(Presets("My Bank!/1").size(), 8u);
  // The first retired original is kept; the second goes beside it under a free name.
  EXPECT_NE(ReadFile("RetiredOriginalSYX/Factory/My Bank!.syx"), ReadFile("RetiredOriginalSYX/Factory/My Bank!_2.syx"));
  EXPECT_EQ(ReadFile("RetiredOriginalSYX/Factory/My Bank!_2.syx").size(), second.size());
}

TEST_F(DX7TreeImport, LargeFilesSplitIntoNumberedTopFoldersThatNeverMix)
{
  const Bytes twoBanks = dx7test::Concat({dx7test::NumberedBank("A"), dx7test::NumberedBank("B")});
  Drop("Two.syx", twoBanks);
  const Bytes big = dx7test::Concat({twoBanks, dx7test::SingleMessage(dx7test::NamedVoice("LAST"))});
  Drop("Big.syx", big);
  dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());

  EXPECT_EQ(Presets("Two/8").size(), 8u); // 64 voices: one top folder without a number
  EXPECT_FALSE(Has("Two 01"));
  EXPECT_EQ(Presets("Big 01/8").size(), 8u);
  EXPECT_EQ(Presets("Big 02/1"), std::vector<std::string>{"LAST.adl4"});

  // The same big bank again must not write into Big 01 / Big 02, although no folder "Big" exists.
  mWritten.clear();
  Drop("Big.syx", big);
  dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(mWritten.size(), 65u);
  EXPECT_EQ(Presets("Big 01/1").size(), 8u);
  EXPECT_EQ(Presets("Big 02/1").size(), 1u);
  EXPECT_EQ(Presets("Big_2 02/1"), std::vector<std::string>{"LAST.adl4"});
  EXPECT_TRUE(Has("RetiredOriginalSYX/Big.syx") && Has("RetiredOriginalSYX/Big_2.syx"));
}

TEST_F(DX7TreeImport, ABankWithAFailedWriteStaysWhereItIsAndIsReported)
{
  Drop("Factory/Broken.syx", dx7test::NumberedBank("V"));
  mFailWhen = [](const std::string& path) { return path.find("/3/") != std::string::npos; };
  dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(report.converted, 0);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("Broken.syx: 8 of 32 presets could not be written"), std::string::npos);
  EXPECT_TRUE(Has("Factory/Broken.syx"));
  EXPECT_FALSE(Has("RetiredOriginalSYX/Factory/Broken.syx"));

  // Once writing works again the bank converts beside the partial attempt, which is left untouched. One-voice
  // files are held to the same rule.
  Drop("Factory/One.syx", dx7test::SingleMessage(dx7test::NamedVoice("ONE")));
  mFailWhen = [](const std::string& path) { return path.find("One.adl4") != std::string::npos; };
  report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(report.converted, 1);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("One.syx: the preset could not be written"), std::string::npos);
  EXPECT_TRUE(Has("Factory/One.syx"));
  EXPECT_FALSE(Has("Factory/Saved/One.adl4"));
  EXPECT_EQ(Presets("Broken_2/3").size(), 8u);
  EXPECT_EQ(Presets("Broken/1").size(), 8u);
  EXPECT_TRUE(Presets("Broken/3").empty());
  EXPECT_FALSE(Has("Factory/Broken.syx"));
}

// The writer may leave its files to the system's write-back: each dropped file is retired only after the sync has
// put its presets on the disk, and a file whose presets could not be synced stays to be converted again.
TEST_F(DX7TreeImport, AFileIsRetiredOnlyOnceItsPresetsAreSynced)
{
  Drop("Factory/A.syx", dx7test::NumberedBank("A"));
  Drop("Factory/F/One.syx", dx7test::SingleMessage(dx7test::NamedVoice("ONE")));
  Drop("Factory/Z.syx", dx7test::NumberedBank("Z"));
  dx7::ImportContext ctx = Context();
  std::vector<std::pair<size_t, bool>> syncs; // presets written by then, the file still in place
  ctx.syncWritten = [&](const std::string& folder)
  {
    EXPECT_EQ(fs::path(folder), fs::path(mRoot).parent_path());
    const char* files[] = {"Factory/A.syx", "Factory/F/One.syx", "Factory/Z.syx"};
    syncs.emplace_back(mWritten.size(), Has(files[syncs.size()]));
    return syncs.size() != 3; // the disk reports a failure for the last file's presets
  };
  const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), ctx);
  EXPECT_EQ(syncs, (std::vector<std::pair<size_t, bool>>{{32, true}, {33, true}, {65, true}}));
  EXPECT_EQ(report.converted, 2);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("Z.syx: its presets could not be put on the disk"), std::string::npos);
  EXPECT_TRUE(Has("RetiredOriginalSYX/Factory/A.syx"));
  EXPECT_TRUE(Has("RetiredOriginalSYX/Factory/F/One.syx"));
  EXPECT_TRUE(Has("Factory/Z.syx"));
  EXPECT_FALSE(Has("RetiredOriginalSYX/Factory/Z.syx"));
}

// A bank in a folder that cannot be changed (synced in read-only) cannot be moved aside: it is converted once and a
// copy kept in the retired folder, and later passes leave it be instead of adding its voices again each time.
TEST_F(DX7TreeImport, ABankInAReadOnlyFolderIsConvertedOnce)
{
  Drop("Synced/Shelf/Bank.syx", dx7test::NumberedBank("V"));
  const std::string shelf = mRoot + "Synced/Shelf";
  // The passes run as an ordinary user, for whom a folder's permissions hold (they do not for the superuser).
  auto passAsUser = [&]() -> std::pair<int, size_t>
  {
    if (geteuid() != 0)
    {
      const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
      return {report.converted, report.problems.size()};
    }
    const pid_t child = fork();
    if (child == 0)
    {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
      const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
      _exit(std::min(report.converted, 9) * 10 + int(std::min<size_t>(report.problems.size(), 9)));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return {-1, 0};
    return {WEXITSTATUS(status) / 10, size_t(WEXITSTATUS(status) % 10)};
  };
  for (const auto& e : fs::recursive_directory_iterator(mHome))
    if (e.is_directory()) fs::permissions(e.path(), fs::perms::all);
  fs::permissions(mHome, fs::perms::all);
  fs::permissions(shelf, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);

  EXPECT_EQ(passAsUser(), (std::pair<int, size_t>{1, 0}));
  EXPECT_EQ(Presets("Bank/1").size(), 8u);
  EXPECT_TRUE(Has("Synced/Shelf/Bank.syx"));
  EXPECT_TRUE(ReadFile("RetiredOriginalSYX/Synced/Shelf/Bank.syx") == ReadFile("Synced/Shelf/Bank.syx"))
      << "no copy of the bank was kept aside";
  for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(passAsUser(), (std::pair<int, size_t>{0, 0})) << pass;
  EXPECT_FALSE(Has("Bank_2"));

  // Another bank of that name dropped there later is new: it is converted, and the copy aside stays the first's.
  fs::permissions(shelf, fs::perms::all);
  Drop("Synced/Shelf/Bank.syx", dx7test::NumberedBank("W"));
  fs::permissions(shelf,
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(passAsUser(), (std::pair<int, size_t>{1, 1}));
  EXPECT_TRUE(Has("Bank_2/1"));
  fs::permissions(shelf, fs::perms::all);
}

TEST_F(DX7TreeImport, VoiceNamesAreUniquePerGroupAndSafeAsFileNames)
{
  std::vector<dx7::DX7Voice> voices;
  const char* names[32] = {"BRASS 1", "BRASS 1",  "BRASS 1",   "          ", "../x",
                           ".hidden", "A/B\\C:D", "BRASS 1_2", "BRASS 1"};
  for (int i = 0; i < 32; ++i) voices.push_back(dx7test::NamedVoice(names[i] ? names[i] : "FILL"));
  voices[9].name[3] = '\x01'; // voices may come from elsewhere than the unpacker
  Drop("Names.syx", dx7test::BankMessage(voices));
  dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());

  EXPECT_EQ(Presets("Names/1"),
            (std::vector<std::string>{"A_B_C_D.adl4", "BRASS 1.adl4", "BRASS 1_2.adl4", "BRASS 1_2_2.adl4",
                                      "BRASS 1_3.adl4", "Voice.adl4", "_._x.adl4", "_hidden.adl4"}));
  EXPECT_EQ(Presets("Names/2").front(), "BRASS 1.adl4"); // a new group starts afresh
  EXPECT_EQ(dx7::SafeVoiceFileName("FI\x01L\x7F"), "FI_L_");
  EXPECT_EQ(dx7::SafeVoiceFileName(".."), "_.");
}

// Two copies of the program whose browsers open at once both pass over the tree: the bank becomes one folder of
// presets and is retired once, rather than converted twice with one copy then reporting that it could not move it.
TEST_F(DX7TreeImport, TwoPassesAtOnceConvertABankOnce)
{
  Drop("My Bank.syx", dx7test::NumberedBank("V"));
  int started[2];
  ASSERT_EQ(pipe(started), 0);
  const pid_t other = fork();
  if (other == 0)
  {
    // The other copy's pass: it says when it has begun writing, then writes slowly.
    dx7::ImportContext ctx = Context();
    bool first = true;
    ctx.writePreset =
        [&, write = ctx.writePreset](const std::string& path, const Ardelon4Preset& record, const std::string& name)
    {
      const bool written = write(path, record, name);
      if (std::exchange(first, false) && ::write(started[1], "w", 1) == 1) usleep(300'000);
      return written;
    };
    const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), ctx);
    _exit(std::min(report.converted, 9) * 10 + int(std::min<size_t>(report.problems.size(), 9)));
  }
  ASSERT_GT(other, 0);
  close(started[1]);
  char byte = 0;
  const bool begun = read(started[0], &byte, 1) == 1;
  close(started[0]);
  const dx7::SyxConvertReport mine = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(begun && WIFEXITED(status));

  EXPECT_EQ(mine.converted + WEXITSTATUS(status) / 10, 1);
  EXPECT_TRUE(mine.problems.empty()) << mine.problems.front();
  EXPECT_EQ(WEXITSTATUS(status) % 10, 0) << "the other pass reported a problem";
  for (int g = 1; g <= 4; ++g) EXPECT_EQ(Presets("My Bank/" + std::to_string(g)).size(), 8u) << g;
  EXPECT_FALSE(Has("My Bank_2")) << "the bank was converted twice";
  EXPECT_TRUE(Has("RetiredOriginalSYX/My Bank.syx"));
  EXPECT_FALSE(Has("RetiredOriginalSYX/My Bank_2.syx"));
}

TEST_F(DX7TreeImport, OneVoiceFilesBecomeNumberedPresetsBesideThem)
{
  const Bytes one = dx7test::SingleMessage(dx7test::NamedVoice("SOLO"));
  Drop("G/F/a:b.SYX", one);
  dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(ReadFile("G/F/a_b.adl4"), "a_b");
  EXPECT_TRUE(Has("RetiredOriginalSYX/G/F/a:b.SYX"));

  Drop("G/F/a:b.SYX", one);
  dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(ReadFile("G/F/a_b_2.adl4"), "a_b_2");
  EXPECT_TRUE(Has("RetiredOriginalSYX/G/F/a:b_2.SYX"));
}

// A one-voice file dropped where the browser lists no presets (the presets folder itself, as the user is told to
// put DX7 files, or a group's folder) must not leave its voice out of reach once the file is retired: its preset
// goes where a save of the same name goes.
TEST_F(DX7TreeImport, OneVoiceFilesLandWhereTheBrowserListsThem)
{
  struct Case
  {
    const char* dropped;
    const char* preset;
  };
  const Case cases[] = {
      {"Solo.syx", "User/Saved/Solo.adl4"},
      {"Pads/Solo.syx", "Pads/Saved/Solo.adl4"},
      {"Pads/Warm/Solo.syx", "Pads/Warm/Solo.adl4"},
      {"Pads/Warm/Deeper/Solo.syx", "Pads/Warm/Deeper/Solo.adl4"},
  };
  for (const Case& c : cases)
  {
    Drop(c.dropped, dx7test::SingleMessage(dx7test::NamedVoice("SOLO")));
    const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
    EXPECT_EQ(report.converted, 1) << c.dropped;
    EXPECT_TRUE(report.problems.empty()) << c.dropped;
    EXPECT_FALSE(Has(c.dropped)) << c.dropped;
    EXPECT_TRUE(Has(std::string("RetiredOriginalSYX/") + c.dropped)) << c.dropped;
    std::vector<std::string> listed;
    ScanPresetFolder(mRoot.c_str(), listed);
    EXPECT_NE(std::find(listed.begin(), listed.end(), mRoot + c.preset), listed.end()) << c.dropped;
  }
  // A second voice of the same name beside the first is numbered, never written over it.
  Drop("Solo.syx", dx7test::SingleMessage(dx7test::NamedVoice("SOLO")));
  dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(Presets("User/Saved"), (std::vector<std::string>{"Solo.adl4", "Solo_2.adl4"}));
}

// A bank's numbered folders are listed only inside a top folder: wherever the bank was dropped, its voices must be
// reachable once the file is retired, so its tree is made under the root.
TEST_F(DX7TreeImport, BanksLandWhereTheBrowserListsThem)
{
  const char* dropped[] = {"Bank.syx", "Pads/Bank.syx", "Pads/Warm/Bank.syx", "Pads/Warm/Deeper/Bank.syx"};
  const char* top[] = {"Bank", "Bank_2", "Bank_3", "Bank_4"};
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(dropped[i]);
    Drop(dropped[i], dx7test::NumberedBank("V"));
    const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
    EXPECT_EQ(report.converted, 1);
    EXPECT_TRUE(report.problems.empty());
    EXPECT_TRUE(Has(std::string("RetiredOriginalSYX/") + dropped[i]));
    std::vector<std::string> listed;
    ScanPresetFolder(mRoot.c_str(), listed);
    const std::string prefix = mRoot + top[i] + "/";
    EXPECT_EQ(
        std::count_if(listed.begin(), listed.end(), [&](const std::string& p) { return p.rfind(prefix, 0) == 0; }), 32);
  }
}

TEST_F(DX7TreeImport, FilesWithoutVoicesAndRetiredFilesAreLeftAlone)
{
  Drop("Notes/readme.syx", {0x00, 0x01, 0x02});
  Drop("RetiredOriginalSYX/Old.syx", dx7test::NumberedBank("OLD"));
  Drop("Deep/retiredoriginalsyx/Also.syx", dx7test::NumberedBank("OLD"));
  const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(report.converted, 0);
  ASSERT_EQ(report.problems.size(), 1u); // the retired files are not looked at
  EXPECT_NE(report.problems[0].find("Notes/readme.syx: no DX7 voice was read"), std::string::npos);
  EXPECT_TRUE(mWritten.empty());
  EXPECT_TRUE(Has("Notes/readme.syx"));
}

// Files people bring that hold no voice the reader takes are each named to the user with what is wrong, and stay.
TEST_F(DX7TreeImport, FilesWithoutVoicesAreNamedWithTheReason)
{
  using dx7test::Bytes;
  const Bytes bank = dx7test::NumberedBank("B");
  Bytes editBuffer(163, 0x20);
  const uint8_t header[] = {0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B};
  std::copy(std::begin(header), std::end(header), editBuffer.begin());
  editBuffer.back() = 0xF7;
  Bytes longBank = bank;
  longBank.insert(longBank.end() - 2, 0x00);
  struct Case
  {
    const char* file;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"Empty.syx", {}, "the file is empty"},
      {"Cut.syx", Bytes(bank.begin(), bank.begin() + 3000), "the file is cut short"},
      {"Bare.syx", Bytes(bank.begin() + 6, bank.end() - 2), "the 4096 bytes of a bank without"},
      {"Edit.syx", editBuffer, "edit buffer (163 bytes), which is not read"},
      {"Long.syx", longBank, "bank dump is 4105 bytes long where a bank dump has 4104"},
      {"Text.syx", {'h', 'i', '\n'}, "no system-exclusive message"},
      {"Other.syx", {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, "hold no DX7 bank or voice"},
  };
  for (const Case& c : cases) Drop(c.file, c.bytes);
  const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(report.converted, 0);
  EXPECT_TRUE(mWritten.empty());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    const auto line = std::find_if(report.problems.begin(), report.problems.end(),
                                   [&](const std::string& p)
                                   { return p.find(std::string("/") + c.file + ": ") != std::string::npos; });
    ASSERT_NE(line, report.problems.end());
    EXPECT_NE(line->find(c.reason), std::string::npos) << *line;
    EXPECT_NE(line->find("left where it is"), std::string::npos) << *line;
    EXPECT_TRUE(Has(c.file));
  }
  EXPECT_EQ(report.problems.size(), std::size(cases));
}

// A bank named like the retired folder must not be laid out in a folder that every scan passes over: its presets
// would never be found while the bank itself is retired.
TEST_F(DX7TreeImport, ABankNamedLikeTheRetiredFolderIsStillFound)
{
  Drop("retiredoriginalsyx.syx", dx7test::NumberedBank("TOP "));
  Drop("Mine/RetiredOriginalSYX.syx", dx7test::NumberedBank("MINE "));
  const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(mRoot.c_str(), Context());
  EXPECT_EQ(report.converted, 2);
  EXPECT_TRUE(report.problems.empty());
  EXPECT_EQ(Presets("retiredoriginalsyx_2/4").size(), 8u);
  EXPECT_EQ(Presets("RetiredOriginalSYX_2/1").front(), "MINE 1.adl4");
  std::vector<std::string> listed;
  ScanPresetFolder(mRoot.c_str(), listed);
  EXPECT_EQ(listed.size(), 64u);
}

TEST_F(DX7TreeImport, ScanListsSyxFilesSortedAndSurvivesFolderLoops)
{
  Drop("b/Two.SYX", {});
  Drop("A/one.syx", {});
  Drop("A/.syx", {}); // too short a name
  Drop("A/x.syxx", {});
  ASSERT_EQ(symlink(mRoot.c_str(), (mRoot + "A/loop").c_str()), 0);
  std::vector<std::string> list = {"stale"};
  Ardelon4ScanTreeSyx(mRoot.c_str(), list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(Ardelon4BaseName(list[0].c_str()), "one.syx");
  EXPECT_EQ(Ardelon4BaseName(list[1].c_str()), "Two.SYX");
  Ardelon4ScanTreeSyx("", list);
  EXPECT_TRUE(list.empty());
}

TEST(DX7TreeNames, FolderNamesAreSanitised)
{
  const struct
  {
    std::string in, out;
  } cases[] = {
      {"a:b", "a_b"},
      {"  My Bank!  ", "My Bank!"},
      {"q\"*/:<>?\\|", "q_________"},
      {"", "SYX"},
      {"   ", "SYX"},
      {".hidden", "_hidden"},
      {"tab\there\x7f", "tab_here_"},
      {std::string(100, 'x'), std::string(80, 'x')},
      {std::string(79, 'x') + "\xC3\xA9", std::string(79, 'x')}, // a two-byte character is not cut in half
  };
  for (const auto& c : cases) EXPECT_EQ(Ardelon4SanitizeFolderName(c.in), c.out) << c.in;
  EXPECT_EQ(Ardelon4SyxBaseName("/r/Factory/My Bank!.syx"), "My Bank!");
  EXPECT_EQ(Ardelon4SyxBaseName("/r/a:b.SYX"), "a_b");
  EXPECT_EQ(Ardelon4SyxBaseName("/r/.syx"), "_syx");
}

TEST(DX7TreeNames, PathHelpers)
{
  EXPECT_EQ(Ardelon4ParentDir("/a/b/c.adl4"), "/a/b");
  EXPECT_EQ(Ardelon4BaseName("/a/b/c.adl4"), "c.adl4");
  EXPECT_EQ(Ardelon4ParentDir("/x"), "");
  EXPECT_EQ(Ardelon4ParentDir("x"), "");
  EXPECT_EQ(Ardelon4ParentDir(nullptr), "");
  EXPECT_EQ(Ardelon4BaseName("a/b//"), "b");
  EXPECT_EQ(Ardelon4ParentDir("a/b//"), "a/b/");
  EXPECT_EQ(Ardelon4BaseName("/\\/"), "");
}

TEST_F(DX7TreeImport, UniqueFolderNamesCheckEveryCandidateIncludingDup)
{
  Ardelon4MkdirRecursive(mRoot + "P/x/y");
  EXPECT_TRUE(fs::is_directory(mRoot + "P/x/y"));
  const std::string parent = mRoot + "P/";
  EXPECT_EQ(Ardelon4UniqueChildFolder(parent, "x"), "x_2");
  std::ofstream(parent + "file"); // a file takes a name like a folder
  EXPECT_EQ(Ardelon4UniqueChildFolder(parent, "file"), "file_2");

  mkdir((parent + "n").c_str(), 0755);
  for (int k = 2; k <= 9999; ++k) mkdir((parent + "n_" + std::to_string(k)).c_str(), 0755);
  EXPECT_EQ(Ardelon4UniqueChildFolder(parent, "n"), "n_dup");
  mkdir((parent + "n_dup").c_str(), 0755);
  EXPECT_EQ(Ardelon4UniqueChildFolder(parent, "n"), "");
}

} // namespace
