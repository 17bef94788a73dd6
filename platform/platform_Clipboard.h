// The desktop's clipboard: typed contents (text, file lists, raw bytes under a type name) read and published.
//
// Reading waits for the owner's answer (a nested main loop), so it runs on the main thread with the main loop
// free to turn. Publishing takes ownership of the clipboard and keeps the contents until another owner replaces
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

// The type name under which text is published and recognised.
extern const char* const kClipboardTextType;

// The contents to publish: text (when hasText), file paths, and raw bytes per type name.
struct ClipboardContents
{
  bool hasText = false;
  std::string text;
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> data;
};

// The type names present, in the owner's order; text appears as kClipboardTextType.
std::vector<std::string> ClipboardTypes();
bool ClipboardHasFiles();
bool ClipboardText(std::string* utf8);
std::vector<std::string> ClipboardFiles(); // local file paths only
bool ClipboardData(const std::string& type, std::vector<uint8_t>* bytes);
// Replaces the clipboard's contents; with nothing in them the clipboard is cleared.
void PublishClipboard(const ClipboardContents& contents);

} // namespace platform
