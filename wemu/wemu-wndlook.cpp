// Window appearance, step-by-step modal loops, closing and hiding, and the application's presentation options.
#include "wemu/wemu-wndlook.h"
#include "wemu/wemu-objects.h"
#include "wemu/wemu-sys.h"

#include "platform/platform_App.h"

namespace
{
constexpr int kModalStepEvents = 64;     // events handled by one step of a modal loop
constexpr int kModalEndPollMs = 10;      // how often WEMU_ModalWindowEnd looks whether the loop stopped
constexpr int kRetinaPixelsPerPoint = 2; // a window this dense counts as high-density
enum : int
{
  kPresentAutoHideDockAndMenu = 5,
  kPresentHideDockAutoHideMenu = 6,
};

int sPresentation = 0;       // the options set last
int sFirstPresentation = -1; // the options found at the first call; -1 before it

// Created by WEMU_ModalWindowStart, handed to the caller as an opaque pointer, and deleted by
// WEMU_ModalWindowEnd. The address of stopped is registered with the modal session code, so the
// object must stay in place until WemuEndModalSession has been called with it.
struct ModalSession
{
  WemuWindow* window = nullptr; // retained
  bool stopped = false;
  bool ended = false;
};

// Searches depth first and stops at the first dirty view. A view without a message entry has no
// flags to read, but its children are still searched.
bool AnyViewNeedsDrawing(WemuView* view)
{
  if (!view) return false;
  if (view->HasMessageEntry() && static_cast<Wemu_vArdelon4_hwnd*>(view)->wemuDirtyFlags()) return true;
  for (WemuView* child : view->Subviews())
    if (AnyViewNeedsDrawing(child)) return true;
  return false;
}

// The window of a handle: a window, or the window a view is in.
WemuWindow* WindowOf(HWND hwnd)
{
  if (WemuWindow* window = WemuWindowFromHandle(hwnd)) return window;
  WemuView* view = WemuViewFromHandle(hwnd);
  return view ? view->Window() : nullptr;
}

// IsDialogBox guards the cast. A dialog box that was stopped without a return value gives
// kModalResponseStopped, just like a plain window.
int ModalResponse(WemuWindow* window)
{
  if (window->IsDialogBox())
  {
    auto* panel = static_cast<Wemu_vArdelon4_dialogbox*>(window);
    if (panel->wemuHasModalRetVal()) return panel->wemuGetModalRetVal();
  }
  return kModalResponseStopped;
}
} // namespace

void WEMU_FlushWindow(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return;
  WemuWindow* window = object->AsWindow();
  if (!window)
  {
    WemuView* view = object->AsView();
    if (view->HasMessageEntry())
    {
      auto* windowView = static_cast<Wemu_vArdelon4_hwnd*>(view);
      // For a view handle the flush is dropped when the view uses metal or is itself still waiting
      // to draw. A window handle does not pass through this test.
      if (windowView->m_use_metal > 0 || (windowView->wemuDirtyFlags() & Wemu_vArdelon4_hwnd::kDirtySelf)) return;
    }
    window = view->Window();
  }
  // One dirty view anywhere in the window holds back the flush, so a half-drawn window is not put
  // on the screen.
  if (window && !AnyViewNeedsDrawing(window->ContentView())) window->Platform().Flush();
}

int WEMU_SetWindowLevel(HWND hwnd, int level)
{
  WemuWindow* window = WindowOf(hwnd);
  if (!window) return 0;
  const int old = window->level();
  window->Platform().SetLevel(level);
  return old;
}

namespace
{
// Gives null both for a handle without a window and for a window of another type, so callers need
// one check.
Wemu_vArdelon4_modelesswindow* ModelessWindowOf(HWND hwnd)
{
  return dynamic_cast<Wemu_vArdelon4_modelesswindow*>(WindowOf(hwnd));
}
} // namespace

int WEMU_GetWindowWantRaiseAmt(HWND hwnd)
{
  Wemu_vArdelon4_modelesswindow* window = ModelessWindowOf(hwnd);
  return window ? window->m_wantraiseamt : 0;
}

void WEMU_SetWindowWantRaiseAmt(HWND hwnd, int amount)
{
  Wemu_vArdelon4_modelesswindow* window = ModelessWindowOf(hwnd);
  if (!window || window->m_wantraiseamt == amount) return;
  const int old = window->m_wantraiseamt;
  window->m_wantraiseamt = amount;
  // The level moves by the difference, which keeps whatever else has raised or lowered the window:
  // at level 3, going from amount 1 to 4 gives 3 + 4 - 1 = 6. While the application is inactive
  // the amount is just stored.
  if (platform::IsApplicationActive()) window->Platform().SetLevel(window->level() + amount - old);
}

void SetOpaque(HWND hwnd, bool opaque)
{
  if (Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd)) view->setOpaque(opaque);
}

void SetTransparent(HWND hwnd)
{
  WemuWindow* window = WindowOf(hwnd);
  if (!window) return;
  window->Platform().SetClearBackground();
  if (Wemu_vArdelon4_hwnd* content = window->ContentWindowView()) content->setOpaque(false);
}

void WEMU_SetWindowShadow(HWND hwnd, bool shadow)
{
  WemuWindow* window = WindowOf(hwnd);
  if (window) window->Platform().SetShadow(shadow);
}

void WEMU_SetWindowRepre(HWND hwnd, const char* filename, bool edited)
{
  WemuWindow* window = WindowOf(hwnd);
  if (!window) return;
  // A drop from the window into itself sets this property while it runs, so the drop leaves the title alone.
  if (Wemu_vArdelon4_hwnd* content = window->ContentWindowView())
    if (content->wemuGetProp("WEMU_DisableWindowRepre", false)) return;
  window->Platform().SetRepresentedFile(filename ? filename : "", edited);
}

void WEMU_SetNoMultiMonitorAutoSize(HWND hwnd, bool noAutoSize)
{
  if (Wemu_vArdelon4_modelesswindow* window = ModelessWindowOf(hwnd)) window->m_nomultimonitorautosize = noAutoSize;
}

void SetAllowNoMiddleManRendering(HWND hwnd, bool allow)
{
  if (Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd)) view->wemuSetAllowNoMiddleMan(allow);
}

int WEMU_IsRetinaHWND(HWND hwnd)
{
  WemuWindow* window = WindowOf(hwnd);
  return window && window->Platform().ScaleFactor() >= kRetinaPixelsPerPoint ? 1 : 0;
}

// A result that is not null must be passed to WEMU_ModalWindowEnd, which ends the modal state,
// drops the reference taken here and frees the session. A missing or closed window gives null.
void* WEMU_ModalWindowStart(HWND hwnd)
{
  WemuWindow* window = WindowOf(hwnd);
  if (!window || window->IsClosed()) return nullptr;
  auto* session = new ModalSession;
  session->window = window;
  window->Retain();
  // The session code receives a pointer to the flag, so a stop request reaches this session by
  // setting it; WEMU_ModalWindowRun then sees it after its next batch of events.
  WemuBeginModalSession(window, &session->stopped);
  window->Platform().SetModal(true);
  window->OrderFront(true);
  return session;
}

// True means the loop is still running and the caller should call again. Each call handles at most
// kModalStepEvents events, so the caller gets control back between steps. *result is written just
// when a stopped loop reports its response; a null session leaves it untouched.
bool WEMU_ModalWindowRun(void* modal, int* result)
{
  auto* session = static_cast<ModalSession*>(modal);
  if (!session || session->ended) return false;
  if (!session->stopped) platform::DispatchPendingEvents(kModalStepEvents);
  // Checked after the events, because one of them may have closed the window. The session's
  // reference keeps the object valid for this look and for ModalResponse.
  if (session->window->IsClosed()) session->stopped = true;
  if (!session->stopped) return true;
  if (result) *result = ModalResponse(session->window);
  return false;
}

void WEMU_ModalWindowEnd(void* modal)
{
  auto* session = static_cast<ModalSession*>(modal);
  if (!session) return;
  if (!session->stopped)
  {
    // Ending a running loop first asks for a stop, then keeps handling events until the stop is
    // seen, sleeping between steps so the wait does not spin.
    WemuStopModal(session->window);
    while (WEMU_ModalWindowRun(session, nullptr)) Sleep(kModalEndPollMs);
  }
  session->ended = true;
  // The flag must be unregistered before the session that contains it is deleted, and the window
  // is released after its last use.
  WemuEndModalSession(&session->stopped);
  session->window->Platform().SetModal(false);
  session->window->Release();
  delete session;
}

void WEMU_CloseWindow(HWND hwnd)
{
  WemuWindow* window = WindowOf(hwnd);
  if (window) window->Close();
}

void WEMU_HideApp()
{
  // The loop walks its own copy of the list, so a change to the application's list while windows
  // are minimised does not disturb it.
  const std::vector<WemuWindow*> windows = WemuApplicationWindows();
  for (WemuWindow* window : windows)
    if (window->IsVisible()) window->Platform().Minimize();
}

int WEMU_SetAppAutoHideMenuAndDock(int mode)
{
  // The starting options are captured once, before the first change, so that a later mode of 0 or
  // below can return to them.
  if (sFirstPresentation < 0) sFirstPresentation = sPresentation;
  if (mode <= 0)
    sPresentation = sFirstPresentation;
  else
    sPresentation = mode == 1 ? kPresentAutoHideDockAndMenu : kPresentHideDockAutoHideMenu;
  return 1;
}

int WemuAppPresentationOptions()
{
  return sPresentation;
}
