// PostSumChain: the per-sample master stage after the voice sum, with its glides, filters and sidechain.
#pragma once

#include "KIT/KIT_HeapBuf.h"
#include "instrument/dsp/Ardelon4MatrixState.h"
#include "instrument/dsp/Resonator.h"
#include "instrument/dsp/SpeedFilterCore.h"

#include <atomic>
#include <cmath>
#include <cstdint>

// What happens to one block of summed voice output, sample by sample, at the rate the engine's block body
// runs (the oversampled rate inside the oversampler):
//
//   voice sum -> recorded for the modulation system -> x amp (mono envelope) x 0.5 + resonator
//     -> master "Speed" filter (type 0..5, 0..4 poles, optional power curve) with wet/dry mix
//     -> soft limiter above full scale -> master level (modulated by destination 46) -> soft clip
//   output peak -> detector and gain computer (read only by modulation laws 15 and 16, never applied)
//
// Nine values glide over 0.15 s whenever any parameter was dispatched since the last block (the snapshot's
// change counter moved); everything else is read from the snapshot at block start. The master filter's stepped
// choices (poles, type, Brake, Mix Flip) hand over instead: the choice left behind goes on filtering from its own
// copy of the filter memories while the new one, starting from the memories as they stood, fades in over
// kSwitchSeconds.
//
// The voice sum, detector, compressor-gain and resonator-level buffers are published to the snapshot at the
// start of the next block (PublishPrevious), so the voices read them one block late. The buffers are sized by
// Prepare (engine reset) and never grow while blocks run: a block longer than prepared is refused (silenced,
// counted), so pointers already published stay valid.
//
// Threads: Process, ResolveGlobalMod and PublishPrevious on the audio thread; Prepare and Reset from the
// engine's reset. The clip and compressor meters are the only shared writes (compare-exchange raise; the
// controller takes them by exchange on the main thread). No lock, no allocation in Process.
class PostSumChain
{
public:
  static constexpr int kMaxPoles = kSpeedMaxPoles;
  static constexpr int kBoxcarLength = kSpeedBoxcarLength;
  static constexpr double kSwitchSeconds = 0.01; // a master filter choice switched under sound hands over this long

  // The nine glided values, in this order.
  enum EGlide
  {
    kGlideSoftClip = 0, // linear threshold
    kGlideMaster,       // master level, signed
    kGlideSpeedCoef,    // master filter coefficient 0..1
    kGlideSpeedMix,
    kGlideSpeedReso,
    kGlideKeyFollow, // dB per octave
    kGlidePoleSpread,
    kGlideFollowOwn,
    kGlideFollowSpeed,
    kNumGlides
  };

  PostSumChain(Ardelon4MatrixState& state, Resonator& resonator) : mState(state), mResonator(resonator) {}
  PostSumChain(const PostSumChain&) = delete;
  PostSumChain& operator=(const PostSumChain&) = delete;

  // Sizes the five block buffers for blocks of up to maxFrames samples (they only grow). False when memory
  // ran out; the chain then keeps its former capacity.
  bool Prepare(int maxFrames);
  int GetCapacity() const { return mCapacity; }

  // deviceRate is the fallback rate of the compressor's time constants; glideLength the glide in samples
  // (0.15 s at the processing rate). Snaps the glides and ends any running glide.
  void SetRates(double deviceRate, int glideLength);
  // The rate the chain runs at (the oversampled rate), for the master followers' resonance and the length of a
  // switch's hand-over; 96 kHz until set.
  void SetProcessingRate(double rate)
  {
    mFollowResonance.SetRate(rate);
    mSwitchStep = rate > 0.0 ? 1.0 / (kSwitchSeconds * rate) : 1.0;
  }

  // The engine reset: glides snap, filter memories, boxcar sums, lengths and write positions, the voice-sum
  // record and the sidechain clear (the boxcar rings' contents stay).
  void Reset();

  // The glides snap to the targets as they stand now, the changes that set them counted as seen: no glide starts
  // from values that held at another rate.
  void SettleGlides();

  // Publishes the previous block's buffers into the snapshot (null when never allocated).
  void PublishPrevious();

  // Processes nFrames samples of nOutputs channels in place. speedEnv holds nFrames Speed-envelope values or
  // is null (0 is used); coef is the 10 ms one-pole coefficient at the current rate.
  void Process(double** outputs, int nOutputs, int nFrames, const double* speedEnv, double coef);

  // Modulation value of an engine-level destination (46 master level, 47 resonator feedback) at sample i.
  double ResolveGlobalMod(int dest, int sampleIndex, double speedEnvValue) const;

  // The values that carry from sample to sample when the chain is fed silence at rest: a block that ends with
  // the same mark it began with, at rest, left the chain as it found it. Filter memories need not be zero: a
  // decay that flush-to-zero has frozen at a tiny value is as much at rest as one that reached zero.
  struct RestMark
  {
    int64_t seenChanges;
    double detector;
    double compGain;
    double prevPeak;
    double filterPos[2][kMaxPoles];
    double filterVel[2][kMaxPoles];
    double boxcarSums[2][kMaxPoles];
    int32_t boxcarLengths[2][kMaxPoles];
    Resonator::Memories resonator;
    bool operator==(const RestMark&) const = default; // NaN never equals: a block with one is never a rest
  };
  RestMark GetRestMark() const;

  // At rest: no glide or filter hand-over running or about to start, each moving-average ring of the poles in use holds
  // one value in every slot when that type runs, and the resonator is quiet when the chain runs it. Fed silence at
  // rest, the chain depends on nothing but its rest mark and where it writes in rings that look alike from any
  // position.
  bool IsAtRest() const;

  // A block at rest without the per-sample loop, right after a rendered or skipped block of the same length that
  // began and ended with the same mark: the published buffers keep what that block wrote, and the write
  // positions move on by steps samples (what the loop would have run across every call of the block: the
  // frames times the oversampling factor).
  void RestBlock(int nOutputs, int nFrames, int steps);

  // Every sample of every block through the one loop that runs all stages in turn, as the samples of a glide,
  // the resonator or a master level modulated sample by sample always do; the steady passes the rest take give the same
  // bits. For tests, which compare the two.
  void SetReferenceLoop(bool on) { mReferenceLoop = on; }

  double GetCompGain() const { return mCompGain; }
  double GetGlided(int which) const { return mGlide[which]; }
  int GetRefusedBlocks() const { return mRefusedBlocks; }

  std::atomic<float> mClipMeter{0.f};                 // largest amount the soft clip removed
  std::atomic<float> mCompMeters[2] = {{0.f}, {0.f}}; // largest detector level, largest gain reduction

private:
  struct BlockSetup;
  struct BlockIo;
  struct Peaks;
  // Master-filter memories: channel 0 has its own, every further channel uses channel 1's. The pole kernels are
  // the oscillators' own; the state-variable type keeps its band memory in vel, its low in pos.
  struct FilterMemory
  {
    double pos[2][kMaxPoles] = {};
    double vel[2][kMaxPoles] = {};
    float boxcarLines[2][kMaxPoles][kBoxcarLength] = {};
    double boxcarSums[2][kMaxPoles] = {};
    int32_t boxcarLengths[2][kMaxPoles] = {};
    int32_t boxcarWrite[2] = {};
  };
  // The stepped choices of the master filter that hand over when switched.
  struct FilterChoice
  {
    int poles = 0;
    int type = 0;
    bool brake = false;
    bool flip = false;
    bool operator==(const FilterChoice&) const = default;
  };
  // At block start: a choice that differs from the last block's starts a hand-over from it.
  void TrackFilterSwitch(const BlockSetup& b);
  bool ResonatorRuns() const;
  void SnapGlides();
  void ReadTargets(double (&targets)[kNumGlides]) const;
  // Samples i0 .. i1 - 1, each through every stage in turn (the glides step, p follows the pole spread).
  void SampleLoop(const BlockSetup& b, const BlockIo& io, int i0, int i1, const double (&targets)[kNumGlides],
                  double coef, double (&p)[kMaxPoles], Peaks& peaks);
  // The same samples while no glide runs, with no resonator and a master level that holds: what holds for the
  // samples is taken once, and the buffers that do not follow the signal are written in passes of their own.
  void SteadyLoop(const BlockSetup& b, const BlockIo& io, int i0, int i1, const double (&p)[kMaxPoles], Peaks& peaks);
  // The master level v modulated at sample i, where the Speed envelope is e.
  double ModulatedMaster(const BlockSetup& b, double v, int i, double e) const;
  double MasterFilter(FilterMemory& m, int ch, double x, double G, const double (&p)[kMaxPoles],
                      const double (&coef)[kMaxPoles], const BlockSetup& b);
  double FilterFav(FilterMemory& m, int c, double xs, double G, const double (&p)[kMaxPoles], const BlockSetup& b);
  // A moving-average pole adds each sample at full precision but takes it away as stored, in single precision:
  // the rounding it keeps would hold its output a hair off zero for ever after the signal ends, and a second pole
  // would add up that offset's rounding without end. A ring that holds nothing but zeros sums to exactly zero,
  // so its running sum is set to zero.
  void SettleEmptyBoxcars(int poles, int nOutputs);

  Ardelon4MatrixState& mState;
  Resonator& mResonator;

  double mSampleRate = 44100.0;
  SpeedFollowResonance mFollowResonance;
  double mGlide[kNumGlides] = {1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  int64_t mSeenParamChangeCount = -1;
  int32_t mGlideCounter = 0;
  int32_t mGlideLength = 13230;

  FilterMemory mFilter;
  // A switched choice: what the last block ran (mFilterHeldSet false since the reset), what is being left behind on
  // its own memories, and the new choice's weight, 1 when no hand-over runs. Audio thread only.
  FilterChoice mFilterHeld;
  bool mFilterHeldSet = false;
  FilterChoice mFilterLeft;
  FilterMemory mFilterLeftMemory;
  double mFilterSwitch = 1.0;
  double mSwitchStep = 1.0 / (kSwitchSeconds * 96000.0); // per sample at the processing rate

  // The gains of the key follow and the envelope follow, which hold while their dB values do.
  struct DbGain
  {
    double db = 0.0;
    double gain = 1.0;
    double At(double x)
    {
      if (!(x == db))
      {
        db = x;
        gain = std::pow(10.0, x / 20.0);
      }
      return gain;
    }
  };
  DbGain mKeyGain;
  DbGain mFollowGain;
  // The compressor's detector and gain coefficients, worked out again only when the one-pole coefficient, the
  // compressor time or the fallback rate they come from differs, bit for bit, from what they were taken for.
  struct CompCoefs
  {
    uint64_t coef = ~uint64_t{0};
    uint64_t time = ~uint64_t{0};
    uint64_t rate = ~uint64_t{0};
    double a = 1.0;
    double b = 1.0;
  };
  CompCoefs mCompCoefs;

  double mDetector = 0.0;
  double mCompGain = 1.0;
  double mPrevPeak = 0.0;

  KIT_HeapBuf mSumBufL{4096};
  KIT_HeapBuf mSumBufR{4096};
  KIT_HeapBuf mDetectorBuf{4096};
  KIT_HeapBuf mCompGainBuf{4096};
  KIT_HeapBuf mResoLevelBuf{4096};
  int32_t mCapacity = 0;
  int32_t mSumLen = 0;
  int32_t mCompLen = 0;
  int32_t mResoLen = 0;
  int32_t mRefusedBlocks = 0;
  bool mReferenceLoop = false;
};
