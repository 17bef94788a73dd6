// Ardelon4MatrixState: the parameter and modulation snapshot the controller writes and the voices read.
#pragma once

#include <atomic>
#include <cstdint>

#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "instrument/dsp/SharedValue.h"

// The space-table record belongs to the space-table code; the snapshot only carries raw pointers to it.
namespace spacetables
{
struct SpaceTable;
}

// One plain record, owned by the engine, holding every value the engine and its voices need from the
// instrument's parameters and non-parameter settings, plus a few per-block values the engine publishes for
// its voices and the MIDI controller table.
//
// Writers: the controller's parameter dispatch converts display units into the units below (main thread);
// its MIDI entry fills mCC, mUserCC (while learning) and the mono-note fields, and its block entry the tempo
// and beat fields (audio thread); the editor writes routing, cell modes, strip values and cosine flags
// through the controller (main thread); the engine writes the publication fields and the curve tables at
// the start of every block (audio thread).
//
// Readers: the engine and every voice, on the audio thread, with no lock. Every field the controller writes
// from its thread is a SharedValue (relaxed atomic: each value arrives whole, never torn). An edit that changes
// several fields may reach a block half applied: the voices glide their own copies toward these values over
// 0.15 s after every change, which they detect through mParamChangeCount. Oscillator index i is 0..5. "Percent"
// fields hold the parameter divided by 100. Defaults are what a fresh snapshot holds before any parameter is
// dispatched.
//
// The cell modes (mAmpMode, mPhaseMode), strip mutes (mStripMute), strip scales (mStripModRange) and routings
// (mModRoute) change one at a time from the editor while voices play and are not glided: both sides reach them
// only through StoreShared and LoadShared, relaxed atomic accesses of the plain fields (plain, so that a test
// may set them up directly). The voices take their copy once per render call. The key-level gains (mKlsGain)
// and the fields below "Transport" that are not shared values belong to the audio thread: the controller hands
// it the gains as a whole table, which it copies in between blocks.
//
// Ownership: the record owns no memory. Block buffers belong to the engine, frame sets to the controller's
// morph pool, space tables to the space-table registry (which keeps a replaced table alive for 30 s).
template <class T> void StoreShared(T& field, T value)
{
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
template <class T> T LoadShared(const T& field)
{
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

struct Ardelon4MatrixState
{
  static constexpr int kNumOscs = 6;
  static constexpr int kNumModDestinations = 48;
  static constexpr int kNumSourceBuffers = 8;
  static constexpr int kCurveTableSize = 8196;
  static_assert(kNumOscs == 6, "the per-oscillator defaults below list six values");
  static_assert(kAmpOutputRow == 6 && kMasterColumn == 6, "the output row and master column close the matrices");
  static_assert(kAmpCellAM == 0 && kPhaseScaleOne == 1, "the cell-mode defaults below are written as numbers");

  // Modulation destinations: 6i + k for oscillator i (k below), then the globals.
  enum EModDest
  {
    kDestPhase = 0,
    kDestSine = 1,
    kDestCosine = 2,
    kDestCosPhase = 3,
    kDestAB = 4,
    kDestABC = 5,
    kDestAmDyn = 36,
    kDestFmDyn = 37,
    kDestSpeedDyn = 38,
    kDestTimeDyn = 39,
    kDestOscLevel = 40, // + i
    kDestMasterLevel = 46,
    kDestResoFeedback = 47
  };

  // One destination's routing: a mask of sources (bit 0 velocity .. bit 10) summed, then shaped by law 0..18.
  struct ModRoute
  {
    uint16_t mask = 1;
    uint8_t law = 0;
  };

  // The routing a new instrument starts with: velocity on every destination; the A/B and AB/C destinations
  // of oscillator i take law i + 1 (velocity times the oscillator's own envelope); the six oscillator levels
  // and the master level are used as set (no route). The resonator feedback keeps velocity.
  static ModRoute DefaultModRoute(int dest);

  // Oscillators.
  SharedValue<double> mRatio[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};     // frequency ratio to the note
  SharedValue<double> mPhaseDeg[kNumOscs] = {};                              // degrees -180..180
  SharedValue<double> mSineLevel[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}; // percent
  SharedValue<double> mSineDyn[kNumOscs] = {};                               // percent
  SharedValue<double> mCosineLevel[kNumOscs] = {}; // percent, negated while cosine-invert is on
  SharedValue<double> mCosPhase[kNumOscs] = {0.25, 0.25, 0.25,
                                             0.25, 0.25, 0.25};            // fraction of a cycle, (degrees + 90) / 360
  SharedValue<double> mCosineDyn[kNumOscs] = {};                           // percent, negated like mCosineLevel
  SharedValue<double> mCosPhaseDyn[kNumOscs] = {};                         // degrees
  SharedValue<double> mCosineMultiply[kNumOscs] = {};                      // 0.0 or 1.0
  SharedValue<double> mSustain[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}; // percent
  SharedValue<double> mDecayLo[kNumOscs] = {};                             // percent
  SharedValue<double> mPhaseDyn[kNumOscs] = {};                            // degrees
  SharedValue<bool> mIsLFO[kNumOscs] = {};                                 // runs as an LFO
  bool mStripMute[kNumOscs] = {}; // left out of the voice sum (still modulates)
  SharedValue<bool> mKeyMode[kNumOscs] = {true, true, true, true,
                                          true, true}; // LFO phase keyed to the note (true) or to the beat (false)
  SharedValue<bool> mOscOn[kNumOscs] = {true, true, true, true, true, true}; // sounds and runs its envelope
  SharedValue<int32_t> mWaveMode[kNumOscs] = {kWaveModeSine, kWaveModeSine, kWaveModeSine, kWaveModeSine,
                                              kWaveModeSine, kWaveModeSine};     // 0 Sine, 1 Table, 2 Morph, 3 Space
  SharedValue<double> mAB[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};            // percent 0..2
  SharedValue<double> mABC[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};           // percent 0..2
  SharedValue<double> mABDyn[kNumOscs] = {};                                     // percent
  SharedValue<double> mABCDyn[kNumOscs] = {};                                    // percent
  SharedValue<bool> mFixed[kNumOscs] = {};                                       // fixed frequency instead of a ratio
  SharedValue<double> mFixedHz[kNumOscs] = {10.0, 10.0, 10.0, 10.0, 10.0, 10.0}; // Hz
  double mKlsGain[kNumOscs][128];                                                // key-level-scaling gain per MIDI note
  SharedValue<double> mKbdRate[kNumOscs] = {};                                   // 0..7
  SharedValue<int32_t> mOscSyncMode = kOscSyncOn;                                // EOscSync
  SharedValue<double> mEgToPitch = 0.0;                                          // semitones
  SharedValue<int32_t> mPitchSource = 0; // 0 off, 1..7 envelope (7 = Speed envelope)
  SharedValue<int32_t> mSpaceXFade[kNumOscs] = {8192, 8192, 8192,
                                                8192, 8192, 8192}; // cross-fade length in periods x 256
  // Published by the controller with a release store, read by the voices with an acquire load; read only
  // while mWaveMode is kWaveModeSpace. A replaced table stays alive in the space-table registry's retired list.
  std::atomic<const spacetables::SpaceTable*> mSpaceTable[kNumOscs] = {};
  // 1024 frames of 4099 doubles from the controller's morph baker, read while mWaveMode reads frames. Published
  // with a release store after the set is complete, read with an acquire load; a replaced set is held back
  // from reuse for at least one idle tick.
  std::atomic<const double*> mWaveFrames[kNumOscs] = {};

  // Transport.
  double mBeatPos = 0.0;     // quarter notes at block start
  double mFreeBeatPos = 0.0; // quarter notes, free-running while the transport is stopped
  double mTempo = 120.0;     // beats per minute
  bool mTransportRunning = false;

  // Matrices. Amplitude row r / phase row r = destination oscillator, column c = source oscillator, column 6
  // the "M" input. Amplitude row 6 holds the output levels: [6][i] oscillator i, [6][6] master, each negated
  // while its flip is on. Only oscillator 1 and the master are audible until the parameters arrive.
  SharedValue<double> mAmpMatrix[7][7] = {{}, {}, {}, {}, {}, {}, {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0}};
  SharedValue<double> mPhaseMatrix[6][7] = {};
  uint8_t mAmpMode[7][7] = {}; // EAmpCellMode, all kAmpCellAM
  uint8_t mPhaseMode[6][7] = {{1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
                              {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
                              {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}; // EPhaseCellScale, all kPhaseScaleOne

  // Globals.
  SharedValue<double> mTuneA = 440.0;      // Hz
  SharedValue<double> mAmMaster = 1.0;     // percent 0..2
  SharedValue<double> mAmDyn = 0.0;        // percent
  SharedValue<double> mFmMaster = 1.0;     // percent 0..2
  SharedValue<double> mFmDyn = 0.0;        // percent
  SharedValue<double> mSpeedDyn = 0.0;     // dB -24..24
  SharedValue<double> mTime = 1.0;         // percent 0.25..4
  SharedValue<double> mTimeDyn = 0.0;      // percent
  SharedValue<double> mResoFbDyn = 0.0;    // percent
  SharedValue<double> mBendDown = 2.0;     // semitones
  SharedValue<double> mBendUp = 2.0;       // semitones
  SharedValue<double> mGlideSec = 0.0;     // seconds
  SharedValue<double> mSpeedCoef = 1.0;    // one-pole coefficient 0..1
  SharedValue<double> mSpeedSustain = 1.0; // percent
  SharedValue<double> mSpeedDecayLo = 0.0; // percent

  // Per-block publication by the engine (audio thread); each pointer is valid for the current block.
  const double* mSpeedEnvValues = nullptr;
  int32_t mSpeedEnvLen = 0;
  const double* mSumL = nullptr;
  const double* mSumR = nullptr;
  int32_t mSumLen = 0;
  const double* mDetector = nullptr;
  const double* mCompGain = nullptr;
  int32_t mCompLen = 0;
  const double* mResoLevel = nullptr;
  int32_t mResoLen = 0;
  const double* mSourceValues[kNumSourceBuffers] = {}; // pressure, CC1, CC2, CC4, CC11, three user CCs
  int32_t mSourceLen = 0;

  // Mono ("Speed") note state and the master chain.
  double mMonoVelocity = 0.0;
  bool mMonoVelocityValid = false;
  SharedValue<double> mCompTime = 1.0;   // percent
  SharedValue<double> mCompThresh = 0.1; // linear gain; 2.0 = off
  SharedValue<double> mMonoToAmp = 0.0;  // percent
  int32_t mMonoNote = 60;
  SharedValue<double> mSpeedMix = 1.0;   // percent
  SharedValue<double> mSpeedReso = 0.0;  // percent
  SharedValue<double> mSpeedPower = 1.0; // 0.25..4
  // The curve tables in use, 1 - x^p and 1 - x^(1/p) for p = mCurvePower, kCurveTableSize entries each; handed
  // over at block start (CurveShape.h, UseCurveTables). Null and -1 until the first hand-over.
  const double* mCurveA = nullptr;
  const double* mCurveB = nullptr;
  double mCurvePower = -1.0;
  SharedValue<double> mKeyFollow = 0.0;                          // dB per octave -6..6
  SharedValue<double> mPoleSpread = 0.0;                         // percent 0..1
  SharedValue<int32_t> mOscPoles[kNumOscs] = {1, 1, 1, 1, 1, 1}; // 0..4 (0 = no filter)
  SharedValue<bool> mBrake = false;
  SharedValue<bool> mMixFlip = false;
  SharedValue<int32_t> mSpeedType = kSpeedTypeSpeed; // 0 Speed, 1 Eco, 2 SVF, 3 Moo, 4 303, 5 Fav
  SharedValue<int32_t> mMasterPoles = 1;             // 0..4
  SharedValue<double> mFollowOwn = 0.0;              // percent
  SharedValue<double> mFollowSpeed = 0.0;            // percent
  SharedValue<double> mSrcMaster = 0.0;              // percent
  SharedValue<double> mSoftClip = 1.0;               // linear threshold

  // Tuning: semitone offsets of the 12 degrees from the root.
  double mTuning[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

  // Incremented by every parameter dispatch; readers only compare it for inequality.
  std::atomic<uint64_t> mParamChangeCount = 0;

  alignas(4) ModRoute mModRoute[kNumModDestinations]; // each one whole through StoreShared and LoadShared
  double mStripModRange[7] = {50.0, 50.0, 50.0, 50.0, 50.0, 50.0, 50.0}; // percent, destinations 40..46
  SharedValue<int32_t> mUserCC[3] = {-1, -1, -1};                        // controller numbers; -1 = unassigned
  double mCC[129] = {}; // controllers 0..127 scaled to 0..1; [128] = channel pressure

  // Every field has its default above; the constructor fills the two tables computed from a rule.
  Ardelon4MatrixState();
  Ardelon4MatrixState(const Ardelon4MatrixState&) = delete;
  Ardelon4MatrixState& operator=(const Ardelon4MatrixState&) = delete;
};
