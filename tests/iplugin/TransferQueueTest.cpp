// Tests of the transfer queue's full, empty and wrap-around behaviour on one thread.
#include "IPlugin/Core/IMidiMsg.h"
#include "IPlugin/Core/ParamTuple.h"
#include "IPlugin/Core/TransferQueue.h"

#include <gtest/gtest.h>

using iplugin::IMidiMsg;
using iplugin::ParamTuple;
using iplugin::SysExData;
using iplugin::TransferQueue;

namespace
{

IMidiMsg Note(int i)
{
  return IMidiMsg(i, 0x90, (uint8_t)i, 100);
}

TEST(TransferQueue, HoldsCapacityItemsAndRefusesWhenFull)
{
  TransferQueue<IMidiMsg> queue(32);
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(queue.Push(Note(i)));
  EXPECT_EQ(queue.ElementsAvailable(), 32u);
  EXPECT_FALSE(queue.Push(Note(99)));
  EXPECT_EQ(queue.ElementsAvailable(), 32u);

  IMidiMsg msg;
  ASSERT_TRUE(queue.Pop(msg));
  EXPECT_EQ(msg.mOffset, 0);
  EXPECT_TRUE(queue.Push(Note(32)));
  EXPECT_FALSE(queue.Push(Note(99)));

  // The refused items are gone and the older ones kept their order.
  for (int i = 1; i <= 32; ++i)
  {
    ASSERT_TRUE(queue.Pop(msg));
    ASSERT_EQ(msg.mOffset, i);
    ASSERT_EQ(msg.NoteNumber(), i);
  }
  EXPECT_EQ(queue.ElementsAvailable(), 0u);
}

TEST(TransferQueue, PopOnEmptyLeavesTheItem)
{
  TransferQueue<ParamTuple> queue(4);
  ParamTuple item(7, 0.25);
  EXPECT_FALSE(queue.Pop(item));
  EXPECT_EQ(item.idx, 7);
  EXPECT_EQ(item.value, 0.25);

  queue.Push(ParamTuple(3, 1.5));
  ASSERT_TRUE(queue.Pop(item));
  EXPECT_FALSE(queue.Pop(item));
  EXPECT_EQ(item.idx, 3);
  EXPECT_EQ(item.value, 1.5);
}

TEST(TransferQueue, CountsAcrossTheWrap)
{
  // 33 slots: after 30 pushes and pops the read index is 30; five more pushes wrap the write index to 2.
  TransferQueue<IMidiMsg> queue(32);
  IMidiMsg msg;
  for (int i = 0; i < 30; ++i)
  {
    queue.Push(Note(i));
    queue.Pop(msg);
  }
  for (int i = 30; i < 35; ++i) ASSERT_TRUE(queue.Push(Note(i)));
  EXPECT_EQ(queue.ElementsAvailable(), 5u);

  // Fill to capacity across the wrap, then drain in order.
  for (int i = 35; i < 62; ++i) ASSERT_TRUE(queue.Push(Note(i)));
  EXPECT_FALSE(queue.Push(Note(99)));
  EXPECT_EQ(queue.ElementsAvailable(), 32u);
  for (int i = 30; i < 62; ++i)
  {
    ASSERT_TRUE(queue.Pop(msg));
    ASSERT_EQ(msg.mOffset, i);
  }
}

TEST(TransferQueue, CarriesSysExRecordsWholeAndRefusesWithoutCapacity)
{
  TransferQueue<SysExData> queue(4);
  SysExData in;
  in.mSize = 512;
  for (int i = 0; i < 512; ++i) in.mData[i] = (uint8_t)(i * 7);
  ASSERT_TRUE(queue.Push(in));
  SysExData out;
  ASSERT_TRUE(queue.Pop(out));
  EXPECT_EQ(out.mSize, 512);
  EXPECT_EQ(memcmp(out.mData, in.mData, 512), 0);

  for (int capacity : {0, -3})
  {
    TransferQueue<SysExData> none(capacity);
    EXPECT_FALSE(none.Push(in));
    EXPECT_FALSE(none.Pop(out));
    EXPECT_EQ(none.ElementsAvailable(), 0u);
  }
}

} // namespace
