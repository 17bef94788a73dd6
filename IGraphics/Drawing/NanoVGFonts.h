// The drawing back end's side of the process-wide font cache: font bytes kept once per process and registered with
// each vector drawing context without copying.
#pragma once

struct NVGcontext;

namespace iplugin::igraphics
{
class PlatformFont;
}

namespace iplugin::igraphics::nanovg_fonts
{

// A back end comes (Retain) or goes (Release); the last to go empties the cache.
void RetainFontCache();
void ReleaseFontCache();
// Registers fontID with ctx: from the cache when the id is there (true whatever the context answers; font may be
// null), else from font's data (its bytes and face index), which the cache then keeps. False for data that is not
// a usable font or a face the context refuses; nothing is cached then.
bool RegisterFont(NVGcontext* ctx, const char* fontID, const PlatformFont* font);
// Entries in the cache (tests).
int CachedFontCount();

} // namespace iplugin::igraphics::nanovg_fonts
