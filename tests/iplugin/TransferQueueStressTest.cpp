// Two-thread stress test of the transfer queue: order, no loss, no duplicates, no torn items, refusals only when full.
#include "IPlugin/Core/IMidiMsg.h"
#include "IPlugin/Core/TransferQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using iplugin::IMidiMsg;
using iplugin::SysExData;
using iplugin::TransferQueue;

namespace
{

// Item i carries i in its offset and a pattern derived from i in every other byte, so that a copy read before
// the producer finished writing it shows up as a mismatch.
void Fill(IMidiMsg& msg, int i)
{
  msg = IMidiMsg(i, (uint8_t)(0x80 | (i & 0x7F)), (uint8_t)(i * 3), (uint8_t)(i * 5));
}
bool Intact(const IMidiMsg& msg, int i)
{
  return msg.mStatus == (uint8_t)(0x80 | (i & 0x7F)) && msg.mData1 == (uint8_t)(i * 3) &&
         msg.mData2 == (uint8_t)(i * 5);
}
void Fill(SysExData& data, int i)
{
  data.mOffset = i;
  data.mSize = SysExData::kMaxBytes;
  for (int k = 0; k < SysExData::kMaxBytes; ++k) data.mData[k] = (uint8_t)(i + k);
}
bool Intact(const SysExData& data, int i)
{
  for (int k = 0; k < SysExData::kMaxBytes; ++k)
    if (data.mData[k] != (uint8_t)(i + k)) return false;
  return data.mSize == SysExData::kMaxBytes;
}

struct StressResult
{
  int received = 0;
  int outOfOrder = 0;
  int torn = 0;
  int refusals = 0;
  int refusalsWhileNotFull = 0;
};

template <class T> StressResult RunStress(int capacity, int count)
{
  TransferQueue<T> queue(capacity);
  std::atomic<int> popped{0};
  StressResult result;

  std::thread consumer(
      [&]
      {
        int expected = 0;
        T item;
        while (expected < count)
        {
          if (queue.ElementsAvailable() == 0)
          {
            std::this_thread::yield();
            continue;
          }
          while (queue.Pop(item))
          {
            if (item.mOffset != expected) ++result.outOfOrder;
            if (!Intact(item, item.mOffset)) ++result.torn;
            expected = item.mOffset + 1;
            ++result.received;
            popped.fetch_add(1, std::memory_order_release);
          }
        }
      });

  T item;
  for (int i = 0; i < count; ++i)
  {
    Fill(item, i);
    for (;;)
    {
      // Everything counted as popped before the push had left the queue, so a refusal with fewer than
      // capacity items outstanding by that count is a refusal of a queue that was not full.
      const int poppedBefore = popped.load(std::memory_order_acquire);
      if (queue.Push(item)) break;
      ++result.refusals;
      if (i - poppedBefore < capacity) ++result.refusalsWhileNotFull;
      std::this_thread::yield();
    }
  }
  consumer.join();
  return result;
}

void ExpectCleanRun(const StressResult& r, int count)
{
  EXPECT_EQ(r.received, count);
  EXPECT_EQ(r.outOfOrder, 0);
  EXPECT_EQ(r.torn, 0);
  EXPECT_EQ(r.refusalsWhileNotFull, 0);
}

TEST(TransferQueueStress, MidiMessagesArriveInOrderOnce)
{
  ExpectCleanRun(RunStress<IMidiMsg>(32, 200000), 200000);
}

// The real SysEx capacity: the producer meets a full queue constantly.
TEST(TransferQueueStress, SysExRecordsArriveWholeThroughASmallQueue)
{
  ExpectCleanRun(RunStress<SysExData>(4, 50000), 50000);
}

} // namespace
