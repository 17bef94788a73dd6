// Menus of the window layer: menu handles built from resource lists, item functions, window menus, popups.
//
// An HMENU holds items; an item carries the command id as its tag, a title, enabled and checked states, an
// optional key equivalent, an optional submenu (owned by the item) and a destination. Choosing an item sends
// WM_COMMAND with its id to the window the menu is directed to (SetMenu, TrackPopupMenu); items of the
// application menu send their id to the application (APPMSG_COMMAND). The text after a TAB in a caption is an
// accelerator label ("Ctrl+S", "Shift+F5") and becomes the item's key equivalent; the Ctrl key is the command
// modifier. A menu attached to a top-level window (its content view) is shown as that window's menu bar.
// Menus live while a reference does: the creator's (DestroyMenu), an item's or a window's. Main thread only.
#pragma once

#include "wemu/wemu.h"

enum : UINT
{
  WM_INITMENUPOPUP = 0x117,
};

// MENUITEMINFO masks, types and states of this layer (they differ from Win32's).
enum : uint32_t
{
  MIIM_ID = 1,
  MIIM_STATE = 2,
  MIIM_TYPE = 4,
  MIIM_SUBMENU = 8,
  MIIM_DATA = 0x10,
  MIIM_NOACCEL = 0x40000000, // leave the caption's accelerator label alone
  MFT_STRING = 0,
  MFT_BITMAP = 4,
  MFT_RADIOCHECK = 0x200,
  MFT_SEPARATOR = 0x800,
  MFS_GRAYED = 3,
  MFS_CHECKED = 8,
  MF_GRAYED = 1,
  MF_BITMAP = 4,
  MF_CHECKED = 8,
  MF_POPUP = 0x10,
  MF_BYPOSITION = 0x400,
  MF_SEPARATOR = 0x800,
  TPM_NONOTIFY = 0x80,
  TPM_RETURNCMD = 0x100,
};

// Modifier mask of a key equivalent (the window system's bits): Command is the Ctrl key here.
enum : unsigned
{
  WEMU_MOD_SHIFT = 0x20000,
  WEMU_MOD_CONTROL = 0x40000, // the "Win+" key
  WEMU_MOD_OPTION = 0x80000,
  WEMU_MOD_COMMAND = 0x100000,
};

struct MENUITEMINFO
{
  uint32_t cbSize;
  uint32_t fMask;
  uint32_t fType;
  uint32_t fState;
  uint32_t wID;
  HMENU hSubMenu;
  void* hbmpChecked;
  void* hbmpUnchecked;
  uintptr_t dwItemData;
  char* dwTypeData; // the caption; filled on reads when cch is non-zero
  uint32_t cch;     // buffer size in bytes for reads
  void* hbmpItem;
};

// A registered menu resource; WEMU_curmodule_menuresource_head is the list static initialisers prepend to.
struct WEMU_MenuResourceIndex
{
  const char* resid; // the integer id, carried in a pointer (MAKEINTRESOURCE)
  void (*createFunc)(HMENU menu);
  WEMU_MenuResourceIndex* _next;
};
extern WEMU_MenuResourceIndex* WEMU_curmodule_menuresource_head;

// One record of a menu resource: "/.BO^O:Title" opens a submenu, "EN%%%^:" closes it, null is a separator.
struct WEMU_MenuItemRecord
{
  const char* text;
  uint16_t id;
  uint16_t flags; // non-zero: disabled
};

HMENU CreatePopupMenu();
HMENU CreatePopupMenuEx(const char* title);
void DestroyMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuItemID(HMENU menu, int pos);
BOOL InsertMenuItem(HMENU menu, int pos, BOOL byPosition, MENUITEMINFO* info);
BOOL WEMU_InsertMenu(HMENU menu, int pos, unsigned flags, uintptr_t idOrSubmenu, const char* text);
void WEMU_Menu_AddMenuItem(HMENU menu, const char* text, int id, int flags);
int AddMenuItem(HMENU menu, int pos, const char* text, int id);
BOOL GetMenuItemInfo(HMENU menu, int idOrPos, BOOL byPosition, MENUITEMINFO* info);
BOOL SetMenuItemInfo(HMENU menu, int idOrPos, BOOL byPosition, MENUITEMINFO* info);
bool SetMenuItemText(HMENU menu, int idOrPos, int flags, const char* text);
bool EnableMenuItem(HMENU menu, int idOrPos, int flags);
bool CheckMenuItem(HMENU menu, int idOrPos, int flags);
bool SetMenuItemModifier(HMENU menu, int idOrPos, int flags, int code, unsigned accelFlags);
bool DeleteMenu(HMENU menu, int idOrPos, int flags);
void DrawMenuBar(HWND hwnd);
HMENU WEMU_LoadMenu(WEMU_MenuResourceIndex* head, const char* resid);
int WEMU_GenerateMenuFromList(HMENU menu, const WEMU_MenuItemRecord* records, int count);
HMENU WEMU_DuplicateMenu(HMENU menu);
HMENU WEMU_GetCurrentMenu();
void WEMU_SetCurrentMenu(HMENU menu);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
void WEMU_SetMenuDestination(HMENU menu, HWND hwnd);
// Returns the chosen command with TPM_RETURNCMD, else 1 after sending it as WM_COMMAND; 0 when none was chosen.
int TrackPopupMenu(HMENU menu, int flags, int x, int y, int reserved, HWND hwnd, const RECT* rect);

// The application menu the layer builds at start-up as the application's first main menu: one submenu titled
// appName holding About (40005), Read Manual (40008), Preferences... (40006, Ctrl+,) and Quit (40007, Ctrl+Q).
// Its items send their ids to the application (APPMSG_COMMAND).
HMENU WEMU_CreateApplicationMenu(const char* appName);
