// The graphics object's native popup menu and text field, both through the prompt service.
//
// Both open from the main loop after the event that asked for them and answer later, so each piece of queued work
// carries a liveness token of the view's widget and checks it on the main thread before it touches the graphics
// object: once the view is gone (the editor closed, the graphics object deleted), the work is cancelled. While the
// graphics object lives, an answer reaches only the request it belongs to: a menu by its request number and its
// asking control, a text field by its identity in the view's field slot (a later field replaces it) and its
// asking control (a removed control is no longer recorded).
#include "IGraphics/Platforms/IGraphicsMac.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/IPopupMenuPrompt.h"
#include "IGraphics/Platforms/IGraphicsMacFieldFont.h"
#include "IGraphics/Platforms/IGraphicsView.h"
#include "IPlugin/Core/IParam.h"
#include "platform/Prompts.h"
#include "platform/platform_EditorView.h"
#include "platform/platform_Later.h"

namespace iplugin::igraphics
{

namespace
{

// The gap between a control's bottom edge and a menu opened below it, in view points.
constexpr double kMenuGapBelow = 4.0;

// Characters a parameter's field takes, by the parameter's type; nothing for a field without a parameter.
std::optional<std::string> AllowedCharacters(const IParam* param)
{
  if (!param) return std::nullopt;
  switch (param->Type())
  {
  case IParam::kTypeBool:
  case IParam::kTypeInt:
  case IParam::kTypeEnum:
    return std::string("0123456789-+");
  case IParam::kTypeDouble:
    // A decimal comma is what users of many languages type; dropped here, "12,5" would become 125.
    return std::string("0123456789.,-+");
  default:
    return std::string(); // a parameter without a type takes no character at all
  }
}

platform::Rgba FieldColor(const IColor& c)
{
  return platform::Rgba{c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0};
}

// Identifies one text field in the view's field slot while it is open.
struct FieldRequest
{
};

} // namespace

IPopupMenu* IGraphicsMac::CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync)
{
  // Without a view there is nothing to show the menu in: closed without a choice, at once.
  if (!mView) return nullptr;
  isAsync = true;
  auto prompt = std::make_shared<platform::MenuPrompt>();
  prompt->title = menu.GetRootTitle();
  AppendPromptItems(menu, prompt->items);
  const int chosen = menu.GetChosenItemIdx();
  if (chosen >= 0 && chosen < menu.NItems()) prompt->chosen = chosen;
  IControl* control = GetControlInPopupMenu();
  const int request = PopupMenuRequest();
  const platform::WidgetLife life(mView->Platform().NativeWidget());
  IPopupMenu* model = &menu;

  platform::RunLater(
      [this, life, prompt, control, request, model, bounds]()
      {
        // Still the menu asked for: the editor lives, no other menu replaced it, its control is still recorded.
        const auto current = [&]
        { return life.Alive() && mView && PopupMenuRequest() == request && GetControlInPopupMenu() == control; };
        if (!current()) return;
        double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
        ViewRect(bounds, GetDrawScale(), x, y, w, h);
        prompt->nativeView = mView->Platform().NativeWidget();
        prompt->x = x;
        prompt->w = w;
        prompt->h = h;
        // The current choice lies over the control's top left corner; without one the menu opens below it.
        prompt->y = prompt->chosen >= 0 ? y : y + h + kMenuGapBelow;
        const std::vector<int> path = platform::Prompts().ChooseMenuItem(*prompt);
        if (!current()) return;
        IPopupMenu* answer = FollowPromptAnswer(*model, path);
        if (answer) answer->ExecFunction();
        if (life.Alive()) AnswerPopupMenu(request, answer);
        // The menu held the mouse, so the view heard none of its moves: the control under it now is hovered and
        // the one that opened the menu no longer is, as after a move.
        if (life.Alive() && mView) FollowMouseAfterPrompt();
      });
  return nullptr;
}

void IGraphicsMac::CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                           const char* str)
{
  IControl* control = mInTextEntry;
  if (!mView)
  {
    // No field can open: the control shows its value again rather than staying hidden for an entry.
    if (control)
    {
      mInTextEntry = nullptr;
      control->SetDirty(false, -1);
    }
    return;
  }

  platform::TextPrompt prompt;
  prompt.text = str ? str : "";
  prompt.paramIdx = paramIdx;
  const IParam* param = paramIdx >= 0 ? GetDelegate().GetParam(paramIdx) : nullptr;
  prompt.allowed = AllowedCharacters(param);
  prompt.maxLength = param ? std::max(length, 0) : 0; // a field without a parameter takes any length
  ViewRect(bounds, GetDrawScale(), prompt.x, prompt.y, prompt.w, prompt.h);
  prompt.nativeView = mView->Platform().NativeWidget();
  // The toolkit's size is the font's full height; the field wants the em size of the same face. A font never
  // loaded through LoadFont leaves the desktop's face, at the full height.
  if (FieldFont font; FieldFontFor(text.fontID, font))
  {
    prompt.fontFamily = font.family;
    prompt.fontStyle = font.style;
    prompt.fontSize = double(text.size) * (double(GetDrawScale()) * font.emRatio);
  }
  else
    prompt.fontSize = double(text.size) * double(GetDrawScale());
  prompt.align = text.align == ETextAlignH::Right    ? platform::TextPrompt::Align::Right
                 : text.align == ETextAlignH::Centre ? platform::TextPrompt::Align::Centre
                                                     : platform::TextPrompt::Align::Left;
  prompt.valign = text.valign == ETextAlignV::Top      ? platform::TextPrompt::VAlign::Top
                  : text.valign == ETextAlignV::Bottom ? platform::TextPrompt::VAlign::Bottom
                                                       : platform::TextPrompt::VAlign::Middle;
  prompt.color = FieldColor(text.textEntryFGColor);
  prompt.background = FieldColor(text.textEntryBGColor);

  // One field at a time: a field still open closes unapplied, so its text can never reach this control.
  if (mView->mTextFieldView) platform::Prompts().EndTextEntry();
  auto request = std::make_shared<FieldRequest>();
  mView->mTextFieldView = request.get();
  const platform::WidgetLife life(mView->Platform().NativeWidget());

  platform::RunLater(
      [this, life, request, prompt, control]()
      {
        const auto current = [&] { return life.Alive() && mView && mView->mTextFieldView == request.get(); };
        if (!current()) return;
        const std::optional<std::string> answer = platform::Prompts().EnterText(prompt);
        if (!life.Alive() || !mView) return; // the editor closed meanwhile
        if (!current())
        {
          // Replaced by a later field (which keeps the record) or ended without applying (which clears it).
          if (!mView->mTextFieldView && mInTextEntry == control) mInTextEntry = nullptr;
          SetAllControlsDirty();
          return;
        }
        mView->mTextFieldView = nullptr;
        if (answer && mInTextEntry == control)
          SetControlValueAfterTextEdit(answer->c_str());
        else if (mInTextEntry == control)
          mInTextEntry = nullptr;
        if (life.Alive()) SetAllControlsDirty();
      });
}

void IGraphicsView_vArdelon4_app::EndUserInput()
{
  if (!mTextFieldView) return;
  mTextFieldView = nullptr;
  platform::Prompts().EndTextEntry();
  if (mView) mView->GrabFocus();
}

} // namespace iplugin::igraphics
