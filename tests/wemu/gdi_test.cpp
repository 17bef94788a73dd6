// GDI records and window painting: selection, reference counts, bitmaps, memory contexts, and a dialog's
// background and WM_PAINT reaching the screen.
#include "wemu_test_host.h"

#include "wemu/wemu-gdi.h"
#include "platform/platform_App.h"

#include <cstring>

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
  EXPECT_EQ(BeginPaint(dlg, &outside), nullptr); // outside a paint the record is left as it was
  EXPECT_EQ(outside.hdc, reinterpret_cast<HDC>(uintptr_t(0x1234)));
  DestroyWindow(dlg);
  DeleteObject(blue);
  DeleteObject(green);
}
