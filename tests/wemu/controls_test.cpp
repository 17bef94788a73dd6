// Dialog controls: placement from resource records, the combo, button and trackbar messages, notifications to
// the dialog (the user's actions only), radio groups, class names and control texts.
#include "wemu_test_host.h"

#include "wemu/wemu-controls.h"
#include "wemu/wemu-menu.h"
#include "platform/platform_App.h"

#include <cmath>

#include <cstring>
#include <string>

namespace
{
// Callers that go on to Control() must name an existing control, since the result is used without
// a test; FrameOf does test it.
WemuControl* Ctl(HWND dlg, int id)
{
  return WemuControlFromHandle(GetDlgItem(dlg, id));
}

platform::Rect FrameOf(HWND dlg, int id)
{
  WemuControl* c = Ctl(dlg, id);
  // A frame that none of the expected ones equals, so a missing control fails the comparison
  // instead of being dereferenced.
  return c ? c->Frame() : platform::Rect{-1, -1, -1, -1};
}

HWND NewDialog()
{
  return WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
}

// Packs a pointer into a message parameter. It serves input texts and also the buffers that
// CB_GETLBTEXT writes to, so the memory has to outlive the SendMessage call.
LPARAM Text(const char* s)
{
  return LPARAM(reinterpret_cast<intptr_t>(s));
}

// The WM_COMMAND messages the procedure saw, as (id, code).
std::vector<std::pair<int, int>> Commands()
{
  std::vector<std::pair<int, int>> out;
  for (const Seen& s : gRec.seen)
    if (s.msg == WM_COMMAND) out.emplace_back(int(s.wParam & 0xFFFF), int(s.wParam >> 16));
  return out;
}
} // namespace

TEST_F(WemuTest, ControlsTakeScaledFramesFromRecords)
{
  HWND dlg = NewDialog();
  const WEMU_DialogItemRecord records[] = {
      {"__WEMU_COMBO", 0, 0, "", 40009, 20, 35, 100, 100, 3},
      {"__WEMU_LABEL", -1, 0, "Driver Type", 7, 22, 25, 38, 8, 0},
      {"__WEMU_GROUP", 0, 0, "Audio Device Settings", 8, 5, 10, 210, 170, 0},
      {"__WEMU_BUTTON", 1, 0, "OK", IDOK, 110, 285, 50, 14, 0},
      {"__WEMU_BUTTON", 0, 0, "&Quit", 9, 10, 20, -100, -30, 0},
      {"__WEMU_ICON", 0, 0, "x", 10, 0, 0, 10, 10, 0},
      {"Generic", 11, 0, "", 0, 0, 0, 10, 10, 0},
  };
  // Sets the parent and a scale of 1.5 in both directions, and has to precede the list, whose
  // controls are made from these settings.
  WEMU_MakeSetCurParms(1.5f, 1.5f, 0, 0, dlg, false, false);
  WEMU_GenerateDialogFromList(records, 7);

  // Scaled values are rounded with halves going up: y 35 * 1.5 = 52.5 gives 53. The group box is
  // adjusted as well: its top of 15 becomes 14 and its height of 255 becomes 260. In the last row
  // all four signs flip, so 10, 20, -100, -30 ends as -10, -20, 100, 30.
  struct Case
  {
    int id;
    platform::Rect frame;
    const char* className;
  } cases[] = {
      {40009, {30, 53, 150, 18}, "combobox"}, // 18 points tall whatever the scale
      {7, {33, 38, 57, 12}, "Static"},        {8, {8, 14, 315, 260}, "Button"}, {IDOK, {165, 428, 75, 21}, "Button"},
      {9, {-10, -20, 100, 30}, "Button"}, // both sizes negative: points, unscaled
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(FrameOf(dlg, c.id), c.frame);
    char name[32];
    // The result is the length of the copied name without its NUL.
    EXPECT_EQ(GetClassName(GetDlgItem(dlg, c.id), name, sizeof(name)), int(strlen(c.className)));
    EXPECT_STREQ(name, c.className);
  }
  WemuView* view = WemuViewFromHandle(dlg);
  ASSERT_EQ(view->Subviews().size(), 5u);           // the icon and the class-less record make nothing
  EXPECT_EQ(view->Subviews().front(), Ctl(dlg, 8)); // the group box lies behind its siblings
  EXPECT_EQ(WEMU_GetDefaultButtonID(dlg, true), IDOK);
  EXPECT_EQ(WEMU_IsGroupBox(GetDlgItem(dlg, 8)), 1);
  EXPECT_EQ(WEMU_IsStaticText(GetDlgItem(dlg, 7)), 1);
  // Drop-down lists keep their style; it is answered as a child's (the dialog is not shown: not visible).
  EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, 40009), GWL_STYLE) & ~LONG_PTR(WS_VISIBLE), LONG_PTR(WS_CHILD | 3));

  char text[16];
  EXPECT_TRUE(GetDlgItemText(dlg, 9, text, sizeof(text)));
  EXPECT_STREQ(text, "Quit");
  // The ampersand was taken out of the button's text, and the removal is remembered: asking with
  // the shown text gives back the one from the record.
  EXPECT_STREQ(WEMU_GetRecentPrefixRemoval("Quit"), "&Quit");
  EXPECT_TRUE(SetDlgItemText(dlg, 7, "Driver"));
  EXPECT_TRUE(GetDlgItemText(dlg, 7, text, sizeof(text)));
  EXPECT_STREQ(text, "Driver");
  // A buffer of four takes three characters and the NUL, and the result counts what was copied,
  // not the length of "combobox".
  EXPECT_EQ(GetClassName(GetDlgItem(dlg, 40009), text, 4), 3);
  EXPECT_STREQ(text, "com");

  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  // Setting the parameters again forgets the remembered prefix.
  EXPECT_EQ(WEMU_GetRecentPrefixRemoval("Quit"), nullptr);
  EXPECT_EQ(WEMU_MakeControl("x", 12, "NoSuchClass", 0, 0, 0, 10, 10, 0), nullptr);
  // The class name is matched without regard to case, and the style bit passed here does not keep
  // the button from being made.
  EXPECT_NE(WEMU_MakeControl("x", 13, "button", 0x08000000, 0, 0, 10, 10, 0), nullptr);
}

TEST_F(WemuTest, DropDownListMessages)
{
  HWND dlg = NewDialog();
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND list = WEMU_MakeCombo(5, 0, 0, 100, 0, CBS_DROPDOWNLIST);
  ASSERT_TRUE(list);

  EXPECT_EQ(SendMessage(list, CB_ADDSTRING, 0, Text("Built-in Output")), 0);
  EXPECT_EQ(SendMessage(list, CB_ADDSTRING, 0, Text("JACK")), 1);
  // A prefix of the first item, placed last on purpose: an exact search must find index 2, while a
  // prefix search from the top stops at index 0.
  EXPECT_EQ(SendMessage(list, CB_ADDSTRING, 0, Text("Built")), 2);
  EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), -1); // nothing selected until the program selects
  EXPECT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 3);

  // start is the item after which the search begins, so -1 takes in the whole list. "Built" from 0
  // skips item 0 and finds 2, and "JACK" from 1 finds nothing because only item 2 is left.
  struct Find
  {
    UINT msg;
    int64_t start;
    const char* text;
    LRESULT index;
  } finds[] = {
      {CB_FINDSTRINGEXACT, -1, "built", 2},  {CB_FINDSTRINGEXACT, -1, "jack", 1}, {CB_FINDSTRING, -1, "Built", 0},
      {CB_FINDSTRING, 0, "Built", 2},        {CB_FINDSTRINGEXACT, 1, "JACK", -1}, // never wraps to earlier items
      {CB_FINDSTRINGEXACT, -1, nullptr, -1},
  };
  for (const Find& f : finds)
    EXPECT_EQ(SendMessage(list, f.msg, WPARAM(f.start), Text(f.text)), f.index) << (f.text ? f.text : "null");

  char buf[64] = "junk";
  // The answer is 64 more than the 15 characters of "Built-in Output", so it serves as a buffer
  // size and not as the exact length.
  EXPECT_EQ(SendMessage(list, CB_GETLBTEXTLEN, 0, 0), 15 + 64);
  EXPECT_EQ(SendMessage(list, CB_GETLBTEXT, 1, Text(buf)), 1);
  EXPECT_STREQ(buf, "JACK");
  EXPECT_EQ(SendMessage(list, CB_GETLBTEXT, 3, Text(buf)), CB_ERR);
  // A failed read empties the buffer, so the "JACK" from the call before cannot be taken for the
  // answer.
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(SendMessage(list, CB_GETLBTEXT, WPARAM(-1), Text(buf)), CB_ERR);

  // Item values stay with their items when others are inserted before them.
  SendMessage(list, CB_SETITEMDATA, 1, 48000);
  SendMessage(list, CB_INSERTSTRING, 0, Text("first"));
  // The value set on item 1 is found at 2 after the insertion at 0. An index past the end reads as
  // 0.
  EXPECT_EQ(SendMessage(list, CB_GETITEMDATA, 2, 0), 48000);
  EXPECT_EQ(SendMessage(list, CB_GETITEMDATA, 9, 0), 0);

  SendMessage(list, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 2);
  SendMessage(list, CB_INSERTSTRING, 0, Text("zero")); // the selection stays on its item
  EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 3);
  // The count is one past the last index, so this selects nothing and clears the selection.
  SendMessage(list, CB_SETCURSEL, WPARAM(SendMessage(list, CB_GETCOUNT, 0, 0)), 0);
  EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessage(list, CB_DELETESTRING, 99, 0), 1);
  // Selects an item first, so that the reset has a selection to clear along with the items.
  SendMessage(list, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessage(list, CB_RESETCONTENT, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(WemuTest, SortedComboSortsOnlyAppends)
{
  HWND dlg = NewDialog();
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND combo = WEMU_MakeCombo(6, 0, 0, 100, 0, CBS_SORT); // an editable combo box
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, Text("c")), 0);
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, Text("a")), 0);
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, Text("b")), 1);
  // An insertion names its own place and is not sorted, so "B" goes to index 0. The three appends
  // before it were sorted and reported where they landed: "a" at 0 ahead of "c", then "b" at 1
  // between them.
  EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 0, Text("B")), 0);
  std::string order;
  char buf[8];
  for (int i = 0; i < 4; i++)
  {
    SendMessage(combo, CB_GETLBTEXT, WPARAM(i), Text(buf));
    order += buf;
  }
  EXPECT_EQ(order, "Babc");
}

TEST_F(WemuTest, OnlyTheUsersOwnActionsNotify)
{
  HWND dlg = NewDialog();
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND list = WEMU_MakeCombo(40011, 0, 0, 100, 0, CBS_DROPDOWNLIST);
  HWND ok = WEMU_MakeButton(1, "OK", IDOK, 0, 40, 50, 14, 0);
  for (const char* t : {"a", "b", "c"}) SendMessage(list, CB_ADDSTRING, 0, Text(t));
  // A handler that sets its own list, as the preferences dialog does, must not hear itself.
  gRec.handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
  {
    if (msg == WM_COMMAND && (wParam & 0xFFFF) == 40011) SendMessage(list, CB_SETCURSEL, 0, 0);
    return 0;
  };
  // Clears what the set-up left in the record, so that the empty result below speaks for
  // CB_SETCURSEL alone.
  gRec.seen.clear();
  SendMessage(list, CB_SETCURSEL, 1, 0);
  EXPECT_TRUE(Commands().empty());

  // The user's choice of 2 sends one CBN_SELCHANGE, and the handler then sets the list to 0
  // without a second one. The next line chooses 0, which is already selected, and so sends nothing
  // either.
  Ctl(dlg, 40011)->Control().UserSelect(2);
  Ctl(dlg, 40011)->Control().UserSelect(0); // already chosen (the handler set it): no second report
  ASSERT_EQ(Commands(), (std::vector<std::pair<int, int>>{{40011, CBN_SELCHANGE}}));
  for (const Seen& s : gRec.seen)
  {
    if (s.msg == WM_COMMAND)
    {
      // The notification carries the handle of the control that sent it.
      EXPECT_EQ(s.lParam, LPARAM(reinterpret_cast<intptr_t>(list)));
    }
  }

  gRec.seen.clear();
  Ctl(dlg, IDOK)->Control().PerformClick();
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{IDOK, BN_CLICKED}}));
  (void)ok;
}

TEST_F(WemuTest, RadioGroupsAndCheckStates)
{
  HWND dlg = NewDialog();
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND r1 = WEMU_MakeControl("one", 1, "Button", int(BS_AUTORADIOBUTTON | uint32_t(WS_GROUP)), 0, 0, 50, 10, 0);
  HWND r2 = WEMU_MakeControl("two", 2, "Button", BS_AUTORADIOBUTTON, 0, 12, 50, 10, 0);
  HWND r3 = WEMU_MakeControl("three", 3, "Button", BS_AUTORADIOBUTTON, 0, 24, 50, 10, 0);
  HWND r4 = WEMU_MakeControl("four", 4, "Button", int(BS_AUTORADIOBUTTON | uint32_t(WS_GROUP)), 0, 36, 50, 10, 0);
  HWND box = WEMU_MakeControl("mix", 5, "Button", BS_AUTO3STATE, 0, 48, 50, 10, 0);
  // A button that starts a group has 3 here and one that only continues it has 1, so the
  // difference comes from WS_GROUP.
  EXPECT_EQ(WemuControlAs<Wemu_vArdelon4_button>(r1)->m_radioflags, 3);
  EXPECT_EQ(WemuControlAs<Wemu_vArdelon4_button>(r2)->m_radioflags, 1);
  EXPECT_EQ(WemuControlAs<Wemu_vArdelon4_button>(r3)->m_radioflags, 1);

  // Checks a button on each side of the second one and also the one that starts the next group.
  // The click then has to clear in both directions and stop at WS_GROUP.
  for (int id : {1, 3, 4}) CheckDlgButton(dlg, id, BST_CHECKED);
  WemuControlAs<Wemu_vArdelon4_button>(r2)->Control().PerformClick();
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1), 0);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 2), 1);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 3), 0);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 4), 1); // the next group keeps its state
  // An id that no control has reads as unchecked.
  EXPECT_EQ(IsDlgButtonChecked(dlg, 99), 0);

  // Both values stand for the mixed state: 3 is read back as BST_INDETERMINATE just as 2 is.
  for (WPARAM check : {WPARAM(2), WPARAM(3)})
  {
    SendMessage(box, BM_SETCHECK, check, 0);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  }
  SendMessage(box, BM_SETCHECK, 1, 0);
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  (void)r4;
}

TEST_F(WemuTest, SlidersAndEditFields)
{
  HWND dlg = NewDialog();
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND slider = WEMU_MakeControl("", 7, "msctls_trackbar32", 0, 0, 0, 100, 20, 0);
  ASSERT_TRUE(slider);
  WemuControlAs<Wemu_vArdelon4_slider>(slider)->Control().SetValue(12.5);
  // The control holds a fractional value, while the message answers with the nearest whole number,
  // halves going up: 12.5 gives 13.
  EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 13);
  EXPECT_EQ(SendMessage(slider, TBM_SETRANGE, 1, MAKELPARAM(0, 50)), 1);
  // The new range ends at 50, so a position of 80 is stored as 50.
  EXPECT_EQ(SendMessage(slider, TBM_SETPOS, 1, 80), 1);
  EXPECT_EQ(WEMU_TB_GetPos(slider, 0), 50); // kept in the range

  HWND edit = WEMU_MakeEditField(8, 0, 30, 100, 14, 0);
  char name[16];
  GetClassName(edit, name, sizeof(name));
  EXPECT_STREQ(name, "Edit");
  gRec.seen.clear();
  SetDlgItemText(dlg, 8, "set by the program"); // an edit field reports the program's text too
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{8, EN_CHANGE}}));
  // Cleared so that the program's change is not counted with the user's; each must send EN_CHANGE
  // once.
  gRec.seen.clear();
  WemuControlAs<Wemu_vArdelon4_textfield>(edit)->Control().UserType("typed");
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{8, EN_CHANGE}}));
  char text[32];
  GetDlgItemText(dlg, 8, text, sizeof(text));
  EXPECT_STREQ(text, "typed");
}

TEST_F(WemuTest, ControlStylesUserDataAndTextChanges)
{
  HWND dlg = NewDialog();
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND check = WEMU_MakeControl("check", 1, "Button", BS_AUTOCHECKBOX, 0, 0, 50, 10, 0);
  HWND push = WEMU_MakeButton(0, "push", 2, 0, 12, 50, 14, 0);
  HWND list = WEMU_MakeCombo(3, 0, 30, 100, 0, CBS_DROPDOWNLIST);
  HWND edit = WEMU_MakeEditField(4, 0, 50, 100, 14, 0);
  HWND label = WEMU_MakeLabel(-1, "a label", 0, 0, 70, 50, 10, 0);
  ShowWindow(dlg, SW_SHOW);

  // Each control's style: its kind, visible, a child.
  const LONG_PTR shownChild = WS_VISIBLE | WS_CHILD;
  EXPECT_EQ(GetWindowLong(check, GWL_STYLE), shownChild | BS_AUTOCHECKBOX);
  EXPECT_EQ(GetWindowLong(push, GWL_STYLE), shownChild);
  EXPECT_EQ(GetWindowLong(list, GWL_STYLE), shownChild | CBS_DROPDOWNLIST);
  ShowWindow(list, SW_HIDE);
  EXPECT_EQ(GetWindowLong(list, GWL_STYLE), LONG_PTR(WS_CHILD) | CBS_DROPDOWNLIST);

  // A check box turned into a radio button starting a group answers with its old style, then its new one.
  EXPECT_EQ(SetWindowLong(check, GWL_STYLE, LONG_PTR(BS_AUTORADIOBUTTON) | WS_GROUP), LONG_PTR(0x42000003));
  // The value that was set had neither WS_VISIBLE nor WS_CHILD, yet both are still read back: they
  // follow the control's state and are not taken from the new style.
  EXPECT_EQ(GetWindowLong(check, GWL_STYLE), shownChild | BS_AUTORADIOBUTTON | LONG_PTR(WS_GROUP));
  EXPECT_EQ(SetWindowLong(check, GWL_STYLE, BS_AUTO3STATE), shownChild | BS_AUTORADIOBUTTON | LONG_PTR(WS_GROUP));
  // WS_GROUP is gone, because the second style did not include it. The group flag does come from
  // the value that is set.
  EXPECT_EQ(GetWindowLong(check, GWL_STYLE), shownChild | BS_AUTO3STATE);

  // User data on every kind of control, as on window views.
  for (HWND h : {check, push, list, edit, label})
  {
    // User data starts as 0, and each call returns the value it replaces, which the next line
    // confirms with 0x1234.
    EXPECT_EQ(SetWindowLong(h, GWL_USERDATA, 0x1234), 0);
    EXPECT_EQ(SetWindowLong(h, GWL_USERDATA, 0x5678), 0x1234);
    EXPECT_EQ(GetWindowLong(h, GWL_USERDATA), 0x5678);
  }

  // The program's text on an edit field tells the dialog; on a label it does not.
  gRec.seen.clear();
  SetDlgItemText(dlg, 4, "set by the program");
  SetDlgItemText(label, 0, "another label");
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{4, EN_CHANGE}}));
  for (const Seen& s : gRec.seen)
  {
    if (s.msg == WM_COMMAND)
    {
      EXPECT_EQ(s.lParam, LPARAM(reinterpret_cast<intptr_t>(edit)));
    }
  }

  // "static" in any case finds the first text field, label or edit field.
  EXPECT_EQ(FindWindowEx(dlg, nullptr, "static", nullptr), edit);
  // The search goes on after the given child, so it reaches the label. Without a parent, as in the
  // next line, there is nothing to search.
  EXPECT_EQ(FindWindowEx(dlg, edit, "STATIC", nullptr), label);
  EXPECT_EQ(FindWindowEx(nullptr, nullptr, "static", nullptr), nullptr);
}

TEST_F(WemuTest, MenuBarHeightIsTheMenuMetric)
{
  HWND dlg = NewDialog();
  ASSERT_TRUE(SetMenu(dlg, WEMU_CreateApplicationMenu("Test")));
  ShowWindow(dlg, SW_SHOW);
  // The menu bar gets its height from the window system's layout, so the pending events have to
  // run before it is measured.
  platform::ProcessPendingEvents();
  const double shown = WemuWindowFromHandle(dlg)->Platform().MenuBarHeight();
  // Without a real height the comparison below could pass with 0 on both sides.
  ASSERT_GT(shown, 0);
  // The metric is a whole number, so the measured height is rounded with halves going up: 26.5
  // would be 27.
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), int(std::floor(shown + 0.5)));
}
