// The host's dialog and menu resources, registered with the window layer at program start.
#pragma once

#include "wemu/wemu.h"

enum
{
  IDD_DIALOG_MAIN = 40001,
  IDD_DIALOG_PREF = 40002,
  IDR_MENU1 = 40004,
  ID_ABOUT = 40005,
  ID_PREFERENCES = 40006,
  ID_QUIT = 40007,
  ID_SHOWMANUAL = 40008,
  ID_RESTORE_FACTORY = 40009,
};

// This module's dialog resources; the static initialisers of the resource source prepend to it.
extern WEMU_DialogResourceIndex* WEMU_curmodule_dialogresource_head;
