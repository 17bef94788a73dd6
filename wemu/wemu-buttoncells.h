// Owner-drawn and image-only push buttons: an owner-drawn button asks its dialog to draw it (WM_DRAWITEM with a
// device context on the button's area) each time it is shown; an image-only button shows no caption.
#pragma once

#include "wemu/wemu-controls.h"
#include "wemu/wemu-listview.h"

enum
{
  ODT_BUTTON = 4,
};

void WemuMakeOwnerDrawnButton(Wemu_vArdelon4_button* button);
void WemuMakeImageOnlyButton(Wemu_vArdelon4_button* button);
