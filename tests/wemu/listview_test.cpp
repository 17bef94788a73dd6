// List views and list boxes through their functions and messages: sorted and selected insertion, item state and
// its notices, sorting, cells and columns, list-box messages, rectangles and hit tests.
#include "wemu_test_host.h"

#include "wemu/wemu-controls.h"
#include "wemu/wemu-listview.h"

#include <cstring>
#include <string>

namespace
{
HWND NewDialog()
{
  return WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
}

// A list of class name and style in a new dialog, 200 x 150 points at (10, 10).
HWND MakeList(HWND dlg, const char* className, int style, int id = 50)
{
  // The parent dialog and the scale are set here because WEMU_MakeControl takes neither as an
  // argument. The call therefore has to come first, or the control would be made with whatever
  // parameters were set before.
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  return WEMU_MakeControl("", id, className, style, 10, 10, 200, 150, 0);
}

// Inserts one row and returns what the insertion macro answers. The row's lParam is the first
// character of its text, so a sort callback, which receives lParams and not texts, can still order
// rows alphabetically: "b" carries 98, "d" carries 100.
int Insert(HWND list, int index, const char* text, int state = 0)
{
  LVITEM item{};
  // LVIF_STATE joins the mask only for a nonzero state, so a plain insertion leaves the state
  // fields out of the request.
  item.mask = LVIF_TEXT | LVIF_PARAM | (state ? LVIF_STATE : 0);
  item.iItem = index;
  item.pszText = const_cast<char*>(text);
  item.lParam = text ? LPARAM(text[0]) : 0;
  item.state = UINT(state);
  item.stateMask = UINT(state);
  return ListView_InsertItem(list, &item);
}

// Writes the rows into one string that a single comparison can check for order and selection
// together. Each text is followed by "*" if its row is selected, then by a space, so rows a and b
// with b selected give "a b* ", including the trailing space.
std::string Texts(HWND list)
{
  std::string out;
  for (int i = 0; i < ListView_GetItemCount(list); i++)
  {
    char buf[64];
    ListView_GetItemText(list, i, 0, buf, sizeof(buf));
    out += std::string(buf) + (ListView_GetItemState(list, i, LVIS_SELECTED) ? "*" : "") + " ";
  }
  return out;
}

// The WM_NOTIFY codes the procedure sees, with their items (the records live only during the call).
std::vector<std::pair<int, int>> gNotices;
// Empties gNotices and installs the recorder, so call it after the rows are set up if their
// insertion should not count. The lambda captures nothing and therefore stores into the global.
void RecordNotices()
{
  gNotices.clear();
  gRec.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
  {
    // The cast happens for every message, but the pointer is followed only once msg is known to be
    // WM_NOTIFY. Keep that test first in the condition, since lParam of other messages need not be
    // a pointer at all.
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(static_cast<intptr_t>(lParam));
    if (msg == WM_NOTIFY && nm->hdr.code != NM_CUSTOMDRAW) gNotices.emplace_back(nm->hdr.code, nm->iItem);
    return 0;
  };
}

// A report list in a new dialog with two columns of the given widths and one row per text.
HWND MakeTwoColumnList(std::initializer_list<int> widths, std::initializer_list<const char*> texts)
{
  HWND list = MakeList(NewDialog(), "SysListView32", LVS_REPORT, 50);
  LVCOLUMN col{};
  col.mask = LVCF_WIDTH;
  int index = 0;
  for (int w : widths)
  {
    col.cx = w;
    ListView_InsertColumn(list, index++, &col);
  }
  // Index 99 lies beyond the end, so each row is appended and the rows keep the order of the
  // texts.
  for (const char* t : texts) Insert(list, 99, t);
  return list;
}

// Packs a pointer into an LPARAM for SendMessage. It also serves for LB_GETTEXT, where the list
// box writes through the pointer, so the argument there must be a writable buffer despite the
// const parameter.
LPARAM Text(const char* s)
{
  return LPARAM(reinterpret_cast<intptr_t>(s));
}
} // namespace

// Runs each class name and style through MakeList. A report list starts with no columns, while the
// other two kinds already have one, and only a report list without LVS_NOCOLUMNHEADER takes header
// height.
TEST_F(WemuTest, ListsAreMadeForTheirClassNames)
{
  HWND dlg = NewDialog();
  struct Case
  {
    const char* className;
    int style;
    int columns;
    int header;
  } cases[] = {
      {"SysListView32", LVS_REPORT, 0, int(platform::Table::kHeaderHeight)},
      {"SysListView32", LVS_REPORT | LVS_NOCOLUMNHEADER, 0, 0},
      {"SysListView32", 0, 1, 0},
      {"SysListView32_LB", 0, 1, 0},
  };
  // Ids run from 60 to 63 in the order of the cases, so the check after the loop finds the list
  // box under 63. Adding or moving a case shifts that id.
  int id = 60;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.className);
    HWND list = MakeList(dlg, c.className, c.style, id);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetDlgItem(dlg, id), list);
    char name[32];
    GetClassName(list, name, sizeof(name));
    EXPECT_STREQ(name, c.className);
    EXPECT_EQ(Header_GetItemCount(list), c.columns);
    EXPECT_EQ(WEMU_GetListViewHeaderHeight(list), c.header);
    id++;
  }
  // A list box's one column is wide enough for long entries: max(1200, width - 4).
  EXPECT_EQ(ListView_GetColumnWidth(GetDlgItem(dlg, 63), 0), 1200);
}

// In a sorted list the requested index gives way to the sort order, and the return value is the
// row's real place. Here each insertion asks for row 0, yet "c" lands at 2 behind "a" and "b".
TEST_F(WemuTest, SortedInsertionPlacesEachText)
{
  HWND dlg = NewDialog();
  HWND up = MakeList(dlg, "SysListView32", LVS_REPORT | LVS_SORTASCENDING, 50);
  HWND down = MakeList(dlg, "SysListView32", LVS_REPORT | LVS_SORTDESCENDING, 51);
  EXPECT_EQ(Insert(up, 0, "b"), 0);
  EXPECT_EQ(Insert(up, 0, "a"), 0);
  EXPECT_EQ(Insert(up, 0, "c"), 2);
  EXPECT_EQ(Texts(up), "a b c ");
  for (const char* t : {"b", "a", "c"}) Insert(down, 0, t);
  EXPECT_EQ(Texts(down), "c b a ");
}

// A refused insertion answers 0 or -1 depending on the reason. Since 0 is also the index of a
// first row, the item count is checked as well to show that nothing was added.
TEST_F(WemuTest, InsertionRefusals)
{
  HWND dlg = NewDialog();
  HWND list = MakeList(dlg, "SysListView32", LVS_REPORT, 50);
  HWND owner = MakeList(dlg, "SysListView32", LVS_REPORT | LVS_OWNERDATA, 51);
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<char*>("x");
  item.iSubItem = 1;
  EXPECT_EQ(ListView_InsertItem(list, &item), 0);
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  item.iSubItem = 0;
  // An owner-data list holds no rows of its own to insert into, and it answers -1 where the other
  // refusals answer 0.
  EXPECT_EQ(ListView_InsertItem(owner, &item), -1);
  EXPECT_EQ(ListView_InsertItem(nullptr, &item), 0);
  EXPECT_EQ(ListView_InsertItem(dlg, &item), 0); // not a list
}

TEST_F(WemuTest, SelectionFollowsItsRowsAndNotifiesChangesOnly)
{
  HWND dlg = NewDialog();
  HWND list = MakeList(dlg, "SysListView32", LVS_REPORT, 50);
  for (const char* t : {"a", "b", "c"}) Insert(list, 99, t);
  // Recording starts after the three insertions, so the expected list holds nothing but the notice
  // of the selection that follows.
  RecordNotices();
  ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(gNotices, (std::vector<std::pair<int, int>>{{LVN_ITEMCHANGED, 2}}));
  // The new row goes in above the selected one, which moves from index 2 to 3 and keeps its
  // selection. Deleting row 0 further down brings it back to 2.
  Insert(list, 1, "x");
  EXPECT_EQ(Texts(list), "a x b c* ");
  gNotices.clear();
  ListView_SetItemState(list, 3, LVIS_SELECTED, LVIS_SELECTED); // already selected: no notice
  EXPECT_TRUE(gNotices.empty());
  ListView_DeleteItem(list, 0);
  EXPECT_EQ(Texts(list), "x b c* ");
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 2);
  EXPECT_EQ(ListView_GetSelectionMark(list), 2);
  // The calls above asked for LVIS_SELECTED alone, yet the row has the focus too and is the
  // selection mark: selecting a single row moves both to it.
  EXPECT_EQ(ListView_GetItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);

  // Everything at once: one notice per row that changed.
  gNotices.clear();
  // Index -1 addresses all rows. Row 2 is already selected, so notices come for rows 0 and 1 only.
  ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Texts(list), "x* b* c* ");
  EXPECT_EQ(gNotices, (std::vector<std::pair<int, int>>{{LVN_ITEMCHANGED, 0}, {LVN_ITEMCHANGED, 1}}));
  EXPECT_EQ(ListView_GetSelectedCount(list), 3);

  // A single-selection list takes no "select all".
  HWND single = MakeList(dlg, "SysListView32", LVS_REPORT | LVS_SINGLESEL, 51);
  for (const char* t : {"a", "b"}) Insert(single, 99, t);
  // The call still answers 1 although it selects nothing, so its result does not tell whether the
  // selection changed; the count does.
  EXPECT_EQ(ListView_SetItemState(single, -1, LVIS_SELECTED, LVIS_SELECTED), 1);
  EXPECT_EQ(ListView_GetSelectedCount(single), 0);
  ListView_SetItemState(single, 0, LVIS_SELECTED, LVIS_SELECTED);
  // Selecting row 1 takes the selection away from row 0, without a separate call to clear it.
  ListView_SetItemState(single, 1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Texts(single), "a b* ");
}

TEST_F(WemuTest, SortingKeepsEqualRowsAndTheirSelection)
{
  HWND dlg = NewDialog();
  HWND list = MakeList(dlg, "SysListView32", LVS_REPORT, 50);
  for (const char* t : {"d", "b", "a", "c"}) Insert(list, 99, t);
  ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  // A callback that calls every pair equal must leave the order as it was, which shows that the
  // sort is stable.
  ListView_SortItems(
      list, [](LPARAM, LPARAM, LPARAM) { return 0; }, 0);
  EXPECT_EQ(Texts(list), "d b* a c ");
  // The callback gets the lParams set by Insert, and the last argument arrives as sign. For d and
  // b it returns -1 * (100 - 98) = -2, so d comes first and the order is descending. The selection
  // travels with "b" from row 1 to row 2.
  ListView_SortItems(
      list, [](LPARAM x, LPARAM y, LPARAM sign) { return int(sign * (x - y)); }, -1);
  EXPECT_EQ(Texts(list), "d c b* a ");
}

TEST_F(WemuTest, CellsAndColumns)
{
  HWND dlg = NewDialog();
  HWND list = MakeList(dlg, "SysListView32", LVS_REPORT, 50);
  LVCOLUMN col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 40;
  for (const char* title : {"A", "B", "C", "D"})
  {
    col.pszText = const_cast<char*>(title);
    ListView_InsertColumn(list, 99, &col);
  }
  Insert(list, 0, "a");
  // The row has only its first cell so far. Writing cell 3 fills cells 1 and 2 with empty texts,
  // so that the index of a cell stays the index of its column.
  ListView_SetItemText(list, 0, 3, "d");
  // The buffer starts with other text, so an empty result proves that the call wrote to it.
  char buf[16] = "junk";
  ListView_GetItemText(list, 0, 2, buf, sizeof(buf));
  EXPECT_STREQ(buf, ""); // padded
  ListView_GetItemText(list, 0, 3, buf, sizeof(buf));
  EXPECT_STREQ(buf, "d");
  // Four columns allow cells 0 to 3, so index 4 is the first one out of range.
  ListView_SetItemText(list, 0, 4, "beyond the columns"); // refused
  ListView_GetItemText(list, 0, 4, buf, sizeof(buf));
  EXPECT_STREQ(buf, "");

  // Zero is a valid width and is stored as such; the return value 1 means success, not the old
  // width.
  EXPECT_EQ(ListView_SetColumnWidth(list, 1, 0), 1);
  EXPECT_EQ(ListView_GetColumnWidth(list, 1), 0);
  EXPECT_EQ(ListView_SetColumnWidth(list, 1, 55), 1);
  EXPECT_EQ(ListView_GetColumnWidth(list, 1), 55);

  // Display order: column k shows at order[k].
  const int order[4] = {3, 2, 1, 0};
  EXPECT_EQ(ListView_SetColumnOrderArray(list, 4, order), 1);
  int back[4] = {};
  EXPECT_EQ(ListView_GetColumnOrderArray(list, 4, back), 1);
  EXPECT_EQ(std::vector<int>(back, back + 4), std::vector<int>(order, order + 4));
  // The count must match the four columns; a request for three is refused.
  EXPECT_EQ(ListView_GetColumnOrderArray(list, 3, back), 0);

  // Deleting a column leaves the cells: later columns read the cells of their new index.
  EXPECT_EQ(ListView_DeleteColumn(list, 0), 1);
  // The same record now serves for output: pszText points to the buffer and cchTextMax gives its
  // size. With column A gone, index 0 is the former column B.
  col.mask = LVCF_TEXT;
  col.pszText = buf;
  col.cchTextMax = sizeof(buf);
  ListView_GetColumn(list, 0, &col);
  EXPECT_STREQ(buf, "B");

  HDITEM header{HDI_FORMAT, HDF_SORTDOWN};
  Header_SetItem(ListView_GetHeader(list), 1, &header);
  // Clearing the format first makes sure that the value compared below was read back from the
  // header.
  header.fmt = 0;
  // The header functions take the list's own handle as well as the one from ListView_GetHeader;
  // the format set through one is read through the other.
  Header_GetItem(list, 1, &header);
  EXPECT_EQ(header.fmt, HDF_SORTDOWN);
}

// Drives one sorted, multiple-selection list box through its messages. The steps build on each
// other: the indexes used further down rely on the order "apple b fig pear zz" established first.
TEST_F(WemuTest, ListBoxMessages)
{
  HWND dlg = NewDialog();
  HWND box = MakeList(dlg, "SysListView32_LB", LBS_SORT | LBS_EXTENDEDSEL, 50);
  for (const char* t : {"pear", "apple", "fig"}) SendMessage(box, LB_ADDSTRING, 0, Text(t));
  EXPECT_EQ(SendMessage(box, LB_INSERTSTRING, WPARAM(-1), Text("zz")), 3); // -1 appends
  EXPECT_EQ(SendMessage(box, LB_INSERTSTRING, 1, Text("b")), 1);
  EXPECT_EQ(Texts(box), "apple b fig pear zz ");
  char buf[16] = "junk";
  // An index out of range answers -1 and also empties the buffer, so a caller that ignores the
  // result does not read old text.
  EXPECT_EQ(SendMessage(box, LB_GETTEXT, 9, Text(buf)), -1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(SendMessage(box, LB_GETTEXT, 3, Text(buf)), 4);
  EXPECT_STREQ(buf, "pear");
  EXPECT_EQ(SendMessage(box, LB_GETTEXTLEN, 0, 0), 5);

  struct Find
  {
    int start;
    const char* text;
    LRESULT expect;
  } finds[] = {{-1, "FIG", 2}, {4, "ZZ", 4}, {2, "fig", 2}, {0, "kiwi", -1}};
  // The search ignores case, and -1 starts it at the top. A start that is the matching row itself,
  // as with 2 and "fig", still finds that row, and a text that is nowhere gives -1.
  for (const Find& f : finds)
    EXPECT_EQ(SendMessage(box, LB_FINDSTRINGEXACT, WPARAM(f.start), Text(f.text)), f.expect) << f.text;

  SendMessage(box, LB_SETITEMDATA, 2, 77);
  EXPECT_EQ(SendMessage(box, LB_GETITEMDATA, 2, 0), 77);
  // For LB_SETSEL wParam is the new state and lParam the row, the other way round from
  // LB_SETCURSEL, which takes the row in wParam.
  SendMessage(box, LB_SETSEL, 1, 0);
  SendMessage(box, LB_SETSEL, 1, 3);
  EXPECT_EQ(SendMessage(box, LB_GETSELCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(box, LB_GETSEL, 3, 0), 1);
  // LB_SETCURSEL replaces the whole selection: rows 0 and 3 drop out and one row remains. With the
  // invalid row 99 it leaves nothing selected.
  SendMessage(box, LB_SETCURSEL, 4, 0);
  EXPECT_EQ(SendMessage(box, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(box, LB_GETCURSEL, 0, 0), 4);
  SendMessage(box, LB_SETCURSEL, 99, 0);
  EXPECT_EQ(SendMessage(box, LB_GETCURSEL, 0, 0), -1);
  SendMessage(box, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessage(box, LB_GETCOUNT, 0, 0), 4);
  SendMessage(box, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(box, LB_GETCOUNT, 0, 0), 0);
  EXPECT_FALSE(gRec.Saw(WM_COMMAND)); // the program's changes report nothing
}

TEST_F(WemuTest, ItemRectanglesAndHitTests)
{
  HWND list = MakeTwoColumnList({60, 80}, {"a", "b", "c"});
  const int header = WEMU_GetListViewHeaderHeight(list), row = int(platform::Table::kRowHeight);

  // Rectangles are in the list's own coordinates and start below the header, so row n has its top
  // at header + n * row. Columns add up from the left: column 1 runs from 60 to 60 + 80 = 140.
  RECT r{};
  EXPECT_EQ(ListView_GetItemRect(list, 1, &r, 0), 1);
  EXPECT_EQ(r.top, header + row);
  EXPECT_EQ(r.bottom, header + 2 * row);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(ListView_GetSubItemRect(list, 2, 1, 0, &r), 1);
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.right, 140);
  EXPECT_EQ(r.top, header + 2 * row);
  // Recognisable values show that a refused call leaves the caller's rectangle alone.
  RECT untouched{1, 2, 3, 4};
  EXPECT_EQ(ListView_GetItemRect(list, 3, &untouched, 0), 0); // the item equal to the count
  EXPECT_EQ(untouched.left, 1);
  EXPECT_EQ(ListView_GetSubItemRect(list, 0, 2, 0, &untouched), 0);

  struct Hit
  {
    POINT pt;
    int item, subItem;
    UINT flags;
  } hits[] = {
      {{70, header + row + 5}, 1, 1, LVHT_ONITEM},
      {{10, header + 2}, 0, 0, LVHT_ONITEM},
      {{10, header - 2}, -1, 0, LVHT_ABOVE},
      {{10, header + 3 * row + 4}, -1, 0, LVHT_NOWHERE}, // below the last row, inside the list
      {{-1, header + 2}, -1, -1, LVHT_TOLEFT},
      {{10, 400}, -1, 0, LVHT_BELOW},
  };
  for (const Hit& h : hits)
  {
    SCOPED_TRACE(testing::Message() << h.pt.x << "," << h.pt.y);
    // Item and subitem start at 7, which no case expects, so a field that the hit test failed to
    // write would show up.
    LVHITTESTINFO info{h.pt, 0, 7, 7};
    EXPECT_EQ(ListView_SubItemHitTest(list, &info), h.item);
    EXPECT_EQ(info.iItem, h.item);
    EXPECT_EQ(info.flags, h.flags);
    // The subitem is compared only when a row was hit; for a miss the table's value is not
    // checked.
    if (h.item >= 0)
    {
      EXPECT_EQ(info.iSubItem, h.subItem);
    }
  }
  // A hit test of an item's own rectangle finds the item.
  ListView_GetItemRect(list, 2, &r, 0);
  LVHITTESTINFO info{{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 0, 0, 0};
  EXPECT_EQ(ListView_HitTest(list, &info), 2);

  EXPECT_EQ(ListView_GetCountPerPage(list), (150 - header) / row);
  EXPECT_EQ(ListView_GetTopIndex(list), 0);
}

// Asks the list for the colour of single cells instead of painting them. Each case removes one
// source from the chain, so each step of the order is seen to win once.
TEST_F(WemuTest, CellTextColoursComeFromCustomDrawThenSelectionThenText)
{
  HWND list = MakeTwoColumnList({60, 60}, {"a", "b"});
  ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetTextColor(list, 0x112233);
  const int colours[4] = {0x000080, 0xFFFFFF, 0x808080, 0x00FF00};
  ListView_SetSelColors(list, colours, 4);
  // The procedure colours row 1, column 1 only.
  gRec.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
  {
    // The answer goes back through the structure itself: the handler changes clrText in place and
    // returns 0. As in RecordNotices, the message is tested before the pointer is followed.
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(static_cast<intptr_t>(lParam));
    if (msg == WM_NOTIFY && draw->hdr.code == NM_CUSTOMDRAW && draw->dwDrawStage == CDDS_ITEMPREPAINT &&
        draw->dwItemSpec == 1 && draw->iSubItem == 1)
      draw->clrText = 0xAA0000;
    return 0;
  };
  auto* lv = WemuListViewFromHandle(list);
  struct Case
  {
    int row, column;
    int64_t colour;
  } cases[] = {
      {1, 1, 0xAA0000}, // the procedure's answer
      {1, 0, 0x112233}, // the text colour
      {0, 0, 0x00FF00}, // selected, the list without the focus: entry 3
  };
  for (const Case& c : cases) EXPECT_EQ(lv->CellTextColour(c.row, c.column), c.colour) << c.row << "," << c.column;
  // The count limits which entries are valid. With two given, entry 3 does not exist, and the
  // selected row falls through to the text colour.
  ListView_SetSelColors(list, colours, 2); // no entry 3: the text colour
  EXPECT_EQ(lv->CellTextColour(0, 0), 0x112233);
}
