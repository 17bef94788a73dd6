// The default responder of the library's prompts.
#include "instrument/presets/LibraryPrompts.h"

#include <cstdio>

#include "platform/platform_Reveal.h"

namespace
{
LibraryPrompts Defaults()
{
  LibraryPrompts p;
  p.chooseFile = [](const FilePromptRequest&) { return std::string(); };
  p.showMessage = [](const std::string& text) { std::printf("Ardelon4: %s\n", text.c_str()); };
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
