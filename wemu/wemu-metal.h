// Accelerated presentation of window views: the layer's entry points, answering "unavailable" on this platform.
//
// A window view may ask to present through the GPU instead of painting in its draw handler (mode 1 direct,
// 2 through a private texture) or to be layer-backed without it (a negative mode). No GPU presentation service of
// that kind exists here, so positive modes are refused and every view keeps painting through its draw handler;
// callers see mode 0 and take their ordinary path. A negative mode is kept as asked: painting is unchanged by it.
// The pixel writes of GPU device contexts have no texture to write and do nothing. Main thread only.
#pragma once

#include "wemu/wemu.h"

#include <cstdint>

// Answers the view's mode afterwards: 0 for a handle that is not a window view, or when a positive mode is asked.
// A view keeps the first non-zero mode it was given.
int WEMU_EnableMetal(HWND hwnd, int mode);
bool wemuWantsMetal(HWND hwnd); // mode above 0: never here
// The dirty list of GPU views and its presentation: nothing enters it, as no view has a positive mode.
void wemu_addMetalDirty(HWND hwnd, const RECT* rect, bool keepRect);
void wemu_removeMetalDirty(HWND hwnd);
void wemu_updateAllMetalDirty();
void wemuDrawMetal(HWND hwnd, const RECT* rect);
// Pixel writes of a GPU device context (row spans count pixels): no texture exists, so nothing is written.
void WEMU_Metal_WriteTex(HWND hwnd, const uint32_t* pixels, int x, int y, int w, int h, int rowspan, bool retina);
void WEMU_Metal_FillRect(HWND hwnd, int x, int y, int w, int h, uint32_t colour);
void WEMU_Metal_Blit(HWND hwnd, const uint32_t* pixels, int x, int y, int w, int h, int rowspan, bool retina,
                     bool blend);
// 2 x 2 pixel doubling: input pixel (x, y) becomes output pixels (2x, 2y), (2x + 1, 2y), (2x, 2y + 1) and
// (2x + 1, 2y + 1). Spans count pixels.
void WEMU_fastDoubleUpImage(uint32_t* out, const uint32_t* in, int w, int h, int inSpan, int outSpan);
// The default GPU device's name: false (and an empty buffer) here.
bool wemu_get_default_metal_devicename(char* buf, int size);
