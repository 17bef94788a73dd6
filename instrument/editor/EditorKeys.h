// The editor's key handler: keys the control under the mouse did not take.
#pragma once

#include "IGraphics/IKeyPress.h"

class Ardelon4Editor;

// Whether the key was handled. Main thread.
bool EditorKeyHandler(Ardelon4Editor& editor, const iplugin::igraphics::IKeyPress& key, bool isUp);

// The page a key shows (Ctrl+M the main page, Ctrl+1..6 the oscillators, Ctrl+A, Ctrl+P, Ctrl+S the amplitude and
// phase matrices and Speed), or null for any other key. The host keeps Ctrl+, and Ctrl+Q for itself.
const char* PageForKey(const iplugin::igraphics::IKeyPress& key);
