// SendMessage, the default window procedure and the broadcast to every top-level window.
#include "wemu/wemu-controls.h"
#include "wemu/wemu-objects.h"

#include <cmath>

// Delivers messages to views and windows by handle and gives the default answers to them.
// SendMessage resolves the handle, then calls a window view's own message entry, another view's
// control handlers or, for a window, the window view that is its content. DefWindowProc sends
// follow-up messages back through SendMessage: wheel, gesture and context-menu messages climb to
// an enclosing window view, and a right-button release turns into WM_CONTEXTMENU. A handle that
// resolves to nothing gives 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  if (WemuView* view = object->AsView())
  {
    if (view->HasMessageEntry()) return view->OnWemuMessage(msg, wParam, lParam);
    LRESULT result = 0;
    // The control's own handler goes first; the shared one runs only when it declines the message.
    if (view->OnControlMessage(msg, wParam, lParam, result)) return result;
    return WemuControlMessage(view, msg, wParam, lParam, result) ? result : 0;
  }
  if (WemuWindow* window = object->AsWindow())
    if (Wemu_vArdelon4_hwnd* content = window->ContentWindowView()) return content->OnWemuMessage(msg, wParam, lParam);
  return 0;
}

namespace
{
// Mouse-wheel, gesture and context-menu messages travel up to the first enclosing window view.
LRESULT BubbleUp(WemuView* view, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // The climb stays inside one window, so a content view ends it. The view is null when the handle
  // names a window.
  if (!view || view->ContentOf()) return 0;
  for (WemuView* up = view->Superview(); up; up = up->Superview())
  {
    // Tested before the break below, so the content view is still asked. Only one view is asked
    // per call; if its procedure passes the message to DefWindowProc, the climb goes on from
    // there.
    if (up->HasMessageEntry()) return SendMessage(up->Handle(), msg, wParam, lParam);
    if (up->ContentOf()) break;
  }
  return 0;
}

LRESULT HitTest(HWND hwnd, LPARAM lParam)
{
  RECT rect;
  GetWindowRect(hwnd, &rect);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (rect.top > rect.bottom)
  {
    // Mirrors the point along with the rectangle so that its distance from each edge stays the
    // same: with top 300 and bottom 100, y 280 becomes 120, still 20 from the top edge.
    p.y = rect.top + rect.bottom - p.y;
    std::swap(rect.top, rect.bottom);
  }
  NCCALCSIZE_PARAMS params{};
  params.rgrc[0] = rect;
  // The procedure may shrink the rectangle to its client area; if it leaves it alone, the whole
  // window counts as client.
  SendMessage(hwnd, WM_NCCALCSIZE, 0, LPARAM(reinterpret_cast<intptr_t>(&params)));
  const RECT& client = params.rgrc[0];
  const bool inside = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
  return inside ? HTCLIENT : HTNOWHERE;
}

LRESULT ContextMenuFromRightButton(HWND hwnd, UINT msg, LPARAM lParam)
{
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  HWND target = hwnd;
  // WM_RBUTTONUP carries client coordinates and must be converted; WM_NCRBUTTONUP already carries
  // a screen point.
  if (msg == WM_RBUTTONUP)
  {
    WemuView* view = WemuViewFromHandle(hwnd);
    double x = p.x, y = p.y;
    if (view && view->ToScreen(x, y))
    {
      p = POINT{WemuRound(x), WemuRound(y)};
      WemuView* hit = WemuViewFromHandle(WindowFromPoint(p));
      // The message still goes to hwnd; only wParam names the inner view under the pointer.
      if (hit && hit != view && hit->IsDescendantOf(view)) target = hit->Handle();
    }
  }
  SendMessage(hwnd, WM_CONTEXTMENU, WPARAM(reinterpret_cast<uintptr_t>(target)), MAKELPARAM(p.x, p.y));
  return 1;
}
} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  switch (msg)
  {
  case WM_CONTEXTMENU:
  case WM_GESTURE:
  case WM_MOUSEWHEEL:
  case WM_MOUSEHWHEEL:
    return BubbleUp(object->AsView(), msg, wParam, lParam);
  case WM_NCHITTEST:
    return HitTest(hwnd, lParam);
  case WM_RBUTTONUP:
  case WM_NCRBUTTONUP:
    return ContextMenuFromRightButton(hwnd, msg, lParam);
  case WM_KEYDOWN:
  case WM_KEYUP:
  {
    // 69: not consumed, the window system's own key handling runs. Buttons keep the arrow keys from moving the
    // focus, except that up and down open a drop-down list. List and tree views join with those controls.
    if ((lParam & (FCONTROL | FALT | FLWIN)) || (wParam == VK_TAB && (lParam & FVIRTKEY))) return 69;
    WemuWindow* window = WemuWindowFromHandle(hwnd);
    if (!window)
      if (WemuView* view = object->AsView()) window = view->Window();
    WemuView* focus = window ? window->FirstResponder() : nullptr;
    // 0x25 to 0x28 are the left, up, right and down keys. An answer other than 69 makes keyEvent
    // report the key as consumed.
    if (wParam >= 0x25 && wParam <= 0x28 && focus)
    {
      if (dynamic_cast<Wemu_vArdelon4_pub*>(focus)) return (wParam == 0x25 || wParam == 0x27) ? 1 : 69;
      if (dynamic_cast<Wemu_vArdelon4_button*>(focus)) return 1;
    }
    return 69;
  }
  case WM_DISPLAYCHANGE:
    if (WemuView* view = object->AsView())
    {
      WemuRef hold(view);
      // Works on a retained copy, because a child's procedure may remove or destroy views while
      // the loop runs.
      std::vector<WemuView*> children = view->Subviews();
      for (WemuView* child : children) child->Retain();
      for (WemuView* child : children)
      {
        if (child->HasMessageEntry()) child->OnWemuMessage(msg, wParam, lParam);
        child->Release();
      }
      if (view->HasMessageEntry())
        if (DLGPROC proc = static_cast<Wemu_vArdelon4_hwnd*>(view)->getWemuDialogProc())
          WEMU_DoDialogColorUpdates(hwnd, proc, true);
      WemuInvalidateView(hwnd);
    }
    return 0;
  default:
    return 0;
  }
}

void WEMU_BroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
  const auto& windows = WemuApplicationWindows();
  for (size_t i = 0; i < windows.size(); i++)
  {
    WemuWindow* window = windows[i];
    if (Wemu_vArdelon4_hwnd* view = window->ContentWindowView()) view->OnWemuMessage(msg, wParam, lParam);
  }
}
