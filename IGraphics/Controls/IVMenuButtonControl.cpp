// The vector menu button: its inner button, the prompt the button's click ends in, and the text that follows the
// value.
#include "IGraphics/Controls/IVMenuButtonControl.h"

#include <algorithm>
#include <string>

#include "IGraphics/IControlActions.h"
#include "IGraphics/IGraphics.h"
#include "IGraphics/IPopupMenu.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{

namespace
{
IVStyle ButtonStyle(IVStyle style)
{
  style.valueText.valign = ETextAlignV::Middle;
  return style;
}
} // namespace

IVMenuButtonControl::IVMenuButtonControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                         EVShape shape)
    : IContainerBase(bounds, paramIdx), IVectorBase(style, false, false)
{
  BindControl(this, "");
  mText = style.valueText;
  DisablePrompt(false);

  mAttachFunc = [label = std::string(label ? label : ""), style, shape](IContainerBase* container, const IRECT&)
  {
    auto* self = static_cast<IVMenuButtonControl*>(container);
    auto* button = new IVButtonControl(self->GetRECT(), SplashClickActionFunc, label.c_str(), ButtonStyle(style), false,
                                       true, shape);
    self->mButton = static_cast<IVButtonControl*>(self->AddChildControl(button));
    if (!self->mButton) return;
    self->ShowParamText();
    // The click's splash ends in the prompt, so the user sees the press before the menu opens.
    self->mButton->SetAnimationEndActionFunction(
        [self](IControl* pressed)
        { self->PromptUserInput(static_cast<IVButtonControl*>(pressed)->GetWidgetBounds(), 0); });
  };
  mResizeFunc = [](IContainerBase* container, const IRECT& r)
  {
    if (IVButtonControl* button = static_cast<IVMenuButtonControl*>(container)->GetButton())
      button->SetTargetAndDrawRECTs(r);
  };
}

IVButtonControl* IVMenuButtonControl::GetButton() const
{
  // The graphics object may have removed the button since; then the pointer no longer names a live control.
  if (!mButton || std::find(mChildren.begin(), mChildren.end(), mButton) == mChildren.end()) return nullptr;
  return mButton;
}

void IVMenuButtonControl::ShowText(const char* text)
{
  IVButtonControl* button = GetButton();
  if (!button) return;
  button->SetValueString(text);
  button->SetDirty(false);
  button->OnStyleChanged();
}

void IVMenuButtonControl::ShowParamText()
{
  KIT_String text;
  if (const IParam* param = GetParam(0)) param->GetDisplayWithLabel(text, true);
  ShowText(text.Get());
}

void IVMenuButtonControl::OnPopupMenuSelection(IPopupMenu* menu, int valIdx)
{
  if (menu)
    if (const IPopupMenu::Item* chosen = menu->GetChosenItem()) ShowText(chosen->GetText());
  IControl::OnPopupMenuSelection(menu, valIdx);
}

void IVMenuButtonControl::SetValueFromUserInput(double value, int valIdx)
{
  if (valIdx < 0 || valIdx >= NVals() || GetValue(valIdx) == value) return;
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
  ShowParamText();
}

void IVMenuButtonControl::SetValueFromDelegate(double value, int valIdx)
{
  IControl::SetValueFromDelegate(value, valIdx);
  ShowParamText();
}

void IVMenuButtonControl::SetStyle(const IVStyle& style)
{
  IVectorBase::SetStyle(style);
  if (IVButtonControl* button = GetButton()) button->SetStyle(ButtonStyle(style));
}

} // namespace iplugin::igraphics
