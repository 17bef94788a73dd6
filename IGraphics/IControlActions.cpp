// The stock action and animation functions.
#include "IGraphics/IControlActions.h"

#include "IGraphics/Controls/IVectorBase.h"
#include "IGraphics/IGraphics.h"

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

void SplashAnimationFunc(IControl* control)
{
  const double progress = control->GetAnimationProgress();
  if (progress > 1.0)
  {
    control->OnEndAnimation();
    return;
  }
  if (auto* vector = dynamic_cast<IVectorBase*>(control))
  {
    vector->SetSplashRadius(static_cast<float>(progress) * vector->GetMaxSplashRadius());
    vector->OnStyleChanged();
  }
  control->SetDirty(false);
}

void SplashClickActionFunc(IControl* control)
{
  if (auto* vector = dynamic_cast<IVectorBase*>(control))
  {
    float x = 0.0f, y = 0.0f;
    if (const IGraphics* g = control->GetUI()) g->GetMouseDownPoint(x, y);
    vector->SetSplashPoint(x, y);
    vector->OnStyleChanged();
  }
  control->SetAnimation(SplashAnimationFunc, kClickAnimationMs);
}

} // namespace iplugin::igraphics
