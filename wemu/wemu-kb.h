// Keyboard translation into virtual keys with accelerator-style flags, the live key and button state, the
// right-click emulation switch, and the mouse cursor: shapes, cursor files, showing and hiding, position.
//
// Modifiers: Ctrl gives FCONTROL (it plays the part of the command key: Ctrl+Q, Ctrl+W...), Shift FSHIFT, Alt
// FALT; the Super key gives FLWIN only while right-click emulation is off (with it on, Super with the mouse button
// acts as the right button and adds no key flag). Navigation keys and the keypad Enter key add kKeyExtended.
// Main thread only.
#pragma once

#include "wemu/wemu.h"

namespace platform
{
struct KeyEvent;
}

enum
{
  kKeyExtended = 0x1000000,
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_MBUTTON = 0x04,
  VK_BACK = 0x08,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_LWIN = 0x5B,
  VK_NUMPAD0 = 0x60,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,
  VK_NUMLOCK = 0x90,
};

// The virtual key (flags include FVIRTKEY) or the character (flags without FVIRTKEY and FSHIFT) of a key event;
// the event being handled when event is null; 0 when there is none. flags may be null.
int WEMU_MacKeyToWindowsKey(const platform::KeyEvent* event, int* flags);
// mode 1 also asks the keyboard layout for keys that type nothing (a dead key gives its accent).
int WEMU_MacKeyToWindowsKeyEx(const platform::KeyEvent* event, int* flags, int mode);
// Shift+digit (flags exactly FVIRTKEY | FSHIFT) as the US layout's character with newflags 0; otherwise 0.
int WEMU_KeyToASCII(int key, int flags, int* newflags);

// 0x8000 while the button or modifier key is down, else 0.
uint16_t GetAsyncKeyState(int vk);

void WEMU_EnableRightClickEmulate(bool on);
bool IsRightClickEmulateEnabled();

// Cursors: handles are platform cursors, kept for the process once made.
namespace platform
{
class Cursor;
}
typedef platform::Cursor* HCURSOR;

enum
{
  IDC_ARROW = 32512,
  IDC_IBEAM = 32513,
  IDC_UPARROW = 32516,
  IDC_SIZENWSE = 32642,
  IDC_SIZENESW = 32643,
  IDC_SIZEWE = 32644,
  IDC_SIZENS = 32645,
  IDC_SIZEALL = 32646,
  IDC_NO = 32648,
  IDC_HAND = 32649,
};

// A cursor resource registered by the host or a module: loaded from its file on first use, then cached.
struct WEMU_CursorResource
{
  intptr_t id;
  const char* name; // a path, or a name looked up in the resources folder; referenced, not copied
  POINT hotspot;
  HCURSOR cached;
  WEMU_CursorResource* next;
};

// A system or built-in shape, or a registered resource; null for an unknown id or an image that does not load.
HCURSOR WEMU_LoadCursor(intptr_t id);
// A new cursor from a .cur file or any image file (hot spot 0, 0 unless a cursor file gives one); null on failure.
HCURSOR WEMU_LoadCursorFromFile(const char* path);
// Registers a cursor resource; a later registration of the same id wins.
WEMU_CursorResource* WEMU_Register_Cursor_Resource(intptr_t id, const char* name, int hotX, int hotY);

// A cursor made by the layer becomes current and remembered; anything else shows the arrow and forgets it.
void WEMU_SetCursor(HCURSOR cursor);
HCURSOR WEMU_GetCursor();
HCURSOR WEMU_GetLastSetCursor();

// Show count: visible at 0 or more. Hiding to -1 decouples the mouse and keeps a virtual pointer position;
// showing back to 0 moves the pointer there. Returns the new count.
int WEMU_ShowCursor(bool show);
bool WEMU_IsCursorVisible();
BOOL WEMU_SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* pt);
uint32_t GetMessagePos(); // x in the low 16 bits, y in the high 16 bits
