// Fonts from memory (FreeType), text layout by the font's own metrics with installed faces standing in for the
// characters a font lacks, line breaking, and glyph drawing with Cairo.
#include "platform/nanovg/NvgFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace nvgimpl;

namespace
{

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

// Characters that steer text and show nothing of their own (joiners, direction marks, variation selectors): one
// that no installed face has takes no room, where any other character would show the missing-glyph box.
bool IsDefaultIgnorable(unsigned c)
{
  return c == 0x34F || c == 0x61C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
         (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

bool IsControl(unsigned c)
{
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// One character as text lays it out.
struct CharGlyph
{
  Font* face = nullptr; // the face drawing it; null: nothing is drawn
  unsigned gid = 0;
  double scale = 1.0; // the face's font units in the text font's units (both faces set at the same size)
  GlyphMetrics metrics{0, 0, -1};
};

// The glyph for c in text set in f: f's own, else the installed face that has one (each face scaled so that its
// ascender-to-descender height is the font size, on f's baseline), else f's missing-glyph box. Measuring, breaking
// and drawing all ask here, so what is measured is what is drawn.
CharGlyph GlyphOf(Font& f, unsigned c)
{
  const unsigned gid = FT_Get_Char_Index(f.face, c);
  if (gid != 0 || IsControl(c)) return CharGlyph{&f, gid, 1.0, Metrics(f, gid)};
  auto it = f.substitutes.find(c);
  if (it == f.substitutes.end()) it = f.substitutes.emplace(c, FindSubstitute(f, c)).first;
  const Substitute& sub = it->second;
  if (sub.face)
    return CharGlyph{sub.face, sub.gid, (double)(f.ascender - f.descender) / (sub.face->ascender - sub.face->descender),
                     sub.metrics};
  if (IsDefaultIgnorable(c)) return CharGlyph{};
  return CharGlyph{&f, 0, 1.0, Metrics(f, 0)};
}

// Kerning applies between two glyphs of the text's own face; a stand-in face is not kerned against its neighbours.
struct Kerner
{
  Font& font;
  unsigned prev = 0;
  double Before(const CharGlyph& g)
  {
    const double k = g.face == &font ? (double)Kerning(font, prev, g.gid) : 0.0;
    prev = g.face == &font ? g.gid : 0;
    return k;
  }
};

struct Layout
{
  std::vector<cairo_glyph_t> glyphs; // x in font units from the run's start, y 0
  std::vector<Font*> faces;          // the face of each glyph
  double advance = 0.0;              // font units
  double inkMin = 0.0, inkMax = 0.0; // font units; inkMax < inkMin when nothing has ink
};

void LayOut(Font& f, const char* s, const char* end, Layout& out)
{
  out.glyphs.clear();
  out.faces.clear();
  out.advance = 0.0;
  out.inkMin = 1.0, out.inkMax = 0.0;
  double x = 0.0;
  Kerner kern{f};
  while (s < end)
  {
    const CharGlyph g = GlyphOf(f, Decode(s, end));
    if (!g.face) continue;
    x += kern.Before(g);
    const GlyphMetrics& m = g.metrics;
    out.glyphs.push_back(cairo_glyph_t{g.gid, x, 0.0});
    out.faces.push_back(g.face);
    if (m.xMax >= m.xMin)
    {
      const double lo = x + m.xMin * g.scale, hi = x + m.xMax * g.scale;
      if (out.inkMax < out.inkMin)
        out.inkMin = lo, out.inkMax = hi;
      else
        out.inkMin = std::min(out.inkMin, lo), out.inkMax = std::max(out.inkMax, hi);
    }
    x += m.advance * g.scale;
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
    if (!FreeType() || FT_New_Memory_Face(FreeType(), data, ndata, faceIndex, &face) != 0) return refuse();
  }
  Font* f = MakeFont(name, face, owned);
  if (!f) return -1;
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
  const bool unbounded = OpIsUnbounded(op);
  if (unbounded) cairo_new_path(cr);
  // One span of glyphs per face, each face at its own em size.
  for (size_t i = 0; i < run.glyphs.size();)
  {
    Font* face = run.faces[i];
    size_t n = 1;
    while (i + n < run.glyphs.size() && run.faces[i + n] == face) n++;
    cairo_set_font_face(cr, face->cairoFace);
    const double em = (double)s.fontSize * face->unitsPerEm / (face->ascender - face->descender);
    cairo_matrix_t fm;
    cairo_matrix_init_scale(&fm, em, em);
    cairo_set_font_matrix(cr, &fm);
    if (unbounded)
      cairo_glyph_path(cr, run.glyphs.data() + i, (int)n);
    else
      cairo_show_glyphs(cr, run.glyphs.data() + i, (int)n);
    i += n;
  }
  if (unbounded)
  {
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
    Kerner kern{*f};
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
      const CharGlyph g = GlyphOf(*f, c);
      x += kern.Before(g);
      const double right = x + g.metrics.advance * g.scale;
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
