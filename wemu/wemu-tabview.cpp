// The tab control: tabs, the selection and its notification.
#include "wemu/wemu-tabview.h"

#include <algorithm>

namespace
{
// Puts a tab control behind window handles and reports selection changes to another view. The
// TabCtrl functions turn the handle into the control through TabsOf, which gives null for anything
// else, and then work on its platform tabs. Selection changes come back through the callback set
// in the constructor, which sends WM_NOTIFY to the notification window.
Wemu_vArdelon4_tabview* TabsOf(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  WemuView* view = object ? object->AsView() : nullptr;
  return view ? dynamic_cast<Wemu_vArdelon4_tabview*>(view) : nullptr;
}

// Display-area insets of the tab row and page frame, in points.
constexpr int kInsetSide = 7, kInsetTop = 26, kInsetBottom = 3;
} // namespace

Wemu_vArdelon4_tabview::Wemu_vArdelon4_tabview() : mTabs(Platform())
{
  mTabs.SetSelectionCallback(
      [this](int)
      {
        // The destination is looked up from its handle at each change, and without one no notice
        // goes out; TabCtrl_InsertItem relies on this. hdr lives on the stack, so a receiver must
        // not keep its address.
        WemuView* dest = WemuViewFromHandle(m_dest);
        if (!dest || !dest->HasMessageEntry()) return;
        WemuRef holdDest(dest);
        WemuRef holdSelf(this);
        NMHDR hdr{Handle(), uintptr_t(Tag()), TCN_SELCHANGE};
        dest->OnWemuMessage(WM_NOTIFY, WPARAM(int64_t(int32_t(Tag()))), LPARAM(reinterpret_cast<intptr_t>(&hdr)));
      });
}

void Wemu_vArdelon4_tabview::Place(const platform::Rect& frame)
{
  SetFrameSilently(frame);
  mTabs.SetSize(frame.w, frame.h);
}

HWND WemuMakeTabView(int id, const platform::Rect& frame, WemuView* owner)
{
  auto* tabs = new Wemu_vArdelon4_tabview();
  tabs->SetTag(id);
  tabs->Place(frame);
  if (owner)
  {
    tabs->setNotificationWindow(owner->Handle());
    owner->AddSubview(tabs, -1);
  }
  // Drops the creating reference. The handle is read afterwards only if an owner has taken the
  // view.
  tabs->Release();
  return owner ? tabs->Handle() : nullptr;
}

int TabCtrl_GetItemCount(HWND hwnd)
{
  auto* tabs = TabsOf(hwnd);
  return tabs ? tabs->Tabs().Count() : 0;
}

int TabCtrl_InsertItem(HWND hwnd, int index, TCITEM* item)
{
  auto* tabs = TabsOf(hwnd);
  if (!tabs) return 0;
  if (!item || !(item->mask & TCIF_TEXT) || !item->pszText) return -1;
  // With 3 tabs, index 10 becomes 3 and appends.
  const int place = std::clamp(index, 0, tabs->Tabs().Count());
  const HWND dest = tabs->getNotificationWindow();
  tabs->setNotificationWindow(nullptr); // the first tab becomes selected without a notice
  tabs->Tabs().Insert(place, item->pszText);
  tabs->setNotificationWindow(dest);
  return place;
}

int TabCtrl_DeleteItem(HWND hwnd, int index)
{
  auto* tabs = TabsOf(hwnd);
  if (!tabs || index < 0 || index >= tabs->Tabs().Count()) return 0;
  tabs->Tabs().Remove(index);
  return 1;
}

// No selection reads as 0, the same as the first tab or a handle that is not a tab control.
int TabCtrl_GetCurSel(HWND hwnd)
{
  auto* tabs = TabsOf(hwnd);
  return tabs ? std::max(0, tabs->Tabs().Selected()) : 0;
}

// An index out of range changes nothing but still returns the current selection.
int TabCtrl_SetCurSel(HWND hwnd, int index)
{
  auto* tabs = TabsOf(hwnd);
  if (!tabs) return -1;
  const int previous = std::max(0, tabs->Tabs().Selected());
  if (index >= 0 && index < tabs->Tabs().Count()) tabs->Tabs().Select(index);
  return previous;
}

// Shrinks a control's rectangle to its page area, or with larger grows it back. {0, 0, 200, 100}
// becomes {7, 26, 193, 97}, and the same call with larger set restores it.
int TabCtrl_AdjustRect(HWND hwnd, bool larger, RECT* rect)
{
  if (!TabsOf(hwnd) || !rect) return 0;
  const int s = larger ? -1 : 1;
  rect->left += s * kInsetSide;
  rect->top += s * kInsetTop;
  rect->right -= s * kInsetSide;
  rect->bottom -= s * kInsetBottom;
  return 1;
}
