// Tests of the ini files: reading odd input, the canonical rewrite, numbers, structs, lists, names and failures.
#include "wemu/wemu-ini.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

std::string Get(const char* section, const char* key, const std::string& file, const char* def = "<default>")
{
  char buf[256];
  GetPrivateProfileString(section, key, def, buf, sizeof(buf), file.c_str());
  return buf;
}

TEST(IniFile, ReadsOddInput)
{
  const std::string text = "before=ignored\n"
                           "[audio]\r\n"
                           "  spaced = value \r\n"
                           "dq=\"quoted\"\n"
                           "sq=  'single'  \n"
                           "mixed=\"half'\n"
                           "lone=\"\n"
                           "empty=\n"
                           ";x=1\n"
                           "no equals sign\n"
                           "[broken header=2\n"
                           "after=still audio\n"
                           "[]\n"
                           "dropped=1\n"
                           "[ inner name ] trailing\n"
                           "k=v\n"
                           "[dup]\n"
                           "old=1\n"
                           "[DUP]\n"
                           "new=2\n";
  TempFolder dir;
  const std::string file = dir / "odd.ini";
  WriteFile(file, text);

  struct Case
  {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"audio", "before", "<default>"},  // lines before the first header are ignored
      {"audio", "spaced", "value"},      // key and value lose their spaces (the CR of CRLF too)
      {"AUDIO", "SPACED", "value"},      // names compare without case
      {"audio", "dq", "quoted"},         // one pair of quotes is removed
      {"audio", "sq", "single"},         //
      {"audio", "mixed", "\"half'"},     // unlike quotes stay
      {"audio", "lone", "\""},           // a single quote character stays
      {"audio", "empty", ""},            // an existing empty value is not the default
      {"audio", ";x", "1"},              // no comment syntax
      {"audio", "after", "still audio"}, // '[' without ']' does not end the section
      {"audio", "dropped", "<default>"}, // [] ends the section
      {" inner name ", "k", "v"},        // inner spaces of a header are kept
      {"dup", "old", "<default>"},       // a repeated header empties the section
      {"dup", "new", "2"},               //
      {"missing", "k", "<default>"},     //
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key, file), c.expected) << c.section << "/" << c.key;
}

// A settings file edited by hand comes back from some editors with a UTF-8 byte-order mark before its first header;
// the section under that header must still be read (and the mark is not written back).
TEST(IniFile, AByteOrderMarkBeforeTheFirstHeaderKeepsItsSection)
{
  const char* const texts[] = {
      "\xEF\xBB\xBF[audio]\ndriver=1\n[midi]\nindev=virtual input\n",
      "\xEF\xBB\xBF[audio]\r\ndriver=1\r\n[midi]\r\nindev=virtual input\r\n",
      "\xEF\xBB\xBF\n[audio]\ndriver=1\n[midi]\nindev=virtual input\n",
  };
  for (const char* text : texts)
  {
    TempFolder dir;
    const std::string file = dir / "settings.ini";
    WriteFile(file, text);
    EXPECT_EQ(Get("audio", "driver", file), "1") << text;
    EXPECT_EQ(Get("midi", "indev", file), "virtual input") << text;
    ASSERT_EQ(WritePrivateProfileString("audio", "sr", "48000", file.c_str()), 1);
    const std::string written = ReadFile(file);
    EXPECT_EQ(written.find("\xEF\xBB\xBF"), std::string::npos) << text;
    EXPECT_EQ(written.rfind("[audio]\ndriver=1\nsr=48000\n", 0), 0u) << written;
  }
}

TEST(IniFile, WriteRewritesTheFileInCanonicalForm)
{
  TempFolder dir;
  const std::string file = dir / "settings.ini";
  WriteFile(file, "junk\n[midi]\nb = x\n\n[Audio]\r\nZ=1\ndriver=0\n[audio]\ndriver=0\nsr=44100\n");

  // An unchanged value does not touch the file.
  EXPECT_EQ(WritePrivateProfileString("audio", "sr", "44100", file.c_str()), 1);
  EXPECT_EQ(ReadFile(file), "junk\n[midi]\nb = x\n\n[Audio]\r\nZ=1\ndriver=0\n[audio]\ndriver=0\nsr=44100\n");

  // Writing Driver replaces driver and keeps its spelling; sections and keys come out sorted without case.
  EXPECT_EQ(WritePrivateProfileString("audio", "Driver", "2", file.c_str()), 1);
  EXPECT_EQ(WritePrivateProfileString("audio", "Buffer", " 256", file.c_str()), 1);
  EXPECT_EQ(ReadFile(file), "[Audio]\nBuffer= 256\ndriver=2\nsr=44100\n\n[midi]\nb= x\n\n");

  // Deleting a key, then a whole section.
  EXPECT_EQ(WritePrivateProfileString("AUDIO", "sr", nullptr, file.c_str()), 1);
  EXPECT_EQ(WritePrivateProfileString("midi", nullptr, nullptr, file.c_str()), 1);
  EXPECT_EQ(ReadFile(file), "[Audio]\nBuffer= 256\ndriver=2\n\n");

  EXPECT_EQ(WritePrivateProfileString(nullptr, "k", "v", file.c_str()), 0);
  EXPECT_EQ(WritePrivateProfileString("audio", "", "v", file.c_str()), 0);
}

TEST(IniFile, RoundTripsValuesAndSeesChangesOfOtherPrograms)
{
  TempFolder dir;
  const std::string file = dir / "round.ini";
  const char* values[] = {"Built-in Output", "a=b=c", "[not a header]", "x;y#z", "tab\tinside"};
  for (const char* v : values) ASSERT_EQ(WritePrivateProfileString("s", v, v, file.c_str()), 1);
  for (const char* v : values) EXPECT_EQ(Get("s", v, file), v);

  WriteFile(file, "[s]\nchanged elsewhere=yes\n");
  EXPECT_EQ(Get("s", "changed elsewhere", file), "yes");
  EXPECT_EQ(Get("s", values[0], file), "<default>");
}

// Another program that replaces the file by renaming a new one over it (as this layer itself writes) within the
// second, with text of the same length, is still seen: the cached model is not taken for the file.
TEST(IniFile, SeesAFileReplacedWithinTheSameSecondAtTheSameSize)
{
  TempFolder dir;
  const std::string file = dir / "same.ini";
  WriteFile(file, "[s]\nk=1\n");
  ASSERT_EQ(Get("s", "k", file), "1");
  for (const char* next : {"2", "3"})
  {
    WriteFile(file + ".new", std::string("[s]\nk=") + next + "\n");
    ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
    EXPECT_EQ(Get("s", "k", file), next);
  }
}

// A batch reads the file as it was when the batch began and writes all its changes in one rename at its end, so
// that another process never sees half of them, nor they half of its.
TEST(IniFile, ABatchReadsOneMomentAndWritesOnce)
{
  TempFolder dir;
  const std::string file = dir / "batch.ini";
  WriteFile(file, "[s]\na=1\nb=1\n");
  auto inode = [&]
  {
    struct stat info;
    return stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
  };

  ASSERT_EQ(WEMU_BeginIniBatch(file.c_str()), 1);
  EXPECT_EQ(Get("s", "a", file), "1");
  WriteFile(file + ".new", "[s]\na=2\nb=2\n"); // another instance writes meanwhile
  ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
  EXPECT_EQ(Get("s", "b", file), "1") << "a read in the batch sees the moment it began";

  const ino_t before = inode();
  ASSERT_EQ(WEMU_BeginIniBatch(file.c_str()), 1); // nested
  for (const char* key : {"a", "b", "c"}) EXPECT_EQ(WritePrivateProfileString("s", key, "mine", file.c_str()), 1);
  EXPECT_EQ(WEMU_EndIniBatch(file.c_str()), 1);
  EXPECT_EQ(inode(), before) << "nothing is written before the outermost end";
  EXPECT_EQ(ReadFile(file), "[s]\na=2\nb=2\n");
  EXPECT_EQ(WEMU_EndIniBatch(file.c_str()), 1);
  EXPECT_EQ(ReadFile(file), "[s]\na=mine\nb=mine\nc=mine\n\n");

  // Outside a batch the file is read afresh again; a batch that changes nothing writes nothing.
  WriteFile(file, "[s]\na=3\n");
  const ino_t untouched = inode();
  ASSERT_EQ(WEMU_BeginIniBatch(file.c_str()), 1);
  EXPECT_EQ(Get("s", "a", file), "3");
  EXPECT_EQ(WritePrivateProfileString("s", "a", "3", file.c_str()), 1);
  EXPECT_EQ(WEMU_EndIniBatch(file.c_str()), 1);
  EXPECT_EQ(inode(), untouched);
  EXPECT_EQ(WEMU_EndIniBatch(file.c_str()), 1) << "an end without a begin does nothing";

  // A batch whose write fails says so at its end, and the next write tries again.
  const std::string nowhere = dir / "missing/batch.ini";
  ASSERT_EQ(WEMU_BeginIniBatch(nowhere.c_str()), 1);
  EXPECT_EQ(WritePrivateProfileString("s", "k", "v", nowhere.c_str()), 1);
  EXPECT_EQ(WEMU_EndIniBatch(nowhere.c_str()), 0);
  std::filesystem::create_directory(dir / "missing");
  EXPECT_EQ(WritePrivateProfileString("s", "k", "v", nowhere.c_str()), 1);
  EXPECT_EQ(ReadFile(nowhere), "[s]\nk=v\n\n");
}

// A replacing batch never opens the file (a pipe would hold the reader for ever) and leaves only what it wrote.
TEST(IniFile, AReplacingBatchWritesTheFileAfreshWithoutReadingIt)
{
  TempFolder dir;
  const std::string kept = dir / "kept.ini", piped = dir / "piped.ini";
  WriteFile(kept, "[s]\na=1\n[t]\nb=2\n");
  ASSERT_EQ(Get("t", "b", kept), "2"); // cached before the batch
  ASSERT_EQ(mkfifo(piped.c_str(), 0644), 0);
  for (const std::string& file : {kept, piped})
  {
    SCOPED_TRACE(file);
    ASSERT_EQ(WEMU_BeginIniBatchReplacing(file.c_str()), 1);
    EXPECT_EQ(Get("t", "b", file), "<default>");
    EXPECT_EQ(WritePrivateProfileString("s", "a", "1", file.c_str()), 1);
    EXPECT_EQ(WEMU_EndIniBatch(file.c_str()), 1);
    EXPECT_EQ(ReadFile(file), "[s]\na=1\n\n");
  }
  // Even a batch that writes nothing replaces the file.
  ASSERT_EQ(WEMU_BeginIniBatchReplacing(kept.c_str()), 1);
  EXPECT_EQ(WEMU_EndIniBatch(kept.c_str()), 1);
  EXPECT_EQ(ReadFile(kept), "");
}

TEST(IniFile, ReadsIntegersAsTheClassicConversionDoes)
{
  TempFolder dir;
  const std::string file = dir / "int.ini";
  WriteFile(file, "[n]\nzero=0\nmixed=12abc\nword=abc\nnegzero=-0\nempty=\nneg=-7\nquoted=\" 5 \"\n"
                  "huge=99999999999999\n");
  struct Case
  {
    const char* key;
    int expected;
  };
  const Case cases[] = {{"zero", 0}, {"mixed", 12}, {"word", 99}, {"negzero", 99},     {"empty", 99},
                        {"neg", -7}, {"quoted", 5}, {"none", 99}, {"huge", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileInt("n", c.key, 99, file.c_str()), c.expected) << c.key;
}

TEST(IniFile, StructsCarryAChecksum)
{
  TempFolder dir;
  const std::string file = dir / "struct.ini";
  const uint8_t bytes[4] = {1, 2, 3, 250};
  ASSERT_EQ(WritePrivateProfileStruct("s", "k", bytes, 4, file.c_str()), 1);
  EXPECT_EQ(Get("s", "k", file), "010203FA00");

  WriteFile(file, "[s]\nlower=010203fa00\nbadsum=010203FA01\nshort=0102\nbaddigit=01G203FA00\nnone=00\n");
  struct Case
  {
    const char* key;
    int len;
    int expected;
  };
  const Case cases[] = {{"lower", 4, 1}, {"badsum", 4, 0}, {"short", 4, 0}, {"baddigit", 4, 0}, {"none", 0, 1}};
  for (const Case& c : cases)
  {
    uint8_t out[4] = {};
    EXPECT_EQ(GetPrivateProfileStruct("s", c.key, out, c.len, file.c_str()), c.expected) << c.key;
    if (c.expected && c.len == 4)
    {
      EXPECT_EQ(0, memcmp(out, bytes, 4));
    }
  }
  uint8_t out[4];
  EXPECT_EQ(GetPrivateProfileStruct("s", "lower", out, -1, file.c_str()), 0);
  EXPECT_EQ(GetPrivateProfileStruct("s", nullptr, out, 4, file.c_str()), 0);
}

TEST(IniFile, ListsNamesAndSectionsWithinTheBuffer)
{
  TempFolder dir;
  const std::string file = dir / "list.ini";
  WriteFile(file, "[b]\nkey2=' two '\nkey1=one\n[a]\nx=1\n[empty]\n");

  char buf[64];
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof(buf), file.c_str()), 3);
  EXPECT_EQ(std::string(buf, 5), std::string("a\0b\0\0", 5));
  EXPECT_EQ(GetPrivateProfileString("b", nullptr, "", buf, sizeof(buf), file.c_str()), 9);
  EXPECT_EQ(std::string(buf, 11), std::string("key1\0key2\0\0", 11));
  // Cut to the buffer: size - 2 bytes of the list and two NULs.
  EXPECT_EQ(GetPrivateProfileString("b", nullptr, "", buf, 6, file.c_str()), 4);
  EXPECT_EQ(std::string(buf, 6), std::string("key1\0\0", 6));
  EXPECT_EQ(GetPrivateProfileString("none", nullptr, "", buf, sizeof(buf), file.c_str()), 0);
  EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));

  // Values come trimmed, then unquoted: the spaces inside the quotes stay.
  EXPECT_EQ(GetPrivateProfileSection("b", buf, sizeof(buf), file.c_str()), 20);
  EXPECT_EQ(std::string(buf, 21), std::string("key1=one\0key2= two \0\0", 21));
  EXPECT_EQ(GetPrivateProfileSection("b", buf, 8, file.c_str()), 6);
  EXPECT_EQ(std::string(buf, 8), std::string("key1=o\0\0", 8));

  // A value cut to the buffer; the default cut the same way.
  EXPECT_EQ(GetPrivateProfileString("b", "key1", "", buf, 3, file.c_str()), 2);
  EXPECT_STREQ(buf, "on");
  EXPECT_EQ(GetPrivateProfileString("b", "zzz", "default", buf, 4, file.c_str()), 3);
  EXPECT_STREQ(buf, "def");

  const char list[] = "k=v\0no equals\0=empty key\0\0";
  EXPECT_EQ(WritePrivateProfileSection("a", list, file.c_str()), 1);
  EXPECT_EQ(ReadFile(file), "[a]\nk=v\n\n[b]\nkey1=one\nkey2=' two '\n\n[empty]\n\n");
  EXPECT_EQ(WritePrivateProfileSection("new", "\0", file.c_str()), 1);
  EXPECT_EQ(Get(nullptr, nullptr, file, ""), "a");
}

TEST(IniFile, LongLinesAndLongPreambles)
{
  TempFolder dir;
  // A line past 32 MiB is cut there and its rest read as a line of its own.
  const std::string longFile = dir / "long.ini";
  const size_t kMaxLine = 33554432;
  WriteFile(longFile, "[s]\na=" + std::string(kMaxLine - 2, 'v') + "b=2\nc=3\n");
  EXPECT_EQ(Get("s", "b", longFile), "2");
  EXPECT_EQ(Get("s", "c", longFile), "3");
  char first[8];
  EXPECT_EQ(GetPrivateProfileString("s", "a", "", first, sizeof(first), longFile.c_str()), 7);

  // More than 256 KiB before the first header: the file reads as empty, and a write replaces all of it.
  const std::string preamble = dir / "preamble.ini";
  WriteFile(preamble, std::string(262144, '#') + "\n[s]\nk=v\n");
  EXPECT_EQ(Get("s", "k", preamble), "<default>");
  ASSERT_EQ(WritePrivateProfileString("t", "k", "w", preamble.c_str()), 1);
  EXPECT_EQ(ReadFile(preamble), "[t]\nk=w\n\n");
}

TEST(IniFile, NamesWithoutAFolderLiveBesideTheDefaultFile)
{
  TempFolder dir;
  WEMU_SetDefaultIniFile((dir / "base.cfg").c_str());
  EXPECT_EQ(WritePrivateProfileString("s", "k", "1", "prefs"), 1);
  EXPECT_EQ(WritePrivateProfileString("s", "k", "2", "b.INI"), 1);
  EXPECT_EQ(WritePrivateProfileString("s", "k", "3", nullptr), 1);
  WEMU_SetDefaultIniFile(nullptr);
  EXPECT_EQ(ReadFile(dir / "base_prefs.ini"), "[s]\nk=1\n\n");
  EXPECT_EQ(ReadFile(dir / "base_b.INI"), "[s]\nk=2\n\n");
  EXPECT_EQ(ReadFile(dir / "base.cfg"), "[s]\nk=3\n\n");
}

TEST(IniFile, FailedWriteBackReportsFailureAndLeavesNoTemporaryFile)
{
  TempFolder dir;
  // The rename cannot replace a folder: the write fails after the temporary file was written.
  const std::string blocked = dir / "blocked.ini";
  std::filesystem::create_directory(blocked);
  WriteFile(blocked + "/inside", "x");
  EXPECT_EQ(WritePrivateProfileString("s", "k", "v", blocked.c_str()), 0);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"blocked.ini"}) << "no temporary file is left behind";

  // A missing folder: nothing reaches the disk, the process still reads its change, and writing the same value
  // again is tried again (and fails again) instead of being skipped as unchanged.
  const std::string nowhere = dir / "missing/settings.ini";
  EXPECT_EQ(WritePrivateProfileString("s", "k", "v", nowhere.c_str()), 0);
  EXPECT_EQ(Get("s", "k", nowhere), "v");
  EXPECT_EQ(WritePrivateProfileString("s", "k", "v", nowhere.c_str()), 0);
  std::filesystem::create_directory(dir / "missing");
  EXPECT_EQ(WritePrivateProfileString("s", "k", "v", nowhere.c_str()), 1);
  EXPECT_EQ(ReadFile(nowhere), "[s]\nk=v\n\n");
}

TEST(IniFile, AWriteRemovesTemporaryFilesLeftByAKilledWriter)
{
  TempFolder dir;
  const std::string file = dir / "settings.ini";
  const auto age = [](const std::string& path, int seconds)
  {
    const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  WriteFile(dir / ".settings.ini.a1B2c3", "[s]\nk=half");
  age(dir / ".settings.ini.a1B2c3", 2 * 3600);
  WriteFile(dir / ".settings.ini.d4E5f6", "[s]\nk=being written");
  age(dir / ".settings.ini.d4E5f6", 60);
  WriteFile(dir / ".other.ini.g7H8i9", "x");
  age(dir / ".other.ini.g7H8i9", 2 * 3600);
  WriteFile(dir / ".settings.ini.old", "a user's own file");
  age(dir / ".settings.ini.old", 2 * 3600);

  EXPECT_EQ(WritePrivateProfileString("s", "k", "v", file.c_str()), 1);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".other.ini.g7H8i9", ".settings.ini.d4E5f6", ".settings.ini.old",
                                            "settings.ini"}))
      << "only the hour-old temporary file of this file is removed; one another writer may still hold is kept";
}

TEST(IniFile, WritersInTwoProcessesNeverTearTheFileAndKeepItsMode)
{
  TempFolder dir;
  const std::string file = dir / "settings.ini";
  // Each writer rewrites every key with its own long value again and again; whatever moment the file is read at,
  // it is one writer's whole rewrite (every key, each with one writer's value), never a mixture or a torn end.
  constexpr int kKeys = 40, kRounds = 60;
  auto value = [](char who) { return std::string(120, who); };
  const mode_t oldMask = umask(0);
  std::vector<pid_t> writers;
  for (char who : {'a', 'b'})
  {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
      for (int round = 0; round < kRounds; round++)
        for (int k = 0; k < kKeys; k++)
        {
          std::string key = "k";
          key += std::to_string(k); // appended: the release build warns falsely about "k" + a number
          WritePrivateProfileString("s", key.c_str(), value(who).c_str(), file.c_str());
        }
      _exit(0);
    }
    writers.push_back(pid);
  }
  int torn = 0, reads = 0;
  auto check = [&]
  {
    const std::string text = ReadFile(file);
    if (text.empty()) return;
    reads++;
    std::istringstream lines(text);
    int keys = 0;
    bool whole = text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0;
    for (std::string line; std::getline(lines, line);)
    {
      if (line.empty() || line == "[s]") continue;
      const size_t eq = line.find('=');
      const std::string v = eq == std::string::npos ? "" : line.substr(eq + 1);
      whole = whole && (v == value('a') || v == value('b'));
      keys++;
    }
    if (!whole || keys > kKeys) torn++;
  };
  for (bool running = true; running;)
  {
    check();
    running = false;
    for (pid_t pid : writers) running = running || waitpid(pid, nullptr, WNOHANG) == 0;
  }
  umask(oldMask);
  check();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";

  struct stat info;
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u) << "a new file under a file-creation mask of 0";
  chmod(file.c_str(), 0600);
  WritePrivateProfileString("s", "k0", "changed", file.c_str());
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u) << "a rewrite keeps the file's own mode";
}

} // namespace
