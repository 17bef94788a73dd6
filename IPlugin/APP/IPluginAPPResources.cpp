// The main window's dialog resource, registered before the application starts.
#include "IPlugin/APP/IPluginAPPResources.h"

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
  Register()
  {
    sMainDialog._next = WEMU_curmodule_dialogresource_head;
    WEMU_curmodule_dialogresource_head = &sMainDialog;
  }
} sRegister;
} // namespace
