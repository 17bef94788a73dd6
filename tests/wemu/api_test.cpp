// The window API on layer views: window longs, texts, properties, capture and the default procedure.
#include "wemu_test_host.h"

#include <cstring>
#include <string>

TEST_F(WemuTest, WindowLongsAndExtraData)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  EXPECT_EQ(SetWindowLong(dlg, GWL_USERDATA, 77), 0);
  EXPECT_EQ(SetWindowLong(dlg, GWL_USERDATA, 78), 77);
  EXPECT_EQ(GetWindowLong(dlg, GWL_USERDATA), 78);
  EXPECT_EQ(GetWindowLong(dlg, DWL_DLGPROC), reinterpret_cast<LONG_PTR>(&TestDlgProc));
  EXPECT_EQ(GetWindowLong(dlg, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&WemuDialogDefaultWindowProc));

  // Byte indexes share 8-byte slots; indexes beyond the 32 slots are refused rather than written.
  SetWindowLong(dlg, 9, 1111);
  EXPECT_EQ(GetWindowLong(dlg, 15), 1111);
  SetWindowLong(dlg, 255, 2222);
  EXPECT_EQ(GetWindowLong(dlg, 248), 2222);
  for (int index : {256, 12345, -1, -9, 1 << 30})
  {
    EXPECT_EQ(SetWindowLong(dlg, index, 0x5555), 0) << index;
    EXPECT_EQ(GetWindowLong(dlg, index), 0) << index;
  }
  EXPECT_EQ(GetWindowLong(dlg, 0), 0);
  EXPECT_EQ(GetWindowLong(nullptr, GWL_USERDATA), 0);

  // Style of a visible titled, non-resizable top-level dialog.
  ShowWindow(dlg, SW_SHOW);
  EXPECT_EQ(GetWindowLong(dlg, GWL_STYLE), LONG_PTR(WS_VISIBLE | WS_CAPTION));

  // A dialog procedure swapped through the long is the one that answers from then on.
  static int sOther = 0;
  SetWindowLong(dlg, DWL_DLGPROC,
                reinterpret_cast<LONG_PTR>(+[](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT
                                           {
                                             if (msg == 0x401) sOther++;
                                             return 9;
                                           }));
  EXPECT_EQ(SendMessage(dlg, 0x401, 0, 0), 9);
  EXPECT_EQ(sOther, 1);
}

TEST_F(WemuTest, OwnerThroughWindowLong)
{
  HWND a = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND b = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  EXPECT_EQ(GetWindowLong(b, GWL_HWNDPARENT), 0);
  EXPECT_EQ(SetWindowLong(b, GWL_HWNDPARENT, LONG_PTR(a)), 0);
  EXPECT_EQ(GetWindowLong(b, GWL_HWNDPARENT), LONG_PTR(a));
  gRec.seen.clear();
  DestroyWindow(a); // b goes with its new owner
  EXPECT_FALSE(IsWindow(b));
}

TEST_F(WemuTest, WindowTextAndNumbers)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  SetWindowLong(child, GWL_ID, 5);

  const std::string longText(2000, 'x');
  EXPECT_TRUE(SetDlgItemText(dlg, 5, longText.c_str()));
  EXPECT_EQ(GetWindowTextLength(child), 1023); // the text keeps its first 1023 bytes
  char buf[8] = "unset";
  EXPECT_TRUE(GetDlgItemText(dlg, 5, buf, 1));
  EXPECT_STREQ(buf, "");
  memcpy(buf, "keep", 5);
  EXPECT_TRUE(GetDlgItemText(dlg, 5, buf, 0)); // no room: nothing is written
  EXPECT_STREQ(buf, "keep");
  EXPECT_TRUE(GetDlgItemText(dlg, 5, buf, sizeof(buf)));
  EXPECT_STREQ(buf, "xxxxxxx");
  EXPECT_FALSE(GetDlgItemText(dlg, 99, buf, sizeof(buf)));

  // A content view's text is its window's title.
  SetDlgItemText(dlg, 0, "Renamed");
  EXPECT_EQ(WemuWindowFromHandle(dlg)->Platform().Title(), "Renamed");

  struct Case
  {
    const char* text;
    BOOL isSigned;
    int value;
    BOOL translated;
  };
  const Case cases[] = {
      {" 42", 1, 42, 1}, {"\t-7", 1, -7, 1}, {"-7", 0, 0, 0}, {"abc", 1, 0, 0}, {"0", 0, 0, 1}, {"", 1, 0, 0},
  };
  for (const Case& c : cases)
  {
    SetDlgItemText(dlg, 5, c.text);
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dlg, 5, &translated, c.isSigned), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  SetDlgItemInt(dlg, 5, -1, 0);
  GetDlgItemText(dlg, 5, buf, sizeof(buf));
  char wide[16];
  GetDlgItemText(dlg, 5, wide, sizeof(wide));
  EXPECT_STREQ(wide, "4294967295");
}

TEST_F(WemuTest, PropertiesByStringAndAtom)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  int a = 0, b = 0;
  auto count = [](HWND, const char*, void*, LPARAM lp) -> BOOL
  {
    ++*reinterpret_cast<int*>(lp);
    return 1;
  };
  int n = 0;
  EXPECT_EQ(EnumPropsEx(dlg, count, LPARAM(&n)), -1); // no properties at all
  char key[] = "name";
  EXPECT_TRUE(SetProp(dlg, key, &a));
  EXPECT_TRUE(SetProp(dlg, "name", &b));
  strcpy(key, "gone"); // the layer kept its own copy of the name
  EXPECT_EQ(GetProp(dlg, "name"), &b);
  const char* atom = reinterpret_cast<const char*>(uintptr_t(5));
  SetProp(dlg, atom, &a);
  EXPECT_EQ(GetProp(dlg, atom), &a);
  EXPECT_EQ(GetProp(dlg, "5"), nullptr);
  EXPECT_EQ(EnumPropsEx(dlg, count, LPARAM(&n)), 1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(RemoveProp(dlg, "name"), &b);
  EXPECT_EQ(GetProp(dlg, "name"), nullptr);
  EXPECT_EQ(SetProp(nullptr, "x", &a), 0);
  // The remaining property goes with the window (AddressSanitizer would report it otherwise).
}

TEST_F(WemuTest, CaptureChangeNotifications)
{
  HWND a = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND b = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  gRec.seen.clear();
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(a), a);
  EXPECT_FALSE(gRec.Saw(WM_CAPTURECHANGED)); // the same window twice: no change
  EXPECT_EQ(SetCapture(b), a);
  ASSERT_EQ(gRec.Only({WM_CAPTURECHANGED}).size(), 1u);
  EXPECT_EQ(gRec.seen.back().hwnd, a);
  EXPECT_EQ(gRec.seen.back().lParam, LPARAM(b));
  ReleaseCapture();
  EXPECT_EQ(gRec.seen.back().hwnd, b);
  EXPECT_EQ(GetCapture(), nullptr);
  gRec.seen.clear();
  ReleaseCapture();
  EXPECT_TRUE(gRec.seen.empty());
  // A window that is destroyed while holding the capture gives it up.
  SetCapture(a);
  DestroyWindow(a);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WemuTest, SendMessageAndDefaultAnswers)
{
  EXPECT_EQ(SendMessage(nullptr, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(SendMessage(reinterpret_cast<HWND>(uintptr_t(0x1234)), WM_CLOSE, 0, 0), 0); // not a handle
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  // The window handle reaches its content view.
  gRec.handler = [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT { return msg == 0x402 ? 11 : 0; };
  EXPECT_EQ(SendMessage(HWND(WemuWindowFromHandle(dlg)), 0x402, 0, 0), 11);
  // Unanswered wheel messages travel from a child to the dialog; the dialog itself answers 0.
  gRec.seen.clear();
  gRec.handler = nullptr;
  EXPECT_EQ(SendMessage(child, WM_MOUSEWHEEL, 120, 0), 0);
  EXPECT_EQ(gRec.Messages(), (std::vector<UINT>{WM_MOUSEWHEEL, WM_MOUSEWHEEL}));
  EXPECT_EQ(gRec.seen[1].hwnd, dlg);
  EXPECT_EQ(DefWindowProc(dlg, WM_KEYDOWN, VK_TAB, FVIRTKEY), 69);
  EXPECT_EQ(DefWindowProc(dlg, 0x999, 0, 0), 0);
}

TEST_F(WemuTest, StyleChangeRebuildsTheFrameAroundTheSameView)
{
  HWND owner = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), owner, TestDlgProc, 0);
  HWND owned = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), dlg, TestDlgProc, 0);
  SetWindowPos(dlg, nullptr, 40, 50, 320, 210, SWP_NOZORDER);
  ShowWindow(dlg, SW_SHOW);
  RECT before;
  GetWindowRect(dlg, &before);
  const WemuWindow* oldFrame = WemuWindowFromHandle(dlg);
  gRec.seen.clear();

  EXPECT_EQ(SetWindowLong(dlg, GWL_STYLE, LONG_PTR(WS_CAPTION | WS_THICKFRAME)), 0);
  const WemuWindow* newFrame = WemuWindowFromHandle(dlg);
  ASSERT_TRUE(newFrame);
  EXPECT_NE(newFrame, oldFrame);
  EXPECT_FALSE(WemuIsLiveWindow(oldFrame));
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_EQ(GetWindowLong(dlg, GWL_STYLE), LONG_PTR(WS_VISIBLE | WS_CAPTION | WS_THICKFRAME));
  char title[64];
  GetDlgItemText(dlg, 0, title, sizeof(title));
  EXPECT_STREQ(title, "Main");
  RECT after;
  GetWindowRect(dlg, &after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof(RECT)), 0);
  // The owner keeps the view's window and the window keeps what it owned; the view itself was never destroyed.
  EXPECT_EQ(GetWindowLong(dlg, GWL_HWNDPARENT), LONG_PTR(owner));
  EXPECT_EQ(GetWindowLong(owned, GWL_HWNDPARENT), LONG_PTR(dlg));
  for (const Seen& s : gRec.seen) EXPECT_NE(s.msg, UINT(WM_DESTROY));

  // The same caption bits change nothing; dropping the caption gives a borderless frame.
  SetWindowLong(dlg, GWL_STYLE, LONG_PTR(WS_VISIBLE | WS_CAPTION | WS_THICKFRAME));
  EXPECT_EQ(WemuWindowFromHandle(dlg), newFrame);
  SetWindowLong(dlg, GWL_STYLE, 0);
  EXPECT_EQ(GetWindowLong(dlg, GWL_STYLE), LONG_PTR(WS_VISIBLE));
  EXPECT_EQ(WemuWindowFromHandle(dlg)->Platform().StyleMask(), 0u);

  DestroyWindow(owner); // the rebuilt window and what it owns go with the owner
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_FALSE(IsWindow(owned));
}
