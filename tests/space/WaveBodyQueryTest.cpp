// Body queries and the asteroid ephemeris fetch against a stand-in downloader and a temporary ephemeris folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "SpaceTestFiles.h"
#include "instrument/space/Utf8Cut.h"
#include "instrument/space/WaveBodyQuery.h"

using namespace spacetables;

namespace
{
// Writes `bytes` bytes starting with `first` into the target, or fails, as told.
struct FakeDownloader : WaveDownloader
{
  bool installed = true;
  bool succeed = true;
  size_t bytes = 8192;
  char first = 'E';
  std::vector<std::string> addresses;

  bool Available() override { return installed; }
  bool Fetch(const std::string& address, const std::string& target) override
  {
    addresses.push_back(address);
    std::vector<uint8_t> content(bytes, 'x');
    if (!content.empty()) content[0] = static_cast<uint8_t>(first);
    spacetest::WriteBytes(target, content); // a failing downloader may leave a partial file behind
    return succeed;
  }
};

void WriteEphemeris(const spacetest::TempWaveBank& bank, const char* relative, size_t bytes)
{
  spacetest::WriteBytes(bank.PathOf(std::string("ephe/") + relative), std::vector<uint8_t>(bytes, 'E'));
}

// The downloads' temporary files left in a folder.
std::vector<std::string> PartFiles(const std::string& folder)
{
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".part") left.push_back(entry.path().filename());
  return left;
}

// Writes half of a good file, lets `meanwhile` run (another instance's fetch of the same file), then the rest.
struct InterleavedDownloader : WaveDownloader
{
  std::function<void()> meanwhile;
  std::vector<std::string> targets;

  bool Available() override { return true; }
  bool Fetch(const std::string&, const std::string& target) override
  {
    targets.push_back(target);
    std::ofstream out(target, std::ios::binary);
    out << std::string(4096, 'E') << std::flush;
    if (auto other = std::exchange(meanwhile, nullptr)) other();
    out << std::string(4096, 'E') << std::flush;
    return bool(out);
  }
};
} // namespace

// One test: the asteroid name list is read once per process, from the first wave bank asked.
TEST(WaveBodyQuery, ResolvesProbesAndFetches)
{
  spacetest::TempWaveBank bank;
  spacetest::WriteBytes(bank.PathOf("ephe/seasnam.txt"),
                        {'4', '3', '3', ' ', 'E', 'r', 'o', 's', '\n', 'x', '\n', '4',
                         '3', '4', ' ', 'H', 'u', 'n', 'g', 'a', 'r',  'i', 'a',  '\n'});
  WriteEphemeris(bank, "ast0/se00433.se1", 8192);
  SetWaveEphemerisSource({"https://downloads.invalid/share/abcdefghij0123456789k", "abcdefghij0123456789klmno"});

  struct Case
  {
    const char* query;
    bool installed, succeed;
    size_t bytes;
    char first;
    bool ok;
    int32_t body;
    const char* text; // label on success, message on failure
    int fetches;
  };
  const Case cases[] = {
      {"", true, true, 8192, 'E', false, 0, "empty query", 0},
      {"  Vesta", true, true, 8192, 'E', true, 20, "Vesta", 0},
      {"\tcHIRON", true, true, 8192, 'E', true, 21, "Chiron", 0},
      {"h12", true, true, 8192, 'E', true, 12, "h12", 0},
      {"h1000", true, true, 8192, 'E', false, 0, "not found: h1000", 0},
      {"433", true, true, 8192, 'E', true, 10433, "433 Eros", 0},
      {"EROS", true, true, 8192, 'E', true, 10433, "433 Eros", 0},
      {"2147473648", true, true, 8192, 'E', false, 0, "invalid body", 0}, // 10000 more would overflow
      {"99999999999999999999", true, true, 8192, 'E', false, 0, "invalid body", 0},
      {"nosuch", true, true, 8192, 'E', false, 0, "not found: nosuch", 0},
      {"hungaria", true, true, 8192, 'E', true, 10434, "434 Hungaria", 1}, // fetched and installed
      {"435", true, false, 8192, 'E', false, 0, "download failed: ast0/se00435.se1", 1},
      {"436", true, true, 8191, 'E', false, 0, "bad download: ast0/se00436.se1", 1},
      {"437", true, true, 9000, '<', false, 0, "bad download: ast0/se00437.se1", 1},
      {"123456", false, true, 8192, 'E', false, 0, "no downloader installed", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.query);
    FakeDownloader downloader;
    downloader.installed = c.installed, downloader.succeed = c.succeed, downloader.bytes = c.bytes;
    downloader.first = c.first;
    WaveMakeExtraBody extra{0, "", true, true};
    char message[128] = "";
    const bool ok = ResolveWaveBodyQuery(c.query, &extra, message, sizeof(message), downloader);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(ok ? extra.label : std::string(message), c.text);
    if (ok)
    {
      EXPECT_EQ(extra.body, c.body);
      EXPECT_FALSE(extra.asWheel || extra.asMod);
    }
    EXPECT_EQ(static_cast<int>(downloader.addresses.size()), c.fetches);
  }
  // The fetched file is in place, the failed ones left neither a file nor a temporary one behind, and a
  // missing downloader created no folder.
  EXPECT_TRUE(std::filesystem::exists(bank.PathOf("ephe/ast0/se00434.se1")));
  for (const char* n : {"435", "436", "437"})
  {
    const std::string base = bank.PathOf(std::string("ephe/ast0/se00") + n + ".se1");
    EXPECT_FALSE(std::filesystem::exists(base));
    EXPECT_FALSE(std::filesystem::exists(base + ".part"));
  }
  EXPECT_EQ(PartFiles(bank.PathOf("ephe/ast0")), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(bank.PathOf("ephe/ast123")));

  // The address the downloader is given: folder, file, link key.
  FakeDownloader downloader;
  char message[64];
  EXPECT_TRUE(WaveEnsureAstEphemeris(10000 + 5, message, sizeof(message), downloader));
  ASSERT_EQ(downloader.addresses.size(), 1u);
  EXPECT_EQ(
      downloader.addresses[0],
      "https://downloads.invalid/share/abcdefghij0123456789k/ast0/se00005.se1?rlkey=abcdefghij0123456789klmno&dl=1");

  // An old unusable file stays when the fetch fails.
  WriteEphemeris(bank, "ast1/se01000.se1", 100);
  downloader.succeed = false;
  EXPECT_FALSE(WaveEnsureAstEphemeris(11000, message, sizeof(message), downloader));
  EXPECT_EQ(std::filesystem::file_size(bank.PathOf("ephe/ast1/se01000.se1")), 100u);

  // Probing never fetches.
  struct Probe
  {
    int32_t body;
    bool ok;
    const char* message;
  };
  const Probe probes[] = {{0, false, "invalid body"},
                          {-5, false, "invalid body"},
                          {10000, true, ""},
                          {10433, true, ""},
                          {10000 + 123456, false, "need ephe/ast123/s123456.se1"},
                          {10000 + 99999, false, "need ephe/ast99/se99999.se1"}};
  for (const Probe& p : probes)
  {
    char text[64] = "";
    EXPECT_EQ(WaveProbeSeBody(p.body, text, sizeof(text)), p.ok) << p.body;
    EXPECT_STREQ(text, p.message);
  }
  SetWaveEphemerisSource({});
}

TEST(WaveBodyQuery, AFolderThatCannotBeMadeChangesNothing)
{
  spacetest::TempWaveBank bank; // no ephe folder: ast0 cannot be made in it
  SetWaveEphemerisSource({"https://downloads.invalid/share/x", "k"});
  FakeDownloader downloader;
  char message[64] = "";
  EXPECT_FALSE(WaveEnsureAstEphemeris(10001, message, sizeof(message), downloader));
  EXPECT_STREQ(message, "cannot create ast0/");
  EXPECT_TRUE(downloader.addresses.empty());
  SetWaveEphemerisSource({});
  EXPECT_FALSE(WaveEnsureAstEphemeris(10001, message, sizeof(message), downloader));
  EXPECT_STREQ(message, "no download source for ast0/se00001.se1");
}

// Two instances fetching one file at once (two windows, two plug-ins in one host): each downloads into a file of
// its own, so neither removes nor installs the other's half-written one, and both find the whole file in place.
TEST(WaveBodyQuery, TwoInstancesFetchingOneFileAtOnceBothInstallIt)
{
  spacetest::TempWaveBank bank;
  std::filesystem::create_directories(bank.PathOf("ephe"));
  SetWaveEphemerisSource({"https://downloads.invalid/share/x", "k"});
  InterleavedDownloader downloader;
  char first[64] = "", second[64] = "";
  bool secondOk = false;
  downloader.meanwhile = [&] { secondOk = WaveEnsureAstEphemeris(10007, second, sizeof(second), downloader); };
  EXPECT_TRUE(WaveEnsureAstEphemeris(10007, first, sizeof(first), downloader)) << first;
  EXPECT_TRUE(secondOk) << second;
  ASSERT_EQ(downloader.targets.size(), 2u);
  EXPECT_NE(downloader.targets[0], downloader.targets[1]);
  EXPECT_EQ(std::filesystem::file_size(bank.PathOf("ephe/ast0/se00007.se1")), 8192u);
  EXPECT_EQ(PartFiles(bank.PathOf("ephe/ast0")), std::vector<std::string>{});
  SetWaveEphemerisSource({});
}

// Downloads killed mid-way (a crash, the session ended) left their files; the next download in that folder removes
// those of gone processes, untouched for an hour, and leaves a running instance's and one written a moment ago.
TEST(WaveBodyQuery, ADownloadRemovesWhatKilledDownloadsLeft)
{
  spacetest::TempWaveBank bank;
  SetWaveEphemerisSource({"https://downloads.invalid/share/x", "k"});
  const std::string gone = std::to_string(spacetest::GoneProcess()), running = std::to_string(getppid());
  const std::string folder = bank.PathOf("ephe/ast0") + "/";
  const struct
  {
    std::string name;
    long long age; // seconds untouched
    bool removed;
  } leftovers[] = {
      {"se00008.se1." + gone + "-0.part", 3600, true},
      {"se00009.se1." + gone + "-4.part", 3600, true},
      {"se00008.se1." + running + "-1.part", 3600, false},
      {"se00008.se1." + gone + "-2.part", 5, false},
  };
  for (const auto& file : leftovers)
  {
    spacetest::WriteBytes(folder + file.name, std::vector<uint8_t>(4096, 'E'));
    spacetest::AgeFile(folder + file.name, file.age);
  }
  FakeDownloader downloader;
  char message[64] = "";
  EXPECT_TRUE(WaveEnsureAstEphemeris(10008, message, sizeof(message), downloader)) << message;
  for (const auto& file : leftovers) EXPECT_EQ(std::filesystem::exists(folder + file.name), !file.removed) << file.name;
  EXPECT_EQ(PartFiles(bank.PathOf("ephe/ast0")).size(), 2u);
  SetWaveEphemerisSource({});
}

TEST(Utf8Cut, NeverSplitsACharacter)
{
  struct Case
  {
    const char* text;
    size_t max;
    const char* cut;
  };
  const Case cases[] = {
      {"abc", 5, "abc"},
      {"abc", 2, "ab"},
      {"a\xC3\xA9", 2, "a"},
      {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
      {"\xF0\x9F\x8E\xB5x", 3, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Prefix(c.text, c.max), c.cut) << c.text << " " << c.max;
  char small[4];
  Utf8CopyInto(small, sizeof(small), "a\xE2\x82\xAC");
  EXPECT_STREQ(small, "a");
}

TEST(ProgramDownloader, RunsTheProgramWithAnArgumentVector)
{
  spacetest::TempDir dir;
  const std::string tools = dir.Path() + "/bin";
  // A stand-in downloader that writes its arguments, one a line, into the file after -o.
  spacetest::WriteBytes(tools + "/curl", {});
  {
    std::FILE* script = std::fopen((tools + "/curl").c_str(), "w");
    ASSERT_NE(script, nullptr);
    std::fputs("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$6\"\n[ \"$7\" != fail ]\n", script);
    std::fclose(script);
  }
  std::filesystem::permissions(tools + "/curl", std::filesystem::perms::owner_all);
  ProgramDownloader downloader;
  {
    spacetest::ScopedEnv path("PATH", (dir.Path() + "/none").c_str());
    EXPECT_FALSE(downloader.Available());
  }
  spacetest::ScopedEnv path("PATH", tools.c_str());
  ASSERT_TRUE(downloader.Available());
  const std::string target = dir.Path() + "/out";
  const std::string address = "https://h.invalid/a b;touch x$(id)&dl=1";
  ASSERT_TRUE(downloader.Fetch(address, target));
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "-f\n-s\n-S\n-L\n-o\n" + target + "\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/x"));
  EXPECT_FALSE(downloader.Fetch("fail", target)); // a non-zero exit status is a failure
}
