// The host's menu resource (File, Debug and Help popups) and the main window's menu made from the application menu.
#pragma once

#include "wemu/wemu-menu.h"

namespace iplugin
{

// The resource record of the menu (not linked into any list: the application registers it).
WEMU_MenuResourceIndex* MainMenuResource();

// The main window's menu: a copy of the application's current menu through which the resource's popups pass
// without staying, so it holds exactly the application menu's items. The caller owns it. Null when the
// application has no menu.
HMENU BuildMainWindowMenu();

} // namespace iplugin
