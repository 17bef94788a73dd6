// Handle objects: the live-object registry, views with their frames and coordinates, and top-level windows.
#include "wemu/wemu-objects.h"
#include "wemu/wemuappmain.h"

#include "platform/platform_Screen.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

int g_wemu_terminating = 0;

namespace
{
// Every object alive now; a handle is used only when it is found here.
std::unordered_set<WemuObject*>& LiveObjects()
{
  static auto* live = new std::unordered_set<WemuObject*>();
  return *live;
}

std::vector<WemuWindow*>& Windows()
{
  static auto* windows = new std::vector<WemuWindow*>();
  return *windows;
}

WemuWindow* sLastKeyWindow = nullptr; // weak; checked with WemuIsLiveWindow
HMENU sMainMenu = nullptr;
} // namespace

int WemuRound(double v)
{
  return int(std::floor(v + 0.5));
}

// ---- WemuObject

WemuObject::WemuObject()
{
  LiveObjects().insert(this);
}

WemuObject::~WemuObject()
{
  LiveObjects().erase(this);
}

void WemuObject::Release()
{
  // A window procedure reached from a destructor may retain and release its handle; that must not free it twice.
  if (--mRefs == 0)
  {
    mRefs = -1000000;
    delete this;
  }
}

WemuObject* WemuObject::FromHandle(HWND hwnd)
{
  if (!hwnd) return nullptr;
  auto* object = reinterpret_cast<WemuObject*>(hwnd);
  return LiveObjects().count(object) ? object : nullptr;
}

WemuView* WemuViewFromHandle(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return nullptr;
  if (WemuView* view = object->AsView()) return view;
  if (WemuWindow* window = object->AsWindow()) return window->ContentView();
  return nullptr;
}

WemuWindow* WemuWindowFromHandle(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return nullptr;
  if (WemuWindow* window = object->AsWindow()) return window;
  if (WemuView* view = object->AsView()) return view->ContentOf();
  return nullptr;
}

Wemu_vArdelon4_hwnd* WemuWindowView(HWND hwnd)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  return view && view->HasMessageEntry() ? static_cast<Wemu_vArdelon4_hwnd*>(view) : nullptr;
}

const std::vector<WemuWindow*>& WemuApplicationWindows()
{
  return Windows();
}

void WemuRegisterWindow(WemuWindow* window)
{
  Windows().push_back(window);
}

void WemuOrderWindowFront(WemuWindow* window)
{
  auto& windows = Windows();
  auto it = std::find(windows.begin(), windows.end(), window);
  if (it == windows.end()) return;
  windows.erase(it);
  windows.insert(windows.begin(), window);
}

bool WemuIsLiveWindow(const WemuWindow* window)
{
  const auto& windows = Windows();
  return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

WemuWindow* WemuWindowForPlatform(const platform::Window* window)
{
  for (WemuWindow* w : Windows())
    if (&w->Platform() == window) return w;
  return nullptr;
}

HMENU WemuMainMenu()
{
  return sMainMenu;
}

void WemuSetMainMenu(HMENU menu)
{
  // The application holds a reference to its main menu, so a window that lets go of its menu leaves it alive.
  WemuReplaceHeldMenu(sMainMenu, menu);
}

// ---- WemuView

WemuView::WemuView() = default;

WemuView::~WemuView()
{
  for (WemuView* child : mSubviews)
  {
    child->mSuperview = nullptr;
    child->mPlatform.RemoveFromParent();
    child->Release();
  }
  mSubviews.clear();
}

WemuWindow* WemuView::Window() const
{
  const WemuView* view = this;
  while (view->mSuperview) view = view->mSuperview;
  return view->mContentOf;
}

bool WemuView::IsDescendantOf(const WemuView* ancestor) const
{
  for (const WemuView* view = this; view; view = view->mSuperview)
    if (view == ancestor) return true;
  return false;
}

void WemuView::AddSubview(WemuView* child, int index)
{
  if (!child || child == this || IsDescendantOf(child)) return;
  child->Retain();
  child->RemoveFromSuperview();
  if (index < 0 || size_t(index) > mSubviews.size()) index = int(mSubviews.size());
  mSubviews.insert(mSubviews.begin() + index, child);
  child->mSuperview = this;
  SyncPlatformChildren();
  child->PlacePlatform();
}

void WemuView::RemoveFromSuperview()
{
  WemuView* parent = mSuperview;
  if (!parent) return;
  if (WemuWindow* window = Window())
    if (window->FirstResponder() && window->FirstResponder()->IsDescendantOf(this)) window->MakeFirstResponder(nullptr);
  parent->mSubviews.erase(std::find(parent->mSubviews.begin(), parent->mSubviews.end(), this));
  mSuperview = nullptr;
  parent->SyncPlatformChildren();
  Release();
}

void WemuView::SyncPlatformChildren()
{
  std::vector<platform::View*> children;
  for (WemuView* child : mSubviews) children.push_back(&child->mPlatform);
  mPlatform.SetChildren(children);
  for (WemuView* child : mSubviews) child->PlacePlatform();
}

// The window system's containers run top-down; an upward (unflipped) parent is converted here.
void WemuView::PlacePlatform()
{
  platform::Rect placed = mFrame;
  if (mSuperview && !mSuperview->IsFlipped()) placed.y = mSuperview->mFrame.h - mFrame.y - mFrame.h;
  mPlatform.SetFrame(placed);
}

void WemuView::SetFrame(const platform::Rect& frame)
{
  const bool heightChanged = frame.h != mFrame.h;
  mFrame = frame;
  PlacePlatform();
  if (heightChanged && !IsFlipped())
    for (WemuView* child : mSubviews) child->PlacePlatform();
  FrameDidChange();
}

void WemuView::SetHidden(bool hidden)
{
  if (hidden == mHidden) return;
  mHidden = hidden;
  mPlatform.SetHidden(hidden);
  if (hidden)
    DidHide();
  else
    DidUnhide();
}

bool WemuView::IsHiddenOrHasHiddenAncestor() const
{
  for (const WemuView* view = this; view; view = view->mSuperview)
    if (view->mHidden) return true;
  return false;
}

void WemuView::ToWindow(double& x, double& y) const
{
  const WemuView* view = this;
  for (;;)
  {
    const double h = view->mFrame.h;
    const double up = view->IsFlipped() ? h - y : y; // distance from the view's lower edge
    const WemuView* parent = view->mSuperview;
    if (!parent)
    {
      y = up;
      return;
    }
    x += view->mFrame.x;
    y = parent->IsFlipped() ? view->mFrame.y + (h - up) : view->mFrame.y + up;
    view = parent;
  }
}

void WemuView::FromWindow(double& x, double& y) const
{
  std::vector<const WemuView*> chain;
  for (const WemuView* view = this; view; view = view->mSuperview) chain.push_back(view);
  const WemuView* top = chain.back();
  if (top->IsFlipped()) y = top->mFrame.h - y;
  for (size_t i = chain.size() - 1; i-- > 0;)
  {
    const WemuView* parent = chain[i + 1];
    const WemuView* view = chain[i];
    x -= view->mFrame.x;
    const double up = parent->IsFlipped() ? view->mFrame.h - (y - view->mFrame.y) : y - view->mFrame.y;
    y = view->IsFlipped() ? view->mFrame.h - up : up;
  }
}

bool WemuView::ToScreen(double& x, double& y) const
{
  ToWindow(x, y);
  WemuWindow* window = Window();
  if (!window) return false;
  x += window->Frame().x;
  y += window->Frame().y;
  return true;
}

bool WemuView::FromScreen(double& x, double& y) const
{
  WemuWindow* window = Window();
  if (!window) return false;
  x -= window->Frame().x;
  y -= window->Frame().y;
  FromWindow(x, y);
  return true;
}

// ---- WemuWindow

WemuWindow::WemuWindow(unsigned styleMask, bool panel) : mPlatform(styleMask, panel)
{
  platform::Window::Callbacks callbacks;
  callbacks.closeRequest = [this]
  {
    WemuRef hold(this);
    windowShouldClose();
  };
  callbacks.frameChanged = [this](const platform::Rect&)
  {
    WemuRef hold(this);
    if (mContent) mContent->SetFrame(platform::Rect{0, 0, Frame().w, Frame().h});
    setFrameDisplay();
    windowDidMove();
  };
  callbacks.keyChanged = [this](bool key)
  {
    WemuRef hold(this);
    if (key)
      becomeKeyWindow();
    else
      resignKeyWindow();
  };
  // The first responder follows the window system's focus, wherever the user's click or Tab put it. Without a
  // focused widget the content view is first responder; a widget of other code inside a view (an embedded
  // editor) leaves none, its keys going to that widget alone.
  callbacks.focusChanged = [this](platform::View* focused, bool foreign)
  {
    WemuRef hold(this);
    WemuView* view = focused && mContent ? ViewFor(mContent, focused) : nullptr;
    mForeignFocus = foreign || (focused && !view);
    // Only a view inside the content whose widget took the focus hears that it became first responder; the content
    // view, which the window system focuses whenever the window comes up, is told only when it is given the focus
    // (SetFocus), as the window's own first responder would be.
    FollowFocus(mForeignFocus ? nullptr : (view ? view : mContent), view != nullptr && view != mContent);
  };
  callbacks.mouse = [this](const platform::MouseEvent& event)
  {
    WemuRef hold(this);
    return OnMouse(event);
  };
  mPlatform.SetCallbacks(std::move(callbacks));
}

WemuWindow::~WemuWindow()
{
  mPlatform.SetCallbacks({}); // nothing the window system reports from now on reaches a window going away
  mClosed = true;             // and the views hear of no focus change while it goes
  wemuDoDestroyStuff();
  MakeFirstResponder(nullptr);
  if (mMouseTarget) mMouseTarget->Release();
  mMouseTarget = nullptr;
  SetContentView(nullptr);
  if (sLastKeyWindow == this) sLastKeyWindow = nullptr;
}

Wemu_vArdelon4_hwnd* WemuWindow::ContentWindowView() const
{
  return mContent && mContent->HasMessageEntry() ? static_cast<Wemu_vArdelon4_hwnd*>(mContent) : nullptr;
}

void WemuWindow::SetContentView(WemuView* view)
{
  if (view == mContent) return;
  if (view)
  {
    view->Retain();
    view->RemoveFromSuperview();
    if (WemuWindow* other = view->mContentOf) other->SetContentView(nullptr);
  }
  WemuView* old = mContent;
  MakeFirstResponder(nullptr);
  mPlatform.SetContent(view ? &view->Platform() : nullptr);
  mContent = view;
  if (view)
  {
    view->mContentOf = this;
    view->mFrame = platform::Rect{0, 0, Frame().w, Frame().h};
    view->PlacePlatform();
  }
  if (old)
  {
    old->mContentOf = nullptr;
    old->Release();
  }
}

void WemuWindow::SetFrame(const platform::Rect& frame)
{
  WemuRef hold(this); // WM_SIZE and WM_MOVE handlers may destroy the window
  const platform::Rect old = Frame();
  mPlatform.SetFrame(frame);
  if (mContent) mContent->SetFrame(platform::Rect{0, 0, frame.w, frame.h});
  setFrameDisplay();
  if (old.x != frame.x || old.y != frame.y) windowDidMove();
}

void WemuWindow::Zoom(bool zoom)
{
  if (zoom == mZoomed) return;
  WemuRef hold(this);
  if (zoom)
  {
    mUnzoomedFrame = Frame();
    RECT area;
    const RECT source{WemuRound(Frame().x), WemuRound(Frame().y), WemuRound(Frame().x + Frame().w),
                      WemuRound(Frame().y + Frame().h)};
    WEMU_GetViewPort(&area, &source, true);
    mZoomed = true;
    SetFrame(platform::Rect{double(area.left), double(area.top), double(area.right - area.left),
                            double(area.bottom - area.top)});
  }
  else
  {
    mZoomed = false;
    SetFrame(mUnzoomedFrame);
  }
}

void WemuWindow::OrderFront(bool makeKey)
{
  if (mClosed) return;
  // The size limits and becoming key run the window procedure, which may destroy the window on the way.
  WemuRef hold(this);
  WemuOrderWindowFront(this);
  double minW, minH, maxW, maxH;
  minSize(minW, minH);
  maxSize(maxW, maxH);
  if (mClosed) return;
  if (mPlatform.StyleMask() & platform::kStyleResizable) mPlatform.SetSizeLimits(minW, minH, maxW, maxH);
  mPlatform.Show();
  if (makeKey && !mClosed) mPlatform.MakeKey();
}

void WemuWindow::OrderOut()
{
  // A key window that goes hands the keyboard to its owner (a closed dialog to the window that opened it). A window
  // manager would pick a window itself; without one nothing else does, and the keys typed next went nowhere.
  const bool wasKey = mPlatform.IsKey();
  mPlatform.Hide();
  WemuWindow* owner = m_owner;
  if (wasKey && !platform::Window::KeyWindow() && WemuIsLiveWindow(owner) && owner != this && !owner->mClosed &&
      owner->IsVisible())
    owner->mPlatform.MakeKey();
}

void WemuWindow::Close()
{
  if (mClosed) return;
  mClosed = true;
  // A modal dialog that goes by any way but EndDialog (DestroyWindow on it or on its owner) ends its loop too;
  // WEMU_DialogBox then answers the result stored, 0 without one.
  WemuStopModal(this);
  OrderOut();
  auto& windows = Windows();
  auto it = std::find(windows.begin(), windows.end(), this);
  if (it != windows.end())
  {
    windows.erase(it);
    Release(); // the application's reference; may free the window
  }
}

WemuView* WemuWindow::ViewFor(WemuView* root, const platform::View* platformView)
{
  if (&root->Platform() == platformView) return root;
  for (WemuView* child : root->Subviews())
    if (WemuView* found = ViewFor(child, platformView)) return found;
  return nullptr;
}

void WemuWindow::FollowFocus(WemuView* view, bool notify)
{
  if (view) mForeignFocus = false;
  SwapFirstResponder(view, notify);
}

void WemuWindow::MakeFirstResponder(WemuView* view)
{
  if (view == mFirstResponder) return;
  if (view) mForeignFocus = false;
  WemuRef hold(view);
  SwapFirstResponder(view, false);
  if (view && view == mFirstResponder) view->TakeKeyboardFocus();
  // The window system's focus report for that grab finds the view already first responder; it is told here.
  if (view && view == mFirstResponder) view->BecameFirstResponder();
}

void WemuWindow::SwapFirstResponder(WemuView* view, bool notifyNew)
{
  if (view == mFirstResponder) return;
  WemuRef holdWindow(this);
  WemuView* old = mFirstResponder;
  // The view losing the focus hears first; a window going away tells nobody.
  const bool notify = !mClosed;
  if (old && notify)
  {
    WemuRef holdOld(old);
    old->ResignFirstResponder();
    if (mFirstResponder != old) return; // the handler moved the focus itself
  }
  if (view) view->Retain();
  mFirstResponder = view;
  if (old) old->Release();
  if (view && notify && notifyNew) view->BecameFirstResponder();
}

void WemuWindow::minSize(double& w, double& h)
{
  WemuRef hold(this);
  MINMAXINFO info{};
  info.ptMinTrackSize = POINT{int32_t(kPlatformMinSize), int32_t(kPlatformMinSize)};
  if (Wemu_vArdelon4_hwnd* view = ContentWindowView())
    view->OnWemuMessage(WM_GETMINMAXINFO, 0, LPARAM(reinterpret_cast<intptr_t>(&info)));
  w = info.ptMinTrackSize.x;
  h = info.ptMinTrackSize.y;
}

void WemuWindow::maxSize(double& w, double& h)
{
  WemuRef hold(this);
  MINMAXINFO info{};
  info.ptMaxTrackSize = POINT{int32_t(kPlatformMaxSize), int32_t(kPlatformMaxSize)};
  if (Wemu_vArdelon4_hwnd* view = ContentWindowView())
    view->OnWemuMessage(WM_GETMINMAXINFO, 0, LPARAM(reinterpret_cast<intptr_t>(&info)));
  w = info.ptMaxTrackSize.x < kPlatformMaxSize ? info.ptMaxTrackSize.x : kPlatformMaxSize;
  h = info.ptMaxTrackSize.y < kPlatformMaxSize ? info.ptMaxTrackSize.y : kPlatformMaxSize;
}

void WemuWindow::wemuAddOwnedWindow(WemuWindow* window)
{
  for (OwnedWindowListRec* node = m_ownedwnds; node; node = node->next)
    if (node->window == window) return;
  m_ownedwnds = new OwnedWindowListRec{window, m_ownedwnds};
  window->wemuSetOwner(this);
  WemuRaiseOwnedWindow(this, window);
}

void WemuWindow::wemuRemoveOwnedWindow(WemuWindow* window)
{
  for (OwnedWindowListRec** link = &m_ownedwnds; *link; link = &(*link)->next)
  {
    if ((*link)->window != window) continue;
    OwnedWindowListRec* node = *link;
    *link = node->next;
    delete node;
    return;
  }
}

void WemuWindow::wemuDestroyAllOwnedWindows()
{
  OwnedWindowListRec* list = m_ownedwnds;
  m_ownedwnds = nullptr;
  // Each owned window is held while the others go, since destroying one may destroy another.
  for (OwnedWindowListRec* node = list; node; node = node->next) node->window->Retain();
  while (list)
  {
    OwnedWindowListRec* node = list;
    list = node->next;
    DestroyWindow(node->window->Handle());
    node->window->Release();
    delete node;
  }
}

void WemuWindow::wemuDoDestroyStuff()
{
  if (sLastKeyWindow == this) sLastKeyWindow = nullptr;
  wemuDestroyAllOwnedWindows();
  if (sLastKeyWindow == this) sLastKeyWindow = nullptr;
  if (WemuWindow* owner = m_owner)
  {
    m_owner = nullptr;
    owner->wemuRemoveOwnedWindow(this);
    if (mPlatform.IsKey() && WemuIsLiveWindow(owner) && owner->IsVisible()) owner->mPlatform.MakeKey();
  }
}

bool WemuWindow::windowShouldClose()
{
  Wemu_vArdelon4_hwnd* view = ContentWindowView();
  if (!view) return false;
  WemuRef holdView(view);
  if (view->OnWemuMessage(WM_CLOSE, 0, 0) == 0) view->OnWemuMessage(WM_COMMAND, IDCANCEL, 0);
  return false; // the window procedure decides whether the window goes
}

void WemuWindow::becomeKeyWindow()
{
  if (g_wemu_terminating) return;
  WemuRef hold(this);
  Wemu_vArdelon4_hwnd* previous = nullptr;
  if (WemuIsLiveWindow(sLastKeyWindow))
  {
    previous = sLastKeyWindow->ContentWindowView();
    if (previous && previous->wemuHasBeenDestroyed()) previous = nullptr;
  }
  Wemu_vArdelon4_hwnd* view = ContentWindowView();
  if (!view || view->wemuHasBeenDestroyed()) return;
  HMENU menu = nullptr;
  if (IsDialogBox())
  {
    menu = view->wemuGetMenu();
    if (!menu) menu = WEMU_GetDefaultModalWindowMenu();
  }
  else
  {
    // The nearest menu up the chain of owners.
    WemuWindow* window = this;
    for (int guard = 0; window && !menu && guard < 64; guard++)
    {
      if (Wemu_vArdelon4_hwnd* content = window->ContentWindowView()) menu = content->wemuGetMenu();
      WemuWindow* owner = window->wemuGetOwner();
      if (!owner || owner == window || !WemuIsLiveWindow(owner)) break;
      window = owner;
    }
  }
  if (!menu) menu = WEMU_GetDefaultWindowMenu();
  if (menu && menu != WemuMainMenu()) WemuSetMainMenu(menu);
  WemuRef holdView(view);
  view->OnWemuMessage(WM_ACTIVATE, WA_ACTIVE, LPARAM(reinterpret_cast<intptr_t>(previous)));
  view->OnWemuMessage(WM_MOUSEACTIVATE, 0, 0);
}

void WemuWindow::resignKeyWindow()
{
  if (g_wemu_terminating) return;
  if (Wemu_vArdelon4_hwnd* view = ContentWindowView())
  {
    WemuRef holdView(view);
    view->OnWemuMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  }
  sLastKeyWindow = this;
}

void WemuWindow::setFrameDisplay()
{
  WemuRef hold(this);
  const double w = std::trunc(Frame().w), h = std::trunc(Frame().h);
  if (w == mLastFrameW && h == mLastFrameH && mZoomed == m_lastZoom) return;
  const bool justZoomed = mZoomed && !m_lastZoom;
  m_lastZoom = mZoomed;
  mLastFrameW = w;
  mLastFrameH = h;
  if (Wemu_vArdelon4_hwnd* view = ContentWindowView())
  {
    WemuRef holdView(view);
    view->OnWemuMessage(WM_SIZE, justZoomed ? SIZE_MAXIMIZED : SIZE_RESTORED, 0);
    if (view->isOpaque()) WemuInvalidateView(view->Handle());
  }
}

void WemuWindow::windowDidMove()
{
  WemuRef hold(this);
  if (Wemu_vArdelon4_hwnd* view = ContentWindowView())
  {
    WemuRef holdView(view);
    view->OnWemuMessage(WM_MOVE, 0, MAKELPARAM(WemuRound(Frame().x), WemuRound(Frame().y)));
  }
}
