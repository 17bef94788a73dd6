// Bitmap-drawn controls: the frame a value picks and its placement.
#include "IGraphics/IBitmapControl.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

// Picks one frame of a bitmap strip from a control's value and draws it centred in the control's
// rectangle. FrameForValue rounds to the nearest of evenly spaced frames: 0.5 in a strip of 4
// gives 1 + int(2.0) = 3, and values outside 0..1 end at the first or last frame.
int FrameForValue(double value, int frameCount)
{
  if (frameCount < 2) return 1;
  const int frame = 1 + static_cast<int>(0.5 + value * (frameCount - 1));
  return std::clamp(frame, 1, frameCount);
}

void IBitmapBase::DrawBitmap(IGraphics& g)
{
  if (!mControl) return;
  const int frame = FrameForValue(mControl->GetValue(0), mBitmap.N());
  const IRECT frameRect(0.0f, 0.0f, static_cast<float>(mBitmap.FW()), static_cast<float>(mBitmap.FH()));
  g.DrawBitmap(mBitmap, mControl->GetRECT().GetCentredInside(frameRect), frame, &mControl->GetBlend());
}

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IControl(IRECT(x, y, x + bitmap.FW(), y + bitmap.FH()), paramIdx), IBitmapBase(bitmap)
{
  mBlend = IBlend(blend, 1.0f);
  // DrawBitmap returns without drawing while mControl is null, so the control links itself to its
  // bitmap base here.
  AttachIControl(this);
}

void IBitmapControl::OnRescale()
{
  if (IGraphics* g = GetUI()) mBitmap = g->GetScaledBitmap(mBitmap);
}

} // namespace iplugin::igraphics
