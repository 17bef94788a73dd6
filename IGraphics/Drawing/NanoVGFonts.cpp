// The drawing back end's use of the process-wide font cache.
#include "IGraphics/Drawing/NanoVGFonts.h"

#include "IGraphics/IGraphicsFonts.h"
#include "platform/nanovg/NanoVG.h"

#include <memory>

namespace iplugin::igraphics::nanovg_fonts
{

// Shares font bytes between drawing contexts: every function here locks the cache's mutex before
// it touches sFontCache, and RegisterFont serves a context from the cache or fills the cache from
// the platform font. Contexts read the cached bytes in place, so a back end must keep its Retain
// until its contexts are done with them.
void RetainFontCache()
{
  KIT_MutexLock lock(&sFontCache.mMutex);
  sFontCache.Retain();
}

void ReleaseFontCache()
{
  KIT_MutexLock lock(&sFontCache.mMutex);
  sFontCache.Release();
}

bool RegisterFont(NVGcontext* ctx, const char* fontID, const PlatformFont* font)
{
  if (!ctx || !fontID) return false;
  KIT_MutexLock lock(&sFontCache.mMutex);
  if (IFontData* cached = sFontCache.Find(fontID, 1.0))
  {
    // The context reads the cache's bytes; they stay the cache's (do-not-free).
    nvgCreateFontFaceMem(ctx, fontID, const_cast<uint8_t*>(cached->Get()), cached->GetSize(), cached->GetFaceIdx(), 0);
    return true;
  }
  if (!font) return false;
  std::unique_ptr<IFontData> data = font->GetFontData();
  if (!data || !data->IsValid()) return false;
  if (nvgCreateFontFaceMem(ctx, fontID, const_cast<uint8_t*>(data->Get()), data->GetSize(), data->GetFaceIdx(), 0) ==
      -1)
    return false;
  // Moving the unique_ptr leaves the font data at its address, so the pointer the context was just
  // given stays good once the cache owns it.
  sFontCache.Add(std::move(data), fontID, 1.0);
  return true;
}

int CachedFontCount()
{
  KIT_MutexLock lock(&sFontCache.mMutex);
  return sFontCache.Count();
}

} // namespace iplugin::igraphics::nanovg_fonts
