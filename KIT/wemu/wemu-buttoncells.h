// Owner-drawn and image-only push buttons: an owner-drawn button asks its dialog to draw it (WM_DRAWITEM with a
// device context on the button's area) each time it is shown; an image-only button shows no caption.
#pragma once

#include "KIT/wemu/wemu-controls.h"

enum
{
  ODT_BUTTON = 4,
};

struct DRAWITEMSTRUCT
{
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  uintptr_t itemData;
};

void WemuMakeOwnerDrawnButton(Wemu_vArdelon4_button* button);
void WemuMakeImageOnlyButton(Wemu_vArdelon4_button* button);
