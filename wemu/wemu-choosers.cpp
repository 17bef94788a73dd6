// The colour and font choosers over the layer's 0x00RRGGBB colours and LOGFONT records.
#include "wemu/wemu-miscdlg.h"

#include "platform/Prompts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// A component in 0..1 as 0..255, rounded; out-of-range and non-finite values are clamped (NaN gives 0).
uint32_t ToByte(double component)
{
  const double v = std::floor(component * 255.0 + 0.5);
  if (!(v > 0.0)) return 0;
  return uint32_t(std::min(v, 255.0));
}
} // namespace

BOOL WEMU_ChooseColor(HWND, uint32_t* color, int, uint32_t*)
{
  if (!color) return 0;
  const platform::Rgb initial{((*color >> 16) & 0xFF) / 255.0, ((*color >> 8) & 0xFF) / 255.0, (*color & 0xFF) / 255.0};
  const std::optional<platform::Rgb> chosen = platform::Prompts().ChooseColor("", initial);
  if (!chosen) return 0;
  *color = (ToByte(chosen->r) << 16) | (ToByte(chosen->g) << 8) | ToByte(chosen->b);
  return 1;
}

BOOL WEMU_ChooseFont(HWND, LOGFONT* font)
{
  if (!font) return 0;
  const int size = font->lfHeight > 0 ? font->lfHeight : font->lfHeight < 0 ? -font->lfHeight : font->lfWidth;
  platform::FontSpec initial;
  initial.family.assign(font->lfFaceName, strnlen(font->lfFaceName, sizeof font->lfFaceName));
  initial.size = std::abs(double(size));
  initial.bold = font->lfWeight >= 700;
  initial.italic = font->lfItalic != 0;
  const std::optional<platform::FontSpec> chosen = platform::Prompts().ChooseFont("", initial);
  if (!chosen) return 0;

  const LOGFONT before = *font;
  const double rounded = std::isfinite(chosen->size) ? std::floor(chosen->size + 0.5) : double(size);
  if (rounded != double(size) && rounded >= 1.0 && rounded <= 10000.0)
  {
    font->lfHeight = int32_t(rounded);
    font->lfWidth = 0;
  }
  memset(font->lfFaceName, 0, sizeof font->lfFaceName);
  // Within 32 bytes, cut at a character boundary so the name stays valid UTF-8.
  size_t length = std::min(chosen->family.size(), sizeof font->lfFaceName - 1);
  while (length > 0 && length < chosen->family.size() && (chosen->family[length] & 0xC0) == 0x80) length--;
  memcpy(font->lfFaceName, chosen->family.data(), length);
  font->lfItalic = chosen->italic ? 1 : 0;
  font->lfWeight = chosen->bold ? 700 : 400;
  // Bytes after the name's end are not part of the record's value.
  return before.lfHeight != font->lfHeight || before.lfWidth != font->lfWidth || before.lfWeight != font->lfWeight ||
         before.lfItalic != font->lfItalic ||
         strncmp(before.lfFaceName, font->lfFaceName, sizeof font->lfFaceName) != 0;
}
