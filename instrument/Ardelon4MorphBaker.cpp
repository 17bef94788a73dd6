// The morph baker: buffer pool, idle-tick pump and the frame-set renderers.
#include "instrument/Ardelon4MorphBaker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "instrument/Ardelon4MorphWave.h"

namespace
{
double* AllocateAligned()
{
  void* p = nullptr;
  if (posix_memalign(&p, 32, MorphBaker::kBufferDoubles * sizeof(double)) != 0) return nullptr;
  return static_cast<double*>(p);
}

void FreeAligned(double* p)
{
  std::free(p);
}

bool LaunchThread(std::thread& out, std::function<void()> body)
{
  try
  {
    out = std::thread(std::move(body));
    return true;
  }
  catch (const std::system_error&)
  {
    return false;
  }
}

constexpr int kTableFloats = sizeof(TableHandles) / sizeof(float);

// A set's frames are independent of each other, so they are shared out in chunks over a few threads, the calling
// one among them: half the machine's cores, 1 to kMaxBakeThreads, so that the audio and render threads keep theirs.
constexpr int kMaxBakeThreads = 4;
constexpr int kFrameChunk = 32;

int BakeThreads()
{
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores / 2, 1, kMaxBakeThreads);
}

// Calls fill(first, end) for chunks of frames covering 0..kFrames, each once; a helper thread that cannot start
// leaves its chunks to the others. Returns when every chunk is filled.
template <class Fill> void FillFrameChunks(const Fill& fill)
{
  std::atomic<int> next{0};
  const auto run = [&]
  {
    for (int first = next.fetch_add(kFrameChunk); first < MorphBaker::kFrames; first = next.fetch_add(kFrameChunk))
      fill(first, std::min(first + kFrameChunk, MorphBaker::kFrames));
  };
  std::thread helpers[kMaxBakeThreads - 1];
  int started = 0;
  for (; started < BakeThreads() - 1; ++started)
  {
    try
    {
      helpers[started] = std::thread(run);
    }
    catch (const std::system_error&)
    {
      break;
    }
  }
  run();
  for (int i = 0; i < started; ++i) helpers[i].join();
}

double* FrameAt(double* frames, int f)
{
  return frames + static_cast<std::size_t>(f) * kWaveFrameLength;
}
} // namespace

MorphBaker::System MorphBaker::DefaultSystem()
{
  return {&AllocateAligned, &FreeAligned, &LaunchThread};
}

MorphBaker::MorphBaker(System system) : mSystem(system) {}

MorphBaker::~MorphBaker()
{
  mStopBake.store(true, std::memory_order_relaxed);
  if (mBakeThread.joinable()) mBakeThread.join();
  for (double*& buffer : mMorphBuffers)
  {
    if (buffer) mSystem.release(buffer);
    buffer = nullptr;
  }
}

void MorphBaker::EnsureMorphPool()
{
  // One attempt only: a partial failure must neither leak the buffers that did arrive nor allocate again.
  if (mPoolAllocated) return;
  mPoolAllocated = true;
  for (double*& buffer : mMorphBuffers)
  {
    buffer = mSystem.allocate();
    if (buffer) mMorphFreeList[mFreeCount++] = buffer;
  }
}

void MorphBaker::MarkOscMorphDirty(int osc)
{
  if (osc >= 0 && osc < kNumOscs) mMorphDirty[osc] = true;
}

void MorphBaker::PumpMorphBaker(const int (&waveMode)[kNumOscs], const TableHandles (&tables)[kNumOscs],
                                const MorphPoints (&morph)[2][kNumOscs],
                                std::atomic<const double*> (&waveFrames)[kNumOscs])
{
  PumpMorphBaker(waveMode, tables, morph[0], morph[1], waveFrames);
}

void MorphBaker::PumpMorphBaker(const int (&waveMode)[kNumOscs], const TableHandles (&tables)[kNumOscs],
                                const MorphPoints (&first)[kNumOscs], const MorphPoints (&last)[kNumOscs],
                                std::atomic<const double*> (&waveFrames)[kNumOscs])
{
  if (mBakeThread.joinable())
  {
    if (!mBakeDone.load(std::memory_order_acquire)) return;
    Collect(waveFrames);
  }
  Retire();

  int osc = -1;
  for (int n = 0; n < kNumOscs && osc < 0; ++n)
  {
    if (!mMorphDirty[n]) continue;
    if (waveMode[n] == kModeTable || waveMode[n] == kModeMorph)
      osc = n;
    else
      mMorphDirty[n] = false; // only Table and Morph oscillators play a set
  }
  if (osc < 0) return;

  EnsureMorphPool();
  if (mFreeCount == 0) return;
  StartBake(osc, waveMode[osc], tables[osc], first[osc], last[osc]);
}

void MorphBaker::Collect(std::atomic<const double*> (&waveFrames)[kNumOscs])
{
  mBakeThread.join();
  // The pool's own record of the set being replaced, so that only pool buffers ever return to the free list.
  double* old = mMorphPublished[mBakeOsc];
  waveFrames[mBakeOsc].store(mBakeBuffer, std::memory_order_release);
  mMorphPublished[mBakeOsc] = mBakeBuffer;
  if (old)
  {
    const uint64_t mark = mBlocks ? mBlocks->Mark() : 0;
    const uint64_t due = mBlocks ? mBlocks->AudioMark() + static_cast<uint64_t>(kHoldBackAudioSeconds * 1e6) : 0;
    mMorphRetireList[mRetireCount++] = {old, -kHoldBackTicks, mark, due};
  }
  mBakeOsc = -1;
  mBakeBuffer = nullptr;
}

void MorphBaker::Retire()
{
  int kept = 0;
  for (int i = 0; i < mRetireCount; ++i)
  {
    Retired entry = mMorphRetireList[i];
    const bool held =
        entry.count < 0 || (mBlocks && (!mBlocks->HasPassed(entry.mark) || mBlocks->AudioPlayed() < entry.audioDue));
    if (entry.count < 0) ++entry.count;
    if (held)
      mMorphRetireList[kept++] = entry;
    else
      mMorphFreeList[mFreeCount++] = entry.buffer;
  }
  mRetireCount = kept;
}

void MorphBaker::StartBake(int osc, int mode, const TableHandles& table, const MorphPoints& first,
                           const MorphPoints& last)
{
  double* buffer = mMorphFreeList[--mFreeCount];
  mMorphDirty[osc] = false;
  mBakeOsc = osc;
  mBakeBuffer = buffer;
  mBakeMode = mode;
  mBakeTableHandles[osc] = table;
  mBakeMorphPoints[0][osc] = first;
  mBakeMorphPoints[1][osc] = last;
  mBakeDone.store(false, std::memory_order_relaxed);

  const bool morphMode = mode == kModeMorph;
  auto body = [this, osc, buffer, morphMode]
  {
    if (morphMode)
      BuildMorphFramesMorph(buffer, mBakeMorphPoints[0][osc], mBakeMorphPoints[1][osc], &mStopBake);
    else
      BuildMorphFramesTable(buffer, mBakeTableHandles[osc], &mStopBake);
    mBakeDone.store(true, std::memory_order_release);
  };
  if (mSystem.launch(mBakeThread, std::move(body))) return;

  // No worker will ever finish this bake: undo it so that the next pump tries again.
  mMorphFreeList[mFreeCount++] = buffer;
  mMorphDirty[osc] = true;
  mBakeOsc = -1;
  mBakeBuffer = nullptr;
  if (mWorkerStartFailures++ == 0) std::fprintf(stderr, "Ardelon4: the morph baker's worker could not start\n");
}

namespace
{
bool Stopped(const std::atomic<bool>* stop)
{
  return stop && stop->load(std::memory_order_relaxed);
}
} // namespace

void MorphBaker::BuildMorphFramesTable(double* frames, const TableHandles& user, const std::atomic<bool>* stop)
{
  if (!frames) return;
  const TableHandles start = FiniteHandles(user), target{};
  float from[kTableFloats];
  float to[kTableFloats];
  std::memcpy(from, &start, sizeof(TableHandles));
  std::memcpy(to, &target, sizeof(TableHandles));
  FillFrameChunks(
      [&](int first, int end)
      {
        float previous[kTableFloats];
        for (int f = first; f < end && !Stopped(stop); ++f)
        {
          const float e = static_cast<float>(f) / static_cast<float>(kFrames - 1);
          float mixed[kTableFloats];
          for (int i = 0; i < kTableFloats; ++i) mixed[i] = (1.0f - e) * from[i] + e * to[i];
          // Ends that are alike, or nearly, mix to the same handles for runs of frames: the frame is the same too.
          if (f > first && std::memcmp(mixed, previous, sizeof(mixed)) == 0)
          {
            std::memcpy(FrameAt(frames, f), FrameAt(frames, f - 1), kWaveFrameLength * sizeof(double));
            continue;
          }
          std::memcpy(previous, mixed, sizeof(mixed));
          TableHandles frame;
          std::memcpy(&frame, mixed, sizeof(TableHandles));
          RasterizeTableHandlesToLUT(frame, FrameAt(frames, f));
        }
      });
}

void MorphBaker::BuildMorphFramesMorph(double* frames, const MorphPoints& first, const MorphPoints& last,
                                       const std::atomic<bool>* stop)
{
  if (!frames) return;
  const MorphPoints a = FiniteHandles(first), b = FiniteHandles(last);
  FillFrameChunks(
      [&](int firstFrame, int end)
      {
        double scratch[kWaveFrameSamples];
        MorphPoints previous;
        for (int f = firstFrame; f < end && !Stopped(stop); ++f)
        {
          const float w = static_cast<float>(f) / static_cast<float>(kFrames - 1);
          MorphPoints mixed;
          for (int i = 0; i < MorphPoints::kCorners; ++i) mixed.x[i] = (1.0f - w) * a.x[i] + w * b.x[i];
          mixed.rounding = (1.0f - w) * a.rounding + w * b.rounding;
          double* frame = FrameAt(frames, f);
          if (f > firstFrame && std::memcmp(&mixed, &previous, sizeof(MorphPoints)) == 0)
          {
            std::memcpy(frame, FrameAt(frames, f - 1), kWaveFrameLength * sizeof(double));
            continue;
          }
          previous = mixed;
          RenderMorphWave(mixed.x, mixed.rounding, frame + 1, scratch, kWaveFrameSamples);
          frame[0] = frame[kWaveFrameSamples];
          frame[kWaveFrameSamples + 1] = frame[1];
          frame[kWaveFrameSamples + 2] = frame[2];
        }
      });
}
