// The hand-over of the plug-in's sends from the audio thread to the main thread.
#include "IGraphics/IGDelegateHandOver.h"

#include <cstring>

namespace iplugin::igraphics
{

// A value is posted in three steps: the value itself, its own pending flag, then one flag for the
// whole table. Deliver takes the flags in the opposite order, so it scans a table only when
// something in it was posted. Messages and MIDI are built in a scratch event and pushed to a queue
// instead. Since values and events travel apart, a value posted after a message can be delivered
// before it.
DelegateHandOver::DelegateHandOver(int nParams)
    : mNParams(nParams > 0 ? nParams : 0), mParams(std::make_unique<LatestValue[]>(mNParams > 0 ? mNParams : 1))
{
}

void DelegateHandOver::PostParameterValue(int paramIdx, double normalized)
{
  if (paramIdx < 0 || paramIdx >= mNParams) return;
  mParams[paramIdx].value.store(normalized, std::memory_order_relaxed);
  // The release here pairs with the acquiring exchange in Deliver, which makes the value above
  // visible once the flag is seen. Posting 0.2 and then 0.7 before a delivery hands over 0.7 once.
  mParams[paramIdx].pending.store(true, std::memory_order_release);
  mAnyParamPending.store(true, std::memory_order_release);
}

void DelegateHandOver::PostControlValue(int ctrlTag, double normalized)
{
  TaggedValue* slot = nullptr;
  for (int i = 0; i < mClaimedTags && !slot; ++i)
    if (mTagged[i].tag.load(std::memory_order_relaxed) == ctrlTag) slot = &mTagged[i];
  if (!slot)
  {
    // A claimed slot is never given back, so tags already known keep working when the table is
    // full.
    if (mClaimedTags == kControlTagSlots) return;
    slot = &mTagged[mClaimedTags++];
    slot->tag.store(ctrlTag, std::memory_order_relaxed);
  }
  slot->value.store(normalized, std::memory_order_relaxed);
  slot->pending.store(true, std::memory_order_release);
  mAnyTagPending.store(true, std::memory_order_release);
}

bool DelegateHandOver::PostControlMsg(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  // Null data is accepted with size 0, for a message that is only its tags.
  if (dataSize < 0 || dataSize > kMaxMsgBytes || (dataSize > 0 && !data))
  {
    mDropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  mScratch.kind = Event::kControlMsg;
  mScratch.ctrlTag = ctrlTag;
  mScratch.msgTag = msgTag;
  mScratch.dataSize = dataSize;
  if (dataSize > 0) std::memcpy(mScratch.data, data, static_cast<size_t>(dataSize));
  if (mEvents.Push(mScratch)) return true;
  mDropped.fetch_add(1, std::memory_order_relaxed);
  return false;
}

bool DelegateHandOver::PostMidiMsg(const IMidiMsg& msg)
{
  mScratch.kind = Event::kMidi;
  mScratch.midi = msg;
  mScratch.dataSize = 0;
  if (mEvents.Push(mScratch)) return true;
  mDropped.fetch_add(1, std::memory_order_relaxed);
  return false;
}

void DelegateHandOver::Deliver(Receiver& receiver)
{
  // Each flag is cleared before its values are read: a value posted meanwhile sets it again.
  if (mAnyParamPending.exchange(false, std::memory_order_acq_rel))
    for (int i = 0; i < mNParams; ++i)
      if (mParams[i].pending.exchange(false, std::memory_order_acq_rel))
        receiver.ParameterValue(i, mParams[i].value.load(std::memory_order_relaxed));

  if (mAnyTagPending.exchange(false, std::memory_order_acq_rel))
    for (TaggedValue& slot : mTagged)
      if (slot.pending.exchange(false, std::memory_order_acq_rel))
        receiver.ControlValue(slot.tag.load(std::memory_order_relaxed), slot.value.load(std::memory_order_relaxed));

  // Only what is waiting now: a receiver cannot keep this loop busy.
  for (size_t n = mEvents.ElementsAvailable(); n > 0 && mEvents.Pop(mDelivering); --n)
  {
    // The buffer may still hold bytes of an earlier message when the size is 0, so the receiver
    // gets null instead.
    if (mDelivering.kind == Event::kMidi)
      receiver.MidiMsg(mDelivering.midi);
    else
      receiver.ControlMsg(mDelivering.ctrlTag, mDelivering.msgTag, mDelivering.dataSize,
                          mDelivering.dataSize > 0 ? mDelivering.data : nullptr);
  }
}

} // namespace iplugin::igraphics
