// Image files through the pixbuf loaders, handed on as 0xAARRGGBB words.
#include "platform/platform_ImageFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace platform
{

// Decodes the file, gives it an alpha channel and repacks its bytes into words; width, height and
// pixels keep their old values whenever the answer is false.
bool ReadImageFile(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels)
{
  GdkPixbuf* loaded = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (!loaded) return false;
  // Makes a new four-channel copy, opaque where the file had no alpha; FALSE keeps any colour from
  // being turned transparent.
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
  g_object_unref(loaded);
  if (!rgba) return false;
  const bool usable = gdk_pixbuf_get_colorspace(rgba) == GDK_COLORSPACE_RGB &&
                      gdk_pixbuf_get_bits_per_sample(rgba) == 8 && gdk_pixbuf_get_n_channels(rgba) == 4;
  if (usable)
  {
    width = gdk_pixbuf_get_width(rgba);
    height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* bytes = gdk_pixbuf_read_pixels(rgba);
    pixels.assign(size_t(width) * size_t(height), 0u);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
      {
        // Rows may end in padding, so the source steps by stride while the output is packed by
        // width.
        const guchar* p = bytes + size_t(y) * size_t(stride) + size_t(x) * 4;
        // Bytes 11 22 33 FF (hex; R, G, B, A) become 0xFF112233.
        pixels[size_t(y) * size_t(width) + size_t(x)] =
            (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
      }
  }
  g_object_unref(rgba);
  return usable;
}

} // namespace platform
