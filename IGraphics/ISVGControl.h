// ISVGControl: a control that draws one SVG image into its rectangle, optionally through a cached layer.
#pragma once

#include "IGraphics/IControl.h"
#include "IGraphics/ILayer.h"
#include "IGraphics/ISVG.h"

namespace iplugin::igraphics
{

// Unlinked (one slot, no parameter). With useLayer the image is rendered once into an off-screen layer and the
// layer is drawn until the control moves or the scales change, turning vector drawing into one image copy.
class ISVGControl : public IControl
{
public:
  ISVGControl(const IRECT& bounds, const ISVG& svg, bool useLayer = false);

  void Draw(IGraphics& g) override;

private:
  bool mUseLayer;
  ILayerPtr mLayer;
  ISVG mSVG;
};

} // namespace iplugin::igraphics
