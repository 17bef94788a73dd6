// The stock action and animation functions that controls are given.
#pragma once

#include "IGraphics/IControl.h"

namespace iplugin::igraphics
{

// Duration of the click animation, milliseconds.
inline constexpr double kClickAnimationMs = 100.0;

// Ends the animation once its progress passes 1.
void DefaultAnimationFunc(IControl* control);
// Starts DefaultAnimationFunc for kClickAnimationMs: the control redraws every frame until then.
void DefaultClickActionFunc(IControl* control);
// The vector controls' splash actions are beside them (IGraphics/Controls/IVectorBase.h).
// For a control whose slot 0 has a parameter: the graphics object's bubble shows the parameter's display text with
// its label, beside the control's right edge (horizontal) or above its top edge (vertical).
void ShowBubbleHorizontalActionFunc(IControl* control);
void ShowBubbleVerticalActionFunc(IControl* control);

} // namespace iplugin::igraphics
