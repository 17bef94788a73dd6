// The SVG control: direct drawing or a layer rendered once and redrawn.
#include "IGraphics/ISVGControl.h"

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

ISVGControl::ISVGControl(const IRECT& bounds, const ISVG& svg, bool useLayer)
    : IControl(bounds), mUseLayer(useLayer), mSVG(svg)
{
}

void ISVGControl::Draw(IGraphics& g)
{
  if (!mUseLayer)
  {
    g.DrawSVG(mSVG, mRect, &mBlend);
    return;
  }
  if (!g.CheckLayer(mLayer))
  {
    g.StartLayer(this, mRect);
    g.DrawSVG(mSVG, mRect);
    mLayer = g.EndLayer();
  }
  g.DrawLayer(mLayer, &mBlend);
}

} // namespace iplugin::igraphics
