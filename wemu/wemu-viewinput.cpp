// Input of window views: mouse buttons, moves, wheel, gestures, keys and focus changes become the window
// procedure's messages; the mouse capture redirects mouse messages to the capturing view.
#include "wemu/wemu-dragdrop.h"
#include "wemu/wemu-kb.h"
#include "wemu/wemu-objects.h"

#include "platform/platform_App.h"
#include "platform/platform_Cursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr LRESULT kKeyNotConsumed = 69;  // a key answer that passes the key on
constexpr LRESULT kNoProcedure = -1;     // a mouse message to a destroyed view or one without a procedure
constexpr float kWheelUnitsPerLine = 60; // one line of scrolling is 60 wheel units (half a notch)
constexpr UINT kWheelMask = 0x20B;       // both wheel messages give WM_MOUSEWHEEL under this mask
constexpr int kZoomUnit = 1024;          // zoom gesture arguments: 1024 is a factor of one
constexpr int kRotateRange = 32767;      // rotation arguments: 32767 is no rotation
constexpr float kRotateDegreesPerRange = 60;

// The record WM_GESTURE points at (lParam), 56 bytes.
struct GestureRecord
{
  uint32_t cbSize;
  uint32_t dwFlags;
  uint32_t dwID;
  HWND hwndTarget;
  int16_t x, y;
  uint32_t dwInstanceID;
  uint32_t dwSequenceID;
  uint64_t ullArguments;
  uint32_t cbExtraArgs;
};
static_assert(sizeof(GestureRecord) == 56, "the gesture record is 56 bytes");
enum : uint32_t
{
  GF_BEGIN = 1,
  GF_END = 4,
  GID_ZOOM = 3,
  GID_PAN = 4,
  GID_ROTATE = 5,
};

bool sDelegatingMove = false; // a move passed on to the view under the pointer is being delivered

bool IsLive(Wemu_vArdelon4_hwnd* view)
{
  return !view->wemuHasBeenDestroyed() && view->getWemuWindowProc();
}

bool IsWheel(UINT msg)
{
  return (msg & kWheelMask) == WM_MOUSEWHEEL;
}

// The capture's view when it is a window view; null otherwise.
Wemu_vArdelon4_hwnd* CaptureView()
{
  return WemuWindowView(GetCapture());
}

void ArrowCursor()
{
  platform::Cursor* arrow = platform::Cursor::System(platform::CursorShape::Arrow);
  if (platform::CurrentCursor() != arrow) platform::SetCurrentCursor(arrow);
}

LRESULT SendMouseMessage(Wemu_vArdelon4_hwnd* view, UINT msg, const platform::MouseEvent& event)
{
  if (!view) return 0;
  WemuRef hold(view);
  if (Wemu_vArdelon4_hwnd* capture = CaptureView())
    if (capture != view && capture->Window() == view->Window()) return SendMouseMessage(capture, msg, event);
  if (!IsLive(view)) return kNoProcedure;

  double x = event.x, y = event.y;
  view->FromWindow(x, y);
  const bool captured = GetCapture() != nullptr;
  // The screen position of the event being handled (what GetMessagePos stands for), packed as x and y.
  const LPARAM messagePos = MAKELPARAM(WemuRound(event.screenX), WemuRound(event.screenY));
  LRESULT hit = HTCLIENT;
  if (!captured && !IsWheel(msg))
  {
    hit = view->OnWemuMessage(WM_NCHITTEST, 0, messagePos);
    if (!IsLive(view)) return kNoProcedure;
    if (hit != HTCLIENT && msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK)
      return view->OnWemuMessage(msg - kNonClientMouseOffset, WPARAM(hit), messagePos);
  }
  if (IsWheel(msg))
  {
    const float lines = float(msg == WM_MOUSEWHEEL ? event.deltaY : event.deltaX);
    const int64_t delta = int64_t(lines * kWheelUnitsPerLine);
    POINT cursor{};
    GetCursorPos(&cursor);
    return view->OnWemuMessage(msg, WPARAM(delta * 65536), MAKELPARAM(cursor.x, cursor.y));
  }
  const LRESULT result = view->OnWemuMessage(msg, 0, MAKELPARAM(WemuRound(x), WemuRound(y)));
  if ((msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP) && !GetCapture())
  {
    LRESULT answer = 0;
    if (IsLive(view))
      answer = view->OnWemuMessage(WM_SETCURSOR, WPARAM(reinterpret_cast<uintptr_t>(view->Handle())),
                                   LPARAM((int64_t(msg) << 16) | (hit & 0xFFFF)));
    if (answer == 0) ArrowCursor();
  }
  return result;
}

void SendGesture(Wemu_vArdelon4_hwnd* view, uint32_t id, uint64_t beginArgument, uint64_t endArgument, POINT begin,
                 POINT end)
{
  WemuRef hold(view);
  GestureRecord record{};
  record.cbSize = sizeof record;
  record.dwID = id;
  record.hwndTarget = view->Handle();
  record.dwFlags = GF_BEGIN;
  record.x = int16_t(begin.x);
  record.y = int16_t(begin.y);
  record.ullArguments = beginArgument;
  SendMessage(view->Handle(), WM_GESTURE, 0, LPARAM(reinterpret_cast<intptr_t>(&record)));
  record.dwFlags = GF_END;
  record.x = int16_t(end.x);
  record.y = int16_t(end.y);
  record.ullArguments = endArgument;
  SendMessage(view->Handle(), WM_GESTURE, WPARAM(endArgument), LPARAM(reinterpret_cast<intptr_t>(&record)));
}

// A gesture's amount in whole steps, at least one step either way when it moved at all.
int Steps(float scaled, double raw)
{
  int v = int(scaled);
  if (v == 0 && raw != 0) v = raw > 0 ? 1 : -1;
  return v;
}

// The application's front window whose frame holds a screen point (left and bottom edges inclusive), the key
// window first; null when none does.
WemuWindow* WindowUnder(double x, double y)
{
  std::vector<WemuWindow*> order = WemuApplicationWindows();
  if (WemuWindow* key = WemuWindowForPlatform(platform::Window::KeyWindow()))
    if (std::find(order.begin(), order.end(), key) == order.end()) order.insert(order.begin(), key);
  for (WemuWindow* window : order)
  {
    if (!window->IsVisible()) continue;
    const platform::Rect& f = window->Frame();
    if (x >= f.x && y >= f.y && x < f.x + f.w && y < f.y + f.h) return window;
  }
  return nullptr;
}

// The key window's layer window, or null.
WemuWindow* KeyLayerWindow()
{
  return WemuWindowForPlatform(platform::Window::KeyWindow());
}

// Right and middle presses bring the view's window forward when another window has the keyboard.
void FocusWindowOf(Wemu_vArdelon4_hwnd* view)
{
  WemuWindow* window = view->Window();
  if (window && KeyLayerWindow() != window) SetFocus(window->Handle());
}
} // namespace

void Wemu_vArdelon4_hwnd::mouseDown(const platform::MouseEvent& event)
{
  WEMU_FinishDragDrop(); // a new press ends any promised-file drag still waiting for its drop
  if (m_enabled == 0) return;
  m_isfakerightmouse = 0;
  if (event.super && IsRightClickEmulateEnabled())
  {
    rightMouseDown(event);
    if (event.clickCount < 2) m_isfakerightmouse = 1;
    return;
  }
  SendMouseMessage(this, event.clickCount >= 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, event);
}

void Wemu_vArdelon4_hwnd::mouseUp(const platform::MouseEvent& event)
{
  if (m_enabled == 0) return;
  if (m_isfakerightmouse)
    rightMouseUp(event);
  else
    SendMouseMessage(this, WM_LBUTTONUP, event);
}

void Wemu_vArdelon4_hwnd::mouseDragged(const platform::MouseEvent& event)
{
  if (m_enabled == 0) return;
  SendMouseMessage(this, WM_MOUSEMOVE, event);
  HCURSOR wanted = WEMU_GetLastSetCursor();
  if (wanted && platform::CurrentCursor() != wanted) platform::SetCurrentCursor(wanted);
}

void Wemu_vArdelon4_hwnd::rightMouseDown(const platform::MouseEvent& event)
{
  WemuRef hold(this);
  m_isfakerightmouse = 0;
  FocusWindowOf(this);
  SendMouseMessage(this, event.clickCount >= 2 ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN, event);
}

void Wemu_vArdelon4_hwnd::rightMouseUp(const platform::MouseEvent& event)
{
  if (m_enabled == 0) return;
  m_isfakerightmouse = 0;
  SendMouseMessage(this, WM_RBUTTONUP, event);
}

void Wemu_vArdelon4_hwnd::otherMouseDown(const platform::MouseEvent& event)
{
  WemuRef hold(this);
  FocusWindowOf(this);
  SendMouseMessage(this, event.clickCount >= 2 ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN, event);
}

void Wemu_vArdelon4_hwnd::otherMouseUp(const platform::MouseEvent& event)
{
  if (m_enabled == 0) return;
  SendMouseMessage(this, WM_MBUTTONUP, event);
}

void Wemu_vArdelon4_hwnd::scrollWheel(const platform::MouseEvent& event)
{
  if (m_enabled == 0) return;
  WemuRef hold(this);
  if (event.deltaY != 0) SendMouseMessage(this, WM_MOUSEWHEEL, event);
  if (event.deltaX != 0) SendMouseMessage(this, WM_MOUSEHWHEEL, event);
}

void Wemu_vArdelon4_hwnd::mouseMoved(const platform::MouseEvent& event)
{
  WemuRef hold(this);
  // The window system sends a move to one view; it goes on to the window view under the pointer, in whichever of
  // the application's windows that is (the front one where windows overlap), unless the mouse is captured.
  if (!sDelegatingMove && event.window && !GetCapture())
    if (WemuWindow* over = WindowUnder(event.screenX, event.screenY); over && over != Window() && !WemuModalWindow())
    {
      WemuView* content = over->ContentView();
      const platform::Rect& frame = over->Frame();
      platform::MouseEvent moved = event;
      moved.window = &over->Platform();
      moved.x = event.screenX - frame.x;
      moved.y = event.screenY - frame.y;
      WemuView* hit = content && content->HasMessageEntry() ? WemuHitTestView(content, moved.x, moved.y) : nullptr;
      while (hit && !hit->HasMessageEntry()) hit = hit->Superview();
      if (hit)
        static_cast<Wemu_vArdelon4_hwnd*>(hit)->mouseMoved(moved);
      else
        ArrowCursor();
      return;
    }
  if (!sDelegatingMove)
    if (WemuWindow* window = Window(); window && window->ContentView())
    {
      WemuView* hit = WemuHitTestView(window->ContentView(), event.x, event.y);
      while (hit && !hit->HasMessageEntry()) hit = hit->Superview();
      if (hit && hit != this)
      {
        sDelegatingMove = true;
        static_cast<Wemu_vArdelon4_hwnd*>(hit)->mouseMoved(event);
        sDelegatingMove = false;
        return;
      }
    }
  Wemu_vArdelon4_hwnd* capture = CaptureView();
  if (m_enabled != 0 && (!GetCapture() || capture == this)) SendMouseMessage(this, WM_MOUSEMOVE, event);
}

bool Wemu_vArdelon4_hwnd::acceptsFirstMouse()
{
  if (m_enabled == 0) return false;
  WemuRef hold(this);
  SendMessage(Handle(), WM_MOUSEACTIVATE, 0, 0);
  if (WemuView* parent = Superview()) SendMessage(parent->Handle(), WM_MOUSEACTIVATE, 0, 0);
  return true;
}

void Wemu_vArdelon4_hwnd::magnifyWithEvent(double deltaZ, POINT at)
{
  const int v = Steps(float(kZoomUnit) * float(deltaZ) + 0.5f, deltaZ);
  const uint64_t end = v < -kZoomUnit / 2 ? uint64_t(kZoomUnit / 2) : uint64_t(kZoomUnit + std::min(v, kZoomUnit));
  SendGesture(this, GID_ZOOM, kZoomUnit, end, at, at);
}

void Wemu_vArdelon4_hwnd::swipeWithEvent(double deltaX, double deltaY, POINT at)
{
  POINT end = at;
  const int w = WemuRound(Frame().w), h = WemuRound(Frame().h);
  if (deltaX < 0)
    end.x -= w;
  else if (deltaX > 0)
    end.x += w;
  else if (deltaY < 0)
    end.y += h;
  else if (deltaY > 0)
    end.y -= h;
  SendGesture(this, GID_PAN, 0, 0, at, end);
}

void Wemu_vArdelon4_hwnd::rotateWithEvent(double rotation, POINT at)
{
  const int v = Steps(float(kRotateRange) * float(rotation) / kRotateDegreesPerRange, rotation);
  const uint64_t end = v < -kRotateRange ? 0 : uint64_t(kRotateRange + std::min(v, kRotateRange + 1));
  SendGesture(this, GID_ROTATE, 0, end, at, at);
}

bool Wemu_vArdelon4_hwnd::keyEvent(const platform::KeyEvent& key)
{
  WemuRef hold(this);
  int flags = 0;
  const int vk = WEMU_MacKeyToWindowsKey(&key, &flags);
  if (!IsLive(this)) return false;
  const LRESULT answer =
      OnWemuMessage(key.down ? WM_KEYDOWN : WM_KEYUP, WPARAM(int64_t(vk)), LPARAM(int64_t(int32_t(flags))));
  return answer != kKeyNotConsumed;
}

void Wemu_vArdelon4_hwnd::ResignFirstResponder()
{
  if (!wemuHasBeenDestroyed()) OnWemuMessage(WM_KILLFOCUS, 0, 0);
}

void Wemu_vArdelon4_hwnd::BecameFirstResponder()
{
  if (wemuHasBeenDestroyed()) return;
  WemuRef hold(this);
  SendMessage(Handle(), WM_SETFOCUS, 0, 0);
  SendMessage(Handle(), WM_MOUSEACTIVATE, 0, 0);
}

bool WemuWindow::OnMouse(const platform::MouseEvent& event)
{
  using Type = platform::MouseEventType;
  WemuView* content = mContent;
  if (!content) return false;
  WemuRef holdContent(content);
  WemuView* hit = WemuHitTestView(content, event.x, event.y);
  while (hit && !hit->HasMessageEntry()) hit = hit->Superview();
  auto* under = static_cast<Wemu_vArdelon4_hwnd*>(hit);
  const bool press = event.type == Type::LeftDown || event.type == Type::RightDown || event.type == Type::MiddleDown;
  const bool release = event.type == Type::LeftUp || event.type == Type::RightUp || event.type == Type::MiddleUp;
  const bool drag =
      event.type == Type::LeftDragged || event.type == Type::RightDragged || event.type == Type::MiddleDragged;
  if (press)
  {
    if (!under) return false;
    if (!mPlatform.IsKey() && !under->acceptsFirstMouse()) return false;
    under->Retain();
    if (mMouseTarget) mMouseTarget->Release();
    mMouseTarget = under;
  }
  // The drags and the release of a button go to the view that took its press, wherever the pointer is now.
  Wemu_vArdelon4_hwnd* target = under;
  if ((release || drag) && mMouseTarget && mMouseTarget->Window() == this)
    target = static_cast<Wemu_vArdelon4_hwnd*>(mMouseTarget);
  if (!target) return false;
  WemuRef hold(target);
  if (release && mMouseTarget)
  {
    mMouseTarget->Release();
    mMouseTarget = nullptr;
  }
  switch (event.type)
  {
  case Type::LeftDown:
    target->mouseDown(event);
    break;
  case Type::LeftUp:
    target->mouseUp(event);
    break;
  case Type::RightDown:
    target->rightMouseDown(event);
    break;
  case Type::RightUp:
    target->rightMouseUp(event);
    break;
  case Type::MiddleDown:
    target->otherMouseDown(event);
    break;
  case Type::MiddleUp:
    target->otherMouseUp(event);
    break;
  case Type::LeftDragged:
  case Type::RightDragged:
  case Type::MiddleDragged:
    target->mouseDragged(event);
    break;
  case Type::Moved:
    target->mouseMoved(event);
    break;
  case Type::Scroll:
    target->scrollWheel(event);
    break;
  case Type::Pinch:
  {
    const POINT at{int(event.screenX), int(event.screenY)}; // truncated, as the gesture record keeps it
    if (event.magnification != 0) target->magnifyWithEvent(event.magnification, at);
    if (event.rotation != 0) target->rotateWithEvent(event.rotation, at);
    break;
  }
  }
  return true;
}
