// Temporary files of a writer's own: exclusive claims, and which leftovers the next writer in a folder removes.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "SpaceTestFiles.h"
#include "instrument/space/ClaimedTemporaries.h"

using namespace spacetables;

namespace
{
constexpr TemporaryNameForm kBuild{".spc", ".tmp", true};
constexpr TemporaryNameForm kDownload{".se1", ".part", false};

} // namespace

// Leftovers in a folder where builds and downloads both ran: what the next writer of each kind removes. A writer
// that is gone, its file untouched for ten minutes: removed. A file written a moment ago (its writer may be one
// this process cannot see), one of this process's own, one of a running process: kept, for a day.
TEST(ClaimedTemporaries, TheNextWriterRemovesOnlyAbandonedFiles)
{
  const int gone = spacetest::GoneProcess();
  ASSERT_GT(gone, 0);
  const std::string dead = std::to_string(gone), own = std::to_string(getpid()), live = std::to_string(getppid());
  using std::chrono::hours, std::chrono::minutes, std::chrono::seconds;
  const std::chrono::seconds twoDays = hours(48);
  const struct
  {
    std::string name;
    std::chrono::seconds age;
    bool removed;
  } cases[] = {
      {"a.spc." + dead + "-3.tmp", hours(1), true},
      {"b.spc." + dead + ".tmp", hours(1), true}, // written before builds numbered their files
      {"a.spc." + dead + "-4.tmp", minutes(11), true},
      {"a.spc." + dead + "-5.tmp", seconds(30), false},
      {"c.spc." + dead + ".tmp", seconds(30), false},
      {"a.spc." + live + "-3.tmp", hours(1), false},
      {"a.spc." + live + ".tmp", hours(1), false},
      {"a.spc." + own + "-3.tmp", hours(1), false},
      {"a.spc." + live + "-4.tmp", twoDays, true},
      {"a.spc." + own + "-4.tmp", twoDays, true},
      {"se00434.se1." + dead + "-0.part", hours(1), true},
      {"se00434.se1." + dead + "-1.part", seconds(30), false},
      {"se00434.se1." + live + "-0.part", hours(1), false},
      {"se00434.se1." + own + "-0.part", hours(1), false},
      {"s123456.se1." + live + "-7.part", twoDays, true},
      // Not a temporary name of either kind: never touched, however old.
      {"a.spc", twoDays, false},
      {"se00434.se1", twoDays, false},
      {"se00434.se1.part", twoDays, false},
      {"se00434.se1." + dead + ".part", twoDays, false},
      {"a.spc.notes.tmp", twoDays, false},
      {"a.wav." + dead + "-3.tmp", twoDays, false},
      {"a.spc." + dead + "-3.part", twoDays, false},
      {"a.spc." + dead + "-.tmp", twoDays, false},
      {"a.spc." + dead + "-3x.tmp", twoDays, false},
      {"a.spc.-3.tmp", twoDays, false},
      {"a.spc.0-3.tmp", twoDays, false},
      {"a.spc.12345678901-3.tmp", twoDays, false},
  };
  spacetest::TempDir dir;
  for (const auto& c : cases)
  {
    spacetest::WriteBytes(dir.Path() + "/" + c.name, std::vector<uint8_t>(100, 1));
    spacetest::AgeFile(dir.Path() + "/" + c.name, c.age.count());
  }
  // A folder under an abandoned file's name is no file of a writer's.
  const std::string folder = dir.Path() + "/c.spc." + dead + "-1.tmp";
  std::filesystem::create_directories(folder + "/x");
  spacetest::AgeFile(folder, twoDays.count());

  RemoveAbandonedTemporariesBeside(dir.Path() + "/a.spc", kBuild);
  RemoveAbandonedTemporariesBeside(dir.Path() + "/se00434.se1", kDownload);
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(dir.Path() + "/" + c.name), !c.removed) << c.name << ", " << c.age.count();
  EXPECT_TRUE(std::filesystem::exists(folder + "/x"));
}

// Every claim gets a new, empty file of its own, whichever thread asks, passing over names already taken; the
// cleanup reads the claimed names as this process's.
TEST(ClaimedTemporaries, EveryClaimGetsAFileOfItsOwn)
{
  spacetest::TempDir dir;
  const std::string target = dir.Path() + "/a.spc";
  const std::string first = ClaimTemporaryFile(target, ".tmp"), second = ClaimTemporaryFile(target, ".tmp");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  const std::string stem = target + "." + std::to_string(getpid()) + "-";
  for (const std::string& name : {first, second})
  {
    EXPECT_EQ(name.rfind(stem, 0), 0u) << name;
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
    EXPECT_EQ(TemporaryWriter(std::filesystem::path(name).filename().string(), kBuild), getpid()) << name;
  }

  // The next serial's name taken by another writer: the claim takes the one after.
  const unsigned serial = std::stoul(second.substr(stem.size()));
  std::filesystem::create_directory(stem + std::to_string(serial + 1) + ".tmp");
  EXPECT_EQ(ClaimTemporaryFile(target, ".tmp"), stem + std::to_string(serial + 2) + ".tmp");

  constexpr int kThreads = 4, kClaimsEach = 25;
  std::vector<std::vector<std::string>> claimed(kThreads);
  std::vector<std::thread> threads;
  for (auto& names : claimed)
    threads.emplace_back(
        [&]
        {
          for (int i = 0; i < kClaimsEach; ++i) names.push_back(ClaimTemporaryFile(target, ".part"));
        });
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> distinct;
  for (const auto& names : claimed) distinct.insert(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), size_t(kThreads * kClaimsEach));
  EXPECT_EQ(distinct.count(""), 0u);

  // Where no file can be made the claim says why and makes nothing.
  errno = 0;
  EXPECT_EQ(ClaimTemporaryFile(dir.Path() + "/missing/a.spc", ".tmp"), "");
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/missing"));
}
