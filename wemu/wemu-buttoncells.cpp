// Owner-drawn buttons draw through their dialog's procedure; image-only buttons hide their caption.
#include "wemu/wemu-buttoncells.h"

#include "wemu/wemu-listview.h"
#include "platform/platform_Canvas.h"

#include <cmath>

void WemuMakeOwnerDrawnButton(Wemu_vArdelon4_button* button)
{
  if (!button) return;
  button->Control().SetOwnerDrawn(true);
  // The host view paints behind the (now transparent) button widget: that painting is the owner's drawing.
  button->Platform().SetDrawHandler(
      [button](platform::Canvas& canvas, const platform::Rect&)
      {
        WemuView* parent = button->Superview();
        if (!parent || !parent->HasMessageEntry()) return; // without an owner nothing is drawn over the bezel
        if (static_cast<Wemu_vArdelon4_hwnd*>(parent)->wemuHasBeenDestroyed()) return;
        WemuRef holdParent(parent);
        WemuRef holdSelf(button);
        HDC context = WEMU_CreateGfxContext(&canvas);
        const platform::Rect& f = button->Frame();
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = UINT(button->Tag());
        item.hwndItem = button->Handle();
        item.hDC = context;
        item.rcItem = RECT{0, 0, int(std::floor(f.w + 0.5)), int(std::floor(f.h + 0.5))};
        parent->OnWemuMessage(WM_DRAWITEM, WPARAM(uint32_t(button->Tag())), LPARAM(reinterpret_cast<intptr_t>(&item)));
        WEMU_DeleteGfxContext(context);
      });
}

void WemuMakeImageOnlyButton(Wemu_vArdelon4_button* button)
{
  if (button) button->Control().SetCaptionHidden(true);
}
