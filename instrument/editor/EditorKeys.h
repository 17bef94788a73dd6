// The editor's key handler: keys the control under the mouse did not take.
#pragma once

#include "IGraphics/IKeyPress.h"

class Ardelon4Editor;

// Whether the key was handled. Main thread.
bool EditorKeyHandler(Ardelon4Editor& editor, const iplugin::igraphics::IKeyPress& key, bool isUp);
