// Time, rectangles, movable memory, bounded strings, temporary folders, GUIDs, file times and the layer's settings.
#include "wemu/wemu-sys.h"
#include "wemu/wemu-objects.h"
#include "wemu/wemuappmain.h"

#include "platform/platform_Screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>

// Implements small system services on top of POSIX and the C library, largely as functions that
// stand alone. Three groups are linked inside: the Global functions share a header placed just
// before the data, WEMU_ExtendedAPI fills the global pointers defined here, and the monitor
// functions agree on a handle made from a screen's index.
const char* g_wemu_appname = nullptr;
// Unlike the two text pointers beside it, this one owns its text: WEMU_ExtendedAPI stores a copy
// and frees the old one.
char* g_wemu_defini = nullptr;
const char* g_wemu_fontpangram = nullptr;
void (*WEMU_DDrop_onDragEnter)(HGLOBAL, POINT) = nullptr;
void (*WEMU_DDrop_onDragOver)(POINT) = nullptr;
void (*WEMU_DDrop_onDragLeave)() = nullptr;
const char* (*WEMU_DDrop_getDroppedFileTargetPath)(const char*) = nullptr;

// nanosleep writes the time left back into wait, so a sleep interrupted by a signal resumes for
// the remainder instead of starting over. 1500 ms becomes 1 s and 500000000 ns.
void Sleep(int ms)
{
  const long ns = ms > 0 ? long(ms % 1000) * 1000000L : 100000L;
  timespec wait{ms > 0 ? time_t(ms / 1000) : 0, ns};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
  {
  }
}

uint32_t GetTickCount()
{
  // A monotonic clock: wall-clock steps (time zone, NTP, the user) must not make intervals negative.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast drops the high bits, which makes the wrap. Unsigned subtraction of two readings still
  // gives the right interval across one wrap.
  return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

// Each output may be null. Only whole seconds are kept, and on failure the outputs stay untouched.
BOOL GetFileTime(int fd, FILETIME* created, FILETIME* accessed, FILETIME* written)
{
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return 0;
  // Seconds since 1970 in 100 ns units since 1601.
  auto toFileTime = [](time_t seconds) { return uint64_t(int64_t(seconds) * 10000000LL + 116444736000000000LL); };
  if (created) created->time = toFileTime(info.st_ctime);
  if (accessed) accessed->time = toFileTime(info.st_atime);
  if (written) written->time = toFileTime(info.st_mtime);
  return 1;
}

int MulDiv(int a, int b, int c)
{
  if (c == 0) return 0;
  // Working in double keeps the product from overflowing int. For a = 10, b = 3, c = 4 this is
  // 7.5, and the final cast gives 7; with a = -10 it gives -7.
  const double v = double(b) * a / c;
  // Out-of-range quotients (a large a * b over a small c) saturate instead of being undefined.
  if (v >= 2147483647.0) return 2147483647;
  // Written as a subtraction because 2147483648 does not fit in an int literal.
  if (v <= -2147483648.0) return int(-2147483647 - 1);
  return int(v);
}

int _controlfp(int, int)
{
  return 0;
}

// The left and upper edges belong to the rectangle, the right and lower ones do not. With top 10
// and bottom 0, y from 0 to 9 is inside.
BOOL WEMU_PtInRect(const RECT* rect, POINT pt)
{
  if (!rect) return 0;
  return pt.x >= rect->left && pt.x < rect->right && pt.y >= std::min(rect->top, rect->bottom) &&
         pt.y < std::max(rect->top, rect->bottom);
}

BOOL WinOffsetRect(RECT* rect, int dx, int dy)
{
  if (!rect) return 0;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return 1;
}

BOOL WinSetRect(RECT* rect, int left, int top, int right, int bottom)
{
  if (!rect) return 0;
  *rect = RECT{left, top, right, bottom};
  return 1;
}

// dst is cleared before a and b are read, so it must be a separate rectangle. A reversed input
// counts as empty here, and dst is meaningful only when the result is nonzero.
BOOL WinIntersectRect(RECT* dst, const RECT* a, const RECT* b)
{
  if (!dst || !a || !b) return 0;
  *dst = RECT{};
  if (a->left >= a->right || b->left >= b->right || a->top >= a->bottom || b->top >= b->bottom) return 0;
  *dst = RECT{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
              std::min(a->bottom, b->bottom)};
  return dst->right > dst->left && dst->bottom > dst->top;
}

// The new rectangle is complete before it is assigned, so dst may be the same as a or b.
void WinUnionRect(RECT* dst, const RECT* a, const RECT* b)
{
  if (!dst || !a || !b) return;
  // Only a rectangle without width and without height counts as empty.
  if (a->right == a->left && a->bottom == a->top)
    *dst = *b;
  else if (b->right == b->left && b->bottom == b->top)
    *dst = *a;
  else
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
}

namespace
{
struct GlobalHeader
{
  int32_t size;
  int32_t locks;
  int64_t pad; // keeps the data 16-byte aligned
};

// Steps back from the data to its header. The handle must be exactly what GlobalAlloc returned;
// null stays null, which lets the functions below accept it.
GlobalHeader* HeaderOf(HGLOBAL handle)
{
  return handle ? reinterpret_cast<GlobalHeader*>(static_cast<char*>(handle) - sizeof(GlobalHeader)) : nullptr;
}
} // namespace

// The flags are ignored and the block is not cleared, so the caller must fill it before reading. A
// negative size gives an empty block with a valid handle.
HGLOBAL GlobalAlloc(int, int size)
{
  if (size < 0) size = 0;
  auto* header = static_cast<GlobalHeader*>(malloc(sizeof(GlobalHeader) + size_t(size)));
  if (!header) return nullptr;
  header->size = size;
  header->locks = 0;
  // One header past the start is the data address, and that address is the handle.
  return header + 1;
}

// The block does not move, so locking only counts and returns the handle itself.
void* GlobalLock(HGLOBAL handle)
{
  if (GlobalHeader* header = HeaderOf(handle)) header->locks++;
  return handle;
}

void GlobalUnlock(HGLOBAL handle)
{
  if (GlobalHeader* header = HeaderOf(handle)) header->locks--;
}

int GlobalSize(HGLOBAL handle)
{
  GlobalHeader* header = HeaderOf(handle);
  return header ? header->size : 0;
}

// The header is the start of the allocation, so that is what must be freed. The lock count is not
// consulted, and null is harmless.
void GlobalFree(HGLOBAL handle)
{
  free(HeaderOf(handle));
}

// A null src gives an empty text. With n = 4, "abcdef" becomes "abc"; with n of 0 or less, dst is
// not touched.
char* lstrcpyn(char* dst, const char* src, int n)
{
  if (!dst || n <= 0) return dst;
  int i = 0;
  if (src)
    for (; i < n - 1 && src[i]; i++) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

void GetTempPath(int size, char* buf)
{
  if (!buf || size <= 0) return;
  const char* tmp = getenv("TMPDIR");
  if (!tmp || !*tmp) tmp = "/tmp/";
  lstrcpyn(buf, tmp, size);
  const size_t len = strlen(buf);
  // The size test has to come first: a one-byte buffer holds an empty text, and len - 1 would then
  // fall before the buffer.
  if (size < 2 || buf[len - 1] == '/') return;
  // The slash goes at the end of the text, or in the last place the buffer has.
  const size_t at = std::min(len, size_t(size) - 2);
  buf[at] = '/';
  buf[at + 1] = 0;
}

// out16 is written only on success; null just tests whether random bytes can be had.
bool WEMU_GenerateGUID(void* out16)
{
  unsigned char bytes[16];
  FILE* random = fopen("/dev/urandom", "rb");
  const bool ok = random && fread(bytes, 1, sizeof bytes, random) == sizeof bytes;
  if (random) fclose(random);
  if (!ok) return false;
  // Only the upper four bits are replaced: 0xAB becomes 0x4B.
  bytes[6] = (bytes[6] & 0x0F) | 0x40; // version 4: random
  bytes[8] = (bytes[8] & 0x3F) | 0x80; // the standard variant
  if (out16) memcpy(out16, bytes, sizeof bytes);
  return true;
}

// Keys match with exact case. A null result is no sign of failure: the text settings return null,
// and the hooks return the pointer just stored. APPNAME and FONTPANGRAM keep the caller's pointer,
// so that text must outlive its use.
void* WEMU_ExtendedAPI(const char* key, void* value)
{
  if (!key) return nullptr;
  if (!strcmp(key, "APPNAME"))
    g_wemu_appname = static_cast<const char*>(value);
  else if (!strcmp(key, "INIFILE"))
  {
    // The old copy is freed first, so value must not point into it. A null value clears the
    // setting.
    free(g_wemu_defini);
    g_wemu_defini = value ? strdup(static_cast<const char*>(value)) : nullptr;
  }
  else if (!strcmp(key, "FONTPANGRAM"))
    g_wemu_fontpangram = static_cast<const char*>(value);
  else if (!strcmp(key, "WEMU_DDrop_onDragLeave"))
    return reinterpret_cast<void*>(WEMU_DDrop_onDragLeave = reinterpret_cast<void (*)()>(value));
  else if (!strcmp(key, "WEMU_DDrop_onDragOver"))
    return reinterpret_cast<void*>(WEMU_DDrop_onDragOver = reinterpret_cast<void (*)(POINT)>(value));
  else if (!strcmp(key, "WEMU_DDrop_onDragEnter"))
    return reinterpret_cast<void*>(WEMU_DDrop_onDragEnter = reinterpret_cast<void (*)(HGLOBAL, POINT)>(value));
  else if (!strcmp(key, "WEMU_DDrop_getDroppedFileTargetPath"))
    return reinterpret_cast<void*>(WEMU_DDrop_getDroppedFileTargetPath =
                                       reinterpret_cast<const char* (*)(const char*)>(value));
  return nullptr;
}

int WEMU_GetOSXVersion()
{
  static const int sVersion = []
  {
    utsname name{};
    int major = 0, minor = 0;
    if (uname(&name) != 0 || sscanf(name.release, "%d.%d", &major, &minor) < 1) return 0;
    // The clamps keep each number inside its own bits: 6.17 gives 0x06F0 instead of spilling into
    // the major version. A release that cannot be read gives 0.
    return (std::clamp(major, 0, 255) << 8) | (std::clamp(minor, 0, 15) << 4);
  }();
  return sVersion;
}

void WEMU_DisableAppNap(int delta)
{
  // This platform does not throttle a running application, so only the balance of requests is kept.
  static int sCount = 0;
  if (g_wemu_terminating) return;
  sCount += delta;
}

namespace
{
// The far edges are rounded as x + w and y + h, not as a rounded size added to a rounded origin,
// so screens that touch share the same edge.
RECT ScreenRect(const platform::Rect& r)
{
  const int left = WemuRound(r.x), top = WemuRound(r.y);
  return RECT{left, top, WemuRound(r.x + r.w), WemuRound(r.y + r.h)};
}

// Adding 1 keeps the first screen's handle from being null; GetMonitorInfo subtracts it again. The
// handle is a number and must not be dereferenced.
HMONITOR MonitorHandle(size_t index)
{
  return reinterpret_cast<HMONITOR>(uintptr_t(index + 1));
}
} // namespace

// proc gets the part of the screen inside clip, and screens outside it are skipped. The rectangle
// is a local, valid only during the call. Stopping early still returns 1.
BOOL EnumDisplayMonitors(HDC hdc, const RECT* clip, MONITORENUMPROC proc, LPARAM lParam)
{
  const std::vector<platform::Screen> screens = platform::Screens();
  for (size_t i = 0; i < screens.size() && proc; i++)
  {
    RECT rect = ScreenRect(screens[i].frame);
    if (clip)
    {
      RECT cut;
      if (!WinIntersectRect(&cut, &rect, clip)) continue;
      rect = cut;
    }
    if (!proc(MonitorHandle(i), hdc, &rect, lParam)) break;
  }
  return 1;
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
  if (!monitor || !info || info->cbSize < 40) return 0;
  const std::vector<platform::Screen> screens = platform::Screens();
  const size_t index = reinterpret_cast<uintptr_t>(monitor) - 1;
  if (index >= screens.size()) return 0;
  info->rcMonitor = ScreenRect(screens[index].frame);
  info->rcWork = ScreenRect(screens[index].visible);
  info->dwFlags = 0;
  if (info->cbSize > 40)
  {
    char* name = reinterpret_cast<char*>(info) + 40;
    // A cbSize of 72 leaves 32 bytes for the name; both ways of writing it cut to that size and
    // end it with a NUL.
    const int size = int(info->cbSize - 40);
    if (!screens[index].model.empty())
      lstrcpyn(name, screens[index].model.c_str(), size);
    else
      snprintf(name, size_t(size), "DisplayID %d", int(index));
  }
  return 1;
}
