// The stock action and animation functions.
#include "IGraphics/IControlActions.h"

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{

// A click starts a timed animation that ends itself once its progress passes 1, while both bubble
// actions share one helper that turns the parameter in slot 0 into text and passes it on with an
// anchor point on the control's edge.
void DefaultAnimationFunc(IControl* control)
{
  if (control->GetAnimationProgress() > 1.0) control->OnEndAnimation();
}

void DefaultClickActionFunc(IControl* control)
{
  control->SetAnimation(DefaultAnimationFunc, kClickAnimationMs);
}

namespace
{
void ShowValueBubble(IControl* control, float x, float y, EDirection direction)
{
  // A null control makes both pointers null, so the single check below also covers a control
  // without a parameter or without a graphics object.
  const IParam* param = control ? control->GetParam(0) : nullptr;
  IGraphics* g = control ? control->GetUI() : nullptr;
  if (!param || !g) return;
  KIT_String text;
  param->GetDisplayWithLabel(text);
  g->ShowBubbleControl(control, x, y, text.Get(), direction, IRECT(0.0f, 0.0f, 50.0f, 30.0f));
}
} // namespace

void ShowBubbleHorizontalActionFunc(IControl* control)
{
  if (control) ShowValueBubble(control, control->GetRECT().R, control->GetRECT().MH(), EDirection::Horizontal);
}

void ShowBubbleVerticalActionFunc(IControl* control)
{
  if (control) ShowValueBubble(control, control->GetRECT().MW(), control->GetRECT().T, EDirection::Vertical);
}

} // namespace iplugin::igraphics
