// The morph baker: frame-set contents, pump order, pool failures, and publication while a reader renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "instrument/Ardelon4MorphBaker.h"
#include "instrument/Ardelon4MorphWave.h"

namespace
{
using Frames = std::atomic<const double*>[MorphBaker::kNumOscs];

// The instrument's side of a pump: wave modes, handles and the snapshot's frame-set pointers.
struct Host
{
  int modes[MorphBaker::kNumOscs] = {0, 0, 0, 0, 0, 0};
  TableHandles tables[MorphBaker::kNumOscs];
  MorphPoints morph[2][MorphBaker::kNumOscs];
  Frames frames = {};

  void Pump(MorphBaker& baker) { baker.PumpMorphBaker(modes, tables, morph, frames); }

  // Pumps until no bake runs any more (each finished bake is collected by a pump).
  void PumpUntilIdle(MorphBaker& baker)
  {
    Pump(baker);
    while (baker.BakingOsc() >= 0)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Pump(baker);
    }
  }
};

// Oscillator 1 in Table mode, its first set baked and published by a baker that watches the audio blocks.
void BakeFirstSetWatched(MorphBaker& baker, AudioBlockEpoch& blocks, Host& host)
{
  baker.WatchBlocks(&blocks);
  host.modes[0] = MorphBaker::kModeTable;
  baker.MarkOscMorphDirty(0);
  host.PumpUntilIdle(baker);
}

const double* Frame(const double* set, int f)
{
  return set + static_cast<std::size_t>(f) * kWaveFrameLength;
}

void ExpectFrameEquals(const double* frame, const std::vector<double>& want, const char* what)
{
  for (int i = 0; i < kWaveFrameLength; ++i) ASSERT_NEAR(frame[i], want[i], 1e-12) << what << " entry " << i;
}

TEST(MorphBaker, TableSetRunsFromTheDrawnTableToTheDefault)
{
  MorphBaker baker;
  Host host;
  host.modes[2] = MorphBaker::kModeTable;
  host.tables[2].anchor1X = 0.1f; // a drawn table unlike the default
  host.tables[2].section[0][0] = 0.03f, host.tables[2].section[0][2] = 0.07f;
  baker.MarkOscMorphDirty(2);
  host.PumpUntilIdle(baker);

  const double* set = host.frames[2].load();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set, baker.Published(2));
  std::vector<double> first(kWaveFrameLength), last(kWaveFrameLength);
  RasterizeTableHandlesToLUT(host.tables[2], first.data());
  RasterizeTableHandlesToLUT(TableHandles{}, last.data());
  ExpectFrameEquals(Frame(set, 0), first, "frame 0");
  ExpectFrameEquals(Frame(set, 1023), last, "frame 1023");
  // Half way the frame lies between the two ends at the first peak.
  EXPECT_GT(Frame(set, 512)[1 + 256], std::min(first[1 + 256], last[1 + 256]) - 1e-9);
}

TEST(MorphBaker, MorphSetRunsFromTheFirstOutlineToTheLast)
{
  MorphBaker baker;
  Host host;
  host.modes[0] = MorphBaker::kModeMorph;
  const float square[10] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 1};
  std::copy(square, square + 10, host.morph[1][0].x);
  host.morph[1][0].rounding = 2.0f;
  baker.MarkOscMorphDirty(0);
  host.PumpUntilIdle(baker);

  const double* set = host.frames[0].load();
  ASSERT_NE(set, nullptr);
  for (int end = 0; end < 2; ++end)
  {
    const MorphPoints& m = host.morph[end][0];
    std::vector<double> want(kWaveFrameLength), scratch(kWaveFrameSamples);
    RenderMorphWave(m.x, m.rounding, want.data() + 1, scratch.data(), kWaveFrameSamples);
    want[0] = want[kWaveFrameSamples];
    want[kWaveFrameSamples + 1] = want[1];
    want[kWaveFrameSamples + 2] = want[2];
    ExpectFrameEquals(Frame(set, end * 1023), want, end ? "last" : "first");
  }
}

TEST(MorphBaker, PumpBakesInOscillatorOrderAndRecyclesReplacedSets)
{
  MorphBaker baker;
  Host host;
  host.modes[1] = MorphBaker::kModeTable;
  host.modes[4] = MorphBaker::kModeMorph;
  host.modes[3] = 3; // Space: never baked
  for (int osc : {4, 3, 1}) baker.MarkOscMorphDirty(osc);

  host.Pump(baker);
  EXPECT_EQ(baker.BakingOsc(), 1);
  EXPECT_TRUE(baker.IsDirty(4));
  EXPECT_TRUE(baker.IsDirty(3)); // not reached yet: a lower oscillator was chosen first
  EXPECT_EQ(baker.FreeBufferCount(), MorphBaker::kPoolSize - 1);

  // Edits during a bake only mark the oscillator; the pump waits for the worker.
  baker.MarkOscMorphDirty(1);
  while (!host.frames[1].load())
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    host.Pump(baker);
  }
  // The pump that collected oscillator 1 started it again at once, before the higher ones.
  EXPECT_NE(host.frames[1].load(), nullptr);
  EXPECT_EQ(baker.BakingOsc(), 1);
  const double* firstSet = host.frames[1].load();

  host.PumpUntilIdle(baker);
  EXPECT_NE(host.frames[1].load(), firstSet);
  EXPECT_NE(host.frames[4].load(), nullptr);
  EXPECT_EQ(host.frames[3].load(), nullptr);
  EXPECT_FALSE(baker.IsDirty(3));

  // The replaced set is held back for kHoldBackTicks pumps, then free again.
  EXPECT_EQ(baker.RetiredBufferCount(), 1);
  int pumps = 0;
  while (baker.RetiredBufferCount() > 0 && pumps < 10)
  {
    host.Pump(baker);
    ++pumps;
  }
  EXPECT_GE(pumps, MorphBaker::kHoldBackTicks - 1);
  EXPECT_EQ(baker.FreeBufferCount(), MorphBaker::kPoolSize - 2);
}

// A block that runs longer than the hold-back ticks (a device period of 8192 frames, a slow render at 16x) keeps
// the set it took: the main thread edits and bakes on meanwhile, but no bake writes into that set before the block
// ends, and the sets it replaced come back to the pool once the sound after it has played their hold-back. With
// short blocks between the ticks, the ticks and the sound played decide.
TEST(MorphBaker, ASetIsNotRewrittenWhileABlockThatTookItRuns)
{
  for (const bool blockRuns : {true, false})
  {
    SCOPED_TRACE(blockRuns ? "a block runs through the edits" : "short blocks run between the ticks");
    MorphBaker baker;
    AudioBlockEpoch blocks;
    Host host;
    BakeFirstSetWatched(baker, blocks, host);

    // Sound played between two ticks, as a device plays it: 20 ms in short blocks.
    const auto play = [&]
    {
      for (int block = 0; block < 15; ++block)
      {
        blocks.BeginBlock(64.0 / 48000.0);
        blocks.EndBlock();
      }
    };
    if (blockRuns) blocks.BeginBlock(0.2);
    const double* taken = host.frames[0].load(std::memory_order_acquire);
    ASSERT_NE(taken, nullptr);
    const std::vector<double> before(taken, taken + MorphBaker::kBufferDoubles);
    // Each edit is followed by more pumps than the hold-back lasts; while the block runs, as many edits as the pool
    // has buffers, so that the last one finds none free and waits.
    const int edits = blockRuns ? MorphBaker::kPoolSize : 2;
    for (int edit = 0; edit < edits; ++edit)
    {
      host.tables[0].anchor1Y = 0.9f - 0.1f * static_cast<float>(edit);
      baker.MarkOscMorphDirty(0);
      for (int tick = 0; tick <= 2 * MorphBaker::kHoldBackTicks; ++tick)
      {
        if (!blockRuns) play();
        host.PumpUntilIdle(baker);
      }
    }
    if (blockRuns)
    {
      EXPECT_TRUE(std::equal(before.begin(), before.end(), taken)) << "a bake wrote into the set the block reads";
      blocks.EndBlock();
      for (int tick = 0; tick <= 2 * MorphBaker::kHoldBackTicks; ++tick)
      {
        play();
        host.PumpUntilIdle(baker);
      }
    }
    // Every replaced set is back in the pool, and the last edit is what plays.
    EXPECT_EQ(baker.RetiredBufferCount(), 0);
    EXPECT_FALSE(baker.IsDirty(0));
    std::vector<double> want(kWaveFrameLength);
    RasterizeTableHandlesToLUT(host.tables[0], want.data());
    ExpectFrameEquals(Frame(host.frames[0].load(), 0), want, "frame 0 after the edits");
  }
}

// A voice that took a set hands over from it to its replacement over the first milliseconds of sound after the
// replacement, reading it still: the set stays out of the pool, whatever the ticks, until that much sound has
// played after the blocks that ran when it was replaced, and until then no bake writes into it.
TEST(MorphBaker, AReplacedSetWaitsForTheSoundOfTheHandOver)
{
  MorphBaker baker;
  AudioBlockEpoch blocks;
  Host host;
  BakeFirstSetWatched(baker, blocks, host);
  const double* first = host.frames[0].load();
  ASSERT_NE(first, nullptr);

  constexpr double kBlockSeconds = 0.002;
  blocks.BeginBlock(kBlockSeconds); // runs when the set is replaced: its sound counts before the hold-back's
  host.tables[0].anchor1Y = 0.5f;
  baker.MarkOscMorphDirty(0);
  host.PumpUntilIdle(baker);
  ASSERT_NE(host.frames[0].load(), first);
  blocks.EndBlock();
  const int holdBlocks = static_cast<int>(std::ceil(MorphBaker::kHoldBackAudioSeconds / kBlockSeconds));
  for (int block = 1; block < holdBlocks; ++block)
  {
    blocks.BeginBlock(kBlockSeconds);
    blocks.EndBlock();
    for (int tick = 0; tick <= MorphBaker::kHoldBackTicks; ++tick) host.Pump(baker);
    ASSERT_EQ(baker.RetiredBufferCount(), 1) << "free after " << block * kBlockSeconds << " s of sound";
  }
  blocks.BeginBlock(kBlockSeconds);
  blocks.EndBlock();
  host.Pump(baker);
  EXPECT_EQ(baker.RetiredBufferCount(), 0);
}

// Counting allocator that fails on chosen calls.
std::atomic<int> gAllocCalls{0}, gFrees{0}, gFailMask{0};
double* CountingAllocate()
{
  const int call = gAllocCalls++;
  if (gFailMask & (1 << call)) return nullptr;
  return static_cast<double*>(std::malloc(sizeof(double) * 16)); // never written: no bake runs in these tests
}
void CountingFree(double* p)
{
  ++gFrees;
  std::free(p);
}
bool LaunchNever(std::thread&, std::function<void()>)
{
  return false;
}

TEST(MorphBaker, FailedAllocationsLeaveAConsistentPool)
{
  struct Case
  {
    int failMask;
    int expectedFree;
  };
  const Case cases[] = {{0b0000001, 6}, {0b1010101, 3}, {0b1111111, 0}};
  for (const Case& c : cases)
  {
    gAllocCalls = 0, gFrees = 0, gFailMask = c.failMask;
    {
      MorphBaker baker({&CountingAllocate, &CountingFree, &LaunchNever});
      baker.EnsureMorphPool();
      baker.EnsureMorphPool();
      EXPECT_EQ(gAllocCalls, MorphBaker::kPoolSize) << "the pool is allocated once";
      EXPECT_EQ(baker.FreeBufferCount(), c.expectedFree);

      // With no free buffer a bake waits with its flag set.
      if (c.expectedFree == 0)
      {
        Host host;
        host.modes[0] = MorphBaker::kModeTable;
        baker.MarkOscMorphDirty(0);
        host.Pump(baker);
        EXPECT_TRUE(baker.IsDirty(0));
        EXPECT_EQ(baker.BakingOsc(), -1);
        EXPECT_EQ(gAllocCalls, MorphBaker::kPoolSize);
      }
    }
    EXPECT_EQ(gFrees, c.expectedFree) << "every buffer that arrived is freed, once";
  }
}

int gLaunchFailuresLeft = 0;
bool LaunchFlaky(std::thread& out, std::function<void()> body)
{
  if (gLaunchFailuresLeft > 0)
  {
    --gLaunchFailuresLeft;
    return false;
  }
  out = std::thread(std::move(body));
  return true;
}

TEST(MorphBaker, WorkerThatCannotStartIsRetriedAndCounted)
{
  MorphBaker::System system = MorphBaker::DefaultSystem();
  system.launch = &LaunchFlaky;
  gLaunchFailuresLeft = 2;
  MorphBaker baker(system);
  Host host;
  host.modes[5] = MorphBaker::kModeTable;
  baker.MarkOscMorphDirty(5);

  host.Pump(baker);
  EXPECT_EQ(baker.WorkerStartFailures(), 1);
  EXPECT_EQ(baker.BakingOsc(), -1);
  EXPECT_TRUE(baker.IsDirty(5));
  EXPECT_EQ(baker.FreeBufferCount(), MorphBaker::kPoolSize); // the buffer went back

  host.Pump(baker);
  EXPECT_EQ(baker.WorkerStartFailures(), 2);
  host.PumpUntilIdle(baker);
  EXPECT_NE(host.frames[5].load(), nullptr);
  EXPECT_FALSE(baker.IsDirty(5));
}

// A pool whose buffers start as NaN, and that counts the frames baked into the buffers it frees.
double* NanAllocate()
{
  void* p = nullptr;
  if (posix_memalign(&p, 32, MorphBaker::kBufferDoubles * sizeof(double)) != 0) return nullptr;
  std::fill_n(static_cast<double*>(p), MorphBaker::kBufferDoubles, std::nan(""));
  return static_cast<double*>(p);
}
int gFramesBaked = 0;
void CountBakedAndFree(double* buffer)
{
  for (int f = 0; f < MorphBaker::kFrames; ++f) gFramesBaked += !std::isnan(Frame(buffer, f)[0]);
  std::free(buffer);
}
// A worker that begins a moment after it is started, once its baker is being destroyed.
bool LaunchLate(std::thread& out, std::function<void()> body)
{
  out = std::thread(
      [body = std::move(body)]
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        body();
      });
  return true;
}

// A baker destroyed while it bakes (a host freeing the instance, the program quitting) stops the bake instead of
// finishing a set no one will play: the caller waits for a frame, not for the seconds a whole set takes.
TEST(MorphBaker, ABakerDestroyedWhileItBakesStopsTheBake)
{
  for (const int mode : {MorphBaker::kModeTable, MorphBaker::kModeMorph})
  {
    gFramesBaked = 0;
    {
      MorphBaker baker({&NanAllocate, &CountBakedAndFree, &LaunchLate});
      Host host;
      host.modes[2] = mode;
      baker.MarkOscMorphDirty(2);
      host.Pump(baker);
      ASSERT_EQ(baker.BakingOsc(), 2);
    }
    EXPECT_LT(gFramesBaked, MorphBaker::kFrames) << "mode " << mode << ": the whole set was baked";
  }
}

// A reader standing in for the voices: each block captures the pointer once (acquire) and reads through the set;
// after each block it counts the block (release), which the main thread's tick observes as the real idle timer
// observes the audio thread's queues. The main thread pumps like the 20 ms tick and keeps re-editing.
TEST(MorphBaker, PublishesWhileARendererReads)
{
  MorphBaker baker;
  Host host;
  host.modes[0] = MorphBaker::kModeTable;
  host.modes[1] = MorphBaker::kModeMorph;
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::atomic<long> badSamples{0};

  std::thread reader(
      [&]
      {
        while (!stop.load(std::memory_order_relaxed))
        {
          for (int osc = 0; osc < 2; ++osc)
          {
            const double* set = host.frames[osc].load(std::memory_order_acquire);
            if (!set) continue;
            for (int f = 0; f < MorphBaker::kFrames; f += 61)
            {
              const double* frame = Frame(set, f);
              for (int i = 0; i < kWaveFrameLength; i += 97)
                if (!(frame[i] >= -1.0 && frame[i] <= 1.0)) ++badSamples;
              if (frame[0] != frame[kWaveFrameSamples] || frame[kWaveFrameSamples + 1] != frame[1]) ++badSamples;
            }
          }
          blocks.fetch_add(1, std::memory_order_release);
          std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
      });

  int published = 0;
  const double* last[2] = {nullptr, nullptr};
  for (int tick = 0; tick < 2000 && published < 6; ++tick)
  {
    const long seen = blocks.load(std::memory_order_acquire);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (blocks.load(std::memory_order_acquire) < seen + 2) std::this_thread::yield();
    if (baker.BakingOsc() < 0)
    {
      host.tables[0].anchor1Y = 0.5f + 0.1f * (tick % 5);
      host.morph[1][1].rounding = 0.5f * (tick % 4);
      baker.MarkOscMorphDirty(tick % 2);
    }
    host.Pump(baker);
    for (int osc = 0; osc < 2; ++osc)
      if (host.frames[osc].load() != last[osc]) last[osc] = host.frames[osc].load(), ++published;
  }
  stop = true;
  reader.join();
  EXPECT_GE(published, 6);
  EXPECT_EQ(badSamples.load(), 0);
}

} // namespace
