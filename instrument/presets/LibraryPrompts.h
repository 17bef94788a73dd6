// What the preset library and the tuning rows ask of the desktop: a file chooser, a message to the user, and
// showing a file in the file browser.
//
// Every one of these goes through the responder below, so that tests answer the chooser themselves and no test
// ever waits for a person or opens a window. The default responder goes through the platform's prompt service
// (the desktop's file chooser and message box, or the prompt responder a test installed there).
// Main thread only.
#pragma once

#include <functional>
#include <string>

enum class EFilePromptAction
{
  kOpen,
  kSave,
};

struct FilePromptRequest
{
  EFilePromptAction action = EFilePromptAction::kOpen;
  std::string fileName;  // proposed name (save), may be empty
  std::string folder;    // where the chooser starts
  std::string extension; // without the dot, e.g. "scl"
  std::string note;      // a line the chooser shows, e.g. where a bare name is saved; may be empty
};

struct LibraryPrompts
{
  // The chosen file's full path, or "" when the user cancelled.
  std::function<std::string(const FilePromptRequest&)> chooseFile;
  // A message the user must see (a failed save, a refused file).
  std::function<void(const std::string& text)> showMessage;
  // A yes-or-no question (replace a file?); true only when the user answered yes.
  std::function<bool(const std::string& text, const std::string& yes)> confirm;
  // Shows path in the desktop's file browser; never through a shell.
  std::function<void(const std::string& path)> reveal;
};

// Asks the responder for a file. A save whose chosen name does not end in the request's extension gets it (a
// dot elsewhere in the name, as in "E.Piano 1", is part of the name), so what is saved is what the scans and
// the browser list; "" when the user cancelled or there is no responder.
std::string ChooseLibraryFile(const FilePromptRequest& request);

// The responder in use. Assigning a member replaces it; ResetLibraryPrompts restores the defaults.
LibraryPrompts& Ardelon4LibraryPrompts();
void ResetLibraryPrompts();
