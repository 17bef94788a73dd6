// IBitmapBase and IBitmapControl: controls drawn from one frame of a bitmap strip chosen by their value.
#pragma once

#include "IGraphics/IBitmap.h"
#include "IGraphics/IControl.h"

namespace iplugin::igraphics
{

// The bitmap of a bitmap-drawn control and the frame its value picks.
class IBitmapBase
{
public:
  IBitmapBase(const IBitmap& bitmap) : mBitmap(bitmap) {}
  virtual ~IBitmapBase() = default;

  // The frame for the control's slot-0 value, one frame's size centred in the control's rectangle.
  void DrawBitmap(IGraphics& g);
  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  void AttachIControl(IControl* control) { mControl = control; }

  IBitmap mBitmap;
  IControl* mControl = nullptr; // not owned
};

// One frame of a strip at (x, y); a change of screen scale loads the image again for the new density.
class IBitmapControl : public IControl, public IBitmapBase
{
public:
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                 EBlend blend = EBlend::SourceOver);

  void Draw(IGraphics& g) override { DrawBitmap(g); }
  void OnRescale() override;
};

// The frame (1 first) that value 0..1 picks in a strip of frameCount frames.
int FrameForValue(double value, int frameCount);

} // namespace iplugin::igraphics
