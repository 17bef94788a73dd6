// Window timers and posted messages on the main loop: firing, replacing, killing, other threads, modal loops.
#include "wemu_test_host.h"

#include "platform/platform_App.h"

#include <thread>

namespace
{
// Checks timers and posted messages by running the main loop for a bounded time and counting what
// reached the dialog procedure or the timer callback. The suite setup prepares the message queue
// once, before any test posts. Counts come from the shared gRec.seen, which tests clear when only
// later messages matter. Lower bounds are kept far below what the intervals allow, so a slow
// machine does not fail them.
class TimerTest : public WemuTest
{
protected:
  static void SetUpTestSuite()
  {
    // This static function hides the base one, so the base setup runs only because it is called
    // here.
    WemuTest::SetUpTestSuite();
    WEMU_Internal_PostMessage_Init();
  }
  HWND NewDialog() { return WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0); }
  static int Count(UINT msg, WPARAM wParam)
  {
    int n = 0;
    // Adds 1 per match. The window is not compared, so tests with several windows give their
    // timers different ids.
    for (const Seen& s : gRec.seen) n += s.msg == msg && s.wParam == wParam;
    return n;
  }
};

// The timer callback is a plain function without a context argument, so its record has to be at
// namespace scope.
std::vector<UINT_PTR> sCallbackIds;
void RecordCallback(HWND, UINT msg, UINT_PTR id, uint32_t)
{
  if (msg == WM_TIMER) sCallbackIds.push_back(id);
}
} // namespace

TEST_F(TimerTest, WindowTimerFiresWithItsIdAndASecondSetReplacesTheInterval)
{
  HWND dlg = NewDialog();
  // Id 0 is refused without a callback, whether or not a window is given.
  EXPECT_EQ(SetTimer(dlg, 0, 10, nullptr), 0u);
  EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), 0u);
  ASSERT_EQ(SetTimer(dlg, 7, 5, nullptr), 7u);
  WEMU_RunRunLoop(100);
  EXPECT_GE(Count(WM_TIMER, 7), 3);

  // Same window and id: one timer, now too slow to fire within the wait.
  ASSERT_EQ(SetTimer(dlg, 7, 10000, nullptr), 7u);
  gRec.seen.clear();
  WEMU_RunRunLoop(80);
  EXPECT_EQ(Count(WM_TIMER, 7), 0);
  EXPECT_EQ(KillTimer(dlg, 7), 1);
  EXPECT_EQ(KillTimer(dlg, 7), 0);
}

TEST_F(TimerTest, CallbackTimersWithoutWindowGetDistinctIdsAndStopWhenKilled)
{
  sCallbackIds.clear();
  // Without a window the id passed in is not used: each call returns a new one, which is needed to
  // kill that timer.
  const UINT_PTR a = SetTimer(nullptr, 0, 5, RecordCallback);
  const UINT_PTR b = SetTimer(nullptr, 0, 5, RecordCallback);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  WEMU_RunRunLoop(60);
  EXPECT_NE(std::count(sCallbackIds.begin(), sCallbackIds.end(), a), 0);
  EXPECT_NE(std::count(sCallbackIds.begin(), sCallbackIds.end(), b), 0);
  EXPECT_EQ(KillTimer(nullptr, a), 1);
  EXPECT_EQ(KillTimer(nullptr, b), 1);
  // Cleared after the kills, so an id found after the next run would be a firing that came too
  // late.
  sCallbackIds.clear();
  WEMU_RunRunLoop(40);
  EXPECT_TRUE(sCallbackIds.empty());
}

TEST_F(TimerTest, KillAllAndDestructionStopEveryTimerOfTheWindow)
{
  HWND dlg = NewDialog();
  HWND other = NewDialog();
  SetTimer(dlg, 1, 5, nullptr);
  SetTimer(dlg, 2, 5, nullptr);
  SetTimer(other, 3, 5, nullptr);
  // An id of -1 kills all timers of the given window and answers 0 when none are left. With a null
  // window it is no wildcard: timer 3 of the other window still fires below.
  EXPECT_EQ(KillTimer(dlg, UINT_PTR(-1)), 1);
  EXPECT_EQ(KillTimer(dlg, UINT_PTR(-1)), 0);
  EXPECT_EQ(KillTimer(nullptr, UINT_PTR(-1)), 0);
  // A timer that destroys its own window on its first firing is the last one that window sees.
  gRec.handler = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
  {
    if (msg == WM_TIMER) DestroyWindow(hwnd);
    return 0;
  };
  WEMU_RunRunLoop(80);
  EXPECT_EQ(Count(WM_TIMER, 1) + Count(WM_TIMER, 2), 0);
  // At 5 ms there is room for many firings in 80 ms, so exactly one shows that destruction stopped
  // the timer.
  EXPECT_EQ(Count(WM_TIMER, 3), 1);
  EXPECT_FALSE(IsWindow(other));
}

TEST_F(TimerTest, TimersAndPostedMessagesKeepGoingInsideAModalDialog)
{
  HWND dlg = NewDialog();
  ShowWindow(dlg, SW_SHOW);
  SetTimer(dlg, 9, 5, nullptr);
  static HWND sModal;
  // A static keeps its value between runs, and the handler uses it to tell whether the modal
  // dialog is up.
  sModal = nullptr;
  gRec.handler = [dlg](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
  {
    if (msg == WM_INITDIALOG && hwnd != dlg)
    {
      sModal = hwnd;
      // Posted while the modal dialog is being set up, so it has to be delivered by that dialog's
      // own loop.
      PostMessage(dlg, 0x401, 0, 0);
      return 1;
    }
    // The modal dialog ends once the posted message and a few ticks have reached the window behind it.
    if (hwnd == dlg && msg == WM_TIMER && wParam == 9 && Count(WM_TIMER, 9) >= 3 && Count(0x401, 0) == 1 && sModal)
      EndDialog(sModal, 5);
    return 0;
  };
  // Returns the 5 given to EndDialog. Only the handler ends the dialog, so if ticks or the posted
  // message stalled, this call would not return.
  EXPECT_EQ(WEMU_DialogBox(gResources, MAKEINTRESOURCE(kResPrefs), dlg, TestDlgProc, 0), 5);
  KillTimer(dlg, 9);
}

TEST_F(TimerTest, PostedMessagesArriveInOrderAndNotAfterTheirWindowIsDestroyed)
{
  HWND dlg = NewDialog();
  HWND gone = NewDialog();
  EXPECT_EQ(PostMessage(nullptr, 0x401, 0, 0), 0);
  for (WPARAM i = 0; i < 5; i++) ASSERT_EQ(PostMessage(dlg, 0x401, i, 0), 1);
  PostMessage(gone, 0x402, 0, 0);
  DestroyWindow(gone);
  // Delivers the queue at once, without running the loop. The message for the destroyed window was
  // queued before its destruction and must be dropped here.
  WEMU_MessageQueue_Flush();
  std::vector<WPARAM> order;
  for (const Seen& s : gRec.seen)
  {
    EXPECT_NE(s.msg, 0x402u);
    if (s.msg == 0x401) order.push_back(s.wParam);
  }
  EXPECT_EQ(order, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
}

TEST_F(TimerTest, OtherThreadsQueueWindowTimersAndAreRefusedTimersWithoutWindow)
{
  HWND dlg = NewDialog();
  UINT_PTR setId = 0, lateId = 0, noWindowSet = 99;
  // The 99 values differ from the expected 0, so a pass proves that the refused calls really
  // returned it.
  BOOL killed = 0, noWindowKill = 99, posted = 0;
  std::thread(
      [&]
      {
        setId = SetTimer(dlg, 4, 5, nullptr);
        // Set and then killed before the main thread acts: one kill remains, so no timer is ever made.
        lateId = SetTimer(dlg, 5, 5, nullptr);
        killed = KillTimer(dlg, 5);
        noWindowSet = SetTimer(nullptr, 0, 5, RecordCallback);
        noWindowKill = KillTimer(nullptr, 12345);
        posted = PostMessage(dlg, 0x403, 1, 2);
      })
      .join();
  EXPECT_EQ(setId, 4u);
  EXPECT_EQ(lateId, 5u);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(noWindowSet, 0u);
  EXPECT_EQ(noWindowKill, 0);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(Count(WM_TIMER, 4), 0);
  WEMU_RunRunLoop(150);
  EXPECT_GE(Count(WM_TIMER, 4), 1);
  EXPECT_EQ(Count(WM_TIMER, 5), 0);
  EXPECT_EQ(Count(0x403, 1), 1);
  // Answers 0 because timer 5 never came into being on the main thread.
  EXPECT_EQ(KillTimer(dlg, 5), 0);
  EXPECT_EQ(KillTimer(dlg, 4), 1);
}

TEST_F(TimerTest, RunLoopExLetsOnlyTheChosenWindowsTimersAct)
{
  HWND a = NewDialog();
  HWND b = NewDialog();
  SetTimer(a, 1, 5, nullptr);
  SetTimer(b, 2, 5, nullptr);
  WEMU_RunRunLoopEx(60, a);
  EXPECT_GE(Count(WM_TIMER, 1), 1);
  EXPECT_EQ(Count(WM_TIMER, 2), 0);
  // The filter is a global that must be null again after the run, or other windows' timers would
  // stay silent.
  EXPECT_EQ(g_wemu_only_timerhwnd, nullptr);
}
