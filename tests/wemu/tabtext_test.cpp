// Tab controls, progress bars, multi-line text views and owner-drawn buttons: their functions and messages, and
// what a dialog procedure receives when the user switches tabs, types or clicks (real input through the X server).
#include "wemu_test_host.h"
#include "xtest_input.h"

#include "wemu/wemu-buttoncells.h"
#include "wemu/wemu-progind.h"
#include "wemu/wemu-tabview.h"
#include "wemu/wemu-textview.h"

#include <string>
#include <vector>

namespace
{
// Drives tab, progress, edit and owner-drawn button controls through handle-based calls, then
// compares return values, the state of the view behind each handle and what the dialog procedure
// was sent. A test first calls this helper, because the dialog it makes becomes the parent of the
// controls created next. The shared gRec links the two sides: its handler supplies the dialog's
// answers and its seen list keeps the messages, which Commands() filters down to control
// notifications. Tests with real input must show the dialog first and then wait, since clicks and
// keys come back through the event loop.
HWND NewDialog()
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  // Factors of 1 and offsets of 0 leave later control sizes unscaled: the 60 by 24 button below is
  // drawn in a rectangle of exactly 60 by 24.
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  return dlg;
}

int InsertTab(HWND tabs, int index, const char* text)
{
  // TCIF_TEXT marks the text pointer as filled in; an item without that bit is refused with -1.
  TCITEM item{TCIF_TEXT, const_cast<char*>(text)};
  return TabCtrl_InsertItem(tabs, index, &item);
}

std::vector<int> gTabNotices; // the codes of WM_NOTIFY as they arrive
void RecordTabs()
{
  // The vector lives as long as the program, so notices of an earlier test would otherwise be
  // counted here.
  gTabNotices.clear();
  gRec.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
  {
    // lParam points to an NMHDR only for WM_NOTIFY, so the message is tested before the pointer is
    // followed.
    if (msg == WM_NOTIFY) gTabNotices.push_back(reinterpret_cast<const NMHDR*>(static_cast<intptr_t>(lParam))->code);
    return 0;
  };
}

// The notification codes of WM_COMMAND that the procedure saw.
std::vector<int> Commands()
{
  std::vector<int> out;
  // The high word of wParam is the notification code and the low word the control's id, so 95 with
  // EN_CHANGE yields EN_CHANGE here.
  for (const Seen& s : gRec.seen)
    if (s.msg == WM_COMMAND) out.push_back(int(s.wParam >> 16));
  return out;
}

// Passes a string pointer through the integer message parameter. The string must outlive the call,
// which literals do.
LPARAM Text(const char* s)
{
  return LPARAM(reinterpret_cast<intptr_t>(s));
}
} // namespace

TEST_F(WemuTest, TabControlFunctions)
{
  NewDialog();
  HWND tabs = WEMU_MakeControl("", 80, "SysTabControl32", 0, 10, 10, 250, 120, 0);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(WemuViewFromHandle(tabs)->Frame(), (platform::Rect{10, 9, 250, 126})); // one higher, six taller
  RecordTabs();
  EXPECT_EQ(InsertTab(tabs, 0, "One"), 0);
  // An index past the end appends, and the result is the place really taken: 5 with one tab
  // present gives 1, 99 with two gives 2.
  EXPECT_EQ(InsertTab(tabs, 5, "Two"), 1);
  EXPECT_EQ(InsertTab(tabs, 99, "Three"), 2);
  TCITEM bare{0, const_cast<char*>("x")};
  EXPECT_EQ(TabCtrl_InsertItem(tabs, 0, &bare), -1);
  EXPECT_EQ(TabCtrl_GetItemCount(tabs), 3);
  EXPECT_TRUE(gTabNotices.empty()); // insertion selects the first tab without a notice

  // Returns the previous selection, here 0 from the first insertion. Unlike an insertion, a
  // selection made by the program does send TCN_SELCHANGE.
  EXPECT_EQ(TabCtrl_SetCurSel(tabs, 2), 0);
  EXPECT_EQ(gTabNotices, std::vector<int>{TCN_SELCHANGE});
  EXPECT_EQ(TabCtrl_SetCurSel(tabs, 7), 2); // out of range: nothing changes
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 2);
  EXPECT_EQ(TabCtrl_SetCurSel(nullptr, 0), -1);
  // With three tabs the valid indices are 0 to 2, so 3 is refused and only the next call removes
  // one.
  EXPECT_EQ(TabCtrl_DeleteItem(tabs, 3), 0);
  EXPECT_EQ(TabCtrl_DeleteItem(tabs, 0), 1);
  EXPECT_EQ(TabCtrl_GetItemCount(tabs), 2);

  RECT r{0, 0, 100, 100};
  // Passing false turns the control's rectangle into its page area: 7 off the left and right, 26
  // off the top and 3 off the bottom, so 100 becomes 93 and 97.
  EXPECT_EQ(TabCtrl_AdjustRect(tabs, false, &r), 1);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.right, 93);
  EXPECT_EQ(r.bottom, 97);
  // Passing true adds the same margins back: top 26 - 26 = 0 and right 93 + 7 = 100.
  TabCtrl_AdjustRect(tabs, true, &r);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 100);
}

TEST_F(WemuTest, ClickingATabSwitchesAndNotifies)
{
  HWND dlg = NewDialog();
  HWND tabs = WEMU_MakeControl("", 80, "SysTabControl32", 0, 10, 10, 250, 120, 0);
  // Index 99 appends each time, so the tabs keep the list's order and index 1 is "Two".
  for (const char* t : {"One", "Two", "Three"}) InsertTab(tabs, 99, t);
  ASSERT_TRUE(xinput::Show(dlg));
  RecordTabs();
  auto* view = static_cast<Wemu_vArdelon4_tabview*>(WemuViewFromHandle(tabs));
  platform::Rect area;
  // The area is in the view's own coordinates, which Click also takes; without a valid one there
  // is nothing to aim at.
  ASSERT_TRUE(view->Tabs().TabArea(1, area));
  xinput::Click(view, area.x + area.w / 2, area.y + area.h / 2);
  ASSERT_TRUE(xinput::WaitFor([] { return !gTabNotices.empty(); }));
  EXPECT_EQ(gTabNotices, std::vector<int>{TCN_SELCHANGE});
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 1);
}

TEST_F(WemuTest, ProgressBarRanges)
{
  NewDialog();
  HWND bar = WEMU_MakeControl("", 90, "msctls_progress32", 0, 10, 10, 200, 12, 0);
  ASSERT_NE(bar, nullptr);
  auto* view = static_cast<Wemu_vArdelon4_progind*>(WemuViewFromHandle(bar));
  // The steps run in order on one bar, so each expectation builds on the state before it. A range
  // packs the minimum in the low word and the maximum in the high word: 0x00640000 is 0 to 100.
  // The words are unsigned, so 0xFFFF is 65535 and not -1. Changing the range keeps the value: 75
  // in 50 to 150 gives (75 - 50) / 100 = 0.25.
  struct Step
  {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    double min, max, value, fraction;
  } steps[] = {
      {PBM_SETRANGE, 0, 0x00640000, 0, 100, 0, 0},
      {PBM_SETPOS, 25, 0, 0, 100, 25, 0.25},
      {PBM_DELTAPOS, 50, 0, 0, 100, 75, 0.75},
      {PBM_SETRANGE, 0, MAKELPARAM(50, 150), 50, 150, 75, 0.25},
      {PBM_SETRANGE, 0, MAKELPARAM(0xFFFF, 0), 65535, 0, 75, 0}, // a reversed range shows an empty bar
      {WM_SETTEXT, 1, 0, 65535, 0, 75, 0},                       // anything else does nothing
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(testing::Message() << std::hex << s.msg << " " << s.lParam);
    // Each message answers 0; PBM_SETPOS and PBM_DELTAPOS do not return the old position.
    EXPECT_EQ(SendMessage(bar, s.msg, s.wParam, s.lParam), 0);
    EXPECT_EQ(view->Minimum(), s.min);
    EXPECT_EQ(view->Maximum(), s.max);
    EXPECT_EQ(view->Value(), s.value);
    EXPECT_NEAR(view->Bar().Fraction(), s.fraction, 1e-9);
  }
}

TEST_F(WemuTest, TextViewEditMessages)
{
  HWND dlg = NewDialog();
  HWND edit = WEMU_MakeEditField(95, 10, 10, 200, 80, int(WS_VSCROLL));
  ASSERT_NE(edit, nullptr);
  char name[16];
  GetClassName(edit, name, sizeof(name));
  EXPECT_STREQ(name, "Edit");
  SetDlgItemText(dlg, 95, "hello world");
  int start = -1, end = -1;
  auto sel = [&]
  {
    // EM_GETSEL writes through the two pointers, which is why start and end are captured by
    // reference.
    SendMessage(edit, EM_GETSEL, WPARAM(reinterpret_cast<uintptr_t>(&start)), LPARAM(reinterpret_cast<intptr_t>(&end)));
    return std::make_pair(start, end);
  };
  // The text has 11 characters. An end before the start collapses to the start, a start of -1
  // gives an empty selection at 0, an end of -1 means the end of the text, and positions beyond it
  // are cut to 11.
  struct Select
  {
    LPARAM from, to;
    std::pair<int, int> expect;
  } selects[] = {{2, 5, {2, 5}}, {2, 1, {2, 2}}, {-1, 4, {0, 0}}, {6, -1, {6, 11}}, {50, 60, {11, 11}}};
  for (const Select& s : selects)
  {
    SendMessage(edit, EM_SETSEL, WPARAM(s.from), s.to);
    EXPECT_EQ(sel(), s.expect) << s.from << ".." << s.to;
  }
  SendMessage(edit, EM_SETSEL, 0, 5);
  SendMessage(edit, EM_REPLACESEL, 0, Text("goodbye"));
  char buf[64];
  GetDlgItemText(dlg, 95, buf, sizeof(buf));
  EXPECT_STREQ(buf, "goodbye world");
  SendMessage(edit, EM_SETSEL, 3, 3);
  SendMessage(edit, EM_REPLACESEL, 0, Text("")); // empty text, empty selection: nothing
  GetDlgItemText(dlg, 95, buf, sizeof(buf));
  EXPECT_STREQ(buf, "goodbye world");
  // Selects " world", from 7 to the end. Empty text does nothing to an empty selection but deletes
  // a filled one.
  SendMessage(edit, EM_SETSEL, 7, -1);
  SendMessage(edit, EM_REPLACESEL, 0, Text(""));
  GetDlgItemText(dlg, 95, buf, sizeof(buf));
  EXPECT_STREQ(buf, "goodbye");
  auto* view = static_cast<Wemu_vArdelon4_textview*>(WemuViewFromHandle(edit));
  EXPECT_TRUE(view->wemuWantsContextMenu());
  WEMU_DisableContextMenu(edit, true);
  EXPECT_FALSE(view->wemuWantsContextMenu());
  SetDlgItemText(dlg, 95, "");
  SendMessage(edit, EM_REPLACESEL, 0, Text("fresh"));
  GetDlgItemText(dlg, 95, buf, sizeof(buf));
  EXPECT_STREQ(buf, "fresh");
  EXPECT_TRUE(Commands().empty()); // the program's changes report nothing
}

TEST_F(WemuTest, TypingInATextViewReportsFocusAndChanges)
{
  HWND dlg = NewDialog();
  HWND edit = WEMU_MakeEditField(95, 10, 10, 200, 80, int(WS_VSCROLL | WS_HSCROLL));
  ASSERT_TRUE(xinput::Show(dlg));
  // The click gives the view the keyboard focus, without which the typed keys would not reach it.
  xinput::Click(WemuViewFromHandle(edit), 40, 20);
  ASSERT_TRUE(xinput::WaitFor([] { return !Commands().empty(); }));
  EXPECT_EQ(Commands(), std::vector<int>{EN_SETFOCUS});
  xinput::Type("ok");
  // Waits for at least three codes, then compares the exact list, so a surplus notification that
  // has arrived by then also fails the test.
  ASSERT_TRUE(xinput::WaitFor([] { return Commands().size() >= 3; }));
  EXPECT_EQ(Commands(), (std::vector<int>{EN_SETFOCUS, EN_CHANGE, EN_CHANGE}));
  char buf[16];
  GetDlgItemText(dlg, 95, buf, sizeof(buf));
  EXPECT_STREQ(buf, "ok");
  EXPECT_EQ(int(Commands().size()), 3);
  for (const Seen& s : gRec.seen)
    if (s.msg == WM_COMMAND)
    {
      EXPECT_EQ(int(s.wParam & 0xFFFF), 95);
      EXPECT_EQ(s.lParam, LPARAM(reinterpret_cast<intptr_t>(edit)));
    }
}

TEST_F(WemuTest, OwnerDrawnButtonsAskTheirDialogToDrawThem)
{
  HWND dlg = NewDialog();
  HWND button = WEMU_MakeControl("Hidden", 97, "Button", BS_OWNERDRAW, 20, 20, 60, 24, 0);
  ASSERT_NE(button, nullptr);
  // Holds copies of the fields, so the checks need not touch the DRAWITEMSTRUCT after its message
  // has returned.
  struct Drawn
  {
    UINT type, id;
    HWND item;
    RECT rect;
    bool hadContext;
    WPARAM wParam;
  };
  // Static, so the handler and the wait condition reach it without captures; it must therefore be
  // emptied by hand.
  static std::vector<Drawn> drawn;
  drawn.clear();
  gRec.handler = [](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT
  {
    if (msg != WM_DRAWITEM) return 0;
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(static_cast<intptr_t>(lParam));
    drawn.push_back(Drawn{d->CtlType, d->CtlID, d->hwndItem, d->rcItem, d->hDC != nullptr, wParam});
    return 1;
  };
  ASSERT_TRUE(xinput::Show(dlg));
  ASSERT_TRUE(xinput::WaitFor([] { return !drawn.empty(); }));
  // This refers into the vector, which another repaint may grow, so its checks come before the
  // click below.
  const Drawn& d = drawn.front();
  EXPECT_EQ(d.type, UINT(ODT_BUTTON));
  EXPECT_EQ(d.id, 97u);
  EXPECT_EQ(d.wParam, 97u);
  EXPECT_EQ(d.item, button);
  EXPECT_TRUE(d.hadContext);
  // The rectangle is in the button's own coordinates: it starts at 0, 0 although the button sits
  // at 20, 20 in the dialog.
  EXPECT_EQ(d.rect.left, 0);
  EXPECT_EQ(d.rect.top, 0);
  EXPECT_EQ(d.rect.right, 60);
  EXPECT_EQ(d.rect.bottom, 24);

  // It is still a button: a click reports.
  xinput::Click(WemuViewFromHandle(button), 30, 12);
  ASSERT_TRUE(xinput::WaitFor([] { return !Commands().empty(); }));
  EXPECT_EQ(Commands(), std::vector<int>{BN_CLICKED});
}
