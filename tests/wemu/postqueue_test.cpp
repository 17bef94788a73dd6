// The posted-message queue on its own: order, the pending limit, timer requests, clearing, posting threads.
#include "wemu/wemu-postqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Handles here are bare numbers with no window behind them; the tests only compare them. Callers
// pass at least 1, since 0 would make the null handle that Post refuses.
HWND Wnd(uintptr_t n)
{
  return reinterpret_cast<HWND>(n);
}

std::vector<WemuPostRecord> Drain(WemuPostQueue& q)
{
  std::vector<WemuPostRecord> out;
  q.Flush([&](const WemuPostRecord& r) { out.push_back(r); });
  return out;
}
} // namespace

TEST(PostQueue, DeliversInOrderAndLeavesPostsFromDeliveryForTheNextFlush)
{
  WemuPostQueue q;
  for (UINT m = 1; m <= 3; m++) ASSERT_TRUE(q.Post(Wnd(8), 0x400 + m, m, 0));
  EXPECT_FALSE(q.Post(nullptr, 0x400, 0, 0));
  std::vector<UINT> first;
  // The callback posts while the flush is running. Both new records must wait for the next flush,
  // or a handler that posts on each message could keep one flush going for good.
  q.Flush(
      [&](const WemuPostRecord& r)
      {
        first.push_back(r.msg);
        if (r.msg == 0x401)
        {
          q.Post(Wnd(8), 0x500, 0, 0);
          q.Post(Wnd(8), 0x501, 0, 0);
        }
      });
  EXPECT_EQ(first, (std::vector<UINT>{0x401, 0x402, 0x403}));
  std::vector<WemuPostRecord> second = Drain(q);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].msg, 0x500u);
  EXPECT_EQ(second[1].msg, 0x501u);
  EXPECT_EQ(q.Pending(), 0u);
}

TEST(PostQueue, MessagesStopAtTheLimitButTimerRequestsAndRecycledRecordsDoNot)
{
  WemuPostQueue q;
  for (size_t i = 0; i < WemuPostQueue::kMaxPending; i++) ASSERT_TRUE(q.Post(Wnd(8), 0x400, i, 0)) << i;
  EXPECT_FALSE(q.Post(Wnd(8), 0x400, 0, 0));
  // A timer request is never lost to a flood of messages.
  q.PostTimer(Wnd(8), 5, 100, 0);
  EXPECT_EQ(q.Pending(), WemuPostQueue::kMaxPending + 1);
  // Draining hands back kMaxPending + 1 used records, as many as the loop below posts.
  Drain(q);
  // With recycled records at hand the count does not limit posting.
  for (size_t i = 0; i < WemuPostQueue::kMaxPending + 1; i++) ASSERT_TRUE(q.Post(Wnd(8), 0x400, i, 0)) << i;
  EXPECT_EQ(q.Pending(), WemuPostQueue::kMaxPending + 1);
}

TEST(PostQueue, TimerRequestForTheSamePairIsUpdatedInPlace)
{
  WemuPostQueue q;
  q.PostTimer(Wnd(8), 5, 100, 0x77);
  q.Post(Wnd(8), 0x400, 0, 0);
  q.PostTimer(Wnd(9), 5, 30, 0);
  q.PostTimer(Wnd(8), 5, WemuPostQueue::kKillElapse, 0); // set then kill: one kill remains, in the set's place
  std::vector<WemuPostRecord> out = Drain(q);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].kind, WemuPostRecord::kTimer);
  EXPECT_EQ(out[0].hwnd, Wnd(8));
  // A timer record carries its elapse in msg and the last PostTimer argument in lParam, so the
  // kill's 0 must have replaced 0x77.
  EXPECT_EQ(out[0].msg, WemuPostQueue::kKillElapse);
  EXPECT_EQ(out[0].lParam, 0);
  EXPECT_EQ(out[1].kind, WemuPostRecord::kMessage);
  EXPECT_EQ(out[2].hwnd, Wnd(9));
}

TEST(PostQueue, ClearDropsOneWindowsRecordsAndKeepsTheOrderOfTheRest)
{
  WemuPostQueue q;
  // Odd i goes to window 8, so 0x401, 0x403 and 0x405 survive the clear; window 9 loses its
  // messages and its timer request alike.
  for (UINT i = 0; i < 6; i++) q.Post(Wnd(i % 2 ? 8 : 9), 0x400 + i, 0, 0);
  q.PostTimer(Wnd(9), 1, 10, 0);
  q.Clear(Wnd(9));
  std::vector<WemuPostRecord> out = Drain(q);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].msg, 0x401u);
  EXPECT_EQ(out[2].msg, 0x405u);
  // Posting after a clear of the tail still appends at the end.
  q.Post(Wnd(9), 1, 0, 0);
  q.Post(Wnd(8), 2, 0, 0);
  // Removes the last record, so the queue's end must move back to message 1 for message 3 to
  // follow it.
  q.Clear(Wnd(8));
  q.Post(Wnd(9), 3, 0, 0);
  out = Drain(q);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].msg, 3u);
  q.Post(Wnd(9), 1, 0, 0);
  q.Clear(nullptr);
  EXPECT_EQ(q.Pending(), 0u);
}

TEST(PostQueue, ManyThreadsPostWhileTheMainThreadFlushesAndEachThreadsOrderHolds)
{
  WemuPostQueue q;
  constexpr int kThreads = 4, kEach = 2000;
  std::atomic<bool> stop{false}; // only if delivery stalls: the posting threads give up instead of spinning
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back(
        [&q, &stop, t]
        {
          // i advances only when Post accepts, so a full queue makes the thread retry the same
          // number and leaves no gap in its sequence.
          for (int i = 0; i < kEach && !stop;)
            if (q.Post(Wnd(t + 1), 0x400, WPARAM(i), 0))
              i++;
            else
              std::this_thread::yield();
          // Posted after the thread's last message, so its delivery tells the main thread that
          // this thread is done.
          q.PostTimer(Wnd(t + 1), 1, 10, 0);
        });
  std::vector<int> next(kThreads, 0);
  int timers = 0;
  auto deliver = [&](const WemuPostRecord& r)
  {
    if (r.kind == WemuPostRecord::kTimer)
    {
      timers++;
      return;
    }
    const int t = int(reinterpret_cast<uintptr_t>(r.hwnd)) - 1;
    EXPECT_EQ(int(r.wParam), next[t]);
    // Taken from the record rather than counted up, so one lost message fails one check and not
    // each one after it.
    next[t] = int(r.wParam) + 1;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (timers < kThreads && std::chrono::steady_clock::now() < deadline) q.Flush(deliver);
  // Must come before the joins: a thread still spinning on a full queue would otherwise not end.
  stop = true;
  for (std::thread& th : threads) th.join();
  q.Flush(deliver);
  for (int t = 0; t < kThreads; t++) EXPECT_EQ(next[t], kEach);
  EXPECT_EQ(timers, kThreads);
}
