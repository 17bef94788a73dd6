// The meeting points with the posted-message queue, timers, menus and painting, which join the layer later.
//
// Windows made so far own no timers, posted messages or menu objects, so each of these has nothing to act on yet;
// the teardown and the window code already call them at the places where their work belongs.
#include "KIT/wemu/wemu-objects.h"

void WEMU_DoDialogColorUpdates(HWND, DLGPROC, bool) {}
void WemuInvalidateView(HWND) {}
