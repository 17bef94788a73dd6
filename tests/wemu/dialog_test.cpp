// Dialogs from resources: message order, the modal loop, EndDialog, the close box and destruction in handlers.
#include "wemu_test_host.h"

#include "wemu/wemu-miscdlg.h"

#include "platform/Prompts.h"
#include "platform/Timer.h"
#include "platform/platform_App.h"
#include "platform/platform_Screen.h"

#include <algorithm>

namespace
{
using Msgs = std::vector<UINT>;
constexpr UINT kAnyMessage = 0x400;

WemuWindow* WindowOf(HWND h)
{
  return WemuWindowFromHandle(h);
}
} // namespace

TEST_F(WemuTest, ModelessDialogLifecycleInOrder)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 1234);
  ASSERT_TRUE(dlg);
  ASSERT_FALSE(gRec.seen.empty());
  EXPECT_EQ(gRec.seen[0].msg, UINT(WM_INITDIALOG));
  EXPECT_EQ(gRec.seen[0].lParam, 1234);
  EXPECT_FALSE(IsWindowVisible(dlg)); // nothing shows until ShowWindow
  char title[64];
  EXPECT_TRUE(GetDlgItemText(dlg, 0, title, sizeof(title)));
  EXPECT_STREQ(title, "Main");

  gRec.seen.clear();
  ShowWindow(dlg, SW_SHOW);
  EXPECT_EQ(gRec.Only({WM_SHOWWINDOW, WM_ACTIVATE, WM_MOUSEACTIVATE}),
            (Msgs{WM_SHOWWINDOW, WM_ACTIVATE, WM_MOUSEACTIVATE}));
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_EQ(GetForegroundWindow(), dlg);

  gRec.seen.clear();
  SetWindowPos(dlg, nullptr, 10, 20, 400, 250, SWP_NOZORDER);
  EXPECT_TRUE(gRec.Saw(WM_SIZE));
  EXPECT_TRUE(gRec.Saw(WM_MOVE));
  EXPECT_EQ(gRec.seen.back().lParam, MAKELPARAM(10, 20));

  // The close box: WM_CLOSE, unanswered, then IDCANCEL; the window stays until the procedure destroys it.
  gRec.seen.clear();
  WindowOf(dlg)->Platform().PressCloseBox();
  platform::ProcessPendingEvents();
  EXPECT_EQ(gRec.Only({WM_CLOSE, WM_COMMAND}), (Msgs{WM_CLOSE, WM_COMMAND}));
  for (const Seen& s : gRec.seen)
  {
    if (s.msg == WM_COMMAND)
    {
      EXPECT_EQ(s.wParam, WPARAM(IDCANCEL));
    }
  }
  EXPECT_TRUE(IsWindow(dlg));

  gRec.seen.clear();
  DestroyWindow(dlg);
  EXPECT_EQ(gRec.Only({WM_DESTROY, WM_NCDESTROY}), (Msgs{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(SendMessage(dlg, kAnyMessage, 0, 0), 0);
}

TEST_F(WemuTest, CloseHandlerThatDestroysItsOwnWindow)
{
  // The procedure destroys its dialog inside WM_CLOSE and answers 0: the IDCANCEL that follows reaches the
  // destroyed view and goes no further, and nothing is touched after it is freed (AddressSanitizer watches).
  gRec.handler = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
  {
    if (msg == WM_CLOSE) DestroyWindow(hwnd);
    return 0;
  };
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(dlg, SW_SHOW);
  gRec.seen.clear();
  WindowOf(dlg)->Platform().PressCloseBox();
  platform::ProcessPendingEvents();
  EXPECT_EQ(gRec.Only({WM_CLOSE, WM_DESTROY, WM_NCDESTROY, WM_COMMAND}), (Msgs{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(WemuTest, HandlerDestroysItsWindowWhileStillDispatching)
{
  LRESULT afterDestroy = -1;
  gRec.handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
  {
    if (msg != kAnyMessage) return 0;
    DestroyWindow(hwnd);
    // Still inside the dispatch: the handle is destroyed but not yet freed, and answers as destroyed.
    afterDestroy = SendMessage(hwnd, kAnyMessage + 1, 0, 0);
    return 5;
  };
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  EXPECT_EQ(SendMessage(dlg, kAnyMessage, 0, 0), 5);
  EXPECT_EQ(afterDestroy, 0);
  EXPECT_FALSE(gRec.Saw(kAnyMessage + 1));
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(SendMessage(dlg, kAnyMessage, 0, 0), 0); // freed now: an unknown handle
}

TEST_F(WemuTest, DestroyingAnOwnerDestroysOwnedWindowsInOrder)
{
  HWND owner = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND owned = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), owner, TestDlgProc, 0);
  ASSERT_NE(owner, owned);
  EXPECT_EQ(GetParent(owned), owner);
  EXPECT_EQ(GetWindowLong(owned, GWL_HWNDPARENT), LONG_PTR(owner));
  gRec.seen.clear();
  DestroyWindow(owner);
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : gRec.seen)
    if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) order.emplace_back(s.hwnd, s.msg);
  const std::vector<std::pair<HWND, UINT>> expected{
      {owner, WM_DESTROY}, {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {owner, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WemuTest, ModalLoopEndsWithEndDialogValue)
{
  gRec.handler = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
  {
    if (msg == WM_INITDIALOG) platform::RunOnMainThread([hwnd] { SendMessage(hwnd, WM_COMMAND, IDOK, 0); });
    if (msg == WM_COMMAND) EndDialog(hwnd, 42);
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
  };
  HWND main = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, nullptr, 0);
  EXPECT_EQ(WEMU_DialogBox(gResources, MAKEINTRESOURCE(kResPrefs), main, TestDlgProc, 9), 42);
  EXPECT_EQ(gRec.Only({WM_INITDIALOG, WM_SHOWWINDOW, WM_ACTIVATE, WM_COMMAND, WM_DESTROY, WM_NCDESTROY}),
            (Msgs{WM_INITDIALOG, WM_SHOWWINDOW, WM_ACTIVATE, WM_COMMAND, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(WemuModalWindow(), nullptr);
  EXPECT_EQ(WemuApplicationWindows().size(), 1u); // only the main window is left
}

// A modal dialog that ends, however it ends, hands the keyboard back to the window that opened it. No window
// manager runs here, as on a desktop without one, where nothing else would and the keys typed next went nowhere.
TEST_F(WemuTest, EndedModalDialogHandsTheKeyboardBackToItsOwner)
{
  HWND main = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, nullptr, 0);
  ShowWindow(main, SW_SHOW);
  ASSERT_TRUE(WindowOf(main)->Platform().IsKey());
  struct Case
  {
    const char* how;
    void (*end)(HWND dialog);
    int result;
  } cases[] = {
      {"EndDialog", [](HWND dialog) { EndDialog(dialog, IDOK); }, IDOK},
      {"close box", [](HWND dialog) { WindowOf(dialog)->Platform().PressCloseBox(); }, IDCANCEL},
  };
  for (const Case& c : cases)
  {
    bool dialogWasKey = false;
    gRec.handler = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
    {
      if (msg == WM_INITDIALOG)
        platform::RunOnMainThread(
            [hwnd, &c, &dialogWasKey]
            {
              dialogWasKey = WindowOf(hwnd)->Platform().IsKey();
              c.end(hwnd);
            });
      if (msg == WM_COMMAND && wParam == IDCANCEL) EndDialog(hwnd, IDCANCEL);
      return msg == WM_INITDIALOG || msg == WM_COMMAND;
    };
    EXPECT_EQ(WEMU_DialogBox(gResources, MAKEINTRESOURCE(kResPrefs), main, TestDlgProc, 0), c.result) << c.how;
    EXPECT_TRUE(dialogWasKey) << c.how;
    EXPECT_EQ(platform::Window::KeyWindow(), &WindowOf(main)->Platform()) << c.how;
  }
  gRec.handler = nullptr;
  DestroyWindow(main);
}

// Runs the preferences dialog modally over owner and closes it once it is shown; shown is the frame it opened at.
// False when the dialog did not run to its end.
bool ShowModalOver(HWND owner, platform::Rect& shown)
{
  gRec.handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
  {
    if (msg == WM_INITDIALOG)
      platform::RunOnMainThread(
          [hwnd, &shown]
          {
            shown = WindowOf(hwnd)->Frame();
            EndDialog(hwnd, 1);
          });
    return msg == WM_INITDIALOG;
  };
  return WEMU_DialogBox(gResources, MAKEINTRESOURCE(kResPrefs), owner, TestDlgProc, 0) == 1;
}

// A modal dialog opens centred over the window it belongs to, not at the screen's corner where it is made.
TEST_F(WemuTest, ModalDialogOpensCentredOverItsOwner)
{
  HWND main = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, nullptr, 0);
  WindowOf(main)->SetFrame(platform::Rect{300, 200, 600, 400});
  platform::Rect shown;
  ASSERT_TRUE(ShowModalOver(main, shown));
  ASSERT_GT(shown.w, 0.0);
  EXPECT_DOUBLE_EQ(shown.x + shown.w / 2, 600.0);
  EXPECT_DOUBLE_EQ(shown.y + shown.h / 2, 400.0);
}

// Over a window that reaches past the screen (a main window larger than a netbook's screen, or one moved to an
// edge), the dialog stays inside the work area instead of taking its title bar or its buttons past the edge.
TEST_F(WemuTest, ModalDialogOverAnOwnerPastTheScreenStaysOnIt)
{
  const std::vector<platform::Screen> screens = platform::Screens();
  ASSERT_FALSE(screens.empty());
  const platform::Rect work = screens.front().visible;
  HWND main = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, nullptr, 0);
  const struct
  {
    const char* owner;
    platform::Rect frame;
    double x, y; // where the 200 x 100 dialog's lower-left corner goes
  } cases[] = {
      {"past the lower-left corner", {work.x - 500, work.y - 400, 600, 400}, work.x, work.y},
      {"past the top, taller than the screen",
       {work.x + 100, work.y + work.h - 100, 600, 1000},
       work.x + 300,
       work.y + work.h - 100},
      {"past the right edge", {work.x + work.w - 200, work.y + 100, 600, 400}, work.x + work.w - 200, work.y + 250},
  };
  for (const auto& c : cases)
  {
    WindowOf(main)->SetFrame(c.frame);
    platform::Rect shown;
    ASSERT_TRUE(ShowModalOver(main, shown)) << c.owner;
    EXPECT_DOUBLE_EQ(shown.x, c.x) << c.owner;
    EXPECT_DOUBLE_EQ(shown.y, c.y) << c.owner;
  }
  gRec.handler = nullptr;
  DestroyWindow(main);
}

TEST(WemuKeepInside, MovesAsLittleAsNeededAndKeepsTheTopLeftOfWhatDoesNotFit)
{
  const platform::Rect room{0, 40, 1024, 560}; // upward y: a panel 40 high along the bottom
  const struct
  {
    const char* what;
    platform::Rect frame;
    double x, y;
  } cases[] = {
      {"inside: unmoved", {100, 100, 400, 300}, 100, 100},
      {"below the panel", {100, 0, 400, 300}, 100, 40},
      {"past the top", {100, 400, 400, 300}, 100, 300},
      {"past both side edges at once: left wins", {-50, 100, 1100, 300}, 0, 100},
      {"taller than the room: its top at the room's top", {100, 0, 400, 700}, 100, -100},
  };
  for (const auto& c : cases)
  {
    const platform::Rect placed = WemuKeepInside(c.frame, room);
    EXPECT_DOUBLE_EQ(placed.x, c.x) << c.what;
    EXPECT_DOUBLE_EQ(placed.y, c.y) << c.what;
    EXPECT_DOUBLE_EQ(placed.w, c.frame.w) << c.what;
    EXPECT_DOUBLE_EQ(placed.h, c.frame.h) << c.what;
  }
}

// A message box opens over the window it is given; without one, over the key window.
TEST_F(WemuTest, MessageBoxOpensOverItsOwner)
{
  HWND main = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, nullptr, 0);
  platform::TestPromptResponder responder;
  MessageBox(main, "Please check your soundcard settings in Preferences", "Error", MB_OK);
  MessageBox(nullptr, "text", "caption", MB_OK);
  ASSERT_EQ(responder.messages.size(), 2u);
  EXPECT_EQ(responder.messages[0].owner, &WindowOf(main)->Platform());
  EXPECT_EQ(responder.messages[1].owner, nullptr);
}

TEST_F(WemuTest, CloseBoxOnModalDialogEndsAsCancel)
{
  gRec.handler = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
  {
    if (msg == WM_INITDIALOG)
      platform::RunOnMainThread([hwnd] { WemuWindowFromHandle(hwnd)->Platform().PressCloseBox(); });
    if (msg == WM_COMMAND && wParam == IDCANCEL) EndDialog(hwnd, IDCANCEL);
    return msg == WM_INITDIALOG || msg == WM_COMMAND; // WM_CLOSE stays unanswered
  };
  EXPECT_EQ(WEMU_DialogBox(gResources, MAKEINTRESOURCE(kResPrefs), nullptr, TestDlgProc, 0), IDCANCEL);
  EXPECT_EQ(gRec.Only({WM_CLOSE, WM_COMMAND, WM_DESTROY}), (Msgs{WM_CLOSE, WM_COMMAND, WM_DESTROY}));
}

TEST_F(WemuTest, EndDialogDuringInitRunsNoLoop)
{
  gRec.handler = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
  {
    if (msg == WM_INITDIALOG) EndDialog(hwnd, 17);
    return 1;
  };
  EXPECT_EQ(WEMU_DialogBox(gResources, MAKEINTRESOURCE(kResPrefs), nullptr, TestDlgProc, 0), 17);
  EXPECT_EQ(gRec.Only({WM_INITDIALOG, WM_ACTIVATE, WM_DESTROY}), (Msgs{WM_INITDIALOG, WM_DESTROY}));
}

TEST_F(WemuTest, DialogCreationFailuresAndKinds)
{
  EXPECT_EQ(WEMU_DialogBox(gResources, MAKEINTRESOURCE(999), nullptr, TestDlgProc, 0), -1);
  EXPECT_EQ(WEMU_DialogBox(gResources, MAKEINTRESOURCE(kResChild), nullptr, TestDlgProc, 0), -1);
  EXPECT_EQ(WEMU_CreateDialog(gResources, MAKEINTRESOURCE(999), nullptr, TestDlgProc, 0), nullptr);
  EXPECT_TRUE(gRec.seen.empty());

  HWND main = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  // A child resource without a parent becomes a top-level window; with one, a child view.
  HWND lone = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), nullptr, TestDlgProc, 0);
  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), main, TestDlgProc, 0);
  EXPECT_EQ(GetWindowLong(lone, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_EQ(GetParent(child), main);
  EXPECT_EQ(GetWindowLong(child, GWL_STYLE) & WS_CHILD, LONG_PTR(WS_CHILD));
  // Pseudo ids: 0x400000 under a parent is a child view; 0x400001 is a resizable top-level window.
  gRec.seen.clear();
  HWND pseudo = WEMU_CreateDialog(nullptr, reinterpret_cast<const char*>(0x400000), main, TestDlgProc, 77);
  HWND resizable = WEMU_CreateDialog(nullptr, reinterpret_cast<const char*>(0x400001), main, TestDlgProc, 0);
  EXPECT_EQ(GetParent(pseudo), main);
  EXPECT_TRUE(GetWindowLong(pseudo, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(GetWindowLong(resizable, GWL_STYLE) & (WS_CHILD | WS_THICKFRAME), LONG_PTR(WS_THICKFRAME));
  // A window without a resource gets WM_CREATE with the param itself, never WM_INITDIALOG.
  ASSERT_FALSE(gRec.seen.empty());
  EXPECT_EQ(gRec.seen[0].msg, UINT(WM_CREATE));
  EXPECT_EQ(gRec.seen[0].lParam, 77);
  EXPECT_FALSE(gRec.Saw(WM_INITDIALOG));
}

TEST_F(WemuTest, EndDialogOnModelessDialogChangesNothing)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(dlg, SW_SHOW);
  EndDialog(dlg, 3);
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_FALSE(gRec.Saw(WM_DESTROY));
}

TEST_F(WemuTest, InitDialogFocusRules)
{
  // 0xBEEF keeps the dialog view itself as the focus; 0 still hands the first focusable child the focus.
  struct Case
  {
    LRESULT answer;
    bool expectSelf;
  };
  for (const Case c : {Case{0xBEEF, true}, Case{0, false}, Case{1, false}})
  {
    static LRESULT sAnswer;
    sAnswer = c.answer;
    WEMU_DialogResourceIndex withChild{
        MAKEINTRESOURCE(1),
        "F",
        WEMU_DLGFLAG_FLIPPED,
        [](HWND view, int) { WEMU_CreateDialog(nullptr, reinterpret_cast<const char*>(0x400000), view, nullptr, 0); },
        100,
        100,
        nullptr};
    gRec.handler = [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT { return msg == WM_INITDIALOG ? sAnswer : 0; };
    HWND dlg = WEMU_CreateDialog(&withChild, MAKEINTRESOURCE(1), nullptr, TestDlgProc, 0);
    HWND firstChild = GetWindow(dlg, GW_CHILD);
    ASSERT_TRUE(firstChild);
    // WM_INITDIALOG names the focus candidate (the focus messages of the view taking the focus may follow it).
    const auto init =
        std::find_if(gRec.seen.rbegin(), gRec.seen.rend(), [](const Seen& s) { return s.msg == WM_INITDIALOG; });
    ASSERT_NE(init, gRec.seen.rend());
    EXPECT_EQ(HWND(init->wParam), firstChild);
    EXPECT_EQ(WindowOf(dlg)->FirstResponder()->Handle(), c.expectSelf ? dlg : firstChild) << c.answer;
    DestroyWindow(dlg);
  }
}

TEST_F(WemuTest, ModalDialogDestroyedWithoutEndDialogLeavesItsLoop)
{
  // Destroyed from its own handler, or through its owner, the dialog's loop ends and WEMU_DialogBox answers 0.
  struct Case
  {
    const char* name;
    bool destroyOwner;
  };
  for (const Case& c : {Case{"the dialog itself", false}, Case{"its owner", true}})
  {
    SCOPED_TRACE(c.name);
    HWND main = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, nullptr, 0);
    gRec.handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
    {
      if (msg == WM_INITDIALOG) platform::RunOnMainThread([hwnd] { SendMessage(hwnd, WM_COMMAND, IDOK, 0); });
      if (msg == WM_COMMAND) DestroyWindow(c.destroyOwner ? main : hwnd);
      return msg == WM_INITDIALOG || msg == WM_COMMAND;
    };
    // A loop that never ends would hang here; the timer fails the test instead.
    bool timedOut = false;
    platform::Timer guard(
        [&]
        {
          timedOut = true;
          WemuStopModal(WemuModalWindow());
        },
        5000, true);
    EXPECT_EQ(WEMU_DialogBox(gResources, MAKEINTRESOURCE(kResPrefs), main, TestDlgProc, 0), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(WemuModalWindow(), nullptr);
    EXPECT_EQ(IsWindow(main), c.destroyOwner ? 0 : 1);
    gRec.handler = nullptr;
    if (IsWindow(main)) DestroyWindow(main);
  }
}

TEST_F(WemuTest, HandlersThatDestroyTheirWindowMidDispatchFreeNothingInUse)
{
  // Each case destroys the window from inside a message the layer sends on its way through a call that goes on
  // using the window afterwards; AddressSanitizer reports any use of the freed window.
  struct Case
  {
    const char* name;
    UINT destroyOn;
    void (*act)(HWND dlg, HWND other);
  };
  const Case cases[] = {
      {"WM_SIZE in SetWindowPos", WM_SIZE,
       [](HWND dlg, HWND) { SetWindowPos(dlg, nullptr, 10, 20, 420, 260, SWP_NOZORDER); }},
      {"WM_GETMINMAXINFO in SetWindowPos", WM_GETMINMAXINFO,
       [](HWND dlg, HWND) { SetWindowPos(dlg, nullptr, 10, 20, 420, 260, SWP_NOZORDER); }},
      {"WM_ACTIVATE in SetFocus", WM_ACTIVATE, [](HWND dlg, HWND) { SetFocus(dlg); }},
      {"WM_GETMINMAXINFO in SetFocus", WM_GETMINMAXINFO, [](HWND dlg, HWND) { SetFocus(dlg); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
    HWND other = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, nullptr, 0);
    ShowWindow(dlg, SW_SHOW);
    ShowWindow(other, SW_SHOW); // the other window is key, so SetFocus activates the dialog again
    bool armed = true;
    gRec.handler = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
    {
      if (armed && msg == c.destroyOn && !(msg == WM_ACTIVATE && wParam == WA_INACTIVE))
      {
        armed = false;
        DestroyWindow(hwnd);
      }
      return 0;
    };
    c.act(dlg, other);
    EXPECT_FALSE(armed) << "the handler never ran";
    EXPECT_FALSE(IsWindow(dlg));
    gRec.handler = nullptr;
    DestroyWindow(other);
  }
}

TEST_F(WemuTest, ModalDialogDestroyedDuringInitRunsNoLoop)
{
  gRec.handler = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
  {
    if (msg == WM_INITDIALOG) DestroyWindow(hwnd);
    return 1;
  };
  EXPECT_EQ(WEMU_DialogBox(gResources, MAKEINTRESOURCE(kResPrefs), nullptr, TestDlgProc, 0), 0);
  EXPECT_EQ(WemuModalWindow(), nullptr);
  EXPECT_EQ(gRec.Only({WM_INITDIALOG, WM_DESTROY, WM_NCDESTROY}), (Msgs{WM_INITDIALOG, WM_DESTROY, WM_NCDESTROY}));
}
