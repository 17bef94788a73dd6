// GDI records and window painting: selection, reference counts, bitmaps, memory contexts, and a dialog's
// background and WM_PAINT reaching the screen.
#include "wemu_test_host.h"

#include "wemu/wemu-gdi.h"
#include "wemu/wemu-imagelist.h"
#include "platform/platform_App.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cmath>

#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

TEST_F(WemuTest, SelectionReturnsWhatTheSlotHeld)
{
  HDC hdc = WEMU_GDP_CTX_NEW();
  const HGDIOBJ noPen = reinterpret_cast<HGDIOBJ>(uintptr_t(1));
  HPEN p = CreatePen(0, 2, 0xFF0000), q = CreatePen(0, -5, 0x00FF00);
  EXPECT_EQ(SelectObject(hdc, noPen), noPen);
  EXPECT_EQ(SelectObject(hdc, p), noPen);
  EXPECT_EQ(SelectObject(hdc, q), p);
  EXPECT_EQ(SelectObject(hdc, q), q);
  EXPECT_EQ(SelectObject(hdc, noPen), q);
  EXPECT_EQ(SelectObject(hdc, noPen), noPen); // no pen left selected

  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
  EXPECT_EQ(SelectObject(hdc, bitmap), nullptr);
  EXPECT_EQ(SelectObject(nullptr, p), nullptr);
  EXPECT_EQ(GetTextColor(hdc), 0);
  EXPECT_EQ(GetTextColor(nullptr), -1);
  SetTextColor(hdc, 0x123456);
  EXPECT_EQ(GetTextColor(hdc), 0x123456);
  WEMU_DeleteGfxContext(hdc);
  EXPECT_EQ(GetTextColor(hdc), -1); // a freed context reads as none
  for (HGDIOBJ o : {p, q, bitmap}) DeleteObject(o);
}

TEST_F(WemuTest, ObjectsLiveUntilTheirLastDelete)
{
  HBRUSH brush = CreateSolidBrush(0x336699);
  EXPECT_EQ(WEMU_CloneGDIObject(brush), brush);
  DeleteObject(brush);
  int colour = 0;
  EXPECT_TRUE(WEMU_GetBrushColour(brush, &colour, nullptr));
  EXPECT_EQ(colour, 0x336699);
  DeleteObject(brush);
  EXPECT_EQ(WEMU_GetObjectType(brush), 0);

  HGDIOBJ stock = GetStockObject(NULL_BRUSH);
  DeleteObject(stock);
  DeleteObject(reinterpret_cast<HGDIOBJ>(uintptr_t(3)));
  DeleteObject(nullptr);
  EXPECT_EQ(GetStockObject(NULL_BRUSH), stock);
  EXPECT_EQ(GetStockObject(7), nullptr);

  struct FontCase
  {
    int height, width, weight, italic;
    const char* face;
    int points;
    const char* name;
  } fonts[] = {{-12, 0, 400, 0, "Sans", 12, "Sans"},
               {0, 0, 400, 0, "Sans", 10, "Sans"},
               {9000, 0, 400, 0, "Sans", 10, "Sans"},
               {0, 14, 700, 1, "Serif", 14, "Serif Bold Italic"}};
  for (const FontCase& f : fonts)
  {
    HFONT font = CreateFont(f.height, f.width, 0, 0, f.weight, char(f.italic), 0, 0, 0, 0, 0, 0, 0, f.face);
    std::string name;
    int points = 0;
    ASSERT_TRUE(WEMU_GetFontInfo(font, &name, &points));
    EXPECT_EQ(points, f.points);
    EXPECT_EQ(name, f.name);
    DeleteObject(font);
  }
}

TEST_F(WemuTest, BitmapsReadOnlyWhatTheyAreGiven)
{
  const uint32_t words[4] = {0xFF112233, 0x80445566, 0x00000000, 0xFFFFFFFF};
  unsigned char bytes[16];
  memcpy(bytes, words, sizeof(bytes)); // little-endian 0xAARRGGBB words, as callers pass them
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, bytes);
  uint32_t pixel = 0;
  ASSERT_TRUE(WEMU_GetBitmapPixel(bitmap, 1, 0, &pixel));
  EXPECT_EQ(pixel, 0x80445566u);
  BITMAP info{};
  EXPECT_EQ(GetObject(bitmap, sizeof(info), &info), 1);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmWidthBytes, 8);
  EXPECT_EQ(info.bmBitsPixel, 32);
  HPEN pen = CreatePen(0, 1, 0);
  EXPECT_EQ(GetObject(pen, sizeof(info), &info), 0);
  EXPECT_EQ(info.bmWidth, 0);

  // A 3-byte-a-pixel buffer would be overrun if read as 32-bit pixels: such depths are refused.
  unsigned char rgb[2 * 2 * 3] = {};
  for (int bpp : {8, 16, 24}) EXPECT_EQ(CreateBitmap(2, 2, 1, bpp, rgb), nullptr) << bpp;
  EXPECT_EQ(CreateBitmap(0, 2, 1, 32, bytes), nullptr);
  DeleteObject(bitmap);
  DeleteObject(pen);
}

TEST_F(WemuTest, ImageListsOwnTheirBitmapsAndIconsShareTheirPixels)
{
  const uint32_t px[4] = {0xFF112233u, 0xFF445566u, 0x80778899u, 0x00000000u};
  HBITMAP source = CreateBitmap(2, 2, 1, 32, reinterpret_cast<const unsigned char*>(px));
  ASSERT_NE(source, nullptr);
  const std::vector<uint32_t>* pixels = GetNSImageFromHICON(source);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(*pixels, std::vector<uint32_t>(px, px + 4));
  HGDIOBJ pen = CreatePen(0, 1, 0);
  EXPECT_EQ(GetNSImageFromHICON(pen), nullptr);

  // An icon shares the colour bitmap's pixels and outlives it; no icon flag or no bitmap makes none.
  ICONINFO info{1, 0, 0, nullptr, source};
  HGDIOBJ icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(GetNSImageFromHICON(icon), pixels);
  ICONINFO notIcon{0, 0, 0, nullptr, source}, noBitmap{1, 0, 0, nullptr, pen};
  EXPECT_EQ(CreateIconIndirect(&notIcon), nullptr);
  EXPECT_EQ(CreateIconIndirect(&noBitmap), nullptr);
  EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);

  HIMAGELIST list = ImageList_CreateEx();
  EXPECT_EQ(ImageList_Add(list, source, nullptr), 1);  // the count, not the index
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 1); // not a slot: appended, its index
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);  // replaces slot 0
  EXPECT_EQ(ImageList_Add(list, pen, nullptr), -1);    // not a bitmap
  EXPECT_EQ(ImageList_Add(nullptr, source, nullptr), -1);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, nullptr), -1);
  EXPECT_EQ(ImageList_Remove(list, 0), 1); // the slot empties, the count stays
  EXPECT_EQ(ImageList_Add(list, source, nullptr), 3);
  EXPECT_EQ(ImageList_Remove(list, 3), 0); // past the end
  EXPECT_EQ(ImageList_Remove(nullptr, 0), 0);
  DeleteObject(source);
  DeleteObject(icon);
  EXPECT_EQ(ImageList_Add(list, icon, nullptr), -1); // deleted
  EXPECT_EQ(ImageList_Remove(list, -1), 1);          // every image goes
  EXPECT_EQ(ImageList_Add(list, pen, nullptr), -1);
  ImageList_Destroy(list);
  ImageList_Destroy(nullptr);
  DeleteObject(pen);
}

TEST_F(WemuTest, NamedImagesComeFromFilesWithMagentaAsTheirTransparency)
{
  char folder[] = "/tmp/wemu-image-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string image = std::string(folder) + "/keyed.ppm", text = std::string(folder) + "/notes.ppm";
  {
    // Two pixels: pure magenta and green.
    FILE* f = fopen(image.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const unsigned char body[] = {'P', '6', '\n', '2', ' ', '1', '\n', '2', '5', '5', '\n', 255, 0, 255, 0, 255, 0};
    fwrite(body, 1, sizeof body, f);
    fclose(f);
    f = fopen(text.c_str(), "w");
    fputs("not an image", f);
    fclose(f);
  }
  struct Case
  {
    std::string name;
    bool keyed;
    std::vector<uint32_t> pixels; // empty: no image
  } cases[] = {
      {image, false, {0xFFFF00FFu, 0xFF00FF00u}},
      {image, true, {0x00000000u, 0xFF00FF00u}},
      {text, false, {}},
      {std::string(folder) + "/missing.png", false, {}},
      {"keyed", false, {}}, // no named images besides files
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name + (c.keyed ? " keyed" : ""));
    HGDIOBJ bitmap = LoadNamedImage(c.name.c_str(), c.keyed);
    ASSERT_EQ(bitmap != nullptr, !c.pixels.empty());
    if (!bitmap) continue;
    int size[2] = {};
    EXPECT_EQ(GetObject(bitmap, 8, size), 1);
    EXPECT_EQ(size[0], 2);
    EXPECT_EQ(size[1], 1);
    EXPECT_EQ(*GetNSImageFromHICON(bitmap), c.pixels);
    DeleteObject(bitmap);
  }
  EXPECT_EQ(LoadNamedImage(nullptr, false), nullptr);
  unlink(image.c_str());
  unlink(text.c_str());
  rmdir(folder);
}

TEST_F(WemuTest, MemoryContextRowsRunTopDown)
{
  HDC hdc = WEMU_CreateMemContext(nullptr, 4, 3);
  ASSERT_TRUE(hdc);
  auto* pixels = static_cast<uint32_t*>(WEMU_GetCtxFrameBuffer(hdc));
  ASSERT_TRUE(pixels);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels) % 64, 0u);
  HBRUSH red = CreateSolidBrush(0xFF0000);
  const RECT top{0, 0, 4, 1};
  WEMU_FillRect(hdc, &top, red);
  for (int x = 0; x < 4; x++) EXPECT_EQ(pixels[x] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels[4] & 0xFFFFFF, 0u); // row 1 starts 16 bytes in and stays black
  WEMU_PushClipRegion(hdc);
  const RECT clip{0, 2, 1, 3};
  WEMU_SetClipRegion(hdc, &clip);
  const RECT all{0, 0, 4, 3};
  WEMU_FillRect(hdc, &all, red);
  WEMU_PopClipRegion(hdc);
  EXPECT_EQ(pixels[8] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels[9] & 0xFFFFFF, 0u);
  DeleteObject(red);
  WEMU_DeleteGfxContext(hdc);
}

TEST_F(WemuTest, DialogPaintsItsBrushAndItsOwnPainting)
{
  HBRUSH blue = CreateSolidBrush(0x0000FF);
  HBRUSH green = CreateSolidBrush(0x00FF00);
  int paints = 0;
  gRec.handler = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> LRESULT
  {
    if (msg == WM_CTLCOLORDLG) return LRESULT(reinterpret_cast<intptr_t>(blue));
    if (msg != WM_PAINT) return 0;
    paints++;
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    EXPECT_EQ(hdc, reinterpret_cast<HDC>(wParam));
    const RECT square{10, 10, 30, 30};
    WEMU_FillRect(hdc, &square, green);
    EndPaint(hwnd, &ps);
    return 1;
  };
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(dlg, SW_SHOW);
  platform::ProcessPendingEvents();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(WemuWindowFromHandle(dlg)->Platform().Snapshot(pixels, w, h));
  ASSERT_GE(w, 100);
  EXPECT_GT(paints, 0);
  EXPECT_EQ(pixels[size_t(20 * w + 20)] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(pixels[size_t(60 * w + 60)] & 0xFFFFFF, 0x0000FFu);
  PAINTSTRUCT outside{};
  outside.hdc = reinterpret_cast<HDC>(uintptr_t(0x1234));
  EXPECT_EQ(BeginPaint(dlg, &outside), nullptr); // outside a paint the record comes back empty, no stale context
  EXPECT_EQ(outside.hdc, nullptr);
  EXPECT_EQ(BeginPaint(dlg, nullptr), nullptr);
  DestroyWindow(dlg);
  DeleteObject(blue);
  DeleteObject(green);
}

namespace
{
// A memory context cleared to black with a pixel reader.
struct MemCtx
{
  int w, h;
  HDC hdc;
  MemCtx(int width, int height) : w(width), h(height), hdc(WEMU_CreateMemContext(nullptr, width, height)) {}
  ~MemCtx() { WEMU_DeleteGfxContext(hdc); }
  uint32_t At(int x, int y) const
  {
    return static_cast<const uint32_t*>(WEMU_GetCtxFrameBuffer(hdc))[y * w + x] & 0xFFFFFF;
  }
  // Pixels of colour in [x0, x1) x [y0, y1); colour 1 counts every pixel that is not black.
  int Count(uint32_t colour, int x0, int y0, int x1, int y1) const
  {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += colour == 1 ? At(x, y) != 0 : At(x, y) == colour;
    return n;
  }
};
} // namespace

TEST_F(WemuTest, ShapesDrawWithTheSelectedPenAndBrush)
{
  MemCtx m(40, 40);
  ASSERT_TRUE(m.hdc);
  HPEN pen = CreatePen(0, 1, 0xFF0000);
  HBRUSH brush = CreateSolidBrush(0x00FF00);
  // No pen selected: a line draws nothing but the position still moves with MoveToEx.
  MoveToEx(m.hdc, 0, 1, nullptr);
  LineTo(m.hdc, 39, 1);
  EXPECT_EQ(m.Count(0xFF0000, 0, 0, 40, 40), 0);
  SelectObject(m.hdc, pen);
  SelectObject(m.hdc, brush);
  LineTo(m.hdc, 39, 1);
  POINT old{};
  MoveToEx(m.hdc, 0, 0, &old);
  EXPECT_EQ(old.x, 39);
  EXPECT_EQ(old.y, 1);
  EXPECT_EQ(m.Count(0xFF0000, 1, 1, 39, 2), 38); // a 1-wide line covers exactly its row
  EXPECT_EQ(m.Count(0xFF0000, 0, 0, 40, 1) + m.Count(0xFF0000, 0, 2, 40, 3), 0);

  Rectangle(m.hdc, 10, 10, 30, 30);
  EXPECT_EQ(m.At(20, 20), 0x00FF00u);     // filled with the brush
  EXPECT_NE(m.At(10, 20) & 0xFF0000, 0u); // edged with the pen
  EXPECT_EQ(m.At(5, 20), 0u);
  Ellipse(m.hdc, 0, 30, 10, 40);
  EXPECT_EQ(m.At(5, 35), 0x00FF00u);
  EXPECT_EQ(m.At(0, 30), 0u); // outside the inscribed ellipse
  SetPixel(m.hdc, 35, 35, 0x0000FF);
  EXPECT_EQ(m.Count(0x0000FF, 30, 30, 40, 40), 1);
  EXPECT_EQ(m.At(35, 35), 0x0000FFu);
  // Cut corners: the corner pixel stays empty, the middle of each edge is drawn.
  MemCtx r(30, 30);
  SelectObject(r.hdc, brush);
  RoundRect(r.hdc, 0, 0, 30, 30, 15, 15);
  EXPECT_EQ(r.At(0, 0), 0u);
  EXPECT_EQ(r.At(15, 1), 0x00FF00u);
  EXPECT_EQ(r.At(15, 15), 0x00FF00u);
  // A polygon needs two points; nothing is drawn for fewer.
  const POINT one[1] = {{1, 1}};
  WEMU_Polygon(r.hdc, one, 1);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(WemuTest, BlockTransfersClipTheSourceAndScale)
{
  MemCtx src(50, 2), dst(200, 2);
  HBRUSH red = CreateSolidBrush(0xFF0000);
  const RECT all{0, 0, 50, 2};
  WEMU_FillRect(src.hdc, &all, red);
  // A source x of -10 at double width: the block lands 20 further right and is 80 wide.
  StretchBlt(dst.hdc, 0, 0, 100, 1, src.hdc, -10, 0, 50, 1, 0);
  EXPECT_EQ(dst.At(19, 0), 0u);
  EXPECT_EQ(dst.At(20, 0), 0xFF0000u);
  EXPECT_EQ(dst.At(99, 0), 0xFF0000u);
  EXPECT_EQ(dst.At(100, 0), 0u);
  EXPECT_EQ(dst.At(50, 1), 0u);
  // Only memory contexts are sources; the source pixels' top byte is ignored unless alpha is asked.
  HDC plain = WEMU_GDP_CTX_NEW();
  BitBlt(dst.hdc, 150, 0, 10, 2, plain, 0, 0, 0);
  EXPECT_EQ(dst.At(150, 0), 0u);
  WEMU_DeleteGfxContext(plain);
  auto* pixels = static_cast<uint32_t*>(WEMU_GetCtxFrameBuffer(src.hdc));
  pixels[0] = 0x000000FF; // blue, alpha 0
  BitBlt(dst.hdc, 150, 1, 1, 1, src.hdc, 0, 0, 0);
  EXPECT_EQ(dst.At(150, 1), 0x0000FFu);
  BitBlt(dst.hdc, 151, 1, 1, 1, src.hdc, 0, 0, WEMU_BLT_WITH_ALPHA);
  EXPECT_EQ(dst.At(151, 1), 0u);
  DeleteObject(red);
}

TEST_F(WemuTest, TextMeasuresAsTheShaperLaysItOut)
{
  HDC probe = WEMU_GDP_CTX_NEW(); // no surface: measuring works, drawing does not
  HFONT font = CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
  SelectObject(probe, font);
  auto measure = [&](const char* text, int flags, int len = -1)
  {
    RECT r{5, 7, 5, 7};
    const int h = WEMU_DrawText(probe, text, len, &r, flags | DT_CALCRECT);
    EXPECT_EQ(h, r.bottom - r.top) << text;
    return std::make_pair(r.right - r.left, h);
  };
  // The width against the shaper's own layout of the same font.
  PangoContext* pc = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pc, options);
  PangoLayout* layout = pango_layout_new(pc);
  PangoFontDescription* desc = pango_font_description_from_string("Sans");
  pango_font_description_set_absolute_size(desc, 14 * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_text(layout, "Hello, world", -1);
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  EXPECT_EQ(measure("Hello, world", 0).first, int(std::floor(logical.width / double(PANGO_SCALE) + 0.5)));
  pango_font_description_free(desc);
  g_object_unref(layout);
  cairo_font_options_destroy(options);
  g_object_unref(pc);

  const auto one = measure("ab", DT_SINGLELINE);
  EXPECT_GT(one.first, 0);
  struct Same
  {
    const char* a;
    int flagsA;
    const char* b;
    int flagsB;
  } same[] = {
      {"a&b", 0, "ab", 0},                   // the prefix mark is dropped
      {"a&&b", 0, "a&b", DT_NOPREFIX},       // two marks give one
      {"ab\ncd", DT_SINGLELINE, "ab cd", 0}, // a line feed is a space on one line
      {"ab\r", 0, "ab", 0},                  // carriage returns are dropped
      {"ab&", 0, "ab", 0},                   // a mark at the end ends the text
  };
  for (const Same& s : same) EXPECT_EQ(measure(s.a, s.flagsA), measure(s.b, s.flagsB)) << s.a;
  const auto two = measure("ab\ncd", 0);
  EXPECT_EQ(two.second, 2 * (one.second - 1) + 1); // two line heights plus one
  EXPECT_EQ(measure("abcdef", 0, 2), one);         // len counts bytes
  const std::string longText(5000, 'x');
  EXPECT_EQ(measure(longText.c_str(), 0), measure(longText.substr(0, 4095).c_str(), 0));
  for (const char* empty : {"", "\r\r"})
  {
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(WEMU_DrawText(probe, empty, -1, &r, DT_CALCRECT), 0);
    EXPECT_EQ(r.right, 3);
  }
  RECT r{0, 0, 100, 100};
  EXPECT_EQ(WEMU_DrawText(probe, "ab", -1, &r, 0), 0); // nothing to draw on

  TEXTMETRIC tm{};
  EXPECT_EQ(GetTextMetrics(nullptr, &tm), 0);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent, 12);
  EXPECT_EQ(tm.tmDescent, 4);
  EXPECT_EQ(GetTextMetrics(probe, &tm), 1);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent + tm.tmInternalLeading + 1);
  char face[64] = {};
  EXPECT_GT(GetTextFace(probe, sizeof face, face), 0);
  char shortFace[3] = {'x', 'x', 'x'};
  EXPECT_EQ(GetTextFace(probe, 3, shortFace), 2);
  EXPECT_EQ(shortFace[2], 0);
  unsigned short glyphs[2] = {};
  EXPECT_EQ(GetGlyphIndicesW(probe, L"Ab", 2, glyphs, 0), 2);
  EXPECT_NE(glyphs[0], glyphs[1]);
  SelectObject(probe, reinterpret_cast<HGDIOBJ>(uintptr_t(3)));
  EXPECT_EQ(GetGlyphIndicesW(probe, L"Ab", 2, glyphs, 1), 0);
  EXPECT_EQ(glyphs[0], 0xFFFF);
  WEMU_DeleteGfxContext(probe);
  DeleteObject(font);
}

TEST_F(WemuTest, TextDrawsWhereItsFlagsPlaceIt)
{
  MemCtx m(120, 40);
  HFONT font = CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
  SelectObject(m.hdc, font);
  SetTextColor(m.hdc, 0xFFFFFF);
  RECT size{0, 0, 0, 0};
  const int h = WEMU_DrawText(m.hdc, "III", -1, &size, DT_CALCRECT);
  const int w = size.right;
  // Centred in a 101-wide box: the text starts at left + 50 - w/2; nothing lies outside its measured box.
  RECT box{10, 0, 111, 40};
  EXPECT_EQ(WEMU_DrawText(m.hdc, "III", -1, &box, DT_CENTER), h);
  const int x = 10 + 50 - w / 2;
  EXPECT_GT(m.Count(1, x, 0, x + w, h), 0);
  EXPECT_EQ(m.Count(1, 0, 0, x, 40) + m.Count(1, x + w, 0, 120, 40) + m.Count(1, 0, h, 120, 40), 0);
  // Opaque background mode fills the text box; a clipped draw stays inside its rectangle.
  MemCtx b(60, 30);
  SelectObject(b.hdc, font);
  SetBkMode(b.hdc, OPAQUE);
  SetBkColor(b.hdc, 0x0000FF);
  RECT clip{0, 0, 4, 30};
  WEMU_DrawText(b.hdc, "Wide text", -1, &clip, 0);
  EXPECT_EQ(b.At(1, 1), 0x0000FFu);
  EXPECT_EQ(b.Count(0x0000FF, 4, 0, 60, 30), 0);
  RECT free{0, 0, 4, 30};
  WEMU_DrawText(b.hdc, "Wide text", -1, &free, DT_NOCLIP);
  EXPECT_GT(b.Count(0x0000FF, 4, 0, 60, 30), 0);
  DeleteObject(font);
}

TEST_F(WemuTest, SystemColoursFollowTheAppearance)
{
  const bool dark = WEMU_osx_is_dark_mode(0);
  EXPECT_EQ(GetSysColor(3), dark ? 0xFFFFFF : 0x000000);
  EXPECT_EQ(GetSysColor(2), dark ? 0x252525 : 0xE8E8E8);
  const int table[][2] = {{0, 0x606060}, {1, 0xE0E0E0}, {5, 0x202020}, {6, 0x303030}, {8, 0xFFF0C8}, {9, 0}, {-1, 0}};
  for (const auto& row : table) EXPECT_EQ(GetSysColor(row[0]), row[1]) << row[0];
  MemCtx m(4, 4);
  const RECT all{0, 0, 4, 4};
  WEMU_FillDialogBackground(m.hdc, &all, 3);
  if (WEMU_osx_is_dark_mode(1))
  {
    EXPECT_EQ(m.At(2, 2), uint32_t(GetSysColor(2)));
  }
}

namespace
{
// Parallel tests share one display and put their windows in the same place: one that closes over ours has the
// server expose ours, and the toolkit paints the exposed area again. While one lives, the server's exposures are
// dropped and only what the test asks for is painted.
class PaintsFromTestOnly
{
public:
  PaintsFromTestOnly() { gdk_window_add_filter(nullptr, DropExposure, nullptr); }
  ~PaintsFromTestOnly() { gdk_window_remove_filter(nullptr, DropExposure, nullptr); }

private:
  static GdkFilterReturn DropExposure(GdkXEvent* native, GdkEvent*, gpointer)
  {
    return static_cast<XEvent*>(native)->type == Expose ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
  }
};
} // namespace

TEST_F(WemuTest, InvalidatedAreaIsRepaintedOnce)
{
  std::vector<RECT> painted;
  gRec.handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
  {
    if (msg != WM_PAINT) return 0;
    PAINTSTRUCT ps{};
    if (BeginPaint(hwnd, &ps)) painted.push_back(ps.rcPaint);
    EndPaint(hwnd, &ps);
    return 1;
  };
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(dlg, SW_SHOW);
  // The whole view is painted once the window system maps the window, which on a loaded server can come after the
  // first round of events, and a loaded server may expose it more than once: wait until 200 ms pass without a
  // paint after the first (bounded), or a late exposure would swallow the area invalidated below.
  size_t seen = 0;
  for (int i = 0, quiet = 0; i < 600 && (painted.empty() || quiet < 20); i++)
  {
    platform::ProcessPendingEvents();
    quiet = painted.size() == seen ? quiet + 1 : 0;
    seen = painted.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  PaintsFromTestOnly ownPaintsOnly;
  platform::ProcessPendingEvents();
  painted.clear();
  // Bottom above top: the area is x 10, y 20, 100 by 30. Asked twice, drawn once.
  const RECT upside{10, 50, 110, 20};
  EXPECT_EQ(InvalidateRect(dlg, &upside, 0), 1);
  EXPECT_EQ(InvalidateRect(dlg, &upside, 0), 1);
  UpdateWindow(dlg);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_LE(painted[0].left, 10);
  EXPECT_LE(painted[0].top, 20);
  EXPECT_GE(painted[0].right, 110);
  EXPECT_GE(painted[0].bottom, 50);
  EXPECT_LT(painted[0].right - painted[0].left, 300); // not the whole view
  platform::ProcessPendingEvents();
  EXPECT_EQ(painted.size(), 1u);
  EXPECT_EQ(InvalidateRect(nullptr, nullptr, 0), 0);

  HWND child = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResChild), dlg, TestDlgProc, 0);
  RECT before{}, after{};
  GetWindowRect(child, &before);
  EXPECT_EQ(ScrollWindow(dlg, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(ScrollWindow(dlg, 5, 7, nullptr, nullptr), 1);
  GetWindowRect(child, &after);
  EXPECT_EQ(after.left - before.left, 5);
  EXPECT_EQ(std::abs(after.top - before.top), 7); // screen y runs upward
  DestroyWindow(dlg);
}
