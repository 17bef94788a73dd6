// Window hierarchy and visibility: parents, siblings, enumeration, showing, enabling and destroying windows.
#include "wemu/wemu-objects.h"

#include <algorithm>

namespace
{
// Answers null for a handle that names a top-level window, so IsChild and SetParent refuse a
// window handle as the child.
WemuView* ViewOnly(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  return object ? object->AsView() : nullptr;
}

// Used before a view is hidden or removed, so the window's first responder does not stay inside a
// subtree that is going away. Focus elsewhere in the window is left alone.
void DropFocusInside(WemuView* view)
{
  WemuWindow* window = view->Window();
  if (window && window->FirstResponder() && window->FirstResponder()->IsDescendantOf(view))
    window->MakeFirstResponder(nullptr);
}

// Visits depth first, each parent before its children: with children A and B, and A1 inside A, the
// order is A, A1, B. A 0 from proc ends the walk at every level.
bool WalkChildren(WemuView* view, BOOL (*proc)(HWND, LPARAM), LPARAM lParam)
{
  // Iterates a copy, because proc may add, remove or destroy children and so change the live list.
  std::vector<WemuView*> children = view->Subviews();
  for (WemuView* child : children)
  {
    if (!WemuObject::FromHandle(child->Handle())) continue;
    // Keeps the child alive through its own callback and the descent below, even if proc destroys
    // it.
    WemuRef hold(child);
    if (!proc(child->Handle(), lParam)) return false;
    if (!WalkChildren(child, proc, lParam)) return false;
  }
  return true;
}
} // namespace

// A child view answers its superview. A top-level window, or its content view, answers the content
// view of its owner.
HWND GetParent(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return nullptr;
  WemuWindow* window = object->AsWindow();
  if (WemuView* view = object->AsView())
  {
    if (!view->ContentOf()) return view->Superview() ? view->Superview()->Handle() : nullptr;
    window = view->ContentOf();
  }
  WemuWindow* owner = window ? window->wemuGetOwner() : nullptr;
  // The owner may have closed since it was set, so it is checked against the live windows before
  // anything is called on it.
  if (owner && WemuIsLiveWindow(owner) && owner->ContentView()) return owner->ContentView()->Handle();
  return nullptr;
}

HWND GetWindow(HWND hwnd, int cmd)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view) return nullptr;
  WemuView* parent = view->Superview();
  switch (cmd)
  {
  case GW_HWNDFIRST:
  case GW_HWNDLAST:
    // A content view has no siblings here: it is its own first and last, and has no next or
    // previous.
    if (view->ContentOf() || !parent) return view->Handle();
    return (cmd == GW_HWNDFIRST ? parent->Subviews().front() : parent->Subviews().back())->Handle();
  case GW_HWNDNEXT:
  case GW_HWNDPREV:
  {
    if (view->ContentOf() || !parent) return nullptr;
    const auto& siblings = parent->Subviews();
    const auto index = std::find(siblings.begin(), siblings.end(), view) - siblings.begin();
    const auto other = cmd == GW_HWNDNEXT ? index + 1 : index - 1;
    // With three siblings, next from index 2 gives 3 and previous from index 0 gives -1; both
    // answer null. The sign test must come before the cast to size_t.
    return other >= 0 && size_t(other) < siblings.size() ? siblings[size_t(other)]->Handle() : nullptr;
  }
  case GW_OWNER:
    if (!view->ContentOf()) return parent ? parent->Handle() : nullptr;
    // Answers the owner's window handle, whereas GetParent answers the handle of the owner's
    // content view.
    if (WemuWindow* owner = view->ContentOf()->wemuGetOwner(); owner && WemuIsLiveWindow(owner)) return owner->Handle();
    return nullptr;
  case GW_CHILD:
    return view->Subviews().empty() ? nullptr : view->Subviews().front()->Handle();
  default:
    return nullptr;
  }
}

BOOL IsChild(HWND parent, HWND child)
{
  if (!parent || !child || parent == child) return 0;
  WemuObject* p = WemuObject::FromHandle(parent);
  WemuView* c = ViewOnly(child);
  if (!p || !c) return 0;
  // A window as parent counts every view lying in it, its content view included; a view as parent
  // does not count itself.
  if (WemuWindow* window = p->AsWindow()) return c->Window() == window;
  if (WemuView* view = p->AsView()) return c != view && c->IsDescendantOf(view);
  return 0;
}

BOOL IsWindow(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  if (WemuWindow* window = object->AsWindow()) return WemuIsLiveWindow(window);
  WemuWindow* window = object->AsView()->Window();
  return WemuIsLiveWindow(window);
}

BOOL EnumWindows(BOOL (*proc)(HWND, LPARAM), LPARAM lParam)
{
  if (!proc) return 1;
  std::vector<WemuWindow*> windows = WemuApplicationWindows();
  // All windows are retained before the first callback, since proc may close any of them,
  // including ones not yet reached.
  for (WemuWindow* window : windows) window->Retain();
  BOOL result = 1;
  for (WemuWindow* window : windows)
  {
    // After proc answers 0 the loop still runs on without calling it, so that every retained
    // window is released.
    if (result && window->ContentView() && !proc(window->ContentView()->Handle(), lParam)) result = 0;
    window->Release();
  }
  return result;
}

BOOL EnumChildWindows(HWND hwnd, BOOL (*proc)(HWND, LPARAM), LPARAM lParam)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view || !proc) return 1;
  WemuRef hold(view);
  return WalkChildren(view, proc, lParam) ? 1 : 0;
}

HWND GetDlgItem(HWND hwnd, int id)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view) return nullptr;
  if (id == 0) return view->Handle();
  // Searches direct children only; when tags repeat, the first child in sibling order wins.
  for (WemuView* child : view->Subviews())
    if (child->Tag() == id) return child->Handle();
  return nullptr;
}

namespace
{
void ShowTopLevel(WemuWindow* window, int cmd)
{
  WemuRef hold(window);
  switch (cmd)
  {
  case SW_HIDE:
    window->OrderOut();
    break;
  case SW_SHOWNA:
    // The flag works once: the first SW_SHOWNA acts like SW_SHOW, later ones pass false to
    // OrderFront.
    if (window->mWantInitialKeyWindowOnShow)
    {
      window->mWantInitialKeyWindowOnShow = false;
      window->OrderFront(true);
    }
    else
      window->OrderFront(false);
    break;
  case SW_SHOW:
    window->OrderFront(true);
    break;
  case SW_SHOWMINIMIZED:
    window->Platform().Minimize();
    break;
  case SW_SHOWMAXIMIZED:
    window->Zoom(true);
    window->OrderFront(false);
    break;
  case SW_RESTORE:
    window->Zoom(false);
    window->OrderFront(false);
    break;
  default:
    break;
  }
}
} // namespace

// Answers 1 for any handle that resolves, not the previous visibility as Win32 does. A content
// view changes its own hidden state first, then its window is shown or hidden too.
BOOL ShowWindow(HWND hwnd, int cmd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  if (WemuWindow* window = object->AsWindow())
  {
    ShowTopLevel(window, cmd);
    return 1;
  }
  WemuView* view = object->AsView();
  WemuRef hold(view);
  switch (cmd)
  {
  case SW_SHOWNA:
  case SW_SHOW:
  case SW_SHOWMAXIMIZED:
  case SW_RESTORE:
    view->SetHidden(false);
    break;
  case SW_HIDE:
    DropFocusInside(view);
    // Must come before SetHidden(true): the parent is invalidated only when the view was not
    // already hidden.
    if (!view->ContentOf() && !view->IsHidden()) WemuInvalidateView(GetParent(hwnd));
    view->SetHidden(true);
    break;
  default:
    break;
  }
  if (WemuWindow* window = view->ContentOf()) ShowTopLevel(window, cmd);
  return 1;
}

BOOL DestroyWindow(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  WemuRef hold(object);
  WemuWindow* window = object->AsWindow();
  if (WemuView* view = object->AsView())
  {
    WemuKillAllTimers(hwnd);
    if (view->HasMessageEntry()) view->OnWemuMessage(WM_DESTROY, 0, 0);
    window = view->ContentOf();
    if (!window)
    {
      // Focus is dropped while the view is still in its window, which DropFocusInside needs to
      // find the first responder.
      DropFocusInside(view);
      view->RemoveFromSuperview();
      return 1;
    }
  }
  // When the handle named the content view, the first hold covers only that view; the window needs
  // its own reference until Close returns.
  WemuRef holdWindow(window);
  if (WemuView* content = window->ContentView())
  {
    WemuKillAllTimers(content->Handle());
    if (content->HasMessageEntry()) content->OnWemuMessage(WM_DESTROY, 0, 0);
  }
  window->wemuDoDestroyStuff();
  window->Close();
  return 1;
}

BOOL EnableWindow(HWND hwnd, int enable)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!view) return 0;
  if (enable == 0)
  {
    HWND focus = GetFocus();
    WemuView* focused = WemuViewFromHandle(focus);
    // Focus moves to the parent before the view is disabled, so it does not stay on a disabled
    // view or inside one.
    if (focused && focused->IsDescendantOf(view)) SetFocus(GetParent(view->Handle()));
    view->SetEnabled(false);
  }
  else if (enable == -1000 && view->HasMessageEntry())
    static_cast<Wemu_vArdelon4_hwnd*>(view)->SetEnabledNoFocus();
  else
    view->SetEnabled(true);
  return 1;
}

BOOL IsWindowEnabled(HWND hwnd)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  return view && view->IsEnabled() ? 1 : 0;
}

BOOL IsWindowVisible(HWND hwnd)
{
  if (!hwnd) return 0;
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 1;
  if (WemuWindow* window = object->AsWindow()) return window->IsVisible() ? 1 : 0;
  WemuView* view = object->AsView();
  WemuWindow* window = view->Window();
  if (window && !window->IsVisible()) return 0;
  return view->IsHiddenOrHasHiddenAncestor() ? 0 : 1;
}

// A move between parents answers the old parent, turning a top-level window into a child answers
// the new parent, and making a child top-level answers null, as failure does.
HWND SetParent(HWND child, HWND newParent)
{
  WemuView* view = ViewOnly(child);
  if (!view) return nullptr;
  WemuRef hold(view);
  WemuView* parentView = WemuViewFromHandle(newParent);
  // A non-null parent that yields no view is refused; otherwise it would be taken for a request to
  // make the child top-level.
  if (newParent && !parentView) return nullptr;
  char title[2048];
  if (WemuWindow* oldWindow = view->ContentOf())
  {
    if (!parentView) return nullptr;
    WemuRef holdWindow(oldWindow);
    GetDlgItemText(child, 0, title, sizeof(title));
    // Remembered so that a later SetParent to null can give the new frame the same owner.
    if (view->HasMessageEntry())
      static_cast<Wemu_vArdelon4_hwnd*>(view)->mLastTopLevelOwner = oldWindow->wemuGetOwner();
    Wemu_vArdelon4_hwnd* fresh = Wemu_vArdelon4_hwnd::InitChild(nullptr, oldWindow, nullptr, 0);
    fresh->Release();
    parentView->AddSubview(view);
    // Runs only after the view has moved, because DestroyWindow stops the timers of the window's
    // current content view and sends it WM_DESTROY.
    DestroyWindow(oldWindow->Handle());
    if (title[0]) SetDlgItemText(child, 0, title);
    return parentView->Handle();
  }
  if (!parentView)
  {
    GetDlgItemText(child, 0, title, sizeof(title));
    view->RemoveFromSuperview();
    unsigned style = 15;
    WemuWindow* owner = nullptr;
    if (view->HasMessageEntry())
    {
      auto* windowView = static_cast<Wemu_vArdelon4_hwnd*>(view);
      if (windowView->wemuCreateWindowFlags()) style = windowView->wemuCreateWindowFlags();
      owner = windowView->mLastTopLevelOwner;
    }
    // The remembered owner may have closed while the view was a child; the frame is then created
    // without one.
    if (!WemuIsLiveWindow(owner)) owner = nullptr;
    WEMU_CreateModelessFrameForWindow(child, owner ? owner->Handle() : nullptr, style);
    if (title[0]) SetDlgItemText(child, 0, title);
    return nullptr;
  }
  // Read before AddSubview, which replaces the superview.
  WemuView* oldParent = view->Superview();
  HWND oldHandle = oldParent ? oldParent->Handle() : nullptr;
  parentView->AddSubview(view);
  return oldHandle;
}
