// Stand-ins for the graphics object's native popup menu, text field, prompts and services until they are built:
// they answer as the toolkit's own defaults do (the prompt service, nothing shown).
#include "IGraphics/Platforms/IGraphicsMac.h"
#include "IGraphics/Platforms/IGraphicsView.h"

namespace iplugin::igraphics
{

// The popup's result and isAsync both come from the base class: isAsync is passed on by reference,
// so whatever the base writes there reaches the caller directly.
IPopupMenu* IGraphicsMac::CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync)
{
  // The explicit IGraphics:: matters here and in the forwards below: without it the call would
  // resolve to this same method and recurse without end.
  return IGraphics::CreatePlatformPopupMenu(menu, bounds, isAsync);
}

// Sets no mTextFieldView itself, so during such an entry the drag test in the view's OnMouse rests
// on its other half: a control in text entry with no text entry control.
void IGraphicsMac::CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                           const char* str)
{
  IGraphics::CreatePlatformTextEntry(paramIdx, text, bounds, length, str);
}

// Runs before the wheel is handled and before the view leaves its parent, often with no field
// open; clearing a null pointer again changes nothing.
void IGraphicsView_vArdelon4_app::EndUserInput()
{
  // While this is non-null, OnMouse drops every drag before it reaches the graphics object.
  mTextFieldView = nullptr;
}

bool IGraphicsMac::GetTextFromClipboard(KIT_String& text)
{
  return IGraphics::GetTextFromClipboard(text);
}

bool IGraphicsMac::SetTextInClipboard(const char* text)
{
  return IGraphics::SetTextInClipboard(text);
}

bool IGraphicsMac::SetFilePathInClipboard(const char* path)
{
  return IGraphics::SetFilePathInClipboard(path);
}

bool IGraphicsMac::InitiateExternalFileDragDrop(const char* path, const IRECT& iconBounds)
{
  return IGraphics::InitiateExternalFileDragDrop(path, iconBounds);
}

EMsgBoxResult IGraphicsMac::ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                           IMsgBoxCompletionHandlerFunc completion)
{
  // The handler is a by-value parameter, so it is moved on rather than copied; don't use
  // completion after this line.
  return IGraphics::ShowMessageBox(text, caption, type, std::move(completion));
}

// fileName and path are the caller's own strings, handed on by reference, so a result written by
// the base needs no copying back.
void IGraphicsMac::PromptForFile(KIT_String& fileName, KIT_String& path, EFileAction action, const char* extensions,
                                 IFileDialogCompletionHandlerFunc completion)
{
  IGraphics::PromptForFile(fileName, path, action, extensions, std::move(completion));
}

void IGraphicsMac::PromptForDirectory(KIT_String& dir, IFileDialogCompletionHandlerFunc completion)
{
  IGraphics::PromptForDirectory(dir, std::move(completion));
}

bool IGraphicsMac::PromptForColor(IColor& color, const char* prompt, IColorPickerHandlerFunc func)
{
  return IGraphics::PromptForColor(color, prompt, std::move(func));
}

bool IGraphicsMac::OpenURL(const char* url, const char* windowTitle, const char* confirmMessage,
                           const char* errorMessage)
{
  return IGraphics::OpenURL(url, windowTitle, confirmMessage, errorMessage);
}

const char* IGraphicsMac::GetPlatformAPIStr()
{
  return IGraphics::GetPlatformAPIStr();
}

bool IGraphicsMac::RevealPathInExplorerOrFinder(KIT_String& path, bool select)
{
  return IGraphics::RevealPathInExplorerOrFinder(path, select);
}

// Answers queries only: a change of appearance reaches the graphics object through the view's
// OnAppearance, which is given the new state and doesn't ask here.
EUIAppearance IGraphicsMac::GetUIAppearance() const
{
  return IGraphics::GetUIAppearance();
}

int IGraphicsMac::GetUserOSVersion()
{
  // 0 compares below any packed release, such as 0x060100 for 6.1.0, so a minimum-version test
  // fails.
  return 0;
}

} // namespace iplugin::igraphics
