// Top-level dialog windows and panels, dialog creation from resources, the modal loop and EndDialog.
#include "wemu/wemu-menumodel.h"
#include "wemu/wemu-objects.h"

#include "platform/platform_App.h"

#include <algorithm>

namespace
{
HMENU sDefaultWindowMenu = nullptr;
HMENU sDefaultModalWindowMenu = nullptr;

struct ModalRun
{
  WemuWindow* window;
  platform::NestedLoop* loop; // a dialog box's loop, or null for a loop run step by step
  bool* stopped;              // the step-by-step loop's stop flag, or null
};
std::vector<ModalRun> sModalRuns; // innermost last

constexpr uintptr_t kPseudoIdBase = 0x400000;

const WEMU_DialogResourceIndex* FindResource(const WEMU_DialogResourceIndex* list, uintptr_t id)
{
  for (int guard = 0; list && guard < 100000; list = list->_next, guard++)
    if (reinterpret_cast<uintptr_t>(list->resid) == id) return list;
  return nullptr;
}

// Where a new window appears: below and right of the parent, or of the visible screen's top-left.
RECT ReferenceRect(HWND parent)
{
  RECT rect{};
  if (!parent || !GetWindowRect(parent, &rect)) WEMU_GetViewPort(&rect, nullptr, true);
  return rect;
}

void AdoptByParent(WemuWindow* window, HWND parent)
{
  WemuObject* object = WemuObject::FromHandle(parent);
  if (!object) return;
  WemuWindow* owner = object->AsWindow();
  if (!owner)
    if (WemuView* view = object->AsView()) owner = view->Window();
  if (owner && owner != window) owner->wemuAddOwnedWindow(window);
}
} // namespace

Wemu_vArdelon4_modelesswindow* Wemu_vArdelon4_modelesswindow::initModeless(const WEMU_DialogResourceIndex* resource,
                                                                           HWND parent, DLGPROC proc, LPARAM param,
                                                                           HWND* outputHwnd, unsigned forceStyles)
{
  if (outputHwnd) *outputHwnd = nullptr;
  const RECT ref = ReferenceRect(parent);
  unsigned style = forceStyles;
  platform::Rect frame{double(ref.left) + 50, double(ref.bottom) - 110, 10, 10};
  if (resource)
  {
    frame.w = resource->width;
    frame.h = resource->height;
    frame.y = double(ref.bottom) - frame.h - 100;
    style |= 7;
    if (resource->flags & WEMU_DLGFLAG_RESIZABLE) style |= 8;
  }
  auto* window = new Wemu_vArdelon4_modelesswindow(style, false);
  window->SetFrame(frame);
  WemuRegisterWindow(window);
  WemuRef hold(window);
  if (resource && resource->title) SetDlgItemText(window->Handle(), 0, resource->title);
  AdoptByParent(window, parent);
  Wemu_vArdelon4_hwnd* view = Wemu_vArdelon4_hwnd::InitChild(resource, window, proc, param);
  view->setWemuCreateWindowFlags(style);
  if (outputHwnd) *outputHwnd = view->Handle();
  view->Release();
  return window;
}

Wemu_vArdelon4_modelesswindow* Wemu_vArdelon4_modelesswindow::initModelessForChild(WemuView* view, HWND owner,
                                                                                   unsigned styleMask)
{
  const RECT ref = ReferenceRect(owner);
  auto* window = new Wemu_vArdelon4_modelesswindow(styleMask, false);
  window->SetFrame(platform::Rect{double(ref.left) + 50, double(ref.bottom) - view->Frame().h - 100, view->Frame().w,
                                  view->Frame().h});
  WemuRegisterWindow(window);
  AdoptByParent(window, owner);
  window->SetContentView(view);
  return window;
}

Wemu_vArdelon4_dialogbox* Wemu_vArdelon4_dialogbox::initDialogBox(const WEMU_DialogResourceIndex* resource, HWND parent,
                                                                  DLGPROC proc, LPARAM param)
{
  const unsigned style = (resource->flags & WEMU_DLGFLAG_RESIZABLE) ? 11 : 3;
  auto* window = new Wemu_vArdelon4_dialogbox(style, true);
  window->SetFrame(platform::Rect{0, 0, double(resource->width), double(resource->height)});
  WemuRegisterWindow(window);
  window->Retain(); // the caller's
  AdoptByParent(window, parent);
  if (resource->title) SetDlgItemText(window->Handle(), 0, resource->title);
  Wemu_vArdelon4_hwnd* view = Wemu_vArdelon4_hwnd::InitChild(resource, window, proc, param);
  view->setWemuCreateWindowFlags(style);
  view->SetHidden(false);
  view->Release();
  return window;
}

platform::Rect WemuDialogRoom(WemuWindow* window)
{
  WemuWindow* owner = window ? window->wemuGetOwner() : nullptr;
  RECT ownerRect{};
  if (owner)
  {
    const platform::Rect& f = owner->Frame();
    ownerRect = RECT{WemuRound(f.x), WemuRound(f.y), WemuRound(f.x + f.w), WemuRound(f.y + f.h)};
  }
  RECT work{};
  WEMU_GetViewPort(&work, owner ? &ownerRect : nullptr, true);
  // The window manager's title bar is known only for a window it shows; the dialog's own is not shown yet.
  const platform::Window* shown = owner ? &owner->Platform() : platform::Window::KeyWindow();
  const double titleBar = shown ? shown->TitleBarHeight() : 0.0;
  const double h = double(work.bottom - work.top);
  return platform::Rect{double(work.left), double(work.top) + std::min(titleBar, h), double(work.right - work.left),
                        std::max(0.0, h - titleBar)};
}

platform::Rect WemuKeepInside(const platform::Rect& frame, const platform::Rect& room)
{
  platform::Rect placed = frame;
  // Across: the right edge first, then the left edge wins.
  placed.x = std::max(room.x, std::min(placed.x, room.x + room.w - placed.w));
  // Upward y: the bottom edge first, then the top edge wins.
  placed.y = std::min(std::max(placed.y, room.y), room.y + room.h - placed.h);
  return placed;
}

HWND WEMU_CreateModelessFrameForWindow(HWND view, HWND owner, unsigned styleMask)
{
  WemuObject* object = WemuObject::FromHandle(view);
  WemuView* v = object ? object->AsView() : nullptr;
  if (!v) return nullptr;
  return Wemu_vArdelon4_modelesswindow::initModelessForChild(v, owner, styleMask)->Handle();
}

HWND WEMU_CreateDialog(WEMU_DialogResourceIndex* list, const char* resid, HWND parent, DLGPROC proc, LPARAM param)
{
  const uintptr_t id = reinterpret_cast<uintptr_t>(resid);
  const bool pseudo = (id & ~uintptr_t(0xF)) == kPseudoIdBase;
  unsigned style = 0;
  bool forceTopLevel = false;
  if (pseudo)
  {
    style = 7;
    if (id & 1) style |= 8;
    if (id & 2) style &= ~4u;
    if (id & 4) style &= ~2u;
    forceTopLevel = (id & 0xF) != 0;
  }
  const WEMU_DialogResourceIndex* resource = FindResource(list, pseudo ? 0 : id);
  if (!resource && !pseudo) return nullptr;

  WemuView* container = nullptr;
  if (WemuObject* object = WemuObject::FromHandle(parent))
  {
    if (WemuView* view = object->AsView())
      container = view;
    else if (WemuWindow* window = object->AsWindow())
      container = window->ContentView();
  }
  const bool child = resource ? ((resource->flags & WEMU_DLGFLAG_CHILD) && container) : (container && !forceTopLevel);
  if (child)
  {
    Wemu_vArdelon4_hwnd* view = Wemu_vArdelon4_hwnd::InitChild(resource, container, proc, param);
    view->setWemuCreateWindowFlags(15);
    HWND handle = view->Handle();
    view->Release();
    return handle;
  }
  HWND view = nullptr;
  Wemu_vArdelon4_modelesswindow::initModeless(resource, parent, proc, param, &view, style);
  return view;
}

WemuWindow* WemuModalWindow()
{
  return sModalRuns.empty() ? nullptr : sModalRuns.back().window;
}

void WemuStopModal(WemuWindow* window)
{
  for (ModalRun& run : sModalRuns)
    if (run.window == window)
    {
      if (run.loop) run.loop->Quit();
      if (run.stopped) *run.stopped = true;
    }
}

void WemuBeginModalSession(WemuWindow* window, bool* stopped)
{
  sModalRuns.push_back(ModalRun{window, nullptr, stopped});
}

void WemuEndModalSession(bool* stopped)
{
  sModalRuns.erase(
      std::remove_if(sModalRuns.begin(), sModalRuns.end(), [&](const ModalRun& run) { return run.stopped == stopped; }),
      sModalRuns.end());
}

int WEMU_DialogBox(WEMU_DialogResourceIndex* list, const char* resid, HWND parent, DLGPROC proc, LPARAM param)
{
  const WEMU_DialogResourceIndex* resource = FindResource(list, reinterpret_cast<uintptr_t>(resid));
  if (!resource || (resource->flags & WEMU_DLGFLAG_CHILD)) return -1;
  if (!platform::ApplicationStarted()) return -1;
  Wemu_vArdelon4_dialogbox* panel = Wemu_vArdelon4_dialogbox::initDialogBox(resource, parent, proc, param);
  WemuRef hold(panel);
  panel->Release(); // initDialogBox's reference for us; hold keeps it now
  if (panel->wemuHasModalRetVal() || panel->IsClosed())
  {
    // EndDialog during WM_INITDIALOG, or the dialog destroyed there: no loop runs.
    if (Wemu_vArdelon4_hwnd* view = panel->ContentWindowView()) view->OnWemuMessage(WM_DESTROY, 0, 0);
    panel->Close();
    return panel->wemuGetModalRetVal();
  }
  if (WemuWindow* owner = panel->wemuGetOwner())
  {
    panel->Platform().SetTransientFor(&owner->Platform());
    // The panel is made at the screen's origin, its lower left corner; shown there it would open far from the
    // window that asked for it wherever no window manager places it (or one keeps a program's own placement).
    // Centred over its owner, it opens where the user is looking.
    const platform::Rect& around = owner->Frame();
    const platform::Rect& frame = panel->Frame();
    // Over a window larger than the screen, or near its edge, the centred panel would reach past the screen,
    // taking its buttons or its title bar with it; it stays inside the screen's work area.
    panel->SetFrame(WemuKeepInside(
        platform::Rect{around.x + (around.w - frame.w) / 2, around.y + (around.h - frame.h) / 2, frame.w, frame.h},
        WemuDialogRoom(panel)));
  }
  panel->Platform().SetModal(true);
  platform::NestedLoop loop;
  sModalRuns.push_back(ModalRun{panel, &loop, nullptr});
  panel->OrderFront(true);
  loop.Run();
  sModalRuns.erase(
      std::find_if(sModalRuns.begin(), sModalRuns.end(), [&](const ModalRun& run) { return run.loop == &loop; }));
  panel->Platform().SetModal(false);
  return panel->wemuGetModalRetVal();
}

void EndDialog(HWND dialog, int result)
{
  WemuObject* object = WemuObject::FromHandle(dialog);
  if (!object) return;
  WemuWindow* window = nullptr;
  WemuView* view = nullptr;
  if ((view = object->AsView()))
    window = view->Window();
  else if ((window = object->AsWindow()))
    view = window->ContentView();
  if (!window) return;
  WemuRef holdWindow(window);
  if (window->IsDialogBox()) static_cast<Wemu_vArdelon4_dialogbox*>(window)->wemuSetModalRetVal(result);
  if (window != WemuModalWindow()) return;
  if (view && view->HasMessageEntry())
  {
    WemuRef holdView(view);
    view->OnWemuMessage(WM_DESTROY, 0, 0);
  }
  WemuStopModal(window);
  window->Close();
}

HMENU WEMU_GetDefaultWindowMenu()
{
  return sDefaultWindowMenu;
}
void WEMU_SetDefaultWindowMenu(HMENU menu)
{
  sDefaultWindowMenu = menu;
}
HMENU WEMU_GetDefaultModalWindowMenu()
{
  return sDefaultModalWindowMenu;
}
void WEMU_SetDefaultModalWindowMenu(HMENU menu)
{
  // Held by reference: modal dialogs may still open after the window that owned the menu has gone, and a handle
  // to a freed menu could later name a new one.
  WemuReplaceHeldMenu(sDefaultModalWindowMenu, WemuMenu::FromHandle(menu) ? menu : nullptr);
}
