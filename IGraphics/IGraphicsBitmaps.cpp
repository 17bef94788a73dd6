// Bitmap loading at the best scale with the process-wide bitmap cache, raw resource files, and font loading.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "IGraphics/IBitmapControl.h"
#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

namespace
{
// The text after name's last '.', or the whole name without one.
std::string Extension(const char* name)
{
  // Only the last dot counts: "knob.v2.png" gives "png", and a name ending in a dot gives an empty
  // string.
  const char* dot = std::strrchr(name, '.');
  return dot ? std::string(dot + 1) : std::string(name);
}

// Closes a file on every path out.
struct FileCloser
{
  void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

StaticStorage<APIBitmap>& IGraphics::GetBitmapCache()
{
  // Built on the first call, and only once even when two threads arrive together.
  static StaticStorage<APIBitmap> cache;
  return cache;
}

// Walks the scales in the order ScaleSearchOrder gives for targetScale and stops at the first one
// that has a file. sourceScale reports that scale, and stays 0 when the name is null or nothing is
// found.
EResourceLocation IGraphics::SearchImageResource(const char* name, const char* type, KIT_String& result,
                                                 int targetScale, int& sourceScale)
{
  sourceScale = 0;
  if (!name) return EResourceLocation::NotFound;
  // ScaleSearchOrder must write no more than eight entries, here and in SearchBitmapInCache.
  int scales[8];
  const int n = ScaleSearchOrder(targetScale, scales);
  for (int i = 0; i < n; ++i)
  {
    const std::string file = ScaledResourceName(name, scales[i]);
    const EResourceLocation found = LocateResource(file.c_str(), type, result);
    if (found > EResourceLocation::NotFound)
    {
      sourceScale = scales[i];
      return found;
    }
  }
  return EResourceLocation::NotFound;
}

// The same walk over images already decoded. After a miss sourceScale holds the last scale tried,
// not 0, so callers must test the returned pointer.
APIBitmap* IGraphics::SearchBitmapInCache(const char* name, int targetScale, int& sourceScale)
{
  StaticStorage<APIBitmap>::Accessor cache(GetBitmapCache());
  int scales[8];
  const int n = ScaleSearchOrder(targetScale, scales);
  for (int i = 0; i < n; ++i)
  {
    sourceScale = scales[i];
    if (APIBitmap* image = cache.Find(name, scales[i])) return image;
  }
  return nullptr;
}

// Tries the cache at the wanted scale, then a file at the best scale, then the cache at other
// scales. nStates and the frame direction come from the caller each time, so one cached image can
// be wrapped in different ways.
IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  if (!name || !name[0]) return IBitmap();
  // A target of 0 means the screen scale rounded up: a screen at 1.5 asks for 2.
  const int t = targetScale ? targetScale : static_cast<int>(std::ceil(GetScreenScale()));
  // SearchBitmapInCache opens a second accessor while this one is alive, so the storage must allow
  // nesting on one thread.
  StaticStorage<APIBitmap>::Accessor cache(GetBitmapCache());
  if (APIBitmap* cached = cache.Find(name, t)) return IBitmap(cached, nStates, framesAreHorizontal, name);
  const std::string ext = Extension(name);
  if (!BitmapExtSupported(ext.c_str())) return IBitmap();

  KIT_String path;
  int s = 0;
  const EResourceLocation location = SearchImageResource(name, ext.c_str(), path, t, s);
  APIBitmap* image = nullptr;
  std::unique_ptr<APIBitmap> fresh; // decoded here, ours until the cache takes it
  if (location == EResourceLocation::NotFound)
  {
    image = SearchBitmapInCache(name, t, s);
  }
  else
  {
    // Scale t has already missed above, so only a different scale is worth another lookup before
    // decoding.
    if (s != t) image = cache.Find(name, s);
    if (!image)
    {
      fresh.reset(LoadAPIBitmap(path.Get(), s, location, ext.c_str()));
      image = fresh.get();
    }
  }
  // Found nowhere, or the file does not decode: there is no image to wrap.
  if (!image) return IBitmap();

  // Asked for 3 with only a 2 on hand, the image is redrawn at 3 and that copy is cached. A source
  // decoded just now is not cached: fresh deletes it on return.
  if (image->GetScale() != static_cast<float>(t))
    return ScaleBitmap(IBitmap(image, nStates, framesAreHorizontal, name), name, t);
  const IBitmap bitmap(image, nStates, framesAreHorizontal, name);
  // Ownership passes to the cache only here. If the image came from the cache, fresh is empty and
  // nothing is added twice.
  if (fresh) RetainBitmap(IBitmap(fresh.release(), nStates, framesAreHorizontal, name), name);
  return bitmap;
}

// A cached image of this name at any searched scale is preferred to decoding, so data is not read
// again while one exists.
IBitmap IGraphics::LoadBitmap(const char* name, const void* data, int dataSize, int nStates, bool framesAreHorizontal,
                              int targetScale)
{
  if (!name || !name[0]) return IBitmap();
  const int t = targetScale ? targetScale : static_cast<int>(std::ceil(GetScreenScale()));
  StaticStorage<APIBitmap>::Accessor cache(GetBitmapCache());
  if (APIBitmap* cached = cache.Find(name, t)) return IBitmap(cached, nStates, framesAreHorizontal, name);
  const std::string ext = Extension(name);
  if (!BitmapExtSupported(ext.c_str())) return IBitmap();

  int s = 0;
  APIBitmap* image = SearchBitmapInCache(name, t, s);
  std::unique_ptr<APIBitmap> fresh;
  if (!image)
  {
    // Bytes in memory are taken as scale 1.
    fresh.reset(LoadAPIBitmap(name, data, dataSize, 1));
    image = fresh.get();
  }
  if (!image) return IBitmap();

  if (image->GetScale() != static_cast<float>(t))
    return ScaleBitmap(IBitmap(image, nStates, framesAreHorizontal, name), name, t);
  const IBitmap bitmap(image, nStates, framesAreHorizontal, name);
  if (fresh) RetainBitmap(IBitmap(fresh.release(), nStates, framesAreHorizontal, name), name);
  return bitmap;
}

void IGraphics::RetainBitmap(const IBitmap& bitmap, const char* cacheName)
{
  // The image is filed under its own scale. A null image is skipped, which ScaleBitmap relies on
  // when it gets no layer.
  if (APIBitmap* image = bitmap.GetAPIBitmap()) GetBitmapCache().Add(image, cacheName, image->GetScale());
}

void IGraphics::ReleaseBitmap(const IBitmap& bitmap)
{
  GetBitmapCache().RemoveData(bitmap.GetAPIBitmap());
}

// Redraws the whole bitmap, all frames together, into a layer at the new scale and caches the
// outcome. The two scale members are borrowed for this and must be put back, so an early return
// may not be added between.
IBitmap IGraphics::ScaleBitmap(const IBitmap& bitmap, const char* cacheName, int scale)
{
  const float screenScale = mScreenScale;
  const float drawScale = mDrawScale;
  mScreenScale = static_cast<float>(scale);
  mDrawScale = bitmap.GetDrawScale();
  // Dividing by the draw scale gives the size in drawing units: a width of 200 at draw scale 2
  // becomes 100.
  const IRECT bounds(0.0f, 0.0f, bitmap.W() / bitmap.GetDrawScale(), bitmap.H() / bitmap.GetDrawScale());
  StartLayer(nullptr, bounds, true);
  DrawBitmap(bitmap, bounds, 0, 0, nullptr);
  ILayerPtr layer = EndLayer();
  // The layer ends with this function, so the image is taken out of it for the result to keep.
  const IBitmap result(layer ? layer->ReleaseAPIBitmap() : nullptr, bitmap.N(), bitmap.GetFramesAreHorizontal(),
                       cacheName);
  RetainBitmap(result, cacheName);
  mScreenScale = screenScale;
  mDrawScale = drawScale;
  return result;
}

IBitmap IGraphics::GetScaledBitmap(const IBitmap& bitmap)
{
  return LoadBitmap(bitmap.GetResourceName().c_str(), bitmap.N(), bitmap.GetFramesAreHorizontal(),
                    static_cast<int>(std::ceil(GetScreenScale())));
}

std::vector<uint8_t> IGraphics::LoadResource(const char* name, const char* type)
{
  KIT_String path;
  // Only a location that is a real file path can be opened below. A missing file, a failed read
  // and an empty file all return an empty vector.
  if (LocateResource(name, type, path) != EResourceLocation::AbsolutePath) return {};
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.Get(), "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return {};
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {};
  return bytes;
}

// Hands a font the platform found to the back end and caches it once the back end has taken it.
bool IGraphics::AdoptFont(const char* fontID, const PlatformFontPtr& font)
{
  if (!font) return false;
  const bool ok = LoadAPIFont(fontID, font);
  if (ok) CachePlatformFont(fontID, font);
  return ok;
}

bool IGraphics::LoadFont(const char* fontID, const char* fileNameOrResID)
{
  PlatformFontPtr font = LoadPlatformFont(fontID, fileNameOrResID);
  return AdoptFont(fontID, font);
}

bool IGraphics::LoadFont(const char* fontID, const void* data, int dataSize)
{
  PlatformFontPtr font = LoadPlatformFont(fontID, data, dataSize);
  return AdoptFont(fontID, font);
}

bool IGraphics::LoadFont(const char* fontID, const char* fontName, ETextStyle style)
{
  PlatformFontPtr font = LoadPlatformFont(fontID, fontName, style);
  return AdoptFont(fontID, font);
}

PlatformFontPtr IGraphics::LoadPlatformFont(const char*, const char* fileNameOrResID)
{
  if (!fileNameOrResID || !fileNameOrResID[0]) return nullptr;
  // A name without an extension names a TrueType file.
  const bool hasExt = std::strrchr(fileNameOrResID, '.') != nullptr;
  // "Sans" becomes "Sans.ttf", which also makes the resource type "ttf".
  const std::string file = hasExt ? fileNameOrResID : std::string(fileNameOrResID) + ".ttf";
  const std::string type = Extension(file.c_str());
  KIT_String path;
  if (LocateResource(file.c_str(), type.c_str(), path) != EResourceLocation::AbsolutePath) return nullptr;
  std::vector<uint8_t> bytes = LoadResource(file.c_str(), type.c_str());
  if (bytes.empty()) return nullptr;
  return std::make_unique<FileFont>(false, std::move(bytes), path.Get(), "");
}

PlatformFontPtr IGraphics::LoadPlatformFont(const char*, const void* data, int dataSize)
{
  if (!data || dataSize <= 0) return nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The bytes are copied into the font, so the caller may free its buffer afterwards.
  return std::make_unique<FileFont>(false, std::vector<uint8_t>(bytes, bytes + dataSize), std::string(), "");
}

void IGraphics::AttachBackground(const char* fileName)
{
  AttachBackgroundControl(new IBitmapControl(0.0f, 0.0f, LoadBitmap(fileName, 1, false)));
}

} // namespace iplugin::igraphics
