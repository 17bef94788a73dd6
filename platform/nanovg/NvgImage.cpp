// Images: decoding (PNG, JPEG), straight RGBA into premultiplied ARGB32 surfaces, the image table and read-back.
#include "platform/nanovg/NvgContext.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>

using namespace nvgimpl;

namespace
{

// Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. The result never exceeds a
// for 8-bit input, as premultiplied pixels require, and 255 gives exactly a.
inline uint32_t Premultiply(uint32_t c, uint32_t a)
{
  return (c * a + 127) / 255;
}

// Takes over the caller's reference to s. Ids count up from 1 and are not reused after a delete,
// which leaves 0 free to mean failure.
int Register(NVGcontext* ctx, cairo_surface_t* s, int w, int h)
{
  const int id = ctx->nextImage++;
  ctx->images[id] = Image{s, w, h};
  return id;
}

// The side limit also keeps row sizes small: 16384 pixels take 65536 bytes.
bool SizeTaken(NVGcontext* ctx, int w, int h)
{
  return ctx && w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide;
}

// A new image from straight RGBA rows (null: transparent); 0 when the size is refused.
int AddImage(NVGcontext* ctx, int w, int h, const unsigned char* rgba)
{
  if (!SizeTaken(ctx, w, h)) return 0;
  // A new image surface starts cleared to transparent.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
  {
    // Cairo reports failure through an error surface rather than null, and that object is released
    // like any other.
    cairo_surface_destroy(s);
    return 0;
  }
  if (rgba)
  {
    // Direct access to the pixels needs a flush before it and cairo_surface_mark_dirty after it,
    // so that Cairo keeps no stale view of them.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; y++)
    {
      const unsigned char* src = rgba + (size_t)y * w * 4;
      // Source rows are packed at w * 4 bytes, while Cairo chooses its own stride, so each row
      // start is worked out separately.
      auto* dst = reinterpret_cast<uint32_t*>(data + (size_t)y * stride);
      for (int x = 0; x < w; x++, src += 4)
      {
        const uint32_t a = src[3];
        dst[x] = (a << 24) | (Premultiply(src[0], a) << 16) | (Premultiply(src[1], a) << 8) | Premultiply(src[2], a);
      }
    }
    cairo_surface_mark_dirty(s);
  }
  return Register(ctx, s, w, h);
}

void FreeDecoded(void* pixels)
{
  stbi_image_free(pixels);
}

// A decoded picture becomes the image's own memory: each straight RGBA pixel is turned into premultiplied ARGB32 in
// place (both take four bytes), so a large picture is neither copied nor preceded by a cleared surface.
int AddDecoded(NVGcontext* ctx, unsigned char* pixels, int w, int h)
{
  if (!pixels) return 0; // not decodable: no image, nothing cached
  // Converting in place works only when Cairo's stride equals the decoder's packed rows; otherwise
  // AddImage copies, or refuses the size, and the decoded pixels are freed here.
  if (!SizeTaken(ctx, w, h) || cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w) != w * 4)
  {
    const int id = AddImage(ctx, w, h, pixels);
    stbi_image_free(pixels);
    return id;
  }
  const size_t count = (size_t)w * (size_t)h;
  unsigned char* src = pixels;
  for (size_t i = 0; i < count; i++, src += 4)
  {
    const uint32_t a = src[3];
    const uint32_t argb =
        (a << 24) | (Premultiply(src[0], a) << 16) | (Premultiply(src[1], a) << 8) | Premultiply(src[2], a);
    // All four channels have been read by now, so overwriting them is harmless; memcpy stores the
    // word without treating the byte buffer as integers.
    std::memcpy(src, &argb, sizeof(argb));
  }
  cairo_surface_t* s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, w * 4);
  static cairo_user_data_key_t sPixelsKey;
  // Ties the pixels to the surface, so they are freed when its last reference goes, which may be
  // the drawing context's and not the image table's.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &sPixelsKey, pixels, &FreeDecoded) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(s);
    // The pixels were not attached on this path, so they are freed by hand, after the surface that
    // points at them.
    stbi_image_free(pixels);
    return 0;
  }
  return Register(ctx, s, w, h);
}

} // namespace

namespace nvgimpl
{

// The pointer stays valid while other images are added, but not once this image is deleted.
Image* FindImage(NVGcontext* ctx, int id)
{
  auto it = ctx->images.find(id);
  return it == ctx->images.end() ? nullptr : &it->second;
}

void DeleteAllImages(NVGcontext* ctx)
{
  for (auto& [id, img] : ctx->images) cairo_surface_destroy(img.surface);
  ctx->images.clear();
}

} // namespace nvgimpl

int nvgCreateImage(NVGcontext* ctx, const char* filename, int imageFlags)
{
  (void)imageFlags;
  if (!ctx || !filename) return 0;
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds, which is the layout AddDecoded converts; a
  // failed decode gives null and so id 0.
  unsigned char* pixels = stbi_load(filename, &w, &h, &n, 4);
  return AddDecoded(ctx, pixels, w, h);
}

int nvgCreateImageMem(NVGcontext* ctx, int imageFlags, unsigned char* data, int ndata)
{
  (void)imageFlags;
  if (!ctx || !data || ndata <= 0) return 0;
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load_from_memory(data, ndata, &w, &h, &n, 4);
  return AddDecoded(ctx, pixels, w, h);
}

int nvgCreateImageRGBA(NVGcontext* ctx, int w, int h, int imageFlags, const unsigned char* data)
{
  (void)imageFlags;
  return AddImage(ctx, w, h, data);
}

// An unknown image or a null context reports 0 by 0, and either output may be null.
void nvgImageSize(NVGcontext* ctx, int image, int* w, int* h)
{
  Image* img = ctx ? FindImage(ctx, image) : nullptr;
  if (w) *w = img ? img->w : 0;
  if (h) *h = img ? img->h : 0;
}

void nvgDeleteImage(NVGcontext* ctx, int image)
{
  if (!ctx) return;
  auto it = ctx->images.find(image);
  if (it == ctx->images.end()) return;
  // The drawing context holds its own reference, so without this it would go on drawing to a
  // surface no longer in the table.
  if (ctx->crTarget == it->second.surface) DropTarget(ctx);
  cairo_surface_destroy(it->second.surface);
  ctx->images.erase(it);
}

// Copies a rectangle out as RGBA bytes, with the colours still premultiplied. data holds width *
// height pixels laid out for the rectangle asked for, and the parts outside the image are left
// untouched.
void mnvgReadPixels(NVGcontext* ctx, int image, int x, int y, int width, int height, void* data)
{
  Image* img = ctx ? FindImage(ctx, image) : nullptr;
  if (!img || !data || width <= 0 || height <= 0) return;
  // Drawing still pending in the open context has to reach the pixels before they are read.
  if (ctx->crTarget == img->surface) cairo_surface_flush(img->surface);
  const unsigned char* src = cairo_image_surface_get_data(img->surface);
  const int stride = cairo_image_surface_get_stride(img->surface);
  auto* out = static_cast<unsigned char*>(data);
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(img->w, x + width), y1 = std::min(img->h, y + height);
  for (int yy = y0; yy < y1; yy++)
  {
    const auto* row = reinterpret_cast<const uint32_t*>(src + (size_t)yy * stride);
    // Offsets are taken from the requested corner, not the clipped one: x = -2 with width 4 starts
    // at column 0 of the image and writes from the third pixel of the output row.
    unsigned char* dst = out + ((size_t)(yy - y) * width + (x0 - x)) * 4;
    for (int xx = x0; xx < x1; xx++, dst += 4)
    {
      const uint32_t p = row[xx];
      dst[0] = (unsigned char)(p >> 16);
      dst[1] = (unsigned char)(p >> 8);
      dst[2] = (unsigned char)p;
      dst[3] = (unsigned char)(p >> 24);
    }
  }
}
