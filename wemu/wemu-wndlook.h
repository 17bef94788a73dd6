// Window appearance and the application's presentation: levels and raise amounts, opacity and transparency,
// shadow, represented file, density, application-modal loops run step by step, closing a window without
// messages, hiding the application, and the back-buffer flush.
//
// A view stands for its window wherever a window is meant. Main thread only.
#pragma once

#include "wemu/wemu.h"

void WEMU_FlushWindow(HWND hwnd);
int WEMU_SetWindowLevel(HWND hwnd, int level); // the old level; 0 for a handle that names no window
int WEMU_GetWindowWantRaiseAmt(HWND hwnd);
void WEMU_SetWindowWantRaiseAmt(HWND hwnd, int amount);
void SetOpaque(HWND hwnd, bool opaque);
void SetTransparent(HWND hwnd);
void WEMU_SetWindowShadow(HWND hwnd, bool shadow);
// The window's represented file (none for null or "") and its edited mark; nothing while its content view has
// the property "WEMU_DisableWindowRepre".
void WEMU_SetWindowRepre(HWND hwnd, const char* filename, bool edited);
void WEMU_SetNoMultiMonitorAutoSize(HWND hwnd, bool noAutoSize);
void SetAllowNoMiddleManRendering(HWND hwnd, bool allow);
int WEMU_IsRetinaHWND(HWND hwnd); // 1 when a point is two or more pixels wide in the window

// An application-modal loop for the window of hwnd, run one step per WEMU_ModalWindowRun call; EndDialog or
// WEMU_ModalWindowEnd stops it. Run answers false once it has stopped and then gives its response.
void* WEMU_ModalWindowStart(HWND hwnd);
bool WEMU_ModalWindowRun(void* modal, int* result);
void WEMU_ModalWindowEnd(void* modal);
// The response of a modal loop stopped by anything but EndDialog on a dialog panel.
constexpr int kModalResponseStopped = -1000;

void WEMU_CloseWindow(HWND hwnd); // off the screen and out of the window list; no WM_CLOSE, no WM_DESTROY
void WEMU_HideApp();              // every window of the application is minimised
// Linux shows no dock and no global menu bar: the options are kept (5 for mode 1, 6 for mode 2 and above, the
// first call's for mode 0 and below) and 1 is answered.
int WEMU_SetAppAutoHideMenuAndDock(int mode);
int WemuAppPresentationOptions(); // the options last set
