// Font faces: creation from an opened FreeType face, release through Cairo, glyph metrics.
#include "platform/nanovg/NvgFont.h"

#include FT_TRUETYPE_TABLES_H

#include <cstdlib>

namespace nvgimpl
{

std::mutex sFreeTypeMutex;

namespace
{

// Read and written with sFreeTypeMutex held; it stays null after a failed start, so the next
// FreeType() call tries again.
FT_Library sFreeType = nullptr;

struct FaceOwner
{
  FT_Face face;
  unsigned char* ownedBytes;
};

cairo_user_data_key_t sFaceKey;

void ReleaseFace(void* p)
{
  auto* owner = static_cast<FaceOwner*>(p);
  {
    // ReleaseFace takes the mutex itself, so neither it nor MakeFont, which calls it on failure,
    // may be entered with the mutex held: std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(sFreeTypeMutex);
    FT_Done_Face(owner->face);
  }
  // Freed after FT_Done_Face, because a face opened from memory reads these bytes until it is
  // closed.
  std::free(owner->ownedBytes);
  delete owner;
}

} // namespace

FT_Library FreeType()
{
  if (!sFreeType && FT_Init_FreeType(&sFreeType) != 0) sFreeType = nullptr;
  return sFreeType;
}

Font* MakeFont(const std::string& name, FT_Face face, unsigned char* ownedBytes)
{
  auto* f = new Font;
  f->name = name;
  f->face = face;
  f->unitsPerEm = face->units_per_EM;
  // Without an hhea table the gap is what the line height leaves over: height 1200, ascender 800
  // and descender -200 give 1200 - 1000 = 200.
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
    f->ascender = hhea->Ascender, f->descender = hhea->Descender, f->lineGap = hhea->Line_Gap;
  else
    f->ascender = face->ascender, f->descender = face->descender,
    f->lineGap = face->height - (face->ascender - face->descender);
  auto* owner = new FaceOwner{face, ownedBytes};
  // A zero em size or a zero ascender-to-descender height has no size to scale text by: refused.
  if (f->unitsPerEm <= 0 || f->ascender - f->descender <= 0)
  {
    delete f;
    ReleaseFace(owner);
    return nullptr;
  }
  f->cairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
  if (cairo_font_face_status(f->cairoFace) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(f->cairoFace, &sFaceKey, owner, ReleaseFace) != CAIRO_STATUS_SUCCESS)
  {
    cairo_font_face_destroy(f->cairoFace);
    delete f;
    // The owner was never attached to the Cairo face on this path, so destroying that face does
    // not release it and it is released here, once.
    ReleaseFace(owner);
    return nullptr;
  }
  return f;
}

// A failed load is cached too, as zero advance and no ink. The reference survives later
// insertions, since unordered_map does not move its elements.
const GlyphMetrics& Metrics(Font& f, unsigned gid)
{
  auto it = f.glyphs.find(gid);
  if (it != f.glyphs.end()) return it->second;
  GlyphMetrics m{0, 0, -1};
  if (FT_Load_Glyph(f.face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
  {
    const FT_GlyphSlot g = f.face->glyph;
    m.advance = (int)g->advance.x;
    if (g->metrics.width > 0)
    {
      m.xMin = (int)g->metrics.horiBearingX;
      m.xMax = (int)(g->metrics.horiBearingX + g->metrics.width);
    }
  }
  return f.glyphs.emplace(gid, m).first->second;
}

void DeleteAllFonts(NVGcontext* ctx)
{
  for (Font* f : ctx->fonts)
  {
    cairo_font_face_destroy(f->cairoFace); // the face goes when Cairo's caches let go of it
    delete f;
  }
  ctx->fonts.clear();
}

} // namespace nvgimpl
