// The GDI's records as the drawing code reads them: a device context and a GDI object.
#pragma once

#include "wemu/wemu-gdi.h"
#include "platform/platform_Canvas.h"

#include <memory>
#include <string>
#include <vector>

struct HDC__
{
  platform::Canvas* canvas = nullptr;            // borrowed, or owned through ownedCanvas
  std::unique_ptr<platform::Canvas> ownedCanvas; // memory contexts
  int memW = 0, memH = 0;                        // memory contexts: the bitmap in pixels
  uint8_t* memory = nullptr;                     // memory contexts: the allocation; pixels at the 64-byte boundary
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;
  int textColour = 0, bkColour = 0, bkMode = 0;
  bool textColourSet = false;
  float curX = 0, curY = 0;
  int saves = 0; // clip states pushed on the canvas
  bool inPool = false;
};

struct HGDIOBJ__
{
  int type = 0;
  int extraRefs = 0;
  int width = 0; // pens: pixels (0 draws one pixel wide); negative: invisible; bitmaps: 1 owns its image
  int colour = 0;
  float alpha = 1.0f;
  std::shared_ptr<std::vector<uint32_t>> image; // bitmaps: 0xAARRGGBB words, row 0 at the top
  int imageW = 0, imageH = 0;
  std::string fontName;
  int fontSize = 0;
  bool inPool = false;
};

// The live context or object a handle names (of type, 0 for any), null otherwise.
HDC__* WemuGdiContext(HDC ctx);
HGDIOBJ__* WemuGdiObject(HGDIOBJ obj, int type = 0);
