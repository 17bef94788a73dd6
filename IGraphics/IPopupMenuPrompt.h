// A popup menu model in the prompt service's terms and back: the items a menu prompt shows, and the model menu an
// answered path chooses in.
#pragma once

#include <vector>

#include "IGraphics/IPopupMenu.h"
#include "platform/Prompts.h"

namespace iplugin::igraphics
{

// One prompt item per model item, separators included, so prompt positions are model positions; titles carry the
// menu's number prefix (kind 1 "1: ", 2 "01: ", 3 "001: "; the width is a minimum; other kinds none).
void AppendPromptItems(const IPopupMenu& menu, std::vector<platform::MenuPromptItem>& out);

// The (sub)menu holding the item that path leads to, with its chosen index set; null when path names no item that
// can be chosen (empty, out of range, a separator, a disabled item or an item that opens a submenu). A heading
// can be chosen unless it is disabled.
IPopupMenu* FollowPromptAnswer(IPopupMenu& menu, const std::vector<int>& path);

} // namespace iplugin::igraphics
