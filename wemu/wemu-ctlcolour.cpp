// Control colours: the dialog procedure's text colours for its check boxes, radio buttons, labels and group boxes.
#include "wemu/wemu-controls.h"

#include <optional>

namespace
{
// Asks proc once for the colour of a control kind (WM_CTLCOLORBTN or WM_CTLCOLORSTATIC).
std::optional<uint32_t> AskColour(HWND view, DLGPROC proc, UINT msg, WemuView* first, bool isUpdate)
{
  HDC hdc = WEMU_GDP_CTX_NEW();
  proc(view, msg, WPARAM(reinterpret_cast<uintptr_t>(hdc)), LPARAM(reinterpret_cast<intptr_t>(first->Handle())));
  std::optional<uint32_t> colour;
  if (WEMU_HasTextColor(hdc))
    colour = uint32_t(GetTextColor(hdc)) & 0xFFFFFF;
  else if (isUpdate)
    colour = 0x000000; // the system text colour
  WEMU_DeleteGfxContext(hdc);
  return colour;
}
} // namespace

void WEMU_DoDialogColorUpdates(HWND hwnd, DLGPROC proc, bool isUpdate)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  if (!proc || !view || view->Subviews().empty()) return;
  WemuRef hold(view);
  bool askedButton = false, askedStatic = false;
  std::optional<uint32_t> buttonColour, staticColour;
  const std::vector<WemuView*> children = view->Subviews();
  for (WemuView* child : children) child->Retain();
  for (WemuView* child : children)
  {
    if (auto* button = dynamic_cast<Wemu_vArdelon4_button*>(child))
    {
      // Only buttons that show a mark (check boxes and radio buttons) take the colour.
      if ((button->m_radioflags & 0x1000) == 0)
      {
        if (!askedButton)
        {
          askedButton = true;
          buttonColour = AskColour(hwnd, proc, WM_CTLCOLORBTN, child, isUpdate);
        }
        if (buttonColour) button->Control().SetTextColour(*buttonColour);
      }
    }
    else if (auto* field = dynamic_cast<Wemu_vArdelon4_textfield*>(child); field && !field->Control().IsEditable())
    {
      if (!askedStatic)
      {
        askedStatic = true;
        staticColour = AskColour(hwnd, proc, WM_CTLCOLORSTATIC, child, isUpdate);
      }
      if (staticColour)
      {
        field->Control().SetTextColour(*staticColour);
        field->m_ctlcolor_set = true;
      }
    }
    else if (auto* box = dynamic_cast<Wemu_vArdelon4_box*>(child))
    {
      if (!askedStatic)
      {
        askedStatic = true;
        staticColour = AskColour(hwnd, proc, WM_CTLCOLORSTATIC, child, isUpdate);
      }
      if (staticColour) box->Control().SetTextColour(*staticColour);
    }
  }
  for (WemuView* child : children) child->Release();
}
