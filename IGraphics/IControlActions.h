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

} // namespace iplugin::igraphics
