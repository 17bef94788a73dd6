// GDI records: device contexts and objects with their free pools, selection, reference counts and memory bitmaps.
#include "wemu/wemu-gdi.h"
#include "wemu/wemu-gdirec.h"
#include "wemu/wemu-objects.h"

#include "platform/platform_Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace
{
// Creates, checks, recycles and releases the records behind device context and object handles. A
// handle is its record's address, so an address is looked up in sRecords before the record is
// read. A released record goes to a pool while there is room; it stays listed in sRecords and is
// marked inPool until it is handed out again. PoolMutex guards the pools and the set, not the
// fields inside a record. Selection stores plain pointers in the context, and they are checked
// again when used.
constexpr size_t kContextPoolMax = 100;
constexpr size_t kObjectPoolMax = 200;
constexpr int kMaxBitmapSide = 32768;

// The mutex is built on the first call and never destroyed, so start-up order does not matter and
// code running during exit can still lock it.
std::mutex& PoolMutex()
{
  static auto* mutex = new std::mutex();
  return *mutex;
}
// The pools live as long as the process: records in them stay reachable until exit.
std::vector<HDC__*>& sContextPool = *new std::vector<HDC__*>();
std::vector<HGDIOBJ__*>& sObjectPool = *new std::vector<HGDIOBJ__*>();
// Every record handed out and not released to the allocator; handles are checked against it before use.
std::unordered_set<const void*>& sRecords = *new std::unordered_set<const void*>();

HGDIOBJ__ sStockPen, sStockBrush;

// Compares addresses only and never reads through p, so a stale pointer can be passed. A pooled
// record is still listed, which is why callers test inPool as well.
bool LiveRecord(const void* p)
{
  std::lock_guard<std::mutex> lock(PoolMutex());
  return sRecords.count(p) != 0;
}

bool IsStock(HGDIOBJ obj)
{
  return obj == &sStockPen || obj == &sStockBrush;
}

HDC__* NewContext()
{
  {
    std::lock_guard<std::mutex> lock(PoolMutex());
    if (!sContextPool.empty())
    {
      HDC__* ctx = sContextPool.back();
      sContextPool.pop_back();
      *ctx = HDC__();
      return ctx;
    }
  }
  // The allocation runs outside the lock; only the insertion needs it. A record taken from the
  // pool skips this step because it never left sRecords.
  auto* ctx = new HDC__();
  std::lock_guard<std::mutex> lock(PoolMutex());
  sRecords.insert(ctx);
  return ctx;
}

HGDIOBJ__* NewObject(int type)
{
  HGDIOBJ__* obj = nullptr;
  {
    std::lock_guard<std::mutex> lock(PoolMutex());
    if (!sObjectPool.empty())
    {
      obj = sObjectPool.back();
      sObjectPool.pop_back();
    }
  }
  // Popping has made this caller the record's only holder, so it can be wiped after the lock is
  // gone. The wipe drops whatever the last use left behind.
  if (obj)
    *obj = HGDIOBJ__();
  else
  {
    obj = new HGDIOBJ__();
    std::lock_guard<std::mutex> lock(PoolMutex());
    sRecords.insert(obj);
  }
  obj->type = type;
  return obj;
}

} // namespace

HDC__* WemuGdiContext(HDC ctx)
{
  return ctx && LiveRecord(ctx) && !ctx->inPool ? ctx : nullptr;
}

// Type 0 accepts any of the four kinds. The order of the tests matters: small numbers and unknown
// addresses are turned away before obj->inPool and obj->type are read. Stock objects are not in
// sRecords and need their own test.
HGDIOBJ__* WemuGdiObject(HGDIOBJ obj, int type)
{
  if (reinterpret_cast<uintptr_t>(obj) <= 4) return nullptr;
  if (!IsStock(obj) && !LiveRecord(obj)) return nullptr;
  if (obj->inPool || obj->type < 1 || obj->type > 4) return nullptr;
  return type == 0 || obj->type == type ? obj : nullptr;
}

namespace
{
HDC__* Ctx(HDC ctx)
{
  return WemuGdiContext(ctx);
}

HGDIOBJ__* Obj(HGDIOBJ obj, int type = 0)
{
  return WemuGdiObject(obj, type);
}

// Rounds up to the next multiple of 64: 0x1010 becomes 0x1040, and 0x1040 stays. At most 63 bytes
// are skipped, the same 63 that WEMU_CreateMemContext adds. The unrounded pointer must be kept,
// since only that one can go to free.
uint8_t* AlignedPixels(uint8_t* memory)
{
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(memory) + 63) & ~uintptr_t(63));
}
} // namespace

// ---- contexts

HDC WEMU_GDP_CTX_NEW()
{
  return NewContext();
}

HDC WEMU_CreateGfxContext(platform::Canvas* canvas)
{
  HDC ctx = NewContext();
  ctx->canvas = canvas;
  return ctx;
}

HDC WEMU_CreateMemContext(HDC, int width, int height)
{
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return nullptr;
  // One spare row and room to align the first pixel at 64 bytes.
  const size_t bytes = size_t(height + 1) * size_t(width) * 4 + 63;
  // calloc makes the bitmap start with all pixel words zero. For 10 x 10 pixels the size is 11 *
  // 10 * 4 + 63 = 503 bytes.
  auto* memory = static_cast<uint8_t*>(calloc(bytes, 1));
  if (!memory) return nullptr;
  auto canvas = platform::Canvas::ForPixels(AlignedPixels(memory), width, height);
  if (!canvas)
  {
    free(memory);
    return nullptr;
  }
  HDC ctx = NewContext();
  ctx->memory = memory;
  ctx->memW = width;
  ctx->memH = height;
  ctx->canvas = canvas.get();
  ctx->ownedCanvas = std::move(canvas);
  ctx->textColourSet = true; // text colour 0: opaque black
  return ctx;
}

// Open saves are undone while the canvas still exists, then an owned canvas goes before the pixel
// memory it draws on. A canvas given to WEMU_CreateGfxContext is not deleted. A second call with
// the same pooled handle does nothing, because Ctx refuses it.
void WEMU_DeleteGfxContext(HDC hdc)
{
  HDC__* ctx = Ctx(hdc);
  if (!ctx) return;
  while (ctx->saves > 0) WEMU_PopClipRegion(ctx);
  ctx->ownedCanvas.reset();
  free(ctx->memory);
  *ctx = HDC__();
  ctx->inPool = true;
  std::lock_guard<std::mutex> lock(PoolMutex());
  if (sContextPool.size() < kContextPoolMax)
    sContextPool.push_back(ctx);
  else
  {
    sRecords.erase(ctx);
    delete ctx;
  }
}

platform::Canvas* WEMU_GetCtxGC(HDC hdc)
{
  HDC__* ctx = Ctx(hdc);
  return ctx ? ctx->canvas : nullptr;
}

void* WEMU_GetCtxFrameBuffer(HDC hdc)
{
  HDC__* ctx = Ctx(hdc);
  return ctx && ctx->memory ? AlignedPixels(ctx->memory) : nullptr;
}

int WEMU_IsRetinaDC(HDC hdc)
{
  HDC__* ctx = Ctx(hdc);
  return ctx && ctx->canvas && ctx->canvas->DeviceScale() > 1.9 ? 1 : 0;
}

// Counts its saves so that WEMU_PopClipRegion never restores more than was saved here, and so that
// deleting the context can undo what is left open.
void WEMU_PushClipRegion(HDC hdc)
{
  HDC__* ctx = Ctx(hdc);
  if (!ctx || !ctx->canvas) return;
  ctx->canvas->Save();
  ctx->saves++;
}

void WEMU_SetClipRegion(HDC hdc, const RECT* r)
{
  HDC__* ctx = Ctx(hdc);
  if (!ctx || !ctx->canvas || !r) return;
  // The subtraction is done in double because right - left could overflow an int for extreme
  // rectangles.
  ctx->canvas->ClipRect(r->left, r->top, double(r->right) - r->left, double(r->bottom) - r->top);
}

void WEMU_PopClipRegion(HDC hdc)
{
  HDC__* ctx = Ctx(hdc);
  if (!ctx || !ctx->canvas || ctx->saves <= 0) return;
  ctx->canvas->Restore();
  ctx->saves--;
}

void SetTextColor(HDC hdc, int colour)
{
  if (HDC__* ctx = Ctx(hdc))
  {
    ctx->textColour = colour;
    ctx->textColourSet = true;
  }
}

int GetTextColor(HDC hdc)
{
  HDC__* ctx = Ctx(hdc);
  return ctx ? ctx->textColour : -1;
}

bool WEMU_HasTextColor(HDC hdc)
{
  HDC__* ctx = Ctx(hdc);
  return ctx && ctx->textColourSet;
}

void SetBkColor(HDC hdc, int colour)
{
  if (HDC__* ctx = Ctx(hdc)) ctx->bkColour = colour;
}

void SetBkMode(HDC hdc, int mode)
{
  if (HDC__* ctx = Ctx(hdc)) ctx->bkMode = mode;
}

// ---- objects

HPEN CreatePenAlpha(int, int width, int colour, float alpha)
{
  // Widths below 1 become 0, which DrawingPen draws 1 wide. Negative widths are kept for the
  // invisible stock objects, so a caller's -5 must not be stored as it is.
  HGDIOBJ obj = NewObject(WEMU_GDI_PEN);
  obj->width = width >= 1 ? width : 0;
  obj->colour = colour;
  // std::clamp would let a NaN through, so values that are not finite are replaced by full opacity
  // first.
  obj->alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  return obj;
}

HPEN CreatePen(int style, int width, int colour)
{
  return CreatePenAlpha(style, width, colour, 1.0f);
}

HBRUSH CreateSolidBrushAlpha(int colour, float alpha)
{
  HGDIOBJ obj = NewObject(WEMU_GDI_BRUSH);
  obj->colour = colour;
  obj->alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  return obj;
}

HBRUSH CreateSolidBrush(int colour)
{
  return CreateSolidBrushAlpha(colour, 1.0f);
}

// The size is the height without its sign, or the width when the height is 0; results outside 2 to
// 8192 become 10. Style travels in the name: "Sans" with height -13, weight 700 and italic set is
// stored as "Sans Bold Italic", size 13.
HFONT CreateFont(int height, int width, int, int, int weight, char italic, char, char, char, char, char, char, char,
                 const char* faceName)
{
  int size = std::abs(height != 0 ? height : width);
  if (size < 2 || size > 8192) size = 10;
  std::string name = faceName ? std::string(faceName, strnlen(faceName, 899)) : std::string();
  if (weight >= 700) name += " Bold";
  if (italic) name += " Italic";
  HGDIOBJ obj = NewObject(WEMU_GDI_FONT);
  obj->fontName = name;
  obj->fontSize = size;
  return obj;
}

HFONT CreateFontIndirect(const LOGFONT* f)
{
  if (!f) return CreateFont(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
  // The field may be filled to its last byte with no terminator, so the copy has one more byte
  // that stays zero.
  char face[sizeof(f->lfFaceName) + 1] = {};
  memcpy(face, f->lfFaceName, sizeof(f->lfFaceName));
  return CreateFont(f->lfHeight, f->lfWidth, 0, f->lfOrientation, f->lfWeight, char(f->lfItalic), 0, 0, 0, 0, 0, 0, 0,
                    face);
}

// Both stock objects are static records, filled in again on each request. Width -1 is the mark
// that makes drawing skip them. DeleteObject ignores them and WEMU_CloneGDIObject gives null for
// them.
HGDIOBJ GetStockObject(int index)
{
  HGDIOBJ__* stock = index == NULL_PEN ? &sStockPen : (index == NULL_BRUSH ? &sStockBrush : nullptr);
  if (!stock) return nullptr;
  stock->type = index == NULL_PEN ? WEMU_GDI_PEN : WEMU_GDI_BRUSH;
  stock->width = -1;
  return stock;
}

// Handles 1 to 3 empty the slot of that type. The return value can always be selected again to
// undo the change: putting a pen into a context without one returns 1, and selecting 1 later
// clears the pen slot. No reference is added, so the caller must keep the object alive while it is
// selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
  HDC__* ctx = Ctx(hdc);
  if (!ctx) return nullptr;
  const uintptr_t value = reinterpret_cast<uintptr_t>(obj);
  HGDIOBJ* slot = nullptr;
  int type = 0;
  if (value >= 1 && value <= 3)
    type = int(value);
  else if (value == 0 || value == 4)
    return nullptr;
  else
  {
    HGDIOBJ__* o = Obj(obj);
    if (!o || o->type == WEMU_GDI_BITMAP) return nullptr;
    type = o->type;
  }
  slot = type == WEMU_GDI_PEN ? &ctx->pen : (type == WEMU_GDI_BRUSH ? &ctx->brush : &ctx->font);
  HGDIOBJ previous = Obj(*slot, type) ? *slot : reinterpret_cast<HGDIOBJ>(uintptr_t(type));
  *slot = value <= 3 ? nullptr : obj;
  return previous;
}

void DeleteObject(HGDIOBJ obj)
{
  if (reinterpret_cast<uintptr_t>(obj) <= 4 || IsStock(obj) || !LiveRecord(obj) || obj->inPool) return;
  // Each clone is the same handle with one more reference, so it takes one more delete. After one
  // clone the first delete lowers extraRefs from 1 to 0 and the second releases the record.
  if (obj->extraRefs > 0)
  {
    obj->extraRefs--;
    return;
  }
  if (obj->type < 1 || obj->type > 4) return;
  if ((obj->type == WEMU_GDI_PEN || obj->type == WEMU_GDI_BRUSH) && obj->width < 0) return;
  *obj = HGDIOBJ__();
  obj->inPool = true;
  std::lock_guard<std::mutex> lock(PoolMutex());
  if (sObjectPool.size() < kObjectPoolMax)
    sObjectPool.push_back(obj);
  else
  {
    sRecords.erase(obj);
    delete obj;
  }
}

HGDIOBJ WEMU_CloneGDIObject(HGDIOBJ obj)
{
  if (reinterpret_cast<uintptr_t>(obj) <= 4 || !LiveRecord(obj) || obj->inPool) return nullptr;
  obj->extraRefs++;
  return obj;
}

// The output is cleared even when the call then fails. With 8 to 23 bytes only width and height
// are filled in; the other fields need the full 24. bmBits stays null.
int GetObject(HGDIOBJ obj, int size, void* out)
{
  if (!out || size <= 0) return 0;
  memset(out, 0, size_t(size));
  HGDIOBJ__* bitmap = Obj(obj, WEMU_GDI_BITMAP);
  if (!bitmap || size < 8) return 0;
  auto* bm = static_cast<BITMAP*>(out);
  bm->bmWidth = bitmap->imageW;
  bm->bmHeight = bitmap->imageH;
  if (size >= 24)
  {
    bm->bmWidthBytes = bitmap->imageW * 4;
    bm->bmPlanes = 1;
    bm->bmBitsPixel = 32;
  }
  return 1;
}

HBITMAP CreateBitmap(int width, int height, int, int bitsPerPixel, const unsigned char* data)
{
  // The source is read as 4 bytes a pixel: any other depth would read past the caller's buffer.
  if (bitsPerPixel != 32 || width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
    return nullptr;
  auto image = std::make_shared<std::vector<uint32_t>>(size_t(width) * size_t(height), 0u);
  if (data)
    for (size_t i = 0; i < image->size(); i++)
    {
      // Building the word byte by byte gives the same value on any byte order: 11 22 33 44 becomes
      // 0x44332211. Without data the pixels stay 0.
      const unsigned char* p = data + i * 4;
      (*image)[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
  HGDIOBJ obj = NewObject(WEMU_GDI_BITMAP);
  obj->width = 1;
  obj->image = std::move(image);
  obj->imageW = width;
  obj->imageH = height;
  return obj;
}

int WEMU_GetObjectType(HGDIOBJ obj)
{
  HGDIOBJ__* o = Obj(obj);
  return o ? o->type : 0;
}

bool WEMU_GetFontInfo(HGDIOBJ font, std::string* name, int* points)
{
  HGDIOBJ__* o = Obj(font, WEMU_GDI_FONT);
  if (!o) return false;
  if (name) *name = o->fontName;
  if (points) *points = o->fontSize;
  return true;
}

// An invisible brush counts as having no colour. On failure the outputs are left untouched, so
// callers can preset defaults; either pointer may be null.
bool WEMU_GetBrushColour(HGDIOBJ brush, int* colour, float* alpha)
{
  HGDIOBJ__* o = Obj(brush, WEMU_GDI_BRUSH);
  if (!o || o->width < 0) return false;
  if (colour) *colour = o->colour;
  if (alpha) *alpha = o->alpha;
  return true;
}

bool WEMU_GetBitmapPixel(HGDIOBJ bitmap, int x, int y, uint32_t* argb)
{
  HGDIOBJ__* o = Obj(bitmap, WEMU_GDI_BITMAP);
  if (!o || !o->image || x < 0 || y < 0 || x >= o->imageW || y >= o->imageH) return false;
  // Rows follow each other without padding: in a bitmap 10 wide, pixel (2, 1) is word 12.
  if (argb) *argb = (*o->image)[size_t(y) * size_t(o->imageW) + size_t(x)];
  return true;
}

void WEMU_FillRect(HDC hdc, const RECT* r, HBRUSH brush)
{
  HDC__* ctx = Ctx(hdc);
  int colour = 0;
  float alpha = 1;
  if (!ctx || !ctx->canvas || !r || !WEMU_GetBrushColour(brush, &colour, &alpha)) return;
  ctx->canvas->FillRect(r->left, r->top, double(r->right) - r->left, double(r->bottom) - r->top, uint32_t(colour),
                        alpha);
}

void WEMU_FillDialogBackground(HDC hdc, const RECT* r, int)
{
  HDC__* ctx = Ctx(hdc);
  if (!ctx || !ctx->canvas || !r) return;
  const double x = r->left, y = r->top, w = double(r->right) - r->left, h = double(r->bottom) - r->top;
  // With a theme to ask, the greys of the system colours; otherwise the theme's own window background.
  if (WEMU_osx_is_dark_mode(1))
    ctx->canvas->FillRect(x, y, w, h, uint32_t(GetSysColor(2)), 1.0);
  else
    ctx->canvas->FillDialogBackground(x, y, w, h);
}
