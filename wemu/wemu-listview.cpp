// The list view's items, columns, header and appearance functions over its row model.
#include "wemu/wemu-listview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns handle-based calls into edits of one list object's row model, columns and display order,
// then rebuilds the platform table from them in Reload. While it builds rows, Reload asks the
// holder for owner-data texts and custom text colours, so holder code can run inside an ordinary
// edit. Columns live in m_cols by index, while m_order maps display positions to those indexes;
// the two must keep equal lengths and m_order must stay a permutation. Selection and state-image
// changes go through ListView_SetItemState, where the two guards below decide whether
// LVN_ITEMCHANGED is sent.
int wemu_ignore_listview_changes = 0;

namespace
{
// Process-wide guards of the item-state function: the notification does not re-enter itself, and a whole-list
// change notifies once per changed item instead of per step.
bool s_itemstate_reentry = false;
int s_itemstate_wholelist = 0;

// Truncates to fit and always terminates: with capacity 4, "hello" becomes "hel". A null text
// gives an empty string, and a null buffer or a capacity below 1 writes nothing.
void CopyText(const char* text, char* buf, int capacity)
{
  if (!buf || capacity < 1) return;
  const size_t n = std::min(strlen(text ? text : ""), size_t(capacity - 1));
  if (n) memcpy(buf, text, n);
  buf[n] = 0;
}

// Cuts toward zero, so 99.7 gives 99. Infinities and NaN give 0, because converting them to int is
// undefined.
int Trunc(double v)
{
  return std::isfinite(v) ? int(v) : 0;
}
} // namespace

// Yields null when the handle has no object, the object is no view, or the view is another kind of
// control. The functions below turn that null into their own default answer.
Wemu_vArdelon4_listview* WemuListViewFromHandle(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  WemuView* view = object ? object->AsView() : nullptr;
  return view ? dynamic_cast<Wemu_vArdelon4_listview*>(view) : nullptr;
}

Wemu_vArdelon4_listview::Wemu_vArdelon4_listview(bool listBox, int s) : mTable(Platform())
{
  style = s;
  m_lbMode = listBox ? 1 : 0;
  // Only a report-style list view has a header; a list box has none whatever its bits. Style 0x1
  // shows it, 0x4001 does not. Column titles are stored only while this flag is set.
  m_header = !listBox && (s & LVS_REPORT) && !(s & LVS_NOCOLUMNHEADER);
  mTable.SetHeaderVisible(m_header);
  platform::Table::Callbacks callbacks;
  callbacks.mouse = [this](const platform::TableMouse& mouse)
  {
    // The handler can notify the holder, which may drop this list; the reference keeps the object
    // alive until the handler returns.
    WemuRef hold(this);
    OnMouse(mouse);
  };
  callbacks.key = [this](platform::TableKey key, bool shift, bool control)
  {
    WemuRef hold(this);
    return OnKey(key, shift, control);
  };
  callbacks.headerClick = [this](int index)
  {
    // A column click reports only for a list view whose header sorts.
    if (m_lbMode || (style & LVS_NOSORTHEADER) || index < 0 || size_t(index) >= m_cols.size()) return;
    WemuRef hold(this);
    NotifyList(LVN_COLUMNCLICK, -1, index, 0, 0, 0);
  };
  callbacks.columnsMoved = [this](const std::vector<int>& ids)
  {
    // The user reordered the header: the display order follows, the column indexes stay.
    if (ids.size() != m_order.size()) return;
    // The equal-length check above keeps m_order in step with m_cols. The ids are column indexes,
    // since Reload passes m_order's entries as the ids.
    m_order = ids;
  };
  // The listBox test matters because bit 0x10 means LVS_SORTASCENDING in a list view. The callback
  // is chosen once from the constructor's style; a later setWemuStyle neither adds nor removes it.
  if (listBox && (s & LBS_OWNERDRAWFIXED))
    callbacks.drawRow = [this](platform::Canvas& canvas, int row, const platform::Rect& area)
    {
      // An owner-drawn list box asks its holder to draw each row.
      WemuRef hold(this);
      // The context wraps the canvas for this one message and is deleted right after it, so the
      // holder must finish drawing before it returns.
      HDC context = WEMU_CreateGfxContext(&canvas);
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_LISTBOX;
      item.CtlID = UINT(Tag());
      item.itemID = UINT(row);
      item.hwndItem = Handle();
      item.hDC = context;
      item.rcItem = RECT{WemuRound(area.x), WemuRound(area.y), WemuRound(area.x + area.w), WemuRound(area.y + area.h)};
      // The table may ask for a row the model does not have; such a row carries 0 as its data.
      item.itemData = uintptr_t(m_items.Has(row) ? m_items.Row(row).param : 0);
      SendToTarget(WM_DRAWITEM, WPARAM(uint32_t(Tag())), LPARAM(reinterpret_cast<intptr_t>(&item)));
      WEMU_DeleteGfxContext(context);
    };
  mTable.SetCallbacks(callbacks);
}

Wemu_vArdelon4_listview::~Wemu_vArdelon4_listview() = default;

void Wemu_vArdelon4_listview::Place(const platform::Rect& frame)
{
  // The table is resized by hand here, with the same size FrameDidChange would give it.
  SetFrameSilently(frame);
  mTable.SetSize(frame.w, frame.h);
}

void Wemu_vArdelon4_listview::FrameDidChange()
{
  mTable.SetSize(Frame().w, Frame().h);
}

// Inverse of getColumnIdx, by linear search. With m_order {2, 0, 1}, column 0 is at position 1 and
// position 0 shows column 2. An unknown index comes back unchanged.
int Wemu_vArdelon4_listview::getColumnPos(int index) const
{
  for (size_t p = 0; p < m_order.size(); p++)
    if (m_order[p] == index) return int(p);
  return index;
}

int Wemu_vArdelon4_listview::getColumnIdx(int pos) const
{
  // Out-of-range positions map to themselves, so a list without columns still gets a usable
  // answer.
  if (pos < 0 || size_t(pos) >= m_order.size()) return pos;
  return m_order[size_t(pos)];
}

void Wemu_vArdelon4_listview::Reload()
{
  // While redrawing is off the model goes on changing but the table keeps its old content, so a
  // Reload is needed once m_noredraw is cleared.
  if (m_noredraw) return;
  std::vector<platform::TableColumn> columns;
  for (size_t p = 0; p < m_order.size(); p++)
  {
    // No range check here: each entry of m_order must be a valid index into m_cols.
    const Column& c = m_cols[size_t(m_order[p])];
    columns.push_back(platform::TableColumn{m_order[p], c.title, c.width, c.hidden,
                                            c.fmt == LVCFMT_RIGHT ? 1 : (c.fmt == LVCFMT_CENTER ? 0 : -1),
                                            c.indicator});
  }
  mTable.SetColumns(columns);
  std::vector<platform::TableRow> rows(size_t(m_items.Count()));
  char buf[1024];
  for (int r = 0; r < m_items.Count(); r++)
  {
    platform::TableRow& row = rows[size_t(r)];
    row.selected = m_items.IsSelected(r);
    // Cells are pushed in display order to line up with the columns built above; index remains the
    // logical column that the model and the holder understand.
    for (int index : m_order)
    {
      if (OwnerData())
      {
        // The holder supplies every cell of an owner-data list.
        NMLVDISPINFO info{};
        info.hdr = NMHDR{Handle(), uintptr_t(Tag()), LVN_GETDISPINFO};
        info.item.mask = LVIF_TEXT;
        info.item.iItem = r;
        info.item.iSubItem = index;
        info.item.iImage = -1;
        // The buffer is shared by all cells, so it is emptied first; otherwise a holder that
        // leaves a cell unanswered would repeat the previous cell's text.
        buf[0] = 0;
        info.item.pszText = buf;
        info.item.cchTextMax = int(sizeof(buf)) - 1;
        SendToTarget(WM_NOTIFY, WPARAM(int64_t(int32_t(Tag()))), LPARAM(reinterpret_cast<intptr_t>(&info)));
        // The holder may fill the buffer or point pszText at its own string; both are copied at
        // once, before the next cell reuses the buffer. A null pointer gives an empty cell.
        row.texts.push_back(info.item.pszText ? std::string(info.item.pszText) : std::string());
      }
      else if (m_lbMode && (style & LBS_OWNERDRAWFIXED))
        row.texts.emplace_back(); // the holder draws the row
      else
        row.texts.push_back(m_items.CellText(r, index));
      row.textColours.push_back(CellTextColour(r, index));
    }
  }
  mTable.SetRows(rows);
  // Missing entries stay -1, so fewer than four selection colours are accepted. Entries 1 and 3
  // are the text colours with and without focus, as CellTextColour reads them.
  int64_t selection[4] = {-1, -1, -1, -1};
  for (size_t i = 0; i < 4 && i < m_selColors.size(); i++) selection[i] = m_selColors[i];
  selection[1] = selection[3] = -1; // selected text takes its colour cell by cell
  mTable.SetColours(m_bgColor, -1, m_gridColor, selection);
  mTable.SetGridLines(m_gridlines);
  mTable.SetColumnsMovable(m_reorder);
}

// Reload calls this for every cell, so the holder gets one custom-draw notification per cell per
// reload, and the focus state used is that of the reload.
int64_t Wemu_vArdelon4_listview::CellTextColour(int row, int index)
{
  WemuView* holder = Superview();
  // HasMessageEntry must be tested before the static_cast below, which has no check of its own.
  if (holder && holder->HasMessageEntry())
  {
    auto* view = static_cast<Wemu_vArdelon4_hwnd*>(holder);
    if (!view->wemuHasBeenDestroyed() && (view->getWemuDialogProc() || view->getWemuWindowProc()))
    {
      NMLVCUSTOMDRAW draw{};
      draw.hdr = NMHDR{Handle(), uintptr_t(Tag()), NM_CUSTOMDRAW};
      draw.dwDrawStage = CDDS_ITEMPREPAINT;
      draw.dwItemSpec = uintptr_t(row);
      draw.iSubItem = m_cols.empty() ? 0 : index;
      // -1 marks "no answer": if the holder leaves clrText alone, the list's own colours below
      // apply.
      draw.clrText = -1;
      draw.clrTextBk = -1;
      SendToTarget(WM_NOTIFY, WPARAM(int64_t(int32_t(Tag()))), LPARAM(reinterpret_cast<intptr_t>(&draw)));
      // The mask drops the top byte, so an answer cannot come out negative and be taken for an
      // unset colour.
      if (draw.clrText != -1) return draw.clrText & 0xFFFFFF;
    }
  }
  if (!m_selColors.empty() && m_items.IsSelected(row))
  {
    const size_t entry = mTable.HasFocus() ? 1 : 3;
    // The entry must exist: with two colours set, a selected row uses entry 1 while focused but
    // falls back to m_fgColor without focus, because entry 3 is absent.
    if (m_selColors.size() >= entry + 1) return m_selColors[entry];
  }
  return m_fgColor;
}

// ---- items

int ListView_InsertItem(HWND hwnd, const LVITEM* item)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !item) return 0;
  // Only whole rows are inserted; texts for further columns are set afterwards with
  // ListView_SetItemText or ListView_SetItem.
  if (item->iSubItem != 0) return 0;
  // The length of an owner-data list is changed through ListView_SetItemCount, not by inserting
  // rows.
  if (lv->OwnerData()) return -1;
  WemuRowModel& model = lv->m_items;
  // Clamped rather than refused: in a list of 3 rows, 99 appends at 3 and -5 inserts at 0.
  int place = std::clamp(item->iItem, 0, model.Count());
  const char* text = (item->mask & LVIF_TEXT) ? item->pszText : nullptr;
  // A sorted list view ignores the requested place, but only when a text is supplied. List boxes
  // are excluded because their owner-draw bit has the same value as LVS_SORTASCENDING.
  if (!lv->m_lbMode && (item->mask & LVIF_TEXT) && (lv->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)))
  {
    // Ascending wins when both sort bits are set.
    const bool descending = !(lv->style & LVS_SORTASCENDING);
    const char* key = text ? text : "";
    place = WemuRowModel::SortedPlace(model.Count(),
                                      [&](int row)
                                      {
                                        // strcmp orders by byte value, so upper-case ASCII letters
                                        // sort before lower-case ones. Flipping the sign gives the
                                        // descending order.
                                        const int c = strcmp(key, model.CellText(row, 0));
                                        return descending ? -c : c;
                                      });
  }
  WEMU_ListView_Row row;
  row.cells.resize(1);
  if (text)
  {
    row.cells[0].text = text;
    row.cells[0].hasText = true;
  }
  if (item->mask & LVIF_PARAM) row.param = item->lParam;
  // The state image sits in bits 16 to 23 of the state: 0x20000 stores image 2.
  if ((item->mask & LVIF_STATE) && (item->stateMask & LVIS_STATEIMAGEMASK))
    row.cells[0].image = (item->state >> 16) & 0xFF;
  place = model.Insert(place, std::move(row));
  // Selects straight in the model, so inserting an already selected item sends no LVN_ITEMCHANGED.
  if ((item->mask & LVIF_STATE) && (item->stateMask & LVIS_SELECTED) && (item->state & LVIS_SELECTED))
    model.Select(place, !lv->SingleSelection());
  lv->Reload();
  return place;
}

void ListView_DeleteItem(HWND hwnd, int index)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv) return;
  // The count and the model's placeholder rows must shrink together, or later state calls would
  // disagree about which items exist.
  if (lv->OwnerData())
  {
    if (index < 0 || index >= lv->ownermode_cnt) return;
    lv->ownermode_cnt--;
  }
  if (!lv->m_items.Has(index)) return;
  lv->m_items.Remove(index);
  lv->Reload();
}

void ListView_DeleteAllItems(HWND hwnd)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv) return;
  lv->ownermode_cnt = 0;
  lv->m_items.Clear();
  lv->Reload();
}

void ListView_SetItemText(HWND hwnd, int item, int subItem, const char* text)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || lv->OwnerData() || !lv->m_items.Has(item)) return;
  // Column 0 is accepted even before a column has been inserted; any other subitem needs an
  // existing column.
  if (subItem < 0 || (subItem > 0 && size_t(subItem) >= lv->m_cols.size())) return;
  WemuListCell& cell = lv->m_items.Cell(item, subItem);
  cell.text = text ? text : "";
  // A null text reads as empty but is recorded as not set, unlike an explicit empty string.
  cell.hasText = text != nullptr;
  lv->Reload();
}

int ListView_SetItem(HWND hwnd, LVITEM* item)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !item) return 0;
  // Only the state can be set in an owner-data list, since texts and parameters come from the
  // holder; other fields are ignored and the call still returns 1.
  if (lv->OwnerData())
  {
    if (item->iItem < 0 || item->iItem >= lv->ownermode_cnt) return 0;
    if ((item->mask & LVIF_STATE) && item->stateMask)
      ListView_SetItemState(hwnd, item->iItem, int(item->state), int(item->stateMask));
    return 1;
  }
  if (!lv->m_items.Has(item->iItem)) return 0;
  if (item->mask & LVIF_PARAM) lv->m_items.Row(item->iItem).param = item->lParam;
  // A null text here leaves the cell as it is, whereas ListView_SetItemText clears it.
  if ((item->mask & LVIF_TEXT) && item->pszText) ListView_SetItemText(hwnd, item->iItem, item->iSubItem, item->pszText);
  if ((item->mask & LVIF_IMAGE) && item->iImage >= 0 && item->iSubItem >= 0)
  {
    auto& cells = lv->m_items.Row(item->iItem).cells;
    if (size_t(item->iSubItem) < cells.size())
    {
      // Images are stored plus one, so iImage 0 becomes 1. State images use the same field without
      // the shift: iImage 4 and state image 5 both store 5.
      cells[size_t(item->iSubItem)].image = item->iImage + 1;
      lv->Reload();
    }
  }
  if ((item->mask & LVIF_STATE) && item->stateMask)
    ListView_SetItemState(hwnd, item->iItem, int(item->state), int(item->stateMask));
  return 1;
}

int ListView_GetItem(HWND hwnd, LVITEM* item)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !item) return 0;
  const bool wantText = (item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax >= 1;
  // Emptied before the item is checked, so a failed lookup in a valid list leaves an empty string
  // rather than stale text.
  if (wantText) item->pszText[0] = 0;
  const UINT stateMask = item->stateMask;
  item->state = 0;
  const int r = item->iItem;
  if (lv->OwnerData())
  {
    if (r < 0 || r >= lv->ownermode_cnt) return 0;
    if (wantText || (item->mask & LVIF_PARAM))
    {
      NMLVDISPINFO info{};
      info.hdr = NMHDR{lv->Handle(), uintptr_t(lv->Tag()), LVN_GETDISPINFO};
      info.item.mask = item->mask & (LVIF_TEXT | LVIF_PARAM);
      // Without a usable buffer the holder is asked for the parameter alone.
      if (!wantText) info.item.mask &= ~UINT(LVIF_TEXT);
      info.item.iItem = r;
      info.item.iSubItem = item->iSubItem;
      info.item.pszText = item->pszText;
      info.item.cchTextMax = item->cchTextMax;
      lv->SendToTarget(WM_NOTIFY, WPARAM(int64_t(int32_t(lv->Tag()))), LPARAM(reinterpret_cast<intptr_t>(&info)));
      // Needed only when the holder pointed pszText at its own string; text written in place is
      // already in the caller's buffer.
      if (wantText && info.item.pszText && info.item.pszText != item->pszText)
        CopyText(info.item.pszText, item->pszText, item->cchTextMax);
      if (item->mask & LVIF_PARAM) item->lParam = info.item.lParam;
    }
  }
  else
  {
    if (!lv->m_items.Has(r)) return 0;
    if (item->mask & LVIF_PARAM) item->lParam = lv->m_items.Row(r).param;
    if (wantText) CopyText(lv->m_items.CellText(r, item->iSubItem), item->pszText, item->cchTextMax);
    if ((item->mask & LVIF_STATE) && (stateMask & LVIS_STATEIMAGEMASK))
      item->state |= UINT(lv->m_items.CellImage(r, item->iSubItem) & 0xFF) << 16;
  }
  if (item->mask & LVIF_STATE)
  {
    // Works for owner-data lists too, because the model holds a row per item for the selection.
    if ((stateMask & LVIS_SELECTED) && lv->m_items.IsSelected(r)) item->state |= LVIS_SELECTED;
    if ((stateMask & LVIS_FOCUSED) && lv->m_items.SelectedRow() == r) item->state |= LVIS_FOCUSED;
  }
  return 1;
}

// A bad item gives an empty string, but a handle that is not a list leaves buf untouched.
void ListView_GetItemText(HWND hwnd, int item, int subItem, char* buf, int size)
{
  LVITEM it{};
  it.mask = LVIF_TEXT;
  it.iItem = item;
  it.iSubItem = subItem;
  it.pszText = buf;
  it.cchTextMax = size;
  ListView_GetItem(hwnd, &it);
}

// A non-negative item changes one row; a negative one changes the whole list. Only the selection
// and the state image can be set: LVIS_FOCUSED in the mask has no effect, as focus is read from
// the model's selected row.
int ListView_SetItemState(HWND hwnd, int item, int state, int mask)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv) return 0;
  WemuRowModel& model = lv->m_items;
  const bool single = lv->SingleSelection();
  const int count = ListView_GetItemCount(hwnd);
  if (item >= 0)
  {
    if (item >= count || !model.Has(item)) return 0;
    bool imageChanged = false;
    if ((mask & LVIS_STATEIMAGEMASK) && !lv->OwnerData())
    {
      const int image = (state >> 16) & 0xFF;
      WemuListCell& cell = model.Cell(item, 0);
      imageChanged = cell.image != image;
      cell.image = image;
    }
    bool selectionChanged = false;
    if (mask & LVIS_SELECTED)
    {
      wemu_ignore_listview_changes++;
      // Only a real change counts, so selecting a selected row neither reloads nor notifies.
      if ((state & LVIS_SELECTED) && !model.IsSelected(item))
      {
        model.Select(item, !single);
        selectionChanged = true;
      }
      else if (!(state & LVIS_SELECTED) && model.IsSelected(item))
      {
        model.Deselect(item);
        selectionChanged = true;
      }
      wemu_ignore_listview_changes--;
    }
    if (selectionChanged || imageChanged) lv->Reload();
    // A new state image redraws but does not notify. Inside a notification the model still
    // changes, yet no further LVN_ITEMCHANGED goes out, for this list or another, as the guard is
    // process-wide.
    if (selectionChanged && !s_itemstate_wholelist && !s_itemstate_reentry)
    {
      WemuRef hold(lv);
      s_itemstate_reentry = true;
      lv->NotifyList(LVN_ITEMCHANGED, item, 0, 0, 0, 0, UINT(state));
      s_itemstate_reentry = false;
    }
    return 1;
  }
  std::vector<bool> before(size_t(model.Count()));
  // Snapshot for finding the rows that really change: if only row 0 of 3 was selected, selecting
  // all notifies for rows 1 and 2.
  for (int i = 0; i < model.Count(); i++) before[size_t(i)] = model.IsSelected(i);
  if (mask & LVIS_SELECTED)
  {
    // A single-selection list cannot select every row. Dropping the bit skips the selection and
    // its notifications, while state images in the same call still apply.
    if (single && (state & LVIS_SELECTED))
      mask &= ~LVIS_SELECTED;
    else
    {
      wemu_ignore_listview_changes++;
      if (state & LVIS_SELECTED)
        model.SelectAll();
      else
        model.DeselectAll();
      wemu_ignore_listview_changes--;
    }
  }
  WemuRef hold(lv);
  // Stays raised during the notifications as well, so state changes a holder makes in response do
  // not notify in turn.
  s_itemstate_wholelist++;
  // Remaining bits are applied row by row through the single-item path, with the selection bit
  // removed because it was handled above.
  if (mask & ~LVIS_SELECTED)
    for (int i = 0; i < count; i++) ListView_SetItemState(hwnd, i, state, mask & ~LVIS_SELECTED);
  if ((mask & LVIS_SELECTED) && !s_itemstate_reentry)
  {
    s_itemstate_reentry = true;
    for (int i = 0; i < model.Count(); i++)
      if (model.IsSelected(i) != before[size_t(i)]) lv->NotifyList(LVN_ITEMCHANGED, i, 0, 0, 0, 0, UINT(state));
    s_itemstate_reentry = false;
  }
  s_itemstate_wholelist--;
  lv->Reload();
  return 1;
}

int ListView_GetItemState(HWND hwnd, int item, int mask)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !lv->m_items.Has(item)) return 0;
  int state = 0;
  // Repacks the stored image into bits 16 to 23, so image 2 reads as 0x20000.
  if ((mask & LVIS_STATEIMAGEMASK) && !lv->OwnerData()) state |= (lv->m_items.CellImage(item, 0) & 0xFF) << 16;
  if ((mask & LVIS_SELECTED) && lv->m_items.IsSelected(item)) state |= LVIS_SELECTED;
  if ((mask & LVIS_FOCUSED) && lv->m_items.SelectedRow() == item) state |= LVIS_FOCUSED;
  return state;
}

int ListView_GetItemCount(HWND hwnd)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv) return 0;
  return lv->OwnerData() ? lv->ownermode_cnt : lv->m_items.Count();
}

// Rows are added or removed at the end, so surviving rows keep their index. A negative count
// becomes 0, and lists that are not owner-data ignore the call.
void ListView_SetItemCount(HWND hwnd, int count)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !lv->OwnerData()) return;
  // Owner-data rows hold no texts; the model keeps one empty row per item for the selection.
  lv->ownermode_cnt = std::max(0, count);
  while (lv->m_items.Count() > lv->ownermode_cnt) lv->m_items.Remove(lv->m_items.Count() - 1);
  while (lv->m_items.Count() < lv->ownermode_cnt) lv->m_items.Insert(lv->m_items.Count(), WEMU_ListView_Row());
  lv->Reload();
}

int ListView_GetNextItem(HWND hwnd, int start, int flags)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv) return -1;
  // Flags are compared as whole values, so a combination of flags returns -1. The search excludes
  // start: 2 begins at row 3, and a negative start begins at row 0.
  if (flags == LVNI_SELECTED)
  {
    for (int i = start < 0 ? 0 : start + 1; i < lv->m_items.Count(); i++)
      if (lv->m_items.IsSelected(i)) return i;
    return -1;
  }
  if (flags == LVNI_FOCUSED) return lv->m_items.SelectedRow();
  return -1;
}

int ListView_GetSelectedCount(HWND hwnd)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  return lv ? lv->m_items.SelectedCount() : 0;
}

// The mark is the model's selected row, the same row that is reported as LVIS_FOCUSED.
int ListView_GetSelectionMark(HWND hwnd)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  return lv ? lv->m_items.SelectedRow() : -1;
}

// The range is ignored and the whole list is rebuilt.
void ListView_RedrawItems(HWND hwnd, int, int)
{
  if (auto* lv = WemuListViewFromHandle(hwnd)) lv->Reload();
}

void ListView_SortItems(HWND hwnd, PFNLVCOMPARE compare, LPARAM param)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !compare || lv->m_lbMode || lv->OwnerData()) return;
  // The callback receives the two rows' parameters, not their texts or indexes, so rows need
  // meaningful lParam values to sort by.
  lv->m_items.Sort([&](LPARAM a, LPARAM b) { return compare(a, b, param); });
  lv->Reload();
}

// ---- columns

int ListView_InsertColumn(HWND hwnd, int index, const LVCOLUMN* column)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !column) return -1;
  Wemu_vArdelon4_listview::Column c;
  // Only the exact right and centre values are kept; any other format means left.
  if (column->mask & LVCF_FMT) c.fmt = column->fmt == LVCFMT_RIGHT || column->fmt == LVCFMT_CENTER ? column->fmt : 0;
  if (lv->m_header && (column->mask & LVCF_TEXT) && column->pszText) c.title = column->pszText;
  if (column->mask & LVCF_WIDTH)
  {
    // Zero hides the column but leaves its width at the default, ready for when it is shown.
    c.hidden = column->cx == 0;
    if (column->cx != 0) c.width = column->cx;
  }
  const int n = int(lv->m_cols.size());
  if (index < 0 || index >= n)
  {
    index = n;
    lv->m_cols.push_back(c);
    lv->m_order.push_back(index);
  }
  else
  {
    lv->m_cols.insert(lv->m_cols.begin() + index, c);
    // Columns at or after the insertion point move up one index before the new one is placed.
    // Inserting at 1 into order {2, 0, 1} gives {3, 0, 2}, then {3, 1, 0, 2}.
    for (int& k : lv->m_order)
      if (k >= index) k++;
    lv->m_order.insert(lv->m_order.begin() + index, index);
  }
  lv->Reload();
  return index;
}

int ListView_DeleteColumn(HWND hwnd, int index)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || index < 0 || size_t(index) >= lv->m_cols.size()) return 0;
  lv->m_cols.erase(lv->m_cols.begin() + index);
  // Relies on m_order containing every index, since erasing at end() is undefined. Deleting column
  // 0 from {2, 0, 1} leaves {2, 1}, which the loop below renumbers to {1, 0}.
  lv->m_order.erase(std::find(lv->m_order.begin(), lv->m_order.end(), index));
  for (int& k : lv->m_order)
    if (k > index) k--;
  lv->Reload();
  return 1;
}

int ListView_GetColumn(HWND hwnd, int index, LVCOLUMN* column)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !column || index < 0 || size_t(index) >= lv->m_cols.size()) return 0;
  const auto& c = lv->m_cols[size_t(index)];
  if (column->mask & LVCF_FMT) column->fmt = c.fmt;
  // A fractional width is cut here but rounded in ListView_GetColumnWidth, so 99.7 reads as 99
  // here and 100 there.
  if (column->mask & LVCF_WIDTH) column->cx = c.hidden ? 0 : Trunc(c.width);
  // Without a header no title is kept, and the caller's buffer is left untouched.
  if ((column->mask & LVCF_TEXT) && column->pszText && column->cchTextMax > 0 && lv->m_header)
    CopyText(c.title.c_str(), column->pszText, column->cchTextMax);
  return 1;
}

int ListView_SetColumn(HWND hwnd, int index, const LVCOLUMN* column)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !column || index < 0 || size_t(index) >= lv->m_cols.size()) return 0;
  auto& c = lv->m_cols[size_t(index)];
  if (column->mask & LVCF_FMT) c.fmt = column->fmt == LVCFMT_RIGHT || column->fmt == LVCFMT_CENTER ? column->fmt : 0;
  if (column->mask & LVCF_WIDTH) ListView_SetColumnWidth(hwnd, index, column->cx);
  if ((column->mask & LVCF_TEXT) && column->pszText && lv->m_header) c.title = column->pszText;
  lv->Reload();
  return 1;
}

int ListView_SetColumnWidth(HWND hwnd, int index, int width)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || index < 0 || size_t(index) >= lv->m_cols.size()) return 0;
  auto& c = lv->m_cols[size_t(index)];
  // Width 0 hides the column and keeps its previous width; any other value shows it again.
  c.hidden = width == 0;
  if (width != 0) c.width = width;
  lv->Reload();
  return 1;
}

int ListView_GetColumnWidth(HWND hwnd, int index)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || index < 0 || size_t(index) >= lv->m_cols.size()) return 0;
  const auto& c = lv->m_cols[size_t(index)];
  return c.hidden ? 0 : WemuRound(c.width);
}

int ListView_GetColumnOrderArray(HWND hwnd, int n, int* order)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !order || n != int(lv->m_cols.size())) return 0;
  // order[k] receives the display position of column k, the inverse of m_order's layout.
  // ListView_SetColumnOrderArray reads the same form.
  for (int k = 0; k < n; k++) order[k] = lv->getColumnPos(k);
  return 1;
}

int ListView_SetColumnOrderArray(HWND hwnd, int n, const int* order)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !order || n != int(lv->m_cols.size())) return 0;
  // Fills positions from left to right, moving the column that asks for each one. {2, 0, 1} turns
  // m_order {0, 1, 2} into {1, 0, 2}, then {1, 2, 0}. A position nobody asks for is skipped; since
  // columns are only moved, m_order stays a permutation.
  for (int p = 0; p < n; p++)
    for (int k = 0; k < n; k++)
      if (order[k] == p)
      {
        auto& o = lv->m_order;
        o.erase(std::find(o.begin(), o.end(), k));
        o.insert(o.begin() + p, k);
        break;
      }
  lv->Reload();
  return 1;
}

// The header has no object of its own: the list's handle stands for it, which is why the Header
// functions look up a list.
HWND ListView_GetHeader(HWND hwnd)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  return lv ? lv->Handle() : nullptr;
}

int Header_GetItemCount(HWND hwnd)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  return lv ? int(lv->m_cols.size()) : 0;
}

int Header_GetItem(HWND hwnd, int index, HDITEM* item)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !item || index < 0 || size_t(index) >= lv->m_cols.size()) return 0;
  if (item->mask & HDI_FORMAT)
  {
    const int indicator = lv->m_cols[size_t(index)].indicator;
    // Only the sort arrow is reported; a column without one gives format 0.
    item->fmt = indicator == 1 ? HDF_SORTUP : (indicator == 2 ? HDF_SORTDOWN : 0);
  }
  return 1;
}

int Header_SetItem(HWND hwnd, int index, HDITEM* item)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv || !item || index < 0 || size_t(index) >= lv->m_cols.size()) return 0;
  if (item->mask & HDI_FORMAT)
  {
    // The up arrow wins when both bits are set, and a format with neither clears the arrow.
    lv->m_cols[size_t(index)].indicator = (item->fmt & HDF_SORTUP) ? 1 : ((item->fmt & HDF_SORTDOWN) ? 2 : 0);
    lv->Reload();
  }
  return 1;
}

int WEMU_GetListViewHeaderHeight(HWND hwnd)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  return lv ? WemuRound(lv->HeaderHeight()) : 0;
}

// ---- appearance

void ListView_SetExtendedListViewStyleEx(HWND hwnd, int mask, int value)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv) return;
  // The mask chooses which options change and the value gives their new state: mask 0x11 with
  // value 0x1 turns grid lines on and header dragging off, leaving subitem images alone.
  if (mask & LVS_EX_SUBITEMIMAGES) lv->m_subitem_images = (value & LVS_EX_SUBITEMIMAGES) != 0;
  if (mask & LVS_EX_GRIDLINES) lv->m_gridlines = (value & LVS_EX_GRIDLINES) != 0;
  if (mask & LVS_EX_HEADERDRAGDROP) lv->m_reorder = (value & LVS_EX_HEADERDRAGDROP) != 0;
  lv->Reload();
}

void ListView_SetImageList(HWND hwnd, HIMAGELIST list, int type)
{
  auto* lv = WemuListViewFromHandle(hwnd);
  if (!lv) return;
  // Only stores the list and its type; unlike the colour setters, it does not reload the table.
  lv->m_status_imagelist = list;
  lv->m_status_imagelist_type = type;
}

void WEMU_SetListViewFastClickMask(HWND hwnd, int mask)
{
  if (auto* lv = WemuListViewFromHandle(hwnd)) lv->m_fastClickMask = mask;
}

void ListView_SetBkColor(HWND hwnd, int colour)
{
  if (auto* lv = WemuListViewFromHandle(hwnd))
  {
    // Masking to 24 bits keeps the stored colour non-negative, apart from the -1 that means unset;
    // passing -1 therefore sets white rather than restoring the default.
    lv->m_bgColor = colour & 0xFFFFFF;
    lv->Reload();
  }
}

void ListView_SetGridColor(HWND hwnd, int colour)
{
  if (auto* lv = WemuListViewFromHandle(hwnd))
  {
    lv->m_gridColor = colour & 0xFFFFFF;
    lv->Reload();
  }
}

void ListView_SetTextColor(HWND hwnd, int colour)
{
  if (auto* lv = WemuListViewFromHandle(hwnd))
  {
    lv->m_fgColor = colour & 0xFFFFFF;
    lv->Reload();
  }
}

// Accepted without effect; no text background colour is stored.
void ListView_SetTextBkColor(HWND, int) {}
