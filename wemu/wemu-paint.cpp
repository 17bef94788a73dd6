// Window painting: the window system's drawing of a window view becomes WM_NCCALCSIZE, WM_NCPAINT and WM_PAINT,
// BeginPaint reads the paint in progress back, and dialogs get their background before their procedure paints.
#include "wemu/wemu-gdi.h"
#include "wemu/wemu-objects.h"

#include "platform/platform_Canvas.h"

#include <cmath>
#include <unordered_map>

namespace
{
struct PaintInProgress
{
  HDC hdc = nullptr;
  double x = 0, y = 0, w = 0, h = 0; // the area being painted, view coordinates
  bool used = false;                 // BeginPaint took the record
};

// One entry per view being painted now; paints of different views may nest (a child painted inside a parent's).
std::unordered_map<const WemuView*, PaintInProgress>& Paints()
{
  static auto* paints = new std::unordered_map<const WemuView*, PaintInProgress>();
  return *paints;
}

bool SameRect(const RECT& a, const RECT& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Fills ps from the paint in progress of view; false (ps untouched) outside a paint.
bool GetWemuPaintInfo(WemuView* view, PAINTSTRUCT* ps)
{
  auto it = Paints().find(view);
  if (it == Paints().end() || !it->second.hdc) return false;
  PaintInProgress& paint = it->second;
  paint.used = true;
  ps->hdc = paint.hdc;
  ps->fErase = 0;
  ps->rcPaint.left = int(std::floor(paint.x + 0.5));
  ps->rcPaint.top = int(std::floor(paint.y + 0.5));
  ps->rcPaint.right = int(std::floor(paint.x + paint.w + 0.5));
  ps->rcPaint.bottom = int(std::floor(paint.y + paint.h + 0.5));
  RECT client{};
  if (GetClientRect(view->Handle(), &client))
  {
    ps->rcPaint.right = std::min(ps->rcPaint.right, client.right);
    ps->rcPaint.bottom = std::min(ps->rcPaint.bottom, client.bottom);
  }
  return true;
}
} // namespace

void WemuPaintView(HWND hwnd, platform::Canvas& canvas, double x, double y, double w, double h)
{
  Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
  if (!view || view->wemuHasBeenDestroyed()) return;
  WemuRef hold(view);
  HDC hdc = WEMU_CreateGfxContext(&canvas);
  Paints()[view] = PaintInProgress{hdc, x, y, w, h, false};

  RECT window{};
  GetWindowRect(hwnd, &window);
  if (window.top > window.bottom) std::swap(window.top, window.bottom);
  NCCALCSIZE_PARAMS params{};
  params.rgrc[0] = window;
  view->OnWemuMessage(WM_NCCALCSIZE, 0, LPARAM(reinterpret_cast<intptr_t>(&params)));
  view->OnWemuMessage(WM_NCPAINT, 1, 0);

  const RECT& client = params.rgrc[0];
  auto it = Paints().find(view);
  if (it != Paints().end())
  {
    it->second.x += client.left - window.left;
    it->second.y += client.top - window.top;
    if (it->second.w >= 1 && it->second.h >= 1 && !view->wemuHasBeenDestroyed())
    {
      if (!SameRect(client, window))
      {
        RECT clip{};
        WEMU_PushClipRegion(hdc);
        GetClientRect(hwnd, &clip);
        WEMU_SetClipRegion(hdc, &clip);
        view->OnWemuMessage(WM_PAINT, WPARAM(reinterpret_cast<uintptr_t>(hdc)), 0);
        WEMU_PopClipRegion(hdc);
      }
      else
        view->OnWemuMessage(WM_PAINT, WPARAM(reinterpret_cast<uintptr_t>(hdc)), 0);
    }
  }
  Paints().erase(view);
  WEMU_DeleteGfxContext(hdc);
  view->wemuSetDirtyFlags(0);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
  if (!ps) return nullptr;
  *ps = PAINTSTRUCT{}; // outside a paint the caller finds an empty record, never what it held before
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view) return nullptr;
  return GetWemuPaintInfo(view, ps) ? ps->hdc : nullptr;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
  return 1;
}

HDC GetDC(HWND hwnd)
{
  // Only a paint in progress has a surface: the window system draws nowhere else.
  WemuView* view = WemuViewFromHandle(hwnd);
  PAINTSTRUCT ps{};
  if (!view || !GetWemuPaintInfo(view, &ps)) return nullptr;
  WEMU_PushClipRegion(ps.hdc);
  return ps.hdc;
}

HDC GetWindowDC(HWND hwnd)
{
  return GetDC(hwnd);
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  auto it = view ? Paints().find(view) : Paints().end();
  if (it != Paints().end() && it->second.hdc == hdc)
  {
    WEMU_PopClipRegion(hdc); // the paint owns the context
    return 1;
  }
  WEMU_DeleteGfxContext(hdc);
  return 1;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
  if (!hwnd) return 0;
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view) return 1;
  // The view's own flag, then the inside flag up the enclosing window views, stopping at the first that has it:
  // a second request before the view is painted marks nothing more.
  auto* own = view->HasMessageEntry() ? static_cast<Wemu_vArdelon4_hwnd*>(view) : nullptr;
  if (!own || !(own->wemuDirtyFlags() & Wemu_vArdelon4_hwnd::kDirtySelf))
  {
    if (own) own->wemuSetDirtyFlags(own->wemuDirtyFlags() | Wemu_vArdelon4_hwnd::kDirtySelf);
    for (WemuView* up = view->Superview(); up; up = up->Superview())
    {
      if (!up->HasMessageEntry()) continue;
      auto* enclosing = static_cast<Wemu_vArdelon4_hwnd*>(up);
      if (enclosing->wemuDirtyFlags() & Wemu_vArdelon4_hwnd::kDirtyInside) break;
      enclosing->wemuSetDirtyFlags(enclosing->wemuDirtyFlags() | Wemu_vArdelon4_hwnd::kDirtyInside);
    }
  }
  if (!rect)
    view->Platform().Invalidate();
  else
    view->Platform().InvalidateRect(platform::Rect{double(rect->left), double(std::min(rect->top, rect->bottom)),
                                                   double(rect->right) - rect->left,
                                                   std::fabs(double(rect->bottom) - rect->top)});
  return 1;
}

void UpdateWindow(HWND hwnd)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view) return;
  // A window view that waits for no drawing leaves its window alone.
  if (view->HasMessageEntry())
  {
    auto* windowView = static_cast<Wemu_vArdelon4_hwnd*>(view);
    if (windowView->m_use_metal > 0 || windowView->wemuDirtyFlags() == 0) return;
  }
  view->Platform().UpdateNow();
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT*, const RECT*)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view || (dx == 0 && dy == 0)) return 0;
  const std::vector<WemuView*> children = view->Subviews();
  for (WemuView* child : children)
  {
    platform::Rect frame = child->Frame();
    frame.x += dx;
    frame.y += dy;
    child->SetFrame(frame);
  }
  view->Platform().Invalidate();
  return 1;
}

void WemuInvalidateView(HWND hwnd)
{
  InvalidateRect(hwnd, nullptr, 0);
}

// The dialog background, painted before the dialog procedure sees WM_PAINT when it left WM_ERASEBKGND unanswered.
void WemuPaintDialogBackground(HWND hwnd, DLGPROC proc)
{
  Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
  if (!view || !proc) return;
  const bool fill = view->isOpaque();
  if (!fill && !view->ContentOf()) return;
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  if (ps.rcPaint.right > ps.rcPaint.left && ps.rcPaint.bottom > ps.rcPaint.top)
  {
    const LRESULT answer =
        proc(hwnd, WM_CTLCOLORDLG, WPARAM(reinterpret_cast<uintptr_t>(hdc)), LPARAM(reinterpret_cast<intptr_t>(hwnd)));
    if (answer >= 2)
      WEMU_FillRect(hdc, &ps.rcPaint, reinterpret_cast<HBRUSH>(answer));
    else if (fill)
      WEMU_FillDialogBackground(hdc, &ps.rcPaint, 3);
  }
  EndPaint(hwnd, &ps);
}
