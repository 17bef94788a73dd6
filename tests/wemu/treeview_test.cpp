// Tree views through their functions: insertion places, deletion and the selection, expansion, navigation,
// item records and hit tests.
#include "wemu_test_host.h"

#include "wemu/wemu-controls.h"
#include "wemu/wemu-treeview.h"

#include <string>
#include <vector>

namespace
{
// Builds trees through the TreeView functions and checks their structure, selection and item
// records after each change. The fixture makes a dialog with one tree and installs a gRec handler
// that collects selection notices, so a test can compare the stored selection with what was
// reported. The handler captures the fixture's address, so the fixture must stay in place while
// messages can arrive. Insert and Children are the two ways tests write and read a level of the
// tree.
struct TreeFixture
{
  HWND dlg = nullptr;
  HWND tree = nullptr;
  std::vector<HTREEITEM> selChanges; // the items of TVN_SELCHANGED, as they arrive

  TreeFixture()
  {
    dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
    WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
    tree = WEMU_MakeControl("", 70, "SysTreeView32", 0, 10, 10, 200, 150, 0);
    gRec.handler = [this](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT
    {
      const auto* nm = reinterpret_cast<const NMTREEVIEW*>(static_cast<intptr_t>(lParam));
      // Only a WM_NOTIFY carries this record, so the message test must come first; the short
      // circuit keeps the pointer from being read otherwise.
      if (msg == WM_NOTIFY && nm->hdr.code == TVN_SELCHANGED) selChanges.push_back(nm->itemNew.hItem);
      return 0;
    };
  }

  HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const char* text)
  {
    TVINSERTSTRUCT in{};
    in.hParent = parent;
    in.hInsertAfter = after;
    // The mask names the fields that are filled in. Each item is declared to have children, leaves
    // included.
    in.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    in.item.pszText = const_cast<char*>(text);
    in.item.cChildren = 1;
    return TreeView_InsertItem(tree, &in);
  }

  // The texts of a child list in order.
  std::string Children(HTREEITEM parent)
  {
    std::string out;
    // A null parent lists the top level. Each text is followed by a space, so a list of m and c
    // reads "m c " and an empty one "".
    for (HTREEITEM it = TreeView_GetChild(tree, parent); it; it = TreeView_GetNextSibling(tree, it))
      out += it->text + " ";
    return out;
  }
};
} // namespace

TEST_F(WemuTest, TreeInsertionPlaces)
{
  TreeFixture f;
  ASSERT_NE(f.tree, nullptr);
  HTREEITEM root = f.Insert(TVI_ROOT, TVI_LAST, "root");
  // A null parent means the top level, just as TVI_ROOT does.
  HTREEITEM other = f.Insert(nullptr, TVI_LAST, "other");
  // The cases add to one growing list, so each expectation shows the whole list so far. A null
  // place appends like TVI_LAST, while an item with another parent puts the new one in front.
  struct Case
  {
    HTREEITEM after;
    const char* text;
    const char* expect;
  } cases[] = {
      {TVI_LAST, "m", "m "},      {TVI_SORT, "c", "m c "}, // sorting appends in arrival order
      {TVI_FIRST, "a", "a m c "}, {nullptr, "z", "a m c z "}, {other, "x", "x a m c z "}, // not a sibling: position 0
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(f.Insert(root, c.after, c.text), nullptr);
    EXPECT_EQ(f.Children(root), c.expect) << c.text;
  }
  HTREEITEM m = TreeView_GetChild(f.tree, root);
  // From the first child x, two steps over a reach the item m, after which n is then placed.
  m = TreeView_GetNextSibling(f.tree, TreeView_GetNextSibling(f.tree, m));
  f.Insert(root, m, "n");
  EXPECT_EQ(f.Children(root), "x a m n c z ");
  // An item that was never put in this tree: as a parent it makes the insertion fail, and the top
  // level stays unchanged.
  HTREEITEM__ stranger;
  EXPECT_EQ(f.Insert(&stranger, TVI_LAST, "lost"), nullptr);
  EXPECT_EQ(f.Children(nullptr), "root other ");
}

TEST_F(WemuTest, TreeDeletionMovesTheSelection)
{
  TreeFixture f;
  HTREEITEM root = f.Insert(TVI_ROOT, TVI_LAST, "root");
  HTREEITEM a = f.Insert(root, TVI_LAST, "a");
  HTREEITEM b = f.Insert(root, TVI_LAST, "b");
  HTREEITEM a1 = f.Insert(a, TVI_LAST, "a1");
  TreeView_Expand(f.tree, root, TVE_EXPAND);
  TreeView_Expand(f.tree, a, TVE_EXPAND);
  TreeView_SelectItem(f.tree, a);
  EXPECT_EQ(TreeView_GetSelection(f.tree), a);

  TreeView_DeleteItem(f.tree, b); // an unselected sibling: the selection stays
  EXPECT_EQ(TreeView_GetSelection(f.tree), a);
  TreeView_SelectItem(f.tree, a1);
  // Drops the notices of the selections above, so that only the one caused by the deletion is
  // compared.
  f.selChanges.clear();
  // The selected a1 lies below a and goes with it, so the selection moves to root, the parent of
  // the deleted item, with a single notice.
  TreeView_DeleteItem(f.tree, a); // holds the selection: its parent is selected
  EXPECT_EQ(TreeView_GetSelection(f.tree), root);
  EXPECT_EQ(f.selChanges, std::vector<HTREEITEM>{root});
  EXPECT_EQ(f.Children(root), "");

  // A root item that holds the selection takes it along instead of leaving it on a freed item.
  HTREEITEM c = f.Insert(root, TVI_LAST, "c");
  TreeView_SelectItem(f.tree, c);
  // The selected c goes with its parent, and a top-level item has no parent to take the selection,
  // so it becomes null.
  TreeView_DeleteItem(f.tree, root);
  EXPECT_EQ(TreeView_GetSelection(f.tree), nullptr);
  EXPECT_EQ(TreeView_GetRoot(f.tree), nullptr);
}

TEST_F(WemuTest, TreeExpansionNavigationAndRecords)
{
  TreeFixture f;
  HTREEITEM root = f.Insert(TVI_ROOT, TVI_LAST, "root");
  HTREEITEM a = f.Insert(root, TVI_LAST, "a");
  HTREEITEM b = f.Insert(root, TVI_LAST, "b");
  // The steps act on one item in order. The result is 1 only when the state changes: expanding
  // twice gives 1, then 0, and collapsing after the toggle has closed it gives 0. An unknown
  // action such as 9 changes nothing.
  struct Expand
  {
    int action;
    int result;
    bool expanded;
  } steps[] = {{TVE_EXPAND, 1, true},    {TVE_EXPAND, 0, true}, {TVE_TOGGLE, 1, false},
               {TVE_COLLAPSE, 0, false}, {TVE_TOGGLE, 1, true}, {9, 0, true}};
  for (const Expand& s : steps)
  {
    EXPECT_EQ(TreeView_Expand(f.tree, root, s.action), s.result) << s.action;
    TVITEM item{};
    // TVIF_HANDLE is required for the item to be looked up; the state is filled in without asking
    // for it in the mask.
    item.mask = TVIF_HANDLE;
    item.hItem = root;
    TreeView_GetItem(f.tree, &item);
    EXPECT_EQ((item.state & TVIS_EXPANDED) != 0, s.expanded);
  }
  EXPECT_EQ(TreeView_GetNextSibling(f.tree, b), nullptr);
  EXPECT_EQ(TreeView_GetNextSibling(f.tree, a), b);
  EXPECT_EQ(TreeView_GetParent(f.tree, root), nullptr);
  EXPECT_EQ(TreeView_GetParent(f.tree, b), root);
  // A null item gives the first top-level item, whereas a real top-level item has the parent null.
  EXPECT_EQ(TreeView_GetParent(f.tree, nullptr), root);
  EXPECT_EQ(TreeView_GetChild(f.tree, TVI_ROOT), root);

  char buf[8] = "junk";
  TVITEM item{};
  item.mask = TVIF_TEXT; // no TVIF_HANDLE
  item.hItem = a;
  item.pszText = buf;
  item.cchTextMax = sizeof(buf);
  // Without TVIF_HANDLE in the mask the call fails, even though hItem is set.
  EXPECT_EQ(TreeView_GetItem(f.tree, &item), 0);
  item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
  item.lParam = 42;
  EXPECT_EQ(TreeView_SetItem(f.tree, &item), 1);
  item.mask = TVIF_HANDLE | TVIF_TEXT;
  item.pszText = const_cast<char*>("a longer name");
  TreeView_SetItem(f.tree, &item);
  item.pszText = buf;
  EXPECT_EQ(TreeView_GetItem(f.tree, &item), 1);
  // The buffer holds 8 bytes, so 7 characters and the terminator fit.
  EXPECT_STREQ(buf, "a longe"); // cut to the buffer
  EXPECT_EQ(item.lParam, 42);

  // Selecting through the item record selects and reports once.
  item.mask = TVIF_HANDLE;
  // stateMask says which state bits to apply; that is enough here, without a state flag in the
  // mask.
  item.state = item.stateMask = TVIS_SELECTED;
  f.selChanges.clear();
  TreeView_SetItem(f.tree, &item);
  EXPECT_EQ(TreeView_GetSelection(f.tree), a);
  EXPECT_EQ(f.selChanges, std::vector<HTREEITEM>{a});
}

TEST_F(WemuTest, TreeHitTests)
{
  TreeFixture f;
  HTREEITEM root = f.Insert(TVI_ROOT, TVI_LAST, "root");
  HTREEITEM a = f.Insert(root, TVI_LAST, "a");
  // Expanding root makes a visible as the second row, which the hit positions below count on.
  TreeView_Expand(f.tree, root, TVE_EXPAND);
  const int row = int(platform::Table::kRowHeight);
  // Rows are counted from the top: half a row is inside root, one row plus 2 inside a, and two
  // rows plus 5 below the last item, which is TVHT_NOWHERE. An x of 300 is beyond the 200 wide
  // tree and gives neither an item nor a flag.
  struct Case
  {
    POINT pt;
    HTREEITEM item;
    UINT flags;
  } cases[] = {
      {{30, row / 2}, root, 0},
      {{150, row + 2}, a, 0},
      {{30, 2 * row + 5}, nullptr, TVHT_NOWHERE},
      {{300, 5}, nullptr, 0}, // outside the tree
  };
  for (const Case& c : cases)
  {
    TVHITTESTINFO info{c.pt, 0, nullptr};
    EXPECT_EQ(TreeView_HitTest(f.tree, &info), c.item) << c.pt.x << "," << c.pt.y;
    // A hit on an item leaves the flags at 0, so callers have to recognise it by the returned
    // item.
    EXPECT_EQ(info.flags, c.flags);
  }
}
