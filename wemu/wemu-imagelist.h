// Image lists (numbered bitmaps for list views and menus), icons made from bitmaps, images from files, and a
// bitmap's pixels.
#pragma once

#include "wemu/wemu-gdi.h"
#include "wemu/wemu-listview.h"

#include <cstdint>
#include <vector>

struct ICONINFO
{
  BOOL fIcon;
  uint32_t xHotspot;
  uint32_t yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

// A new empty list; the list owns the bitmap objects put into it.
HIMAGELIST ImageList_CreateEx();
// Appends a copy of image (a bitmap; mask is unused): the number of images afterwards, -1 for bad input.
int ImageList_Add(HIMAGELIST list, HGDIOBJ image, HGDIOBJ mask);
// Puts a bitmap sharing icon's pixels at index (the one there is deleted), or appends it when index is not a
// slot: the slot used, -1 for bad input.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HGDIOBJ icon);
// Deletes the image at index and leaves its slot empty (the count stays), or every image for a negative index:
// 1, or 0 for a null list or an index past the end.
int ImageList_Remove(HIMAGELIST list, int index);
void ImageList_Destroy(HIMAGELIST list);

// An icon is a bitmap here: a new bitmap sharing the colour bitmap's pixels (the mask is unused); null unless
// info says icon and names a bitmap.
HGDIOBJ CreateIconIndirect(ICONINFO* info);
// A bitmap that owns the image read from the file at name (a path, holding '/'); with alphaFromMagenta every pure
// magenta pixel (0xFF00FF) becomes transparent. Null for other names (the application keeps no named images here)
// and for files that are no image.
HGDIOBJ LoadNamedImage(const char* name, bool alphaFromMagenta);
// The pixels of a bitmap (0xAARRGGBB, rows top-down; GetObject gives the size), null for anything else.
const std::vector<uint32_t>* GetNSImageFromHICON(HGDIOBJ icon);
