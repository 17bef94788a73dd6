// The graphics objects' hold on the process's font descriptors (apart from the toolkit's own font record).
#include "IGraphics/IGraphicsFonts.h"

namespace iplugin::igraphics
{

void RetainFontDescriptors()
{
  KIT_MutexLock lock(&sFontDescriptorCache.mMutex);
  sFontDescriptorCache.Retain();
}

void ReleaseFontDescriptors()
{
  KIT_MutexLock lock(&sFontDescriptorCache.mMutex);
  sFontDescriptorCache.Release();
}

} // namespace iplugin::igraphics
