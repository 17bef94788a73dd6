// The Win32-style window layer: handles, messages, dialogs from resources and the window API.
//
// The standalone host is written against a Win32-style interface. This layer gives it that interface over the
// platform windows of platform/: every handle (HWND) names a window view (a view with a window procedure) or a
// top-level window whose content view is such a view; callers keep the view. Messages are delivered
// synchronously through SendMessage; a window procedure that answers 0 falls back on the default procedure.
//
// Coordinates: screen coordinates grow upward from the lower-left corner of the primary screen, in points; a
// top-level window's RECT is (x, y, x + w, y + h), so its "top" is its lower edge; client coordinates of
// dialog views run top-down. Float-to-integer conversions round as floor(v + 0.5).
//
// Handles are reference-counted: a window destroyed while a message to it is still being dispatched is freed only
// when that dispatch returns, and a destroyed window answers every message with 0 until it is freed. Functions
// never throw; they report failure as 0, null or -1. Everything here runs on the main thread.
#pragma once

#include <cstdint>

typedef int BOOL;
typedef unsigned int UINT;
typedef uint64_t WPARAM;
typedef int64_t LPARAM;
typedef int64_t LRESULT;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef int32_t LONG;

struct HWND__;
typedef HWND__* HWND;
struct HMENU__;
typedef HMENU__* HMENU;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

struct RECT
{
  int32_t left, top, right, bottom;
};
struct POINT
{
  int32_t x, y;
};
struct MINMAXINFO
{
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};
struct WINDOWPOS;
struct NCCALCSIZE_PARAMS
{
  RECT rgrc[3];
  WINDOWPOS* lppos;
};
struct MSG
{
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t time;
  POINT pt;
};

// A dialog resource record of the host: a linked list registered at start-up.
struct WEMU_DialogResourceIndex
{
  const char* resid; // the integer id, carried in a pointer (MAKEINTRESOURCE)
  const char* title; // NUL-terminated or null
  int flags;         // WEMU_DLGFLAG_*
  void (*createFunc)(HWND view, int flags);
  int width, height; // points
  WEMU_DialogResourceIndex* _next;
};

enum
{
  WEMU_DLGFLAG_CHILD = 1,
  WEMU_DLGFLAG_RESIZABLE = 2,
  WEMU_DLGFLAG_FLIPPED = 4,
  WEMU_DLGFLAG_NOAUTOSIZE = 8,
  WEMU_DLGFLAG_OPAQUE = 0x10,
  WEMU_DLGFLAG_DROPFILES = 0x20,
};

#define MAKEINTRESOURCE(i) ((const char*)(uintptr_t)(uint16_t)(i))
#define MAKELPARAM(x, y) ((LPARAM)(int32_t)(((uint32_t)(uint16_t)(x)) | (((uint32_t)(uint16_t)(y)) << 16)))
#define MAKEWPARAM(lo, hi) ((WPARAM)(((uint32_t)(uint16_t)(lo)) | (((uint32_t)(uint16_t)(hi)) << 16)))
#define GET_X_LPARAM(lp) ((int)(int16_t)((lp)&0xFFFF))
#define GET_Y_LPARAM(lp) ((int)(((int32_t)(lp)) >> 16))

// Messages (Win32 numbers).
enum : UINT
{
  WM_CREATE = 0x1,
  WM_DESTROY = 0x2,
  WM_MOVE = 0x3,
  WM_SIZE = 0x5,
  WM_ACTIVATE = 0x6,
  WM_SETFOCUS = 0x7,
  WM_KILLFOCUS = 0x8,
  WM_SETTEXT = 0xC,
  WM_PAINT = 0xF,
  WM_CLOSE = 0x10,
  WM_ERASEBKGND = 0x14,
  WM_SHOWWINDOW = 0x18,
  WM_ACTIVATEAPP = 0x1C,
  WM_SETCURSOR = 0x20,
  WM_MOUSEACTIVATE = 0x21,
  WM_GETMINMAXINFO = 0x24,
  WM_SETFONT = 0x30,
  WM_GETOBJECT = 0x3D,
  WM_CONTEXTMENU = 0x7B,
  WM_DISPLAYCHANGE = 0x7E,
  WM_NCDESTROY = 0x82,
  WM_NCCALCSIZE = 0x83,
  WM_NCHITTEST = 0x84,
  WM_NCMOUSEMOVE = 0xA0, // the non-client mouse messages are the client ones less kNonClientMouseOffset
  WM_NCLBUTTONDOWN = 0xA1,
  WM_NCRBUTTONUP = 0xA5,
  WM_KEYDOWN = 0x100,
  WM_KEYUP = 0x101,
  WM_INITDIALOG = 0x110,
  WM_COMMAND = 0x111,
  WM_TIMER = 0x113,
  WM_GESTURE = 0x119,
  WM_CTLCOLORSTATIC = 0x138,
  WM_MOUSEMOVE = 0x200,
  WM_LBUTTONDOWN = 0x201,
  WM_LBUTTONUP = 0x202,
  WM_LBUTTONDBLCLK = 0x203,
  WM_RBUTTONDOWN = 0x204,
  WM_RBUTTONUP = 0x205,
  WM_RBUTTONDBLCLK = 0x206,
  WM_MBUTTONDOWN = 0x207,
  WM_MBUTTONUP = 0x208,
  WM_MBUTTONDBLCLK = 0x209,
  WM_MOUSEWHEEL = 0x20A,
  WM_MOUSEHWHEEL = 0x20E,
  WM_CAPTURECHANGED = 0x215,
  WM_DROPFILES = 0x233,
  kNonClientMouseOffset = 0x160,
};

enum
{
  IDOK = 1,
  IDCANCEL = 2,
  WA_INACTIVE = 0,
  WA_ACTIVE = 1,
  SIZE_RESTORED = 0,
  SIZE_MAXIMIZED = 2,
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTTRANSPARENT = -1,
};

// Values of this layer that differ from Win32.
enum
{
  SW_HIDE = 0,
  SW_SHOWNA = 1,
  SW_SHOW = 2,
  SW_SHOWMINIMIZED = 3,
  SW_SHOWMAXIMIZED = 4,
  SW_RESTORE = 5,
  SWP_NOMOVE = 1,
  SWP_NOSIZE = 2,
  SWP_NOZORDER = 4,
  GW_HWNDFIRST = 0,
  GW_HWNDLAST = 1,
  GW_HWNDNEXT = 2,
  GW_HWNDPREV = 3,
  GW_OWNER = 4,
  GW_CHILD = 5,
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYMENU = 15,
  SM_CYVSCROLL = 20,
  SM_CXHSCROLL = 21,
};

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

enum
{
  GWL_HWNDPARENT = -25,
  GWL_USERDATA = -21,
  GWL_EXSTYLE = -20,
  GWL_STYLE = -16,
  GWL_ID = -12,
  DWL_DLGPROC = -8,
  GWL_WNDPROC = -4,
};

enum : uint32_t
{
  WS_VISIBLE = 0x2000000,
  WS_CHILD = 0x40000000,
  WS_CAPTION = 0xC00000,
  WS_THICKFRAME = 0x40000,
  WS_GROUP = 0x20000,
};

// Key flags of the key messages and the pre-routed key record.
enum
{
  FVIRTKEY = 1,
  FSHIFT = 4,
  FCONTROL = 8,
  FALT = 0x10,
  FLWIN = 0x20,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
};

// Dispatch.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void WEMU_BroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WemuDialogDefaultWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Dialogs.
HWND WEMU_CreateDialog(WEMU_DialogResourceIndex* list, const char* resid, HWND parent, DLGPROC proc, LPARAM param);
int WEMU_DialogBox(WEMU_DialogResourceIndex* list, const char* resid, HWND parent, DLGPROC proc, LPARAM param);
void EndDialog(HWND dialog, int result);
HWND WEMU_CreateModelessFrameForWindow(HWND view, HWND owner, unsigned styleMask);
HMENU WEMU_GetDefaultWindowMenu();
void WEMU_SetDefaultWindowMenu(HMENU menu);
HMENU WEMU_GetDefaultModalWindowMenu();
void WEMU_SetDefaultModalWindowMenu(HMENU menu);
void WEMU_SetWindowFlip(HWND hwnd, bool flip);
// Calls proc(user) once from the main loop after the window hwnd (or the window it lies in) first reached the
// screen painted; without such a window, from the main loop at once.
void WEMU_AfterFirstPaint(HWND hwnd, void (*proc)(void* user), void* user);

// Hierarchy, visibility and geometry.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, int cmd);
BOOL IsChild(HWND parent, HWND child);
BOOL IsWindow(HWND hwnd);
BOOL EnumWindows(BOOL (*proc)(HWND, LPARAM), LPARAM lParam);
BOOL EnumChildWindows(HWND hwnd, BOOL (*proc)(HWND, LPARAM), LPARAM lParam);
HWND GetDlgItem(HWND hwnd, int id);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL DestroyWindow(HWND hwnd);
BOOL EnableWindow(HWND hwnd, int enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowContentViewRect(HWND hwnd, RECT* rect);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, int flags);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);
void WEMU_GetViewPort(RECT* out, const RECT* source, bool workArea);
HWND WEMU_NavigateUpScrollClipViews(HWND hwnd);
int GetSystemMetrics(int index);

// Properties, focus, capture and hit testing.
BOOL SetProp(HWND hwnd, const char* key, void* value);
void* GetProp(HWND hwnd, const char* key);
void* RemoveProp(HWND hwnd, const char* key);
int EnumPropsEx(HWND hwnd, BOOL (*proc)(HWND, const char*, void*, LPARAM), LPARAM lParam);
HWND GetFocus();
HWND SetFocus(HWND hwnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
HWND GetCapture();
BOOL ReleaseCapture();
HWND WindowFromPoint(POINT screenPoint);
HWND FindWindowEx(HWND parent, HWND childAfter, const char* className, const char* windowName);
// Hands a native mouse event (a GdkEvent*) to the outermost window view under it that claims the point with a
// WM_NCHITTEST answer other than HTNOWHERE and HTCLIENT. Returns 1 when delivered; 0 while the mouse is captured.
int WEMU_HandleMouseEvent(const void* event);
// Shows a grey dragging rectangle (rect in hwnd's client coordinates; screen coordinates without hwnd), moves the
// one kept in *handle, or removes it when rect is null.
void WEMU_DrawFocusRect(HWND hwnd, const RECT* rect, void** handle);

// Window longs and text.
LONG_PTR GetWindowLong(HWND hwnd, int index);
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);
BOOL GetDlgItemText(HWND hwnd, int id, char* buf, int bufsize);
BOOL SetDlgItemText(HWND hwnd, int id, const char* text);
int GetWindowTextLength(HWND hwnd);
BOOL SetDlgItemInt(HWND hwnd, int id, int value, BOOL isSigned);
int GetDlgItemInt(HWND hwnd, int id, BOOL* translated, BOOL isSigned);
void WEMU_SetClassName(HWND hwnd, const char* name);
// True when the handle is a text view (or a text field's editor): it takes its own editing keys.
BOOL WEMU_IsTextView(HWND hwnd);
int GetClassName(HWND hwnd, char* buf, int bufsize);

#include "wemu/wemu-timer.h"
#include "wemu/wemu-menu.h"
