// The host singleton's life: start-up of the plug-in and devices, the editor, the main window's frame, and the
// host that is still alive when the process exits.
#include "IPlugin/APP/IPluginAPPHost.h"

#include "IPlugin/APP/AppWindowPlacement.h"
#include "IPlugin/IPluginAPP.h"
#include "platform/platform_Screen.h"
#include "wemu/wemu-objects.h"

#include <cmath>
#include <cstdlib>

HWND gHWND = nullptr;

namespace iplugin
{

namespace
{
AppHostServices DefaultServices()
{
  return LibraryHostServices();
}

AppWindowRect FromRECT(const RECT& r)
{
  return AppWindowRect{r.left, r.top, r.right, r.bottom};
}
} // namespace

std::unique_ptr<IPluginAPPHost> IPluginAPPHost::sInstance;
AppHostServices (*IPluginAPPHost::sMakeServices)() = &DefaultServices;

namespace
{
// Registered after sInstance exists, so it runs before sInstance itself is torn down at exit.
const int sExitHook = std::atexit(&IPluginAPPHost::DestroyAtExit);
} // namespace

IPluginAPPHost* IPluginAPPHost::Install(std::unique_ptr<IPluginAPPHost> host)
{
  // The new host is installed before the old one goes, so sInstance never names a host being destroyed.
  std::unique_ptr<IPluginAPPHost> old = std::move(sInstance);
  sInstance = std::move(host);
  old.reset();
  return sInstance.get();
}

void IPluginAPPHost::DestroyInstance()
{
  // Emptied before the host goes, so nothing reaches a half-destroyed host through sInstance.
  std::unique_ptr<IPluginAPPHost> host = std::move(sInstance);
  host.reset();
}

void IPluginAPPHost::DestroyAtExit()
{
  (void)sExitHook;
  // No WM_DESTROY came: the editor still holds a view and refers to the plug-in, so it closes first.
  if (sInstance) sInstance->CloseWindow();
  DestroyInstance();
}

bool IPluginAPPHost::Init()
{
  if (mOwnedPlug) mOwnedPlug->SetHost("standalone", mOwnedPlug->GetPluginVersion(false));
  if (!InitState()) return false;
  if (mOwnedPlug)
  {
    // Before any stream opens: the plug-in's state follows its parameters from the first block on.
    mOwnedPlug->OnParamReset(kParamSourceReset);
    mOwnedPlug->OnActivate(true);
  }
  return true;
}

bool IPluginAPPHost::OpenWindow(HWND parent)
{
  // The editor knows platform views, not the window layer: it goes into the platform view behind parent (none when
  // parent is no view, which leaves the editor unplaced).
  WemuView* view = WemuViewFromHandle(parent);
  return mOwnedPlug && mOwnedPlug->OpenWindow(view ? &view->Platform() : nullptr) != nullptr;
}

void IPluginAPPHost::CloseWindow()
{
  if (mOwnedPlug) mOwnedPlug->CloseWindow();
}

bool IPluginAPPHost::GetMainWindowRects(AppWindowRect& window, AppWindowRect& client)
{
  RECT w, c;
  if (!gHWND || !GetWindowRect(gHWND, &w) || !GetClientRect(gHWND, &c)) return false;
  window = FromRECT(w);
  client = FromRECT(c);
  return true;
}

void IPluginAPPHost::SetMainWindowPos(int x, int y, int width, int height)
{
  if (gHWND) SetWindowPos(gHWND, nullptr, x, y, width, height, 0);
}

bool IPluginAPPHost::GetRoomForEditor(int& width, int& height)
{
  RECT frame{}, client{};
  if (!gHWND || platform::Screens().empty() || !GetWindowRect(gHWND, &frame) || !GetClientRect(gHWND, &client))
    return false;
  // The work area of the screen the window lies on most.
  RECT work{};
  WEMU_GetViewPort(&work, &frame, true);
  const ClientRoom room = RoomToGrow(work.left, work.top, work.right - work.left, work.bottom - work.top, frame.left,
                                     frame.bottom, (frame.right - frame.left) - (client.right - client.left),
                                     (frame.bottom - frame.top) - (client.bottom - client.top),
                                     GetSystemMetrics(SM_CYMENU), BorderOfWindow(gHWND));
  width = room.width;
  height = room.height;
  return true;
}

WindowBorder BorderOfWindow(HWND hwnd)
{
  WemuWindow* window = WemuWindowFromHandle(hwnd);
  if (!window) return {};
  // Rounded up: a part of a point of border still covers the screen's last row.
  const platform::Window::Border b = window->Platform().FrameBorder();
  return WindowBorder{int(std::ceil(b.left)), int(std::ceil(b.right)), int(std::ceil(b.top)), int(std::ceil(b.bottom))};
}

void IPluginAPPHost::SetEditorSheetShown(bool shown)
{
  CoverMainWindowStatus(shown);
}

} // namespace iplugin
