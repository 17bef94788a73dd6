// DelegateHandOver: carries the plug-in's sends to the editor (parameter values, control values, control
// messages, MIDI) from the audio thread to the main thread, where the editor delegate delivers them.
//
// The plug-in's MIDI handling runs on the audio thread and may call the delegate's sends there; controls belong
// to the main thread. The delegate posts such a call here and delivers it at the main thread's next frame or
// idle tick. Posting takes no lock, allocates nothing and never waits:
// - values keep only the latest per parameter and per control tag, so a burst never overflows and the controls
//   end up showing the last value sent;
// - messages and MIDI are events and travel in order through a bounded queue; when it is full, or a message is
//   larger than kMaxMsgBytes, the new one is dropped and counted.
// Exactly one thread besides the main thread posts (the audio thread, which also runs the MIDI handling). All
// storage is allocated by the constructor.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>

#include "IPlugin/Core/IMidiMsg.h"
#include "IPlugin/Core/TransferQueue.h"

namespace iplugin::igraphics
{

class DelegateHandOver
{
public:
  static constexpr int kMaxMsgBytes = 256;
  static constexpr int kEventCapacity = 512;
  static constexpr int kControlTagSlots = 64;

  // What the main thread does with the posted sends.
  class Receiver
  {
  public:
    virtual ~Receiver() = default;
    virtual void ParameterValue(int paramIdx, double normalized) = 0;
    virtual void ControlValue(int ctrlTag, double normalized) = 0;
    virtual void ControlMsg(int ctrlTag, int msgTag, int dataSize, const void* data) = 0;
    virtual void MidiMsg(const IMidiMsg& msg) = 0;
  };

  explicit DelegateHandOver(int nParams);
  DelegateHandOver(const DelegateHandOver&) = delete;
  DelegateHandOver& operator=(const DelegateHandOver&) = delete;

  // --- The posting thread ---
  // An index outside the parameters is dropped.
  void PostParameterValue(int paramIdx, double normalized);
  // Dropped once kControlTagSlots different tags have been posted.
  void PostControlValue(int ctrlTag, double normalized);
  // False when dropped (queue full, negative size, size beyond kMaxMsgBytes, or data missing).
  bool PostControlMsg(int ctrlTag, int msgTag, int dataSize, const void* data);
  bool PostMidiMsg(const IMidiMsg& msg);

  // --- The main thread ---
  // Delivers what was posted: parameter values in index order, control values, then messages and MIDI in the
  // order they were posted. Posts arriving meanwhile wait for the next call unless already seen.
  void Deliver(Receiver& receiver);
  // Messages and MIDI dropped so far.
  uint64_t Dropped() const { return mDropped.load(std::memory_order_relaxed); }

private:
  struct Event
  {
    enum Kind : int32_t
    {
      kControlMsg,
      kMidi
    };
    int32_t kind;
    int32_t ctrlTag;
    int32_t msgTag;
    int32_t dataSize;
    IMidiMsg midi;
    unsigned char data[kMaxMsgBytes];
  };

  struct LatestValue
  {
    std::atomic<double> value{0.0};
    std::atomic<bool> pending{false};
  };

  // Written once by the posting thread when it claims the slot, read by the main thread after pending.
  struct TaggedValue : LatestValue
  {
    std::atomic<int> tag{INT_MIN};
  };

  const int mNParams;
  std::unique_ptr<LatestValue[]> mParams;
  std::atomic<bool> mAnyParamPending{false};
  TaggedValue mTagged[kControlTagSlots];
  int mClaimedTags = 0; // posting thread only
  std::atomic<bool> mAnyTagPending{false};
  TransferQueue<Event> mEvents{kEventCapacity};
  Event mScratch{};    // posting thread only: events are built here, not on the audio thread's stack
  Event mDelivering{}; // main thread only
  std::atomic<uint64_t> mDropped{0};
};

} // namespace iplugin::igraphics
