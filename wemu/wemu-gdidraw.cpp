// GDI drawing on device contexts: lines and shapes with the selected pen and brush, pixels, bitmap transfers,
// text drawing and measurement, font metrics, and the system colours with the dark-appearance test.
#include "wemu/wemu-gdi.h"
#include "wemu/wemu-gdirec.h"
#include "wemu/wemu-sys.h"

#include "platform/platform_Canvas.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using platform::Paint;
using platform::PathOp;

// Turns GDI drawing calls into paths, fills, pixel copies and text on the context's platform
// canvas. Calls that draw go through Drawable, or test the canvas themselves, and do nothing
// without one; measuring text and moving the position need only a live context. Pen, brush and
// font are looked up again on each call, so a handle that is no longer valid counts as none
// selected. The current position in curX and curY links MoveToEx, WEMU_LineTo and PolyBezierTo.
// The system colours rest on the dark-appearance test, which keeps its answer in static variables.
HDC__* Drawable(HDC hdc)
{
  HDC__* ctx = WemuGdiContext(hdc);
  return ctx && ctx->canvas ? ctx : nullptr;
}

// The selected pen when it draws (valid, width 0 or more); its paint has the line width (1 for 0).
bool DrawingPen(HDC__* ctx, Paint* paint)
{
  // A pen of negative width is the invisible stock pen. Masking the colour drops its top byte, so
  // only red, green and blue reach the canvas and opacity comes from alpha alone.
  HGDIOBJ__* pen = WemuGdiObject(ctx->pen, WEMU_GDI_PEN);
  if (!pen || pen->width < 0) return false;
  *paint = Paint{uint32_t(pen->colour) & 0xFFFFFF, pen->alpha, double(pen->width > 0 ? pen->width : 1)};
  return true;
}

// Leaves *paint unset when it returns false, so callers pass a null pointer instead of the paint
// in that case.
bool FillingBrush(HDC__* ctx, Paint* paint)
{
  HGDIOBJ__* brush = WemuGdiObject(ctx->brush, WEMU_GDI_BRUSH);
  if (!brush || brush->width < 0) return false;
  *paint = Paint{uint32_t(brush->colour) & 0xFFFFFF, brush->alpha, 0};
  return true;
}

// A path step has room for three points because a curve needs them; moves and lines use the first
// only.
PathOp Op(PathOp::Kind kind, double x, double y)
{
  return PathOp{kind, {x, 0, 0}, {y, 0, 0}};
}

// The font text is drawn and measured with: the selected valid font, else the default label font of size 10.
platform::TextFont ContextFont(HDC__* ctx)
{
  if (HGDIOBJ__* font = ctx ? WemuGdiObject(ctx->font, WEMU_GDI_FONT) : nullptr)
    return platform::TextFont{font->fontName, double(font->fontSize)};
  return platform::TextFont{"Sans", 10};
}

// Rounds down for negative values too, where a plain cast would go towards zero: -0.5 gives -1.
// Callers add 0.5 to round to the nearest whole number.
int Floor(double v)
{
  return int(std::floor(v));
}
} // namespace

// ---- lines and shapes

void MoveToEx(HDC hdc, int x, int y, POINT* old)
{
  // A canvas is not needed here, since only the record's position changes.
  HDC__* ctx = WemuGdiContext(hdc);
  if (!ctx) return;
  if (old) *old = POINT{int32_t(ctx->curX), int32_t(ctx->curY)};
  ctx->curX = float(x);
  ctx->curY = float(y);
}

void WEMU_LineTo(HDC hdc, int x, int y)
{
  HDC__* ctx = Drawable(hdc);
  Paint pen;
  if (!ctx || !DrawingPen(ctx, &pen)) return;
  // Shifting by half the pen width puts the stroke inside the pixels named by the coordinates. A
  // pen 1 wide from (0, 0) to (10, 0) runs along y = 0.5 and covers row 0, rather than half of two
  // rows.
  const double half = pen.width / 2;
  ctx->canvas->DrawPath({Op(PathOp::Move, ctx->curX + half, ctx->curY + half), Op(PathOp::Line, x + half, y + half)},
                        nullptr, &pen);
  ctx->curX = float(x);
  ctx->curY = float(y);
}

// The index at runs through all the points across the polylines. With counts 2, 1, 3 the lines use
// points 0-1 and 3-5: a single point draws nothing but must still be stepped over. All lines go to
// the canvas as one path, and the current position is neither used nor moved.
void PolyPolyline(HDC hdc, const POINT* points, const int* counts, int n)
{
  HDC__* ctx = Drawable(hdc);
  Paint pen;
  if (!ctx || !points || !counts || n <= 0 || !DrawingPen(ctx, &pen)) return;
  const double half = pen.width / 2;
  std::vector<PathOp> path;
  size_t at = 0;
  for (int i = 0; i < n; i++)
  {
    if (counts[i] <= 0) continue;
    if (counts[i] == 1)
    {
      at++;
      continue;
    }
    for (int k = 0; k < counts[i]; k++, at++)
      path.push_back(Op(k == 0 ? PathOp::Move : PathOp::Line, points[at].x + half, points[at].y + half));
  }
  ctx->canvas->DrawPath(path, nullptr, &pen);
}

void PolyBezierTo(HDC hdc, const POINT* points, int n)
{
  HDC__* ctx = Drawable(hdc);
  Paint pen;
  if (!ctx || !points || n < 3 || !DrawingPen(ctx, &pen)) return;
  // The start is taken before the loop moves the current position. Each group of three holds two
  // control points and an end point, and that end starts the next curve. With n = 7 two curves are
  // drawn and the last point is ignored.
  std::vector<PathOp> path{Op(PathOp::Move, ctx->curX, ctx->curY)};
  for (int i = 0; i + 2 < n; i += 3)
  {
    path.push_back(PathOp{PathOp::Curve,
                          {double(points[i].x), double(points[i + 1].x), double(points[i + 2].x)},
                          {double(points[i].y), double(points[i + 1].y), double(points[i + 2].y)}});
    ctx->curX = float(points[i + 2].x);
    ctx->curY = float(points[i + 2].y);
  }
  ctx->canvas->DrawPath(path, nullptr, &pen);
}

void WEMU_Polygon(HDC hdc, const POINT* points, int n)
{
  HDC__* ctx = Drawable(hdc);
  Paint pen, brush;
  if (!ctx || !points || n < 2) return;
  // Either paint may be missing: a brush alone fills and a pen alone outlines.
  const bool hasBrush = FillingBrush(ctx, &brush), hasPen = DrawingPen(ctx, &pen);
  if (!hasBrush && !hasPen) return;
  std::vector<PathOp> path;
  for (int i = 0; i < n; i++) path.push_back(Op(i == 0 ? PathOp::Move : PathOp::Line, points[i].x, points[i].y));
  ctx->canvas->DrawPath(path, hasBrush ? &brush : nullptr, hasPen ? &pen : nullptr);
}

void RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
  // Corners are cut, not rounded.
  const int dx = ellipseWidth / 3, dy = ellipseHeight / 3;
  // The corner cut is a third of the ellipse size: for (0, 0)-(90, 60) with a 30 x 30 ellipse, the
  // outline runs (0, 10), (10, 0), (80, 0), (90, 10) and so on. The first two points are repeated
  // at the end, so the stroke runs on over the first edge and the starting corner gets a proper
  // join.
  const POINT points[10] = {{left, top + dy},     {left + dx, top},     {right - dx, top},   {right, top + dy},
                            {right, bottom - dy}, {right - dx, bottom}, {left + dx, bottom}, {left, bottom - dy},
                            {left, top + dy},     {left + dx, top}};
  WEMU_Polygon(hdc, points, 10);
}

void Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
  HDC__* ctx = Drawable(hdc);
  if (!ctx) return;
  Paint pen, brush;
  const bool hasBrush = FillingBrush(ctx, &brush), hasPen = DrawingPen(ctx, &pen);
  // Stroked with the pen's width, as Rectangle is: the surface's own line width is no state of the context.
  ctx->canvas->DrawEllipse(left, top, double(right) - left, double(bottom) - top, hasBrush ? &brush : nullptr,
                           hasPen ? &pen : nullptr);
}

void Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
  HDC__* ctx = Drawable(hdc);
  if (!ctx) return;
  Paint pen, brush;
  const bool hasBrush = FillingBrush(ctx, &brush), hasPen = DrawingPen(ctx, &pen);
  const std::vector<PathOp> path{Op(PathOp::Move, left, top), Op(PathOp::Line, right, top),
                                 Op(PathOp::Line, right, bottom), Op(PathOp::Line, left, bottom),
                                 Op(PathOp::Line, left, top)};
  ctx->canvas->DrawPath(path, hasBrush ? &brush : nullptr, hasPen ? &pen : nullptr);
}

void WEMU_SetPixel(HDC hdc, int x, int y, int colour)
{
  HDC__* ctx = Drawable(hdc);
  if (!ctx) return;
  // The one pixel, exactly: a stroke through it would blend into its neighbours.
  ctx->canvas->FillRect(x, y, 1, 1, uint32_t(colour) & 0xFFFFFF, 1);
}

// ---- bitmaps and images

void StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, int mode)
{
  HDC__* from = Drawable(src);
  HDC__* to = Drawable(dest);
  // The source must be a memory context, because its pixels are read directly. Testing sw and sh
  // here also guards the divisions below.
  if (!from || !from->memory || !to || sw <= 0 || sh <= 0) return;
  const int bw = from->memW, bh = from->memH;
  int usableW = sw, usableH = sh;
  if (sx < 0)
  {
    // A source area that begins left of the bitmap is trimmed, and the target moves by the same
    // share. With sx = -10, sw = 100 and w = 200, x grows by 20 and 90 source columns remain. The
    // products are 64-bit since two large ints would overflow.
    x += int(-int64_t(sx) * w / sw);
    usableW = sw + sx;
    sx = 0;
  }
  if (sy < 0)
  {
    y += int(-int64_t(sy) * h / sh);
    usableH = sh + sy;
    sy = 0;
  }
  // The area is also cut at the bitmap's right and bottom edges; nothing is left when it lies
  // wholly outside.
  const int uw = std::min(usableW, bw - sx), uh = std::min(usableH, bh - sy);
  if (uw <= 0 || uh <= 0) return;
  // The target shrinks in proportion so that the scale stays the same: 90 of 100 columns onto a
  // width of 200 give 180. A zero or negative target size draws nothing, so there is no mirroring.
  const int dw = uw == sw ? w : (w == sw ? uw : int(int64_t(w) * uw / sw));
  const int dh = uh == sh ? h : (h == sh ? uh : int(int64_t(h) * uh / sh));
  if (dw <= 0 || dh <= 0) return;
  const auto* pixels = static_cast<const uint32_t*>(WEMU_GetCtxFrameBuffer(src));
  // bw is the row length in pixels of the whole bitmap, not of the copied part, so each row starts
  // at the right place.
  to->canvas->DrawPixels(pixels + size_t(sy) * size_t(bw) + size_t(sx), uw, uh, bw, mode == WEMU_BLT_WITH_ALPHA, x, y,
                         dw, dh);
}

void BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int mode)
{
  StretchBlt(dest, x, y, w, h, src, sx, sy, w, h, mode);
}

// Stretches the whole bitmap over the rectangle and honours the alpha of its pixels.
void DrawImageInRect(HDC hdc, HGDIOBJ bitmap, const RECT* r)
{
  HDC__* ctx = Drawable(hdc);
  HGDIOBJ__* b = WemuGdiObject(bitmap, WEMU_GDI_BITMAP);
  if (!ctx || !b || !b->image || !r) return;
  ctx->canvas->DrawPixels(b->image->data(), b->imageW, b->imageH, b->imageW, true, r->left, r->top,
                          double(r->right) - r->left, double(r->bottom) - r->top);
}

// ---- text

int WEMU_DrawText(HDC hdc, const char* text, int len, RECT* rect, int flags)
{
  HDC__* ctx = WemuGdiContext(hdc);
  // Measuring works without a canvas; drawing does not.
  if (!ctx || !text || !rect || (!ctx->canvas && !(flags & DT_CALCRECT))) return 0;
  const size_t limit = 4095;
  // A terminator ends the text even when len is larger, and at most 4095 bytes are used.
  const size_t n = len < 0 ? strnlen(text, limit) : strnlen(text, std::min(size_t(len), limit));
  std::string work;
  for (size_t i = 0; i < n; i++)
  {
    char c = text[i];
    if (c == '&' && !(flags & DT_NOPREFIX))
    {
      // Drops the prefix mark and takes the next character as it is: "&File" becomes "File" and
      // "a&&b" becomes "a&b". A mark at the very end disappears.
      if (++i >= n) break;
      c = text[i];
    }
    else if (c == '\r')
      continue;
    if (c == '\n' && (flags & DT_SINGLELINE)) c = ' ';
    work += c;
  }
  // A cut inside a multi-byte character drops the partial character.
  if (n == limit)
  {
    // Steps back over continuation bytes to the lead byte, which tells how long the character
    // should be. If the text ends in E2 82, the lead wants 3 bytes but 2 are there, so both are
    // removed.
    size_t lead = work.size();
    while (lead > 0 && (static_cast<unsigned char>(work[lead - 1]) & 0xC0) == 0x80) lead--;
    if (lead > 0)
    {
      const unsigned char b = static_cast<unsigned char>(work[lead - 1]);
      const size_t want = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (work.size() - (lead - 1) < want) work.resize(lead - 1);
    }
  }
  if (work.empty()) return 0;

  const platform::TextFont font = ContextFont(ctx);
  platform::TextMeasure m;
  if (!platform::MeasureText(font, work, &m) || m.lineWidths.empty()) return 0;
  const bool multi = m.lineWidths.size() > 1;
  // Rounds the line's height and adds one. With ascent, descent and leading summing to 12, a line
  // counts 13, so two lines give 26, and one more below makes 27.
  const int lineHeight = Floor(m.ascent + m.descent + m.leading + 1.5);
  int width = 0, height = 0;
  for (double lw : m.lineWidths) width = std::max(width, Floor(lw + 0.5));
  height = lineHeight * int(m.lineWidths.size());
  if (height != 0) height++;

  if (flags & DT_CALCRECT)
  {
    // Only right and bottom change, so the caller's top left corner stays. Nothing has touched the
    // canvas yet, which may be null here.
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  // Right wins over centre and bottom over vertical centre when both flags are set. The block is
  // placed as a whole, and all lines share one x. Text larger than the rectangle may start before
  // it: a width of 20 centred in 0 to 10 starts at -5.
  int x = rect->left, y = rect->top;
  if (flags & DT_RIGHT)
    x = rect->right - width;
  else if (flags & DT_CENTER)
    x = rect->left + (rect->right - rect->left) / 2 - width / 2;
  if (flags & DT_BOTTOM)
    y = rect->bottom - height;
  else if (flags & DT_VCENTER)
    y = rect->top + (rect->bottom - rect->top) / 2 - height / 2;

  platform::Canvas& canvas = *ctx->canvas;
  // The matching Restore ends the clip set below, so a return added between the two must restore
  // as well.
  canvas.Save();
  if (!(flags & DT_NOCLIP))
    canvas.ClipRect(rect->left, rect->top, double(rect->right) - rect->left, double(rect->bottom) - rect->top);
  std::vector<double> tops;
  // The distance between drawn lines lacks the extra one of lineHeight: 12 rather than 13 in the
  // example above.
  const int step = Floor(m.ascent + m.descent + m.leading + 0.5);
  for (size_t i = 0; i < m.lineWidths.size(); i++) tops.push_back(double(y) + (multi ? double(step) * i : 0));
  if (ctx->bkMode == OPAQUE)
  {
    // A single line gets a background of the full measured size; several lines each get one as
    // wide as their own text.
    if (!multi)
      canvas.FillRect(x, y, width, height, uint32_t(ctx->bkColour) & 0xFFFFFF, 1);
    else
      for (size_t i = 0; i < tops.size(); i++)
        canvas.FillRect(x, tops[i], m.lineWidths[i], m.ascent + m.descent + m.leading,
                        uint32_t(ctx->bkColour) & 0xFFFFFF, 1);
  }
  canvas.DrawTextLines(font, work, x, tops, ctx->textColourSet ? uint32_t(ctx->textColour) & 0xFFFFFF : 0);
  canvas.Restore();
  return height;
}

int GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
  // Default values are stored first, so the caller has usable numbers even when the context is
  // invalid (result 0) or measuring fails (result 1).
  if (tm) *tm = TEXTMETRIC{16, 12, 4, 3, 10};
  HDC__* ctx = WemuGdiContext(hdc);
  if (!ctx || !tm) return 0;
  platform::TextMeasure m;
  if (!platform::MeasureText(ContextFont(ctx), "", &m)) return 1;
  tm->tmInternalLeading = int(m.leading);
  tm->tmAscent = int(m.ascent);
  tm->tmDescent = int(m.descent);
  tm->tmHeight = tm->tmDescent + tm->tmInternalLeading + tm->tmAscent;
  // The average width is two thirds of the height before the last one is added. Ascent 9, descent
  // 2 and no leading give height 11 and width 7, and the height then becomes 12.
  tm->tmAveCharWidth = tm->tmHeight * 2 / 3;
  if (tm->tmHeight != 0) tm->tmHeight++;
  return 1;
}

int GetTextFace(HDC hdc, int count, char* name)
{
  HDC__* ctx = WemuGdiContext(hdc);
  if (!ctx || count <= 0 || !name) return 0;
  const std::string face = platform::FontDisplayName(ContextFont(ctx));
  if (face.empty()) return 0;
  // count includes the terminator: with 5, "Sans Bold" is cut to "Sans" and 4 is returned.
  const size_t n = std::min(face.size(), size_t(count - 1));
  memcpy(name, face.data(), n);
  name[n] = 0;
  return int(n);
}

int GetGlyphIndicesW(HDC hdc, const wchar_t* text, int n, unsigned short* glyphs, int flags)
{
  if (!glyphs || n <= 0) return 0;
  HDC__* ctx = WemuGdiContext(hdc);
  HGDIOBJ__* font = ctx ? WemuGdiObject(ctx->font, WEMU_GDI_FONT) : nullptr;
  std::vector<uint32_t> found;
  if (font && text)
  {
    // Exactly n characters are read and a terminator does not stop the copy, so text and glyphs
    // must both hold n entries. Unlike drawing, this needs a selected font and has no default one.
    std::vector<uint32_t> chars(text, text + n);
    if (platform::FontGlyphs(platform::TextFont{font->fontName, double(font->fontSize)}, chars, &found))
    {
      for (int i = 0; i < n; i++) glyphs[i] = static_cast<unsigned short>(found[size_t(i)]);
      return n;
    }
  }
  // On failure the whole output is still filled, with 0xFFFF if flags is 1 and 0 otherwise.
  for (int i = 0; i < n; i++) glyphs[i] = flags == 1 ? 0xFFFF : 0;
  return 0;
}

int AddFontResourceEx(const char* path, int, void*)
{
  // Fonts are added for this process whichever scope is asked: the user's font set belongs to the desktop.
  return path && *path && platform::AddFontFile(path) ? 1 : 0;
}

// ---- system colours

bool WEMU_osx_is_dark_mode(int mode)
{
  // Supported when the window system has a theme to ask; the answer is kept for a second.
  static int supported = -1;
  // A negative answer means there is no theme to ask. This is settled once for the life of the
  // process.
  if (supported < 0) supported = platform::DarkAppearance() >= 0 ? 1 : 0;
  if (!supported) return false;
  // Mode 1 asks only whether dark mode can be detected, not whether it is on.
  if (mode == 1) return true;
  static bool cached = false, checked = false;
  static uint32_t checkedAt = 0;
  const uint32_t now = GetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 5 is 21
  // milliseconds. The checked flag forces the first query, when checkedAt means nothing yet.
  if (!checked || now - checkedAt >= 1000)
  {
    cached = platform::DarkAppearance() == 1;
    checked = true;
    checkedAt = now;
  }
  return cached;
}

// Indexes 2, 3, 4 and 7 follow the appearance and may lag a change by up to a second; the others
// are fixed. An unknown index gives 0, which is also a real black.
int GetSysColor(int index)
{
  switch (index)
  {
  case 0:
    return 0x606060;
  case 1:
    return 0xE0E0E0;
  case 2:
  case 4:
  case 7:
    return WEMU_osx_is_dark_mode(0) ? 0x252525 : 0xE8E8E8;
  case 3:
    return WEMU_osx_is_dark_mode(0) ? 0xFFFFFF : 0x000000;
  case 5:
    return 0x202020;
  case 6:
    return 0x303030;
  case 8:
    return 0xFFF0C8;
  default:
    return 0;
  }
}
