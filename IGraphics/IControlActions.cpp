// The stock action and animation functions.
#include "IGraphics/IControlActions.h"

namespace iplugin::igraphics
{

void DefaultAnimationFunc(IControl* control)
{
  if (control->GetAnimationProgress() > 1.0) control->OnEndAnimation();
}

void DefaultClickActionFunc(IControl* control)
{
  control->SetAnimation(DefaultAnimationFunc, kClickAnimationMs);
}

} // namespace iplugin::igraphics
