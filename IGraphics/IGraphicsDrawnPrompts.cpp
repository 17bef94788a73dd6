// The graphics object's drawn prompts and value bubbles: attaching the drawn text entry, popup menu and bubbles,
// and showing a bubble.
#include "IGraphics/IGraphics.h"

#include "IGraphics/Controls/IBubbleControl.h"
#include "IGraphics/Controls/IPopupMenuControl.h"
#include "IGraphics/Controls/ITextEntryControl.h"

namespace iplugin::igraphics
{

void IGraphics::AttachPopupMenuControl(const IText& text, const IRECT& bounds)
{
  RemoveSpecialControl(ESpecialControl::PopupMenu);
  AttachSpecialControl(ESpecialControl::PopupMenu,
                       new IPopupMenuControl(IControl::kNoParameter, text, IRECT(), bounds));
}

void IGraphics::AttachTextEntryControl()
{
  AttachSpecialControl(ESpecialControl::TextEntry, new ITextEntryControl());
}

void IGraphics::AttachBubbleControl(const IText& text)
{
  AttachBubbleControl(new IBubbleControl(text, COLOR_WHITE, COLOR_BLACK, 5.0f));
}

void IGraphics::ShowBubbleControl(IControl* caller, float x, float y, const char* text, EDirection direction,
                                  IRECT minimumContentBounds)
{
  if (mBubbleControls.empty()) return;
  if (auto* bubble = dynamic_cast<IBubbleControl*>(mBubbleControls.front().get()))
    bubble->ShowBubble(caller, x, y, text, direction, minimumContentBounds, 0);
}

} // namespace iplugin::igraphics
