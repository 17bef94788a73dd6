// ILayer: an off-screen image a control draws into once and redraws cheaply until it is invalidated.
#pragma once

#include <memory>

#include "IGraphics/IBitmap.h"
#include "IGraphics/IRECT.h"

namespace iplugin::igraphics
{

class IControl;

class ILayer
{
public:
  ILayer(APIBitmap* bitmap, const IRECT& bounds, IControl* control, const IRECT& controlRect)
      : mBitmap(bitmap), mControl(control), mControlRect(controlRect), mBounds(bounds)
  {
  }

  void Invalidate() { mInvalid = true; }
  bool IsInvalid() const { return mInvalid; }
  APIBitmap* GetAPIBitmap() const { return mBitmap.get(); }
  // The image as a one-frame bitmap without a name.
  IBitmap GetBitmap() const { return IBitmap(mBitmap.get(), 1, false); }
  const IRECT& Bounds() const { return mBounds; }
  IControl* GetControl() const { return mControl; }
  const IRECT& ControlRect() const { return mControlRect; }
  // Hands the image over; the layer keeps none.
  APIBitmap* ReleaseAPIBitmap() { return mBitmap.release(); }

private:
  friend class IGraphics;

  std::unique_ptr<APIBitmap> mBitmap;
  IControl* mControl; // not owned, may be null
  IRECT mControlRect; // empty without a control
  IRECT mBounds;      // aligned to whole backing pixels
  bool mInvalid = false;
};

using ILayerPtr = std::unique_ptr<ILayer>;

} // namespace iplugin::igraphics
