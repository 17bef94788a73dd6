// Image lists, icons and images from files over the GDI's bitmap objects.
#include "wemu/wemu-imagelist.h"
#include "wemu/wemu-gdirec.h"

#include "platform/platform_ImageFile.h"

#include <cstring>

#include <memory>

// Keeps bitmap handles in numbered slots and makes icons and loaded images as bitmaps too. New
// bitmaps come from BitmapOver, which puts a reference-counted pixel buffer under a fresh object,
// so deleting one bitmap leaves the pixels alive for other holders. ImageList_Add alone duplicates
// the pixels of its source.
struct WEMU_ImageList
{
  std::vector<HGDIOBJ> images; // owned; null after a removal
};

namespace
{
// A new bitmap object over pixels, shared with their other holders.
HGDIOBJ BitmapOver(const HGDIOBJ__& from, std::shared_ptr<std::vector<uint32_t>> pixels)
{
  // The 1x1 size is provisional: buffer and dimensions are replaced below, and the two must agree.
  HGDIOBJ made = CreateBitmap(1, 1, 1, 32, nullptr);
  if (!made) return nullptr;
  made->image = std::move(pixels);
  made->imageW = from.imageW;
  made->imageH = from.imageH;
  return made;
}
} // namespace

HIMAGELIST ImageList_CreateEx()
{
  return new WEMU_ImageList();
}

int ImageList_Add(HIMAGELIST list, HGDIOBJ image, HGDIOBJ)
{
  HGDIOBJ__* from = WemuGdiObject(image, WEMU_GDI_BITMAP);
  if (!list || !from || !from->image) return -1;
  HGDIOBJ copy = BitmapOver(*from, std::make_shared<std::vector<uint32_t>>(*from->image));
  if (!copy) return -1;
  list->images.push_back(copy);
  return int(list->images.size());
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HGDIOBJ icon)
{
  HGDIOBJ__* from = WemuGdiObject(icon, WEMU_GDI_BITMAP);
  if (!list || !from) return -1;
  // Made before the old image is deleted, so a failure leaves the slot intact and icon may even be
  // that slot's own bitmap.
  HGDIOBJ shared = BitmapOver(*from, from->image);
  if (!shared) return -1;
  if (index >= 0 && size_t(index) < list->images.size())
  {
    if (list->images[size_t(index)]) DeleteObject(list->images[size_t(index)]);
    list->images[size_t(index)] = shared;
    return index;
  }
  // With 3 images, index -1 or 7 lands here and returns 3.
  list->images.push_back(shared);
  return int(list->images.size()) - 1;
}

int ImageList_Remove(HIMAGELIST list, int index)
{
  if (!list || (index >= 0 && size_t(index) >= list->images.size())) return 0;
  if (index < 0)
  {
    for (HGDIOBJ image : list->images)
      if (image) DeleteObject(image);
    list->images.clear();
    return 1;
  }
  if (HGDIOBJ image = list->images[size_t(index)]) DeleteObject(image);
  // The slot stays so later images keep their numbers.
  list->images[size_t(index)] = nullptr;
  return 1;
}

void ImageList_Destroy(HIMAGELIST list)
{
  if (!list) return;
  // The vector holds bare handles, so its destructor would not delete the bitmaps.
  ImageList_Remove(list, -1);
  delete list;
}

HGDIOBJ CreateIconIndirect(ICONINFO* info)
{
  HGDIOBJ__* colour = info && info->fIcon ? WemuGdiObject(info->hbmColor, WEMU_GDI_BITMAP) : nullptr;
  return colour ? BitmapOver(*colour, colour->image) : nullptr;
}

const std::vector<uint32_t>* GetNSImageFromHICON(HGDIOBJ icon)
{
  HGDIOBJ__* bitmap = WemuGdiObject(icon, WEMU_GDI_BITMAP);
  // Borrowed: valid only while some bitmap still holds this buffer.
  return bitmap ? bitmap->image.get() : nullptr;
}

HGDIOBJ LoadNamedImage(const char* name, bool alphaFromMagenta)
{
  if (!name || !strchr(name, '/')) return nullptr;
  // Only carries the dimensions to BitmapOver; it is never used as a handle.
  HGDIOBJ__ size;
  auto pixels = std::make_shared<std::vector<uint32_t>>();
  if (!platform::ReadImageFile(name, size.imageW, size.imageH, *pixels) || size.imageW <= 0 || size.imageH <= 0)
    return nullptr;
  // Alpha is ignored in the match: 0x80FF00FF also becomes 0.
  if (alphaFromMagenta)
    for (uint32_t& p : *pixels)
      if ((p & 0xFFFFFFu) == 0xFF00FFu) p = 0;
  return BitmapOver(size, std::move(pixels));
}
