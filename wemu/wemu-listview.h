// The list view and list box of the window layer: one table control over a row model, with its item, column,
// header and appearance functions, its mouse protocol, list-box messages and geometry.
//
// Data flow: the functions below change the row model (wemu-rowmodel.h) and then show it again in the platform
// table; every query (texts, selection, rectangles, hit tests) is answered from the model, never from the widget.
// The user's clicks and keys reach the list as mouse and key events of the table; the list turns them into
// selections and into the notifications a dialog procedure expects (WM_NOTIFY records for list views, WM_COMMAND
// for list boxes), sent to the window view that holds the list. Changes the program makes notify only where a
// function says so.
//
// Geometry: rows are platform::Table::kRowHeight tall, the header (when shown) kHeaderHeight, columns as wide as
// set, with no spacing between cells. Rectangles and hit-test points are in the list's client coordinates: the
// header on top, the rows below it moved by the scroll position, so a hit test of an item's rectangle finds the
// item. Main thread only.
#pragma once

#include "wemu/wemu-gdi.h"
#include "wemu/wemu-objects.h"
#include "wemu/wemu-rowmodel.h"
#include "platform/platform_Table.h"

#include <string>
#include <vector>

struct WEMU_ImageList;
typedef WEMU_ImageList* HIMAGELIST;

enum : UINT
{
  WM_SETREDRAW = 0x0B,
  WM_DRAWITEM = 0x2B,
  WM_NOTIFY = 0x4E,
  LB_ADDSTRING = 0x180,
  LB_INSERTSTRING = 0x181,
  LB_DELETESTRING = 0x182,
  LB_GETTEXT = 0x183,
  LB_RESETCONTENT = 0x184,
  LB_SETSEL = 0x185,
  LB_SETCURSEL = 0x186,
  LB_GETSEL = 0x187,
  LB_GETCURSEL = 0x188,
  LB_GETTEXTLEN = 0x18A,
  LB_GETCOUNT = 0x18B,
  LB_GETSELCOUNT = 0x190,
  LB_GETITEMDATA = 0x199,
  LB_SETITEMDATA = 0x19A,
  LB_FINDSTRINGEXACT = 0x1A2,
};

enum
{
  LVIF_TEXT = 0x1,
  LVIF_IMAGE = 0x2,
  LVIF_PARAM = 0x4,
  LVIF_STATE = 0x8,
  LVIS_SELECTED = 0x1, // the layer's values
  LVIS_FOCUSED = 0x2,
  LVIS_STATEIMAGEMASK = 0xFF0000,
  LVCF_FMT = 0x1,
  LVCF_WIDTH = 0x2,
  LVCF_TEXT = 0x4,
  LVCFMT_LEFT = 0,
  LVCFMT_RIGHT = 1,
  LVCFMT_CENTER = 2,
  LVS_REPORT = 0x1,
  LVS_SINGLESEL = 0x4,
  LVS_SORTASCENDING = 0x10,
  LVS_SORTDESCENDING = 0x20,
  LVS_OWNERDATA = 0x1000,
  LVS_NOCOLUMNHEADER = 0x4000,
  LVS_NOSORTHEADER = 0x8000,
  LVS_EX_GRIDLINES = 0x1,
  LVS_EX_SUBITEMIMAGES = 0x2,
  LVS_EX_HEADERDRAGDROP = 0x10,
  LBS_SORT = 0x2,
  LBS_OWNERDRAWFIXED = 0x10,
  LBS_EXTENDEDSEL = 0x800,
  HDI_FORMAT = 0x4,
  HDF_SORTDOWN = 0x200,
  HDF_SORTUP = 0x400,
  LVNI_SELECTED = 1,
  LVNI_FOCUSED = 2,
  LVHT_NOWHERE = 0x1,
  LVHT_ONITEM = 0x4,
  LVHT_ONITEMSTATEICON = 0x8,
  LVHT_ABOVE = 0x10,
  LVHT_BELOW = 0x20,
  LVHT_TORIGHT = 0x40,
  LVHT_TOLEFT = 0x80,
  NM_CLICK = -2,
  NM_DBLCLK = -3,
  NM_RCLICK = -5,
  LVN_ITEMCHANGED = -101,
  LVN_COLUMNCLICK = -108,
  LVN_BEGINDRAG = -109,
  LVN_GETDISPINFO = -150,
  LBN_SELCHANGE = 1,
  LBN_DBLCLK = 2,
  ODT_LISTBOX = 2,
};

struct NMHDR
{
  HWND hwndFrom;
  uintptr_t idFrom;
  int code;
};

struct NMLISTVIEW
{
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};

enum
{
  NM_CUSTOMDRAW = -12,
  CDDS_ITEMPREPAINT = 0x10001,
};

struct NMLVCUSTOMDRAW
{
  NMHDR hdr;
  uint32_t dwDrawStage;
  HDC hdc;
  RECT rc;
  uintptr_t dwItemSpec;
  UINT uItemState;
  int32_t clrText; // 0x00RRGGBB; -1 leaves the colour to the list
  int32_t clrTextBk;
  int iSubItem;
};

// The record of WM_DRAWITEM: what to draw (a list-box row, a button), with a device context on its area.
struct DRAWITEMSTRUCT
{
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  uintptr_t itemData;
};

struct LVITEM
{
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  char* pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

struct NMLVDISPINFO
{
  NMHDR hdr;
  LVITEM item;
};

struct LVCOLUMN
{
  UINT mask;
  int fmt;
  int cx;
  char* pszText;
  int cchTextMax;
};

struct LVHITTESTINFO
{
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};

struct HDITEM
{
  UINT mask;
  int fmt;
};

typedef int (*PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

class Wemu_vArdelon4_listview : public WemuView
{
public:
  Wemu_vArdelon4_listview(bool listBox, int style);
  ~Wemu_vArdelon4_listview() override;

  const char* ControlClassName() const override { return m_lbMode ? "SysListView32_LB" : "SysListView32"; }
  bool IsEnabled() const override { return mTable.IsEnabled(); }
  void SetEnabled(bool enabled) override { mTable.SetEnabled(enabled); }
  bool AcceptsFirstResponder() const override { return IsEnabled() && !IsHidden(); }
  void FrameDidChange() override;
  bool StoredStyle(LONG_PTR& s) const override
  {
    s = LONG_PTR(style);
    return true;
  }
  bool OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void Place(const platform::Rect& frame);

  int getWemuStyle() const { return style; }
  void setWemuStyle(int s) { style = s; }
  int getWemuNotificationMode() const { return m_lbMode; }
  void setWemuNotificationMode(int mode) { m_lbMode = mode; }
  bool OwnerData() const { return !m_lbMode && (style & LVS_OWNERDATA); }
  bool SingleSelection() const { return m_lbMode ? !(style & LBS_EXTENDEDSEL) : (style & LVS_SINGLESEL) != 0; }

  // Shows the model again (not while the owner holds redrawing off).
  void Reload();
  // The text colour of a shown cell: the holder's custom-draw answer, else the selection or text colour, else -1.
  int64_t CellTextColour(int row, int index);

  // Columns: m_cols in index order; m_order[p] is the index of the column at display position p.
  struct Column
  {
    std::string title;
    double width = 100;
    bool hidden = false;
    int fmt = LVCFMT_LEFT;
    int indicator = 0; // 0 none, 1 ascending, 2 descending
  };
  int getColumnPos(int index) const;
  int getColumnIdx(int pos) const;

  // Geometry in client coordinates (see the header's essay).
  double HeaderHeight() const { return m_header ? platform::Table::kHeaderHeight : 0; }
  int RowAtPoint(double x, double y) const;                                            // -1 when none
  int ColumnAtPoint(double x, double y) const;                                         // the column index, -1 when none
  bool CellRect(int row, int index, double& x, double& y, double& w, double& h) const; // index -1: whole row
  void ScrollRowIntoView(int row);
  void ScrollColumnIntoView(int pos);

  // Notifications to the holder; each returns its answer (0 when there is no holder).
  LRESULT NotifyList(int code, int item, int subItem, double x, double y, LPARAM param, UINT newState = 0);
  LRESULT SendToTarget(UINT msg, WPARAM wParam, LPARAM lParam);
  // The user changed the selection: LBN_SELCHANGE or LVN_ITEMCHANGED, unless changes are being ignored.
  void UserSelectionChanged();

  int m_leftmousemovecnt = 0;
  bool m_fakerightmouse = false;
  int style = 0;
  int ownermode_cnt = 0;
  int m_start_item = -1, m_start_subitem = -1;
  int m_start_item_clickmode = 0; // 1 state-icon click, 2 drag started, 4 fast click notified
  int m_lbMode = 0;
  WemuRowModel m_items;
  std::vector<Column> m_cols;
  std::vector<int> m_order;
  HIMAGELIST m_status_imagelist = nullptr;
  int m_status_imagelist_type = -1; // -1 none, 1 state images, 2 item images
  int m_fastClickMask = 0;
  int64_t m_fgColor = -1, m_bgColor = -1, m_gridColor = -1;
  std::vector<int64_t> m_selColors;
  bool m_subitem_images = false;
  bool m_header = false;
  bool m_gridlines = false;
  bool m_reorder = false;
  int m_noredraw = 0; // the owner turned redrawing off

  platform::Table& Table() { return mTable; }

private:
  void OnMouse(const platform::TableMouse& mouse);
  void RightButton(double x, double y);
  bool OnKey(platform::TableKey key, bool shift, bool control);
  void PlainClick(const platform::TableMouse& mouse);

  platform::Table mTable;
};

// Process-wide: while raised, user selection changes of lists do not notify.
extern int wemu_ignore_listview_changes;

Wemu_vArdelon4_listview* WemuListViewFromHandle(HWND hwnd);
// Creates a list view or list box in the current creation context (the control factory's hook).
HWND WemuMakeListView(bool listBox, int id, int style, const platform::Rect& frame, WemuView* owner);

int ListView_InsertItem(HWND hwnd, const LVITEM* item);
void ListView_DeleteItem(HWND hwnd, int index);
void ListView_DeleteAllItems(HWND hwnd);
void ListView_SetItemText(HWND hwnd, int item, int subItem, const char* text);
int ListView_SetItem(HWND hwnd, LVITEM* item);
int ListView_GetItem(HWND hwnd, LVITEM* item);
void ListView_GetItemText(HWND hwnd, int item, int subItem, char* buf, int size);
int ListView_SetItemState(HWND hwnd, int item, int state, int mask);
int ListView_GetItemState(HWND hwnd, int item, int mask);
int ListView_GetItemCount(HWND hwnd);
void ListView_SetItemCount(HWND hwnd, int count);
int ListView_GetNextItem(HWND hwnd, int start, int flags);
int ListView_GetSelectedCount(HWND hwnd);
int ListView_GetSelectionMark(HWND hwnd);
void ListView_RedrawItems(HWND hwnd, int first, int last);
void ListView_SortItems(HWND hwnd, PFNLVCOMPARE compare, LPARAM param);
int ListView_InsertColumn(HWND hwnd, int index, const LVCOLUMN* column);
int ListView_DeleteColumn(HWND hwnd, int index);
int ListView_GetColumn(HWND hwnd, int index, LVCOLUMN* column);
int ListView_SetColumn(HWND hwnd, int index, const LVCOLUMN* column);
int ListView_SetColumnWidth(HWND hwnd, int index, int width);
int ListView_GetColumnWidth(HWND hwnd, int index);
int ListView_GetColumnOrderArray(HWND hwnd, int n, int* order);
int ListView_SetColumnOrderArray(HWND hwnd, int n, const int* order);
HWND ListView_GetHeader(HWND hwnd);
int Header_GetItemCount(HWND hwnd);
int Header_GetItem(HWND hwnd, int index, HDITEM* item);
int Header_SetItem(HWND hwnd, int index, HDITEM* item);
int WEMU_GetListViewHeaderHeight(HWND hwnd);
void ListView_SetExtendedListViewStyleEx(HWND hwnd, int mask, int value);
void ListView_SetImageList(HWND hwnd, HIMAGELIST list, int type);
void WEMU_SetListViewFastClickMask(HWND hwnd, int mask);
void ListView_SetBkColor(HWND hwnd, int colour);
void ListView_SetGridColor(HWND hwnd, int colour);
void ListView_SetTextColor(HWND hwnd, int colour);
void ListView_SetTextBkColor(HWND hwnd, int colour);
void ListView_SetSelColors(HWND hwnd, const int* colours, int n);

int ListView_GetItemRect(HWND hwnd, int item, RECT* rect, int code);
int ListView_GetSubItemRect(HWND hwnd, int item, int subItem, int code, RECT* rect);
int ListView_HitTest(HWND hwnd, LVHITTESTINFO* info);
int ListView_SubItemHitTest(HWND hwnd, LVHITTESTINFO* info);
void ListView_EnsureVisible(HWND hwnd, int item, bool partial);
int ListView_GetTopIndex(HWND hwnd);
int ListView_GetCountPerPage(HWND hwnd);
int ListView_Scroll(HWND hwnd, int dx, int dy);
int ListView_GetScroll(HWND hwnd, POINT* point);
