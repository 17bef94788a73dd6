// The host's dialog resources (the main window and the preferences dialog) and its menu resource, registered
// before the application starts.
#include "IPlugin/APP/IPluginAPPResources.h"

#include "IPlugin/APP/AppMainMenu.h"
#include "IPlugin/APP/AppPrefsResource.h"

WEMU_DialogResourceIndex* WEMU_curmodule_dialogresource_head = nullptr;

namespace
{
// Its size is replaced by the editor's when the window initialises; no controls of its own.
void WEMU__dlg_cf__IDD_DIALOG_MAIN(HWND, int) {}

WEMU_DialogResourceIndex sMainDialog{MAKEINTRESOURCE(IDD_DIALOG_MAIN),
                                     "Ardelon4",
                                     WEMU_DLGFLAG_OPAQUE | WEMU_DLGFLAG_NOAUTOSIZE | WEMU_DLGFLAG_FLIPPED,
                                     WEMU__dlg_cf__IDD_DIALOG_MAIN,
                                     300,
                                     300,
                                     nullptr};

struct Register
{
  // The dialog list ends up 40001, 40002, then whatever was registered before; the menu list 40004 first.
  Register()
  {
    WEMU_DialogResourceIndex* prefs = iplugin::PreferencesDialogResource();
    prefs->_next = WEMU_curmodule_dialogresource_head;
    sMainDialog._next = prefs;
    WEMU_curmodule_dialogresource_head = &sMainDialog;
    WEMU_MenuResourceIndex* menu = iplugin::MainMenuResource();
    menu->_next = WEMU_curmodule_menuresource_head;
    WEMU_curmodule_menuresource_head = menu;
  }
} sRegister;
} // namespace
