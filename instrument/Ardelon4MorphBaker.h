// The morph baker: frame sets for Table and Morph oscillators, baked on a worker thread from a pool of buffers.
//
// An oscillator in Table mode plays a set of 1024 frames running from its drawn table to the default sine-like
// table; in Morph mode the set runs from its first outline to its last. A set takes far longer than an audio
// block to compute, so the instrument's 20 ms idle tick pumps this baker: it collects a finished bake and
// publishes the set to the oscillator's frame-set pointer in the engine's snapshot, returns replaced sets to the
// pool once their hold-back has passed, and starts the next bake for the lowest dirty oscillator.
//
// Threads. Everything here runs on the main thread except the worker body, of which at most one runs at a time;
// the worker reads only the baker's private copies of the handles, taken when the bake starts, and writes only
// its own buffer and the done flag (release store, acquire load in the pump). It shares the set's frames out over
// up to three helper threads of its own and joins them before it sets the flag. The audio thread reads the
// published pointer with no lock; the pump stores it (release) only after joining the worker, so a block sees
// either the old set or the complete new one. A replaced set stays untouched for kHoldBackTicks pumps (at least
// one full idle tick) and, when the baker watches the audio blocks (WatchBlocks), until every block that might
// have taken it has ended and kHoldBackAudioSeconds of sound have played since: a block can outlast the ticks (a
// long device period, a slow render at 16x), and a voice reading the set hands over to the new one over the
// first milliseconds of sound after the replacement.
//
// Buffers. Seven buffers of 1024 x 4099 doubles, aligned to 32 bytes, allocated together on the first bake and
// only once: one per oscillator plus the one being baked. A buffer whose allocation fails stays null and the pool
// works with the rest; bakes wait, dirty flags set, while no buffer is free. A worker that cannot be started
// returns its buffer, leaves the oscillator dirty for the next pump to retry and is counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

#include "instrument/AudioBlockEpoch.h"
#include "instrument/sound/Ardelon4CurveHandles.h"
#include "instrument/Ardelon4TableBuilders.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

class MorphBaker
{
public:
  static constexpr int kNumOscs = 6;
  static constexpr int kPoolSize = kNumOscs + 1;
  static constexpr int kFrames = 1024;
  static constexpr std::size_t kBufferDoubles = static_cast<std::size_t>(kFrames) * kWaveFrameLength;
  static constexpr int kHoldBackTicks = 2;
  // Audio time a voice may go on reading a replaced set after the blocks that took it, while it hands over to the
  // new one: more than the voices' 10 ms switch.
  static constexpr double kHoldBackAudioSeconds = 0.02;
  static constexpr int kModeTable = kWaveModeTable;
  static constexpr int kModeMorph = kWaveModeMorph;

  // How the baker gets memory and threads; replaceable so that failures can be exercised.
  struct System
  {
    double* (*allocate)();                                   // one buffer of kBufferDoubles, or null
    void (*release)(double*);                                // frees what allocate returned
    bool (*launch)(std::thread& out, std::function<void()>); // starts a thread into out; false when it cannot
  };
  static System DefaultSystem();

  explicit MorphBaker(System system = DefaultSystem());
  ~MorphBaker(); // stops a running bake at its next frame, waits for the worker, then frees the buffers
  MorphBaker(const MorphBaker&) = delete;
  MorphBaker& operator=(const MorphBaker&) = delete;

  // Allocates the pool on the first call; later calls do nothing, whatever the first one managed.
  void EnsureMorphPool();
  // The audio thread's block count that a replaced set waits for before it is reused; null watches no blocks.
  void WatchBlocks(const AudioBlockEpoch* blocks) { mBlocks = blocks; }
  // The oscillator's set must be baked again from its current handles (osc 0..5; others are ignored).
  void MarkOscMorphDirty(int osc);

  // One idle tick: collect and publish, retire, choose and start. waveMode holds each oscillator's WaveMode
  // (0..3), tables and morph the instrument's handles (morph[0] first outlines, morph[1] last), waveFrames the
  // snapshot's six frame-set pointers.
  void PumpMorphBaker(const int (&waveMode)[kNumOscs], const TableHandles (&tables)[kNumOscs],
                      const MorphPoints (&morph)[2][kNumOscs], std::atomic<const double*> (&waveFrames)[kNumOscs]);
  // The same with the first and the last frames in two lists, as a sound record holds them.
  void PumpMorphBaker(const int (&waveMode)[kNumOscs], const TableHandles (&tables)[kNumOscs],
                      const MorphPoints (&first)[kNumOscs], const MorphPoints (&last)[kNumOscs],
                      std::atomic<const double*> (&waveFrames)[kNumOscs]);

  // Fill one buffer of kBufferDoubles; worker thread (any thread). Each shares the frames out over helper threads
  // and returns when all are written. A set stop flag ends the fill before each thread's next frame, leaving the
  // rest of the buffer as it was: an instance freed mid-bake (a host closing a session) waits for a frame, not for
  // the time a whole set takes.
  static void BuildMorphFramesTable(double* frames, const TableHandles& user, const std::atomic<bool>* stop = nullptr);
  static void BuildMorphFramesMorph(double* frames, const MorphPoints& first, const MorphPoints& last,
                                    const std::atomic<bool>* stop = nullptr);

  // Observers, main thread.
  bool IsDirty(int osc) const { return osc >= 0 && osc < kNumOscs && mMorphDirty[osc]; }
  int BakingOsc() const { return mBakeOsc; }
  const double* Published(int osc) const { return osc >= 0 && osc < kNumOscs ? mMorphPublished[osc] : nullptr; }
  int FreeBufferCount() const { return mFreeCount; }
  int RetiredBufferCount() const { return mRetireCount; }
  int WorkerStartFailures() const { return mWorkerStartFailures; }

private:
  struct Retired
  {
    double* buffer;
    int count;         // negative while held back; the buffer is free again at the pump that finds it 0
    uint64_t mark;     // the audio block count when it was replaced
    uint64_t audioDue; // the audio time (microseconds) it is held until
  };

  void Collect(std::atomic<const double*> (&waveFrames)[kNumOscs]);
  void Retire();
  void StartBake(int osc, int mode, const TableHandles& table, const MorphPoints& first, const MorphPoints& last);

  System mSystem;
  const AudioBlockEpoch* mBlocks = nullptr;
  bool mPoolAllocated = false;
  double* mMorphBuffers[kPoolSize] = {};
  double* mMorphFreeList[kPoolSize] = {};
  int mFreeCount = 0;
  Retired mMorphRetireList[kPoolSize] = {};
  int mRetireCount = 0;
  bool mMorphDirty[kNumOscs] = {};
  double* mMorphPublished[kNumOscs] = {};
  TableHandles mBakeTableHandles[kNumOscs];
  MorphPoints mBakeMorphPoints[2][kNumOscs];
  std::thread mBakeThread;
  std::atomic<bool> mBakeDone{false};
  std::atomic<bool> mStopBake{false}; // set once, by the destructor
  int mBakeOsc = -1;
  int mBakeMode = 0;
  double* mBakeBuffer = nullptr;
  int mWorkerStartFailures = 0;
};
