// The host's menu resource and the main window's menu: the application menu copied, the resource folded through.
#include "IPlugin/APP/AppMainMenu.h"

#include "IPlugin/APP/IPluginAPPResources.h"

#include <initializer_list>

namespace iplugin
{

namespace
{
// Debug commands: listed so that the fold can drop them again; nothing handles them.
enum
{
  kIdLiveEdit = 40025,
  kIdShowDrawnArea = 40026,
  kIdShowFPS = 40027,
  kIdShowControlBounds = 40028,
};

const WEMU_MenuItemRecord kRecords[] = {
    {"/.BO^O:&File", 0, 0},
    {"&Preferences...\tCtrl+,", ID_PREFERENCES, 0},
    {"&Quit", ID_QUIT, 0},
    {"EN%%%^:", 0, 0},
    {"/.BO^O:&Debug", 0, 0},
    {"&Live Edit Mode\tCtrl+E", kIdLiveEdit, 0},
    {"&Show Control Bounds\tCtrl+B", kIdShowControlBounds, 0},
    {"&Show Drawn Area\tCtrl+D", kIdShowDrawnArea, 0},
    {"&Show FPS\tCtrl+F", kIdShowFPS, 0},
    {"EN%%%^:", 0, 0},
    {"/.BO^O:&Help", 0, 0},
    {"&About", ID_ABOUT, 0},
    {"&Read Manual", ID_SHOWMANUAL, 0},
    {"EN%%%^:", 0, 0},
};

void __wemu_menu_cf__IDR_MENU1(HMENU menu)
{
  WEMU_GenerateMenuFromList(menu, kRecords, int(sizeof(kRecords) / sizeof(kRecords[0])));
}

WEMU_MenuResourceIndex sMainMenu{MAKEINTRESOURCE(IDR_MENU1), __wemu_menu_cf__IDR_MENU1, nullptr};

// The popup at position 1 of menu loses these commands and its trailing separators, then goes itself. An item
// at position 1 that is no popup belongs to the application menu and stays.
void DropPopupAtOne(HMENU menu, std::initializer_list<int> ids)
{
  HMENU popup = GetSubMenu(menu, 1);
  if (!popup) return;
  for (int id : ids) DeleteMenu(popup, id, 0);
  for (int n = GetMenuItemCount(popup); n > 0 && GetMenuItemID(popup, n - 1) == 0; n = GetMenuItemCount(popup))
    DeleteMenu(popup, n - 1, MF_BYPOSITION);
  DeleteMenu(menu, 1, MF_BYPOSITION);
}

// Inserts each popup of the resource but the last (Help) at its position + 1, as a copy under its own title.
void InsertResourcePopups(HMENU menu, HMENU resource)
{
  for (int i = 0; i <= GetMenuItemCount(resource) - 2; i++)
  {
    HMENU popup = GetSubMenu(resource, i);
    if (!popup) continue;
    char title[1024] = "";
    MENUITEMINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_TYPE | MIIM_SUBMENU;
    info.dwTypeData = title;
    info.cch = sizeof(title);
    if (!GetMenuItemInfo(resource, i, 1, &info)) continue;
    HMENU copy = WEMU_DuplicateMenu(popup);
    info.hSubMenu = copy;
    if (!InsertMenuItem(menu, i + 1, 1, &info)) DestroyMenu(copy);
  }
}
} // namespace

WEMU_MenuResourceIndex* MainMenuResource()
{
  return &sMainMenu;
}

HMENU BuildMainWindowMenu()
{
  HMENU current = WEMU_GetCurrentMenu();
  if (!current) return nullptr;
  HMENU menu = WEMU_DuplicateMenu(current);
  if (HMENU resource = WEMU_LoadMenu(WEMU_curmodule_menuresource_head, MAKEINTRESOURCE(IDR_MENU1)))
  {
    InsertResourcePopups(menu, resource);
    DestroyMenu(resource);
    // File: Preferences and Quit are the application menu's own; then Debug, whose commands nothing handles.
    DropPopupAtOne(menu, {ID_QUIT, ID_PREFERENCES});
    DropPopupAtOne(menu, {kIdLiveEdit, kIdShowDrawnArea, kIdShowFPS});
  }
  return menu;
}

} // namespace iplugin
