// One font face as text drawing uses it: its FreeType face, the Cairo face that draws it, the metrics text is laid
// out by, and the installed faces that stand in for the characters it lacks.
//
// A face registered by the program belongs to one context. Faces that stand in for missing characters are found
// through fontconfig (NvgFallback.cpp), loaded once and shared by every context for the rest of the process. All
// of it runs on the thread that draws (main thread); FreeType's library is shared under its own mutex because
// Cairo may let go of a face on another thread.
#pragma once

#include "platform/nanovg/NvgContext.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>
#include <unordered_map>

namespace nvgimpl
{

// What a character is drawn with when the face it was asked of has no glyph for it.
struct Substitute
{
  Font* face = nullptr; // the installed face drawing it; null: no installed face has it
  unsigned gid = 0;     // the glyph in that face
  GlyphMetrics metrics{0, 0, -1};
};

struct Font
{
  std::string name;
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr; // owns the FreeType face (and owned bytes) through its user data
  int unitsPerEm = 0;
  int ascender = 0; // hhea, font units; descender negative
  int descender = 0;
  int lineGap = 0;
  std::unordered_map<unsigned, GlyphMetrics> glyphs;    // by glyph index
  std::unordered_map<unsigned, Substitute> substitutes; // by code point: characters this face has no glyph for
};

// FreeType's library object, made on first use; null when FreeType cannot start. Hold the mutex while creating or
// freeing faces.
extern std::mutex sFreeTypeMutex;
FT_Library FreeType();

// A font around a face just opened (under sFreeTypeMutex); ownedBytes (malloc'd, may be null) are freed with the
// face. Null when the face has no em size or no ascender-to-descender height to scale text by, or Cairo refuses
// it; the face and the bytes are then released.
Font* MakeFont(const std::string& name, FT_Face face, unsigned char* ownedBytes);

// The unscaled advance and ink of one glyph, font units; cached in the font.
const GlyphMetrics& Metrics(Font& f, unsigned gid);

// The installed face and glyph that draw cp, preferring faces of like's family, weight and slant; no face when no
// installed font has one. The face is loaded on first use and kept for the process.
Substitute FindSubstitute(const Font& like, unsigned cp);

} // namespace nvgimpl
