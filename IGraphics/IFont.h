// PlatformFontPtr: the font a loader found on the platform, handed from the loader to the drawing back end and to
// the platform's font cache during one LoadFont (the font itself: IGraphics/IGraphicsFonts.h).
#pragma once

#include "IGraphics/IGraphicsFonts.h"

#include <memory>

namespace iplugin::igraphics
{

using PlatformFontPtr = std::unique_ptr<PlatformFont>;

} // namespace iplugin::igraphics
