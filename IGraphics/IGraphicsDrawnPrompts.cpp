// The graphics object's drawn prompts and value bubbles: taking the drawn text entry and popup menu, and showing a
// bubble.
#include "IGraphics/IGraphics.h"

#include "IGraphics/IControl.h"
#include "IGraphics/IDrawnPrompts.h"

namespace iplugin::igraphics
{

void IGraphics::AttachPopupMenuControl(IControl* control)
{
  if (!control) return;
  RemoveSpecialControl(ESpecialControl::PopupMenu);
  AttachSpecialControl(ESpecialControl::PopupMenu, control);
}

void IGraphics::AttachTextEntryControl(IControl* control)
{
  AttachSpecialControl(ESpecialControl::TextEntry, control);
}

void IGraphics::ShowBubbleControl(IControl* caller, float x, float y, const char* text, EDirection direction,
                                  IRECT minimumContentBounds)
{
  if (mBubbleControls.empty()) return;
  if (auto* bubble = dynamic_cast<IDrawnBubble*>(mBubbleControls.front().get()))
    bubble->ShowBubble(caller, x, y, text, direction, minimumContentBounds, 0);
}

} // namespace iplugin::igraphics
