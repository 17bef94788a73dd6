// The overlays' behaviour that the frame and the instrument rely on: showing and dismissing the alert.
#include "instrument/editor/EditorOverlays.h"

void SpaceFallbackAlert::Show(const std::string& text)
{
  if (text.empty()) return;
  mText = text;
  Hide(false);
  SetDirty(false);
}

void SpaceFallbackAlert::OnMouseDown(float, float, const iplugin::igraphics::IMouseMod&)
{
  Hide(true);
  SetDirty(false);
}
