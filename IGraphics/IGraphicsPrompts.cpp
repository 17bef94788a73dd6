// Prompts and value hand-back: value menus, context menus and text entries opened for a control, and their
// answers carried back to the control and value slot that asked.
//
// One menu and one text entry are tracked at a time. The record of the asking control is cleared before the
// control hears its answer, so that a control answering with a follow-up prompt keeps the new record. A menu
// that is replaced while it waits is answered "no choice" on the spot; its late answer is then ignored, since
// each menu carries a request number and only the newest one is answered.
#include "IGraphics/IGraphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "IGraphics/IControl.h"
#include "IGraphics/IDrawnPrompts.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/IPopupMenuPrompt.h"
#include "IPlugin/Core/IParam.h"
#include "IPlugin/Core/IParamTypedValue.h"
#include "platform/Prompts.h"

namespace iplugin::igraphics
{

namespace
{
// The number put before the item at index by the menu's prefix kind: "1: ", "01: ", "001: " (a minimum width).
std::string NumberPrefix(int kind, int index)
{
  static const char* const kFormats[] = {"%1d: ", "%02d: ", "%03d: "};
  if (kind < 1 || kind > 3) return "";
  char text[32];
  std::snprintf(text, sizeof text, kFormats[kind - 1], index + 1);
  return text;
}
} // namespace

void AppendPromptItems(const IPopupMenu& menu, std::vector<platform::MenuPromptItem>& out)
{
  for (int i = 0; i < menu.NItems(); ++i)
  {
    const IPopupMenu::Item* item = menu.GetItem(i);
    platform::MenuPromptItem entry;
    entry.text = NumberPrefix(menu.GetPrefix(), i) + item->GetText();
    entry.checked = item->GetChecked();
    entry.enabled = item->GetEnabled();
    entry.separator = item->GetIsSeparator();
    entry.title = item->GetIsTitle();
    if (const IPopupMenu* submenu = item->GetSubmenu()) AppendPromptItems(*submenu, entry.submenu);
    out.push_back(std::move(entry));
  }
}

IPopupMenu* FollowPromptAnswer(IPopupMenu& menu, const std::vector<int>& path)
{
  IPopupMenu* current = &menu;
  for (size_t depth = 0; depth < path.size(); ++depth)
  {
    const IPopupMenu::Item* item = current->GetItem(path[depth]);
    if (!item || item->GetIsSeparator() || !item->GetEnabled()) return nullptr;
    const bool last = depth + 1 == path.size();
    if (last != (item->GetSubmenu() == nullptr)) return nullptr;
    if (last)
    {
      current->SetChosenItemIdx(path[depth]);
      return current;
    }
    current = item->GetSubmenu();
  }
  return nullptr;
}

// --- Opening ---

void IGraphics::PromptUserInput(IControl& control, const IRECT& bounds, int valIdx)
{
  const IParam* param = control.GetParam(valIdx);
  if (!param) return;
  const int nTexts = param->NDisplayTexts();
  const int type = param->Type();

  if (type == IParam::kTypeEnum || (type == IParam::kTypeBool && nTexts > 0))
  {
    KIT_String current;
    param->GetDisplay(param->Value(), false, current, true);
    ClearPromptPopupMenu();
    for (int i = 0; i < nTexts; ++i)
    {
      // The text of the value i, which need not be the i-th entry.
      const char* text = param->GetDisplayText(i);
      const bool checked = std::strcmp(text, current.Get()) == 0;
      mPromptPopupMenu.AddItem(new IPopupMenu::Item(text, checked ? IPopupMenu::kChecked : 0, -1));
      mPromptPopupMenu.SetRootTitle(param->GetName());
    }
    DoCreatePopupMenu(control, mPromptPopupMenu, bounds, valIdx, false);
    return;
  }

  KIT_String text;
  param->GetDisplay(param->Value(), false, text, false);
  if (control.GetPromptShowsParamLabel())
  {
    text.Append(" ");
    text.Append(param->GetLabel());
  }
  CreateTextEntry(control, control.GetText(), bounds, text.Get(), valIdx);
}

void IGraphics::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx)
{
  DoCreatePopupMenu(control, menu, bounds, valIdx, false);
}

void IGraphics::DoCreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx, bool isContext)
{
  ReleaseMouseCapture();
  IDrawnPopupMenu* drawn = DrawnPopupMenu();
  if (drawn && drawn->GetBusy())
  {
    // The drawn menu still shows (or fades out) another control's menu: this request is answered at once with no
    // choice, and the control waiting on the menu on screen keeps its request.
    AnswerMenuRequest(control, valIdx, isContext, nullptr);
    return;
  }
  // A menu still waiting is answered now, so its answer can never reach the control asking next.
  if (mInPopupMenu) CompletePopupMenu(nullptr);

  mInPopupMenu = &control;
  mPromptPopupMenuValIdx = valIdx;
  mIsContextMenu = isContext;
  const int request = ++mPopupMenuRequest;

  if (drawn)
  {
    mDrawnMenuAsker = &control;
    drawn->CreatePopupMenu(menu, bounds);
    return;
  }
  bool isAsync = false;
  IPopupMenu* answer = CreatePlatformPopupMenu(menu, bounds, isAsync);
  if (!isAsync) AnswerPopupMenu(request, answer);
}

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str, int valIdx)
{
  mInTextEntry = &control;
  mTextEntryValIdx = valIdx;
  const int paramIdx = valIdx < 0 ? -1 : control.GetParamIdx(valIdx);
  // Marked before the entry opens: an entry answered at once may already have removed the control.
  control.SetDirty(false, -1);
  if (IDrawnTextEntry* drawn = DrawnTextEntry())
    drawn->CreateTextEntry(paramIdx, text, bounds, control.GetTextEntryLength(), str ? str : "");
  else
    CreatePlatformTextEntry(paramIdx, text, bounds, control.GetTextEntryLength(), str ? str : "");
}

void IGraphics::PopupHostContextMenuForParam(IControl* control, int /*paramIdx*/, float x, float y)
{
  ClearPromptPopupMenu();
  if (!control) return;
  control->CreateContextMenu(mPromptPopupMenu);
  if (mPromptPopupMenu.NItems() > 0) DoCreatePopupMenu(*control, mPromptPopupMenu, IRECT(x, y, x, y), -1, true);
}

void IGraphics::PopupHostContextMenuForParam(int controlIdx, int paramIdx, float x, float y)
{
  PopupHostContextMenuForParam(GetControl(controlIdx), paramIdx, x, y);
}

// --- Answers ---

void IGraphics::CompletePopupMenu(IPopupMenu* menu)
{
  IControl* control = mInPopupMenu;
  if (!control) return;
  mInPopupMenu = nullptr;
  AnswerMenuRequest(*control, mPromptPopupMenuValIdx, mIsContextMenu, menu);
}

void IGraphics::AnswerMenuRequest(IControl& control, int valIdx, bool isContext, IPopupMenu* menu)
{
  EventPass pass(*this); // the control may remove itself while it answers
  std::vector<int> params;
  LinkedParams(control, params);
  if (isContext)
    control.OnContextSelection(menu ? menu->GetChosenItemIdx() : -1);
  else
    control.OnPopupMenuSelection(menu && menu->GetChosenItemIdx() != -1 ? menu : nullptr, valIdx);
  for (int paramIdx : params) mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::ClearPromptPopupMenu()
{
  if (IDrawnPopupMenu* drawn = DrawnPopupMenu(); drawn && drawn->ShowsMenu(mPromptPopupMenu))
  {
    // The menu on screen is this one: it closes, and a control still waiting on it hears "no choice".
    drawn->ForgetMenu();
    mDrawnMenuAsker = nullptr;
    CompletePopupMenu(nullptr);
  }
  mPromptPopupMenu.Clear();
}

void IGraphics::SetControlValueAfterPopupMenu(IPopupMenu* menu)
{
  CompletePopupMenu(menu);
}

void IGraphics::AnswerPopupMenu(int request, IPopupMenu* menu)
{
  if (request == mPopupMenuRequest) CompletePopupMenu(menu);
}

void IGraphics::DeleteFromPopupMenu(IPopupMenu* menu, int itemIdx)
{
  if (mInPopupMenu) mInPopupMenu->OnDeleteFromPopupMenu(menu, itemIdx);
}

void IGraphics::SetControlValueAfterTextEdit(const char* str)
{
  IControl* control = mInTextEntry;
  if (!control) return;
  const int valIdx = mTextEntryValIdx;
  mInTextEntry = nullptr;
  if (!str) str = "";
  // The text hidden while editing shows again.
  control->SetDirty(false, -1);

  const IParam* param = valIdx >= 0 ? control->GetParam(valIdx) : nullptr;
  if (!param)
  {
    control->OnTextEntryCompletion(str, valIdx);
    return;
  }
  // Text that reads as no value (letters, an empty field, a number for a choice) leaves the parameter as it was,
  // rather than setting it to whatever 0 constrains to. Constrain snaps to the step (halves away from zero) and
  // clamps to the range.
  double value = 0.0;
  if (!ReadTypedValue(*param, str, value)) return;
  value = param->Constrain(value);
  control->SetValueFromUserInput(std::clamp(param->ToNormalized(value), 0.0, 1.0), valIdx);
}

// --- Through the prompt service ---

IPopupMenu* IGraphics::CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync)
{
  isAsync = false;
  platform::MenuPrompt prompt;
  prompt.title = menu.GetRootTitle();
  prompt.x = bounds.L;
  prompt.y = bounds.T;
  prompt.w = bounds.W();
  prompt.h = bounds.H();
  AppendPromptItems(menu, prompt.items);
  menu.SetChosenItemIdx(-1);
  return FollowPromptAnswer(menu, platform::Prompts().ChooseMenuItem(prompt));
}

void IGraphics::CreatePlatformTextEntry(int paramIdx, const IText& /*text*/, const IRECT& bounds, int length,
                                        const char* str)
{
  platform::TextPrompt prompt;
  prompt.text = str;
  prompt.maxLength = std::max(length, 0);
  prompt.paramIdx = paramIdx;
  prompt.x = bounds.L;
  prompt.y = bounds.T;
  prompt.w = bounds.W();
  prompt.h = bounds.H();
  const std::optional<std::string> answer = platform::Prompts().EnterText(prompt);
  if (answer)
  {
    SetControlValueAfterTextEdit(answer->c_str());
    return;
  }
  // Abandoned: the entry closes and the control shows its value again.
  if (IControl* control = mInTextEntry)
  {
    mInTextEntry = nullptr;
    control->SetDirty(false, -1);
  }
}

bool IGraphics::PromptForColor(IColor& color, const char* prompt, IColorPickerHandlerFunc func)
{
  const platform::Rgb initial{color.R / 255.0, color.G / 255.0, color.B / 255.0};
  const std::optional<platform::Rgb> chosen = platform::Prompts().ChooseColor(prompt ? prompt : "", initial);
  if (chosen && func)
  {
    // Components past 0..1 are held there; the small bias keeps a colour that went out and came back unchanged.
    auto channel = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * 255.0 + 1e-6); };
    func(IColor(color.A, channel(chosen->r), channel(chosen->g), channel(chosen->b)));
  }
  return true;
}

} // namespace iplugin::igraphics
