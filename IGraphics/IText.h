// IText: a text style (font, size, colours, rotation, alignment) and the toolkit's default styles.
#pragma once

#include <cstring>

#include "IGraphics/IColor.h"
#include "IGraphics/IGraphicsConstants.h"

namespace iplugin::igraphics
{

// fontID names a font registered with LoadFont, not a file. A plain value.
struct IText
{
  static constexpr int kMaxFontIDLength = 64;

  char fontID[kMaxFontIDLength] = "Roboto-Regular";
  float size = 14.0f; // points
  IColor fgColor = DEFAULT_TEXT_FGCOLOR;
  IColor textEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor textEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR;
  float angle = 0.0f; // degrees, clockwise on screen
  ETextAlignH align = ETextAlignH::Centre;
  ETextAlignV valign = ETextAlignV::Middle;

  IText() = default;
  // A font identifier longer than 63 bytes is cut.
  IText(float size_, const IColor& color, const char* font = nullptr, ETextAlignH align_ = ETextAlignH::Centre,
        ETextAlignV valign_ = ETextAlignV::Middle, float angle_ = 0.0f,
        const IColor& entryBG = DEFAULT_TEXTENTRY_BGCOLOR, const IColor& entryFG = DEFAULT_TEXTENTRY_FGCOLOR)
      : size(size_), fgColor(color), textEntryBGColor(entryBG), textEntryFGColor(entryFG), angle(angle_), align(align_),
        valign(valign_)
  {
    if (font) SetFont(font);
  }

  void SetFont(const char* font)
  {
    std::strncpy(fontID, font ? font : "", kMaxFontIDLength - 1);
    fontID[kMaxFontIDLength - 1] = '\0';
  }
};

inline const IText DEFAULT_TEXT;
inline const IText DEFAULT_LABEL_TEXT(19.0f, COLOR_BLACK, "Roboto-Regular", ETextAlignH::Centre, ETextAlignV::Top);
inline const IText DEFAULT_VALUE_TEXT(14.0f, COLOR_BLACK, "Roboto-Regular", ETextAlignH::Centre, ETextAlignV::Bottom);

} // namespace iplugin::igraphics
