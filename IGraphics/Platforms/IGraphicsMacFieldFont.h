// The face a native text field shows for a font id: what the font caches hold for the editor's loaded fonts.
#pragma once

#include <string>

namespace iplugin::igraphics
{

struct FieldFont
{
  std::string family;
  std::string style;
  double emRatio = 0.0; // em size per unit of the toolkit's size (ascender to descender)
};

// The descriptor cached for fontID, copied; false when the font was never loaded through LoadFont.
bool FieldFontFor(const char* fontID, FieldFont& font);

} // namespace iplugin::igraphics
