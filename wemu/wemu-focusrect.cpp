// The dragging rectangle: one grey overlay per caller's slot, attached above a window or floating over the screen.
#include "wemu/wemu-focusrect.h"
#include "wemu/wemu-objects.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace
{
// Overlays alive now: a slot's value is used only when it is found here.
std::unordered_set<Wemu_vArdelon4_drawfocusrectwnd*>& LiveFocusWindows()
{
  static auto* live = new std::unordered_set<Wemu_vArdelon4_drawfocusrectwnd*>();
  return *live;
}
} // namespace

Wemu_vArdelon4_drawfocusrectwnd* Wemu_vArdelon4_drawfocusrectwnd::FromHandle(void* handle)
{
  auto* window = static_cast<Wemu_vArdelon4_drawfocusrectwnd*>(handle);
  return window && LiveFocusWindows().count(window) ? window : nullptr;
}

Wemu_vArdelon4_drawfocusrectwnd::Wemu_vArdelon4_drawfocusrectwnd(WemuWindow* parent) : mParent(parent)
{
  LiveFocusWindows().insert(this);
  mOverlay.SetParent(parent ? &parent->Platform() : nullptr);
}

Wemu_vArdelon4_drawfocusrectwnd::~Wemu_vArdelon4_drawfocusrectwnd()
{
  LiveFocusWindows().erase(this);
}

void WEMU_DrawFocusRect(HWND hwnd, const RECT* rect, void** handle)
{
  if (!handle) return;
  Wemu_vArdelon4_drawfocusrectwnd* existing = Wemu_vArdelon4_drawfocusrectwnd::FromHandle(*handle);
  if (!rect)
  {
    delete existing;
    *handle = nullptr;
    return;
  }
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  WemuWindow* target = nullptr;
  if (hwnd)
  {
    ClientToScreen(hwnd, &a);
    ClientToScreen(hwnd, &b);
    target = WemuWindowFromHandle(hwnd);
    if (!target)
      if (WemuView* view = WemuViewFromHandle(hwnd)) target = view->Window();
  }
  // Reversed corners give an empty rectangle, not a negative width.
  const platform::Rect frame{double(a.x), double(std::min(a.y, b.y)), double(std::max(0, b.x - a.x)),
                             double(std::abs(b.y - a.y))};
  if (existing && existing->Parent() == target)
  {
    existing->Platform().SetFrame(frame);
    existing->Platform().Redraw();
    return;
  }
  delete existing;
  auto* created = new Wemu_vArdelon4_drawfocusrectwnd(target);
  created->Platform().SetFrame(frame);
  created->Platform().Show();
  *handle = created;
}
