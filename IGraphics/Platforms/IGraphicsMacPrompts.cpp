// The graphics object's prompts and system services: the message box, the file, folder and colour panels,
// opening addresses and files, revealing a file, the clipboard, dragging a file out, the appearance and the
// system's version. Every prompt goes through the prompt service, so a test responder answers it.
//
// A file or folder prompt given a completion function runs like a sheet: the call returns at once and the panel
// opens from the main loop; when the editor's view is gone by then, or by the time the panel is answered, nothing
// more happens (the function is not called, since what it would update went with the editor).
#include "IGraphics/Platforms/IGraphicsMac.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "IGraphics/Platforms/IGraphicsView.h"
#include "platform/Prompts.h"
#include "platform/platform_Canvas.h"
#include "platform/platform_Clipboard.h"
#include "platform/platform_EditorView.h"
#include "platform/platform_FileDrag.h"
#include "platform/platform_Folders.h"
#include "platform/platform_Later.h"
#include "platform/platform_Open.h"
#include "platform/platform_Reveal.h"

namespace iplugin::igraphics
{

namespace
{

const char* OrEmpty(const char* text)
{
  return text ? text : "";
}

// The buttons of a message box type, left to right; a type outside the table shows the platform's one button.
std::vector<std::string> MessageButtons(EMsgBoxType type)
{
  switch (type)
  {
  case EMsgBoxType::OK:
    return {"OK"};
  case EMsgBoxType::OKCancel:
    return {"OK", "Cancel"};
  case EMsgBoxType::YesNoCancel:
    return {"Yes", "No", "Cancel"};
  case EMsgBoxType::YesNo:
    return {"Yes", "No"};
  case EMsgBoxType::RetryCancel:
    return {"Retry", "Cancel"};
  default:
    return {"OK"};
  }
}

// The answer for the button at index (-1: closed without a button).
EMsgBoxResult MessageAnswer(EMsgBoxType type, int index)
{
  switch (type)
  {
  case EMsgBoxType::OK:
    return EMsgBoxResult::OK;
  case EMsgBoxType::OKCancel:
    return index == 0 ? EMsgBoxResult::OK : EMsgBoxResult::Cancel;
  case EMsgBoxType::YesNoCancel:
    return index == 0 ? EMsgBoxResult::Yes : index == 1 ? EMsgBoxResult::No : EMsgBoxResult::Cancel;
  case EMsgBoxType::YesNo:
    return index == 0 ? EMsgBoxResult::Yes : EMsgBoxResult::No;
  case EMsgBoxType::RetryCancel:
    return index == 0 ? EMsgBoxResult::Retry : EMsgBoxResult::Cancel;
  default:
    return EMsgBoxResult::Cancel;
  }
}

// The allowed types of a file prompt: the words of extensions, split at single spaces; none for "".
std::vector<platform::FileType> FileTypes(const char* extensions)
{
  std::vector<platform::FileType> types;
  const std::string text = OrEmpty(extensions);
  if (text.empty()) return types;
  platform::FileType type;
  size_t start = 0;
  while (start <= text.size())
  {
    const size_t space = text.find(' ', start);
    const std::string word = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
    if (!word.empty()) type.extensions.push_back(word);
    if (space == std::string::npos) break;
    start = space + 1;
  }
  for (const std::string& e : type.extensions)
  {
    if (!type.description.empty()) type.description.append(", ");
    type.description.append("*.").append(e);
  }
  if (!type.extensions.empty()) types.push_back(type);
  return types;
}

// The completion of a file prompt: on a choice, fileName gets the full path and path its folder with a '/'.
void CompleteFile(const platform::FileAnswer& answer, KIT_String& fileName, KIT_String& path,
                  const IFileDialogCompletionHandlerFunc& func)
{
  if (!answer.paths.empty())
  {
    const std::string& chosen = answer.paths.front();
    fileName.Set(chosen.c_str());
    const size_t slash = chosen.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash);
    folder.append("/");
    path.Set(folder.c_str());
  }
  if (func) func(fileName, path);
}

void CompleteFolder(const platform::FileAnswer& answer, KIT_String& dir, const IFileDialogCompletionHandlerFunc& func)
{
  if (!answer.paths.empty())
  {
    std::string chosen = answer.paths.front();
    if (chosen.empty() || chosen.back() != '/') chosen.append("/");
    dir.Set(chosen.c_str());
  }
  else
    dir.Set("");
  if (func)
  {
    const KIT_String noFile;
    func(noFile, dir);
  }
}

// An address names its scheme ("https:", "file:"); anything else is a file path, made absolute against the
// current folder.
std::string UriFor(const std::string& url)
{
  if (platform::HasUriScheme(url)) return url;
  std::string path = url;
  if (path[0] != '/')
  {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return "";
    path = std::string(cwd).append("/").append(url);
  }
  std::string uri = "file://";
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : path)
  {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain)
      uri += char(c);
    else
    {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

bool PathExists(const char* path)
{
  struct stat st;
  return path && *path && stat(path, &st) == 0;
}

int sUserOSVersion = 0;

} // namespace

EMsgBoxResult IGraphicsMac::ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                           IMsgBoxCompletionHandlerFunc completion)
{
  ReleaseMouseCapture();
  platform::MessagePrompt prompt;
  prompt.title = OrEmpty(caption);
  prompt.text = OrEmpty(caption);
  prompt.detail = OrEmpty(text);
  prompt.buttons = MessageButtons(type);
  const EMsgBoxResult answer = MessageAnswer(type, platform::Prompts().Message(prompt));
  if (completion) completion(answer);
  return answer;
}

void IGraphicsMac::PromptForFile(KIT_String& fileName, KIT_String& path, EFileAction action, const char* extensions,
                                 IFileDialogCompletionHandlerFunc completion)
{
  if (!mView)
  {
    fileName.Set("");
    return;
  }
  platform::FilePrompt prompt;
  prompt.name = fileName.Get();
  prompt.folder = path.Get();
  fileName.Set("");
  prompt.types = FileTypes(extensions);
  // Saving keeps to the given types; opening shows files of those types.
  prompt.kind = action == EFileAction::Save ? platform::FilePrompt::Kind::Save : platform::FilePrompt::Kind::Open;
  if (!completion)
  {
    CompleteFile(platform::Prompts().ChooseFile(prompt), fileName, path, nullptr);
    return;
  }
  const platform::WidgetLife life(mView->Platform().NativeWidget());
  platform::RunLater(
      [life, prompt, completion]()
      {
        if (!life.Alive()) return;
        const platform::FileAnswer answer = platform::Prompts().ChooseFile(prompt);
        if (!life.Alive()) return;
        KIT_String chosenFile, chosenPath;
        CompleteFile(answer, chosenFile, chosenPath, completion);
      });
}

void IGraphicsMac::PromptForDirectory(KIT_String& dir, IFileDialogCompletionHandlerFunc completion)
{
  // With no folder given the panel starts on the desktop, as the user's folders name it.
  if (!dir.Get()[0]) dir.Set(platform::FolderPath(platform::Folder::Desktop, false).c_str());
  platform::FilePrompt prompt;
  prompt.kind = platform::FilePrompt::Kind::Folder;
  prompt.title = "Choose a Directory";
  prompt.folder = dir.Get();
  // Without a view there is no window to hold a sheet: the panel runs modally, the function called at once.
  if (!completion || !mView)
  {
    CompleteFolder(platform::Prompts().ChooseFile(prompt), dir, completion);
    return;
  }
  const platform::WidgetLife life(mView->Platform().NativeWidget());
  platform::RunLater(
      [life, prompt, completion]()
      {
        if (!life.Alive()) return;
        const platform::FileAnswer answer = platform::Prompts().ChooseFile(prompt);
        if (!life.Alive()) return;
        KIT_String chosen;
        CompleteFolder(answer, chosen, completion);
      });
}

bool IGraphicsMac::PromptForColor(IColor& color, const char* /*prompt*/, IColorPickerHandlerFunc func)
{
  if (!mView) return false;
  mView->mColorPickerFunc = std::move(func);
  const platform::WidgetLife life(mView->Platform().NativeWidget());
  const platform::Rgba start{color.R / 255.0, color.G / 255.0, color.B / 255.0, color.A / 255.0};
  // The prompt text is not shown: the panel has its own title.
  return platform::Prompts().ShowColorPanel("", start,
                                            [this, life](const platform::Rgba& picked)
                                            {
                                              if (!life.Alive() || !mView || !mView->mColorPickerFunc) return;
                                              const IColor c(int(picked.a * 255.0), int(picked.r * 255.0),
                                                             int(picked.g * 255.0), int(picked.b * 255.0));
                                              const IColorPickerHandlerFunc func = mView->mColorPickerFunc;
                                              func(c);
                                            });
}

bool IGraphicsMac::OpenURL(const char* url, const char*, const char*, const char*)
{
  if (!url || !*url) return false;
  const std::string uri = UriFor(url);
  return !uri.empty() && platform::OpenUri(uri);
}

const char* IGraphicsMac::GetPlatformAPIStr()
{
  return "Cocoa";
}

bool IGraphicsMac::RevealPathInExplorerOrFinder(KIT_String& path, bool select)
{
  if (!PathExists(path.Get())) return false;
  if (select) return platform::RevealInFileBrowser(path.Get());
  return platform::OpenUri(UriFor(path.Get()));
}

EUIAppearance IGraphicsMac::GetUIAppearance() const
{
  return mView && platform::DarkAppearance() == 1 ? EUIAppearance::Dark : EUIAppearance::Light;
}

int IGraphicsMac::GetUserOSVersion()
{
  // The kernel's release, one byte each for major, minor and patch: 6.1.0 gives 0x060100.
  if (sUserOSVersion == 0)
  {
    struct utsname names;
    int major = 0, minor = 0, patch = 0;
    if (uname(&names) == 0 && std::sscanf(names.release, "%d.%d.%d", &major, &minor, &patch) >= 1)
      sUserOSVersion = (std::min(major, 255) << 16) | (std::min(minor, 255) << 8) | std::min(patch, 255);
  }
  return sUserOSVersion;
}

bool IGraphicsMac::GetTextFromClipboard(KIT_String& text)
{
  std::string found;
  const bool has = platform::ClipboardText(&found);
  text.Set(has ? found.c_str() : "");
  return has;
}

bool IGraphicsMac::SetTextInClipboard(const char* text)
{
  platform::ClipboardContents contents;
  contents.hasText = true;
  contents.text = OrEmpty(text);
  platform::PublishClipboard(contents);
  return true;
}

bool IGraphicsMac::SetFilePathInClipboard(const char* path)
{
  if (!path || !*path) return false;
  platform::ClipboardContents contents;
  contents.files.push_back(path);
  platform::PublishClipboard(contents);
  return true;
}

bool IGraphicsMac::InitiateExternalFileDragDrop(const char* path, const IRECT& iconBounds)
{
  if (mView && path && *path)
  {
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    ViewRect(iconBounds, GetDrawScale(), x, y, w, h);
    platform::BeginFileDrag(mView->Platform().NativeWidget(), path, x + w / 2.0, y + h / 2.0);
  }
  ReleaseMouseCapture();
  return true;
}

} // namespace iplugin::igraphics
