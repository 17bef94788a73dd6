// The messages SendMessage carries out for dialog controls, the combo-box and trackbar functions behind them,
// check states and the class-name queries.
#include "wemu/wemu-controls.h"
#include "KIT/KIT_AsciiCase.h"
#include "wemu/wemu-textview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A position that asks for the end of the list, and the only one for which CBS_SORT is honoured.
constexpr int kAppend = -1000;
constexpr int kTextLimit = 0x100000; // bytes a CB_GETLBTEXT buffer is assumed to hold

// WemuControlMessage passes a control's own handle with index 0, so the functions below serve both
// dialog items and direct messages.
WemuControl* Item(HWND hwnd, int idx)
{
  return WemuControlFromHandle(GetDlgItem(hwnd, idx));
}

// The drop-down list or editable combo box at (hwnd, idx), or null.
WemuControl* ComboAt(HWND hwnd, int idx)
{
  WemuControl* c = Item(hwnd, idx);
  return dynamic_cast<Wemu_vArdelon4_pub*>(c) || dynamic_cast<Wemu_vArdelon4_cbox*>(c) ? c : nullptr;
}

// The vector runs parallel to the combo's items, entry for entry, so every insertion, removal and
// clearing must be done on both. The result is not null for anything ComboAt returned.
std::vector<LPARAM>* ItemValues(WemuControl* c)
{
  if (auto* pub = dynamic_cast<Wemu_vArdelon4_pub*>(c)) return &pub->m_itemdata;
  if (auto* cbox = dynamic_cast<Wemu_vArdelon4_cbox*>(c)) return &cbox->m_ids;
  return nullptr;
}

// Cuts the text to fit and always ends it with a zero: a 4-byte buffer receives "abc" from
// "abcdef". Without a buffer or room for one byte nothing is written.
void CopyOut(const std::string& text, char* buf, int bufsize)
{
  if (!buf || bufsize < 1) return;
  const size_t n = std::min(text.size(), size_t(bufsize - 1));
  memcpy(buf, text.data(), n);
  buf[n] = 0;
}

const char* LParamText(LPARAM lParam)
{
  return reinterpret_cast<const char*>(static_cast<intptr_t>(lParam));
}
} // namespace

// ---- combo boxes

int WEMU_CB_InsertString(HWND hwnd, int idx, int pos, const char* text)
{
  WemuControl* c = ComboAt(hwnd, idx);
  if (!c) return -1;
  platform::Control& control = c->Control();
  const std::string item = text ? text : "";
  const int n = control.ItemCount();
  // Explicit positions are clamped to the list: with 3 items, 10 becomes 3 and -5 becomes 0.
  int index = pos == kAppend ? n : (pos < 0 ? 0 : std::min(pos, n));
  if (pos == kAppend && (c->m_style & CBS_SORT))
  {
    // Binary search over the current texts, byte by byte as the texts stand.
    int lo = 0, hi = n;
    // Expects the list to be in order already. Adding "b" to "a", "c" compares with "c", then with
    // "a", and ends at 1. An equal text ends the search, and the new item goes in front of it.
    while (lo < hi)
    {
      const int mid = (lo + hi) / 2;
      const int cmp = strcmp(item.c_str(), control.ItemText(mid).c_str());
      if (cmp == 0)
      {
        lo = hi = mid;
        break;
      }
      if (cmp < 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    index = lo;
  }
  // m_ignore_selchg holds an item index and must move with its item. The value -1 stays as it is,
  // because index is never below 0.
  if (auto* cbox = dynamic_cast<Wemu_vArdelon4_cbox*>(c); cbox && cbox->m_ignore_selchg >= index)
    cbox->m_ignore_selchg++;
  // Read before the insertion, so that the old index can be adjusted: with item 2 selected,
  // inserting at 1 selects 3.
  const int selected = control.Selected();
  control.InsertItem(index, item);
  // The selection stays on its item; a list without one keeps showing none.
  control.Select(selected < 0 ? -1 : (selected >= index ? selected + 1 : selected));
  std::vector<LPARAM>* values = ItemValues(c);
  // The new item starts with the value 0. The clamp keeps the insertion inside the vector if it is
  // shorter than the item list.
  values->insert(values->begin() + std::min<long>(index, long(values->size())), 0);
  return index;
}

int WEMU_CB_AddString(HWND hwnd, int idx, const char* text)
{
  return WEMU_CB_InsertString(hwnd, idx, kAppend, text);
}

void WEMU_CB_DeleteString(HWND hwnd, int idx, int pos)
{
  WemuControl* c = ComboAt(hwnd, idx);
  if (!c || pos < 0 || pos >= c->Control().ItemCount()) return;
  // The remembered index follows its item: deleting item 1 turns 3 into 2, and deleting the
  // remembered item itself leaves -1.
  if (auto* cbox = dynamic_cast<Wemu_vArdelon4_cbox*>(c))
  {
    if (cbox->m_ignore_selchg == pos)
      cbox->m_ignore_selchg = -1;
    else if (cbox->m_ignore_selchg > pos)
      cbox->m_ignore_selchg--;
  }
  c->Control().RemoveItem(pos);
  std::vector<LPARAM>* values = ItemValues(c);
  if (size_t(pos) < values->size()) values->erase(values->begin() + pos);
}

int WEMU_CB_GetNumItems(HWND hwnd, int idx)
{
  WemuControl* c = ComboAt(hwnd, idx);
  return c ? c->Control().ItemCount() : 0;
}

int WEMU_CB_GetCurSel(HWND hwnd, int idx)
{
  WemuControl* c = ComboAt(hwnd, idx);
  return c ? c->Control().Selected() : -1;
}

void WEMU_CB_SetCurSel(HWND hwnd, int idx, int pos)
{
  WemuControl* c = ComboAt(hwnd, idx);
  if (!c) return;
  // An index outside the list, such as -1, clears the selection and does not leave the old one
  // standing.
  const bool valid = pos >= 0 && pos < c->Control().ItemCount();
  c->Control().Select(valid ? pos : -1);
  if (auto* cbox = dynamic_cast<Wemu_vArdelon4_cbox*>(c)) cbox->m_ignore_selchg = valid ? pos : -1;
}

int WEMU_CB_GetItemText(HWND hwnd, int idx, int pos, char* buf, int bufsize)
{
  // The buffer is emptied first, so a caller that ignores the -1 for a bad index still reads an
  // empty string.
  if (buf && bufsize > 0) buf[0] = 0;
  WemuControl* c = ComboAt(hwnd, idx);
  if (!c || pos < 0 || pos >= c->Control().ItemCount()) return -1;
  const std::string text = c->Control().ItemText(pos);
  // Without a buffer the call answers with a size estimate that includes 64 spare bytes: a 5-byte
  // text gives 69. CB_GETLBTEXTLEN returns this figure.
  if (!buf) return int(text.size()) + 64;
  CopyOut(text, buf, bufsize);
  return 1;
}

void WEMU_CB_Empty(HWND hwnd, int idx)
{
  WemuControl* c = ComboAt(hwnd, idx);
  if (!c) return;
  c->Control().RemoveAllItems();
  ItemValues(c)->clear();
  if (auto* cbox = dynamic_cast<Wemu_vArdelon4_cbox*>(c)) cbox->m_ignore_selchg = -1;
}

LPARAM WEMU_CB_GetItemData(HWND hwnd, int idx, int pos)
{
  WemuControl* c = ComboAt(hwnd, idx);
  std::vector<LPARAM>* values = c ? ItemValues(c) : nullptr;
  // A missing combo or a bad index gives 0, which cannot be told apart from a stored 0.
  return values && pos >= 0 && size_t(pos) < values->size() ? (*values)[size_t(pos)] : 0;
}

void WEMU_CB_SetItemData(HWND hwnd, int idx, int pos, LPARAM value)
{
  WemuControl* c = ComboAt(hwnd, idx);
  std::vector<LPARAM>* values = c ? ItemValues(c) : nullptr;
  if (values && pos >= 0 && size_t(pos) < values->size()) (*values)[size_t(pos)] = value;
}

int WEMU_CB_FindString(HWND hwnd, int idx, int startAfter, const char* text, bool exact)
{
  WemuControl* c = ComboAt(hwnd, idx);
  if (!c) return 0;
  if (!text) return -1;
  const size_t len = strlen(text);
  const int n = c->Control().ItemCount();
  // The search begins after startAfter, so 2 starts at item 3 and any negative value at item 0. It
  // ends at the last item.
  for (int i = startAfter < 0 ? 0 : startAfter + 1; i < n; i++)
  {
    std::string item = c->Control().ItemText(i);
    if (item.size() > 4095) item.resize(4095);
    if (exact ? KIT_CompareNoCase(item.c_str(), text) == 0 : KIT_CompareNoCaseN(item.c_str(), text, len) == 0) return i;
  }
  return -1;
}

// ---- trackbars

int WEMU_TB_GetPos(HWND hwnd, int idx)
{
  HWND target = GetDlgItem(hwnd, idx);
  // The native slider is tested first and answered directly. This also keeps TBM_GETPOS from
  // looping, since WemuControlMessage calls back into this function for a slider. Its fractional
  // value is rounded, so 2.5 gives 3.
  if (auto* slider = WemuControlAs<Wemu_vArdelon4_slider>(target))
    return int(std::floor(slider->Control().Value() + 0.5));
  if (WemuWindowView(target)) return int(SendMessage(target, TBM_GETPOS, 0, 0));
  return 0;
}

void WEMU_TB_SetPos(HWND hwnd, int idx, int pos)
{
  HWND target = GetDlgItem(hwnd, idx);
  if (auto* slider = WemuControlAs<Wemu_vArdelon4_slider>(target))
    slider->Control().SetValue(pos);
  else if (WemuWindowView(target))
    SendMessage(target, TBM_SETPOS, 1, pos);
}

// A native slider takes both limits as full integers, but the message packs each into 16 bits, so
// a custom trackbar window receives only the low 16 bits of each.
void WEMU_TB_SetRange(HWND hwnd, int idx, int low, int high)
{
  HWND target = GetDlgItem(hwnd, idx);
  if (auto* slider = WemuControlAs<Wemu_vArdelon4_slider>(target))
    slider->Control().SetRange(low, high);
  else if (WemuWindowView(target))
    SendMessage(target, TBM_SETRANGE, 1, MAKELPARAM(low, high));
}

void WEMU_TB_SetTic(HWND hwnd, int idx, int pos)
{
  HWND target = GetDlgItem(hwnd, idx);
  // Native sliders are left out on purpose of the test: a tick mark is passed on only to custom
  // trackbar windows.
  if (!WemuControlAs<Wemu_vArdelon4_slider>(target) && WemuWindowView(target)) SendMessage(target, TBM_SETTIC, 0, pos);
}

// ---- buttons

namespace
{
// Push-button family: every button, and the drop-down list, which is a kind of button to the window system.
bool IsButtonFamily(WemuControl* c)
{
  return dynamic_cast<Wemu_vArdelon4_button*>(c) || dynamic_cast<Wemu_vArdelon4_pub*>(c);
}

int StateFromCheck(uint64_t check)
{
  // The mixed bit wins, so a value with both bits set gives 2. Other bits are ignored.
  return (check & BST_INDETERMINATE) ? 2 : ((check & BST_CHECKED) ? 1 : 0);
}
} // namespace

BOOL CheckDlgButton(HWND hwnd, int idx, int check)
{
  auto* button = dynamic_cast<Wemu_vArdelon4_button*>(Item(hwnd, idx));
  if (!button) return 0;
  button->Control().SetState(StateFromCheck(uint32_t(check)));
  return 1;
}

int IsDlgButtonChecked(HWND hwnd, int idx)
{
  auto* button = dynamic_cast<Wemu_vArdelon4_button*>(Item(hwnd, idx));
  return button ? button->Control().State() : 0;
}

// ---- queries

int WEMU_IsStaticText(HWND hwnd)
{
  auto* field = WemuControlAs<Wemu_vArdelon4_textfield>(hwnd);
  // Goes by m_selectable and not by whether the field can be edited.
  return field && !field->m_selectable ? 1 : 0;
}

int WEMU_IsGroupBox(HWND hwnd)
{
  auto* box = WemuControlAs<Wemu_vArdelon4_box>(hwnd);
  // Etched lines and frames share this type, so the etch mode has to be checked as well.
  return box && box->m_etch_mode == 0 ? 1 : 0;
}

int WEMU_IsButton(HWND hwnd)
{
  return WemuControlAs<Wemu_vArdelon4_button>(hwnd) ? 1 : 0;
}

void WEMU_GetDesiredControlSize(HWND hwnd, RECT* r)
{
  WemuControl* c = WemuControlFromHandle(hwnd);
  // If the handle is not a control, r keeps its old contents, so callers should fill it
  // beforehand.
  if (!c || !r) return;
  double w = 0, h = 0;
  c->Control().FittingSize(w, h);
  *r = RECT{0, 0, int(std::floor(w + 0.5)), int(std::floor(h + 0.5))};
}

void WEMU_DisableContextMenu(HWND hwnd, bool disable)
{
  if (auto* field = WemuControlAs<Wemu_vArdelon4_textfield>(hwnd)) field->m_disable_menu = disable;
  if (auto* cbox = WemuControlAs<Wemu_vArdelon4_cbox>(hwnd)) cbox->m_disable_menu = disable;
  WemuView* view = WemuViewFromHandle(hwnd);
  if (auto* text = view ? dynamic_cast<Wemu_vArdelon4_textview*>(view) : nullptr) text->wemuDisableContextMenu(disable);
}

int WEMU_GetDefaultButtonID(HWND hwnd, bool onlyIfEnabled)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  // The search covers the whole window of the view, so hwnd may be any view in it. A result of 0
  // means no default button, one without an id, or a disabled one when onlyIfEnabled is set.
  Wemu_vArdelon4_button* button = view ? WemuDefaultButton(view->Window()) : nullptr;
  if (!button) return 0;
  const int id = int(button->Tag());
  if (onlyIfEnabled && id != 0 && !button->IsEnabled()) return 0;
  return id;
}

// ---- SendMessage for controls

bool WemuControlMessage(WemuView* view, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
  auto* c = dynamic_cast<WemuControl*>(view);
  if (!c) return false;
  HWND h = c->Handle();
  result = 0;
  if ((msg == BM_SETCHECK || msg == BM_GETCHECK) && IsButtonFamily(c))
  {
    if (msg == BM_SETCHECK)
      c->Control().SetState(StateFromCheck(wParam));
    else
      result = c->Control().State();
    return true;
  }
  if ((msg == BM_GETIMAGE || msg == BM_SETIMAGE))
    if (auto* button = dynamic_cast<Wemu_vArdelon4_button*>(c))
    {
      // Image types other than 0 and 1 count as handled and give 0, leaving the stored image
      // unchanged.
      if (wParam > 1) return true;
      result = LRESULT(reinterpret_cast<intptr_t>(button->m_wemuGDIimage));
      if (msg == BM_SETIMAGE)
      {
        auto image = reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(lParam));
        // Only bitmaps are kept; any other object clears the image. The previous handle is already
        // in result, and nothing here deletes it.
        button->m_wemuGDIimage = WEMU_GetObjectType(image) == WEMU_GDI_BITMAP ? image : nullptr;
      }
      return true;
    }
  if (msg >= 0x143 && msg <= 0x161 && ComboAt(h, 0))
  {
    // The signed conversion keeps -1 intact, which CB_SETCURSEL needs to clear the selection and
    // the find messages need to start at the top.
    const int index = int(int64_t(wParam));
    switch (msg)
    {
    case CB_ADDSTRING:
      result = WEMU_CB_AddString(h, 0, LParamText(lParam));
      break;
    case CB_DELETESTRING:
      WEMU_CB_DeleteString(h, 0, index);
      result = 1;
      break;
    case CB_GETCOUNT:
      result = WEMU_CB_GetNumItems(h, 0);
      break;
    case CB_GETCURSEL:
      result = WEMU_CB_GetCurSel(h, 0);
      break;
    case CB_GETLBTEXT:
      result = WEMU_CB_GetItemText(h, 0, index, const_cast<char*>(LParamText(lParam)), kTextLimit);
      break;
    case CB_GETLBTEXTLEN:
      result = WEMU_CB_GetItemText(h, 0, index, nullptr, 0);
      break;
    case CB_INSERTSTRING:
      result = WEMU_CB_InsertString(h, 0, index, LParamText(lParam));
      break;
    case CB_RESETCONTENT:
      WEMU_CB_Empty(h, 0);
      break;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      result = lParam ? WEMU_CB_FindString(h, 0, index, LParamText(lParam), msg == CB_FINDSTRINGEXACT) : -1;
      break;
    case CB_SETCURSEL:
      WEMU_CB_SetCurSel(h, 0, index);
      break;
    case CB_GETITEMDATA:
      result = WEMU_CB_GetItemData(h, 0, index);
      break;
    case CB_SETITEMDATA:
      WEMU_CB_SetItemData(h, 0, index, lParam);
      break;
    default:
      break;
    }
    return true;
  }
  // Message numbers in this range are private to each window class, so the type test is needed
  // before they are read as trackbar messages.
  if (msg >= TBM_GETPOS && msg <= TBM_SETRANGE && dynamic_cast<Wemu_vArdelon4_slider*>(c))
  {
    if (msg == TBM_GETPOS) result = WEMU_TB_GetPos(h, 0);
    if (msg == TBM_SETTIC || msg == TBM_SETPOS || msg == TBM_SETRANGE) result = 1;
    if (msg == TBM_SETPOS) WEMU_TB_SetPos(h, 0, int(lParam));
    // The low word is the minimum and the high word the maximum, both read as unsigned: 0x00640000
    // sets 0 to 100.
    if (msg == TBM_SETRANGE) WEMU_TB_SetRange(h, 0, int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF));
    return true;
  }
  if ((msg == EM_GETSEL || msg == EM_SETSEL || msg == EM_SETPASSWORDCHAR) && c->Control().IsEditable())
  {
    // Selections belong to the field being edited; outside an edit the field reports nothing selected.
    if (msg == EM_GETSEL)
    {
      // Either pointer may be null and is then skipped; the others receive 32-bit values.
      if (auto* start = reinterpret_cast<int32_t*>(static_cast<uintptr_t>(wParam))) *start = 0;
      if (auto* end = reinterpret_cast<int32_t*>(static_cast<intptr_t>(lParam))) *end = 0;
    }
    return true;
  }
  if (msg == WM_SETFONT && dynamic_cast<Wemu_vArdelon4_textfield*>(c))
  {
    std::string name;
    int points = 0;
    // Only the name and point size are taken over. If the font cannot be read the field keeps its
    // own, and the message still counts as handled.
    if (WEMU_GetFontInfo(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(wParam)), &name, &points))
      c->Control().SetFont(name, points);
    return true;
  }
  return false;
}
