// The application entry WEMUAppMain and the main window: start-up, menu commands, key pre-routing, shut-down.
#include "IPlugin/APP/AppMainMenu.h"
#include "IPlugin/APP/AppWindowPlacement.h"
#include "IPlugin/IPluginAPP.h"
#include "IPlugin/APP/IPluginAPPHost.h"
#include "IPlugin/APP/IPluginAPPResources.h"
#include "IPlugin/APP/IPluginAPPTimer.h"
#include "KIT/KIT_String.h"
#include "wemu/wemu-kb.h"
#include "wemu/wemu-miscdlg.h"
#include "wemu/wemu-objects.h"
#include "wemu/wemuappmain.h"

#include "platform/platform_App.h"
#include "platform/platform_Screen.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <unistd.h>
#include <vector>

using iplugin::IPluginAPPHost;

namespace
{
// How long a quit waits for the devices to close. A sound server that answers at all lets them go in a fraction of
// it, the stream's fade-out included.
constexpr std::chrono::seconds kQuitPatience{2};

void FitMainWindowOnScreen(HWND hwnd);

// The devices still wait for a sound server that stalls, on threads that use the host and the plug-in: nothing may
// be freed under them, so the process ends here. Every file the player keeps was written when it changed, and the
// settings an opening chose were written as soon as it was done; an opening still waiting has chosen nothing.
[[noreturn]] void EndWithDevicesLeft()
{
  fflush(nullptr);
  _exit(0);
}

// The main window with its menu, which modal dialogs show too. Without an application menu it has none.
void CreateMainWindow()
{
  HMENU menu = iplugin::BuildMainWindowMenu();
  HWND window = WEMU_CreateDialog(WEMU_curmodule_dialogresource_head, MAKEINTRESOURCE(IDD_DIALOG_MAIN), nullptr,
                                  &IPluginAPPHost::MainDlgProc, 0);
  // The window takes over the menu; a menu no window took would only leak.
  if (menu && (!window || !SetMenu(window, menu)))
  {
    DestroyMenu(menu);
    menu = nullptr;
  }
  if (menu) WEMU_SetDefaultModalWindowMenu(menu);
  if (window) FitMainWindowOnScreen(window);
}

// Escape and Return pressed alone go to the focused view itself instead of cancelling or confirming the main
// window; text views keep the layer's own handling. Answers 1 when the key was taken.
INT_PTR PreRouteKey(const MSG* msg, const platform::KeyEvent* key)
{
  if (!msg || !msg->hwnd) return 0;
  if (!key || !key->down || WEMU_IsTextView(msg->hwnd)) return 0;
  int flags = 0;
  const int vk = WEMU_MacKeyToWindowsKey(key, &flags);
  if ((flags & ~FVIRTKEY) != 0) return 0;
  if (vk != VK_ESCAPE && vk != VK_RETURN) return 0;
  SendMessage(msg->hwnd, WM_KEYDOWN, msg->wParam, msg->lParam);
  return 1;
}

// The host may have gone (the window closed) before the first paint.
void OpenDevicesOfHost(void*)
{
  if (IPluginAPPHost* host = IPluginAPPHost::GetInstance()) host->OpenDevices();
}

void ShowAbout(HWND hwnd, iplugin::IPluginAPP* plug)
{
  KIT_String text;
  text.Set("Ardelon4");
  if (plug)
  {
    KIT_String version;
    plug->GetPluginVersionStr(version);
    text.Append(" ");
    text.Append(version.Get());
  }
  text.Append("\nPolyphonic synthesizer with six oscillators per voice");
  MessageBox(hwnd, text.Get(), "Ardelon4", MB_OK);
}

// Where the window goes with a client area of width x height in the main screen's work area (the whole screen where
// nothing tells one), with room for its menu bar: clear of the panels a window manager keeps, as the fit counts them.
iplugin::MainWindowPlace PlaceFor(HWND hwnd, int width, int height)
{
  RECT client{}, frame{};
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &frame);
  const std::vector<platform::Screen> screens = platform::Screens();
  const platform::Rect work = screens.empty() ? platform::Rect{0, 0, double(GetSystemMetrics(SM_CXSCREEN)),
                                                               double(GetSystemMetrics(SM_CYSCREEN))}
                                              : screens.front().visible;
  return iplugin::PlaceMainWindowIn(int(work.x), int(work.y), int(work.w), int(work.h), width, height,
                                    (frame.right - frame.left) - (client.right - client.left),
                                    (frame.bottom - frame.top) - (client.bottom - client.top),
                                    GetSystemMetrics(SM_CYMENU));
}

// The window sized around a client area of width x height, placed on the main screen (it has no menu bar yet).
void PlaceAroundEditor(HWND hwnd, int width, int height)
{
  const iplugin::MainWindowPlace place = PlaceFor(hwnd, width, height);
  SetWindowPos(hwnd, nullptr, place.x, place.y, place.width, place.height, 0);
}

// The editor's width when the window opened, at the editor's own scale (main thread); 0 without an editor.
int sOpenedEditorWidth = 0;

// The status line follows the editor's scale, however it changed.
void FollowEditorScale(iplugin::IPluginAPP* plug)
{
  if (plug && sOpenedEditorWidth > 0)
    iplugin::ScaleMainWindowStatus(double(plug->GetEditorWidth()) / sOpenedEditorWidth);
}

// The window manager's border the last fit counted: it is known only once the window shows, and the window is fitted
// again when it first is.
iplugin::WindowBorder sFittedBorder;

// A main window larger than the screen's work area (a small screen, a large desktop scale) has its editor drawn
// smaller until the window, menu bar, frame and the window manager's border included, fits, as far as the editor can
// shrink. True when the editor changed its size.
bool FitEditorToScreen(HWND hwnd, iplugin::IPluginAPP* plug)
{
  // Counted even where nothing is fitted, so that the window is not fitted again until the border changes.
  sFittedBorder = iplugin::BorderOfWindow(hwnd);
  RECT client{}, frame{};
  const std::vector<platform::Screen> screens = platform::Screens();
  if (!plug || screens.empty() || !GetClientRect(hwnd, &client) || !GetWindowRect(hwnd, &frame)) return false;
  const int extraW = int(frame.right - frame.left) - int(client.right - client.left);
  const int extraH = int(frame.bottom - frame.top) - int(client.bottom - client.top);
  const platform::Rect& work = screens.front().visible;
  const iplugin::ClientRoom room =
      iplugin::RoomInWorkArea(int(work.w), int(work.h), extraW, extraH, GetSystemMetrics(SM_CYMENU), sFittedBorder);
  if (!plug->FitEditorWithin(room.width, room.height)) return false;
  FollowEditorScale(plug);
  return true;
}

// A window too tall for the screen moves down so that its menu bar stays on it. Where the window fits it stays where
// it was placed.
void PlaceMainWindowOnScreen(HWND hwnd)
{
  RECT client{}, frame{};
  if (!GetClientRect(hwnd, &client) || !GetWindowRect(hwnd, &frame)) return;
  const iplugin::MainWindowPlace place = PlaceFor(hwnd, client.right - client.left, client.bottom - client.top);
  if (place.x != frame.left || place.y != frame.top)
    SetWindowPos(hwnd, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Once the menu bar is there: a window still too large for the screen is fitted, and placed again.
void FitMainWindowOnScreen(HWND hwnd)
{
  IPluginAPPHost* host = IPluginAPPHost::GetInstance();
  FitEditorToScreen(hwnd, host ? host->GetPlug() : nullptr);
  PlaceMainWindowOnScreen(hwnd);
}
} // namespace

namespace iplugin
{

IPluginAPPHost* IPluginAPPHost::Create()
{
  return Install(std::make_unique<IPluginAPPHost>(&MakePlug, sMakeServices()));
}

LRESULT IPluginAPPHost::MainDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  IPluginAPPHost* host = sInstance.get();
  IPluginAPP* plug = host ? host->GetPlug() : nullptr;
  switch (msg)
  {
  case WM_INITDIALOG:
    gHWND = hwnd;
    if (host) host->OpenWindow(hwnd);
    // Fitted before the window is first placed: a window that changes its size again before it shows is reported
    // at its first size.
    sOpenedEditorWidth = plug ? plug->GetEditorWidth() : 0;
    ScaleMainWindowStatus(1.0);
    FitEditorToScreen(hwnd, plug);
    PlaceAroundEditor(hwnd, plug ? plug->GetEditorWidth() : 0, plug ? plug->GetEditorHeight() : 0);
    ShowWindow(hwnd, SW_SHOW);
    return 1;
  case WM_SIZE:
    if (wParam != SIZE_RESTORED && wParam != SIZE_MAXIMIZED) return 0;
    if (plug && plug->GetHostResize())
    {
      RECT client{};
      GetClientRect(hwnd, &client);
      plug->OnParentWindowResize(client.right - client.left, client.bottom - client.top);
    }
    FollowEditorScale(plug);
    PlaceMainWindowStatus(hwnd);
    return 1;
  case WM_MOVE:
    // The window manager has framed the window, or changed its border: a window fitted without it would reach past
    // the screen by its title bar. One that fits stays where the window manager put it.
    if (BorderOfWindow(hwnd) != sFittedBorder && FitEditorToScreen(hwnd, plug)) PlaceMainWindowOnScreen(hwnd);
    return 0;
  case WM_GETMINMAXINFO:
  {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (!host) return 1;
    if (!plug || !info) return 0;
    // The editor's limits: any size outside them is brought back onto the nearest one.
    int minW = 0, minH = 0, maxW = INT_MAX, maxH = INT_MAX;
    plug->ConstrainEditorResize(minW, minH);
    plug->ConstrainEditorResize(maxW, maxH);
    info->ptMinTrackSize = POINT{minW, minH};
    info->ptMaxTrackSize = POINT{maxW, maxH};
    return 0;
  }
  case WM_CLOSE:
    DestroyWindow(hwnd);
    return 0;
  case WM_DESTROY:
    if (host) host->CloseWindow();
    gHWND = nullptr;
    // The devices' sound server may take a while to let them go, or stall: the window leaves the screen first, so
    // the quit is seen to be taken at once.
    ShowWindow(hwnd, SW_HIDE);
    if (WemuWindow* window = WemuWindowFromHandle(hwnd)) window->Platform().Flush();
    if (host && !host->CloseDevicesWithin(kQuitPatience)) EndWithDevicesLeft();
    DestroyInstance();
    WEMU_PostQuitMessage(hwnd);
    return 0;
  case WM_COMMAND:
    switch (int(wParam & 0xFFFF))
    {
    case ID_ABOUT:
      if (!plug || !plug->OnHostRequestingAboutBox()) ShowAbout(hwnd, plug);
      break;
    case ID_PREFERENCES:
      if (host && host->OpeningDevices())
        host->OpenPreferencesWhenOpened();
      else if (host)
      {
        const int result = WEMU_DialogBox(WEMU_curmodule_dialogresource_head, MAKEINTRESOURCE(IDD_DIALOG_PREF), hwnd,
                                          &IPluginAPPHost::PreferencesDlgProc, 0);
        if (result == IDOK) host->KeepChosenSettings();
      }
      break;
    case ID_RESTORE_FACTORY:
      if (!plug || !plug->OnHostRequestingFactoryRestore())
        MessageBox(hwnd, "This installation holds no factory presets.", "Ardelon4", MB_OK);
      break;
    case ID_QUIT:
      DestroyWindow(hwnd);
      break;
    case ID_SHOWMANUAL:
      if (!plug || !plug->OnHostRequestingProductHelp()) MessageBox(hwnd, "See the manual", "Ardelon4", MB_OK);
      break;
    default:
      break;
    }
    return 0;
  default:
    return 0;
  }
}

} // namespace iplugin

INT_PTR WEMUAppMain(int msg, INT_PTR parm1, INT_PTR parm2)
{
  switch (msg)
  {
  case APPMSG_ONLOAD:
  {
    // This program owns the main loop: the plug-in's timers run on it.
    iplugin::UseMainLoopTimers();
    IPluginAPPHost::Create()->Init();
    return 0;
  }
  case APPMSG_LOADED:
    CreateMainWindow();
    // The devices open once the window and the editor's first frame are on the screen.
    WEMU_AfterFirstPaint(gHWND, &OpenDevicesOfHost, nullptr);
    return 0;
  case APPMSG_DESTROY:
    if (gHWND) DestroyWindow(gHWND);
    return 0;
  case APPMSG_COMMAND:
    if (gHWND && (parm1 & 0xFFFF) != 0) SendMessage(gHWND, WM_COMMAND, WPARAM(parm1 & 0xFFFF), 0);
    return 0;
  case APPMSG_PREEVENT:
    return PreRouteKey(reinterpret_cast<const MSG*>(parm1), reinterpret_cast<const platform::KeyEvent*>(parm2));
  default:
    return 0;
  }
}
