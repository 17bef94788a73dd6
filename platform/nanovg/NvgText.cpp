// Fonts from memory (FreeType), text layout by the font's own metrics, line breaking, and glyph drawing with Cairo.
#include "platform/nanovg/NvgContext.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace nvgimpl
{

struct Font
{
  std::string name;
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr; // owns the FreeType face (and owned bytes) through its user data
  int unitsPerEm = 0;
  int ascender = 0; // hhea, font units; descender negative
  int descender = 0;
  int lineGap = 0;
  std::unordered_map<unsigned, GlyphMetrics> glyphs; // by glyph index
};

} // namespace nvgimpl

using namespace nvgimpl;

namespace
{

// FreeType's library object is not thread-safe for creating and freeing faces; one per process, under a mutex.
std::mutex sFreeTypeMutex;
FT_Library sFreeType = nullptr;

FT_Library FreeType()
{
  if (!sFreeType && FT_Init_FreeType(&sFreeType) != 0) sFreeType = nullptr;
  return sFreeType;
}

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
    std::lock_guard<std::mutex> lock(sFreeTypeMutex);
    FT_Done_Face(owner->face);
  }
  std::free(owner->ownedBytes);
  delete owner;
}

const cairo_font_options_t* FontOptions()
{
  // Unhinted outlines and metrics: text measures the same at every scale.
  static cairo_font_options_t* options = []
  {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    return o;
  }();
  return options;
}

// One UTF-8 code point from [p, end); an invalid or cut sequence reads as U+FFFD and consumes one byte.
unsigned Decode(const char*& p, const char* end)
{
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const unsigned c = s[0];
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || end - p < len)
  {
    p++;
    return 0xFFFD;
  }
  unsigned cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int i = 1; i < len; i++)
  {
    if ((s[i] & 0xC0) != 0x80)
    {
      p++;
      return 0xFFFD;
    }
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  p += len;
  return cp;
}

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

long Kerning(Font& f, unsigned prev, unsigned gid)
{
  if (!prev || !FT_HAS_KERNING(f.face)) return 0;
  FT_Vector k{0, 0};
  if (FT_Get_Kerning(f.face, prev, gid, FT_KERNING_UNSCALED, &k) != 0) return 0;
  return k.x;
}

Font* CurrentFont(NVGcontext* ctx)
{
  const State& s = ctx->Top();
  if (s.fontId < 0 || s.fontId >= (int)ctx->fonts.size()) return nullptr;
  if (!(s.fontSize > 0.f) || !std::isfinite(s.fontSize)) return nullptr;
  return ctx->fonts[s.fontId];
}

// Frame-unit scale of one font unit at the current size: the size is the ascender-to-descender height.
float UnitScale(NVGcontext* ctx, const Font& f)
{
  return ctx->Top().fontSize / (float)(f.ascender - f.descender);
}

struct Layout
{
  std::vector<cairo_glyph_t> glyphs; // x in font units from the run's start, y 0
  double advance = 0.0;              // font units
  double inkMin = 0.0, inkMax = 0.0; // font units; inkMax < inkMin when nothing has ink
};

void LayOut(Font& f, const char* s, const char* end, Layout& out)
{
  out.glyphs.clear();
  out.advance = 0.0;
  out.inkMin = 1.0, out.inkMax = 0.0;
  double x = 0.0;
  unsigned prev = 0;
  while (s < end)
  {
    const unsigned cp = Decode(s, end);
    const unsigned gid = FT_Get_Char_Index(f.face, cp);
    x += (double)Kerning(f, prev, gid);
    const GlyphMetrics& m = Metrics(f, gid);
    out.glyphs.push_back(cairo_glyph_t{gid, x, 0.0});
    if (m.xMax >= m.xMin)
    {
      const double lo = x + m.xMin, hi = x + m.xMax;
      if (out.inkMax < out.inkMin)
        out.inkMin = lo, out.inkMax = hi;
      else
        out.inkMin = std::min(out.inkMin, lo), out.inkMax = std::max(out.inkMax, hi);
    }
    x += m.advance;
    prev = gid;
  }
  out.advance = x;
}

// The run's start x and baseline y for the alignment, in user units.
void Align(NVGcontext* ctx, const Font& f, float k, double advance, float x, float y, float& ox, float& oy)
{
  const int align = ctx->Top().textAlign;
  ox = x;
  if (align & NVG_ALIGN_CENTER)
    ox = x - (float)(advance * k * 0.5);
  else if (align & NVG_ALIGN_RIGHT)
    ox = x - (float)(advance * k);
  oy = y;
  if (align & NVG_ALIGN_TOP)
    oy = y + f.ascender * k;
  else if (align & NVG_ALIGN_MIDDLE)
    oy = y + (f.ascender + f.descender) * 0.5f * k;
  else if (align & NVG_ALIGN_BOTTOM)
    oy = y + f.descender * k;
}

// A run laid out and aligned at (x, y): glyph x in font units, k frame units per font unit, (ox, oy) its start on
// the baseline in user units.
struct PlacedRun
{
  Layout run;
  float k = 0.f, ox = 0.f, oy = 0.f;
};

void Place(NVGcontext* ctx, Font& f, float x, float y, const char* string, const char* end, PlacedRun& out)
{
  if (!end) end = string + std::strlen(string);
  LayOut(f, string, end, out.run);
  out.k = UnitScale(ctx, f);
  Align(ctx, f, out.k, out.run.advance, x, y, out.ox, out.oy);
}

bool IsNewline(unsigned c)
{
  return c == '\n' || c == '\r' || c == 0x85;
}

bool IsSpace(unsigned c)
{
  return c == ' ' || c == '\t' || c == 0x0B || c == 0x0C || c == 0xA0;
}

} // namespace

namespace nvgimpl
{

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

int nvgCreateFontFaceMem(NVGcontext* ctx, const char* name, unsigned char* data, int ndata, int faceIndex, int freeData)
{
  unsigned char* owned = freeData ? data : nullptr;
  auto refuse = [owned]
  {
    std::free(owned);
    return -1;
  };
  if (!ctx || !name || !data || ndata <= 0 || faceIndex < 0) return refuse();
  FT_Face face = nullptr;
  {
    std::lock_guard<std::mutex> lock(sFreeTypeMutex);
    if (!FreeType() || FT_New_Memory_Face(sFreeType, data, ndata, faceIndex, &face) != 0) return refuse();
  }
  auto* f = new Font;
  f->name = name;
  f->face = face;
  f->unitsPerEm = face->units_per_EM;
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
    f->ascender = hhea->Ascender, f->descender = hhea->Descender, f->lineGap = hhea->Line_Gap;
  else
    f->ascender = face->ascender, f->descender = face->descender,
    f->lineGap = face->height - (face->ascender - face->descender);
  auto* owner = new FaceOwner{face, owned};
  // A zero em size or a zero ascender-to-descender height has no size to scale text by: refused.
  if (f->unitsPerEm <= 0 || f->ascender - f->descender <= 0)
  {
    delete f;
    ReleaseFace(owner);
    return -1;
  }
  f->cairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
  if (cairo_font_face_status(f->cairoFace) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(f->cairoFace, &sFaceKey, owner, ReleaseFace) != CAIRO_STATUS_SUCCESS)
  {
    cairo_font_face_destroy(f->cairoFace);
    delete f;
    ReleaseFace(owner);
    return -1;
  }
  ctx->fonts.push_back(f);
  return (int)ctx->fonts.size() - 1;
}

void nvgFontSize(NVGcontext* ctx, float size)
{
  ctx->Top().fontSize = size;
}

void nvgFontBlur(NVGcontext* ctx, float blur)
{
  ctx->Top().fontBlur = blur;
}

void nvgFontFace(NVGcontext* ctx, const char* font)
{
  ctx->Top().fontId = -1;
  if (!font) return;
  for (size_t i = 0; i < ctx->fonts.size(); i++)
    if (ctx->fonts[i]->name == font)
    {
      ctx->Top().fontId = (int)i;
      return;
    }
}

void nvgTextAlign(NVGcontext* ctx, int align)
{
  ctx->Top().textAlign = align;
}

float nvgText(NVGcontext* ctx, float x, float y, const char* string, const char* end)
{
  Font* f = CurrentFont(ctx);
  if (!f || !string) return x;
  PlacedRun placed;
  Place(ctx, *f, x, y, string, end, placed);
  Layout& run = placed.run;
  const float k = placed.k, ox = placed.ox, oy = placed.oy;
  const float next = ox + (float)(run.advance * k);

  cairo_t* cr = Target(ctx);
  if (!cr || run.glyphs.empty() || ScissorEmpty(ctx)) return next;
  for (cairo_glyph_t& g : run.glyphs) g.x = ox + g.x * k, g.y = oy;
  const State& s = ctx->Top();
  cairo_save(cr);
  ApplyScissor(ctx, cr);
  // Glyphs are placed in user units and drawn under the current transform, so scaled text stays sharp.
  cairo_matrix_t base, user, m;
  cairo_get_matrix(cr, &base);
  cairo_matrix_init(&user, s.xform[0], s.xform[1], s.xform[2], s.xform[3], s.xform[4], s.xform[5]);
  cairo_matrix_multiply(&m, &user, &base);
  cairo_matrix_t inverse = m;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
  {
    cairo_restore(cr);
    return next;
  }
  cairo_set_matrix(cr, &m);
  cairo_set_font_face(cr, f->cairoFace);
  const double em = (double)s.fontSize * f->unitsPerEm / (f->ascender - f->descender);
  cairo_matrix_t fm;
  cairo_matrix_init_scale(&fm, em, em);
  cairo_set_font_matrix(cr, &fm);
  cairo_set_font_options(cr, FontOptions());
  const NVGcolor c = s.fill.innerColor; // text is drawn in the fill colour
  cairo_set_source_rgba(cr, std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
                        std::clamp(c.a, 0.f, 1.f));
  cairo_operator_t op = s.op;
  if (op == CAIRO_OPERATOR_CLEAR)
  {
    op = CAIRO_OPERATOR_DEST_OUT; // as for shapes: clear under the glyphs
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
  }
  cairo_set_operator(cr, op);
  if (!OpIsUnbounded(op))
    cairo_show_glyphs(cr, run.glyphs.data(), (int)run.glyphs.size());
  else
  {
    cairo_new_path(cr);
    cairo_glyph_path(cr, run.glyphs.data(), (int)run.glyphs.size());
    cairo_clip(cr);
    cairo_paint(cr);
  }
  cairo_restore(cr);
  return next;
}

float nvgTextBounds(NVGcontext* ctx, float x, float y, const char* string, const char* end, float* bounds)
{
  Font* f = CurrentFont(ctx);
  if (!f || !string)
  {
    if (bounds) bounds[0] = bounds[2] = x, bounds[1] = bounds[3] = y;
    return 0.f;
  }
  PlacedRun placed;
  Place(ctx, *f, x, y, string, end, placed);
  const Layout& run = placed.run;
  const float k = placed.k, ox = placed.ox, oy = placed.oy;
  const float advance = (float)(run.advance * k);
  if (bounds)
  {
    float minx = ox, maxx = ox + advance;
    if (run.inkMax >= run.inkMin)
    {
      minx = std::min(minx, ox + (float)(run.inkMin * k));
      maxx = std::max(maxx, ox + (float)(run.inkMax * k));
    }
    const float top = oy - f->ascender * k;
    bounds[0] = minx;
    bounds[1] = top;
    bounds[2] = maxx;
    bounds[3] = top + (f->ascender - f->descender + f->lineGap) * k;
  }
  return advance;
}

void nvgTextMetrics(NVGcontext* ctx, float* ascender, float* descender, float* lineh)
{
  Font* f = CurrentFont(ctx);
  const float k = f ? UnitScale(ctx, *f) : 0.f;
  if (ascender) *ascender = f ? f->ascender * k : 0.f;
  if (descender) *descender = f ? f->descender * k : 0.f;
  if (lineh) *lineh = f ? (f->ascender - f->descender + f->lineGap) * k : 0.f;
}

int nvgTextBreakLines(NVGcontext* ctx, const char* string, const char* end, float breakRowWidth, NVGtextRow* rows,
                      int maxRows)
{
  Font* f = CurrentFont(ctx);
  if (!f || !string || !rows || maxRows <= 0) return 0;
  if (!end) end = string + std::strlen(string);
  const float k = UnitScale(ctx, *f);
  const double limit = breakRowWidth / k; // font units

  int nrows = 0;
  const char* p = string;
  auto emit = [&](const char* start, const char* rowEnd, const char* next, double width)
  {
    const float w = (float)(width * k);
    rows[nrows++] = NVGtextRow{start, rowEnd, next, w, 0.f, w};
    p = next;
  };
  while (nrows < maxRows && p < end)
  {
    // White space at a row's start is dropped; a row of nothing but white space is no row.
    const char* q = p;
    unsigned c = 0;
    while (q < end)
    {
      const char* n = q;
      c = Decode(n, end);
      if (!IsSpace(c)) break;
      q = n;
    }
    if (q >= end) break;
    const char* rowStart = q;
    const char* wordEnd = q; // end of the last character that is not white space
    double wordEndX = 0.0;
    const char* breakEnd = nullptr; // the row may end here and go on at breakNext
    double breakX = 0.0;
    const char* breakNext = nullptr;
    bool afterSpace = false;
    double x = 0.0;
    unsigned prev = 0;
    bool done = false;
    while (!done)
    {
      if (q >= end)
      {
        emit(rowStart, wordEnd, end, wordEndX);
        break;
      }
      const char* n = q;
      c = Decode(n, end);
      if (IsNewline(c))
      {
        if (c == '\r' && n < end && *n == '\n') n++; // "\r\n" is one line end
        emit(rowStart, wordEnd, n, wordEndX);
        break;
      }
      const unsigned gid = FT_Get_Char_Index(f->face, c);
      x += (double)Kerning(*f, prev, gid);
      const double right = x + Metrics(*f, gid).advance;
      prev = gid;
      if (IsSpace(c))
      {
        afterSpace = true;
      }
      else
      {
        if (afterSpace)
        {
          breakEnd = wordEnd, breakX = wordEndX, breakNext = q;
          afterSpace = false;
        }
        if (right > limit && q > rowStart)
        {
          // Too wide: end at the last word boundary, or split a word that fills the row alone at this character.
          if (breakNext)
            emit(rowStart, breakEnd, breakNext, breakX);
          else
            emit(rowStart, q, q, wordEndX);
          done = true;
          continue;
        }
        wordEnd = n, wordEndX = right;
      }
      x = right;
      q = n;
    }
  }
  return nrows;
}
