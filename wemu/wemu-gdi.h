// The layer's GDI: device contexts and GDI objects (pens, brushes, fonts, bitmaps), painting and window contexts.
//
// A device context draws on a platform canvas: the window system's surface while a window view paints, or a
// 32-bit memory bitmap it owns (pixel words 0xXXRRGGBB, rows of width x 4 bytes, the first row at the top).
// Colour values are 0x00RRGGBB: red in bits 16-23, green 8-15, blue 0-7 (not the Win32 order). Handles 1, 2 and
// 3 stand for "no pen", "no brush" and "no font"; 0 to 4 are never objects. Contexts and objects are recycled
// through free pools shared by all threads under one mutex; each context or object is used by one thread at a
// time, in practice the main thread.
#pragma once

#include "wemu/wemu-logfont.h"
#include "wemu/wemu.h"

#include <string>

namespace platform
{
class Canvas;
}

struct HDC__;
typedef HDC__* HDC;
struct HGDIOBJ__;
typedef HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HPEN;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HICON;

enum
{
  WEMU_GDI_PEN = 1,
  WEMU_GDI_BRUSH = 2,
  WEMU_GDI_FONT = 3,
  WEMU_GDI_BITMAP = 4,
  NULL_PEN = 1,   // GetStockObject: an invisible pen
  NULL_BRUSH = 2, // GetStockObject: an invisible brush
  OPAQUE = 1,
  TRANSPARENT = 0,
};

struct PAINTSTRUCT
{
  HDC hdc;
  uint8_t fErase;
  RECT rcPaint;
};

struct BITMAP
{
  int32_t bmWidth, bmHeight, bmWidthBytes;
  uint16_t bmPlanes, bmBitsPixel;
  void* bmBits;
};

enum : UINT
{
  WM_NCPAINT = 0x85,
  WM_CTLCOLORBTN = 0x135,
  WM_CTLCOLORDLG = 0x136,
};

// Contexts.
HDC WEMU_GDP_CTX_NEW();
HDC WEMU_CreateGfxContext(platform::Canvas* canvas); // draws on canvas, which the caller keeps
HDC WEMU_CreateMemContext(HDC unused, int width, int height);
void WEMU_DeleteGfxContext(HDC ctx);
platform::Canvas* WEMU_GetCtxGC(HDC ctx);
void* WEMU_GetCtxFrameBuffer(HDC ctx);
int WEMU_IsRetinaDC(HDC ctx);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC ctx);
void WEMU_PushClipRegion(HDC ctx);
void WEMU_SetClipRegion(HDC ctx, const RECT* rect);
void WEMU_PopClipRegion(HDC ctx);
void SetTextColor(HDC ctx, int colour);
int GetTextColor(HDC ctx);
bool WEMU_HasTextColor(HDC ctx); // whether SetTextColor was called on it
void SetBkColor(HDC ctx, int colour);
void SetBkMode(HDC ctx, int mode);

// Objects.
HPEN CreatePen(int style, int width, int colour);
HPEN CreatePenAlpha(int style, int width, int colour, float alpha);
HBRUSH CreateSolidBrush(int colour);
HBRUSH CreateSolidBrushAlpha(int colour, float alpha);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, char italic, char underline,
                 char strikeOut, char charset, char outPrecision, char clipPrecision, char quality, char pitchAndFamily,
                 const char* faceName);
HFONT CreateFontIndirect(const LOGFONT* font);
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC ctx, HGDIOBJ obj);
void DeleteObject(HGDIOBJ obj);
HGDIOBJ WEMU_CloneGDIObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, void* out);
// 32 bits per pixel only: data holds width x height little-endian 0xAARRGGBB words; other depths give null.
HBITMAP CreateBitmap(int width, int height, int planes, int bitsPerPixel, const unsigned char* data);

// What an object holds, for the layer's own drawing and controls.
int WEMU_GetObjectType(HGDIOBJ obj); // 0 for anything that is not a live object
bool WEMU_GetFontInfo(HGDIOBJ font, std::string* name, int* points);
bool WEMU_GetBrushColour(HGDIOBJ brush, int* colour, float* alpha);
bool WEMU_GetBitmapPixel(HGDIOBJ bitmap, int x, int y, uint32_t* argb);

// Drawing used by window painting.
void WEMU_FillRect(HDC ctx, const RECT* rect, HBRUSH brush);
void WEMU_FillDialogBackground(HDC ctx, const RECT* rect, int which);

// Drawing and text with the selected pen, brush and font. Coordinates run top-down in the context's units.
enum
{
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
};
constexpr int WEMU_BLT_WITH_ALPHA = int(0xdeadbeef); // StretchBlt mode: copy with the source's alpha

struct TEXTMETRIC
{
  int32_t tmHeight, tmAscent, tmDescent, tmInternalLeading, tmAveCharWidth;
};

void MoveToEx(HDC ctx, int x, int y, POINT* old);
void WEMU_LineTo(HDC ctx, int x, int y);
inline void (&LineTo)(HDC, int, int) = WEMU_LineTo;
void PolyPolyline(HDC ctx, const POINT* points, const int* counts, int n);
void PolyBezierTo(HDC ctx, const POINT* points, int n);
void WEMU_Polygon(HDC ctx, const POINT* points, int n);
void RoundRect(HDC ctx, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
void Ellipse(HDC ctx, int left, int top, int right, int bottom);
void Rectangle(HDC ctx, int left, int top, int right, int bottom);
void WEMU_SetPixel(HDC ctx, int x, int y, int colour);
inline void (&SetPixel)(HDC, int, int, int) = WEMU_SetPixel;
void StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, int mode);
void BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int mode);
void DrawImageInRect(HDC ctx, HGDIOBJ bitmap, const RECT* rect);
// The text's height in pixels, 0 when nothing was drawn or measured.
int WEMU_DrawText(HDC ctx, const char* text, int len, RECT* rect, int flags);
int GetTextMetrics(HDC ctx, TEXTMETRIC* tm);
int GetTextFace(HDC ctx, int count, char* name);
int GetGlyphIndicesW(HDC ctx, const wchar_t* text, int n, unsigned short* glyphs, int flags);
int AddFontResourceEx(const char* path, int flags, void* reserved);
int GetSysColor(int index);
bool WEMU_osx_is_dark_mode(int mode);

// Window painting.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase); // 0 only for a null handle
void UpdateWindow(HWND hwnd);                                 // draws what waits to be drawn, now
// Moves every child view by (dx, dy) and redraws the view; 0 when nothing moved.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
// Paints a window view on canvas (the area rect, in the view's top-down coordinates), as the window system's
// drawing does.
void WemuPaintView(HWND view, platform::Canvas& canvas, double x, double y, double w, double h);
