// Reading the font descriptor cache for the native text field, under the cache's mutex.
#include "IGraphics/Platforms/IGraphicsMacFieldFont.h"

#include "IGraphics/IGraphicsFonts.h"

namespace iplugin::igraphics
{

bool FieldFontFor(const char* fontID, FieldFont& font)
{
  KIT_MutexLock lock(&sFontDescriptorCache.mMutex);
  const FontDescriptor* found = FontHelpers::GetFontDescriptor(fontID);
  if (!found || found->emRatio <= 0.0) return false;
  font.family = found->family.Get();
  font.style = found->style.Get();
  font.emRatio = found->emRatio;
  return true;
}

} // namespace iplugin::igraphics
