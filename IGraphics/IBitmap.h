// IBitmap and APIBitmap: the light handle of a decoded image that controls keep, and the back end's image record.
#pragma once

#include <string>

namespace iplugin::igraphics
{

// The back end's image: a handle of its own, the size in pixels and the scales it was made for. The back end's
// subclass frees the image in its destructor. Whoever holds one owns it only where the caller's documentation
// says so; images in the bitmap cache belong to the cache.
class APIBitmap
{
public:
  APIBitmap() = default;
  APIBitmap(int image, int width, int height, float scale, float drawScale)
      : mImage(image), mWidth(width), mHeight(height), mScale(scale), mDrawScale(drawScale)
  {
  }
  virtual ~APIBitmap() = default;
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  int GetImage() const { return mImage; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  // Backing pixels per point the image was made for (2 for a file found at scale 2).
  float GetScale() const { return mScale; }
  // The editor's draw scale the image was made for; 1 for images read from files.
  float GetDrawScale() const { return mDrawScale; }

protected:
  int mImage = 0;
  int mWidth = 0;
  int mHeight = 0;
  float mScale = 1.0f;
  float mDrawScale = 1.0f;
};

// A strip of frameCount frames cut from one image, side by side or stacked. Never owns its image. The empty bitmap
// (default) has no image, zero sizes, zero frames and no name. A plain value.
class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(APIBitmap* image, int frameCount, bool framesAreHorizontal, const char* name = "")
      : mAPIBitmap(image), mFrameCount(frameCount), mFramesAreHorizontal(framesAreHorizontal),
        mResourceName(name ? name : "")
  {
    if (image)
    {
      mW = static_cast<int>(image->GetWidth() / image->GetScale());
      mH = static_cast<int>(image->GetHeight() / image->GetScale());
    }
  }

  APIBitmap* GetAPIBitmap() const { return mAPIBitmap; }
  bool IsValid() const { return mAPIBitmap != nullptr; }
  // Size in points.
  int W() const { return mW; }
  int H() const { return mH; }
  int FW() const { return mFramesAreHorizontal && mFrameCount > 0 ? mW / mFrameCount : mW; }
  int FH() const { return !mFramesAreHorizontal && mFrameCount > 0 ? mH / mFrameCount : mH; }
  int N() const { return mFrameCount; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const std::string& GetResourceName() const { return mResourceName; }
  float GetScale() const { return mAPIBitmap ? mAPIBitmap->GetScale() : 1.0f; }
  float GetDrawScale() const { return mAPIBitmap ? mAPIBitmap->GetDrawScale() : 1.0f; }

private:
  APIBitmap* mAPIBitmap = nullptr;
  int mW = 0;
  int mH = 0;
  int mFrameCount = 0;
  bool mFramesAreHorizontal = false;
  std::string mResourceName;
};

} // namespace iplugin::igraphics
