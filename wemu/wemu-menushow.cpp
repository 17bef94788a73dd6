// Menus meet windows: command destinations, window menus shown as menu bars, the main menu, context menus and
// the application menu built at start-up.
#include "wemu/wemu-menumodel.h"
#include "wemu/wemu-objects.h"
#include "wemu/wemuappmain.h"

#include "platform/platform_App.h"
#include "platform/platform_Menu.h"

#include <map>
#include <sstream>

namespace
{
// Default construction means no destination, so passing Destination{} to Direct withdraws the
// window or receiver set earlier.
struct Destination
{
  WemuTargetKind kind = WemuTargetKind::kNone;
  HWND hwnd = nullptr;
  WemuPopupReceiver* receiver = nullptr;
};

// Applies one destination to a whole menu tree. An item with a submenu is not directed itself: the
// walk goes into its submenu instead. The depth limit ends the recursion even if a menu is nested
// in itself.
void Direct(WemuMenu* menu, const Destination& to, int depth = 0)
{
  if (depth > 64) return;
  menu->mDelegate = to.kind == WemuTargetKind::kWindow ? to.hwnd : nullptr;
  for (WemuMenuItem* item : menu->mItems)
  {
    if (item->submenu)
    {
      Direct(item->submenu, to, depth + 1);
      continue;
    }
    if (item->tag == 0) continue; // items without an id keep the destination they were made with
    item->targetKind = to.kind;
    item->targetWindow = to.hwnd;
    item->receiver = to.receiver;
    // Clearing a destination leaves the action alone, so an item that was a command stays one and
    // merely loses its target.
    if (to.kind != WemuTargetKind::kNone) item->action = WemuAction::kCommand;
  }
}

// Translates bit by bit, and bits outside these four are dropped. The layer's control bit becomes
// the platform's super key, while its command bit stays command.
unsigned PlatformModifiers(unsigned mask)
{
  unsigned out = 0;
  if (mask & WEMU_MOD_SHIFT) out |= platform::kMenuShift;
  if (mask & WEMU_MOD_COMMAND) out |= platform::kMenuCommand;
  if (mask & WEMU_MOD_OPTION) out |= platform::kMenuAlt;
  if (mask & WEMU_MOD_CONTROL) out |= platform::kMenuSuper;
  return out;
}

// The platform's description of a menu. For a popup, submenus tell the receiver's window as they open.
std::vector<platform::MenuEntry> Describe(WemuMenu* menu, WemuPopupReceiver* receiver, int depth = 0)
{
  std::vector<platform::MenuEntry> entries;
  if (depth > 64) return entries;
  for (WemuMenuItem* item : menu->mItems)
  {
    platform::MenuEntry e;
    e.title = item->title;
    e.separator = item->separator;
    e.enabled = item->enabled;
    e.checked = item->checked;
    e.key = item->key;
    e.modifiers = PlatformModifiers(item->modifiers);
    if (WemuMenu* sub = item->submenu)
    {
      e.hasSubmenu = true;
      e.submenu = Describe(sub, receiver, depth + 1);
      // Only popups get an opening callback; menu bars pass a null receiver. The callback keeps
      // the raw receiver pointer, which lives on TrackPopupMenu's stack, so it must not run after
      // that function returns.
      if (receiver)
        e.opening = [sub, receiver, depth]() -> std::vector<platform::MenuEntry>
        {
          if (!WemuMenu::FromHandle(sub->Handle())) return {};
          if (receiver->cbwnd)
          {
            SendMessage(receiver->cbwnd, WM_INITMENUPOPUP, WPARAM(reinterpret_cast<uintptr_t>(sub->Handle())), 0);
            // The handler just called may have destroyed this submenu, so the handle is looked up
            // again before the menu is touched.
            if (!WemuMenu::FromHandle(sub->Handle())) return {};
            Direct(sub, Destination{WemuTargetKind::kReceiver, nullptr, receiver});
          }
          return Describe(sub, receiver, depth + 1);
        };
    }
    else
      e.activate = [item, serial = item->serial]
      {
        // The serial is captured by value, so a choice made after its item was deleted does
        // nothing.
        if (WemuIsLiveMenuItem(item, serial)) WemuPerformMenuItem(item);
      };
    entries.push_back(std::move(e));
  }
  return entries;
}

// What a menu bar shows, to tell whether it must be rebuilt.
void Signature(WemuMenu* menu, std::ostringstream& out, int depth = 0)
{
  if (depth > 64) return;
  out << '[';
  for (WemuMenuItem* item : menu->mItems)
  {
    // An enabled, unchecked item "Open" with serial 7 and no key gives "7:Open:100:0:0;". Tag and
    // destination are left out because activation reads them from the live item, so changing them
    // needs no rebuild.
    out << item->serial << ':' << item->title << ':' << item->enabled << item->checked << item->separator << ':'
        << item->key << ':' << item->modifiers << ';';
    if (item->submenu) Signature(item->submenu, out, depth + 1);
  }
  out << ']';
}

// The signature last shown for each window; a window without a menu has no entry.
std::map<const WemuWindow*, std::string>& ShownBars()
{
  static auto* shown = new std::map<const WemuWindow*, std::string>();
  return *shown;
}
bool sRefreshQueued = false;

// Each top-level window shows the menu of its content view as its menu bar.
void RefreshMenuBars()
{
  // Cleared before the work, so a change made during the refresh can queue another one.
  sRefreshQueued = false;
  auto& shown = ShownBars();
  for (auto it = shown.begin(); it != shown.end();) it = WemuIsLiveWindow(it->first) ? std::next(it) : shown.erase(it);
  for (WemuWindow* window : WemuApplicationWindows())
  {
    Wemu_vArdelon4_hwnd* content = window->ContentWindowView();
    WemuMenu* menu = content ? WemuMenu::FromHandle(content->wemuGetMenu()) : nullptr;
    std::ostringstream signature;
    if (menu) Signature(menu, signature);
    auto it = shown.find(window);
    // Without an entry there is work only if a menu exists. With one, the signatures decide: a
    // menu that went leaves "", which never equals a stored signature because even an empty menu
    // yields "[]", so the bar is cleared.
    if (it == shown.end() ? !menu : it->second == signature.str()) continue;
    window->Platform().SetMenuBar(menu ? Describe(menu, nullptr) : std::vector<platform::MenuEntry>());
    if (menu)
      shown[window] = signature.str();
    else
      shown.erase(window);
  }
}

// Picks the view whose window will host a popup: the handle's own view, else the content of the
// key window, else that of the frontmost window. Null when there is no window to use.
WemuView* PopupViewFor(HWND hwnd)
{
  if (WemuView* view = WemuViewFromHandle(hwnd)) return view;
  WemuWindow* window = WemuWindowForPlatform(platform::Window::KeyWindow());
  if (!window && !WemuApplicationWindows().empty()) window = WemuApplicationWindows().front();
  return window ? window->ContentView() : nullptr;
}
} // namespace

// Several changes before the main thread gets to the refresh share one run. Nothing is queued
// until the platform application has started.
void WemuScheduleMenuBarRefresh()
{
  if (sRefreshQueued || !platform::ApplicationStarted()) return;
  sRefreshQueued = true;
  platform::RunOnMainThread(&RefreshMenuBars);
}

void WemuRetainMenu(HMENU hmenu)
{
  if (WemuMenu* menu = WemuMenu::FromHandle(hmenu)) menu->Retain();
}

void WemuReleaseMenu(HMENU hmenu)
{
  if (WemuMenu* menu = WemuMenu::FromHandle(hmenu)) menu->Release();
  WemuScheduleMenuBarRefresh();
}

// The new menu is retained before the old one is released, so it survives even if the old menu
// held its last reference, as with a submenu of it.
void WemuReplaceHeldMenu(HMENU& held, HMENU menu)
{
  if (menu == held) return;
  HMENU old = held;
  WemuRetainMenu(menu);
  held = menu;
  WemuReleaseMenu(old);
}

// A null window clears the destination, while a handle that leads to no window view leaves the
// menu unchanged. A top-level window's handle resolves to its content view, whose handle is the
// one stored.
void WEMU_SetMenuDestination(HMENU hmenu, HWND hwnd)
{
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  if (!menu) return;
  Wemu_vArdelon4_hwnd* view = hwnd ? WemuWindowView(hwnd) : nullptr;
  if (hwnd && !view) return;
  Direct(menu, view ? Destination{WemuTargetKind::kWindow, view->Handle(), nullptr} : Destination{});
}

HMENU WEMU_GetCurrentMenu()
{
  return WemuMainMenu();
}

void WEMU_SetCurrentMenu(HMENU menu)
{
  if (!WemuMenu::FromHandle(menu) || g_wemu_terminating) return;
  WemuSetMainMenu(menu);
}

BOOL SetMenu(HWND hwnd, HMENU hmenu)
{
  Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
  if (!view || g_wemu_terminating) return 0;
  if (hmenu && !WemuMenu::FromHandle(hmenu)) hmenu = nullptr;
  // The old menu is detached while the view still holds it; if the same menu is set again, it is
  // directed back to the view below.
  if (HMENU old = view->wemuGetMenu()) WEMU_SetMenuDestination(old, nullptr);
  view->wemuSetMenu(hmenu); // takes over the caller's reference
  if (hmenu) WEMU_SetMenuDestination(hmenu, view->Handle());
  WemuWindow* window = view->ContentOf();
  // Only the content view of the key window changes the main menu now; other windows install
  // theirs in becomeKeyWindow.
  if (window && window->Platform().IsKey() && hmenu != WemuMainMenu())
  {
    WemuSetMainMenu(hmenu);
    if (hmenu)
    {
      WemuRef hold(view);
      view->OnWemuMessage(WM_INITMENUPOPUP, WPARAM(reinterpret_cast<uintptr_t>(hmenu)), 0);
    }
  }
  RefreshMenuBars();
  return 1;
}

HMENU GetMenu(HWND hwnd)
{
  Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
  return view ? view->wemuGetMenu() : nullptr;
}

// Shows a popup and reports the choice: the command itself with TPM_RETURNCMD, otherwise 1 after
// sending WM_COMMAND, and 0 when nothing was chosen or the menu could not be shown.
int TrackPopupMenu(HMENU hmenu, int flags, int x, int y, int, HWND hwnd, const RECT*)
{
  ReleaseCapture();
  WemuMenu* menu = WemuMenu::FromHandle(hmenu);
  if (!menu) return 0;
  WemuView* view = PopupViewFor(hwnd);
  WemuWindow* window = view ? view->Window() : nullptr;
  if (!window) return 0;
  // Screen point to the window's top-down coordinates, 4 points below the pointer.
  const double wx = x - window->Frame().x;
  // With a frame at y 100 and height 400, a click at y 450 is 350 above the lower edge, so it
  // lands at 400 - 350 + 4 = 54 from the top.
  const double wy = window->Frame().h - (y - window->Frame().y) + 4;

  // Handlers run while the popup is up and may let go of the menu or the window, so both are held
  // until the end.
  menu->Retain();
  WemuRef holdWindow(window);
  WemuPopupReceiver receiver;
  // TPM_NONOTIFY silences WM_INITMENUPOPUP for the menu and, through the null cbwnd, for its
  // submenus. It does not stop the final WM_COMMAND.
  const bool notify = !(flags & TPM_NONOTIFY) && hwnd;
  receiver.cbwnd = notify ? hwnd : nullptr;
  const Destination toReceiver{WemuTargetKind::kReceiver, nullptr, &receiver};
  Direct(menu, toReceiver);
  if (notify)
  {
    SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(reinterpret_cast<uintptr_t>(hmenu)), 0);
    Direct(menu, toReceiver); // the handler may have added items
  }
  platform::PopUpMenu(&window->Platform(), wx, wy, Describe(menu, &receiver));
  const int command = receiver.m_act;
  // Removes the pointers to the local receiver from the items before it goes out of scope.
  Direct(menu, Destination{});
  menu->Release();
  if (command <= 0) return 0;
  if (flags & TPM_RETURNCMD) return command;
  if (hwnd) SendMessage(hwnd, WM_COMMAND, WPARAM(uint32_t(command)), 0);
  return 1;
}

HMENU WEMU_CreateApplicationMenu(const char* appName)
{
  struct Entry
  {
    const char* caption;
    int id;
  };
  static const Entry kEntries[] = {
      {"About", 40005},
      {"Read Manual", 40008},
      {nullptr, 0},
      {"Preferences...\tCtrl+,", 40006},
      {"Restore Factory Presets", 40009},
      {nullptr, 0},
      {"Quit\tCtrl+Q", 40007},
  };
  HMENU app = CreatePopupMenuEx(appName ? appName : "");
  for (const Entry& e : kEntries) WEMU_Menu_AddMenuItem(app, e.caption, e.id, 0);
  // Entries with id 0 are skipped; the others go to the application as system commands rather than
  // to a window.
  for (WemuMenuItem* item : WemuMenu::FromHandle(app)->mItems)
    if (item->tag)
    {
      item->targetKind = WemuTargetKind::kApplication;
      item->action = WemuAction::kSysCommand;
    }
  HMENU bar = CreatePopupMenu();
  WEMU_InsertMenu(bar, 0, MF_POPUP | MF_BYPOSITION, reinterpret_cast<uintptr_t>(app), appName ? appName : "");
  return bar;
}
