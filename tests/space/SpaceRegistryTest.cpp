// The space-table registry: sharing, replacement, the 30 s retired list, eviction, jobs, and concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "SpaceTestFiles.h"
#include "instrument/space/SpaceRegistry.h"
#include "instrument/space/SpaceTableInstall.h"
#include "instrument/space/WaveBankNames.h"

using namespace spacetables;
using spacetest::SpcFile;

namespace
{
constexpr int64_t kSecond = 1'000'000'000;

// Key number i: a Cosmic key whose wheel is body 100 + i.
SpaceTableKey BodyKey(int i)
{
  SpaceTableKey k;
  k.planet = 0;
  k.waveBody = 100 + i;
  return k;
}

class RegistryTest : public ::testing::Test
{
protected:
  // Writes the flat-named file of `key`; its first sample is `first` so tables can be told apart.
  std::string Put(const SpaceTableKey& key, double first, const SpaceTableKey* header = nullptr)
  {
    SpcFile f;
    f.key = header != nullptr ? *header : key;
    f.data.assign(256, 0.5);
    f.data[0] = first;
    const std::string path = mBank.PathOf(std::string(SpaceTopFolder(key)) + "/" + SpaceFlatName(key, false) + ".spc");
    spacetest::WriteSpc(path, f);
    return path;
  }
  void RemoveFiles() { std::filesystem::remove_all(mBank.Root() + "/Cosmic"); }
  // A miss on a key with no file: runs one eviction pass and stores nothing.
  void Miss() { EXPECT_FALSE(mRegistry.Acquire(BodyKey(999))); }
  // Retired at time 0: alive after a miss at exactly 30 s, released by a miss 1 ns later.
  void ExpectReleasedJustAfterThirtySeconds(const std::vector<std::weak_ptr<const SpaceTable>>& retired)
  {
    mNow = 30 * kSecond;
    Miss();
    for (const auto& weak : retired) ASSERT_FALSE(weak.expired());
    mNow = 30 * kSecond + 1;
    Miss();
    for (const auto& weak : retired) ASSERT_TRUE(weak.expired());
  }

  spacetest::TempWaveBank mBank;
  std::atomic<int64_t> mNow{0};
  SpaceRegistry mRegistry{[this] { return mNow.load(); }};
};
} // namespace

TEST_F(RegistryTest, SharesOneTablePerKey)
{
  Put(BodyKey(1), 1.0);
  const SharedSpaceTable first = mRegistry.Acquire(BodyKey(1));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->data[1], 1.0);
  RemoveFiles();
  EXPECT_EQ(mRegistry.Acquire(BodyKey(1)), first); // a hit: the file is gone
  SpaceTableKey latitude = BodyKey(1);
  latitude.curve = 1;
  EXPECT_FALSE(mRegistry.Acquire(latitude)); // another curve is another table
}

TEST_F(RegistryTest, FileForAnotherKeyIsCachedUnderBoth)
{
  // The tuned key's flat file holds an averaged table.
  SpaceTableKey tuned = BodyKey(1);
  tuned.tune = 1;
  SpcFile f;
  f.key = BodyKey(1);
  spacetest::WriteSpc(mBank.PathOf("Cosmic/" + SpaceFlatName(tuned, true) + ".spc"), f);
  const SharedSpaceTable table = mRegistry.Acquire(tuned);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->key.tune, 0);
  RemoveFiles();
  EXPECT_EQ(mRegistry.Acquire(tuned), table);
  EXPECT_EQ(mRegistry.Acquire(BodyKey(1)), table);

  // A path whose header names another key is cached under the header's key only.
  SpaceTableKey other = BodyKey(2);
  const std::string path = Put(BodyKey(3), 3.0, &other);
  const SharedSpaceTable loaded = mRegistry.LoadFromWaveBankPath(path.c_str(), BodyKey(3));
  ASSERT_TRUE(loaded);
  RemoveFiles();
  EXPECT_EQ(mRegistry.Acquire(BodyKey(2)), loaded);
  EXPECT_FALSE(mRegistry.Acquire(BodyKey(3)));
  EXPECT_FALSE(mRegistry.LoadFromWaveBankPath("", BodyKey(3)));
}

TEST_F(RegistryTest, ReplacedAndRetiredTablesLiveMoreThanThirtySeconds)
{
  const std::string path = Put(BodyKey(1), 1.0);
  std::weak_ptr<const SpaceTable> old = mRegistry.Acquire(BodyKey(1));
  Put(BodyKey(1), 2.0);
  const SharedSpaceTable replacement = mRegistry.LoadFromWaveBankPath(path.c_str(), BodyKey(1));
  ASSERT_TRUE(replacement);
  EXPECT_EQ(mRegistry.Acquire(BodyKey(1)), replacement);

  std::vector<std::weak_ptr<const SpaceTable>> retired = {old};
  for (int i = 0; i < 3; ++i)
  {
    auto table = std::make_shared<SpaceTable>();
    retired.push_back(table);
    mRegistry.RetireExternal(std::move(table));
  }
  ExpectReleasedJustAfterThirtySeconds(retired);
  EXPECT_EQ(mRegistry.Acquire(BodyKey(1)), replacement);
}

// Loading wave after wave from the library reads each from its path and retires what it replaces, with no miss in
// between: each retirement, by either way, releases the tables retired more than 30 s before it, and only those.
TEST_F(RegistryTest, RetiringReleasesTablesRetiredMoreThanThirtySecondsBefore)
{
  const std::string path = Put(BodyKey(1), 1.0);
  std::weak_ptr<const SpaceTable> displaced = mRegistry.LoadFromWaveBankPath(path.c_str(), BodyKey(1));
  mNow = 1 * kSecond;
  ASSERT_TRUE(mRegistry.LoadFromWaveBankPath(path.c_str(), BodyKey(1))); // the first read goes to the retired list
  auto givenUp = std::make_shared<SpaceTable>();
  std::weak_ptr<const SpaceTable> givenUpWeak = givenUp;
  mNow = 2 * kSecond;
  mRegistry.RetireExternal(std::move(givenUp));
  ASSERT_FALSE(displaced.expired());

  mNow = 31 * kSecond + 1;
  mRegistry.RetireExternal(std::make_shared<SpaceTable>());
  EXPECT_TRUE(displaced.expired());
  EXPECT_FALSE(givenUpWeak.expired()); // retired 29 s before

  mNow = 32 * kSecond + 1;
  ASSERT_TRUE(mRegistry.LoadFromWaveBankPath(path.c_str(), BodyKey(1)));
  EXPECT_TRUE(givenUpWeak.expired());
}

TEST_F(RegistryTest, EvictsOnlyTablesNobodyHolds)
{
  std::vector<SharedSpaceTable> held;
  for (int i = 0; i < 8; ++i)
  {
    Put(BodyKey(i), i);
    held.push_back(mRegistry.Acquire(BodyKey(i)));
    ASSERT_TRUE(held.back());
  }
  RemoveFiles();
  Miss();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mRegistry.Acquire(BodyKey(i)), held[i]) << i;

  std::weak_ptr<const SpaceTable> dropped = held[3];
  held[3].reset();
  Miss();
  EXPECT_FALSE(dropped.expired()); // evicted onto the retired list, not destroyed
  EXPECT_FALSE(mRegistry.Acquire(BodyKey(3)));
  for (int i = 0; i < 8; ++i)
  {
    if (i == 3) continue;
    EXPECT_EQ(mRegistry.Acquire(BodyKey(i)), held[i]) << i;
  }
  mNow = 31 * kSecond;
  Miss();
  EXPECT_TRUE(dropped.expired());
}

TEST_F(RegistryTest, JobsFailWithTheirTextAndBackOff)
{
  char status[64] = "previous";
  EXPECT_FALSE(mRegistry.GetStatus(BodyKey(1), status, sizeof(status)));
  EXPECT_STREQ(status, "previous");

  const std::string error = "Swiss Ephemeris not built on this platform";
  auto waitForError = [&]
  {
    for (int i = 0; i < 500 && !(mRegistry.GetStatus(BodyKey(1), status, sizeof(status)) && status == error); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::string(status);
  };

  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(1)));
  ASSERT_TRUE(mRegistry.GetStatus(BodyKey(1), status, sizeof(status)));
  EXPECT_TRUE(std::string(status) == "queued" || std::string(status) == "building 0%" || status == error) << status;
  EXPECT_EQ(waitForError(), error);

  mNow = 10 * kSecond - 1; // within the back-off: nothing is queued
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(1)));
  ASSERT_TRUE(mRegistry.GetStatus(BodyKey(1), status, sizeof(status)));
  EXPECT_EQ(std::string(status), error);

  mNow = 10 * kSecond;
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(1)));
  EXPECT_EQ(waitForError(), error);

  char tiny[4] = "abc";
  ASSERT_TRUE(mRegistry.GetStatus(BodyKey(1), tiny, sizeof(tiny)));
  EXPECT_STREQ(tiny, "Swi");
}

TEST_F(RegistryTest, BuiltTablesAreCachedAndBuilderErrorsBackOff)
{
  std::atomic<int> calls{0};
  mRegistry.SetBuilder(
      [&](const SpaceTableKey& key, const std::function<void(float)>& progress, std::string& error) -> SharedSpaceTable
      {
        ++calls;
        progress(0.5f);
        if (key.waveBody != 101)
        {
          error = "need ephe/ast0/se00999.se1";
          return nullptr;
        }
        auto table = std::make_shared<SpaceTable>();
        table->key = key;
        table->frames = 1;
        table->data.assign(kSpaceFrameSamples + 3, 0.25);
        return table;
      });
  auto waitFor = [&](const SpaceTableKey& key, const std::string& text)
  {
    char status[64] = "";
    for (int i = 0; i < 500; ++i)
    {
      if (!mRegistry.GetStatus(key, status, sizeof(status)) && text.empty()) return std::string();
      if (status == text) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string(status);
  };

  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(1))); // queued: nothing yet
  EXPECT_EQ(waitFor(BodyKey(1), ""), "");             // done: the registry has nothing more to say
  const SharedSpaceTable built = mRegistry.AcquireOrBuild(BodyKey(1));
  ASSERT_TRUE(built);
  EXPECT_EQ(built->data[1], 0.25);
  EXPECT_EQ(mRegistry.Acquire(BodyKey(1)), built); // a hit, not a second build
  EXPECT_EQ(calls.load(), 1);

  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(2)));
  EXPECT_EQ(waitFor(BodyKey(2), "need ephe/ast0/se00999.se1"), "need ephe/ast0/se00999.se1");
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(2))); // backed off: not queued again
  EXPECT_EQ(calls.load(), 2);
}

TEST_F(RegistryTest, JobsNoOneWaitsForAreDroppedAndARunningOneStops)
{
  // Key 1 builds until released, reporting its progress; every other key builds at once. The builder notes the
  // order of the builds it starts.
  std::mutex mutex;
  std::vector<int> started;
  std::atomic<bool> firstRunning{false}, release{false};
  mRegistry.SetBuilder(
      [&](const SpaceTableKey& key, const std::function<void(float)>& progress, std::string&) -> SharedSpaceTable
      {
        {
          std::lock_guard<std::mutex> lock(mutex);
          started.push_back(key.waveBody - 100);
        }
        if (key.waveBody == 101)
        {
          firstRunning = true;
          while (!release)
          {
            progress(0.5f); // a withdrawn build stops here
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
        auto table = std::make_shared<SpaceTable>();
        table->key = key;
        table->frames = 1;
        table->data.assign(kSpaceFrameSamples + 3, 0.25);
        return table;
      });
  int a = 0, b = 0;
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(1), &a));
  for (int i = 0; i < 500 && !firstRunning; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(firstRunning);
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(2), &a));
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(3), &a));
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(3), &b));
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(4))); // asked without a token: waits to the end
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(5), &a));
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(5), &a)); // asking twice is waiting once

  mRegistry.Withdraw(BodyKey(2), &a); // no one else waits: dropped
  mRegistry.Withdraw(BodyKey(3), &a); // b still waits
  mRegistry.Withdraw(BodyKey(4), &a); // a never waited for it
  mRegistry.Withdraw(BodyKey(5), &a);
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(5), &b)); // wanted again: queued again, last
  EXPECT_EQ(mRegistry.BuildState(BodyKey(2)), SpaceBuildState::kNone);
  mRegistry.Withdraw(BodyKey(1), &a); // the running build stops at its next report

  for (int i = 0; i < 500 && !mRegistry.Cached(BodyKey(5)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  release = true;
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(started, (std::vector<int>{1, 3, 4, 5}));
  }
  for (int k : {3, 4, 5}) EXPECT_TRUE(mRegistry.Cached(BodyKey(k))) << k;
  for (int k : {1, 2})
  {
    char status[64];
    EXPECT_FALSE(mRegistry.Cached(BodyKey(k))) << k;
    EXPECT_EQ(mRegistry.BuildState(BodyKey(k)), SpaceBuildState::kNone) << k; // no failure, no back-off
    EXPECT_FALSE(mRegistry.GetStatus(BodyKey(k), status, sizeof(status))) << k;
  }

  // A stopped key asked for again is built from the start.
  EXPECT_FALSE(mRegistry.AcquireOrBuild(BodyKey(1), &b));
  for (int i = 0; i < 500 && !mRegistry.Cached(BodyKey(1)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(mRegistry.Cached(BodyKey(1)));
}

TEST_F(RegistryTest, ConcurrentAcquireSeesWholeTables)
{
  constexpr int kKeys = 12; // more than the cache keeps, so evictions run meanwhile
  for (int i = 0; i < kKeys; ++i) Put(BodyKey(i), 10.0 + i);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back(
        [&, t]
        {
          for (int n = 0; n < 150; ++n)
          {
            const int i = (n * 7 + t) % kKeys;
            SharedSpaceTable table = mRegistry.Acquire(BodyKey(i));
            if (!table || table->data[1] != 10.0 + i || table->data[257] != 10.0 + i || table->frames != 1) ++bad;
            if (n % 10 == 0) mRegistry.RetireExternal(std::move(table));
            mNow += kSecond; // retired tables expire while the threads run
            char status[32];
            mRegistry.GetStatus(BodyKey(i), status, sizeof(status));
          }
        });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST_F(RegistryTest, VoicesReadPublishedTablesWhileTheyAreReplaced)
{
  // Tables the registry does not cache: only the retired list can keep them alive once replaced.
  auto makeTable = [](double value)
  {
    auto table = std::make_shared<SpaceTable>();
    table->frames = 1;
    table->data.assign(259, value);
    return SharedSpaceTable(std::move(table));
  };
  SharedSpaceTable installed;
  SpaceTablePtrSlot published{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread voice(
      [&]
      {
        while (!stop.load())
        {
          const SpaceTable* table = ReadSpaceTablePtr(published);
          if (table != nullptr && (table->data.size() != 259 || table->data[258] != table->data[1])) ++bad;
        }
      });
  std::vector<std::weak_ptr<const SpaceTable>> seen;
  for (int n = 0; n < 200; ++n)
  {
    SharedSpaceTable next = makeTable(n);
    seen.push_back(next);
    InstallSpaceTable(installed, published, std::move(next), mRegistry);
  }
  ReleaseSpaceTable(installed, published, mRegistry);
  stop = true;
  voice.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(ReadSpaceTablePtr(published), nullptr);
  EXPECT_FALSE(installed);
  ExpectReleasedJustAfterThirtySeconds(seen);
}

TEST(ProcessRegistry, FindsTablesInTheWaveBank)
{
  spacetest::TempWaveBank bank;
  SpcFile f;
  f.key.planet = 4;
  SpaceTableKey key = f.key;
  spacetest::WriteSpc(bank.PathOf("Cosmic/w.Mars__m.none/avg.spc"), f);
  const SharedSpaceTable table = Acquire(key);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->key.planet, 4);
  EXPECT_EQ(Acquire(key), table);
  char status[16];
  EXPECT_FALSE(GetStatus(key, status, sizeof(status)));
  RetireExternal(table);
}
