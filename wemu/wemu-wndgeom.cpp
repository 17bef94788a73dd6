// Window geometry: rectangles in the layer's screen coordinates, positioning, point conversion and screen metrics.
#include "wemu/wemu-objects.h"

#include "platform/platform_Screen.h"

#include <algorithm>
#include <cmath>

namespace
{
// Answers where windows and views are and moves, resizes and restacks them. Handles resolve to a
// window or a view, and the handle of a window's content view stands for the window when reading
// the outer rectangle or setting the position. Client sizes come from asking the window procedure
// through WM_NCCALCSIZE, so these calls can run the program's own code. Screen rectangles may have
// top greater than bottom, which callers have to allow for.
RECT FrameRect(const platform::Rect& f)
{
  // Rounds the far edges themselves, not the size, so frames that meet at a coordinate share the
  // same rounded edge.
  return RECT{WemuRound(f.x), WemuRound(f.y), WemuRound(f.x + f.w), WemuRound(f.y + f.h)};
}

// The view's top-left and bottom-right corners in screen coordinates (window coordinates outside a window).
RECT ViewScreenRect(const WemuView* view)
{
  const double w = view->Frame().w, h = view->Frame().h;
  // Picks the visually upper edge as top: y 0 in a flipped view, y h otherwise. Where screen y
  // grows upwards, a view 100 high whose lower edge is at 200 gives top 300 and bottom 200.
  double x0 = 0, y0 = view->IsFlipped() ? 0 : h, x1 = w, y1 = view->IsFlipped() ? h : 0;
  if (!view->ToScreen(x0, y0)) view->ToWindow(x0, y0);
  if (!view->ToScreen(x1, y1)) view->ToWindow(x1, y1);
  return RECT{WemuRound(x0), WemuRound(y0), WemuRound(x1), WemuRound(y1)};
}

int64_t Area(const RECT& r)
{
  // Widened before multiplying, so the product of two large sides does not overflow an int.
  return int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
}
} // namespace

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
  if (!rect) return 0;
  *rect = RECT{};
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  WemuWindow* window = object->AsWindow();
  WemuView* view = object->AsView();
  if (view && view->ContentOf()) window = view->ContentOf();
  *rect = window ? FrameRect(window->Frame()) : ViewScreenRect(view);
  return 1;
}

// Keeps the origin at 0,0 and takes only the size from the procedure's answer: bounds of 200 by
// 100 cut to 5,20,195,100 give 0,0,190,80.
BOOL GetClientRect(HWND hwnd, RECT* rect)
{
  if (!rect) return 0;
  *rect = RECT{};
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view) return 0;
  const RECT bounds{0, 0, WemuRound(view->Frame().w), WemuRound(view->Frame().h)};
  NCCALCSIZE_PARAMS params{};
  params.rgrc[0] = bounds;
  SendMessage(hwnd, WM_NCCALCSIZE, 0, LPARAM(reinterpret_cast<intptr_t>(&params)));
  *rect = RECT{bounds.left, bounds.top, bounds.left + (params.rgrc[0].right - params.rgrc[0].left),
               bounds.top + (params.rgrc[0].bottom - params.rgrc[0].top)};
  return 1;
}

// For a handle that is neither a window nor a content view, this falls back to the outer
// rectangle.
BOOL GetWindowContentViewRect(HWND hwnd, RECT* rect)
{
  if (!rect) return 0;
  WemuObject* object = WemuObject::FromHandle(hwnd);
  WemuWindow* window = object ? object->AsWindow() : nullptr;
  WemuView* view = object ? object->AsView() : nullptr;
  if (view && view->ContentOf()) window = view->ContentOf();
  if (window && window->ContentView())
  {
    *rect = ViewScreenRect(window->ContentView());
    return 1;
  }
  return GetWindowRect(hwnd, rect);
}

// Works in two steps: first the order among siblings, for views inside a window only, then the
// frame. SWP_NOZORDER, SWP_NOMOVE and SWP_NOSIZE each leave their part as it was.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, int flags)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  WemuRef hold(object);
  WemuWindow* window = object->AsWindow();
  WemuView* view = object->AsView();
  if (view && view->ContentOf()) window = view->ContentOf();

  if (!window && view && !(flags & SWP_NOZORDER) && view->Superview() && view->Superview()->Subviews().size() >= 2 &&
      insertAfter != hwnd && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST)
  {
    WemuView* parent = view->Superview();
    const auto& siblings = parent->Subviews();
    const auto position = std::find(siblings.begin(), siblings.end(), view) - siblings.begin();
    // Index for the view in the sibling list, whose last entry is the top one; -1 means it stays
    // where it is.
    int target = -1;
    if (insertAfter == HWND_TOP)
      target = position + 1 == long(siblings.size()) ? -1 : int(siblings.size()) - 1;
    else if (insertAfter == HWND_BOTTOM)
      target = position == 0 ? -1 : 0;
    else if (WemuView* sibling = WemuViewFromHandle(insertAfter); sibling && sibling->Superview() == parent)
    {
      const auto at = std::find(siblings.begin(), siblings.end(), sibling) - siblings.begin();
      // The index counts the list without the view itself. With the sibling at 0 and the view at
      // 3, the target is 1; with the view at 0 and the sibling at 2, removing the view shifts the
      // sibling to 1, so the target is 2.
      if (position != at + 1) target = int(at < position ? at + 1 : at);
    }
    WemuView* capture = WemuViewFromHandle(GetCapture());
    // No restacking while the mouse capture lies within this view; the frame step below still
    // runs.
    if (target >= 0 && !(capture && capture->IsDescendantOf(view)))
    {
      WemuWindow* in = view->Window();
      const bool hadFocus = in && in->FirstResponder() && in->FirstResponder()->IsDescendantOf(view);
      WemuView* focused = hadFocus ? in->FirstResponder() : nullptr;
      // Adding the view again may take the focus from inside it, so the focused view is kept alive
      // and made first responder again afterwards.
      WemuRef holdFocused(focused);
      parent->AddSubview(view, target);
      if (hadFocus) in->MakeFirstResponder(focused);
    }
  }

  if ((flags & SWP_NOMOVE) && (flags & SWP_NOSIZE)) return 1;
  if (window)
  {
    // The size limits and the size report run the window procedure, which may destroy the window.
    WemuRef holdWindow(window);
    platform::Rect frame = window->Frame();
    if (!(flags & SWP_NOMOVE)) frame.x = float(x), frame.y = float(y);
    // The height may arrive negative, as bottom minus top of a rectangle whose top is the larger
    // number: 200 - 300 gives 100 here.
    if (!(flags & SWP_NOSIZE)) frame.w = float(cx), frame.h = float(std::abs(cy));
    double minW, minH, maxW, maxH;
    window->minSize(minW, minH);
    window->maxSize(maxW, maxH);
    if (window->IsClosed()) return 1;
    // Clamps to the window's limits: with 200 to 800, a width of 150 becomes 200 and 900 becomes
    // 800. A plain view, further down, has no such limits.
    frame.w = frame.w < minW ? minW : (frame.w > maxW ? maxW : frame.w);
    frame.h = frame.h < minH ? minH : (frame.h > maxH ? maxH : frame.h);
    window->SetFrame(frame);
    return 1;
  }
  platform::Rect frame = view->Frame();
  if (!(flags & SWP_NOMOVE)) frame.x = float(x), frame.y = float(y);
  if (!(flags & SWP_NOSIZE)) frame.w = float(cx), frame.h = float(std::abs(cy));
  view->SetFrame(frame);
  return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view || !point) return 0;
  double x = point->x, y = point->y;
  // On failure the caller's point is left unchanged.
  if (!view->FromScreen(x, y)) return 0;
  *point = POINT{WemuRound(x), WemuRound(y)};
  return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view || !point) return 0;
  double x = point->x, y = point->y;
  if (!view->ToScreen(x, y)) return 0;
  *point = POINT{WemuRound(x), WemuRound(y)};
  return 1;
}

// Gives the rectangle of the screen that source overlaps most, or of the nearest one when it
// overlaps none. Without a source, or with a single screen, the first screen is the answer.
void WEMU_GetViewPort(RECT* out, const RECT* source, bool workArea)
{
  if (!out) return;
  const std::vector<platform::Screen> screens = platform::Screens();
  if (screens.empty())
  {
    *out = RECT{0, 0, 1600, 1200};
    return;
  }
  auto rectOf = [&](const platform::Screen& s) { return FrameRect(workArea ? s.visible : s.frame); };
  *out = rectOf(screens.front());
  if (screens.size() < 2 || !source) return;
  RECT src = *source;
  // Source may come with its edges swapped, as GetWindowRect can return it; the overlap test needs
  // them in order.
  if (src.left > src.right) std::swap(src.left, src.right);
  if (src.top > src.bottom) std::swap(src.top, src.bottom);
  int64_t best = 0;
  bool first = true;
  for (const platform::Screen& screen : screens)
  {
    const RECT r = rectOf(screen);
    const RECT overlap{std::max(r.left, src.left), std::max(r.top, src.top), std::min(r.right, src.right),
                       std::min(r.bottom, src.bottom)};
    int64_t score;
    if (overlap.left < overlap.right && overlap.top < overlap.bottom)
      score = Area(overlap);
    else
    {
      // The gap along each axis, 0 where the two ranges overlap.
      const int64_t dx = std::max<int64_t>(0, std::max(r.left - src.right, src.left - r.right));
      const int64_t dy = std::max<int64_t>(0, std::max(r.top - src.bottom, src.top - r.bottom));
      // Negative squared distance, so a real overlap beats any gap and a nearer screen beats a
      // farther one: gaps of 30 and 40 score -2500 and lose to a gap of 10 at -100.
      score = -(dx * dx + dy * dy);
    }
    // The first screen must be taken whatever its score, since a negative one would not beat the
    // initial 0. On a tie the earlier screen stays.
    if (first || score > best)
    {
      best = score;
      *out = r;
      first = false;
    }
  }
}

HWND WEMU_NavigateUpScrollClipViews(HWND hwnd)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  // Does no climbing: a view's handle comes back as its own, and a handle without a view gives
  // null.
  return view ? view->Handle() : nullptr;
}

int GetSystemMetrics(int index)
{
  switch (index)
  {
  case SM_CXSCREEN:
  case SM_CYSCREEN:
  {
    const std::vector<platform::Screen> screens = platform::Screens();
    // Without a screen, width and height both answer 1024.
    if (screens.empty()) return 1024;
    return int(index == SM_CXSCREEN ? screens.front().frame.w : screens.front().frame.h);
  }
  case SM_CXVSCROLL:
  case SM_CYHSCROLL:
  case SM_CYVSCROLL:
  case SM_CXHSCROLL:
    return 16;
  case SM_CYMENU:
  {
    // The bar of a window that shows the main menu; else any window's bar (each window shows its menu there).
    double height = 0;
    for (WemuWindow* window : WemuApplicationWindows())
    {
      const double bar = window->Platform().MenuBarHeight();
      if (bar <= 0) continue;
      Wemu_vArdelon4_hwnd* content = window->ContentWindowView();
      if (content && content->wemuGetMenu() && content->wemuGetMenu() == WemuMainMenu()) return WemuRound(bar);
      // Remembers the first bar found, used only if no window shows the main menu.
      if (height == 0) height = bar;
    }
    // Before any window shows one (a window being placed before its menu is set): the height a bar will take.
    if (height == 0) height = platform::Window::StandardMenuBarHeight();
    return WemuRound(height);
  }
  default:
    return 0;
  }
}
