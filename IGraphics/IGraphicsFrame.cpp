// A frame of the editor: the dirty test, the reduction of the dirty regions, and the clipped drawing of the
// controls that reach into them.
#include "IGraphics/IGraphics.h"

#include "IGraphics/IFrameTimeDisplay.h"

#include "IGraphics/IClock.h"
#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"

namespace iplugin::igraphics
{

namespace
{
// Points added around a control's rectangle, so that antialiased edges just outside it are redrawn too.
constexpr float kDirtyPadding = 0.75f;
} // namespace

bool IGraphics::IsDirty(IRECTList& rects)
{
  // Sends the plug-in made from its audio thread reach the controls here, before they are animated and drawn.
  mDelegate.DeliverQueuedSends();
  if (mDisplayTickFunc) mDisplayTickFunc();
  ForAllControls(&IControl::Animate);
  bool dirty = false;
  ForAllControlsFunc(
      [&](IControl* control)
      {
        if (!control->IsDirty()) return;
        IRECT d = control->GetRECT().GetPadded(kDirtyPadding);
        if (const IControl* parent = control->GetParent())
          d = PushInside(d, parent->GetRECT().GetPadded(kDirtyPadding));
        rects.Add(d);
        dirty = true;
      });
  return dirty;
}

void IGraphics::Draw(IRECTList& rects)
{
  if (rects.Size() == 0) return;
  const float scale = GetBackingPixelScale();
  BeginFrame();
  if (mStrictDrawing)
  {
    Draw(rects.Bounds().GetPixelAligned(scale), scale);
  }
  else
  {
    rects.PixelAlign(scale);
    rects.Optimize();
    for (int i = 0; i < rects.Size(); ++i) Draw(rects.Get(i), scale);
  }
  EndFrame();
}

void IGraphics::Draw(const IRECT& bounds, float scale)
{
  ForAllControlsFunc([&](IControl* control) { DrawControl(control, bounds, scale); });
}

void IGraphics::DrawControl(IControl* control, const IRECT& bounds, float scale)
{
  if (!control) return;
  // A hidden background still draws: what lies beneath a hidden control must be repainted.
  if (control->IsHidden() && GetControl(0) != control) return;
  IRECT clip = bounds.Intersect(control->GetRECT().GetPadded(kDirtyPadding).GetPixelAligned(scale));
  if (clip.W() <= 0.0f || clip.H() <= 0.0f) return;
  for (const IControl* p = control->GetParent(); p; p = p->GetParent())
  {
    if (clip.Empty()) return;
    const IRECT pa = p->GetRECT().GetPadded(kDirtyPadding).GetPixelAligned(scale);
    if (!clip.Intersects(pa)) return;
    clip = PushInside(clip, pa);
  }
  PrepareRegion(clip);
  control->Draw(*this);
  CompleteRegion(clip);
}

void IGraphics::PrepareRegion(const IRECT& bounds)
{
  mTransformStack.clear();
  mTransform = IMatrix();
  PathTransformSetMatrix(mTransform);
  PathClear();
  SetClipRegion(bounds);
  mRegionClip = bounds;
}

void IGraphics::BeginFrame()
{
  if (!mPerfDisplay) return;
  const double now = mClock->Seconds();
  mLastFrameSeconds = static_cast<float>(now - mPrevTimestamp);
  mPrevTimestamp = now;
  if (auto* display = dynamic_cast<IFrameTimeDisplay*>(mPerfDisplay.get())) display->RecordFrameTime(mLastFrameSeconds);
}

void IGraphics::SetStrictDrawing(bool strict)
{
  mStrictDrawing = strict;
  SetAllControlsDirty();
}

void IGraphics::SetClock(const IClock* clock)
{
  mClock = clock ? clock : &SteadyClock();
}

} // namespace iplugin::igraphics
