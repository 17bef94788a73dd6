// VoiceAllocator: event queue, voice matching, note on and off, sustain pedal, mono glides and control ramps.
#include "IPlugin/Extras/Synth/VoiceAllocator.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace iplugin
{

namespace
{

// Seconds x rate as whole samples, 0 for anything not a finite positive count.
int32_t ToSamples(double seconds, double rate)
{
  const double n = seconds * rate;
  if (!(n > 0.0)) return 0;
  return n >= double(INT_MAX) ? INT_MAX : int32_t(n);
}

void RemoveKey(std::vector<int>& keys, int key)
{
  keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

bool AddKey(std::vector<int>& keys, int key)
{
  if (std::find(keys.begin(), keys.end(), key) != keys.end()) return false;
  keys.push_back(key);
  return true;
}

} // namespace

VoiceAllocator::VoiceAllocator()
{
  mInputQueue.Resize(kEventSlots * int(sizeof(VoiceInputEvent)), false);
  mKeyToPitchFunc = [](int key) { return float(key - 69) / 12.f; };
  mHeldKeys.reserve(128);
  mSustainedKeys.reserve(128);
}

VoiceAllocator::~VoiceAllocator() = default;

void VoiceAllocator::AddVoice(SynthVoice* voice, uint8_t zone)
{
  if (int(mVoicePtrs.size()) >= kMaxVoices) throw std::runtime_error("VoiceAllocator: max voices exceeded!");
  if (!voice) return;
  ClearVoiceInputs(voice);
  voice->mKey = SynthVoice::kNone;
  voice->mZone = zone;
  auto procs = std::make_unique<RampProcessors>();
  for (int k = 0; k < SynthVoice::kNumVoiceControlRamps; k++) (*procs)[k].mRamp = &voice->mInputs[k];
  mVoicePtrs.push_back(voice);
  mRampProcessors.push_back(std::move(procs));
  mRampsAtRest.push_back(0);
}

VoiceInputEvent* VoiceAllocator::EventSlots() const
{
  if (mInputQueue.GetSize() < kEventSlots * int(sizeof(VoiceInputEvent))) return nullptr;
  return static_cast<VoiceInputEvent*>(mInputQueue.Get());
}

bool VoiceAllocator::AddEvent(const VoiceInputEvent& e)
{
  VoiceInputEvent* slots = EventSlots();
  const uint64_t next = (mQueueWrite + 1) % kEventSlots;
  if (!slots || next == mQueueRead) return false;
  slots[mQueueWrite] = e;
  mQueueWrite = next;
  return true;
}

void VoiceAllocator::SetSampleRate(double sampleRate)
{
  if (std::isfinite(sampleRate) && sampleRate > 0.0) mSampleRate = sampleRate;
}

void VoiceAllocator::SetPitchOffset(double keys)
{
  // Truncated to whole keys when used; a value that is not a sane transposition counts as none.
  mPitchOffset = std::isfinite(keys) ? std::clamp(keys, -1024.0, 1024.0) : 0.0;
}

void VoiceAllocator::CalcGlideTimesInSamples()
{
  mNoteGlideSamples = ToSamples(mNoteGlideTime, mSampleRate);
  mControlGlideSamples = ToSamples(mControlGlideTime, mSampleRate);
}

float VoiceAllocator::PitchOfKey(int key) const
{
  const int k = key + int(mPitchOffset);
  return mKeyToPitchFunc ? mKeyToPitchFunc(k) : float(k - 69) / 12.f;
}

VoiceAllocator::VoiceBitsArray VoiceAllocator::VoicesMatchingAddress(VoiceAddress a) const
{
  VoiceBitsArray bits;
  const bool zoneOnly = a.mFlags & VoiceAddress::kFlagZoneOnly;
  for (int i = 0; i < GetNVoices(); i++)
  {
    const SynthVoice* v = mVoicePtrs[i];
    if (a.mZone != VoiceAddress::kAny && v->mZone != a.mZone) continue;
    if (!zoneOnly)
    {
      if (a.mChannel != VoiceAddress::kAny && v->mChannel != a.mChannel) continue;
      if (a.mKey != VoiceAddress::kAny && v->mKey != a.mKey) continue;
      if ((a.mFlags & VoiceAddress::kFlagBusyOnly) && !v->GetBusy()) continue;
    }
    bits.set(i);
  }
  if (!zoneOnly && (a.mFlags & VoiceAddress::kFlagLatestOnly) && bits.any())
  {
    int latest = -1;
    for (int i = 0; i < GetNVoices(); i++)
      if (bits[i] && (latest < 0 || mVoicePtrs[i]->mLastTriggerTime > mVoicePtrs[latest]->mLastTriggerTime)) latest = i;
    bits.reset();
    bits.set(latest);
  }
  return bits;
}

VoiceAddress VoiceAllocator::LineAddress(const VoiceInputEvent& e) const
{
  VoiceAddress a;
  a.mZone = mPolyMode == kPolyModeMono ? VoiceAddress::kAny : e.mAddress.mZone;
  a.mChannel = VoiceAddress::kAny;
  a.mKey = VoiceAddress::kAny;
  return a;
}

void VoiceAllocator::ProcessEvents(int blockSize, int64_t sampleTime)
{
  const VoiceInputEvent* slots = EventSlots();
  while (slots && mQueueRead != mQueueWrite)
  {
    const VoiceInputEvent e = slots[mQueueRead];
    mQueueRead = (mQueueRead + 1) % kEventSlots;
    switch (e.mAction)
    {
    case kActionNoteOn:
      NoteOn(e, sampleTime);
      break;
    case kActionNoteOff:
      if (e.mAddress.mFlags & VoiceAddress::kFlagZoneOnly)
        StopAllVoicesAndForgetKeys();
      else
        NoteOff(e, sampleTime);
      break;
    case kActionPitchBend:
    case kActionPressure:
    case kActionTimbre:
      TrackChannelControl(e);
      SendControlToVoiceInputs(VoicesMatchingAddress(e.mAddress),
                               SynthVoice::kVoiceControlPitchBend + (e.mAction - kActionPitchBend), e.mValue,
                               mControlGlideSamples);
      break;
    case kActionSoundOff:
      SilenceAllVoicesAndForgetKeys();
      break;
    case kActionSustain:
      mSustainPedalDown = e.mValue >= 0.5f;
      if (!mSustainPedalDown) ReleaseSustainedKeys(e);
      break;
    case kActionController:
      SendControlToVoicesDirect(VoicesMatchingAddress(e.mAddress), e.mControl, e.mValue);
      break;
    case kActionProgramChange:
      SendProgramChangeToVoices(VoicesMatchingAddress(e.mAddress), e.mControl);
      break;
    default:
      break;
    }
  }

  for (int i = 0; i < int(mRampProcessors.size()); ++i) AdvanceRamps(i, blockSize);
}

bool VoiceAllocator::AllRampsAtRest() const
{
  return std::all_of(mRampsAtRest.begin(), mRampsAtRest.end(), [](uint8_t atRest) { return atRest != 0; });
}

void VoiceAllocator::AdvanceRamps(int voiceIdx, int nFrames)
{
  uint8_t& atRest = mRampsAtRest[size_t(voiceIdx)];
  if (atRest) return;
  bool rest = true;
  for (ControlRampProcessor& p : *mRampProcessors[size_t(voiceIdx)])
  {
    p.Process(nFrames);
    rest = rest && p.AtRest();
  }
  atRest = rest;
}

void VoiceAllocator::ProcessVoices(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx,
                                   int nFrames)
{
  if (ProcessVoicesInJobs(inputs, outputs, nInputs, nOutputs, startIdx, nFrames, nFrames, nFrames)) return;
  if (!mGroupRender)
  {
    for (SynthVoice* v : mVoicePtrs)
      if (v->GetBusy()) v->ProcessSamplesAccumulating(inputs, outputs, nInputs, nOutputs, startIdx, nFrames);
    return;
  }
  SynthVoice* group[kMaxGroupSize];
  int count = 0;
  for (SynthVoice* v : mVoicePtrs)
  {
    if (!v->GetBusy()) continue;
    group[count++] = v;
    if (count < mGroupSize) continue;
    mGroupRender(group, count, outputs, nOutputs, startIdx, nFrames);
    count = 0;
  }
  RenderVoices(group, count, inputs, nInputs, outputs, nOutputs, startIdx, nFrames);
}

void VoiceAllocator::SetGroupRender(GroupRender render, int groupSize)
{
  mGroupRender = groupSize >= 2 ? render : nullptr;
  mGroupSize = std::clamp(groupSize, 1, kMaxGroupSize);
}

void VoiceAllocator::SetParallelJobs(ParallelJobs* jobs, int groupSize)
{
  mParallel = groupSize >= 1 ? jobs : nullptr;
  mParallelGroup = std::clamp(groupSize, 1, kMaxGroupSize);
  mBusyVoices.assign(mVoicePtrs.size(), nullptr);
  mBusyIndex.assign(mVoicePtrs.size(), 0);
}

void VoiceAllocator::SetSpreadAbove(int voices)
{
  mSpreadAbove = std::max(voices, 0);
}

void VoiceAllocator::PrepareParallel(int frames)
{
  if (!mParallel || frames <= mParallelFrames) return;
  const size_t groups = std::max((mVoicePtrs.size() + size_t(mParallelGroup) - 1) / size_t(mParallelGroup),
                                 std::min(mVoicePtrs.size(), size_t(kSlowJobs)));
  mBusyVoices.assign(mVoicePtrs.size(), nullptr);
  mBusyIndex.assign(mVoicePtrs.size(), 0);
  mJobBuffers.assign(groups > 1 ? (groups - 1) * 2 * size_t(frames) : 0, 0.0);
  mParallelFrames = frames;
}

bool VoiceAllocator::ProcessVoiceSpan(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx,
                                      int spanFrames, int partFrames, int bodyFrames)
{
  // A pending event would have to be applied between the sub-blocks.
  if (partFrames <= 0 || spanFrames <= partFrames || mQueueRead != mQueueWrite) return false;
  return ProcessVoicesInJobs(inputs, outputs, nInputs, nOutputs, startIdx, spanFrames, partFrames, bodyFrames);
}

bool VoiceAllocator::CanSpanBodies(int spanFrames, int partFrames) const
{
  if (mQueueRead != mQueueWrite || partFrames <= 0 || spanFrames <= partFrames) return false;
  int busy = 0;
  for (const SynthVoice* v : mVoicePtrs)
  {
    if (!v->GetSounding()) continue;
    if (!v->GetSoundsUntilReleased()) return false;
    ++busy;
  }
  // Only settled voices past one group: a spread that rests on slow voices may end at any body.
  int size = 0;
  return busy > WholeGroup() && JobGroups(busy, 0, 0, spanFrames, size) >= 2;
}

int VoiceAllocator::WholeGroup() const
{
  return mSpreadAbove > 0 ? std::min(int(mSpreadAbove), int(mGroupSize)) : int(mGroupSize);
}

int VoiceAllocator::JobGroups(int busy, int slow, int startIdx, int spanFrames, int& size) const
{
  if (!mParallel || !mGroupRender || spanFrames <= 0 || startIdx < 0 || startIdx + spanFrames > mParallelFrames ||
      mBusyIndex.size() != mVoicePtrs.size())
    return 0;
  // Settled voices that fit one group render as they would without the jobs: two half groups on two threads take
  // about as long as one whole group on one, whose lanes keep two vectors in flight, where the voices' sub-blocks
  // are short. Voices that render slowly gain nothing from sharing a group, and much from sharing the threads.
  size = mParallelGroup;
  if (busy <= WholeGroup())
  {
    if (2 * slow < busy) return 0;
    size = std::max(2, (busy + kSlowJobs - 1) / kSlowJobs);
  }
  else if (mSpreadAbove > 0)
  {
    // Spread past a few voices (SetSpreadAbove): in up to kSmallGroups groups of at most that many, as even as they
    // come; beyond, in parallel groups. Like every grouping, it depends on the voices alone, never on the threads.
    const int small = (busy + WholeGroup() - 1) / WholeGroup();
    if (small <= kSmallGroups) size = std::min<int>(mParallelGroup, (busy + small - 1) / small);
  }
  const int groups = (busy + size - 1) / size;
  if (groups < 2 || groups > ParallelJobs::kMaxJobs ||
      size_t(groups - 1) * 2 * size_t(mParallelFrames) > mJobBuffers.size())
    return 0;
  return groups;
}

bool VoiceAllocator::ProcessVoicesInJobs(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx,
                                         int spanFrames, int partFrames, int bodyFrames)
{
  if (!mParallel || !mGroupRender || nOutputs < 0 || nOutputs > 2 || spanFrames <= 0 || partFrames <= 0 ||
      startIdx < 0 || startIdx + spanFrames > mParallelFrames || mBusyIndex.size() != mVoicePtrs.size())
    return false;
  int busy = 0, slow = 0;
  for (int i = 0; i < int(mVoicePtrs.size()); ++i)
  {
    SynthVoice* v = mVoicePtrs[size_t(i)];
    if (!v->GetSounding() || busy >= int(mBusyVoices.size())) continue;
    slow += v->GetRendersSlowly() ? 1 : 0;
    mBusyVoices[size_t(busy)] = v;
    mBusyIndex[size_t(busy++)] = i;
  }
  int size = 0;
  const int groups = JobGroups(busy, slow, startIdx, spanFrames, size);
  if (groups < 2) return false;

  mJobCall =
      JobCall{inputs, nInputs, nOutputs, startIdx, spanFrames, partFrames, bodyFrames > 0 ? bodyFrames : spanFrames,
              busy,   size,    groups,   outputs};
  for (int g = 0; g < groups; ++g)
    mCursors[size_t(g)].word.store(uint32_t(startIdx) << kCursorShift, std::memory_order_relaxed);
  mWanted.store(-1, std::memory_order_relaxed);
  mGroupsLeft.store(groups, std::memory_order_relaxed); // Run's start publishes these to the threads
  mParallel->Run(groups, &VoiceAllocator::RenderJob, this);

  // The voices no job rendered (those between the busy ones, whose indexes ascend) move their ramps through the
  // later sub-blocks here; nothing reads them meanwhile.
  const int end = startIdx + spanFrames;
  for (int i = 0, b = 0; i < int(mVoicePtrs.size()) && spanFrames > partFrames; ++i)
  {
    if (b < busy && mBusyIndex[size_t(b)] == i)
    {
      ++b;
      continue;
    }
    for (int at = startIdx + PartFrames(mJobCall, startIdx); at < end;)
    {
      const int n = PartFrames(mJobCall, at);
      AdvanceRamps(i, n);
      at += n;
    }
  }

  for (int c = 0; c < nOutputs; ++c)
  {
    double* out = outputs[c] + startIdx;
    for (int g = 1; g < groups; ++g)
    {
      const double* buffer = JobBuffer(g, c) + startIdx;
      for (int i = 0; i < spanFrames; ++i) out[i] += buffer[i];
    }
  }
  return true;
}

int VoiceAllocator::PartFrames(const JobCall& call, int at)
{
  const int body = (at - call.startIdx) / call.bodyFrames;
  const int bodyEnd = std::min(call.startIdx + (body + 1) * call.bodyFrames, call.startIdx + call.spanFrames);
  return std::min(call.partFrames, bodyEnd - at);
}

double* VoiceAllocator::JobBuffer(int group, int channel)
{
  return mJobBuffers.data() + (size_t(group - 1) * 2 + size_t(channel)) * size_t(mParallelFrames);
}

void VoiceAllocator::RenderVoices(SynthVoice* const* voices, int count, double** inputs, int nInputs, double** outputs,
                                  int nOutputs, int startIdx, int nFrames) const
{
  if (count == 1)
    voices[0]->ProcessSamplesAccumulating(inputs, outputs, nInputs, nOutputs, startIdx, nFrames);
  else if (count > 1)
    mGroupRender(voices, count, outputs, nOutputs, startIdx, nFrames);
}

void VoiceAllocator::RenderJob(void* allocator, int job)
{
  VoiceAllocator& a = *static_cast<VoiceAllocator*>(allocator);
  // A thread that finds its group taken (it came late) or hands it over (it was slower) has nothing left to do.
  if (a.TakeGroup(job) && a.RenderGroup(job, true)) a.HelpGroups();
}

bool VoiceAllocator::TakeGroup(int g)
{
  std::atomic<uint32_t>& word = mCursors[size_t(g)].word;
  uint32_t w = word.load(std::memory_order_acquire);
  // The acquiring exchange makes the last holder's renders visible.
  return (w & kCursorHeld) == 0 && int(w >> kCursorShift) < mJobCall.startIdx + mJobCall.spanFrames &&
         word.compare_exchange_strong(w, w | kCursorHeld, std::memory_order_acq_rel);
}

bool VoiceAllocator::RenderGroup(int g, bool mayHandOver)
{
  const JobCall& call = mJobCall;
  std::atomic<uint32_t>& word = mCursors[size_t(g)].word;
  const uint32_t held = kCursorHeld | (mayHandOver ? 0u : kCursorHelped);
  int at = int(word.load(std::memory_order_relaxed) >> kCursorShift);
  double* buffers[2] = {};
  double** outputs = call.outputs;
  if (g > 0)
  {
    for (int c = 0; c < call.nOutputs; ++c) buffers[c] = JobBuffer(g, c);
    outputs = buffers;
  }
  const int first = g * call.groupSize;
  const int count = std::min(call.groupSize, call.busy - first);
  SynthVoice* const* voices = mBusyVoices.data() + first;
  if (at == call.startIdx)
  {
    // Cleared here rather than by the caller, so the buffer's lines stay in the cache of the thread that fills it.
    for (int c = 0; c < (g > 0 ? call.nOutputs : 0); ++c)
      std::fill(buffers[c] + call.startIdx, buffers[c] + call.startIdx + call.spanFrames, 0.0);
    const int n = PartFrames(call, at);
    RenderVoices(voices, count, call.inputs, call.nInputs, outputs, call.nOutputs, at, n);
    at += n;
  }

  // Each later sub-block as ProcessEvents and ProcessVoices would take it: the group's ramps move on, and the
  // group's voices that still sound render. The cursor shows the helpers how far the group has come.
  const int end = call.startIdx + call.spanFrames;
  while (at < end)
  {
    word.store(uint32_t(at) << kCursorShift | held, std::memory_order_relaxed);
    if (mayHandOver && mWanted.load(std::memory_order_relaxed) == g && HandOver(g, at)) return false;
    const int n = PartFrames(call, at);
    SynthVoice* sounding[kMaxGroupSize];
    int live = 0;
    for (int i = 0; i < count; ++i)
    {
      AdvanceRamps(mBusyIndex[size_t(first + i)], n);
      if (voices[i]->GetSounding()) sounding[live++] = voices[i];
    }
    RenderVoices(sounding, live, call.inputs, call.nInputs, outputs, call.nOutputs, at, n);
    at += n;
  }
  word.store(uint32_t(end) << kCursorShift, std::memory_order_release);
  mGroupsLeft.fetch_sub(1, std::memory_order_acq_rel);
  return true;
}

bool VoiceAllocator::HandOver(int g, int at)
{
  // A helper that the system holds back must not keep this group waiting: after a short while, or once no helper
  // wants it, the thread takes its group back where nobody has.
  constexpr auto kLongestWait = std::chrono::microseconds(20);
  std::atomic<uint32_t>& word = mCursors[size_t(g)].word;
  const uint32_t free = uint32_t(at) << kCursorShift;
  word.store(free, std::memory_order_release);
  const auto until = std::chrono::steady_clock::now() + kLongestWait;
  for (;;)
  {
    uint32_t w = word.load(std::memory_order_acquire);
    if (w != free) return true;
    if ((mWanted.load(std::memory_order_acquire) != g || std::chrono::steady_clock::now() >= until) &&
        word.compare_exchange_strong(w, free | kCursorHeld, std::memory_order_acq_rel))
      return false;
    if (w != free) return true;
    // A helper that shares this core runs only while this thread yields it.
    std::this_thread::yield();
  }
}

void VoiceAllocator::HelpGroups()
{
  const int end = mJobCall.startIdx + mJobCall.spanFrames;
  // A group whose thread has come at least three quarters of the way while this one rendered a whole group goes
  // faster to its end where it is: in the new thread's cache its lanes would first have to be read in.
  const int lastWanted = end - mJobCall.spanFrames / 4;
  while (mGroupsLeft.load(std::memory_order_acquire) > 0)
  {
    // A group nobody renders (handed over, or whose thread has not come) is taken at once, the one furthest
    // behind first; else the group furthest behind of those their own threads render is asked for.
    int free = -1, behind = -1;
    uint32_t freeAt = ~0u, behindAt = ~0u;
    for (int g = 0; g < mJobCall.groups; ++g)
    {
      const uint32_t w = mCursors[size_t(g)].word.load(std::memory_order_relaxed);
      if (int(w >> kCursorShift) >= end) continue;
      if ((w & kCursorHeld) == 0)
      {
        if (w < freeAt)
        {
          freeAt = w;
          free = g;
        }
      }
      else if ((w & kCursorHelped) == 0 && w < behindAt && int(w >> kCursorShift) <= lastWanted)
      {
        behindAt = w;
        behind = g;
      }
    }
    if (free >= 0 && mCursors[size_t(free)].word.compare_exchange_strong(freeAt, freeAt | kCursorHeld | kCursorHelped,
                                                                         std::memory_order_acq_rel))
    {
      int wanted = free;
      mWanted.compare_exchange_strong(wanted, -1, std::memory_order_acq_rel);
      RenderGroup(free, false);
      continue;
    }
    if (free < 0) mWanted.store(behind, std::memory_order_release);
    // Yielding now and then, so that a thread on the same core (one whose group this waits for) renders on.
    for (int i = 0; i < 64 && mGroupsLeft.load(std::memory_order_relaxed) > 0; ++i) ParallelJobs::Pause();
    std::this_thread::yield();
  }
}

void VoiceAllocator::NoteOn(const VoiceInputEvent& e, int64_t sampleTime)
{
  const int key = e.mAddress.mKey;
  const double pitch = PitchOfKey(key);
  if (mPolyMode == kPolyModeMono)
  {
    StartVoices(VoicesMatchingAddress(LineAddress(e)), e.mAddress, pitch, e.mValue, e.mOffset, sampleTime, false);
    mSustainedKeys.clear();
  }
  else if (GetNVoices() > 0)
  {
    // A key struck again while its last note still holds (the key or the pedal keeps it) ends that note first: it
    // rings out in its release and its voice is among the first taken. Left holding, every strike under the pedal
    // would add a voice at full level until the other held notes' voices were taken for it.
    StopVoices(VoicesMatchingAddress(e.mAddress), e.mOffset);
    int idx = FindFreeVoiceIndex(mRotateIndex);
    if (idx < 0) idx = FindVoiceIndexToSteal(sampleTime);
    if (mRotateVoices) mRotateIndex = idx + 1;
    StartVoice(idx, e.mAddress, pitch, e.mValue, e.mOffset, sampleTime, false);
  }

  if (AddKey(mHeldKeys, key)) mMinHeldVelocity = std::min(mMinHeldVelocity, e.mValue);
  AddKey(mSustainedKeys, key);
  if (e.mAddress.mChannel < 16 && key < 128) mKeysDown[e.mAddress.mChannel].set(size_t(key));
}

bool VoiceAllocator::KeyDownOnAnyChannel(int key) const
{
  if (key < 0 || key >= 128) return false;
  for (const std::bitset<128>& down : mKeysDown)
    if (down.test(size_t(key))) return true;
  return false;
}

void VoiceAllocator::NoteOff(const VoiceInputEvent& e, int64_t sampleTime)
{
  const int key = e.mAddress.mKey;
  if (e.mAddress.mChannel < 16 && key < 128) mKeysDown[e.mAddress.mChannel].reset(size_t(key));
  // A key another channel still holds down stays held (a note-off of a channel that never struck it included).
  if (!KeyDownOnAnyChannel(key)) RemoveKey(mHeldKeys, key);
  if (mHeldKeys.empty()) mMinHeldVelocity = 1.f;

  if (mPolyMode != kPolyModeMono)
  {
    if (mSustainPedalDown) return;
    StopVoices(VoicesMatchingAddress(e.mAddress), e.mOffset);
    RemoveKey(mSustainedKeys, e.mAddress.mKey);
    return;
  }

  const int firstVoiceKey = mVoicePtrs.empty() ? -1 : mVoicePtrs[0]->mKey;
  if (mHeldKeys.empty())
  {
    if (!mSustainPedalDown)
      StopVoices(VoicesMatchingAddress(LineAddress(e)), e.mOffset);
    else if (!mSustainedKeys.empty() && mSustainedKeys.back() != firstVoiceKey)
      GlideToKey(mSustainedKeys.back(), e, sampleTime);
    return;
  }

  const int k = mHeldKeys.back();
  if (k == firstVoiceKey) return;
  if (mSustainPedalDown) mSustainedKeys.assign(1, k);
  GlideToKey(k, e, sampleTime);
}

void VoiceAllocator::GlideToKey(int key, const VoiceInputEvent& e, int64_t sampleTime)
{
  VoiceAddress note = e.mAddress;
  note.mKey = uint8_t(key);
  StartVoices(VoicesMatchingAddress(LineAddress(e)), note, PitchOfKey(key), mMinHeldVelocity, e.mOffset, sampleTime,
              false);
}

void VoiceAllocator::ReleaseSustainedKeys(const VoiceInputEvent& e)
{
  auto it = mSustainedKeys.begin();
  while (it != mSustainedKeys.end())
  {
    if (std::find(mHeldKeys.begin(), mHeldKeys.end(), *it) != mHeldKeys.end())
    {
      if (mPolyMode != kPolyModeMono) ReleaseKeyWhereLetGo(*it, e);
      ++it;
      continue;
    }
    VoiceAddress a = LineAddress(e);
    a.mKey = uint8_t(*it);
    StopVoices(VoicesMatchingAddress(a), e.mOffset);
    it = mSustainedKeys.erase(it);
  }
}

// A key still down on one channel and let go under the pedal on another: the voices of the channels that let it go
// end with the pedal. Left sounding, they would wait for a note-off of their own channel that has already come.
void VoiceAllocator::ReleaseKeyWhereLetGo(int key, const VoiceInputEvent& e)
{
  if (key < 0 || key >= 128) return;
  for (int channel = 0; channel < 16; ++channel)
  {
    if (mKeysDown[channel].test(size_t(key))) continue;
    VoiceAddress a = LineAddress(e);
    a.mChannel = uint8_t(channel);
    a.mKey = uint8_t(key);
    StopVoices(VoicesMatchingAddress(a), e.mOffset);
  }
}

void VoiceAllocator::ForgetKeys()
{
  mHeldKeys.clear();
  mSustainedKeys.clear();
  for (std::bitset<128>& down : mKeysDown) down.reset();
  mMinHeldVelocity = 1.f;
  mSustainPedalDown = false;
}

void VoiceAllocator::StopAllVoicesAndForgetKeys()
{
  ForgetKeys();
  SoftKillAllVoices();
}

void VoiceAllocator::SilenceAllVoicesAndForgetKeys()
{
  ForgetKeys();
  for (int i = 0; i < GetNVoices(); i++)
  {
    RampsToAim(i)[SynthVoice::kVoiceControlGate].SetTarget(0.0, 1, 0);
    mVoicePtrs[i]->mKey = SynthVoice::kNone;
    mVoicePtrs[i]->Silence();
  }
}

void VoiceAllocator::Clear()
{
  ForgetKeys();
  mQueueRead = mQueueWrite;
  HardKillAllVoices();
}

void VoiceAllocator::TrackChannelControl(const VoiceInputEvent& e)
{
  const VoiceAddress& a = e.mAddress;
  if (a.mChannel < 16 && a.mKey == VoiceAddress::kAny && !(a.mFlags & VoiceAddress::kFlagZoneOnly))
    mChannelControls[a.mChannel][e.mAction - kActionPitchBend] = e.mValue;
}

void VoiceAllocator::TakeChannelControls(int voiceIdx, int channel)
{
  if (channel < 0 || channel >= 16) return;
  RampProcessors& procs = RampsToAim(voiceIdx);
  for (int k = 0; k < 3; k++) procs[SynthVoice::kVoiceControlPitchBend + k].Snap(mChannelControls[channel][k]);
}

int VoiceAllocator::FindFreeVoiceIndex(int startIndex) const
{
  const int n = GetNVoices();
  const int start = startIndex > 0 ? startIndex : 0;
  for (int i = 0; i < n; i++)
  {
    const int idx = int((int64_t(start) + i) % n);
    if (!mVoicePtrs[idx]->GetBusy()) return idx;
  }
  return -1;
}

int VoiceAllocator::FindVoiceIndexToSteal(int64_t sampleTime) const
{
  int best = 0;
  int64_t bestTime = sampleTime;
  for (int i = 0; i < GetNVoices(); i++)
  {
    if (mVoicePtrs[i]->mLastTriggerTime < bestTime)
    {
      best = i;
      bestTime = mVoicePtrs[i]->mLastTriggerTime;
    }
  }
  return best;
}

void VoiceAllocator::StartVoice(int voiceIdx, VoiceAddress note, double pitch, double velocity, int sampleOffset,
                                int64_t sampleTime, bool retrigger)
{
  if (voiceIdx < 0 || voiceIdx >= GetNVoices()) return;
  SynthVoice* v = mVoicePtrs[voiceIdx];
  RampProcessors& procs = RampsToAim(voiceIdx);
  if (!retrigger) procs[SynthVoice::kVoiceControlGate].SetTarget(velocity, 1, sampleOffset);
  procs[SynthVoice::kVoiceControlPitch].SetTarget(pitch, mNoteGlideSamples, sampleOffset);
  // A voice new to this channel has not heard its bend, pressure and timbre: it starts from the channel's values.
  if (v->mChannel != note.mChannel || v->mZone != note.mZone) TakeChannelControls(voiceIdx, note.mChannel);
  v->mLastTriggerTime = sampleTime;
  v->mZone = note.mZone;
  v->mChannel = note.mChannel;
  v->mKey = note.mKey;
  v->mGain = 1.0;
  v->Trigger(velocity, retrigger);
}

void VoiceAllocator::StartVoices(const VoiceBitsArray& voices, VoiceAddress note, double pitch, double velocity,
                                 int sampleOffset, int64_t sampleTime, bool retrigger)
{
  for (int i = 0; i < GetNVoices(); i++)
    if (voices[i]) StartVoice(i, note, pitch, velocity, sampleOffset, sampleTime, retrigger);
}

void VoiceAllocator::StopVoice(int voiceIdx, int sampleOffset)
{
  if (voiceIdx < 0 || voiceIdx >= GetNVoices()) return;
  RampsToAim(voiceIdx)[SynthVoice::kVoiceControlGate].SetTarget(0.0, 1, sampleOffset);
  mVoicePtrs[voiceIdx]->mKey = SynthVoice::kNone;
  mVoicePtrs[voiceIdx]->Release();
}

void VoiceAllocator::StopVoices(const VoiceBitsArray& voices, int sampleOffset)
{
  for (int i = 0; i < GetNVoices(); i++)
    if (voices[i]) StopVoice(i, sampleOffset);
}

void VoiceAllocator::SoftKillAllVoices()
{
  for (int i = 0; i < GetNVoices(); i++) StopVoice(i, 0);
}

void VoiceAllocator::HardKillAllVoices()
{
  SoftKillAllVoices();
  for (SynthVoice* v : mVoicePtrs) v->mGain = 0.0;
}

void VoiceAllocator::ClearVoiceInputs(SynthVoice* voice)
{
  for (ControlRamp& r : voice->mInputs) r = ControlRamp();
}

void VoiceAllocator::SendControlToVoiceInputs(const VoiceBitsArray& voices, int ctlIdx, double val, int glideSamples)
{
  if (ctlIdx < 0 || ctlIdx >= SynthVoice::kNumVoiceControlRamps) return;
  for (int i = 0; i < GetNVoices(); i++)
    if (voices[i]) RampsToAim(i)[ctlIdx].SetTarget(val, glideSamples, 0);
}

void VoiceAllocator::SendControlToVoicesDirect(const VoiceBitsArray& voices, int ctlIdx, double val)
{
  for (int i = 0; i < GetNVoices(); i++)
    if (voices[i]) mVoicePtrs[i]->SetControl(ctlIdx, float(val));
}

void VoiceAllocator::SendProgramChangeToVoices(const VoiceBitsArray& voices, int pgm)
{
  for (int i = 0; i < GetNVoices(); i++)
    if (voices[i]) mVoicePtrs[i]->SetProgramNumber(pgm);
}

} // namespace iplugin
