// VoiceAllocator: chooses, steals, glides and releases voices for the events of the MIDI front end.
#pragma once

// The front end writes voice events into a fixed ring (AddEvent) and, once per sub-block, calls ProcessEvents and
// then ProcessVoices. ProcessEvents applies every queued event (note on and off, sustain pedal, pitch bend,
// pressure, timbre, controllers, program changes) and then advances the five control ramps of every voice by one
// sub-block; ProcessVoices renders the busy voices into the output.
//
// Poly mode: a note takes the next free voice from a rotating index, otherwise the voice with the oldest stamp
// (voices stamp themselves with release order, so released voices go first). Mono mode: every voice follows the
// last held key with legato glides; the MPE zones share that one line.
//
// Threads: construction and AddVoice on the main thread before audio starts; everything else on the audio thread,
// which takes no lock and allocates nothing here.

#include "IPlugin/Extras/Synth/ControlRampProcessor.h"
#include "IPlugin/Extras/Synth/ParallelJobs.h"
#include "IPlugin/Extras/Synth/SynthVoice.h"
#include "IPlugin/Extras/Synth/VoiceEvent.h"
#include "KIT/KIT_HeapBuf.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace iplugin
{

class VoiceAllocator
{
public:
  enum EPolyMode : int32_t
  {
    kPolyModePoly = 0,
    kPolyModeMono,
  };

  static constexpr int kMaxVoices = 254;
  static constexpr int kEventSlots = 1025; // one slot stays free: 1024 events per sub-block
  using VoiceBitsArray = std::bitset<255>;
  using KeyToPitchFunction = std::function<float(int)>;

  VoiceAllocator();
  ~VoiceAllocator();
  VoiceAllocator(const VoiceAllocator&) = delete;
  VoiceAllocator& operator=(const VoiceAllocator&) = delete;

  // Throws std::runtime_error beyond kMaxVoices voices. The voice is not owned.
  void AddVoice(SynthVoice* voice, uint8_t zone);
  int GetNVoices() const { return int(mVoicePtrs.size()); }
  SynthVoice* GetVoice(int idx) const { return mVoicePtrs[idx]; }

  // Queues one event for the next ProcessEvents; false (event dropped) when 1024 are already waiting.
  bool AddEvent(const VoiceInputEvent& e);

  // Releases every voice and forgets held and sustained keys and the pedal.
  void Clear();
  void CalcGlideTimesInSamples();
  VoiceBitsArray VoicesMatchingAddress(VoiceAddress a) const;

  void ProcessEvents(int blockSize, int64_t sampleTime);
  // Whether every voice's control ramps rested through the last sub-block they were advanced over: advancing them
  // further changes nothing until an event aims them again.
  bool AllRampsAtRest() const;
  void ProcessVoices(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx, int nFrames);

  // Renders count (2 .. the group size) busy voices together: the same samples each voice's own
  // ProcessSamplesAccumulating would add, added in the order given. A voice type that renders faster in groups
  // sets it once, before audio starts; ProcessVoices then hands it the busy voices in groups, in voice order, and
  // renders a remainder of one voice alone.
  using GroupRender = void (*)(SynthVoice* const* voices, int count, double** outputs, int nOutputs, int startIdx,
                               int nFrames);
  static constexpr int kMaxGroupSize = 16;
  void SetGroupRender(GroupRender render, int groupSize);

  // Spreads the sounding voices (SynthVoice::GetSounding) over jobs's threads (nullptr: the audio thread alone, as
  // before). With more of them than one group render takes (SetGroupRender's size), ProcessVoices renders them as
  // groups of groupSize (the last may be shorter), one job each: the first group adds into the outputs, every other
  // into a buffer of its own, and the buffers are added into the outputs in group order once all have run. The
  // samples therefore do not depend on the number of threads or on which thread ran a group; they differ from one
  // group's render only in the order of the sum, in the last bits. Sounding voices that render slowly
  // (SynthVoice::GetRendersSlowly), when at least half of them do, spread over the threads even where one group
  // would take them all: in up to kSlowJobs groups of at least two, whose size depends on their number alone. Main
  // thread, while no block runs; not owned. PrepareParallel then sizes the buffers.
  void SetParallelJobs(ParallelJobs* jobs, int groupSize);
  static constexpr int kSlowJobs = 4;
  // Most groups of at most SetSpreadAbove's voices a spread makes before it takes parallel groups: one per thread
  // of a four-core machine's audio thread and render threads.
  static constexpr int kSmallGroups = 4;
  // Spreads settled voices over the threads from more than `voices` of them (held to one group render's size; 0,
  // as at the start: that size), where each voice's sub-block takes long enough to pay for the hand-over, as at a
  // high oversampling: in up to kSmallGroups groups of at most `voices`, past those in groups of the parallel group
  // size. The groups still depend on the number of sounding voices alone. Audio thread, between blocks.
  void SetSpreadAbove(int voices);
  // Makes room for sub-blocks that end at most at frame `frames` of the outputs, with up to two outputs (allocates:
  // main thread, or the audio thread where it resets). A sub-block beyond that renders on the audio thread alone.
  void PrepareParallel(int frames);

  // Renders a span of sub-blocks whose later ones bring no event: the first partFrames frames from startIdx, then
  // the rest partFrames at a time (the last may be shorter), advancing every voice's control ramps before each
  // later sub-block as ProcessEvents would. With bodyFrames (0: the span is one body) the span is a run of bodies
  // of that length, each cut into sub-blocks from its own start, as when the front end runs once per body. Only on
  // the render threads, each group rendering the whole span in one job: false, with nothing done, where
  // ProcessVoices would render the span's first sub-block on the audio thread alone or an event is still pending;
  // the caller then goes on sub-block by sub-block. The groups are formed at the span's start and keep their voices
  // through it: a voice that ends renders no more, and the others stay in their group, so the samples still do not
  // depend on the number of threads.
  bool ProcessVoiceSpan(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx, int spanFrames,
                        int partFrames, int bodyFrames = 0);
  // Whether a span of spanFrames frames from frame 0, of sub-blocks of partFrames, would render on the render
  // threads in the very groups that ProcessVoices would form at each of its sub-blocks: no event pending, more
  // settled sounding voices than one group render takes, and every one of them sure to sound on through the span
  // (SynthVoice::GetSoundsUntilReleased), so that the groups cannot change. Audio thread.
  bool CanSpanBodies(int spanFrames, int partFrames) const;

  void NoteOn(const VoiceInputEvent& e, int64_t sampleTime);
  void NoteOff(const VoiceInputEvent& e, int64_t sampleTime);

  void SetSampleRate(double sampleRate);
  double GetSampleRate() const { return mSampleRate; }
  void SetNoteGlideTime(double seconds) { mNoteGlideTime = seconds; }
  void SetControlGlideTime(double seconds) { mControlGlideTime = seconds; }
  int GetNoteGlideSamples() const { return mNoteGlideSamples; }
  int GetControlGlideSamples() const { return mControlGlideSamples; }
  void SetKeyToPitchFunction(KeyToPitchFunction f) { mKeyToPitchFunc = std::move(f); }
  void SetPitchOffset(double keys);
  void SetPolyMode(EPolyMode mode) { mPolyMode = mode; }
  EPolyMode GetPolyMode() const { return EPolyMode(mPolyMode); }
  void SetRotateVoices(bool rotate) { mRotateVoices = rotate; }
  bool GetSustainPedalDown() const { return mSustainPedalDown; }
  const std::vector<int>& GetHeldKeys() const { return mHeldKeys; }
  const std::vector<int>& GetSustainedKeys() const { return mSustainedKeys; }

  // Building blocks of the operations above.
  int FindFreeVoiceIndex(int startIndex) const;
  int FindVoiceIndexToSteal(int64_t sampleTime) const;
  // Starts a voice on the note (zone, channel, key) at pitch (octaves). A retrigger leaves the gate ramp alone.
  void StartVoice(int voiceIdx, VoiceAddress note, double pitch, double velocity, int sampleOffset, int64_t sampleTime,
                  bool retrigger);
  void StartVoices(const VoiceBitsArray& voices, VoiceAddress note, double pitch, double velocity, int sampleOffset,
                   int64_t sampleTime, bool retrigger);
  void StopVoice(int voiceIdx, int sampleOffset);
  void StopVoices(const VoiceBitsArray& voices, int sampleOffset);
  void SoftKillAllVoices();
  void HardKillAllVoices();
  void ClearVoiceInputs(SynthVoice* voice);
  // Ramps control input ctlIdx (0..4) of the chosen voices to val over glideSamples; other indices do nothing.
  void SendControlToVoiceInputs(const VoiceBitsArray& voices, int ctlIdx, double val, int glideSamples);
  void SendControlToVoicesDirect(const VoiceBitsArray& voices, int ctlIdx, double val);
  void SendProgramChangeToVoices(const VoiceBitsArray& voices, int pgm);

private:
  using RampProcessors = std::array<ControlRampProcessor, SynthVoice::kNumVoiceControlRamps>;

  VoiceInputEvent* EventSlots() const;
  float PitchOfKey(int key) const;
  // Address of every voice a mono note moves: the zone of the event, or any zone in mono mode.
  VoiceAddress LineAddress(const VoiceInputEvent& e) const;
  void ForgetKeys();
  void StopAllVoicesAndForgetKeys();
  // All sound off: as all notes off, but the voices fall silent at once instead of through their release.
  void SilenceAllVoicesAndForgetKeys();
  void ReleaseSustainedKeys(const VoiceInputEvent& e);
  void ReleaseKeyWhereLetGo(int key, const VoiceInputEvent& e);
  bool KeyDownOnAnyChannel(int key) const;
  void GlideToKey(int key, const VoiceInputEvent& e, int64_t sampleTime);
  void TrackChannelControl(const VoiceInputEvent& e);
  void TakeChannelControls(int voiceIdx, int channel);

  KIT_HeapBuf mInputQueue{4096};
  uint64_t mQueueWrite = 0;
  uint64_t mQueueRead = 0;
  std::vector<SynthVoice*> mVoicePtrs;
  GroupRender mGroupRender = nullptr;
  int32_t mGroupSize = 1;
  // The parallel render: the jobs, their group size, the busy voices of the sub-block or span, and each group after the
  // first's buffers (two outputs of mParallelFrames each, one pair per group).
  struct JobCall
  {
    double** inputs;
    int nInputs;
    int nOutputs;
    int startIdx;
    int spanFrames;
    int partFrames;
    int bodyFrames;
    int busy;
    int groupSize;
    int groups;
    double** outputs; // the first group's
  };
  // A job renders its group's sub-blocks in order. A thread that ends its own group takes over the rest of the one
  // furthest behind: that group's thread hands it over at the end of a sub-block and stops. So a core the system
  // slows down, or a thread it holds back, delays the block by about one sub-block rather than by the rest of its
  // group. Helpers keep what they take.
  static void RenderJob(void* allocator, int job);
  // Takes group g where no thread renders it and frames are left.
  bool TakeGroup(int g);
  // Renders group g, which this thread holds, on from its cursor: to the span's end (true), or, where mayHandOver
  // and a helper wants the group, up to the end of a sub-block at which the helper takes the rest over (false).
  bool RenderGroup(int g, bool mayHandOver);
  // Hands group g over at frame at to the helper that wants it; false where none took it soon and this thread holds
  // it again.
  bool HandOver(int g, int at);
  // Takes over the rest of other groups, one after another, until every group has ended.
  void HelpGroups();
  // The buffer of group 1 and up for output channel 0 or 1, mParallelFrames long.
  double* JobBuffer(int group, int channel);
  bool ProcessVoicesInJobs(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx, int spanFrames,
                           int partFrames, int bodyFrames);
  // The frames of the call's sub-block that starts at frame at: partFrames, or fewer up to the end of its body.
  static int PartFrames(const JobCall& call, int at);
  // Most settled voices one group render takes before they spread (SetSpreadAbove).
  int WholeGroup() const;
  // The jobs (0 or 1: none, render on the audio thread) and group size for busy sounding voices, slow of them
  // rendering slowly, over frames startIdx .. startIdx + spanFrames - 1.
  int JobGroups(int busy, int slow, int startIdx, int spanFrames, int& size) const;
  // Renders count busy voices (none, one alone, or as a group) over one sub-block.
  void RenderVoices(SynthVoice* const* voices, int count, double** inputs, int nInputs, double** outputs, int nOutputs,
                    int startIdx, int nFrames) const;
  // Advances a voice's ramps over a sub-block, but for a voice whose ramps all rest.
  void AdvanceRamps(int voiceIdx, int nFrames);
  // A voice's ramps, to be aimed: they no longer count as resting.
  RampProcessors& RampsToAim(int voiceIdx)
  {
    mRampsAtRest[size_t(voiceIdx)] = 0;
    return *mRampProcessors[size_t(voiceIdx)];
  }
  ParallelJobs* mParallel = nullptr;
  int32_t mParallelGroup = 0;
  int32_t mParallelFrames = 0;
  int32_t mSpreadAbove = 0;
  JobCall mJobCall{};
  // Each group's cursor in the current call: the frame it renders next, shifted up kCursorShift bits, with
  // kCursorHeld while a thread renders it and kCursorHelped while that thread is a helper.
  static constexpr uint32_t kCursorHeld = 1, kCursorHelped = 2, kCursorShift = 2;
  struct alignas(64) GroupCursor
  {
    std::atomic<uint32_t> word{0};
  };
  std::array<GroupCursor, ParallelJobs::kMaxJobs> mCursors;
  alignas(64) std::atomic<int32_t> mWanted{-1}; // the group a helper waits to take over, or -1
  std::atomic<int32_t> mGroupsLeft{0};          // groups not yet rendered to the span's end
  std::vector<SynthVoice*> mBusyVoices;
  std::vector<int32_t> mBusyIndex; // each busy voice's index, in mBusyVoices' order (ascending)
  std::vector<double> mJobBuffers;
  std::vector<std::unique_ptr<RampProcessors>> mRampProcessors;
  std::vector<uint8_t> mRampsAtRest; // per voice: every ramp AtRest since the last AdvanceRamps
  std::vector<int> mHeldKeys;        // a key stays while any channel holds it down
  std::vector<int> mSustainedKeys;
  // The keys each channel holds down: the pedal's release ends a key's voices on the channels that let it go, even
  // while another channel still holds the same key.
  std::bitset<128> mKeysDown[16];
  KeyToPitchFunction mKeyToPitchFunc;
  double mPitchOffset = 0.0;
  double mNoteGlideTime = 0.0;
  double mControlGlideTime = 0.01;
  int32_t mNoteGlideSamples = 0;
  int32_t mControlGlideSamples = 0;
  double mSampleRate = 48000.0; // the front end sets the real rate before audio starts
  bool mRotateVoices = true;
  int32_t mRotateIndex = 0;
  bool mSustainPedalDown = false;
  float mMinHeldVelocity = 1.f;
  int32_t mPolyMode = kPolyModePoly;
  // Last pitch bend, pressure and timbre sent to each channel as a whole: a voice that comes to a channel it was
  // not following starts from these.
  float mChannelControls[16][3] = {};
};

} // namespace iplugin
