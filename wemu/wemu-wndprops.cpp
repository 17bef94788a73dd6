// Window properties, keyboard focus, the layer's own mouse capture, and finding windows by point or by name.
#include "wemu/wemu-controls.h"
#include "KIT/KIT_AsciiCase.h"
#include "wemu/wemu-objects.h"

#include <cstring>

namespace
{
// Both variables change together. The flag records, when the capture is taken, whether the holder
// is a view that handles messages and so is to be told when it loses the capture.
WemuObject* sCapture = nullptr; // retained while held
bool sCaptureNotify = false;

// Unlike GetWindowLong, this does not go from a window to its content view: properties belong to
// message-handling views, and for other handles the property functions answer 0, null or -1.
Wemu_vArdelon4_hwnd* PropertyHolder(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  WemuView* view = object ? object->AsView() : nullptr;
  return view && view->HasMessageEntry() ? static_cast<Wemu_vArdelon4_hwnd*>(view) : nullptr;
}

WemuWindow* KeyWindow()
{
  return WemuWindowForPlatform(platform::Window::KeyWindow());
}

bool WantsCaptureNotify(WemuObject* object)
{
  WemuView* view = object ? object->AsView() : nullptr;
  return view && view->HasMessageEntry();
}

} // namespace

// Takes window coordinates and returns the deepest visible view under the point. The starting view
// is returned when no child matches, without a test that the point lies in it, so the caller must
// make sure of that.
WemuView* WemuHitTestView(WemuView* view, double wx, double wy)
{
  const auto& children = view->Subviews();
  // Children are tried from last to first, so where two overlap the later one wins. A hidden child
  // is skipped with everything inside it.
  for (size_t i = children.size(); i-- > 0;)
  {
    WemuView* child = children[i];
    if (child->IsHidden()) continue;
    // Each child converts a fresh copy, because the recursion needs the original window
    // coordinates. The right and bottom edges are outside: a width of 100 accepts x from 0 up to,
    // but not including, 100.
    double x = wx, y = wy;
    child->FromWindow(x, y);
    if (x >= 0 && y >= 0 && x < child->Frame().w && y < child->Frame().h) return WemuHitTestView(child, wx, wy);
  }
  return view;
}

BOOL SetProp(HWND hwnd, const char* key, void* value)
{
  Wemu_vArdelon4_hwnd* view = PropertyHolder(hwnd);
  return view && key ? view->wemuSetProp(key, value) : 0;
}

void* GetProp(HWND hwnd, const char* key)
{
  Wemu_vArdelon4_hwnd* view = PropertyHolder(hwnd);
  return view && key ? view->wemuGetProp(key, false) : nullptr;
}

// The true passed to wemuGetProp takes the property out as it is read; GetProp passes false and
// leaves it in place.
void* RemoveProp(HWND hwnd, const char* key)
{
  Wemu_vArdelon4_hwnd* view = PropertyHolder(hwnd);
  return view && key ? view->wemuGetProp(key, true) : nullptr;
}

int EnumPropsEx(HWND hwnd, BOOL (*proc)(HWND, const char*, void*, LPARAM), LPARAM lParam)
{
  Wemu_vArdelon4_hwnd* view = PropertyHolder(hwnd);
  return view ? view->wemuEnumProps(proc, lParam) : -1;
}

// The answer is a view's handle, not the window's: the first responder of the key window, or its
// content view when there is none. GetFocus relies on this.
HWND GetForegroundWindow()
{
  WemuWindow* window = KeyWindow();
  if (!window) return nullptr;
  if (WemuView* focus = window->FirstResponder()) return focus->Handle();
  return window->ContentView() ? window->ContentView()->Handle() : nullptr;
}

// Text-field editors join with the text controls; until then the focus is the first responder itself.
HWND GetFocus()
{
  return GetForegroundWindow();
}

// Returns the focus held before the call, read before anything changes. An unknown or null handle
// leaves the focus where it is.
HWND SetFocus(HWND hwnd)
{
  HWND previous = GetFocus();
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return previous;
  WemuRef hold(object);
  // Bringing the window front runs its procedure (WM_GETMINMAXINFO, WM_ACTIVATE), which may destroy it: it is
  // held until the end, and a window closed on the way takes no first responder.
  if (WemuWindow* window = object->AsWindow())
  {
    window->MakeFirstResponder(window->ContentView());
    if (window->IsVisible()) window->OrderFront(true);
    return previous;
  }
  WemuView* view = object->AsView();
  WemuWindow* window = view->Window();
  if (!window) return previous;
  WemuRef holdWindow(window);
  if (window->IsVisible()) window->OrderFront(true);
  // All three conditions are tested after OrderFront, because the handlers it runs may have closed
  // the window or moved the view to another one.
  if (!window->IsClosed() && view->Window() == window && view->AcceptsFirstResponder())
    window->MakeFirstResponder(view);
  return previous;
}

BOOL SetForegroundWindow(HWND hwnd)
{
  SetFocus(hwnd);
  return 1;
}

HWND SetCapture(HWND hwnd)
{
  WemuObject* previous = sCapture;
  const bool previousNotify = sCaptureNotify;
  WemuObject* next = WemuObject::FromHandle(hwnd);
  // The new holder is retained before the old one is released. When both are the same object, the
  // other order could free it in between.
  if (next) next->Retain();
  // The new state is in place before WM_CAPTURECHANGED is sent, so a handler that calls GetCapture
  // sees the new holder. Capturing the same object again sends no message.
  sCapture = next;
  sCaptureNotify = next && WantsCaptureNotify(next);
  HWND previousHandle = previous ? previous->Handle() : nullptr;
  if (previous)
  {
    if (previousNotify && previous != next) SendMessage(previousHandle, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    previous->Release();
  }
  return previousHandle;
}

HWND GetCapture()
{
  return sCapture ? sCapture->Handle() : nullptr;
}

BOOL ReleaseCapture()
{
  WemuObject* previous = sCapture;
  const bool notify = sCaptureNotify;
  // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds no
  // holder and the notice is not repeated. The local reference keeps the old holder alive until
  // the message has been handled.
  sCapture = nullptr;
  sCaptureNotify = false;
  if (previous)
  {
    if (notify) SendMessage(previous->Handle(), WM_CAPTURECHANGED, 0, 0);
    previous->Release();
  }
  return 1;
}

HWND WindowFromPoint(POINT p)
{
  std::vector<WemuWindow*> candidates = WemuApplicationWindows();
  for (WemuWindow* window : candidates)
  {
    if (!window->IsVisible()) continue;
    const platform::Rect& f = window->Frame();
    if (p.x < f.x || p.y < f.y || p.x >= f.x + f.w || p.y >= f.y + f.h) continue;
    // A window whose content answers HTTRANSPARENT is treated as if it were not there, and the
    // search goes on to the next window in the list.
    if (window->ContentView() &&
        SendMessage(window->ContentView()->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == HTTRANSPARENT)
      continue;
    if (!window->ContentView()) return nullptr;
    // The frame's origin is subtracted to get window coordinates: for a frame at 100, 50 the
    // screen point 130, 90 becomes 30, 40.
    return WemuHitTestView(window->ContentView(), p.x - f.x, p.y - f.y)->Handle();
  }
  return nullptr;
}

// With a parent its direct children are searched, without one the application's windows. The
// search starts just after childAfter, so passing each result back in walks through all matches. A
// null name or class matches anything, except that a search without a parent needs a name.
HWND FindWindowEx(HWND parent, HWND childAfter, const char* className, const char* windowName)
{
  char text[512];
  char name[1024];
  auto textMatches = [&](HWND h)
  {
    if (!windowName) return true;
    GetDlgItemText(h, 0, text, sizeof(text));
    return strcmp(text, windowName) == 0;
  };
  if (parent)
  {
    WemuView* view = WemuViewFromHandle(parent);
    if (!view) return nullptr;
    const auto& children = view->Subviews();
    size_t start = 0;
    if (WemuView* after = WemuViewFromHandle(childAfter))
    {
      while (start < children.size() && children[start] != after) start++;
      // Steps past the found child. If childAfter is a view but not a child of this parent, start
      // ends up beyond the end and nothing is found.
      start++;
    }
    for (size_t i = start; i < children.size(); i++)
    {
      HWND h = children[i]->Handle();
      if (!textMatches(h)) continue;
      // "Static" in any case also finds every text field, labels and edit fields alike.
      if (className && !(GetClassName(h, name, sizeof(name)) && strcmp(name, className) == 0) &&
          !(KIT_CompareNoCase(className, "Static") == 0 && dynamic_cast<Wemu_vArdelon4_textfield*>(children[i])))
        continue;
      return h;
    }
    return nullptr;
  }
  if (!windowName) return nullptr;
  const auto& windows = WemuApplicationWindows();
  size_t start = 0;
  if (childAfter)
  {
    WemuWindow* after = WemuWindowFromHandle(childAfter);
    while (start < windows.size() && windows[start] != after) start++;
    // Here too a childAfter that is not in the list ends the search instead of starting it again
    // from the beginning.
    if (start == windows.size()) return nullptr;
    start++;
  }
  for (size_t i = start; i < windows.size(); i++)
  {
    WemuWindow* window = windows[i];
    // A window without a content view is passed over, since the result is the content view's
    // handle and the class name is read from that view.
    if (window->Platform().Title() != windowName || !window->ContentView()) continue;
    if (className &&
        !(GetClassName(window->ContentView()->Handle(), name, sizeof(name)) && strcmp(name, className) == 0))
      continue;
    return window->ContentView()->Handle();
  }
  return nullptr;
}

int WEMU_HandleMouseEvent(const void* event)
{
  platform::MouseEvent mouse;
  // The capture is checked first, so a held capture answers 0 before the event is converted. An
  // event that cannot be converted also gives 0.
  return !GetCapture() && platform::MouseEventFromNative(event, mouse) ? WemuRouteMouseEvent(mouse) : 0;
}

int WemuRouteMouseEvent(const platform::MouseEvent& mouse)
{
  if (GetCapture()) return 0;
  WemuWindow* window = WemuWindowForPlatform(mouse.window);
  WemuView* content = window ? window->ContentView() : nullptr;
  if (!content) return 0;
  // The chain from the view under the point up to the content view, held: a hit-test handler may destroy views.
  std::vector<WemuView*> chain;
  // The chain runs from the innermost view outwards and stops at the content view. Each view is
  // retained here and released once after delivery, so an early return between the two loops would
  // leak references.
  for (WemuView* view = WemuHitTestView(content, mouse.x, mouse.y); view; view = view->Superview())
  {
    view->Retain();
    chain.push_back(view);
    if (view == content) break;
  }
  const LPARAM point = MAKELPARAM(WemuRound(mouse.screenX), WemuRound(mouse.screenY));
  WemuView* receiver = nullptr;
  for (WemuView* view : chain)
  {
    if (!view->HasMessageEntry()) continue;
    const LRESULT answer = view->OnWemuMessage(WM_NCHITTEST, 0, point);
    // The loop does not stop at the first claim. If a child and the content view both answer
    // HTCAPTION, the content view gets the event; if the content view answers HTCLIENT, the child
    // keeps it.
    if (answer != HTNOWHERE && answer != HTCLIENT) receiver = view; // the outermost claim wins
  }
  if (receiver) receiver->wemuMouseEvent(mouse);
  for (WemuView* view : chain) view->Release();
  // 1 means the event was handed to a view, whatever that view did with it; 0 leaves it for the
  // caller to handle.
  return receiver ? 1 : 0;
}
