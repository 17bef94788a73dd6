// The drawing back end's side of the process-wide font cache: font bytes kept once per process and registered with
// each vector drawing context without copying.
//
// Kept apart from the graphics object's headers on purpose: the font cache's records and the toolkit's font
// hand-over type live in different headers that must not meet in one source file.
#pragma once

#include <cstdint>

struct NVGcontext;

namespace iplugin::igraphics::nanovg_fonts
{

// A back end comes (Retain) or goes (Release); the last to go empties the cache.
void RetainFontCache();
void ReleaseFontCache();
// Registers fontID with ctx: from the cache when the id is there (true whatever the context answers), else from
// bytes (face faceIdx), which the cache then keeps. False for bytes that are not a usable font or a face the
// context refuses; nothing is cached then.
bool RegisterFont(NVGcontext* ctx, const char* fontID, const uint8_t* bytes, int size, int faceIdx);
// Entries in the cache (tests).
int CachedFontCount();

} // namespace iplugin::igraphics::nanovg_fonts
