// The tree view: its functions over the item model, the rows it shows, and the user's clicks and keys.
#include "wemu/wemu-treeview.h"

#include "wemu/wemu-kb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Shows the item model as table rows and links the program, the user and the superview. Functions
// that take an item handle look it up in m_items before following it, change the model and call
// Reload, which rebuilds the rows. Clicks and keys come in through the table's callbacks, use the
// same SelectOnly and SetExpanded, and are reported to the superview through NotifyTree. The
// superview may change the tree while it handles a notice, so an item that is used after one is
// looked up again.
constexpr double kRowH = platform::Table::kRowHeight;
// Process-wide re-entry guards of TreeView_SelectItem and TreeView_SetItem's selection notice.
bool s_selectitem_reentry = false;
bool s_setitem_reentry = false;

// These values are markers for a place in the tree, not addresses of items, so they must be sorted
// out before a handle is followed.
bool IsSpecial(HTREEITEM item)
{
  return item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST || item == TVI_SORT;
}

// Each coordinate is rounded and keeps only 16 bits, x in the low half and y in the high half.
LPARAM PackPoint(double x, double y)
{
  return MAKELPARAM(WemuRound(x), WemuRound(y));
}

// Counts the root itself as part of its subtree. The root must be a live item, since its children
// are walked; the other pointer is only compared.
bool InSubtree(HTREEITEM__* root, const HTREEITEM__* item)
{
  if (root == item) return true;
  return root->FindItem(item, nullptr, nullptr);
}
} // namespace

// Gives null for a handle that is unknown or belongs to another kind of view, which lets one call
// such as ListView_SetSelColors try several kinds.
Wemu_vArdelon4_treeview* WemuTreeViewFromHandle(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  WemuView* view = object ? object->AsView() : nullptr;
  return view ? dynamic_cast<Wemu_vArdelon4_treeview*>(view) : nullptr;
}

Wemu_vArdelon4_treeview::Wemu_vArdelon4_treeview(int s) : mTable(Platform())
{
  style = s;
  mTable.SetHeaderVisible(false);
  platform::Table::Callbacks callbacks;
  callbacks.mouse = [this](const platform::TableMouse& mouse)
  {
    // The superview may let go of this view while it handles a notice; the reference keeps the
    // members usable until the handler has returned.
    WemuRef hold(this);
    OnMouse(mouse);
  };
  callbacks.key = [this](platform::TableKey key, bool, bool)
  {
    WemuRef hold(this);
    return OnKey(key);
  };
  mTable.SetCallbacks(callbacks);
}

Wemu_vArdelon4_treeview::~Wemu_vArdelon4_treeview() = default;

void Wemu_vArdelon4_treeview::Place(const platform::Rect& frame)
{
  // The table is sized in the same step as the frame, so that the hit tests and scrolling, which
  // use Frame(), agree with what is shown.
  SetFrameSilently(frame);
  mTable.SetSize(frame.w, frame.h);
}

void Wemu_vArdelon4_treeview::Reload()
{
  mTable.SetIndent(m_indent);
  // The single column is at least 300 wide and is rounded up to a whole number: a frame of 412.3
  // gives 413.
  mTable.SetColumns({platform::TableColumn{0, "", std::ceil(std::max(300.0, Frame().w)), false, -1, 0}});
  std::vector<platform::TableRow> rows;
  HTREEITEM__* selected = Selected();
  for (const WemuTreeModel::Shown& shown : m_items.Rows())
  {
    platform::TableRow row;
    row.texts.push_back(shown.item->text);
    row.depth = shown.depth;
    // 0 shows no triangle, 1 a closed one and 2 an open one. The flag decides, not the child list,
    // so an item can offer expansion before its children are inserted.
    row.expander = shown.item->haschildren ? (shown.item->expanded ? 2 : 1) : 0;
    row.selected = shown.item == selected;
    rows.push_back(std::move(row));
  }
  mTable.SetRows(rows);
  int64_t selection[4] = {-1, -1, -1, -1};
  // Entries the program did not give stay -1, and those beyond the fourth are ignored.
  for (size_t i = 0; i < 4 && i < m_selColors.size(); i++) selection[i] = m_selColors[i];
  mTable.SetColours(m_bgColor, m_fgColor, -1, selection);
}

HTREEITEM__* Wemu_vArdelon4_treeview::Selected() const
{
  // A selected item under a collapsed ancestor counts as no selection, because it has no row. The
  // pointer itself is kept and counts again once the row is back.
  return m_selected && m_items.RowOf(m_selected) >= 0 ? m_selected : nullptr;
}

void Wemu_vArdelon4_treeview::SelectOnly(HTREEITEM__* item)
{
  m_selected = item;
  Reload();
}

bool Wemu_vArdelon4_treeview::SetExpanded(HTREEITEM__* item, bool expand, bool byUser)
{
  // Refusing an unchanged state keeps repeated calls from sending notices. An item without the
  // haschildren flag cannot be expanded, even when it has children in its list.
  if (!item || !item->haschildren || item->expanded == expand) return false;
  // Sent before the change, so the superview can still fill in the children of an item about to
  // open. Its answer is not used.
  if (byUser) NotifyTree(TVN_ITEMEXPANDING, expand ? TVE_EXPAND : TVE_COLLAPSE, item);
  if (!m_items.Contains(item)) return false; // the holder removed it
  item->expanded = expand;
  // A selection that collapsing hides is dropped, as the table has no row to show it.
  const bool lostSelection = !expand && m_selected && m_selected != item && InSubtree(item, m_selected);
  if (lostSelection) m_selected = nullptr;
  Reload();
  // Only a collapse by the user reports the lost selection, with a null item; a collapse by the
  // program drops it silently.
  if (lostSelection && byUser) NotifyTree(TVN_SELCHANGED, 0, nullptr);
  return true;
}

int Wemu_vArdelon4_treeview::RowAtPoint(double y) const
{
  // The view coordinate becomes a content coordinate first: with rows 20 high and a scroll of 30,
  // y 50 gives 80 / 20, row 4. Points above the view or below the last row give -1.
  const double ty = y + mTable.ScrollY();
  if (y < 0 || ty < 0) return -1;
  const int row = int(std::floor(ty / kRowH));
  return row < int(m_items.Rows().size()) ? row : -1;
}

void Wemu_vArdelon4_treeview::ScrollRowIntoView(int row)
{
  // Scrolls no further than needed: with rows 20 high, a frame of 100 and no scroll, row 7 ends at
  // 160, so the view moves to 60. A row already in full view causes no move.
  const double top = row * kRowH, bottom = top + kRowH;
  double y = mTable.ScrollY();
  if (top < y)
    y = top;
  else if (bottom > y + Frame().h)
    y = bottom - Frame().h;
  mTable.ScrollTo(mTable.ScrollX(), y);
}

LRESULT Wemu_vArdelon4_treeview::SendToTarget(UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Without a live window view above, nothing is sent and the result is 0, which callers read as
  // not handled.
  WemuView* target = Superview();
  if (!target || !target->HasMessageEntry()) return 0;
  if (static_cast<Wemu_vArdelon4_hwnd*>(target)->wemuHasBeenDestroyed()) return 0;
  WemuRef holdTarget(target);
  WemuRef holdSelf(this);
  return target->OnWemuMessage(msg, wParam, lParam);
}

LRESULT Wemu_vArdelon4_treeview::NotifyTree(int code, UINT action, HTREEITEM__* item)
{
  // The record lives on the stack, so the receiver may use it only during the call. A null item is
  // reported with a zero param.
  NMTREEVIEW nm{};
  nm.hdr = NMHDR{Handle(), uintptr_t(Tag()), code};
  nm.action = action;
  nm.itemNew.hItem = item;
  nm.itemNew.lParam = item ? item->param : 0;
  return SendToTarget(WM_NOTIFY, WPARAM(int64_t(int32_t(Tag()))), LPARAM(reinterpret_cast<intptr_t>(&nm)));
}

// ---- user input

void Wemu_vArdelon4_treeview::OnMouse(const platform::TableMouse& m)
{
  const bool emulated = m.control && IsRightClickEmulateEnabled();
  switch (m.kind)
  {
  case platform::TableMouse::kDown:
  {
    // An emulated right click changes nothing on the press; the flag lets the release act as a
    // right click even if Control has been let go by then.
    if (emulated)
    {
      m_fakerightmouse = true;
      return;
    }
    NotifyTree(NM_CLICK, 0, nullptr);
    m_fakerightmouse = false;
    m_dragging = false;
    m_pressItem = nullptr;
    m_pressX = m.x;
    m_pressY = m.y;
    // The rows are taken after NM_CLICK has been handled, since the superview may have changed the
    // tree by then.
    const auto rows = m_items.Rows();
    const int row = RowAtPoint(m.y);
    HTREEITEM__* item = row >= 0 ? rows[size_t(row)].item : nullptr;
    if (item && item->haschildren)
    {
      // The triangle moves with depth and horizontal scroll: depth 2, indent 16 and scroll 10 put
      // its left edge at 22. A press on it toggles the item without selecting it or preparing a
      // drag.
      const double left = rows[size_t(row)].depth * m_indent - mTable.ScrollX();
      if (m.x >= left && m.x < left + platform::Table::kExpanderWidth)
      {
        SetExpanded(item, !item->expanded, true);
        return;
      }
    }
    // A press below the rows has a null item, so it clears the selection and reports that.
    if (item != Selected())
    {
      SelectOnly(item);
      NotifyTree(TVN_SELCHANGED, 0, item);
    }
    if (m.clicks >= 2) NotifyTree(NM_DBLCLK, 0, nullptr);
    // Remembered for a later drag only if the item survived the notices above.
    m_pressItem = m_items.Contains(item) ? item : nullptr;
    return;
  }
  case platform::TableMouse::kDrag:
    DragMoved(m.x, m.y);
    return;
  case platform::TableMouse::kUp:
    // A drag in progress takes precedence, so its release does not also open a context menu.
    if (m_dragging)
      DragEnded(m.x, m.y);
    else if (m_fakerightmouse || emulated)
      RightButton(m.x, m.y);
    m_pressItem = nullptr;
    return;
  case platform::TableMouse::kRightUp:
    RightButton(m.x, m.y);
    return;
  default:
    return;
  }
}

LPARAM Wemu_vArdelon4_treeview::ParentPoint(double x, double y)
{
  WemuView* parent = Superview();
  // Goes through window coordinates, the space both views share, as the superview expects mouse
  // positions in its own.
  ToWindow(x, y);
  if (parent) parent->FromWindow(x, y);
  return PackPoint(x, y);
}

// Dragging inside the tree: the holder hears of the start (TVN_BEGINDRAG) and, while it holds the mouse capture,
// follows the pointer (WM_MOUSEMOVE) and sees the drop (WM_LBUTTONUP); it moves the items itself.
void Wemu_vArdelon4_treeview::DragMoved(double x, double y)
{
  constexpr double kDragDistance = 4; // points the pointer moves before a press becomes a drag
  if (!m_dragging)
  {
    // The item is looked up again because the program may have deleted it between the press and
    // this move.
    if ((style & TVS_DISABLEDRAGDROP) || !m_pressItem || !m_items.Contains(m_pressItem)) return;
    // Each axis is judged alone: a move of 3 by 3 is still a press, while 4 by 0 starts the drag.
    if (std::fabs(x - m_pressX) < kDragDistance && std::fabs(y - m_pressY) < kDragDistance) return;
    // Set before the notices, so a further move that arrives while they are handled does not start
    // the drag twice.
    m_dragging = true;
    HTREEITEM__* item = m_pressItem;
    if (item != Selected())
    {
      SelectOnly(item);
      NotifyTree(TVN_SELCHANGED, 0, item);
    }
    if (m_items.Contains(item)) NotifyTree(TVN_BEGINDRAG, 0, item);
    return;
  }
  WemuView* parent = Superview();
  if (parent && GetCapture() == parent->Handle()) SendToTarget(WM_MOUSEMOVE, 0, ParentPoint(x, y));
}

void Wemu_vArdelon4_treeview::DragEnded(double x, double y)
{
  m_dragging = false;
  WemuView* parent = Superview();
  // Once for the drop and once for the end of the drag, as long as the holder keeps the capture.
  for (int i = 0; i < 2; i++)
    if (parent && GetCapture() == parent->Handle()) SendToTarget(WM_LBUTTONUP, 0, ParentPoint(x, y));
}

void Wemu_vArdelon4_treeview::RightButton(double x, double y)
{
  // A nonzero answer means the superview dealt with the click, and no context menu is requested.
  // Otherwise WM_CONTEXTMENU follows with screen coordinates and this view's handle.
  if (NotifyTree(NM_RCLICK, 0, nullptr) == 0)
  {
    ToScreen(x, y);
    SendToTarget(WM_CONTEXTMENU, WPARAM(reinterpret_cast<uintptr_t>(Handle())), PackPoint(x, y));
  }
  m_fakerightmouse = false;
}

bool Wemu_vArdelon4_treeview::OnKey(platform::TableKey key)
{
  const auto rows = m_items.Rows();
  // The clamp below needs at least one row.
  if (rows.empty()) return false;
  HTREEITEM__* current = Selected();
  // Without a selection this is -1, so Down leads to row 0.
  const int at = current ? m_items.RowOf(current) : -1;
  int row = at;
  switch (key)
  {
  case platform::TableKey::kUp:
    row = at < 0 ? 0 : at - 1;
    break;
  case platform::TableKey::kDown:
    row = at + 1;
    break;
  case platform::TableKey::kHome:
    row = 0;
    break;
  case platform::TableKey::kEnd:
    row = int(rows.size()) - 1;
    break;
  case platform::TableKey::kRight:
    // The key counts as handled whatever SetExpanded returns. On an item that is already open,
    // Right moves to its first child, which is the next row.
    if (current && current->haschildren && !current->expanded) return SetExpanded(current, true, true), true;
    if (current && current->expanded && !current->children.empty()) row = at + 1;
    break;
  case platform::TableKey::kLeft:
    if (current && current->expanded) return SetExpanded(current, false, true), true;
    if (current)
    {
      // Left on a closed item moves to its parent; a root item has none and keeps the selection.
      HTREEITEM__* parent = nullptr;
      if (m_items.Find(current, &parent, nullptr) && parent) row = m_items.RowOf(parent);
    }
    break;
  default:
    return false;
  }
  // Stops at both ends, and turns the -1 of a missing selection into the first row.
  row = std::clamp(row, 0, int(rows.size()) - 1);
  HTREEITEM__* item = m_items.ItemAt(row);
  if (item == current) return true;
  SelectOnly(item);
  ScrollRowIntoView(row);
  // Comes last because the superview may change the tree, after which the item and row may no
  // longer be valid.
  NotifyTree(TVN_SELCHANGED, 0, item);
  return true;
}

// ---- functions

HTREEITEM TreeView_InsertItem(HWND hwnd, TVINSERTSTRUCT* insert)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv || !insert) return nullptr;
  HTREEITEM__* parent = insert->hParent;
  if (IsSpecial(parent)) parent = nullptr;
  // A parent that is no longer in the tree is refused before its child list is touched.
  if (parent && !tv->m_items.Contains(parent)) return nullptr;
  auto& list = tv->m_items.List(parent);
  const HTREEITEM after = insert->hInsertAfter;
  // Appending is the default, used for null, TVI_LAST and TVI_SORT alike; no sorting takes place.
  int place = int(list.size());
  if (after == TVI_FIRST)
    place = 0;
  else if (after && !IsSpecial(after))
  {
    // A sibling not found in this list leaves the new item first. In A, B, C, inserting after B
    // finds index 1 and gives place 2.
    place = 0;
    for (size_t i = 0; i < list.size(); i++)
      if (list[i].get() == after) place = int(i) + 1;
  }
  auto item = std::make_unique<HTREEITEM__>();
  const TVITEM& in = insert->item;
  // This flag belongs to the new item alone. Inserting a child does not set it on the parent,
  // which needs its own flag to be expandable.
  if (in.mask & TVIF_CHILDREN) item->haschildren = in.cChildren != 0;
  if (in.mask & TVIF_PARAM) item->param = in.lParam;
  if ((in.mask & TVIF_TEXT) && in.pszText)
  {
    item->text = in.pszText;
    item->hasText = true;
  }
  HTREEITEM__* made = tv->m_items.Insert(parent, place, std::move(item));
  tv->Reload();
  return made;
}

void TreeView_DeleteItem(HWND hwnd, HTREEITEM item)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  HTREEITEM__* parent = nullptr;
  int index = -1;
  if (!tv || !tv->m_items.Find(item, &parent, &index)) return;
  HTREEITEM__* selected = tv->m_selected;
  // Must be worked out before Remove, which frees the item that this test walks.
  const bool selectionGoes = selected && InSubtree(item, selected);
  if (selectionGoes) tv->m_selected = nullptr; // never left pointing at a freed item
  tv->m_items.Remove(parent, index);
  tv->Reload();
  // The selection passes to the parent, with a notice. When a root item goes, the selection is
  // just cleared.
  if (parent && selectionGoes) TreeView_SelectItem(hwnd, parent);
}

void TreeView_DeleteAllItems(HWND hwnd)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv) return;
  // Cleared before the items are freed; no notice is sent.
  tv->m_selected = nullptr;
  tv->m_items.Clear();
  tv->Reload();
}

int TreeView_GetItem(HWND hwnd, TVITEM* item)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv || !item || !(item->mask & TVIF_HANDLE) || !tv->m_items.Contains(item->hItem)) return 0;
  HTREEITEM__* it = item->hItem;
  // These two and the state are filled in whatever the mask says; only the text depends on its
  // bit.
  item->cChildren = it->haschildren ? 1 : 0;
  item->lParam = it->param;
  if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax >= 1)
  {
    // One place is kept for the terminator: a buffer of 5 receives "Fold" from "Folder".
    const size_t n = std::min(it->text.size(), size_t(item->cchTextMax - 1));
    memcpy(item->pszText, it->text.data(), n);
    item->pszText[n] = 0;
  }
  item->state = (tv->Selected() == it ? TVIS_SELECTED : 0) | (it->expanded ? TVIS_EXPANDED : 0);
  return 1;
}

int TreeView_SetItem(HWND hwnd, TVITEM* item)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv || !item || !(item->mask & TVIF_HANDLE) || !tv->m_items.Contains(item->hItem)) return 0;
  HTREEITEM__* it = item->hItem;
  const bool hadChildren = it->haschildren;
  // Set before the expansion below, so one call can both mark an item as having children and open
  // it.
  if (item->mask & TVIF_CHILDREN) it->haschildren = item->cChildren != 0;
  if (item->mask & TVIF_PARAM) it->param = item->lParam;
  if ((item->mask & TVIF_TEXT) && item->pszText)
  {
    it->text = item->pszText;
    it->hasText = true;
    tv->Reload();
  }
  // An item without a row cannot be selected, and a cleared selected bit does not deselect.
  if ((item->stateMask & TVIS_SELECTED) && (item->state & TVIS_SELECTED) && tv->m_items.RowOf(it) >= 0)
  {
    tv->SelectOnly(it);
    // A call made while this notice is being handled still moves the selection but sends no
    // further notice, which ends a possible endless recursion.
    if (!s_setitem_reentry)
    {
      WemuRef hold(tv);
      s_setitem_reentry = true;
      tv->NotifyTree(TVN_SELCHANGED, 0, it);
      s_setitem_reentry = false;
    }
  }
  // The superview may have deleted the item during the notice.
  if (tv->m_items.Contains(it) && (item->stateMask & TVIS_EXPANDED))
    tv->SetExpanded(it, (item->state & TVIS_EXPANDED) != 0, false);
  if (tv->m_items.Contains(it) && hadChildren != it->haschildren) tv->Reload();
  return 1;
}

void TreeView_SelectItem(HWND hwnd, HTREEITEM item)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv || !tv->m_items.Contains(item)) return;
  // An item hidden by a collapsed ancestor leaves the selection as it is, though the notice below
  // still names it.
  if (tv->m_items.RowOf(item) >= 0) tv->SelectOnly(item);
  if (s_selectitem_reentry) return;
  WemuRef hold(tv);
  s_selectitem_reentry = true;
  tv->NotifyTree(TVN_SELCHANGED, 0, item);
  s_selectitem_reentry = false;
}

HTREEITEM TreeView_GetSelection(HWND hwnd)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  return tv ? tv->Selected() : nullptr;
}

int TreeView_Expand(HWND hwnd, HTREEITEM item, int action)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv || !tv->m_items.Contains(item)) return 0;
  bool expand = false;
  if (action == TVE_EXPAND)
    expand = true;
  else if (action == TVE_COLLAPSE)
    expand = false;
  else if (action == TVE_TOGGLE)
    expand = !item->expanded;
  else
    return 0;
  // 1 means the state changed; expanding an open item gives 0. Changes made here send no notices.
  return tv->SetExpanded(item, expand, false) ? 1 : 0;
}

void TreeView_EnsureVisible(HWND hwnd, HTREEITEM item)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv || !tv->m_items.Contains(item)) return;
  const int row = tv->m_items.RowOf(item);
  // A hidden item has no row to scroll to, and its ancestors are not expanded for it.
  if (row >= 0) tv->ScrollRowIntoView(row);
}

HTREEITEM TreeView_GetRoot(HWND hwnd)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  return tv && !tv->m_items.Roots().empty() ? tv->m_items.Roots().front().get() : nullptr;
}

HTREEITEM TreeView_GetChild(HWND hwnd, HTREEITEM item)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv) return nullptr;
  // Null and TVI_ROOT stand for the invisible top level, whose first child is the first root item.
  if (!item || item == TVI_ROOT) return TreeView_GetRoot(hwnd);
  if (!tv->m_items.Contains(item) || item->children.empty()) return nullptr;
  return item->children.front().get();
}

HTREEITEM TreeView_GetNextSibling(HWND hwnd, HTREEITEM item)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv) return nullptr;
  if (!item) return TreeView_GetRoot(hwnd);
  HTREEITEM__* parent = nullptr;
  int index = -1;
  if (!tv->m_items.Find(item, &parent, &index)) return nullptr;
  const auto& list = tv->m_items.List(parent);
  // Adding 1 before the comparison gives null for the last sibling: index 2 of 3 items yields 3,
  // which is out of range.
  return size_t(index) + 1 < list.size() ? list[size_t(index) + 1].get() : nullptr;
}

HTREEITEM TreeView_GetParent(HWND hwnd, HTREEITEM item)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv) return nullptr;
  if (!item) return TreeView_GetRoot(hwnd);
  HTREEITEM__* parent = nullptr;
  // Null means either a root item or an item not in the tree.
  return tv->m_items.Find(item, &parent, nullptr) ? parent : nullptr;
}

HTREEITEM TreeView_HitTest(HWND hwnd, TVHITTESTINFO* info)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv || !info) return nullptr;
  const double x = info->pt.x, y = info->pt.y;
  if (x < 0 || y < 0 || x >= tv->Frame().w || y >= tv->Frame().h) return nullptr;
  const int row = tv->RowAtPoint(y);
  if (row >= 0)
  {
    // The item is written only on a hit; a miss leaves the caller's value as it was.
    info->hItem = tv->m_items.ItemAt(row);
    return info->hItem;
  }
  // The lower edge of the last row in view coordinates: 3 rows of 20 with a scroll of 10 end at
  // 50.
  const double bottom = double(tv->m_items.Rows().size()) * kRowH - tv->Table().ScrollY();
  if (tv->m_items.Rows().empty() || y >= bottom) info->flags |= TVHT_NOWHERE;
  return nullptr;
}

int TreeView_SetIndent(HWND hwnd, int indent)
{
  auto* tv = WemuTreeViewFromHandle(hwnd);
  if (!tv) return 0;
  // A negative indent becomes 0, which draws all depths at the same left edge.
  tv->m_indent = std::max(0, indent);
  tv->Reload();
  return 1;
}

void TreeView_SetBkColor(HWND hwnd, int colour)
{
  if (auto* tv = WemuTreeViewFromHandle(hwnd))
  {
    // Keeps the low 24 bits, so the stored colour is never negative: -1 becomes 0xFFFFFF.
    tv->m_bgColor = colour & 0xFFFFFF;
    tv->Reload();
  }
}

void TreeView_SetTextColor(HWND hwnd, int colour)
{
  if (auto* tv = WemuTreeViewFromHandle(hwnd))
  {
    tv->m_fgColor = colour & 0xFFFFFF;
    tv->Reload();
  }
}

void ListView_SetSelColors(HWND hwnd, const int* colours, int n)
{
  std::vector<int64_t> list;
  // A null array with a count of 3 gives three zeros, while a count of 0 gives an empty list and
  // so no colours of its own.
  for (int i = 0; i < n; i++) list.push_back(colours ? (colours[i] & 0xFFFFFF) : 0);
  if (auto* lv = WemuListViewFromHandle(hwnd))
  {
    lv->m_selColors = list;
    lv->Reload();
  }
  if (auto* tv = WemuTreeViewFromHandle(hwnd))
  {
    tv->m_selColors = list;
    tv->Reload();
  }
}

HWND WemuMakeTreeView(int id, int style, const platform::Rect& frame, WemuView* owner)
{
  auto* tv = new Wemu_vArdelon4_treeview(style);
  tv->SetTag(id);
  tv->Place(frame);
  tv->Reload();
  if (owner) owner->AddSubview(tv, -1);
  // The owner must hold the view before the maker's reference goes. Without an owner nothing would
  // keep it, so no handle is returned.
  tv->Release();
  return owner ? tv->Handle() : nullptr;
}
