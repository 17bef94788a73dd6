// Image decoding through the header-only image reader, compiled privately into this file alone.
#include "IGraphics/IImageDecode.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>

#include "KIT/KIT_AsciiCase.h"
#pragma GCC diagnostic pop

namespace iplugin::igraphics
{

namespace
{
// Turns encoded images into RGBA pixels owned by the result. The file and memory entry points both
// ask the reader for four channels and pass its buffer here, where it is copied and freed. A null
// buffer, the reader's sign of failure, gives an empty image.
DecodedImage Take(stbi_uc* pixels, int w, int h)
{
  DecodedImage image;
  if (!pixels) return image;
  if (w > 0 && h > 0)
  {
    image.width = w;
    image.height = h;
    // Widened before multiplying, so that a large image's byte count does not overflow int.
    image.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
  }
  stbi_image_free(pixels);
  return image;
}
} // namespace

bool ImageExtSupported(const char* ext)
{
  if (!ext) return false;
  for (const char* known : {"png", "jpg", "jpeg", "bmp", "gif", "tga", "psd", "pnm", "ppm", "pgm"})
    if (KIT_CompareNoCase(ext, known) == 0) return true;
  return false;
}

DecodedImage DecodeImageFile(const std::string& path)
{
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4); // before w and h are read
  return Take(pixels, w, h);
}

DecodedImage DecodeImageBytes(const void* data, int size)
{
  if (!data || size <= 0) return {};
  int w = 0, h = 0, n = 0;
  // The 4 forces RGBA output whatever the source holds; n receives the source's own channel count.
  stbi_uc* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(data), size, &w, &h, &n, 4);
  return Take(pixels, w, h);
}

} // namespace iplugin::igraphics
