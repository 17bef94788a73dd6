// What a dialog procedure receives when a user clicks, double-clicks, drags, right-clicks and presses keys in list
// views, list boxes and tree views (real input through the X server), and that the widget shows rows where the
// model says they are.
#include "wemu_test_host.h"
#include "xtest_input.h"

#include "wemu/wemu-controls.h"
#include "wemu/wemu-treeview.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// One message as the dialog procedure saw it, cut down to plain values so that it can be compared
// after the call has ended.
struct Notice
{
  UINT msg;
  int code; // WM_NOTIFY: the code; WM_COMMAND: the notification code
  int item; // list views: the item; tree views: 1 when the notice names an item
  intptr_t handle;
  // The handle is left out, so expected lists can be written without knowing tree handles. A test
  // that cares about the handle checks it separately.
  bool operator==(const Notice& o) const { return msg == o.msg && code == o.code && item == o.item; }
};
// Filled by the handler that Record installs. The tests clear it between steps, so each comparison
// covers one action only.
std::vector<Notice> gSeen;
// What the handler answers to a right click: 0 lets the menu request follow, 1 says the click was
// dealt with.
LRESULT gRClickAnswer = 0;

// Records the notices of lists and trees as they arrive (their records live only during the call).
void Record(bool tree = false)
{
  // Tests call Record after the window is shown, so notices from filling and showing the controls
  // are not counted.
  gSeen.clear();
  gRClickAnswer = 0;
  gRec.handler = [tree](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT
  {
    if (msg == WM_NOTIFY && !tree)
    {
      const auto* nm = reinterpret_cast<const NMLISTVIEW*>(static_cast<intptr_t>(lParam));
      // Sent while painting, so how many arrive depends on redraws and would make exact
      // comparisons fail.
      if (nm->hdr.code == NM_CUSTOMDRAW) return 0;
      gSeen.push_back(Notice{msg, nm->hdr.code, nm->iItem, 0});
      if (nm->hdr.code == NM_RCLICK) return gRClickAnswer;
    }
    if (msg == WM_NOTIFY && tree)
    {
      // Only the new item is looked at. Clicks arrive without one and are recorded as 0, while
      // selection and expansion notices name theirs and are recorded as 1.
      const auto* nm = reinterpret_cast<const NMTREEVIEW*>(static_cast<intptr_t>(lParam));
      gSeen.push_back(
          Notice{msg, nm->hdr.code, int(nm->itemNew.hItem != nullptr), reinterpret_cast<intptr_t>(nm->itemNew.hItem)});
      if (nm->hdr.code == NM_RCLICK) return gRClickAnswer;
    }
    // The notification code is in the upper 16 bits of wParam.
    if (msg == WM_COMMAND) gSeen.push_back(Notice{msg, int(wParam >> 16), -1, 0});
    if (msg == WM_CONTEXTMENU || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP) gSeen.push_back(Notice{msg, 0, -1, 0});
    return 0;
  };
}

Notice N(int code, int item)
{
  return Notice{WM_NOTIFY, code, item, 0};
}

HWND NewDialog()
{
  return WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
}

HWND MakeReportList(HWND dlg, const char* className, int style, int rows)
{
  // WEMU_MakeControl takes no parent argument, so the dialog has to be set here first.
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND list = WEMU_MakeControl("", 50, className, style, 10, 10, 220, 160, 0);
  // List boxes and lists without the report style get neither columns nor rows, and the rows
  // argument has no effect on them.
  if (!(style & LVS_REPORT) || !strcmp(className, "SysListView32_LB")) return list;
  LVCOLUMN col{};
  col.mask = LVCF_WIDTH | LVCF_TEXT;
  col.cx = 80;
  col.pszText = const_cast<char*>("Name");
  ListView_InsertColumn(list, 0, &col);
  // Both columns are 80 wide, so column 0 covers x from 0 to 80 and column 1 from 80 to 160. The
  // tests choose their click positions by this.
  col.pszText = const_cast<char*>("Size");
  ListView_InsertColumn(list, 1, &col);
  for (int i = 0; i < rows; i++)
  {
    const std::string text = "row " + std::to_string(i);
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<char*>(text.c_str());
    // A value that follows the row number, so a sort callback can order the rows without reading
    // their text.
    item.lParam = 100 + i;
    ListView_InsertItem(list, &item);
  }
  return list;
}

// The centre of a cell in the list's coordinates.
void CellCentre(HWND list, int item, int subItem, double& x, double& y)
{
  // Takes the rectangle from the list's own model. A click at this point therefore also tests that
  // the widget draws the cell where the model says.
  RECT r{};
  ListView_GetSubItemRect(list, item, subItem, 0, &r);
  x = (r.left + r.right) / 2.0;
  y = (r.top + r.bottom) / 2.0;
}

} // namespace

TEST_F(WemuTest, ListShowsRowsWhereTheModelPutsThem)
{
  HWND dlg = NewDialog();
  HWND list = MakeReportList(dlg, "SysListView32", LVS_REPORT, 5);
  ASSERT_TRUE(xinput::Show(dlg));
  auto* lv = WemuListViewFromHandle(list);
  double header = 0, top = 0;
  // The widget can give the position of a row only once it has been laid out, so this polls until
  // it does.
  ASSERT_TRUE(xinput::WaitFor([&] { return lv->Table().ShownGeometry(3, header, top); }));
  RECT r{};
  ListView_GetItemRect(list, 3, &r, 0);
  // Half a pixel of tolerance absorbs rounding between the widget's doubles and the model's
  // integers.
  EXPECT_NEAR(header, WEMU_GetListViewHeaderHeight(list), 0.5);
  EXPECT_NEAR(top, r.top, 0.5);
}

TEST_F(WemuTest, ListViewClicksSelectAndNotify)
{
  HWND dlg = NewDialog();
  HWND list = MakeReportList(dlg, "SysListView32", LVS_REPORT, 5);
  ASSERT_TRUE(xinput::Show(dlg));
  WemuView* view = WemuViewFromHandle(list);
  Record();
  double x = 0, y = 0;
  CellCentre(list, 1, 0, x, y);
  xinput::Click(view, x, y);
  // Waits for the least number of notices expected. The exact comparison that follows also catches
  // surplus ones that have arrived by then.
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 2; }));
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(LVN_ITEMCHANGED, 1), N(NM_CLICK, 1)}));
  EXPECT_EQ(ListView_GetSelectionMark(list), 1);

  gSeen.clear();
  CellCentre(list, 3, 1, x, y);
  xinput::DoubleClick(view, x, y);
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 4; }));
  // The first click selects and reports NM_CLICK. The second press reports NM_DBLCLK, and NM_CLICK
  // comes again after it.
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(LVN_ITEMCHANGED, 3), N(NM_CLICK, 3), N(NM_DBLCLK, 3), N(NM_CLICK, 3)}));
  EXPECT_EQ(ListView_GetSelectedCount(list), 1);

  // Keys move the selection and report it as the user's change.
  gSeen.clear();
  xinput::Key("Down");
  xinput::Key("Home");
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 2; }));
  // Row 3 was selected, so Down reports row 4, the last one, and Home reports row 0.
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(LVN_ITEMCHANGED, 4), N(LVN_ITEMCHANGED, 0)}));
  EXPECT_EQ(ListView_GetSelectionMark(list), 0);

  // A click below the last row clears the selection.
  gSeen.clear();
  // The list is 160 high, so y 150 is still inside it but beyond its five rows. The notices carry
  // -1 for no item.
  xinput::Click(view, 20, 150);
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 2; }));
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(LVN_ITEMCHANGED, -1), N(NM_CLICK, -1)}));
}

TEST_F(WemuTest, HeaderClicksReportTheirColumnUnlessTheHeaderDoesNotSort)
{
  HWND dlg = NewDialog();
  HWND list = MakeReportList(dlg, "SysListView32", LVS_REPORT, 2);
  ASSERT_TRUE(xinput::Show(dlg));
  WemuView* view = WemuViewFromHandle(list);
  std::vector<int> columns;
  gRec.handler = [&columns](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
  {
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(static_cast<intptr_t>(lParam));
    // A column click names no row, so iItem is -1 and the column number is in iSubItem.
    if (msg == WM_NOTIFY && nm->hdr.code == LVN_COLUMNCLICK && nm->iItem == -1) columns.push_back(nm->iSubItem);
    return 0;
  };
  const double header = WEMU_GetListViewHeaderHeight(list) / 2.0;
  // x 120 falls in the second column, which covers 80 to 160. The later click at 40 falls in the
  // first.
  xinput::Click(view, 120, header);
  ASSERT_TRUE(xinput::WaitFor([&] { return !columns.empty(); }));
  EXPECT_EQ(columns, std::vector<int>{1});
  EXPECT_EQ(ListView_GetSelectedCount(list), 0); // the header selects nothing

  // The usual answer: sort by the column and show its indicator, from inside the click.
  gRec.handler = [&columns, list](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
  {
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(static_cast<intptr_t>(lParam));
    if (msg != WM_NOTIFY || nm->hdr.code != LVN_COLUMNCLICK) return 0;
    columns.push_back(nm->iSubItem);
    // The handler changes the header and reorders the rows while the list is still delivering the
    // click, so the list has to cope with being altered from inside its own notice.
    HDITEM item{HDI_FORMAT, HDF_SORTDOWN};
    Header_SetItem(list, nm->iSubItem, &item);
    // Sorts by descending item value: the rows carry 100 and 101, so "row 1" moves to the top.
    ListView_SortItems(
        list, [](LPARAM a, LPARAM b, LPARAM) { return int(b - a); }, 0);
    return 0;
  };
  xinput::Click(view, 40, header);
  ASSERT_TRUE(xinput::WaitFor([&] { return columns.size() == 2; }));
  // The format starts at 0, so the sort mark checked next can only have come from the list.
  HDITEM item{HDI_FORMAT, 0};
  Header_GetItem(list, 0, &item);
  EXPECT_EQ(item.fmt, HDF_SORTDOWN);
  char text[16];
  ListView_GetItemText(list, 0, 0, text, sizeof(text));
  EXPECT_STREQ(text, "row 1");

  auto* lv = WemuListViewFromHandle(list);
  lv->setWemuStyle(lv->getWemuStyle() | LVS_NOSORTHEADER);
  xinput::Click(view, 120, header);
  // No notice is expected, so there is nothing to wait for. The events get 100 ms to arrive before
  // the record is checked.
  xinput::Pump(100);
  EXPECT_EQ(columns, (std::vector<int>{1, 0}));
}

TEST_F(WemuTest, ListBoxClicksReportCommands)
{
  HWND dlg = NewDialog();
  HWND box = MakeReportList(dlg, "SysListView32_LB", 0, 0);
  for (const char* t : {"one", "two", "three"})
    SendMessage(box, LB_ADDSTRING, 0, LPARAM(reinterpret_cast<intptr_t>(t)));
  ASSERT_TRUE(xinput::Show(dlg));
  Record();
  double x = 0, y = 0;
  CellCentre(box, 2, 0, x, y);
  // Only y is taken from the cell; x is a fixed 30 near the left edge of the row.
  xinput::DoubleClick(WemuViewFromHandle(box), 30, y);
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 2; }));
  // The selection changes with the first click of the pair and the second reports the double
  // click. List boxes report through WM_COMMAND, so there is no item number and -1 stands in its
  // place.
  EXPECT_EQ(gSeen, (std::vector<Notice>{{WM_COMMAND, LBN_SELCHANGE, -1, 0}, {WM_COMMAND, LBN_DBLCLK, -1, 0}}));
  EXPECT_EQ(SendMessage(box, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(WemuTest, FastClickColumnNotifiesAtMouseDownOnly)
{
  HWND dlg = NewDialog();
  HWND list = MakeReportList(dlg, "SysListView32", LVS_REPORT, 3);
  // One bit for each column: 1 << 1 marks column 1 and leaves column 0 with ordinary clicks.
  WEMU_SetListViewFastClickMask(list, 1 << 1);
  ASSERT_TRUE(xinput::Show(dlg));
  WemuView* view = WemuViewFromHandle(list);
  Record();
  double x = 0, y = 0;
  CellCentre(list, 2, 1, x, y);
  xinput::MoveTo(view, x, y);
  // The button stays down until the notice has been seen, which proves that the press alone sends
  // it.
  xinput::Press(1);
  ASSERT_TRUE(xinput::WaitFor([] { return !gSeen.empty(); }));
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(NM_CLICK, 2)}));
  xinput::Release(1);
  xinput::Pump(100);
  EXPECT_EQ(gSeen.size(), 1u);
  // A fast click reports its row but does not select it.
  EXPECT_EQ(ListView_GetSelectedCount(list), 0);
}

TEST_F(WemuTest, DragStartsOnTheFourthMove)
{
  HWND dlg = NewDialog();
  HWND list = MakeReportList(dlg, "SysListView32", LVS_REPORT, 4);
  ASSERT_TRUE(xinput::Show(dlg));
  WemuView* view = WemuViewFromHandle(list);
  Record();
  double x = 0, y = 0;
  CellCentre(list, 1, 0, x, y);
  xinput::MoveTo(view, x, y);
  xinput::Press(1);
  // The first three moves reach the list together, as a busy program reads them: each one still counts.
  for (int i = 1; i <= 3; i++) xinput::QueueMoveTo(view, x + 2 * i, y + 3 * i);
  // Gives a drag that started too early time to show up. Three moves must leave the record empty.
  xinput::Pump(50);
  EXPECT_TRUE(gSeen.empty());
  xinput::MoveTo(view, x + 8, y + 12);
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 2; }));
  // The row under the pointer is selected before the drag is announced, so the procedure finds the
  // dragged row already selected.
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(LVN_ITEMCHANGED, 1), N(LVN_BEGINDRAG, 1)}));
  xinput::MoveTo(view, x + 10, y + 15);
  xinput::Release(1);
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 4; }));
  // After the drag has begun, the dialog receives plain mouse messages instead of list notices.
  EXPECT_EQ(gSeen[2].msg, UINT(WM_MOUSEMOVE));
  EXPECT_EQ(gSeen[3].msg, UINT(WM_LBUTTONUP));
  EXPECT_EQ(gSeen.size(), 4u); // no click after a drag
}

TEST_F(WemuTest, RightClickSelectsTheRowThenAsksForAMenu)
{
  HWND dlg = NewDialog();
  HWND list = MakeReportList(dlg, "SysListView32", LVS_REPORT, 4);
  // Another row is selected beforehand, so the right click has a selection to replace.
  ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(xinput::Show(dlg));
  WemuView* view = WemuViewFromHandle(list);
  Record();
  double x = 0, y = 0;
  CellCentre(list, 2, 0, x, y);
  xinput::Click(view, x, y, 3);
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 3; }));
  // The order matters to a procedure that builds its menu from the selection: the row is selected
  // before the click and the menu request are reported.
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(LVN_ITEMCHANGED, 2), N(NM_RCLICK, 2), {WM_CONTEXTMENU, 0, -1, 0}}));
  EXPECT_EQ(ListView_GetSelectedCount(list), 1);
  EXPECT_EQ(ListView_GetSelectionMark(list), 2);

  // A procedure that handles the right click itself gets no menu request.
  gSeen.clear();
  // Calling Record again would set this back to 0, so only the list of notices is cleared here.
  gRClickAnswer = 1;
  CellCentre(list, 2, 1, x, y);
  xinput::Click(view, x, y, 3);
  ASSERT_TRUE(xinput::WaitFor([] { return !gSeen.empty(); }));
  // An unwanted menu request would come after the click notice, so it is given time to arrive. Row
  // 2 is already selected, which is why no selection change is expected either.
  xinput::Pump(50);
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(NM_RCLICK, 2)}));
}

TEST_F(WemuTest, TreeClicksAndKeysExpandSelectAndNotify)
{
  HWND dlg = NewDialog();
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND tree = WEMU_MakeControl("", 70, "SysTreeView32", 0, 10, 10, 220, 160, 0);
  ASSERT_NE(tree, nullptr);
  // Adds an item at the end of its parent and returns the handle, which later inserts use as
  // parent and checks use to identify the item.
  auto insert = [&](HTREEITEM parent, const char* text, bool children)
  {
    TVINSERTSTRUCT in{};
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
    in.item.pszText = const_cast<char*>(text);
    in.item.cChildren = children ? 1 : 0;
    in.item.lParam = text[0];
    return TreeView_InsertItem(tree, &in);
  };
  HTREEITEM a = insert(TVI_ROOT, "a", true);
  HTREEITEM a0 = insert(a, "a0", false);
  HTREEITEM a1 = insert(a, "a1", false);
  insert(TVI_ROOT, "b", false);
  ASSERT_TRUE(xinput::Show(dlg));
  WemuView* view = WemuViewFromHandle(tree);
  const double row = platform::Table::kRowHeight;
  Record(true);

  // The triangle of row 0 expands it.
  xinput::Click(view, platform::Table::kExpanderWidth / 2, row / 2);
  // The tree starts collapsed with only a and b showing. The click hits the middle of the
  // triangle's area in the first row.
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 2; }));
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(NM_CLICK, 0), N(TVN_ITEMEXPANDING, 1)}));
  TVITEM item{};
  item.mask = TVIF_HANDLE;
  item.hItem = a;
  ASSERT_EQ(TreeView_GetItem(tree, &item), 1);
  EXPECT_EQ(item.state & TVIS_EXPANDED, UINT(TVIS_EXPANDED));

  // A click on a row's text selects it.
  gSeen.clear();
  // With a expanded the rows are a, a0, a1 and b, so 2.5 row heights is the middle of a1.
  xinput::Click(view, 60, row * 2.5);
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 2; }));
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(NM_CLICK, 0), N(TVN_SELCHANGED, 1)}));
  EXPECT_EQ(gSeen[1].handle, reinterpret_cast<intptr_t>(a1));
  EXPECT_EQ(TreeView_GetSelection(tree), a1);

  // Up selects the row above, Left goes to the parent, Left again collapses it.
  gSeen.clear();
  xinput::Key("Up");
  EXPECT_EQ(TreeView_GetSelection(tree), a0);
  xinput::Key("Left");
  EXPECT_EQ(TreeView_GetSelection(tree), a);
  xinput::Key("Left");
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 3; }));
  // Collapsing is reported with the same code as expanding, so the last entry is the second Left
  // closing a.
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(TVN_SELCHANGED, 1), N(TVN_SELCHANGED, 1), N(TVN_ITEMEXPANDING, 1)}));
  item.hItem = a;
  TreeView_GetItem(tree, &item);
  // The selected flag is the only one left, which shows that the expanded flag went with the
  // collapse.
  EXPECT_EQ(item.state, UINT(TVIS_SELECTED));

  // The right button asks for a menu unless the procedure takes the click.
  gSeen.clear();
  // a is collapsed again, so the second row is now b. No selection notice is expected for a right
  // click in a tree, unlike in a list.
  xinput::Click(view, 60, row * 1.5, 3);
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 2; }));
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(NM_RCLICK, 0), {WM_CONTEXTMENU, 0, -1, 0}}));
}

TEST_F(WemuTest, TreeDragFollowsThePointerWhileTheDialogHoldsTheCapture)
{
  HWND dlg = NewDialog();
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND tree = WEMU_MakeControl("", 70, "SysTreeView32", 0, 10, 10, 220, 160, 0);
  // Placed below the first tree, which ends at y 170, so the pointer can reach each one
  // separately.
  HWND fixed = WEMU_MakeControl("", 71, "SysTreeView32", TVS_DISABLEDRAGDROP, 10, 175, 220, 20, 0);
  for (HWND t : {tree, fixed})
    for (const char* text : {"one", "two", "three"})
    {
      TVINSERTSTRUCT in{};
      in.hInsertAfter = TVI_LAST;
      in.item.mask = TVIF_TEXT;
      in.item.pszText = const_cast<char*>(text);
      TreeView_InsertItem(t, &in);
    }
  ASSERT_TRUE(xinput::Show(dlg));
  Record(true);
  auto record = gRec.handler;
  // Wraps the recording handler and takes the capture when a drag begins, as a dialog with its own
  // drag handling would. The notice is recorded first, so it keeps its place in the sequence.
  gRec.handler = [record, dlg](HWND h, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT
  {
    const LRESULT answer = record(h, msg, wParam, lParam);
    const auto* nm = reinterpret_cast<const NMHDR*>(static_cast<intptr_t>(lParam));
    if (msg == WM_NOTIFY && nm->code == TVN_BEGINDRAG) SetCapture(dlg);
    return answer;
  };
  const double row = platform::Table::kRowHeight;
  // Reduces the record to one number per entry, so notices and plain messages fit in one list.
  // Clicks are left out because this test is about selection and dragging.
  const auto kinds = []
  {
    std::vector<UINT> seen;
    for (const Notice& n : gSeen)
      if (n.msg != WM_NOTIFY || n.code != NM_CLICK) seen.push_back(n.msg == WM_NOTIFY ? UINT(n.code) : n.msg);
    return seen;
  };
  // Builds a condition for WaitFor that holds once at least count entries have been heard.
  const auto heard = [kinds](size_t count) { return [kinds, count] { return kinds().size() >= count; }; };
  for (HWND t : {tree, fixed})
  {
    WemuView* view = WemuViewFromHandle(t);
    const bool drags = t == tree;
    gSeen.clear();
    // Each step waits until the dialog has heard of the one before: the toolkit merges pointer motions that reach
    // it together (as a loaded server delivers them), which would leave a move unheard.
    xinput::MoveTo(view, 40, row * 0.5);
    xinput::Press(1);
    xinput::WaitFor(heard(1)); // the selection
    for (int i = 1; i <= 4; i++)
    {
      xinput::MoveTo(view, 40 + i, row * 0.5 + 4 * i);
      // After the first move there are two entries, the selection and the start of the drag. Each
      // further move adds one, which makes five after the fourth.
      if (drags) xinput::WaitFor(heard(size_t(i) + 1)); // the drag's start, then one move each
    }
    xinput::Release(1);
    // Seven in all: the selection, the drag's start, three moves and two button releases.
    if (drags) xinput::WaitFor(heard(7));
    // The tree that does not drag has no further notice to wait for, so this is where an unwanted
    // drag would get time to appear.
    xinput::Pump(80);
    // Ends the capture so that the next tree starts without it.
    ReleaseCapture();
    if (drags)
      EXPECT_EQ(kinds(), (std::vector<UINT>{UINT(TVN_SELCHANGED), UINT(TVN_BEGINDRAG), WM_MOUSEMOVE, WM_MOUSEMOVE,
                                            WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONUP}));
    else
      EXPECT_EQ(kinds(), (std::vector<UINT>{UINT(TVN_SELCHANGED)})); // selects, never drags
  }
}

TEST_F(WemuTest, OwnerDrawnListBoxAsksForEachRow)
{
  HWND dlg = NewDialog();
  HWND box = MakeReportList(dlg, "SysListView32_LB", LBS_OWNERDRAWFIXED, 0);
  for (const char* t : {"one", "two"}) SendMessage(box, LB_ADDSTRING, 0, LPARAM(reinterpret_cast<intptr_t>(t)));
  // Only row 1 gets a value, so the check below can tell whether each row is drawn with its own
  // data and row 0 with 0.
  SendMessage(box, LB_SETITEMDATA, 1, 0x5150);
  // Static, so the handler can use it without a capture. It therefore keeps its contents between
  // runs and is cleared before use.
  static std::vector<DRAWITEMSTRUCT> drawn;
  drawn.clear();
  gRec.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
  {
    if (msg == WM_DRAWITEM) drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(static_cast<intptr_t>(lParam)));
    return 1;
  };
  ASSERT_TRUE(xinput::Show(dlg));
  ASSERT_TRUE(xinput::WaitFor([] { return drawn.size() >= 2; }));
  for (int row = 0; row < 2; row++)
  {
    SCOPED_TRACE(row);
    // Rows may be drawn more than once and in any order, so the record is searched by row number.
    const auto it =
        std::find_if(drawn.begin(), drawn.end(), [&](const DRAWITEMSTRUCT& d) { return int(d.itemID) == row; });
    ASSERT_NE(it, drawn.end());
    EXPECT_EQ(it->CtlType, UINT(ODT_LISTBOX));
    EXPECT_EQ(it->CtlID, 50u);
    EXPECT_EQ(it->hwndItem, box);
    // The structure was copied during the paint call, so the drawing context is only compared with
    // null here and not used.
    EXPECT_NE(it->hDC, nullptr);
    EXPECT_EQ(it->itemData, row == 1 ? 0x5150u : 0u);
    RECT r{};
    ListView_GetItemRect(box, row, &r, 0);
    EXPECT_EQ(it->rcItem.top, r.top);
    EXPECT_EQ(it->rcItem.bottom, r.bottom);
  }
}

TEST_F(WemuTest, DraggedHeadersReorderTheColumnsWhereAllowed)
{
  HWND dlg = NewDialog();
  HWND list = MakeReportList(dlg, "SysListView32", LVS_REPORT, 2);
  ASSERT_TRUE(xinput::Show(dlg));
  // Goes past the wrapper to the GTK widget, because the reordering is done by the toolkit's own
  // header.
  auto* tv = GTK_TREE_VIEW(WemuListViewFromHandle(list)->Table().NativeWidget());
  EXPECT_FALSE(gtk_tree_view_column_get_reorderable(gtk_tree_view_get_column(tv, 0)));
  // The second argument selects which style bits to change and the third gives their new values.
  ListView_SetExtendedListViewStyleEx(list, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
  ASSERT_TRUE(gtk_tree_view_column_get_reorderable(gtk_tree_view_get_column(tv, 0)));
  // What the header does when the user drops the first column after the second.
  gtk_tree_view_move_column_after(tv, gtk_tree_view_get_column(tv, 0), gtk_tree_view_get_column(tv, 1));
  int order[2] = {};
  ASSERT_EQ(ListView_GetColumnOrderArray(list, 2, order), 1);
  // The array lists columns by position: column 1 now comes first and column 0 second.
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 0);
  // The cells follow their columns.
  RECT r{};
  ListView_GetSubItemRect(list, 0, 0, 0, &r);
  // Column 0 now starts where the 80 wide column 1 ends, although its number has not changed.
  EXPECT_EQ(r.left, 80);
}

TEST_F(WemuTest, FocusGivenToAListTakesItsKeys)
{
  HWND dlg = NewDialog();
  HWND list = MakeReportList(dlg, "SysListView32", LVS_REPORT, 3);
  ASSERT_TRUE(xinput::Show(dlg));
  // The list covers x 10 to 230 and y 10 to 170, so this point is outside it and the list cannot
  // owe its keys to the pointer.
  xinput::MoveTo(WemuViewFromHandle(dlg), 280, 190); // the pointer over the dialog, away from the list
  SetFocus(list);
  xinput::Pump(50);
  EXPECT_TRUE(WemuListViewFromHandle(list)->Table().HasFocus());
  Record();
  xinput::Key("End");
  ASSERT_TRUE(xinput::WaitFor([] { return !gSeen.empty(); }));
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(LVN_ITEMCHANGED, 2)}));

  // A disabled list takes neither the focus nor clicks.
  EnableWindow(list, 0);
  EXPECT_FALSE(IsWindowEnabled(list));
  gSeen.clear();
  double x = 0, y = 0;
  CellCentre(list, 0, 0, x, y);
  // On an enabled list this click would select row 0. The selection mark must still be on row 2
  // afterwards.
  xinput::Click(WemuViewFromHandle(list), x, y);
  xinput::Pump(100);
  EXPECT_TRUE(gSeen.empty());
  EXPECT_EQ(ListView_GetSelectionMark(list), 2);
  EnableWindow(list, 1);
  EXPECT_TRUE(IsWindowEnabled(list));
}

TEST_F(WemuTest, ScrolledListsAgreeWithTheWidget)
{
  HWND dlg = NewDialog();
  // Thirty rows do not fit in a list 160 high, so it has to scroll. The checks on perPage make
  // sure of that before anything depends on it.
  HWND list = MakeReportList(dlg, "SysListView32", LVS_REPORT, 30);
  ASSERT_TRUE(xinput::Show(dlg));
  auto* lv = WemuListViewFromHandle(list);
  const int perPage = ListView_GetCountPerPage(list);
  ASSERT_GT(perPage, 2);
  ASSERT_LT(perPage, 30);
  ListView_EnsureVisible(list, 25, false);
  xinput::Pump(100);
  const int top = ListView_GetTopIndex(list);
  EXPECT_GT(top, 0);
  EXPECT_LE(top, 25);
  // One row looser than a full page, to allow for a top row that is only partly visible.
  EXPECT_GE(top + perPage, 25);
  RECT r{};
  ListView_GetItemRect(list, 25, &r, 0);
  // Row 25 must lie wholly between the header and the bottom edge of the list at 160.
  EXPECT_GE(r.top, WEMU_GetListViewHeaderHeight(list));
  EXPECT_LE(r.bottom, 160);
  double header = 0, shown = 0;
  ASSERT_TRUE(lv->Table().ShownGeometry(25, header, shown));
  // Compares the model with what the widget really shows, now with a scroll offset in play.
  EXPECT_NEAR(shown, r.top, 0.5);

  // Scrolling by rows, then a hit test and a click on the scrolled rows.
  ListView_Scroll(list, 0, -3 * int(platform::Table::kRowHeight));
  xinput::Pump(50);
  POINT scroll{};
  ListView_GetScroll(list, &scroll);
  // The scroll position is in pixels, so after moving back by whole rows it equals the top index
  // times the row height.
  EXPECT_EQ(scroll.y, int(ListView_GetTopIndex(list) * platform::Table::kRowHeight));
  ListView_GetItemRect(list, 20, &r, 0);
  // Row 20 is in view after the scroll. The same point is tried first through the hit test and
  // then with a real click, and both must name that row.
  LVHITTESTINFO info{{30, (r.top + r.bottom) / 2}, 0, 0, 0};
  EXPECT_EQ(ListView_HitTest(list, &info), 20);
  Record();
  xinput::Click(WemuViewFromHandle(list), 30, (r.top + r.bottom) / 2.0);
  ASSERT_TRUE(xinput::WaitFor([] { return gSeen.size() >= 2; }));
  EXPECT_EQ(gSeen, (std::vector<Notice>{N(LVN_ITEMCHANGED, 20), N(NM_CLICK, 20)}));
}
