// Top-level windows and geometry: rectangles in upward screen coordinates, size limits, zoom, order and parents.
#include "wemu_test_host.h"

#include "platform/platform_App.h"

// RECT lives in the global namespace, so its comparison and printing do too.
static bool operator==(const RECT& a, const RECT& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const RECT& r)
{
  return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

TEST_F(WemuTest, RectanglesAndCentringInScreenCoordinates)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  // Centre as the host does, from the screen size.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_GT(sw, 300);
  const int x = (sw - 300) / 2, y = (sh - 200) / 2;
  SetWindowPos(dlg, nullptr, x, y, 300, 200, SWP_NOZORDER);
  RECT window, content, client;
  GetWindowRect(dlg, &window);
  EXPECT_EQ(window, (RECT{x, y, x + 300, y + 200})); // top is the lower edge
  GetWindowRect(HWND(WemuWindowFromHandle(dlg)), &content);
  EXPECT_EQ(content, window);
  GetClientRect(dlg, &client);
  EXPECT_EQ(client, (RECT{0, 0, 300, 200}));

  // The child sits at client (30, 50) from the dialog's top-left; its screen top is greater than its bottom.
  SetWindowPos(child, nullptr, 30, 50, 80, 40, SWP_NOZORDER);
  RECT childRect;
  GetWindowRect(child, &childRect);
  EXPECT_EQ(childRect, (RECT{x + 30, y + 200 - 50, x + 110, y + 200 - 90}));
  POINT p{5, 6};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, x + 35);
  EXPECT_EQ(p.y, y + 200 - 56);
  ScreenToClient(dlg, &p);
  EXPECT_EQ(p.x, 35);
  EXPECT_EQ(p.y, 56);

  // WM_NCCALCSIZE shrinks the client rectangle.
  gRec.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
  {
    if (msg != WM_NCCALCSIZE) return 0;
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    params->rgrc[0].right -= 10;
    params->rgrc[0].bottom -= 4;
    return 1;
  };
  GetClientRect(dlg, &client);
  EXPECT_EQ(client, (RECT{0, 0, 290, 196}));
}

TEST_F(WemuTest, SizeLimitsFromTheProcedureClampSetWindowPos)
{
  gRec.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
  {
    if (msg != WM_GETMINMAXINFO) return 0;
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize = POINT{400, 300};
    info->ptMaxTrackSize.y = 500; // x stays at the platform's maximum
    return 0;
  };
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  RECT r;
  SetWindowPos(dlg, HWND_TOP, 0, 0, 200, 900, 0);
  GetWindowRect(dlg, &r);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom - r.top, 500);
  SetWindowPos(dlg, nullptr, 0, 0, 5000, -450, 0); // a negative height counts as its size
  GetWindowRect(dlg, &r);
  EXPECT_EQ(r.right - r.left, 5000);
  EXPECT_EQ(r.bottom - r.top, 450);
  const RECT before = r;
  gRec.seen.clear();
  SetWindowPos(dlg, nullptr, 99, 99, 10, 10, SWP_NOMOVE | SWP_NOSIZE);
  GetWindowRect(dlg, &r);
  EXPECT_EQ(r, before);
  EXPECT_FALSE(gRec.Saw(WM_SIZE));
}

TEST_F(WemuTest, ZoomReportsMaximizedOnceThenRestored)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  auto sizes = []
  {
    std::vector<WPARAM> out;
    for (const Seen& s : gRec.seen)
      if (s.msg == WM_SIZE && s.wParam != 0) out.push_back(s.wParam);
    return out;
  };
  gRec.seen.clear();
  ShowWindow(dlg, SW_SHOWMAXIMIZED);
  EXPECT_EQ(sizes(), std::vector<WPARAM>{SIZE_MAXIMIZED});
  gRec.seen.clear();
  ShowWindow(dlg, SW_RESTORE);
  EXPECT_TRUE(gRec.Saw(WM_SIZE));
  EXPECT_TRUE(sizes().empty()); // SIZE_RESTORED
  gRec.seen.clear();
  RECT r;
  GetWindowRect(dlg, &r);
  SetWindowPos(dlg, nullptr, r.left + 5, r.top, 300, 200, 0); // same size: no WM_SIZE from the window
  EXPECT_EQ(gRec.Only({WM_SIZE}).size(), 1u);                 // only the content view's own frame report
}

TEST_F(WemuTest, SiblingOrderAndRelations)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND a = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  HWND b = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  HWND c = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  SetWindowLong(b, GWL_ID, 12);
  EXPECT_EQ(GetDlgItem(dlg, 12), b);
  EXPECT_EQ(GetDlgItem(dlg, 0), dlg);
  EXPECT_EQ(GetWindow(dlg, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(dlg, GW_HWNDFIRST), dlg);
  EXPECT_EQ(GetWindow(dlg, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(a, GW_HWNDPREV), nullptr);
  EXPECT_TRUE(IsChild(dlg, c));
  EXPECT_FALSE(IsChild(c, dlg));
  EXPECT_FALSE(IsChild(dlg, dlg));

  auto order = [&]
  {
    std::vector<HWND> out;
    for (HWND h = GetWindow(dlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
  };
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
  SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); // directly in front of c
  EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));
  SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));

  std::vector<HWND> enumerated;
  EnumChildWindows(
      dlg,
      [](HWND h, LPARAM lp) -> BOOL
      {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return 1;
      },
      LPARAM(&enumerated));
  EXPECT_EQ(enumerated, order());

  // Hiding a child that has the focus leaves the window without a focused control.
  ShowWindow(dlg, SW_SHOW);
  SetFocus(c);
  EXPECT_EQ(GetFocus(), c);
  ShowWindow(c, SW_HIDE);
  EXPECT_NE(GetFocus(), c);
  EXPECT_FALSE(IsWindowVisible(c));
  EXPECT_EQ(GetWindowLong(c, GWL_STYLE), LONG_PTR(WS_CHILD));
}

TEST_F(WemuTest, SetParentMovesViewsBetweenWindows)
{
  HWND first = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND second = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), first, TestDlgProc, 0);
  SetDlgItemText(child, 0, "Floating");
  EXPECT_EQ(SetParent(child, second), first);
  EXPECT_EQ(GetParent(child), second);
  // A child made top-level gets its own window with its text as the title.
  EXPECT_EQ(SetParent(child, nullptr), nullptr);
  EXPECT_EQ(GetWindowLong(child, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_TRUE(IsWindow(child));
  char title[32];
  GetDlgItemText(HWND(WemuWindowFromHandle(child)), 0, title, sizeof(title));
  EXPECT_STREQ(title, "Floating");
  // A top-level view moved into another window leaves its old window destroyed.
  WemuWindow* oldWindow = WemuWindowFromHandle(child);
  EXPECT_EQ(SetParent(child, first), first);
  EXPECT_FALSE(WemuIsLiveWindow(oldWindow));
  EXPECT_EQ(GetParent(child), first);
}

TEST_F(WemuTest, HitTestingAndWindowFromPoint)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  SetWindowPos(dlg, nullptr, 100, 100, 300, 200, SWP_NOZORDER);
  SetWindowPos(child, nullptr, 0, 0, 80, 40, SWP_NOZORDER); // the dialog's top-left corner
  ShowWindow(child, SW_SHOW);
  ShowWindow(dlg, SW_SHOW);
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), dlg);     // bottom-left corner: inside
  EXPECT_EQ(WindowFromPoint(POINT{400, 300}), nullptr); // top-right corner: outside
  EXPECT_EQ(WindowFromPoint(POINT{110, 295}), child);
  EXPECT_EQ(WindowFromPoint(POINT{5000, 5000}), nullptr);
  // The default hit test answers client for points inside the window rectangle.
  EXPECT_EQ(DefWindowProc(dlg, WM_NCHITTEST, 0, MAKELPARAM(150, 150)), HTCLIENT);
  EXPECT_EQ(DefWindowProc(dlg, WM_NCHITTEST, 0, MAKELPARAM(50, 150)), HTNOWHERE);
  EXPECT_EQ(DefWindowProc(child, WM_NCHITTEST, 0, MAKELPARAM(110, 295)), HTCLIENT);
}
