// The default responder of the library's prompts.
#include "instrument/presets/LibraryPrompts.h"

#include "platform/Prompts.h"
#include "platform/platform_Reveal.h"

namespace
{
LibraryPrompts Defaults()
{
  LibraryPrompts p;
  p.chooseFile = [](const FilePromptRequest& request)
  {
    platform::FilePrompt prompt;
    prompt.kind = request.action == EFilePromptAction::kSave ? platform::FilePrompt::Kind::Save
                                                             : platform::FilePrompt::Kind::Open;
    prompt.folder = request.folder;
    prompt.name = request.fileName;
    if (!request.extension.empty()) prompt.types.push_back({"." + request.extension + " files", {request.extension}});
    const platform::FileAnswer answer = platform::Prompts().ChooseFile(prompt);
    return answer.paths.empty() ? std::string() : answer.paths.front();
  };
  p.showMessage = [](const std::string& text)
  {
    platform::MessagePrompt prompt;
    prompt.title = "Ardelon4";
    prompt.text = text;
    prompt.buttons = {"OK"};
    platform::Prompts().Message(prompt);
  };
  p.reveal = [](const std::string& path) { platform::RevealInFileBrowser(path); };
  return p;
}
} // namespace

LibraryPrompts& Ardelon4LibraryPrompts()
{
  static LibraryPrompts sPrompts = Defaults();
  return sPrompts;
}

void ResetLibraryPrompts()
{
  Ardelon4LibraryPrompts() = Defaults();
}
