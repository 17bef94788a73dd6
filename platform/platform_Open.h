// Opening web addresses, documents and applications of the desktop, always through an argument vector.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform
{

// Opens a URI (a web address or a file URI) with the desktop's default handler. False when it was refused or no
// handler is installed for it.
bool OpenUri(const std::string& uri);
// Replaces the desktop's handler for every URI opened from now on (tests); an empty function restores it.
void SetUriOpener(std::function<bool(const std::string& uri)> opener);
// Whether text begins with a URI scheme ("https:", "file:", "mailto:"): a letter, then letters, digits, '+', '-'
// or '.', then ':', with at least two characters before the colon.
bool HasUriScheme(const std::string& text);
// Opens a local file with its default application.
bool OpenDocument(const std::string& path);
// Starts an application: a path to an executable or a program name on PATH, with args as its arguments, each
// one argument whatever it holds (no shell sees them); the text editor of the desktop when textEditor is set.
// Does not wait for it.
bool LaunchApplication(const std::string& program, const std::vector<std::string>& args, bool textEditor = false);

} // namespace platform
