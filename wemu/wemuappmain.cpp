// The application object and its delegate: start-up and quit messages to the host, and key pre-routing.
#include "wemu/wemuappmain.h"
#include "wemu/wemu-controls.h"
#include "wemu/wemu-kb.h"
#include "wemu/wemu-menumodel.h"
#include "wemu/wemu-objects.h"
#include "wemu/wemuapp-events.h"

#include "platform/platform_App.h"

void WEMUAppController::onSysMenuCommand(int32_t tag, void* item)
{
  if (tag != 0) WEMUAppMain(APPMSG_COMMAND, INT_PTR(tag), INT_PTR(reinterpret_cast<intptr_t>(item)));
}

bool WEMUApplication::sendEvent(const platform::KeyEvent& key)
{
  // Of two events for the same key in quick succession only the later one counts.
  if (key.nextIsSameKeyDown) return true;
  WemuWindow* modal = WemuModalWindow();
  WemuWindow* keyWindow = WemuWindowForPlatform(key.window);
  WemuView* target = keyWindow ? keyWindow->FirstResponder() : nullptr;
  // A window whose focus no widget holds has its content view as the first responder, as GetFocus answers; keys
  // for a foreign widget (an embedded editor) are left to the window system.
  if (!target && keyWindow && !keyWindow->HasForeignFocus()) target = keyWindow->ContentView();
  int flags = 0;
  const int vk = WEMU_MacKeyToWindowsKey(&key, &flags);
  if (!modal && (!keyWindow || target))
  {
    MSG msg{};
    msg.hwnd = target ? target->Handle() : nullptr;
    msg.message = key.down ? WM_KEYDOWN : WM_KEYUP;
    msg.wParam = WPARAM(int64_t(vk));
    msg.lParam = LPARAM(flags);
    WemuRef hold(target);
    if (WEMUAppMain(APPMSG_PREEVENT, INT_PTR(reinterpret_cast<intptr_t>(&msg)),
                    INT_PTR(reinterpret_cast<intptr_t>(&key))) > 0)
      return true;
  }
  if (!key.down || !target || !keyWindow) return false;
  Wemu_vArdelon4_hwnd* content = keyWindow->ContentWindowView();
  if (!content) return false;
  WemuRef hold(content);
  const bool onlyControl = (flags & ~FVIRTKEY) == FCONTROL;
  if (onlyControl && WemuEditCommandKey(target, content, vk)) return true;
  if (vk == VK_ESCAPE && (flags & ~(FVIRTKEY | FSHIFT)) == 0)
  {
    // Leaving a text view with Shift+Escape, or a multi-line one with Escape, keeps the dialog open.
    if (target->IsTextView() && ((flags & FSHIFT) || target->IsMultiLineEdit()))
      SetFocus(content->Handle());
    else
      content->OnWemuMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  }
  if (onlyControl && vk == 'W')
  {
    content->OnWemuMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  }
  if (vk == VK_RETURN && (flags & 0xFE) == 0 && !target->IsMultiLineEdit())
  {
    // Return sends the enabled default button's command; without one it moves the focus to the dialog.
    if (const int id = WEMU_GetDefaultButtonID(content->Handle(), true))
      content->OnWemuMessage(WM_COMMAND, WPARAM(id), 0);
    else
      SetFocus(content->Handle());
    return true;
  }
  return false;
}

void WEMUAppController::awakeFromNib()
{
  platform::SetKeyEventFilter(&WEMUApplication::sendEvent);
  platform::SetActivityHandler(
      [](bool active)
      {
        if (active)
          applicationDidBecomeActive();
        else
          applicationDidResignActive();
      });
  WEMU_Internal_PostMessage_Init();
  // There is no global menu bar here: the application menu is built in code and becomes the first main menu,
  // which the host copies into its main window's menu.
  g_wemu_sysmenu_command = &WEMUAppController::onSysMenuCommand;
  HMENU appMenu = WEMU_CreateApplicationMenu(platform::ApplicationName().c_str());
  WEMU_SetCurrentMenu(appMenu);
  WemuReleaseMenu(appMenu);
  WEMUAppMain(APPMSG_ONLOAD, 0, 0);
}

void WEMUAppController::applicationDidFinishLaunching()
{
  WEMUAppMain(APPMSG_LOADED, 0, 0);
}

void WEMUAppController::terminate()
{
  if (WEMUAppMain(APPMSG_SHOULDQUIT, 0, 0) > 0) return; // the host answers later
  WEMUAppMain(APPMSG_DESTROY, 0, 0);
  platform::QuitApplication();
}

int WEMU_ApplicationMain(int argc, char** argv)
{
  if (!platform::StartApplication(&argc, &argv)) return 1;
  WEMUAppController::awakeFromNib();
  platform::RunOnMainThread(
      [documents = platform::LaunchDocuments(argc, argv)]
      {
        WEMUAppController::applicationDidFinishLaunching();
        WemuOpenLaunchDocuments(documents);
      });
  platform::RunApplication();
  WEMU_SetDefaultModalWindowMenu(nullptr); // lets go of the last window's menu
  platform::SetKeyEventFilter(nullptr);
  platform::SetActivityHandler(nullptr);
  return 0;
}

void WEMU_PostQuitMessage(void*)
{
  g_wemu_terminating = 1;
  // Quitting waits for the handler that asked for it to return, as a request from a menu would.
  platform::RunOnMainThread(&WEMUAppController::terminate);
}
