// Showing a file in the desktop's file browser.
#pragma once

#include <string>

namespace platform
{

// Asks the session's file manager (org.freedesktop.FileManager1.ShowItems over D-Bus) to show path selected;
// when none answers, opens the folder holding path (or path itself when it is a folder) in the default file
// browser. The path is passed as a file URI, never through a shell. True when one of the two was accepted.
// Main thread; blocks for at most a couple of seconds waiting for the file manager.
bool RevealInFileBrowser(const std::string& path);

} // namespace platform
