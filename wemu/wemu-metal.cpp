// Accelerated presentation of window views: refused modes, an empty dirty list and pixel doubling.
#include "wemu/wemu-metal.h"
#include "wemu/wemu-objects.h"

int WEMU_EnableMetal(HWND hwnd, int mode)
{
  Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
  if (!view || view->Handle() != hwnd) return 0;
  // Negative modes only ask for a layer-backed view, which changes nothing in how views paint here; positive
  // modes need the GPU presentation service, which this platform lacks.
  if (view->m_use_metal == 0 && mode < 0) view->m_use_metal = int8_t(mode < -128 ? -128 : mode);
  return view->m_use_metal;
}

bool wemuWantsMetal(HWND hwnd)
{
  Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
  return view && view->m_use_metal > 0;
}

void wemu_addMetalDirty(HWND, const RECT*, bool) {}
void wemu_removeMetalDirty(HWND) {}
void wemu_updateAllMetalDirty() {}
void wemuDrawMetal(HWND, const RECT*) {}
void WEMU_Metal_WriteTex(HWND, const uint32_t*, int, int, int, int, int, bool) {}
void WEMU_Metal_FillRect(HWND, int, int, int, int, uint32_t) {}
void WEMU_Metal_Blit(HWND, const uint32_t*, int, int, int, int, int, bool, bool) {}

void WEMU_fastDoubleUpImage(uint32_t* out, const uint32_t* in, int w, int h, int inSpan, int outSpan)
{
  if (!out || !in) return;
  for (int y = 0; y < h; y++)
  {
    const uint32_t* from = in + int64_t(y) * inSpan;
    uint32_t* upper = out + int64_t(2 * y) * outSpan;
    uint32_t* lower = upper + outSpan;
    for (int x = 0; x < w; x++)
    {
      upper[2 * x] = upper[2 * x + 1] = from[x];
      lower[2 * x] = lower[2 * x + 1] = from[x];
    }
  }
}

bool wemu_get_default_metal_devicename(char* buf, int size)
{
  if (buf && size > 0) buf[0] = 0;
  return false;
}
