// The layer's small system services: time, rectangles, movable memory, strings, temporary folders, GUIDs, file
// times, loadable modules, the layer's extended settings, the system version and the monitors.
//
// Module loading keeps its own mutex; everything else is either stateless or used from the main thread only.
#pragma once

#include "wemu/wemu.h"

#include <cstddef>

typedef void* HANDLE;
typedef void* HGLOBAL;
struct WEMU_HINSTANCE;
typedef WEMU_HINSTANCE* HINSTANCE;
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;
struct HDC__;
typedef HDC__* HDC;

struct FILETIME
{
  uint64_t time; // 100 ns units since 1601-01-01
};

struct MONITORINFO
{
  uint32_t cbSize;
  RECT rcMonitor;
  RECT rcWork;
  uint32_t dwFlags;
  // With cbSize above 40, a name buffer of cbSize - 40 bytes follows.
};

// Time.
void Sleep(int ms);      // Sleep(0) sleeps 0.1 ms
uint32_t GetTickCount(); // milliseconds of a monotonic clock; wraps at 2^32
BOOL GetFileTime(int fd, FILETIME* created, FILETIME* accessed, FILETIME* written);

// Arithmetic and rectangles.
int MulDiv(int a, int b, int c); // b * a / c truncated toward zero; 0 when c is 0
int _controlfp(int value, int mask);
BOOL WEMU_PtInRect(const RECT* rect, POINT pt); // top and bottom may come in either order
BOOL WinOffsetRect(RECT* rect, int dx, int dy);
BOOL WinSetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL WinIntersectRect(RECT* dst, const RECT* a, const RECT* b);
void WinUnionRect(RECT* dst, const RECT* a, const RECT* b);

// Movable memory: the handle is the address of the data.
HGLOBAL GlobalAlloc(int flags, int size);
void* GlobalLock(HGLOBAL handle);
void GlobalUnlock(HGLOBAL handle);
int GlobalSize(HGLOBAL handle);
void GlobalFree(HGLOBAL handle);

// Strings and names.
char* lstrcpyn(char* dst, const char* src, int n);
void GetTempPath(int size, char* buf); // TMPDIR or "/tmp/", always ending in '/'
bool WEMU_GenerateGUID(void* out16);   // a random UUID's 16 bytes

// Loadable modules. A module may export WEMU_dllMain and DllMain (module, reason 1 attach / 0 detach, null).
HINSTANCE LoadLibrary(const char* path);
HINSTANCE LoadLibraryGlobals(const char* path, bool global);
void* GetProcAddress(HINSTANCE module, const char* name);
BOOL FreeLibrary(HINSTANCE module);
void* WEMU_GetBundle(HINSTANCE module); // always null: this platform has no bundles
int GetModuleFileName(HINSTANCE module, char* buf, int size);

// Settings of the layer ("APPNAME", "INIFILE", "FONTPANGRAM" and the drag-and-drop hooks).
void* WEMU_ExtendedAPI(const char* key, void* value);
extern const char* g_wemu_appname;
extern char* g_wemu_defini;
extern const char* g_wemu_fontpangram;

// The system version in this platform's numbering: the kernel's major and minor version as 0xMMm0 (6.1 gives
// 0x0610; minors above 15 count as 15). Worked out once.
int WEMU_GetOSXVersion();
void WEMU_DisableAppNap(int delta);

// Monitors: a monitor handle stands for one screen (the primary first).
typedef BOOL (*MONITORENUMPROC)(HMONITOR, HDC, RECT*, LPARAM);
BOOL EnumDisplayMonitors(HDC hdc, const RECT* clip, MONITORENUMPROC proc, LPARAM lParam);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);

// Drag-and-drop hooks set through WEMU_ExtendedAPI; null unless set.
extern void (*WEMU_DDrop_onDragEnter)(HGLOBAL drop, POINT screenPoint);
extern void (*WEMU_DDrop_onDragOver)(POINT screenPoint);
extern void (*WEMU_DDrop_onDragLeave)();
extern const char* (*WEMU_DDrop_getDroppedFileTargetPath)(const char* firstPromisedName);
