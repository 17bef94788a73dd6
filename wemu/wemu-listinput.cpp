// The list view's input and geometry: rectangles, hit tests and scrolling from the row model, the mouse protocol
// and keys that select and notify, and the list-box messages.
#include "wemu/wemu-kb.h"
#include "wemu/wemu-listview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Taken from the table itself, so the row arithmetic here follows the table's row height. It also
// serves as the width of the state icon's square.
constexpr double kRowH = platform::Table::kRowHeight;

LPARAM PackPoint(double x, double y)
{
  return MAKELPARAM(WemuRound(x), WemuRound(y));
}

// Converting NaN or infinity to int is undefined in C++, so those become 0. Other values are cut
// towards zero: -1.7 gives -1.
int Trunc(double v)
{
  return std::isfinite(v) ? int(v) : 0;
}
} // namespace

// ---- geometry

int Wemu_vArdelon4_listview::RowAtPoint(double, double y) const
{
  // Turns a view position into a content position. With rows 20 high, a header of 20 and a scroll
  // of 30, y = 35 gives 45 and so row 2. The header test below is needed because scrolled rows lie
  // behind the header: y = 10 would otherwise give 20 and hit row 1.
  const double ty = y - HeaderHeight() + mTable.ScrollY();
  if (y < HeaderHeight() || ty < 0) return -1;
  const int row = int(std::floor(ty / kRowH));
  return row < m_items.Count() ? row : -1;
}

int Wemu_vArdelon4_listview::ColumnAtPoint(double x, double) const
{
  // Walks the columns in display order but answers the index into m_cols, not the display
  // position. Intervals are half open, so a shared edge belongs to the column on its right.
  double left = -mTable.ScrollX();
  for (int index : m_order)
  {
    const Column& c = m_cols[size_t(index)];
    if (c.hidden) continue;
    if (x >= left && x < left + c.width) return index;
    left += c.width;
  }
  return -1;
}

// A negative index asks for the whole row. The row itself is not checked, and y and h are written
// even when the answer is false. Scrolled by 10 with widths 100 and 50, the second column starts
// at 90; a hidden column is found with width 0.
bool Wemu_vArdelon4_listview::CellRect(int row, int index, double& x, double& y, double& w, double& h) const
{
  y = HeaderHeight() + row * kRowH - mTable.ScrollY();
  h = kRowH;
  double left = -mTable.ScrollX(), total = 0;
  bool found = index < 0;
  for (int k : m_order)
  {
    const Column& c = m_cols[size_t(k)];
    const double width = c.hidden ? 0 : c.width;
    if (k == index)
    {
      x = left + total;
      w = width;
      found = true;
    }
    total += width;
  }
  if (index < 0)
  {
    x = left;
    // The row reaches at least across the view, even when its columns are narrower.
    w = std::max(total, Frame().w);
  }
  return found;
}

// Moves the least distance that shows the row. With rows 20 high and 100 visible, row 7 ends at
// 160, so a scroll of 0 becomes 60; a row already in full view leaves the scroll as it is.
void Wemu_vArdelon4_listview::ScrollRowIntoView(int row)
{
  if (!m_items.Has(row)) return;
  const double visible = Frame().h - HeaderHeight();
  const double top = row * kRowH, bottom = top + kRowH;
  double y = mTable.ScrollY();
  if (top < y)
    y = top;
  else if (bottom > y + visible)
    y = bottom - visible;
  mTable.ScrollTo(mTable.ScrollX(), y);
}

// pos is a display position, so each step goes through m_order to reach the column.
void Wemu_vArdelon4_listview::ScrollColumnIntoView(int pos)
{
  if (pos < 0 || size_t(pos) >= m_order.size()) return;
  double left = 0;
  for (int p = 0; p < pos; p++)
    if (!m_cols[size_t(m_order[size_t(p)])].hidden) left += m_cols[size_t(m_order[size_t(p)])].width;
  const Column& c = m_cols[size_t(m_order[size_t(pos)])];
  const double right = left + (c.hidden ? 0 : c.width);
  double x = mTable.ScrollX();
  if (left < x)
    x = left;
  else if (right > x + Frame().w)
    x = right - Frame().w;
  mTable.ScrollTo(x, mTable.ScrollY());
}

namespace
{
int RectOf(HWND hwnd, int item, int subItem, RECT* rect)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !rect || item < 0 || item >= ListView_GetItemCount(hwnd)) return 0;
  // -1 is let through because it stands for the whole row. Below, each edge is rounded by itself,
  // so neighbouring cells meet without a gap: x = 10.4 with w = 20.3 gives the edges 10 and 31.
  if (subItem < -1 || subItem >= int(lv->m_cols.size())) return 0;
  double x = 0, y = 0, w = 0, h = 0;
  if (!lv->CellRect(item, subItem, x, y, w, h)) return 0;
  *rect = RECT{int(std::floor(x + 0.5)), int(std::floor(y + 0.5)), int(std::floor(x + w + 0.5)),
               int(std::floor(y + h + 0.5))};
  return 1;
}
} // namespace

int ListView_GetItemRect(HWND hwnd, int item, RECT* rect, int)
{
  return RectOf(hwnd, item, -1, rect);
}

int ListView_GetSubItemRect(HWND hwnd, int item, int subItem, int, RECT* rect)
{
  return RectOf(hwnd, item, subItem, rect);
}

namespace
{
int HitTest(HWND hwnd, LVHITTESTINFO* info, bool subItems)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !info) return -1;
  info->iItem = -1;
  info->flags = 0;
  const double x = info->pt.x, y = info->pt.y, header = lv->HeaderHeight();
  if (x < 0) info->flags |= LVHT_TOLEFT;
  if (x >= lv->Frame().w) info->flags |= LVHT_TORIGHT;
  if (y < header) info->flags |= LVHT_ABOVE;
  if (y >= lv->Frame().h) info->flags |= LVHT_BELOW;
  // Set before the early return, so a point on the header still learns its column although the
  // answer is -1.
  if (subItems) info->iSubItem = lv->ColumnAtPoint(x, y);
  if (info->flags) return -1;
  const int row = lv->RowAtPoint(x, y);
  if (row < 0)
  {
    // The point is inside the frame and below the header here, but on no row.
    info->flags = y < header + 10 && ListView_GetItemCount(hwnd) > 0 ? LVHT_ABOVE : LVHT_NOWHERE;
    return -1;
  }
  info->iItem = row;
  info->flags = LVHT_ONITEM;
  if (lv->m_status_imagelist && !lv->m_order.empty())
  {
    // The icon occupies a square at the left of the first displayed column, which need not be
    // column 0. Only the flag changes; the row is still the answer.
    double cx = 0, cy = 0, cw = 0, ch = 0;
    lv->CellRect(row, lv->m_order[0], cx, cy, cw, ch);
    if (x >= cx && x < cx + kRowH) info->flags = LVHT_ONITEMSTATEICON;
  }
  return row;
}
} // namespace

int ListView_HitTest(HWND hwnd, LVHITTESTINFO* info)
{
  return HitTest(hwnd, info, false);
}

int ListView_SubItemHitTest(HWND hwnd, LVHITTESTINFO* info)
{
  return HitTest(hwnd, info, true);
}

void ListView_EnsureVisible(HWND hwnd, int item, bool)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  // An empty list has to leave here, since clamping to an upper bound of -1 would be undefined.
  // Otherwise an item out of range goes to the nearest row.
  if (!lv || lv->m_items.Count() == 0) return;
  lv->ScrollRowIntoView(std::clamp(item, 0, lv->m_items.Count() - 1));
}

int ListView_GetTopIndex(HWND hwnd)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  // A partly visible top row counts: a scroll of 45 with rows 20 high answers 2.
  return lv ? int(std::floor(lv->Table().ScrollY() / kRowH)) : -1;
}

int ListView_GetCountPerPage(HWND hwnd)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  return lv ? Trunc((lv->Frame().h - lv->HeaderHeight()) / kRowH) : 0;
}

int ListView_Scroll(HWND hwnd, int dx, int dy)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv) return 0;
  const double x0 = 0, y0 = lv->HeaderHeight();
  // Scrolling starts from the row or column at the edge being moved towards, steps on by whole
  // rows or columns, and brings the result into view. With rows 20 high, 100 visible and no
  // scroll, dy = 40 starts at row 4, goes to row 6 and ends at a scroll of 40.
  const double rx = dx > 0 ? lv->Frame().w - 1 : x0, ry = dy > 0 ? lv->Frame().h - 1 : y0;
  if (dy != 0 && lv->m_items.Count() > 0)
  {
    const int n = lv->m_items.Count();
    int row = int(std::floor((ry - y0 + lv->Table().ScrollY()) / kRowH));
    row = std::clamp(row, 0, n - 1);
    lv->ScrollRowIntoView(std::clamp(row + Trunc(dy / kRowH), 0, n - 1));
  }
  if (dx != 0 && !lv->m_order.empty())
  {
    const int n = int(lv->m_order.size());
    const int index = lv->ColumnAtPoint(rx, ry);
    int pos = index < 0 ? (dx > 0 ? n - 1 : 0) : lv->getColumnPos(index);
    double x = 0, y = 0, w = 0, h = 0;
    lv->CellRect(0, lv->getColumnIdx(pos), x, y, w, h);
    // Steps are counted in widths of the edge column; a column of width 0 gives no step instead of
    // a division by zero.
    const int steps = w > 0 ? Trunc(dx / w) : 0;
    lv->ScrollColumnIntoView(std::clamp(pos + steps, 0, n - 1));
  }
  return 1;
}

int ListView_GetScroll(HWND hwnd, POINT* point)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !point) return 0;
  *point = POINT{Trunc(lv->Table().ScrollX()), Trunc(lv->Table().ScrollY())};
  return 1;
}

// ---- notifications

LRESULT Wemu_vArdelon4_listview::SendToTarget(UINT msg, WPARAM wParam, LPARAM lParam)
{
  WemuView* target = Superview();
  // The cast below depends on HasMessageEntry. A parent that takes no messages, or is already
  // destroyed, counts as answering 0.
  if (!target || !target->HasMessageEntry()) return 0;
  auto* view = static_cast<Wemu_vArdelon4_hwnd*>(target);
  if (view->wemuHasBeenDestroyed()) return 0;
  // The handler may remove this list or its parent, so both are held until the call has returned.
  WemuRef holdTarget(target);
  WemuRef holdSelf(this);
  return target->OnWemuMessage(msg, wParam, lParam);
}

LRESULT Wemu_vArdelon4_listview::NotifyList(int code, int item, int subItem, double x, double y, LPARAM param,
                                            UINT newState)
{
  NMLISTVIEW nm{};
  nm.hdr = NMHDR{Handle(), uintptr_t(Tag()), code};
  nm.iItem = item;
  nm.iSubItem = subItem;
  nm.uNewState = newState;
  nm.ptAction = POINT{WemuRound(x), WemuRound(y)};
  nm.lParam = param;
  // nm lives on this stack frame, so the receiver may use the pointer only during the call. The
  // tag is sign-extended, so -1 stays -1 in wParam.
  return SendToTarget(WM_NOTIFY, WPARAM(int64_t(int32_t(Tag()))), LPARAM(reinterpret_cast<intptr_t>(&nm)));
}

void Wemu_vArdelon4_listview::UserSelectionChanged()
{
  // A handler that changes the selection and so comes back here causes no second notification. One
  // message covers the whole change, however many rows it touched.
  if (wemu_ignore_listview_changes > 0) return;
  wemu_ignore_listview_changes++;
  if (m_lbMode)
    SendToTarget(WM_COMMAND, MAKEWPARAM(uint32_t(Tag()), LBN_SELCHANGE), LPARAM(reinterpret_cast<intptr_t>(Handle())));
  else
    NotifyList(LVN_ITEMCHANGED, m_items.SelectedRow(), 0, 0, 0, 0, 1);
  wemu_ignore_listview_changes--;
}

// ---- mouse

namespace
{
// The point in the target's client coordinates, packed.
LPARAM TargetPoint(WemuView* list, double x, double y)
{
  WemuView* target = list->Superview();
  list->ToWindow(x, y);
  if (target) target->FromWindow(x, y);
  return PackPoint(x, y);
}

LPARAM ScreenPoint(WemuView* list, double x, double y)
{
  list->ToScreen(x, y);
  return PackPoint(x, y);
}

LPARAM RowParam(const WemuRowModel& model, int row)
{
  return model.Has(row) ? model.Row(row).param : 0;
}
} // namespace

// A press sets the start cell and m_start_item_clickmode, which the drag and release branches
// read. Its bits are 1 for a press on the state icon, 2 for a drag already announced and 4 for a
// click already notified on the press.
void Wemu_vArdelon4_listview::OnMouse(const platform::TableMouse& m)
{
  const bool emulated = m.control && IsRightClickEmulateEnabled();
  switch (m.kind)
  {
  case platform::TableMouse::kDown:
  {
    if (emulated)
    {
      // Remembered so that the release still counts as a right click when Control is let go first.
      // The start item of -1 keeps a drag from being announced.
      m_fakerightmouse = true;
      m_start_item = m_start_subitem = -1;
      return;
    }
    m_leftmousemovecnt = 0;
    m_fakerightmouse = false;
    m_start_item = RowAtPoint(m.x, m.y);
    m_start_subitem = ColumnAtPoint(m.x, m.y);
    m_start_item_clickmode = 0;
    if (m_start_item < 0) return;
    // The mask has one bit per column index, so 0x5 marks columns 0 and 2. The limit of 32 keeps
    // the shift within the width of an int.
    const bool fast = m_start_subitem >= 0 && m_start_subitem < 32 && (m_fastClickMask & (1 << m_start_subitem));
    if (!fast)
    {
      double cx = 0, cy = 0, cw = 0, ch = 0;
      if (m_status_imagelist_type == 1 && !m_order.empty() && CellRect(m_start_item, m_order[0], cx, cy, cw, ch) &&
          m.x >= cx && m.x < cx + kRowH)
        m_start_item_clickmode = 1;
      return;
    }
    NotifyList(m.clicks >= 2 ? NM_DBLCLK : NM_CLICK, m_start_item, m_start_subitem, m.x, m.y,
               RowParam(m_items, m_start_item));
    // The click went out on the press; this bit stops the release from selecting or sending
    // NM_CLICK again.
    m_start_item_clickmode = 4;
    return;
  }
  case platform::TableMouse::kDrag:
  {
    m_leftmousemovecnt++;
    // Testing for exactly the fourth move ignores small jitters and announces the drag once per
    // press. Presses on a state icon and list boxes never announce one.
    if (m_leftmousemovecnt == 4 && m_start_item >= 0 && !(m_start_item_clickmode & 3) && !m_lbMode)
    {
      // An unselected row is selected first, so the drag handler finds it in the selection. Key 17
      // is VK_CONTROL, which keeps the other rows selected.
      if (!(m_start_item_clickmode & 4) && !m_items.IsSelected(m_start_item))
      {
        m_items.Select(m_start_item, !SingleSelection() && (GetAsyncKeyState(17) & 0x8000));
        Reload();
        UserSelectionChanged();
      }
      NotifyList(LVN_BEGINDRAG, m_start_item, m_start_subitem, 0, 0, 0);
      m_start_item_clickmode |= 2;
    }
    if (m_leftmousemovecnt >= 5 && !(m_start_item_clickmode & 1))
      SendToTarget(WM_MOUSEMOVE, 0, TargetPoint(this, m.x, m.y));
    return;
  }
  case platform::TableMouse::kUp:
  {
    if (m_fakerightmouse || emulated)
    {
      RightButton(m.x, m.y);
      return;
    }
    // The same four moves that begin a drag, so a release after them does not select.
    const bool dragged = m_leftmousemovecnt > 3;
    if (m_start_item_clickmode & 1)
    {
      // a state-icon click does not select
    }
    else if ((m_start_item_clickmode & 4) || dragged)
    {
      // Closes the run of WM_MOUSEMOVE messages, so the target can finish the drag.
      if (dragged) SendToTarget(WM_LBUTTONUP, 0, TargetPoint(this, m.x, m.y));
    }
    else
      PlainClick(m);
    // Bits 2 and 4 rule the message out; a state-icon press still sends it. The row is the one
    // under the release and may be -1, with a param of 0.
    if (!m_lbMode && !(m_start_item_clickmode & 6))
    {
      const int row = RowAtPoint(m.x, m.y);
      NotifyList(NM_CLICK, row, ColumnAtPoint(m.x, m.y), m.x, m.y, RowParam(m_items, row));
    }
    return;
  }
  case platform::TableMouse::kRightUp:
    RightButton(m.x, m.y);
    return;
  case platform::TableMouse::kRightDown:
    return;
  }
}

// The table's own click: select (extending with Shift or Control where several rows may be selected), then the
// double action on a second click.
void Wemu_vArdelon4_listview::PlainClick(const platform::TableMouse& m)
{
  const int row = RowAtPoint(m.x, m.y);
  // Kept for comparison, so a click that leaves the selection as it was, such as one on the only
  // selected row, sends no change message.
  std::vector<bool> before(size_t(m_items.Count()));
  for (int i = 0; i < m_items.Count(); i++) before[size_t(i)] = m_items.IsSelected(i);
  if (m_lbMode && SingleSelection()) m_items.DeselectAll();
  if (row < 0)
    m_items.DeselectAll();
  else if (!SingleSelection() && m.shift && m_items.SelectedRow() >= 0)
  {
    // The range is added to what is already selected: anchor 2 and a click on row 5 select 2 to 5,
    // and the reverse direction works alike.
    const int anchor = m_items.SelectedRow();
    for (int i = std::min(anchor, row); i <= std::max(anchor, row); i++) m_items.Select(i, true);
    m_items.Select(row, true);
  }
  else if (!SingleSelection() && m.control && !IsRightClickEmulateEnabled())
  {
    if (m_items.IsSelected(row))
      m_items.Deselect(row);
    else
      m_items.Select(row, true);
  }
  else
    m_items.Select(row, false);
  bool changed = false;
  for (int i = 0; i < m_items.Count(); i++) changed |= before[size_t(i)] != m_items.IsSelected(i);
  if (changed)
  {
    Reload();
    UserSelectionChanged();
  }
  // Comes after the selection message, so the handler sees the new selection. That message may
  // have removed rows, which is why RowParam checks the row again. A list view ignores double
  // clicks on its header but reports those on empty space with row -1.
  if (m.clicks >= 2)
  {
    if (m_lbMode)
      SendToTarget(WM_COMMAND, MAKEWPARAM(uint32_t(Tag()), LBN_DBLCLK), LPARAM(reinterpret_cast<intptr_t>(Handle())));
    else if (row >= 0 || m.y >= HeaderHeight())
      NotifyList(NM_DBLCLK, row, ColumnAtPoint(m.x, m.y), 0, 0, RowParam(m_items, row));
  }
}

void Wemu_vArdelon4_listview::RightButton(double x, double y)
{
  m_fakerightmouse = false;
  const WPARAM self = WPARAM(reinterpret_cast<uintptr_t>(Handle()));
  if (m_lbMode)
  {
    SendToTarget(WM_CONTEXTMENU, self, ScreenPoint(this, x, y));
    return;
  }
  const int row = RowAtPoint(x, y);
  // A right click inside a multiple selection keeps it, so a menu can act on all its rows; on
  // another row it selects that row alone.
  if (row >= 0 && !m_items.IsSelected(row))
  {
    m_items.Select(row, false);
    Reload();
    UserSelectionChanged();
  }
  // A handler that answers nonzero has dealt with the click and suppresses the context menu.
  if (NotifyList(NM_RCLICK, row, ColumnAtPoint(x, y), x, y, 0) == 0)
    SendToTarget(WM_CONTEXTMENU, self, ScreenPoint(this, x, y));
}

bool Wemu_vArdelon4_listview::OnKey(platform::TableKey key, bool shift, bool)
{
  const int n = m_items.Count();
  if (n == 0) return false;
  const int current = m_items.SelectedRow();
  // At least 1, so the page keys still move when the view is lower than one row.
  const int page = std::max(1, ListView_GetCountPerPage(Handle()));
  int row = current;
  switch (key)
  {
  case platform::TableKey::kUp:
    row = current < 0 ? 0 : current - 1;
    break;
  case platform::TableKey::kDown:
    row = current + 1;
    break;
  case platform::TableKey::kHome:
    row = 0;
    break;
  case platform::TableKey::kEnd:
    row = n - 1;
    break;
  case platform::TableKey::kPageUp:
    row = current - page;
    break;
  case platform::TableKey::kPageDown:
    row = current + page;
    break;
  default:
    return false;
  }
  // Without a selection current is -1, so Down gives row 0, Page Up is raised to 0 and Page Down
  // lands on page - 1.
  row = std::clamp(row, 0, n - 1);
  // The key is consumed without a message when nothing would change, as with Up on row 0. With
  // several rows selected it goes on, so that a key without Shift reduces them to one.
  if (row == current && m_items.SelectedCount() == 1) return true;
  m_items.Select(row, shift && !SingleSelection());
  Reload();
  ScrollRowIntoView(row);
  UserSelectionChanged();
  return true;
}

// ---- list-box messages

bool Wemu_vArdelon4_listview::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
  HWND h = Handle();
  // Going through int64_t keeps a wParam of -1 as index -1.
  const int index = int(int64_t(wParam));
  const char* text = reinterpret_cast<const char*>(static_cast<intptr_t>(lParam));
  result = 0;
  switch (msg)
  {
  case WM_SETREDRAW:
    if (wParam)
    {
      m_noredraw = 0;
      Reload();
    }
    else
      m_noredraw = 1;
    return true;
  case LB_ADDSTRING:
  case LB_INSERTSTRING:
  {
    // The comparison is unsigned, so an index of -1 or one past the end appends. LB_INSERTSTRING
    // keeps the caller's place even in a sorted list.
    int place =
        msg == LB_INSERTSTRING ? (wParam > WPARAM(m_items.Count()) ? m_items.Count() : int(wParam)) : m_items.Count();
    if (msg == LB_ADDSTRING && (style & LBS_SORT))
    {
      const char* key = text ? text : "";
      // strcmp orders by byte value, so "Zoo" goes before "apple".
      place =
          WemuRowModel::SortedPlace(m_items.Count(), [&](int row) { return strcmp(key, m_items.CellText(row, 0)); });
    }
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = place;
    item.pszText = const_cast<char*>(text ? text : "");
    result = ListView_InsertItem(h, &item);
    return true;
  }
  case LB_DELETESTRING:
    ListView_DeleteItem(h, index);
    return true;
  case LB_GETTEXT:
  case LB_GETTEXTLEN:
  {
    char* buf = reinterpret_cast<char*>(static_cast<intptr_t>(lParam));
    if (!m_items.Has(index))
    {
      if (msg == LB_GETTEXT && buf) buf[0] = 0;
      result = -1;
      return true;
    }
    const char* s = m_items.CellText(index, 0);
    result = LRESULT(strlen(s));
    // No size is passed, so the buffer must hold the LB_GETTEXTLEN answer plus one byte: "abc"
    // answers 3 and copies 4 bytes.
    if (msg == LB_GETTEXT && buf) memcpy(buf, s, strlen(s) + 1);
    return true;
  }
  case LB_RESETCONTENT:
    ListView_DeleteAllItems(h);
    return true;
  case LB_SETSEL:
    // Here lParam carries the row and wParam the wanted state, so index is not used.
    ListView_SetItemState(h, int(lParam), wParam ? LVIS_SELECTED : 0, LVIS_SELECTED);
    return true;
  case LB_SETCURSEL:
    m_items.DeselectAll();
    // A wParam of -1 is a huge unsigned number, so it only clears the selection.
    // UserSelectionChanged is not called: a selection set by message is not reported back.
    if (wParam < WPARAM(m_items.Count()))
    {
      m_items.Select(int(wParam), false);
      ScrollRowIntoView(int(wParam));
    }
    Reload();
    return true;
  case LB_GETSEL:
    result = m_items.IsSelected(index) ? 1 : 0;
    return true;
  case LB_GETCURSEL:
    result = m_items.SelectedRow();
    return true;
  case LB_GETCOUNT:
    result = ListView_GetItemCount(h);
    return true;
  case LB_GETSELCOUNT:
    result = m_items.SelectedCount();
    return true;
  case LB_GETITEMDATA:
    result = m_items.Has(index) ? m_items.Row(index).param : 0;
    return true;
  case LB_SETITEMDATA:
    if (m_items.Has(index)) m_items.Row(index).param = lParam;
    return true;
  case LB_FINDSTRINGEXACT:
    result = m_items.FindExact(index, text);
    return true;
  default:
    return false;
  }
}

// ---- creation

HWND WemuMakeListView(bool listBox, int id, int style, const platform::Rect& frame, WemuView* owner)
{
  auto* lv = new Wemu_vArdelon4_listview(listBox, style);
  lv->SetTag(id);
  lv->Place(frame);
  if (listBox || !(style & LVS_REPORT))
  {
    // These lists get one untitled column to hold their text. A frame 800 wide gives 796 for a
    // list view, while a list box takes at least 1200.
    LVCOLUMN column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = int(std::ceil(std::max(listBox ? 1200.0 : 300.0, frame.w - 4)));
    column.pszText = const_cast<char*>("");
    ListView_InsertColumn(lv->Handle(), 0, &column);
  }
  if (owner) owner->AddSubview(lv, -1);
  // Without an owner nothing else holds the list after this, hence the null answer below.
  lv->Release(); // the owner keeps it
  return owner ? lv->Handle() : nullptr;
}
