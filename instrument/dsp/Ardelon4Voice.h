// Ardelon4Voice: one voice of the instrument, six oscillators with their envelopes, driven by the voice allocator.
#pragma once

// The engine (Ardelon4DSP<double, Ardelon4Voice>) creates its voices once, attaches each to its parameter
// snapshot, its controller-source smoothers and its active voice count, and hands them to the allocator, which
// triggers, releases and renders them on the audio thread.
//
// A note start (Trigger) draws per-note random values from the voice's own seed and a process-wide trigger
// sequence, so two voices started at once never share their random start phases; it then starts the six
// envelopes fresh, fades a still-sounding voice out for 3 ms first (retrigger), or, for a mono voice with a key
// held, only sets up a glide to the new pitch. Release moves every envelope to its release and stamps the voice
// with a process-wide release sequence, so the allocator steals released voices first, earliest first.
//
// Rendering (ProcessSamplesAccumulating) works per sample: pitch glide, parameter smoothing, the global
// modulation destinations, the envelopes, then oscillators 6 down to 1 (phase-matrix inputs, phase, three
// cosine-table readings blended with the frame set or space table, level stage, filter, amplitude-matrix row),
// then the voice sum into the output. Table pointers and the settings that hold for a render call (which
// oscillators run and what reads them, matrix rows in use, modulation routes that give one value for the whole
// call) are captured once per call, so the per-sample code does not decide them again. The voice reads the
// snapshot without a lock; its continuous values come from its own smoothed copies (SmoothedParams).
//
// The engine hands its busy voices over in groups of up to sixteen (ProcessGroup). Voices whose render calls are
// settled render in vector lanes, one voice per lane (VoiceLanes.h); the lanes' instruction set (SSE2, AVX2 or
// AVX-512, the best the processor has) is chosen at run time. The first voice of a run keeps the run's lane block
// from call to call (LaneKeep): while the same voices come in the same lanes and nothing a lane was filled from
// has changed, the next call renders on from the block as the last one left it, filling no lane; a note start,
// a voice joining or leaving the run, or a change to any lane fills the run's lanes afresh. A voice whose call is
// not settled (smoothing, a glide, a retrigger fade...) renders in a pair with its neighbour: two voices step
// through the same stages in lockstep, so the processor works on one voice while the other waits on its chain
// of dependent oscillators.
// Either way each voice's arithmetic is that of its own render, in the same order, and the voices add into the
// output in order, so the output is the same to the bit.
//
// Threads: construction on the main thread; everything else on the audio thread, with no lock and no allocation.
// The main thread also writes envelope increments and table pointers of the live voices (plain stores).

#include "IPlugin/Extras/Synth/MidiSynth.h"
#include "IPlugin/Extras/Synth/SynthVoice.h"
#include "instrument/dsp/Ardelon4MatrixState.h"
#include "instrument/dsp/LUTEnvelope.h"
#include "instrument/dsp/ModMatrices.h"
#include "instrument/dsp/VoiceFilter.h"
#include "instrument/dsp/VoiceLanes.h"
#include "instrument/dsp/VoiceSmoothing.h"
#include "instrument/dsp/VoiceTables.h"

#include <atomic>
#include <cstdint>
#include <memory>

class Ardelon4Voice : public iplugin::SynthVoice
{
public:
  static constexpr int kNumOscs = Ardelon4MatrixState::kNumOscs;
  static constexpr int kNumSources = Ardelon4MatrixState::kNumSourceBuffers;
  static constexpr uint32_t kInitialSeed = 0x61726465;    // "arde"
  static constexpr uint32_t kTriggerSeqStep = 0x9E3779B9; // also the trigger sequence's first value
  static constexpr int64_t kReleaseSeqStart = INT64_MIN;  // released voices sort below every trigger stamp
  static constexpr double kSpaceFadeInSeconds = 0.01; // a table arriving or a reading switched mid-note fades this long
  static constexpr double kOutputScale = 0.7071067811865475; // -3 dB per channel

  Ardelon4Voice();
  ~Ardelon4Voice() override;

  // Busy while any envelope runs, and always while the voice is beyond the active voice count.
  bool GetBusy() const override;
  // A voice past the active count stays busy, but renders only until its envelopes end.
  bool GetSounding() const override { return mState && AnyEnvelopeActive(); }
  // Whether the last render took the voice sample by sample, outside the lanes (as while it glides to a change),
  // or the next will: it glides to a change it has not yet seen, of values the lanes do not glide.
  bool GetRendersSlowly() const override;
  // Sounding, with an envelope that holds until the note is released: one not released on its way to its sustain
  // or in it (or fading to restart its attack). Nothing but a release or a reset ends such an envelope.
  bool GetSoundsUntilReleased() const override;
  // Whether the voice reads the voice sum the engine publishes one body late: through an "M" cell of a matrix or
  // the filter's source master, as its glided copies stand or as the sound's values will take them.
  bool ReadsVoiceSum() const;
  // The render calls that took the voice sample by sample since it was made: a test's proof that what it plays
  // renders in the lanes. Audio thread, or while no block runs.
  int64_t GetSlowCalls() const { return mSlowCalls; }
  // level: note velocity 0..1 (clamped). isRetrigger: the allocator stole the voice from a sounding note.
  void Trigger(double level, bool isRetrigger) override;
  void Release() override;
  // All sound off: every envelope fades to 0 in 20 ms; the voice is then free, as after its release.
  void Silence() override;
  // Adds the stereo output into outputs[0] and, with two outputs, outputs[1], at startIdx .. startIdx + nFrames - 1.
  // startIdx is the sample index in the engine block, where the snapshot's per-block buffers are read.
  void ProcessSamplesAccumulating(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx,
                                  int nFrames) override;
  // sampleRate is the oversampled rate the voice runs at; a rate that is not positive is ignored.
  void SetSampleRateAndBlockSize(double sampleRate, int blockSize) override;

  // Binding to the engine, before the voice is handed to the allocator: the snapshot, the voice's 0-based
  // creation index, the engine's active voice count and its eight controller-source smoothers (pressure, CC1,
  // CC2, CC4, CC11, user CC 1..3), which a note start snaps to the controllers. The engine's own address is
  // not needed.
  void Attach(const Ardelon4MatrixState* state, const void* engine, int index, const int32_t* activeVoiceCount)
  {
    (void)engine;
    mState = state;
    mVoiceIndex = index;
    mActiveVoiceCount = activeVoiceCount;
  }
  void AttachSourceSmoothers(double* smoothed) { mSourceSmoothed = smoothed; }
  // The engine's MIDI front end, whose MPE mode and zone master wheels decide how the bend input reads.
  void AttachFrontEnd(const iplugin::MidiSynth* frontEnd) { mFrontEnd = frontEnd; }
  // One voice plays legato: its envelopes then start from their current level.
  void SetMono(bool mono)
  {
    mMono = mono;
    for (LUTEnvelope<double>& e : mEnv) e.mLegato = mono;
  }
  void SetLastTriggerTime(int64_t stamp) { mLastTriggerTime = stamp; }
  LUTEnvelope<double>& GetEnvelope(int osc) { return mEnv[osc]; }

  // Renders count voices, kMaxGroup at a time side by side: in vector lanes where their calls are settled
  // (VoiceLanes.h), otherwise in pairs, sample by sample and oscillator by oscillator, so that the independent
  // voices fill the waits of one voice's oscillator chain. Every voice computes exactly what its own
  // ProcessSamplesAccumulating would, and the voices add into the output in the order given. voices are
  // Ardelon4Voices handed over as the allocator holds them; like the single render, a group reads no inputs.
  static constexpr int kMaxGroup = voicelanes::kLanes;
  // The group each render thread takes once more voices sound than a full group holds: half a full group costs
  // more per voice, but lets 32 voices spread over four threads, where a heavy sound at 16x needs them.
  static constexpr int kParallelGroup = kMaxGroup / 2;
  // At 8x and 16x, voices past this many already share the render threads, in up to four groups of at most this
  // many: a group that fills no more than a 256-bit register renders in one (LaneSetFor), at about half the cost of
  // a group of up to eight, so two of them on two threads end well before one group of eight on one.
  static constexpr int kSpreadAbove = 4;
  static void ProcessGroup(iplugin::SynthVoice* const* voices, int count, double** outputs, int nOutputs, int startIdx,
                           int nFrames);

  // The instruction set of the lane render for every group of the process, in place of the default (ResetLaneSet);
  // kNone renders without lanes. For tests and measurements, which compare the sets; not while voices play.
  static void SetLaneSet(voicelanes::LaneSet set);
  // Back to the default: each group renders with the set its size picks from the processor's best (LaneSetFor).
  static void ResetLaneSet();
  static voicelanes::LaneSet GetLaneSet();

  // Silences at once: envelopes idle, phases, outputs and glide cleared. Seeds and smoothing stay.
  void HardReset();
  void SnapSmoothToTarget(const Ardelon4MatrixState& state);
  // The modulation value of a destination (0..47) for this voice at sampleIndex, with envLevels the seven levels
  // (six oscillator envelopes, Speed envelope) the laws read. oscillator is not used.
  double ResolveMod(int destination, int oscillator, const double* envLevels, int sampleIndex) const;

  // Puts the process-wide trigger and release sequences back to their start, so that a render can be repeated
  // exactly. For tests and offline renders only: never while voices play on another thread.
  static void ResetNoteSequences();

  // Set by Attach.
  const Ardelon4MatrixState* mState = nullptr;
  double* mSourceSmoothed = nullptr; // the engine's eight controller-source smoothers, snapped at each note start
  int32_t mVoiceIndex = 0;
  const int32_t* mActiveVoiceCount = nullptr;
  const iplugin::MidiSynth* mFrontEnd = nullptr; // without one the bend input reads as outside MPE

  double mVelocity = 1.0;
  double mRandom1 = 0.0; // per-note uniform values in [0, 1): the "Random" source and the random law
  double mRandom2 = 0.0;
  double mPrevEnvLevels[kNumOscs + 1] = {}; // previous sample's envelope levels and Speed-envelope value
  bool mMono = false;                       // legato mode, set by the engine with the voice count

  // Pitch in octaves relative to A4; the glide moves it by mGlideStep per sample for mGlideLeft samples.
  double mCurPitch = 0.0;
  double mGlideStep = 0.0;
  double mGlideRatio = 1.0; // frequency factor per sample matching mGlideStep
  int32_t mGlideLeft = 0;
  bool mNewNote = true;      // the next render sets up pitch and glide
  int32_t mGlideSamples = 0; // glide length asked for by the last trigger

  LUTEnvelope<double> mEnv[kNumOscs];
  double mPhase[kNumOscs] = {}; // cycles, 0 <= phase < 1
  int32_t mSpaceFrame[kNumOscs];
  int32_t mSpaceStartFrame[kNumOscs] = {};
  // Weight of a space table that arrived while the note played its oscillator's sine: it rises from 0 to 1 over
  // kSpaceFadeInSeconds, so the table comes in without a click. 1 from the note's start while it has its table.
  double mSpaceFadeIn[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  // What an oscillator's wave reading comes from in one call: its wave mode and the frame set or space table the
  // call captured (null or invalid where the mode reads none). mode -1: nothing yet (off, or before the note's
  // first call).
  struct WaveSource
  {
    int32_t mode = -1;
    const double* frames = nullptr;
    SpaceTableView space;
  };
  // A wave reading that changes while the note reads it (another space table or frame set published, the wave mode
  // switched, a table gone missing): the reading left behind goes on sounding, a space table at its own frame,
  // while the new reading comes in over kSpaceFadeInSeconds, so the change makes no click. mWaveHeld is what the
  // oscillator read in the voice's last call; mWaveLeft the reading being left, its space table at frame
  // mSpaceLeftFrame; mWaveSwitch the new reading's weight, 1 when no switch runs. The registry keeps a replaced
  // space table alive for 30 s and the baker a replaced frame set for the audio time of a switch, which ends early
  // where the oscillator is off or unheard in a call.
  WaveSource mWaveHeld[kNumOscs];
  WaveSource mWaveLeft[kNumOscs];
  int32_t mSpaceLeftFrame[kNumOscs] = {};
  double mWaveSwitch[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  // A filter type, Brake, Mix Flip or an oscillator's pole count switched while the note is heard through the filter:
  // the choice left behind goes on filtering (or, without poles, passing), from its own copy of the pole memories,
  // while the new one comes in over kSpaceFadeInSeconds; the new choice starts from the memories as the old one left
  // them. mFilterHeld is the choice of the voice's last call (type -1: none since the note start), mFilterPolesHeld
  // the oscillators' pole counts then; mFilterSwitch the new choice's weight per oscillator, 1 when no switch runs.
  struct FilterChoice
  {
    int32_t type = -1;
    bool brake = false;
    bool mixFlip = false;
    bool operator==(const FilterChoice&) const = default;
  };
  FilterChoice mFilterHeld;
  int32_t mFilterPolesHeld[kNumOscs] = {};
  FilterChoice mFilterLeft[kNumOscs];
  int32_t mFilterPolesLeft[kNumOscs] = {};
  double mFilterSwitch[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  double mFilterLeftPos[2][kNumOscs][kSpeedMaxPoles] = {};
  double mFilterLeftVel[2][kNumOscs][kSpeedMaxPoles] = {};
  // An oscillator switched off or on, or between sounding and running as an LFO, while the note is heard: the role it
  // leaves renders on with its outputs (what the voice sum, the matrices and the laws read of it) fading out over
  // kSpaceFadeInSeconds, and the role it takes comes in with them fading in as long, so that nothing that hears the
  // oscillator takes a step. mOscRole is the role oscillator q renders in (kRoleNone from a note start until its
  // first call), mOscFade the weight of its outputs, moved by mOscFadeStep per sample (0 when no switch runs, less
  // than 0 while the role left behind fades out). mLeavingPoles: the pole counts (bit n: n poles) of the oscillators
  // that render on in a role they leave, which the pole-spread factors must still cover.
  enum OscRole : int8_t
  {
    kRoleNone = -1,
    kRoleOff,
    kRoleSound,
    kRoleLfo,
  };
  OscRole mOscRole[kNumOscs] = {kRoleNone, kRoleNone, kRoleNone, kRoleNone, kRoleNone, kRoleNone};
  double mOscFade[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  double mOscFadeStep[kNumOscs] = {};
  unsigned mLeavingPoles = 0;
  // The modes of a matrix's rows, switched while the note sounds: each cell whose mode changed gives its value under
  // the mode left behind, moving to the new mode's over kSpaceFadeInSeconds. held holds the modes of the voice's last
  // call (set false since the note start); weight the new modes' weight per row, 1 when no switch runs.
  struct CellModeSwitch
  {
    uint8_t held[kNumOscs][7] = {};
    uint8_t left[kNumOscs][7] = {};
    double weight[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    bool set = false;
    // At the start of a call: a row whose modes differ from the last call's starts a switch where sounds[q].
    void Track(const uint8_t (&now)[kNumOscs][7], const bool (&sounds)[kNumOscs]);
    void Forget();
    // One sample of row q's switch: the weight it is heard at, which then moves on by step.
    double Step(int q, double step)
    {
      const double w = weight[q];
      weight[q] = std::min(1.0, w + step);
      return w;
    }
  };
  CellModeSwitch mAmpModeSwitch;
  CellModeSwitch mPhaseModeSwitch;
  // What the switch checks above read at a call's start, as the numbers and bits that move whenever any of it may
  // have: the group's numbered reading (the plans' switches, LFOs, wave modes and poles, the tables, the amplitude
  // cell modes), the take of the matrix rows (phase cell modes, the rows in use), who hears each oscillator and the
  // filter choice. While they hold and no hand-over runs, the checks would find nothing and are not made: nearly
  // every call of a held note. reading 0: nothing held (a note start, or a call that read the snapshot alone, which
  // checks every time).
  struct SwitchInputs
  {
    uint64_t reading = 0;
    uint64_t matrixWrites = 0;
    uint32_t heard = 0; // bit q: oscillator q is heard
    int32_t filterType = 0;
    bool brake = false;
    bool mixFlip = false;
    bool operator==(const SwitchInputs&) const = default;
  };
  SwitchInputs mSwitchInputs;
  // Whether some hand-over above (a wave reading, a filter choice, a cell mode, a role) may still run: false only
  // when every weight stood at 1 and no fade stepped after the last checks. Weights only move toward 1 between
  // checks, so false holds until the next ones. Audio thread only.
  bool mHandOverRuns = false;
  uint32_t mStartRand[kNumOscs] = {};
  int32_t mSyncMode = 0;
  uint32_t mSeed = kInitialSeed;
  bool mEnvStarted[kNumOscs] = {}; // envelope (re)started and not yet seen by a beat-locked LFO
  double mOutL[kNumOscs] = {};     // oscillator outputs of the previous sample
  double mOutR[kNumOscs] = {};
  double mLfoSine[kNumOscs] = {}; // LFO outputs of this sample
  double mLfoCos[kNumOscs] = {};

  double mSampleRate = 44100.0;
  double mSmoothCoef = 0.002265004693079553; // 10 ms one-pole at mSampleRate
  int32_t mSmoothLen = 6615;                 // 0.15 s at mSampleRate
  int64_t mSeenChangeCount = -1;
  int32_t mSmoothCount = 0;
  SmoothedParams mSmoothed;
  SmoothedParams::Motion mSmoothMotion; // the values of mSmoothed a step may still move
  // Counts the steps and snaps of mSmoothed: while it holds, so do the smoothed matrices.
  uint64_t mSmoothedWrites = 0;
  // The sustain levels the envelopes reach and hold (0..1), taken at the note start. A "Sustain" that changes
  // while the note sounds (a knob, a preset step) is reached by the same 10 ms one-pole as the smoothed values,
  // stepped once per render call for 0.15 s and then taken exactly, so a held note's level never jumps.
  double mSustainHeld[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  int32_t mSustainGlideLeft = 0; // samples of the running sustain glide still to go
  // The key-scaling gains the note is heard at. A scaling edited while the note sounds (a depth, a curve, a break
  // key) glides to its new gain the way the sustain does; a note start takes the gains exactly (mKeyScalingSet).
  double mKeyScalingHeld[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  int32_t mKeyScalingGlideLeft = 0;
  bool mKeyScalingSet = false;

  VoiceFilter mFilter;
  // Pole-spread factors per pole count (index 1..4), refreshed at block start and after each smoothing step,
  // and worked out again only when the spread or the set of pole counts in use (bit n: n poles) differs.
  double mPoleGain[kSpeedMaxPoles + 1][kSpeedMaxPoles];
  bool mPoleSpreadOn = false;
  bool mPoleGainsValid = false;
  unsigned mPoleGainsUsed = 0;
  double mPoleGainsSpread = 0.0;
  bool mUnheard[kNumOscs] = {}; // skipped in the last block it rendered in
  // Each oscillator's last filter level offset (dB) and its gain: the offset holds while the envelopes do, so
  // the gain is worked out again only when it moves.
  double mOpeningDb[kNumOscs] = {};
  double mOpeningGain[kNumOscs] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};

private:
  using State = Ardelon4MatrixState;
  static constexpr uint16_t kControllerSourceBits = 0x3FC; // modulation source bits 2..9

  // What an oscillator does in one render call, settled once from the snapshot so that the per-sample code
  // neither re-reads the snapshot nor re-decides its settings.
  struct OscPlan
  {
    bool on = false;
    bool heard = false; // something reads its output; otherwise it only keeps its phase running
    bool lfo = false;
    bool beatLfo = false;       // an LFO locked to the beat grid
    bool fixed = false;         // fixed frequency
    bool levelAbs = false;      // an LFO or a strip-muted oscillator: its level goes into its modulation depth
    bool inSum = false;         // adds into the voice sum
    bool phaseRow = false;      // its phase-matrix row has a cell that is, or is gliding from or toward, non-zero
    bool ampRow = false;        // likewise its amplitude-matrix row
    bool plainPhaseRow = false; // every phase cell in mode x1 and no LFO among the sources
    bool levelRouted = false;   // its level destination has a route
    bool spaceTable = false;    // plays a valid space table
    int32_t waveMode = 0;
    int32_t poles = 0;    // 0 (no filter) .. kSpeedMaxPoles
    double fixedHz = 0.0; // the snapshot's fixed frequency
  };

  // Values that hold for one render call.
  struct BlockValues
  {
    double targetPitch = 0.0; // octaves, the pitch input
    double bendOctaves = 0.0;
    double baseFreq = 440.0; // Hz, advanced per sample during a glide
    double klsGain[kNumOscs] = {};
    double rateMul[kNumOscs] = {};
    double rateSqrtMul[kNumOscs] = {};
    double keyFollowPitch = 0.0; // octaves above MIDI note 60
    const double* lut = nullptr; // the cosine table
    double invSampleRate = 0.0;
    double lfoInc = 0.0; // an LFO's cycles per second at ratio 1 (tempo / 60)
    // Captured from the snapshot for the whole call.
    OscPlan osc[kNumOscs];
    bool isLFO[kNumOscs] = {}; // which sources the phase matrix reads as LFOs
    VoiceFilter::Settings filter;
    // Destinations whose routing gives the same value at every sample of the call (no controller source, no
    // per-sample law): their value, resolved once. Both point into the voice's RouteValues.
    const bool* modConst = nullptr;
    const double* modValue = nullptr;
    // The Speed amount's modulation gain while its route is constant, else 0 (resolved per sample).
    double speedModGain = 0.0;
    bool speedDefault = false;  // the default Speed route: the velocity gain fixed at the trigger
    double keyFollowGain = 1.0; // the key follow's gain for the current smoothed key follow
    // The number of the group's reading (SharedReads) the values from here on were taken from, 0 for a call
    // that read them alone: a call from a reading with the same number finds them in place and copies nothing.
    uint64_t shared = 0;
    const double* frames[kNumOscs] = {};
    SpaceTableView space[kNumOscs];
    // The editor's cell modes of the amplitude rows and strip scales, taken for the call (the phase modes are
    // in the voice's MatrixUse).
    uint8_t ampMode[kNumOscs][7];
    double stripModRange[kNumOscs];
    bool anyPoles = false; // some switched-on oscillator has a filter
    // The snapshot's values the samples read, taken with the fields above from the group's reading.
    double amDyn = 0.0, fmDyn = 0.0, speedDyn = 0.0, timeDyn = 0.0;
    double sustain[kNumOscs] = {};
    int32_t spaceXFade[kNumOscs] = {};
    int32_t pitchSource = 0;
  };

  // The note frequency and the envelopes' keyboard rate factors, likewise kept from call to call: worked out
  // again only when what they are taken from (the tuning and the pitch with its bend; the note's octaves above
  // key 21 and each keyboard rate) differs, bit for bit, from what it was.
  struct NoteFactors
  {
    double tuneA = 0.0;
    double pitch = 0.0; // octaves: the current pitch plus the bend
    double baseFreq = 0.0;
    double octavesAbove21 = -1.0;
    double kbdRate[kNumOscs] = {};
    double rateMul[kNumOscs] = {};
    double rateSqrtMul[kNumOscs] = {};
  };

  // What the routes give for the whole of a call, from the routing and the note alone (a constant route reads
  // the velocity, the key and the note's random values, nothing that moves within the note): kept from call to
  // call and worked out again only when one of them differs from what it was taken from.
  struct RouteValues
  {
    bool valid = false;
    uint32_t routes[State::kNumModDestinations]; // each route's mask, and its law shifted up by 16
    double velocity = 0.0;
    double key = 0.0; // the pitch input
    double random1 = 0.0;
    double random2 = 0.0;
    double speedDyn = 0.0;   // the Speed depth speedModGain was taken for
    unsigned lawReaders = 0; // oscillators whose output a route's law reads
    // Routes that read controllers through a law that reads nothing per sample: constant for a call through
    // which those controllers hold still, and then resolved for it. Their destinations, and the source bits.
    uint64_t whileStill = 0;
    uint16_t stillBits = 0;
    bool modConst[State::kNumModDestinations] = {};
    double modValue[State::kNumModDestinations] = {};
    double speedModGain = 0.0;
    // Counts the changes to modConst and modValue (any bit of them): while it holds, so do they.
    uint64_t writes = 0;
    uint64_t reading = 0; // the MatrixReading whose routes equal routes, 0 for none
  };

  // Which matrix rows are in use, likewise kept from call to call: taken again only when the matrices (the
  // snapshot's or the voice's smoothed copies), the phase modes or the LFO switches differ, byte for byte, from
  // what they were taken from. The smoothed copies are compared only after the smoothing wrote them.
  struct MatrixUse
  {
    bool valid = false;
    uint64_t smoothedWrites = 0; // mSmoothedWrites when smoothedPhase and smoothedAmp were taken
    uint64_t reading = 0;        // the MatrixReading phase, amp, phaseMode and isLFO equal, 0 for none
    double smoothedPhase[kNumOscs][7];
    double smoothedAmp[kNumOscs][7];
    double phase[kNumOscs][7];
    double amp[kNumOscs][7];
    uint8_t phaseMode[kNumOscs][7];
    bool isLFO[kNumOscs];
    bool phaseRow[kNumOscs] = {};
    bool plainPhaseRow[kNumOscs] = {};
    bool ampRow[kNumOscs] = {};
    unsigned readers = 0; // oscillators some other oscillator's row reads
    uint64_t writes = 0;  // counts the takes: while it holds, so does phaseMode
  };

  // The global destinations, resolved once per sample with the previous sample's envelope levels.
  struct GlobalMods
  {
    double fmMaster = 1.0; // 0..2
    double amMaster = 1.0; // 0..2
    double speedAmount = 1.0;
    double timeScale = 1.0; // envelope time factor, at least 0.01
    // Filter opening shared by the oscillators, and the Speed envelope's part of their level offset (dB).
    double filterBase = 1.0;
    double speedTermDb = 0.0;
    double sumL = 0.0; // the previous block's voice sum at this sample, 0 when unpublished
    double sumR = 0.0;
  };

  // One render call of the voice: its block values, the envelope rate factors it keeps between samples and
  // the output channels.
  struct RenderCall
  {
    BlockValues b;
    double* outL = nullptr;
    double* outR = nullptr;
    double timeScale = -1.0; // the envelope time the rate factors were taken for
    double rateScale = 1.0;
    double releaseScale = 1.0;
    // The call's glide moves only values the lanes take per sample (the phase cells, the FM master, the output
    // levels that are not absolute, the filter's settings but the pole spread, the ratios, the blends of oscillators
    // that read no frame set, the oscillators' sine and cosine levels, phase offsets, cosine phases, their depths and
    // the cosine multiplies), and ends after the call: the lanes can step it beside the kernel (GlideLane).
    bool glideInLanes = false;
  };

  // What one sample carries from stage to stage.
  struct SampleFrame
  {
    GlobalMods g;
    double levels[kNumOscs + 1]; // envelope levels and the Speed-envelope value
    double freq;                 // Hz, the note frequency with the envelope's pitch offset
    // The outputs as the matrices read them (see RenderOscillator), and the oscillators' signed output levels.
    double curL[kNumOscs], curR[kNumOscs], oscLevel[kNumOscs];
  };

  // The snapshot's matrices, phase modes, LFO switches and routes as a group read them, numbered from a
  // process-wide count each time they differ from the reading before: a voice whose matrix rows or route values
  // were taken from a reading with the same number has them from the same values, and compares nothing again.
  // Number 0 is no reading.
  struct MatrixReading
  {
    uint64_t number = 0;
    double phase[kNumOscs][7];
    double amp[kNumOscs][7];
    uint8_t phaseMode[kNumOscs][7];
    bool isLFO[kNumOscs];
    uint32_t routes[State::kNumModDestinations];
  };

  // What a call reads from the snapshot one field at a time and which is the same for every voice of a group:
  // the editor's cell modes, strip mutes and strip scales, each route's mask and law (its law shifted up by
  // 16), and the oscillators' plans as far as the snapshot alone settles them (not what is heard, the matrix
  // rows or the tables). A group takes them once, for all of its voices' calls.
  struct SharedReads
  {
    // Numbered like a MatrixReading, from a count of its own, by the group that keeps them (GroupReads); 0
    // where a voice reads them alone.
    uint64_t number;
    // The group's reading of the matrices, or null where each voice reads them from the snapshot.
    const MatrixReading* matrices;
    // What is read, and compared from here on.
    uint8_t phaseMode[kNumOscs][7];
    uint8_t ampMode[kNumOscs][7];
    bool stripMute[kNumOscs];
    double stripModRange[kNumOscs];
    // The depths, sustain levels, cross-fade lengths and pitch source, which the calls read at every sample: taken
    // here once, so that their sample loops read plain values.
    double amDyn, fmDyn, speedDyn, timeDyn;
    double sustain[kNumOscs];
    int32_t spaceXFade[kNumOscs];
    int32_t pitchSource;
    uint32_t routes[State::kNumModDestinations];
    OscPlan plan[kNumOscs];
    bool anyPoles;       // some switched-on oscillator has a filter
    unsigned poleCounts; // PoleCountsInUse
    // The tables the oscillators' wave modes read: a frame set, or a space table's view (of which only what
    // Valid reads is written where the mode reads none).
    const double* frames[kNumOscs];
    SpaceTableView space[kNumOscs];
  };
  static void ReadShared(const State& s, SharedReads& r);
  // The shared reads of the groups a voice leads: the last numbered reading, and the one being taken, which
  // replaces it under a new number only where it differs, bit for bit. Both start zeroed, padding and all, and
  // are written field by field, so equal reads compare equal.
  struct GroupReads
  {
    SharedReads kept;
    SharedReads fresh;
  };
  // Reads this voice's snapshot for the group it leads, numbered as GroupReads keeps it, with the matrices.
  const SharedReads& ReadGroup();
  // The snapshot's matrices and LFO switches, each value read whole, into m's phase, amp and isLFO.
  static void ReadMatrixFields(const State& s, MatrixReading& m);
  // Whether m's phase, amp and isLFO hold the snapshot's values as they are now, bit for bit.
  static bool HoldsMatrixFields(const State& s, const MatrixReading& m);
  // Brings m up to the snapshot's matrices and r's phase modes and routes, numbering it afresh where they
  // differ, and points r at it.
  static void ReadMatrices(const State& s, SharedReads& r, MatrixReading& m);

  // The render in stages, so that a group of voices can run them in lockstep. BeginCall settles the call's
  // values and tells whether the voice renders at all (shared: what the group read from this voice's snapshot,
  // or null for the voice to read it); then per sample BeginSample, StepOscillator for oscillators 6 down to 1,
  // and EndSample, which adds the voice sum into the output.
  bool BeginCall(RenderCall& c, double** outputs, int nOutputs, int startIdx, int nFrames,
                 const SharedReads* shared = nullptr);
  void BeginSample(RenderCall& c, SampleFrame& f, int n);
  void StepOscillator(RenderCall& c, SampleFrame& f, int q, int n);
  void EndSample(RenderCall& c, SampleFrame& f, int n);
  // How oscillator q of a pair renders: lane by lane, or in vector lanes as two plain sine oscillators (no
  // table, no LFO, no routed or absolute level, phase rows alike in use and all in mode x1) or as two unheard
  // ones that only keep their phase running.
  enum PairLanes : uint8_t
  {
    kPairNone = 0,
    kPairSine,
    kPairSilent,
  };
  static PairLanes PairLanesFit(const OscPlan& a, const OscPlan& b);
  // StepOscillator for both voices of a pair at once, for a kPairSine and a kPairSilent oscillator.
  static void StepOscillatorPair(Ardelon4Voice* const* voices, SampleFrame* f, int q, int n);
  static void StepSilentPair(Ardelon4Voice* const* voices, SampleFrame* f, int q);
  // N voices, each with its settled call, through the samples startIdx .. startIdx + nFrames - 1 in lockstep.
  template <int N> static void RenderLockstep(Ardelon4Voice* const* voices, int startIdx, int nFrames);
  // count voices (1 .. kMaxGroup) whose calls BeginCall settled, in order: each run of voices whose calls fit
  // the lanes (and one another) in lanes, a voice that fits none with its neighbour in a pair.
  static void RenderCalls(Ardelon4Voice* const* voices, int count, int startIdx, int nFrames);

  // The lane render. LaneCall is what a voice keeps beside the block for its envelopes.
  struct LaneCall
  {
    double attackScale[kNumOscs] = {}; // the envelopes' rate factors for the call
    double releaseScale[kNumOscs] = {};
    // The pitch envelope: the level it follows (1..6 an oscillator's envelope, 7 the Speed envelope) and its
    // depth, 0 when it is not in use; the note frequency it scales.
    int pitchSource = 0;
    double egToPitch = 0.0;
    double baseFreq = 0.0;
    // The frequency LanePitch last worked out for a level held through a chunk, and the level, depth and note
    // frequency it was taken from, where heldValid.
    bool heldValid = false;
    double heldLevel = 0.0;
    double heldDepth = 0.0;
    double heldBase = 0.0;
    double heldFreq = 0.0;
  };
  // Fills lane `lane` of blk from the voice's call and tells whether the call fits a lane: settled smoothing, no
  // glide, constant routes (a routed level among them), matrix cells shaped alike in every lane.
  // Lane 0 sets the group's plan, which every other lane must share.
  bool FillLane(const RenderCall& c, voicelanes::LaneBlock& blk, int lane, LaneCall& lc, int startIdx);
  // The lane filters' settings into lane `lane` of f, from the values the voice holds now: those of every
  // oscillator, for the Speed amount speedAmount (GlobalMods::speedAmount), and oscillator q's own (its pole count's
  // feedback and divisor).
  void FillFilterLane(const BlockValues& b, double speedAmount, voicelanes::LaneBlock::FilterSettings& f,
                      int lane) const;
  void FillFilterPoles(const BlockValues& b, int q, voicelanes::LaneBlock::FilterSettings& f, int lane) const;
  // The space-table part of FillLane for oscillator q, heard (its frame and blend) or not (its frame alone).
  bool FillSpaceLane(const RenderCall& c, voicelanes::LaneBlock& blk, int lane, int q);
  // Likewise for a heard oscillator blending a frame set (Table or Morph).
  bool FillFrameSetLane(const RenderCall& c, voicelanes::LaneBlock& blk, int lane, int q);
  // The envelope levels of samples n .. n + blk.frames - 1 into the lane, but for the oscillators whose
  // envelopes AdvanceLaneEnvelopes has advanced (advanced[q]).
  void LaneEnvelopes(const RenderCall& c, const LaneCall& lc, voicelanes::LaneBlock& blk, int lane,
                     const bool* advanced);
  // Oscillator q's envelope levels of the chunk for all count lanes, advanced by the set's kernel where no lane
  // changes stage; false (nothing done) where the envelopes do not fit it: tables that differ between lanes, a
  // fade or an end callback.
  static bool AdvanceLaneEnvelopes(voicelanes::LaneSet set, Ardelon4Voice* const* voices, int count,
                                   const LaneCall* lanes, voicelanes::LaneBlock& blk, int q);
  // Oscillator q's envelope state into lane `lane` of blk.envelopes, and back from it.
  void EnvelopeToLane(const LaneCall& lc, voicelanes::LaneBlock& blk, int lane, int q) const;
  void EnvelopeFromLane(const voicelanes::LaneBlock& blk, int lane, int q);
  // The note frequency with the pitch envelope for the chunk's samples into the lane (after LaneEnvelopes);
  // tells whether it holds for the whole chunk. one: the lane has one frequency for the chunk, written to the
  // chunk's first sample alone (blk.freq[0]); otherwise every sample's is written.
  static bool LanePitch(LaneCall& lc, voicelanes::LaneBlock& blk, int lane, const double* speedEnv, int speedLen,
                        bool& one);
  // Steps the glide through the chunk's samples as BeginSample does, and writes each sample's cells listed in
  // live (liveCount of them, each oscillator x 7 + column) into lane `lane` of blk.cellsAt, counting in used the
  // samples at which each is not 0, its output levels into blk.levelsAt, its filter settings into blk.filterAt, its
  // increments and ratios into blk.incAt and blk.ratioAt (from the chunk's first pitch-envelope frequency where
  // freqHeld), its space-table blends into blk.abAt and blk.abcAt, the level-stage values of the oscillators whose
  // parts move (blk.partsMove) into blk.sineLevelAt, cosSignedAt, cosLevelAt and multiplyAt, and the phase values of
  // those whose phases move (blk.phaseMoves) into posDegAt, posDynAt, cosPhaseAt and cosTermAt.
  void GlideLane(voicelanes::LaneBlock& blk, int lane, const uint8_t* live, int liveCount, int* used, bool freqHeld);
  // The weights of the amplitude rows the block writes (ampsRows) of lane `lane` at the chunk's sample n, from the
  // smoothed values as they stand.
  void AmpWeights(const BlockValues& b, voicelanes::LaneBlock& blk, int lane, int n) const;
  // The chunk's per-sample cells, output levels, filter settings, increments, blends, level-stage and phase values of
  // all count lanes, the gliding voices' stepped and the others' held, and the cells' use and the cosine side's plan
  // over every sample.
  static void GlideCells(Ardelon4Voice* const* voices, int count, voicelanes::LaneBlock& blk, bool freqHeld);
  // Takes each lane's state back into its voice (voices[l] for lane l) at the end of the call; last is the call's
  // last sample index.
  static void EndLanes(Ardelon4Voice* const* voices, int count, const voicelanes::LaneBlock& blk, int nFrames,
                       int last);
  // The lane filter state of oscillator q back into each voice.
  static void TakeLaneFilters(Ardelon4Voice* const* voices, int count, const voicelanes::LaneBlock& blk, int q);
  // Renders the leading voices whose calls fit the lanes and the first one's plan (at most kLanes) in lanes;
  // returns how many, 0 when the first does not fit.
  static int RenderLanes(Ardelon4Voice* const* voices, int count, int startIdx, int nFrames);

  // The lane block of the runs a voice leads, kept from call to call: while the same voices come in the same
  // lanes and nothing their lanes were filled from has changed, the block still holds every lane as FillLane
  // and the kernel left it (the plan, the per-call values, the phases, outputs and filter memories), and the
  // next call renders on from it without filling a lane. Audio thread; allocated with the voice.
  struct LaneKeep
  {
    voicelanes::LaneBlock block;
    LaneCall calls[kMaxGroup];
    Ardelon4Voice* voices[kMaxGroup] = {};
    int count = 0; // lanes filled by the last full fill; 0 for none
  };
  // Fills the lanes of keep's block afresh for the leading voices that fit (as RenderLanes describes) and
  // records them in keep; returns how many, 0 when the first does not fit.
  static int FillLanes(Ardelon4Voice* const* voices, int count, int startIdx, LaneKeep& keep);
  // What a voice's lane in a kept block was filled from: the call's values, the counts of writes to its routes'
  // values, to its phase modes and to its smoothed values, and the few snapshot values FillLane reads directly.
  // Where it is, and while all of it compares equal (bit for bit), the lane holds what a fill would write. Any
  // render of the voice outside that lane, a note start or a reset clears where (LeaveLanes).
  struct LaneFill
  {
    const LaneKeep* keep = nullptr;
    int lane = 0;
    uint64_t smoothedWrites = 0;
    uint64_t routeWrites = 0;
    uint64_t matrixWrites = 0;
    unsigned poleGainsUsed = 0;
    BlockValues b;
  };
  // Records this voice's call as what lane `lane` of keep was filled from, and tells whether it still is.
  void KeepLaneFill(const LaneKeep& keep, int lane);
  bool LaneFillHolds(const LaneKeep& keep, int lane) const;
  void LeaveLanes() { mLaneFill.keep = nullptr; }
  bool mRendersSlowly = false; // the last render was sample by sample
  int64_t mSlowCalls = 0;
  std::unique_ptr<LaneKeep> mLaneKeep;
  LaneFill mLaneFill;
  mutable NoteFactors mNoteFactors; // ComputeBlockValues', on the audio thread
  mutable RouteValues mRoutes;      // CaptureBlockState's, on the audio thread
  mutable MatrixUse mMatrixUse;
  // The numbered group reading and the take of mMatrixUse (its writes) the call's plans were last set from.
  mutable uint64_t mPlanReading = 0;
  mutable uint64_t mPlanMatrixWrites = 0;
  mutable double mKeyFollowDb = 0.0; // UpdateKeyFollowGain's last key follow (dB) and its gain
  mutable double mKeyFollowGain = 1.0;
  MatrixReading mMatrixReading; // the reading of the groups this voice leads
  GroupReads mGroupReads;
  // The render call in progress, kept with the voice so that a group's calls are not set up afresh each time;
  // BeginCall fills every part that a render reads.
  RenderCall mCall;

  bool BeyondActiveCount() const { return mActiveVoiceCount && mVoiceIndex >= *mActiveVoiceCount; }
  bool AnyEnvelopeActive() const;
  uint32_t NextRandom();
  void SnapSourceSmoothers();
  // Clears oscillator i's phase (to phase), outputs, LFO outputs and filter memories.
  void ResetOscillator(int i, double phase);

  void ComputeBlockValues(BlockValues& b) const;
  void CaptureBlockState(BlockValues& b, const SharedReads& shared, int startIdx, int nFrames) const;
  // The call's sustain levels: the snapshot's (target), or while a change glides, the held levels one step nearer.
  void GlideSustain(BlockValues& b, const double* target, int nFrames);
  // The call's key-scaling gains: those of the note's key (b.klsGain), or while a change glides, the held gains
  // one step nearer.
  void GlideKeyScaling(BlockValues& b, int nFrames);
  // The pole counts (bit n: n poles, 1..4) of the switched-on oscillators with a filter, which the pole-spread
  // factors are worked out for.
  static unsigned PoleCountsInUse(const State& s);
  void UpdatePoleGains(unsigned used);
  void UpdateKeyFollowGain(BlockValues& b) const;
  void ResolveFilterBase(GlobalMods& g, const BlockValues& b, const double* levels) const;
  // The Speed amount at sample n: the smoothed coefficient times its velocity or modulation gain.
  double SpeedAmount(const BlockValues& b, int n) const;
  // Fills g, which comes with its member initialisers (the voice sum stays 0 outside the published block).
  void ResolveGlobalMods(const BlockValues& b, int n, GlobalMods& g) const;
  // A destination's modulation value at sample n: the call's constant where there is one.
  double Mod(const BlockValues& b, int dest, int q, const double* levels, int n) const
  {
    return b.modConst[dest] ? b.modValue[dest] : ResolveMod(dest, q, levels, n);
  }
  // Oscillator q's phase (and space frame) one sample on, at frequency freq (Hz) with the phase matrix's
  // frequency offset freqMod; returns the new phase.
  double AdvanceOscillator(int q, int n, BlockValues& b, double freq, double freqMod);
  // Oscillator q for sample n, switched on and heard. cur holds the outputs as the matrices read them: this sample's
  // above q, the previous sample's from q down; q's own entries are replaced by its output. level gets its signed
  // output level.
  void RenderOscillator(int q, int n, BlockValues& b, const GlobalMods& g, const double* levels, double freq,
                        double* curL, double* curR, double& level);
  double OscLevel(const BlockValues& b, int q, const double* levels, int n) const;

  void AdvanceSpaceFrame(int q, const BlockValues& b);
  // At the start of a call: notes a wave reading that differs from the one oscillator q read in the last call and,
  // where the note was heard reading that one, starts the switch from it (mWaveSwitch).
  void TrackWaveSwitch(int q, const BlockValues& b);
  // Clears the switches and what the oscillators last read: a note start or a reset.
  void ForgetWaveSwitches();
  // After the call's plans are settled: an oscillator whose role (off, sounding, LFO) differs from the one it renders
  // in starts or goes on with its switch (mOscRole), and while the role it leaves fades out, its plan, its LFO column
  // and the call's filter use are put back to that role. poleCounts gets the pole counts of those oscillators.
  void TrackOscSwitches(BlockValues& b, unsigned& poleCounts);
  // Oscillator q's outputs of the sample, as f holds them, weighed by its switch, which moves one sample on.
  void FadeOscSwitch(int q, SampleFrame& f);
  bool OscSwitching(int q) const { return mOscFadeStep[q] != 0.0; }
  // Whether oscillator q hands over from a wave reading, a filter choice, a matrix cell's mode or its role, which
  // the scalar render alone blends.
  bool HandingOver(int q) const { return mHandOverRuns && HandOverWeighs(q); }
  bool HandOverWeighs(int q) const
  {
    return mWaveSwitch[q] < 1.0 || mFilterSwitch[q] < 1.0 || mAmpModeSwitch.weight[q] < 1.0 ||
           mPhaseModeSwitch.weight[q] < 1.0 || OscSwitching(q);
  }
  // At the start of a call, after its plans are settled: the role, wave reading, filter and cell mode checks below,
  // unless their inputs are those of the last checks and no hand-over runs (mSwitchInputs).
  void TrackSwitches(BlockValues& b, unsigned& poleCounts);
  // At the start of a call: amplitude and phase cell modes that differ from the voice's last call start a switch
  // for each row in use.
  void TrackCellModeSwitches(const BlockValues& b);
  // Oscillator q's amplitude row on the pair, the modes left behind blended in while its switch runs.
  void ApplyAmpRow(int q, const BlockValues& b, const double* amounts, double am, const MatrixSources& src,
                   double& left, double& right);
  // Oscillator q's phase row, likewise.
  PhaseModulation PhaseRow(int q, const BlockValues& b, const double* amounts, double fm, const MatrixSources& src);
  // At the start of a call: a filter type, Brake or Mix Flip that differs from the voice's last call starts a switch
  // for each oscillator heard through its filter, a pole count that differs for its oscillator (mFilterSwitch).
  void TrackFilterSwitch(const BlockValues& b);
  // Oscillator q's filter while its switch runs: the type left behind on its own memories, the new one on the
  // filter's, blended by the switch's weight.
  void SwitchVoiceFilter(int q, const BlockValues& b, double W, const VoiceFilter::Settings& settings, double& outL,
                         double& outR);
  // pos: the oscillator's unwrapped phase position; u0, u1 the phase-matrix offsets; cosPos the cosine position;
  // cosHeard whether the cosine reading is heard (its level is not 0).
  void ApplyWaveTables(int q, int n, const BlockValues& b, const double* levels, double pos, double u0, double u1,
                       double cosPos, bool cosHeard, double& sineL, double& sineR, double& cosValue);
  void ApplyVoiceFilter(int q, const BlockValues& b, const GlobalMods& g, const double* levels, double& outL,
                        double& outR);
  void ResetOscFilter(int q);

  static std::atomic<uint32_t> sSpaceTriggerSeq;
  static std::atomic<uint64_t> sMatrixReadings;
  static std::atomic<uint64_t> sSharedReadings;
  static std::atomic<int> sLaneSet; // a voicelanes::LaneSet, or -1 for the default
  static std::atomic<int64_t> sReleaseSeq;
};
