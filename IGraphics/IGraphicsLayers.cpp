// The transform stack, layers as off-screen drawing targets, and the drop shadow under a layer.
#include <algorithm>
#include <cmath>

#include "IGraphics/IControl.h"
#include "IGraphics/IGraphics.h"
#include "IGraphics/IShadowBlur.h"

namespace iplugin::igraphics
{

namespace
{
// Guards the transform and clip calls. A NaN or infinity multiplied into mTransform would spoil
// the later operations built on it, so callers drop the whole request instead.
bool Finite(std::initializer_list<float> values)
{
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}
} // namespace

// --- Transforms ---

void IGraphics::PathTransformSave()
{
  mTransformStack.push_back(mTransform);
}

void IGraphics::PathTransformRestore()
{
  // A restore without a matching save is ignored and leaves the current matrix alone.
  if (mTransformStack.empty()) return;
  mTransform = mTransformStack.back();
  mTransformStack.pop_back();
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformReset(bool clearStates)
{
  // Without clearStates the saved matrices survive, which lets DrawLayer reset between its save
  // and its restore.
  if (clearStates) mTransformStack.clear();
  mTransform = IMatrix();
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformTranslate(float x, float y)
{
  if (!Finite({x, y})) return;
  mTransform.Translate(x, y);
  // The back end receives the complete matrix after each change, not the step just applied.
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformScale(float x, float y)
{
  if (!Finite({x, y})) return;
  mTransform.Scale(x, y);
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformScale(float scale)
{
  PathTransformScale(scale, scale);
}

void IGraphics::PathTransformRotate(float angle)
{
  if (!Finite({angle})) return;
  mTransform.Rotate(angle);
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformSkew(float xAngle, float yAngle)
{
  if (!Finite({xAngle, yAngle})) return;
  mTransform.Skew(xAngle, yAngle);
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathTransformMatrix(const IMatrix& m)
{
  for (double v : {m.xx, m.yx, m.xy, m.yy, m.tx, m.ty})
    if (!std::isfinite(v)) return;
  mTransform.Transform(m);
  PathTransformSetMatrix(mTransform);
}

void IGraphics::PathClipRegion(const IRECT r)
{
  if (!Finite({r.L, r.T, r.R, r.B})) return;
  const IRECT area = mLayers.empty() ? mRegionClip : mLayers.back()->Bounds();
  // An empty rectangle selects the whole area. Otherwise the area limits it: 80 80 150 120 within
  // 0 0 100 100 becomes 80 80 100 100.
  const IRECT clip = r.Empty() ? area : r.Intersect(area);
  // The clip is given in untransformed coordinates, so the back end's matrix is set to identity
  // around the call and mTransform put back afterwards.
  PathTransformSetMatrix(IMatrix());
  SetClipRegion(clip);
  PathTransformSetMatrix(mTransform);
}

// --- Layers ---

void IGraphics::StartLayer(IControl* control, const IRECT& r, bool cacheable)
{
  const float s = GetBackingPixelScale();
  const IRECT bounds = r.GetPixelAligned(s);
  // Rounds up twice so the image is not smaller than the bounds: a width of 10.5 at scale 2
  // becomes 11, then 22 pixels.
  const int w = static_cast<int>(std::ceil(s * std::ceil(bounds.W())));
  const int h = static_cast<int>(std::ceil(s * std::ceil(bounds.H())));
  APIBitmap* image = CreateAPIBitmap(w, h, mScreenScale, mDrawScale, cacheable);
  PushLayer(new ILayer(image, bounds, control, control ? control->GetRECT() : IRECT()));
}

// Ownership passes from the raw pointers in mLayers to the returned pointer, which is null when no
// layer was open.
ILayerPtr IGraphics::EndLayer()
{
  return ILayerPtr(PopLayer());
}

void IGraphics::ResumeLayer(ILayerPtr& layer)
{
  // release empties the caller's pointer, so the stack owns the layer until EndLayer hands it
  // back.
  if (layer) PushLayer(layer.release());
}

void IGraphics::PushLayer(ILayer* layer)
{
  // Goes first because UpdateLayer and PathClipRegion look at the top of the stack for their
  // target and area.
  mLayers.push_back(layer);
  UpdateLayer();
  mTransform = IMatrix();
  PathTransformSetMatrix(mTransform);
  // A layer without area clips everything away.
  const IRECT& b = layer->Bounds();
  // PathClipRegion takes an empty rectangle to mean the whole area, so the empty clip is set
  // directly here.
  if (b.W() <= 0.0f || b.H() <= 0.0f)
  {
    PathTransformSetMatrix(IMatrix());
    SetClipRegion(IRECT());
    PathTransformSetMatrix(mTransform);
  }
  else
  {
    PathClipRegion(b);
  }
  PathClear();
}

ILayer* IGraphics::PopLayer()
{
  ILayer* layer = nullptr;
  if (!mLayers.empty())
  {
    layer = mLayers.back();
    mLayers.pop_back();
  }
  UpdateLayer();
  // Drawing continues from the identity, not from the matrix in force before the layer was
  // started. A caller that needs the old one must set it again.
  mTransform = IMatrix();
  PathTransformSetMatrix(mTransform);
  // With the layer already popped, the clip is bounded by the layer beneath it, or by mRegionClip
  // when none is left.
  PathClipRegion();
  PathClear();
  return layer;
}

// Tells whether a layer's image can be reused; false means it must be drawn again. A changed
// control rectangle invalidates it, and so does a different screen or draw scale, because the
// pixel size would no longer fit.
bool IGraphics::CheckLayer(const ILayerPtr& layer)
{
  if (!layer || !layer->GetAPIBitmap()) return false;
  if (const IControl* control = layer->GetControl())
  {
    if (control->GetRECT() != layer->mControlRect)
    {
      layer->mControlRect = control->GetRECT();
      layer->Invalidate();
    }
  }
  const APIBitmap* image = layer->GetAPIBitmap();
  return !layer->IsInvalid() && image->GetDrawScale() == mDrawScale && image->GetScale() == mScreenScale;
}

void IGraphics::DrawLayer(const ILayerPtr& layer, const IBlend* blend)
{
  if (!layer) return;
  PathTransformSave();
  // Layer bounds are untransformed coordinates, so the current matrix must not apply to them.
  PathTransformReset();
  DrawBitmap(layer->GetBitmap(), layer->Bounds(), 0, 0, blend);
  PathTransformRestore();
}

void IGraphics::DrawFittedLayer(const ILayerPtr& layer, const IRECT& bounds, const IBlend* blend)
{
  if (!layer) return;
  const IRECT& b = layer->Bounds();
  // A layer without area would cause a division by zero in the scale below.
  if (b.W() <= 0.0f || b.H() <= 0.0f || !Finite({bounds.L, bounds.T, bounds.R, bounds.B})) return;
  PathTransformSave();
  PathTransformTranslate(bounds.L, bounds.T);
  // Unlike DrawLayer, this builds on the current transform. A 50 by 20 layer fitted into 100 by 60
  // is scaled by 2 and 3.
  PathTransformScale(bounds.W() / b.W(), bounds.H() / b.H());
  DrawBitmap(layer->GetBitmap(), IRECT(0.0f, 0.0f, b.W(), b.H()), 0, 0, blend);
  PathTransformRestore();
}

void IGraphics::DrawRotatedLayer(const ILayerPtr& layer, double angle)
{
  if (!layer) return;
  PathTransformSave();
  PathTransformReset();
  DrawRotatedBitmap(layer->GetBitmap(), layer->Bounds().MW(), layer->Bounds().MH(), angle, nullptr);
  PathTransformRestore();
}

void IGraphics::ApplyLayerDropShadow(const ILayerPtr& layer, const IShadow& shadow)
{
  if (!layer || !layer->GetAPIBitmap()) return;
  std::vector<uint8_t> pixels;
  if (!GetLayerBitmapData(layer, pixels) || pixels.empty()) return;
  const APIBitmap* image = layer->GetAPIBitmap();
  // Converts the blur size to image pixels: scale 2, draw scale 1.5 and size 4 give 13. The lower
  // limit of 1 also covers negative sizes.
  const float blurSize = std::max(1.0f, image->GetScale() * image->GetDrawScale() * shadow.blurSize + 1.0f);
  // The blur works on the fetched buffer, and the back end says which byte is alpha and whether
  // rows run bottom-up.
  BlurShadowAlpha(pixels, image->GetWidth(), image->GetHeight(), blurSize, AlphaChannel(), FlippedBitmap());
  ApplyShadowMask(layer, pixels, shadow);
}

} // namespace iplugin::igraphics
