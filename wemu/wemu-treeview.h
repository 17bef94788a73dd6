// The tree view of the window layer: a tree of items shown as indented rows of a platform table, with the
// TreeView_* functions and the mouse, key and context-menu protocol with the window view that holds it.
//
// Every answer comes from the item model (wemu-treemodel.h): selection, expansion, rows and hit tests. The user's
// clicks and keys select and expand through the model and notify the holder (NM_CLICK, TVN_SELCHANGED,
// TVN_ITEMEXPANDING, NM_RCLICK, WM_CONTEXTMENU). Geometry as for the list view: rows of
// platform::Table::kRowHeight below no header, in the tree's client coordinates. Main thread only.
#pragma once

#include "wemu/wemu-listview.h"
#include "wemu/wemu-treemodel.h"

#define TVI_ROOT ((HTREEITEM)(uintptr_t)0xFFFF0000)
#define TVI_FIRST ((HTREEITEM)(uintptr_t)0xFFFF0001)
#define TVI_LAST ((HTREEITEM)(uintptr_t)0xFFFF0002)
#define TVI_SORT ((HTREEITEM)(uintptr_t)0xFFFF0003)

enum
{
  TVIF_TEXT = 0x1,
  TVIF_PARAM = 0x4,
  TVIF_HANDLE = 0x10,
  TVIF_CHILDREN = 0x40,
  TVIS_SELECTED = 0x2,
  TVIS_EXPANDED = 0x20,
  TVE_COLLAPSE = 1,
  TVE_EXPAND = 2,
  TVE_TOGGLE = 3,
  TVS_DISABLEDRAGDROP = 0x10,
  TVHT_NOWHERE = 0x1,
  TVN_SELCHANGED = -402,
  TVN_ITEMEXPANDING = -405,
  TVN_BEGINDRAG = -407,
};

struct TVITEM
{
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  char* pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};

struct TVINSERTSTRUCT
{
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEM item;
};

struct NMTREEVIEW
{
  NMHDR hdr;
  UINT action;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};

struct TVHITTESTINFO
{
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};

class Wemu_vArdelon4_treeview : public WemuView
{
public:
  explicit Wemu_vArdelon4_treeview(int style);
  ~Wemu_vArdelon4_treeview() override;

  const char* ControlClassName() const override { return "SysTreeView32"; }
  bool IsEnabled() const override { return mTable.IsEnabled(); }
  void SetEnabled(bool enabled) override { mTable.SetEnabled(enabled); }
  bool AcceptsFirstResponder() const override { return IsEnabled() && !IsHidden(); }
  void FrameDidChange() override { mTable.SetSize(Frame().w, Frame().h); }
  bool StoredStyle(LONG_PTR& s) const override
  {
    s = LONG_PTR(style);
    return true;
  }
  void Place(const platform::Rect& frame);
  void Reload();

  bool findItem(const HTREEITEM__* item, HTREEITEM__** parent, int* index) const
  {
    return m_items.Find(item, parent, index);
  }
  HTREEITEM__* Selected() const; // the selected item while it has a row, else null
  void SelectOnly(HTREEITEM__* item);
  // Expands or collapses; returns true when it changed. The user's changes notify TVN_ITEMEXPANDING first.
  bool SetExpanded(HTREEITEM__* item, bool expand, bool byUser);
  int RowAtPoint(double y) const;
  void ScrollRowIntoView(int row);

  LRESULT NotifyTree(int code, UINT action, HTREEITEM__* item);
  LRESULT SendToTarget(UINT msg, WPARAM wParam, LPARAM lParam);

  bool m_fakerightmouse = false;
  // A press that may become a drag inside the tree: the item under it, where it began, and whether the drag began.
  HTREEITEM__* m_pressItem = nullptr;
  double m_pressX = 0, m_pressY = 0;
  bool m_dragging = false;
  int style = 0;
  WemuTreeModel m_items;
  HTREEITEM__* m_selected = nullptr;
  int64_t m_fgColor = -1, m_bgColor = -1;
  std::vector<int64_t> m_selColors;
  double m_indent = 16;

  platform::Table& Table() { return mTable; }

private:
  void OnMouse(const platform::TableMouse& mouse);
  void RightButton(double x, double y);
  bool OnKey(platform::TableKey key);
  void DragMoved(double x, double y);
  void DragEnded(double x, double y);
  LPARAM ParentPoint(double x, double y);

  platform::Table mTable;
};

Wemu_vArdelon4_treeview* WemuTreeViewFromHandle(HWND hwnd);
HWND WemuMakeTreeView(int id, int style, const platform::Rect& frame, WemuView* owner);

HTREEITEM TreeView_InsertItem(HWND hwnd, TVINSERTSTRUCT* insert);
void TreeView_DeleteItem(HWND hwnd, HTREEITEM item);
void TreeView_DeleteAllItems(HWND hwnd);
int TreeView_GetItem(HWND hwnd, TVITEM* item);
int TreeView_SetItem(HWND hwnd, TVITEM* item);
void TreeView_SelectItem(HWND hwnd, HTREEITEM item);
HTREEITEM TreeView_GetSelection(HWND hwnd);
int TreeView_Expand(HWND hwnd, HTREEITEM item, int action);
void TreeView_EnsureVisible(HWND hwnd, HTREEITEM item);
HTREEITEM TreeView_GetRoot(HWND hwnd);
HTREEITEM TreeView_GetChild(HWND hwnd, HTREEITEM item);
HTREEITEM TreeView_GetNextSibling(HWND hwnd, HTREEITEM item);
HTREEITEM TreeView_GetParent(HWND hwnd, HTREEITEM item);
HTREEITEM TreeView_HitTest(HWND hwnd, TVHITTESTINFO* info);
int TreeView_SetIndent(HWND hwnd, int indent);
void TreeView_SetBkColor(HWND hwnd, int colour);
void TreeView_SetTextColor(HWND hwnd, int colour);
// Sets the selection colours of a list view or a tree view.
void ListView_SetSelColors(HWND hwnd, const int* colours, int n);
