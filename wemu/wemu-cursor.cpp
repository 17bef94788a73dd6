// Cursors: system and built-in shapes, cursor files and registered resources, show count and the pointer position.
#include "wemu/wemu-kb.h"
#include "KIT/KIT_AsciiCase.h"
#include "wemu/wemu-sys.h"

#include "platform/platform_Cursor.h"
#include "platform/platform_Folders.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Turns cursor ids, names and files into platform cursors, and keeps the show count and pointer
// position. WEMU_LoadCursor tries the system shapes, then the built-in images, then the registered
// records; cursors made here pass through Keep, which owns them. WEMU_SetCursor compares a handle
// with the system shapes and that owned list before using it. Hiding and showing share a count, a
// mode flag and a saved point, and while the mode flag is set, position reads and writes use the
// saved point instead of the real pointer.
WEMU_CursorResource* WEMU_curmodule_cursorresource_head = nullptr;

namespace
{
HCURSOR m_last_setcursor = nullptr;
int m_curvis_cnt = 0;
bool g_wemu_mouse_relmode = false;
// Meaningful only while g_wemu_mouse_relmode is true; it is filled on hiding and warped to on
// showing.
POINT g_wemu_mouse_relmode_curpos{};

// Every cursor the layer made; they live for the process.
std::vector<std::unique_ptr<platform::Cursor>>& MadeCursors()
{
  static std::vector<std::unique_ptr<platform::Cursor>> sCursors;
  return sCursors;
}

// Takes ownership. Null passes through unrecorded, so callers can hand over a failed load
// directly.
HCURSOR Keep(platform::Cursor* cursor)
{
  if (cursor) MadeCursors().emplace_back(cursor);
  return cursor;
}

// Compares addresses without dereferencing the handle, so a foreign or stale value can be tested.
// The shape loop ends at OpenHand; a shape numbered above it would not be recognised.
bool IsLayerCursor(HCURSOR cursor)
{
  if (!cursor) return false;
  for (int shape = 0; shape <= int(platform::CursorShape::OpenHand); shape++)
    if (cursor == platform::Cursor::System(platform::CursorShape(shape))) return true;
  for (const auto& made : MadeCursors())
    if (made.get() == cursor) return true;
  return false;
}

// Built-in images, 16 x 16: '#' black, 'o' white, '+' white at the translucent edge, '.' transparent.
// Each pixel is one byte: grey level in the high nibble, opacity in the low nibble.
constexpr const char* kSizeAll[16] = {
    ".......++.......", "......o##o......", ".....o####o.....", "....o######o....",
    "....oooo##oooo..", ".+o....o##o..o+.", "+o#o...o##o.o#o+", "##############o.",
    "+##############+", "+o#o...o##o.o#o+", ".+o....o##o..o+.", "....oooo##oooo..",
    "....o######o....", ".....o####o.....", "......o##o......", ".......++.......",
};
constexpr const char* kSizeNwse[16] = {
    "oooooo..........", "o####o..........", "o###o...........", "o####o..........",
    "o#o###o.........", "oo.o###o........", "....o###o.......", ".....o###o......",
    "......o###o.....", ".......o###o....", "........o###o.oo", ".........o###o#o",
    "..........o####o", "...........o###o", "..........o####o", "..........oooooo",
};
constexpr const char* kNo[16] = {
    ".....++++++.....", "...+oooooooo+...", "..+o########o+..", ".+o##oooooo##o+.",
    ".o##o......o##o.", "+o#o......o###o+", "o##o.....o###o#o", "o#o.....o###o.#o",
    "o#o....o###o..#o", "o#o...o###o..o#o", "+o#oo###o...o#o+", ".o##o##o....o#o.",
    ".+o##oooooo##o+.", "..+o########o+..", "...+oooooooo+...", ".....++++++.....",
};

uint8_t PixelByte(char c)
{
  switch (c)
  {
  case '#':
    return 0x0F;
  case 'o':
    return 0xFF;
  case '+':
    return 0xF8;
  default:
    return 0x00;
  }
}

// Mirroring reads each row from the right, so one diagonal image serves both diagonal resize
// cursors. The hot spot is the middle, 8, 8.
HCURSOR MakeWEMUSystemCursor(const char* const* rows, bool mirror)
{
  uint8_t rgba[16 * 16 * 4];
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
    {
      const uint8_t byte = PixelByte(rows[y][mirror ? 15 - x : x]);
      uint8_t* px = rgba + (y * 16 + x) * 4;
      // Multiplying by 17 spreads a nibble over the full byte range: 0xF gives 255 and 8 gives
      // 136, so '+' becomes white at opacity 136.
      px[0] = px[1] = px[2] = uint8_t((byte >> 4) * 17);
      px[3] = uint8_t((byte & 0xF) * 17);
    }
  return Keep(platform::Cursor::FromPixels(rgba, 16, 16, 8, 8));
}

bool EndsWithCur(const std::string& path)
{
  return path.size() >= 4 && KIT_CompareNoCase(path.c_str() + path.size() - 4, ".cur") == 0;
}

// Reads a Windows cursor file as an icon image through a temporary file; null when it is no single cursor.
platform::Cursor* ReadCursorFile(FILE* file)
{
  uint8_t header[6], entry[16];
  if (fread(header, 1, 6, file) != 6) return nullptr;
  // The three little-endian words must be 0, then 2 for a cursor, then an image count of 1.
  if ((header[0] | header[1] << 8) != 0 || (header[2] | header[3] << 8) != 2 || (header[4] | header[5] << 8) != 1)
    return nullptr;
  if (fread(entry, 1, 16, file) != 16 || entry[3] != 0) return nullptr;
  // The hot spot must be read before these bytes are overwritten below. Bytes 0x10, 0x01 give 16 +
  // 256 = 272.
  const int hotX = entry[4] | entry[5] << 8, hotY = entry[6] | entry[7] << 8;

  // The path is built on the first call and reused; each call rewrites the file and removes it
  // again.
  static const std::string sTemporary = []
  {
    char folder[1024];
    GetTempPath(sizeof folder, folder);
    char name[64];
    snprintf(name, sizeof name, "wemucur%x%x.ico", GetTickCount(), unsigned(getpid()));
    return std::string(folder) + name;
  }();
  FILE* out = fopen(sTemporary.c_str(), "wb");
  if (!out) return nullptr;
  header[2] = 1; // an icon
  entry[4] = 1;  // one plane and no bit count where the hot spot was
  entry[5] = entry[6] = entry[7] = 0;
  // Header and entry keep their 6 + 16 bytes, so the image offset stored in the entry still fits
  // and the rest can be copied unchanged.
  bool ok = fwrite(header, 1, 6, out) == 6 && fwrite(entry, 1, 16, out) == 16;
  uint8_t chunk[4096];
  size_t n;
  while (ok && (n = fread(chunk, 1, sizeof chunk, file)) > 0) ok = fwrite(chunk, 1, n, out) == n;
  // fclose stands first so that the file is closed even after a failed write, and an error in
  // flushing also counts as failure.
  ok = fclose(out) == 0 && ok;
  platform::Cursor* cursor = ok ? platform::Cursor::FromImageFile(sTemporary, hotX, hotY) : nullptr;
  unlink(sTemporary.c_str());
  return cursor;
}

platform::Cursor* ReadCursorPath(const std::string& path)
{
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  platform::Cursor* cursor = ReadCursorFile(file);
  fclose(file);
  return cursor;
}

// The cursor of a name: a path (a cursor file, else an image), or a name in the resources folder.
platform::Cursor* CursorFromName(const char* name, int hotX, int hotY)
{
  if (!name || !*name) return nullptr;
  // At most 1024 bytes are read. A name that reaches this limit is treated as a path, not looked
  // up in the resources folder.
  const std::string text(name, strnlen(name, 1024));
  if (text.find('/') != std::string::npos || text.size() >= 1024)
  {
    // A .cur file that cannot be read as a single cursor still gets a try as an image. The hot
    // spot arguments apply only to images; a cursor file brings its own.
    if (EndsWithCur(text))
      if (platform::Cursor* cursor = ReadCursorPath(text)) return cursor;
    return platform::Cursor::FromImageFile(text, hotX, hotY);
  }
  const std::string resources = platform::FolderPath(platform::Folder::Resources, false);
  if (resources.empty()) return nullptr;
  // The order decides between files sharing a name: "name.cur" first, then "name" itself, then
  // "name.png".
  if (platform::Cursor* cursor = ReadCursorPath(resources + "/" + text + ".cur")) return cursor;
  if (platform::Cursor* cursor = platform::Cursor::FromImageFile(resources + "/" + text, hotX, hotY)) return cursor;
  return platform::Cursor::FromImageFile(resources + "/" + text + ".png", hotX, hotY);
}

POINT PointerPoint()
{
  double x = 0, y = 0;
  platform::PointerPosition(x, y);
  // Rounds to the nearest integer with halves going up, also below zero: 2.5 gives 3 and -2.5
  // gives -2, where a bare cast would cut towards zero.
  return POINT{int32_t(std::floor(x + 0.5)), int32_t(std::floor(y + 0.5))};
}
} // namespace

// System and built-in ids are tested first, so a registered record with the same id is not
// reached. An unknown id gives null.
HCURSOR WEMU_LoadCursor(intptr_t id)
{
  using platform::CursorShape;
  struct SystemId
  {
    intptr_t id;
    CursorShape shape;
  };
  static constexpr SystemId kSystem[] = {
      {IDC_ARROW, CursorShape::Arrow},         {IDC_IBEAM, CursorShape::IBeam},
      {IDC_UPARROW, CursorShape::ResizeUp},    {IDC_SIZEWE, CursorShape::ResizeLeftRight},
      {IDC_SIZENS, CursorShape::ResizeUpDown}, {IDC_HAND, CursorShape::OpenHand},
  };
  for (const SystemId& system : kSystem)
    if (system.id == id) return platform::Cursor::System(system.shape);

  // The built-in images, each made on first use and kept.
  struct BuiltIn
  {
    intptr_t id;
    const char* const* rows;
    bool mirror;
  };
  static constexpr BuiltIn kBuiltIn[] = {{IDC_SIZENWSE, kSizeNwse, false},
                                         {IDC_SIZENESW, kSizeNwse, true},
                                         {IDC_SIZEALL, kSizeAll, false},
                                         {IDC_NO, kNo, false}};
  static HCURSOR sBuiltIn[4] = {};
  for (size_t i = 0; i < 4; i++)
    if (kBuiltIn[i].id == id)
    {
      // A failed creation leaves the slot null, so the next call tries again.
      if (!sBuiltIn[i]) sBuiltIn[i] = MakeWEMUSystemCursor(kBuiltIn[i].rows, kBuiltIn[i].mirror);
      return sBuiltIn[i];
    }

  // Registration adds at the head, so the newest record for an id wins. An older one is not tried,
  // even when the newest fails to load.
  for (WEMU_CursorResource* r = WEMU_curmodule_cursorresource_head; r; r = r->next)
    if (r->id == id)
    {
      if (!r->cached) r->cached = Keep(CursorFromName(r->name, r->hotspot.x, r->hotspot.y));
      return r->cached;
    }
  return nullptr;
}

// Nothing is cached by path: each successful call makes another cursor that stays until the
// process ends.
HCURSOR WEMU_LoadCursorFromFile(const char* path)
{
  return Keep(CursorFromName(path, 0, 0));
}

// The name is not opened here but when the cursor is first loaded, so the string must stay valid
// after this call.
WEMU_CursorResource* WEMU_Register_Cursor_Resource(intptr_t id, const char* name, int hotX, int hotY)
{
  auto* record = new WEMU_CursorResource{id, name, POINT{hotX, hotY}, nullptr, WEMU_curmodule_cursorresource_head};
  WEMU_curmodule_cursorresource_head = record;
  return record;
}

void WEMU_SetCursor(HCURSOR cursor)
{
  // A handle that is not recognised is treated as null, and null is also what the platform then
  // receives.
  m_last_setcursor = IsLayerCursor(cursor) ? cursor : nullptr;
  platform::SetCurrentCursor(m_last_setcursor);
}

HCURSOR WEMU_GetCursor()
{
  return platform::CurrentCursor();
}

HCURSOR WEMU_GetLastSetCursor()
{
  return m_last_setcursor;
}

// Only the steps from 0 to -1 and from -1 to 0 reach the platform. Two hides give -1 and -2, so
// the first show changes nothing and the second reveals the pointer. After a surplus show the
// count is 1, and one hide leaves the pointer visible.
int WEMU_ShowCursor(bool show)
{
  m_curvis_cnt += show ? 1 : -1;
  if (!show && m_curvis_cnt == -1)
  {
    if (!g_wemu_mouse_relmode) g_wemu_mouse_relmode_curpos = PointerPoint();
    platform::SetCursorHidden(true);
    g_wemu_mouse_relmode = true;
  }
  else if (show && m_curvis_cnt == 0)
  {
    platform::SetCursorHidden(false);
    g_wemu_mouse_relmode = false;
    // The saved point may have been changed by WEMU_SetCursorPos while hidden; the pointer
    // reappears there.
    platform::WarpPointer(g_wemu_mouse_relmode_curpos.x, g_wemu_mouse_relmode_curpos.y);
  }
  return m_curvis_cnt;
}

bool WEMU_IsCursorVisible()
{
  return m_curvis_cnt >= 0;
}

BOOL WEMU_SetCursorPos(int x, int y)
{
  if (g_wemu_mouse_relmode)
  {
    // The real pointer stays where it is; the new point takes effect when the cursor is shown
    // again.
    g_wemu_mouse_relmode_curpos = POINT{x, y};
    return 1;
  }
  return platform::WarpPointer(x, y);
}

BOOL GetCursorPos(POINT* pt)
{
  if (!pt) return 0;
  *pt = g_wemu_mouse_relmode ? g_wemu_mouse_relmode_curpos : PointerPoint();
  return 1;
}

uint32_t GetMessagePos()
{
  POINT pt{};
  GetCursorPos(&pt);
  // x fills the low 16 bits and y the high ones. The uint16_t casts stop a negative x from
  // spreading into y: -1, 2 gives 0x0002FFFF.
  return (uint32_t(uint16_t(pt.x))) | (uint32_t(uint16_t(pt.y)) << 16);
}
