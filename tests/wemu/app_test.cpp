// The application object with a small host: start-up messages, main window, a modal dialog and a clean quit.
#include "wemu/wemuappmain.h"

#include "platform/platform_App.h"
#include "tests/support/DisplayReached.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// WEMUAppMain appends to this in arrival order, and the test compares the whole list, so an extra,
// missing or reordered message fails it.
std::vector<int> sAppMessages;
std::vector<UINT> sMainMessages;
HWND sMain = nullptr;
int sPrefsResult = 0;

LRESULT PrefsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
  if (msg == WM_INITDIALOG)
  {
    // Answers the dialog with its own OK command, so no user is needed. EndDialog then passes 1,
    // the value the test later expects in sPrefsResult.
    platform::RunOnMainThread([hwnd] { SendMessage(hwnd, WM_COMMAND, IDOK, 0); });
    return 1;
  }
  if (msg == WM_COMMAND && wParam == IDOK) EndDialog(hwnd, 1);
  return msg == WM_COMMAND;
}

// Defined before sMainRes because that record links to it through its last member; WEMU_DialogBox
// is given only &sMainRes and has to reach 40002 through this link.
WEMU_DialogResourceIndex sPrefs{MAKEINTRESOURCE(40002), "Preferences", 0xC, nullptr, 334, 463, nullptr};
WEMU_DialogResourceIndex sMainRes{MAKEINTRESOURCE(40001), "Ardelon4", 0x1C, nullptr, 300, 300, &sPrefs};

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
  sMainMessages.push_back(msg);
  switch (msg)
  {
  case WM_INITDIALOG:
  {
    sMain = hwnd;
    const int w = 800, h = 600;
    // Centres the window: on a 1920 by 1080 screen the corner is (1920 - 800) / 2 = 560 and (1080
    // - 600) / 2 = 240.
    SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                 SWP_NOZORDER);
    ShowWindow(hwnd, SW_SHOW);
    // Once running: the preferences dialog, then the menu's quit command.
    platform::RunOnMainThread(
        []
        {
          // The call is modal, so the quit command after it is not sent until PrefsProc has ended
          // the dialog.
          sPrefsResult = WEMU_DialogBox(&sMainRes, MAKEINTRESOURCE(40002), sMain, PrefsProc, 0);
          WEMUAppMain(APPMSG_COMMAND, 40007, 0);
        });
    return 1;
  }
  case WM_COMMAND:
    if ((wParam & 0xFFFF) == 40007) DestroyWindow(hwnd);
    return 0;
  case WM_CLOSE:
    DestroyWindow(hwnd);
    return 0;
  case WM_DESTROY:
    // Cleared on destruction, so that the APPMSG_DESTROY that comes later in the quit finds no
    // window to destroy a second time.
    sMain = nullptr;
    WEMU_PostQuitMessage(nullptr);
    return 0;
  default:
    return 0;
  }
}
} // namespace

INT_PTR WEMUAppMain(int msg, INT_PTR parm1, INT_PTR)
{
  // Activation follows the display's focus, which the test does not control.
  if (msg != APPMSG_ACTIVATE) sAppMessages.push_back(msg);
  switch (msg)
  {
  case APPMSG_LOADED:
    WEMU_CreateDialog(&sMainRes, MAKEINTRESOURCE(40001), nullptr, MainProc, 0);
    return 0;
  case APPMSG_DESTROY:
    if (sMain) DestroyWindow(sMain);
    return 0;
  case APPMSG_COMMAND:
    // Passes the command id on to MainProc, where 40007 destroys the window and so starts the
    // quit. An id of 0 in the low word is dropped.
    if (sMain && (parm1 & 0xFFFF)) SendMessage(sMain, WM_COMMAND, WPARAM(parm1 & 0xFFFF), 0);
    return 0;
  default:
    return 0;
  }
}

TEST(WemuApplication, StartsRunsModalDialogAndQuits)
{
  setenv("NO_AT_BRIDGE", "1", 0); // no accessibility bus: it keeps allocations until exit
  char name[] = "wemu_app_test";
  char* argv[] = {name, nullptr};
  const int status = WEMU_ApplicationMain(1, argv);
  // Checked first, since the later expectations mean nothing if the application did not start.
  ASSERT_TRUE(platform::ApplicationStarted()) << testsupport::DisplayReached().message();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(sAppMessages, (std::vector<int>{APPMSG_ONLOAD, APPMSG_LOADED, APPMSG_SHOULDOPENUNTITLED, APPMSG_COMMAND,
                                            APPMSG_SHOULDQUIT, APPMSG_DESTROY}));
  EXPECT_EQ(sPrefsResult, 1);
  ASSERT_FALSE(sMainMessages.empty());
  EXPECT_EQ(sMainMessages.front(), UINT(WM_INITDIALOG));
  EXPECT_EQ(sMainMessages.back(), UINT(WM_NCDESTROY));
  EXPECT_EQ(sMain, nullptr);
  EXPECT_EQ(g_wemu_terminating, 1);
}
