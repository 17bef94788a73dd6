// The default responder of the library's prompts.
#include "instrument/presets/LibraryPrompts.h"

#include "KIT/KIT_AsciiCase.h"
#include "platform/Prompts.h"
#include "platform/platform_Reveal.h"

namespace
{
// Nothing is captured by these functions: each one asks platform::Prompts() when it is called, so
// a prompt responder installed after this set was built is still used.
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
    prompt.note = request.note;
    // For "scl" this gives the label ".scl files" and the pattern "scl"; with an empty extension
    // no type is added.
    if (!request.extension.empty()) prompt.types.push_back({"." + request.extension + " files", {request.extension}});
    if (request.action == EFilePromptAction::kSave) prompt.saveExtension = request.extension;
    const platform::FileAnswer answer = platform::Prompts().ChooseFile(prompt);
    // Only the first path counts, and an answer without paths becomes "", which callers read as
    // cancelled.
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
  p.confirm = [](const std::string& text, const std::string& yes)
  {
    platform::MessagePrompt prompt;
    prompt.title = "Ardelon4";
    prompt.text = text;
    prompt.buttons = {yes, "Cancel"};
    prompt.defaultButton = 1;
    // Buttons count from 0 in the order listed, so any result but the first button is a no.
    return platform::Prompts().Message(prompt) == 0;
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

std::string ChooseLibraryFile(const FilePromptRequest& request)
{
  LibraryPrompts& prompts = Ardelon4LibraryPrompts();
  // Calling an empty std::function would throw, so a cleared chooser counts as cancelled.
  std::string chosen = prompts.chooseFile ? prompts.chooseFile(request) : std::string();
  if (chosen.empty() || request.action != EFilePromptAction::kSave || request.extension.empty()) return chosen;
  // The folder is cut off first, or "/x/.adl4" would pass the length test below as a named file.
  const size_t slash = chosen.find_last_of('/');
  const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  // A name that is only the extension (".adl4") is a hidden file, not a named one: it gets the extension too.
  const std::string ending = "." + request.extension;
  if (name.size() <= ending.size() ||
      KIT_CompareNoCase(name.c_str() + name.size() - ending.size(), ending.c_str()) != 0)
    chosen += ending;
  return chosen;
}

void ResetLibraryPrompts()
{
  // Assigns into the shared object, so references already held stay valid and all four members are
  // replaced together.
  Ardelon4LibraryPrompts() = Defaults();
}
