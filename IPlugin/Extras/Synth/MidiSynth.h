// MidiSynth: the MIDI front end that turns time-stamped messages into voice events and runs the voices in sub-blocks.
#pragma once

// The instrument appends messages to the queue (AddMidiMsgToQueue) with sample offsets inside the coming block,
// at the rate the voices run at. ProcessBlock then walks the block in sub-blocks of at most mBlockSize samples:
// the messages due in a sub-block become voice events (basic conversion, or MPE conversion once an MPE zone is
// configured), RPN data entries set pitch-bend ranges and MPE zones, and the allocator applies the events and
// renders the busy voices. Messages beyond the block stay queued, moved one block earlier. Where the allocator
// spreads the voices over render threads, a sub-block and the ones after it that bring no message are handed over
// together (VoiceAllocator::ProcessVoiceSpan): the same renders, one hand-over. ProcessBodies does so across several
// blocks that bring no message at all, as the bodies of an oversampled host block.
//
// Pitch-bend events carry octaves: the wheel position times the channel's range in semitones, over 12. Outside
// MPE the engine sets that range to 1 and the voices scale the wheel by the sound's own bend ranges. In MPE a
// member channel's event carries that channel's own bend, its range (48 by default) being the bend itself; the
// zone's master channel is the zone's wheel, which the voices read (MasterBendWheel) and scale by the sound's
// bend ranges, as outside MPE. A channel whose range a sequencer set (RPN 0) outside MPE bends by that range
// alone: the sequencer's semitones are what it asked for, not a factor on the sound's. BendOctaves puts these
// together for a voice.
//
// Audio thread only, no lock; the queue allocates only when a block brings more than 512 messages. The RPN and
// MPE diagnostic lines are queued on the audio thread (a fixed ring, lines dropped while it is full) and
// printed to standard output by PrintDiagnostics, which the instrument calls on the main thread's idle tick.

#include "IPlugin/Extras/Synth/MidiQueue.h"
#include "IPlugin/Extras/Synth/VoiceAllocator.h"
#include "IPlugin/Core/IMidiMsg.h"

#include <atomic>
#include <cstdint>

namespace iplugin
{

// Octaves that a voice bends for its pitch-bend input. Outside MPE the input is the wheel at 1/12 octave full
// scale and the sound's bend ranges (semitones, down and up) scale it; in MPE the input already holds the
// channel's range and is used as it stands, so a member channel bends 48 semitones at full scale, not 48 x 2.
// Inline: every voice asks at every render call.
inline double PitchBendOctaves(double bendInput, bool mpeMode, double bendDownSemitones, double bendUpSemitones)
{
  if (mpeMode) return bendInput;
  const double wheel = 12.0 * bendInput;
  return wheel * (wheel >= 0.0 ? bendUpSemitones : bendDownSemitones) / 12.0;
}

// True for the control changes that select an RPN or enter its data (controllers 6, 38, 100 and 101).
bool IsRPNMessage(const IMidiMsg& msg);

class MidiSynth
{
public:
  static constexpr int kMaxPitchBendRange = 96; // semitones

  // One MIDI channel's RPN selection, bend range and MPE expression values.
  struct ChannelState
  {
    static constexpr uint8_t kNoDataLSB = 255;

    uint8_t mRPNMSB = 0;
    uint8_t mRPNLSB = 0;
    uint8_t mDataMSB = 0;
    uint8_t mDataLSB = 0;         // kNoDataLSB: none received since the RPN was selected
    uint8_t mPitchBendRange = 12; // semitones
    bool mRangeFromRPN = false;   // outside MPE: a sequencer set the range, which then stands for the sound's
    float mPitchBend = 0.f;       // octaves
    float mPressure = 0.f;        // 0..1
    float mTimbre = 0.f;          // 0..1
  };

  MidiSynth(VoiceAllocator::EPolyMode mode, int blockSize);
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // Queues a message for the coming block; a negative offset counts as 0.
  void AddMidiMsgToQueue(const IMidiMsg& msg);

  // Runs one block; true when there was nothing to do: no message queued, no voice sounding and every control ramp
  // at rest, so that no sub-block would render or move anything (the clock stands meanwhile).
  bool ProcessBlock(double** inputs, double** outputs, int nInputs, int nOutputs, int nFrames);

  // Whether ProcessBodies can run `bodies` blocks of bodyFrames each as one hand-over to the render threads: no
  // message due within them (one at their very end would be taken by the last), and the allocator would render
  // them in the groups it forms at each sub-block (VoiceAllocator::CanSpanBodies).
  bool CanRenderBodies(int bodyFrames, int bodies) const;
  // How many whole blocks of bodyFrames the next queued message leaves before the one that takes it (a very large
  // number with none queued): blocks ProcessBlock would run without taking a message.
  int BlocksBeforeNextMessage(int bodyFrames) const;
  // Runs `bodies` blocks of bodyFrames frames each, back to back in outputs, with one hand-over: the same sub-blocks,
  // ramps, clock and renders as that many ProcessBlock calls, with no input; the messages queued for later move
  // that many blocks earlier. Only where CanRenderBodies said so, with nothing changed since.
  void ProcessBodies(double** outputs, int nOutputs, int bodyFrames, int bodies);

  // Restarts the clock, releases every voice and sizes the queue and the voices for the new rate and block size.
  // The sub-block length stays the constructor's.
  void SetSampleRateAndBlockSize(double sampleRate, int blockSize);
  void SetPitchBendRange(int semitones);
  void SetChannelPitchBendRange(int channel, int semitones);
  void SetMPEZones(int channel, int memberChannels);
  void HandleRPN(IMidiMsg msg);
  // Controller 121 ("reset all controllers") on msg's channel: its bend back to the centre, its pressure to 0, its
  // RPN selection to none and the sustain pedal up, as voice events at msg's offset inside the sub-block.
  void ResetControllers(const IMidiMsg& msg);

  VoiceInputEvent MidiMessageToEvent(const IMidiMsg& msg);
  VoiceInputEvent MidiMessageToEventBasic(const IMidiMsg& msg);
  VoiceInputEvent MidiMessageToEventMPE(const IMidiMsg& msg);

  // The bend in octaves of a voice playing on channel in zone (0 lower, 1 upper) whose pitch-bend input is
  // bendInput, with the sound's bend ranges in semitones: outside MPE the wheel scaled by them, or the input as it
  // stands on a channel whose range a sequencer set; in MPE the member channel's bend as it stands plus the zone
  // master's wheel scaled by them.
  double BendOctaves(double bendInput, int channel, int zone, double bendDownSemitones, double bendUpSemitones) const
  {
    if (!mMPEMode)
      return mChannelStates[channel & 15].mRangeFromRPN
                 ? bendInput
                 : PitchBendOctaves(bendInput, false, bendDownSemitones, bendUpSemitones);
    return PitchBendOctaves(bendInput, true, bendDownSemitones, bendUpSemitones) +
           PitchBendOctaves(MasterBendWheel(zone) / 12.0, false, bendDownSemitones, bendUpSemitones);
  }
  // The wheel position (-1..1) last sent on the master channel of zone 0 or 1 while MPE was on.
  double MasterBendWheel(int zone) const { return mMasterBendWheel[zone & 1]; }

  // Prints the queued diagnostic lines to standard output, oldest first (main thread; one reader only).
  void PrintDiagnostics();
  int GetDroppedDiagnostics() const { return mDroppedDiagnostics.load(std::memory_order_relaxed); }

  VoiceAllocator& GetVoiceAllocator() { return mVoiceAllocator; }
  const ChannelState& GetChannelState(int channel) const { return mChannelStates[channel & 15]; }
  bool GetMPEMode() const { return mMPEMode; }
  int GetLowerZoneSize() const { return mLowerZoneSize; }
  int GetUpperZoneSize() const { return mUpperZoneSize; }
  int GetBlockSize() const { return mBlockSize; }
  int64_t GetSampleTime() const { return mSampleTime; }
  void ResetSampleTime() { mSampleTime = 0; }
  double GetSampleRate() const { return mSampleRate; }
  int GetQueuedMessageCount() const { return mMidiQueue.ToDo(); }

  static constexpr int kDiagnosticLines = 32;
  static constexpr int kDiagnosticChars = 80;

private:
  // Formats a diagnostic line into the ring (audio thread); dropped and counted when the ring is full.
  void QueueDiagnostic(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Frames from start through the sub-block of n frames there and the following ones of the block (nFrames long) up
  // to the first that a queued message falls in.
  int QuietSpan(int start, int n, int nFrames) const;
  // Whether a coming sub-block may still do something: a voice sounds (SynthVoice::GetSounding; a voice kept busy
  // only so that it takes no note renders nothing) or a control ramp still moves.
  bool AnyVoiceWorking() const;

  // First and last channel whose bend range an RPN 0 on channel c sets.
  void ZoneRange(int c, int& first, int& last) const;
  void SetZoneRangePitchBendRange(int channel, int semitones);
  bool IsMasterChannel(int channel) const;

  int32_t mLowerZoneMasterChannel = 0;
  int32_t mUpperZoneMasterChannel = 15;
  VoiceAllocator mVoiceAllocator;
  IMidiQueueBase<IMidiMsg> mMidiQueue;
  float mVelocityLUT[128];
  float mPressureLUT[128];
  ChannelState mChannelStates[16];
  int32_t mBlockSize;
  int64_t mSampleTime = 0;
  double mSampleRate = 48000.0;
  bool mVoicesAreActive = false; // AnyVoiceWorking after the last block that ran
  int32_t mPitchBendRange = 12;
  bool mMPEMode = false;
  int32_t mLowerZoneSize = 0;
  int32_t mUpperZoneSize = 0;
  float mMasterBendWheel[2] = {}; // -1..1, zone 0 (channel 0) and zone 1 (channel 15)

  // Single-producer single-consumer ring of diagnostic lines: the audio thread writes a line, then publishes it
  // by storing the write count (release); the main thread reads the count (acquire), prints, then frees the
  // slot by storing the read count (release), which the writer reads (acquire) before reusing it.
  char mDiagnostics[kDiagnosticLines][kDiagnosticChars] = {};
  std::atomic<uint32_t> mDiagnosticsWritten{0};
  std::atomic<uint32_t> mDiagnosticsRead{0};
  std::atomic<int32_t> mDroppedDiagnostics{0};
};

} // namespace iplugin
