// SVG-drawn stock controls: button, toggle, knob, multi-state switch and slider drawn from SVG images.
//
// Each control takes its mouse behaviour whole from a control base (IControlBases.h) and only picks and places
// its images: the button and toggle show an off or an on image (or one image recoloured), the knob turns one
// image about its centre, the switch shows one image per state, and the slider moves a handle image along a track
// image, both scaled to the control with their proportions kept. The images are handles into the graphics
// object's SVG cache: a control copies them and never frees them. An empty image, or one without an area, draws
// nothing, and the slider's geometry stays finite around it. Main thread only.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "IGraphics/Controls/IControlBases.h"
#include "IGraphics/ISVG.h"

namespace iplugin::igraphics
{

// Which paint of an SVG image a control's colours replace.
enum class EColorReplacement
{
  None = 0,
  Fill = 1,
  Stroke = 2
};

// The colours of a recoloured button or toggle, by index.
enum ESVGButtonColor
{
  kSVGOffColor = 0,
  kSVGOnColor,
  kSVGOffOverColor, // off, under the mouse
  kSVGOnOverColor,  // on, under the mouse
  kNumSVGButtonColors
};
using SVGButtonColors = std::array<IColor, kNumSVGButtonColors>;

// A momentary button: the on image while pressed (value above 0.5), else the off image.
class ISVGButtonControl : public IButtonControlBase
{
public:
  ISVGButtonControl(const IRECT& bounds, ControlActionFunc actionFunc, const ISVG& offImage, const ISVG& onImage);
  // One image for both states, its fill or stroke painted in the colour of the state.
  ISVGButtonControl(const IRECT& bounds, ControlActionFunc actionFunc, const ISVG& image, const SVGButtonColors& colors,
                    EColorReplacement replacement);

  void Draw(IGraphics& g) override;

protected:
  ISVG mOffSVG;
  ISVG mOnSVG;
  SVGButtonColors mColors;
  EColorReplacement mColorReplacement = EColorReplacement::None;
};

// A two-state switch drawn as the button is.
class ISVGToggleControl : public ISwitchControlBase
{
public:
  ISVGToggleControl(const IRECT& bounds, ControlActionFunc actionFunc, const ISVG& offImage, const ISVG& onImage);
  ISVGToggleControl(const IRECT& bounds, int paramIdx, const ISVG& offImage, const ISVG& onImage);
  ISVGToggleControl(const IRECT& bounds, ControlActionFunc actionFunc, const ISVG& image, const SVGButtonColors& colors,
                    EColorReplacement replacement);
  ISVGToggleControl(const IRECT& bounds, int paramIdx, const ISVG& image, const SVGButtonColors& colors,
                    EColorReplacement replacement);

  void Draw(IGraphics& g) override;

protected:
  ISVG mOffSVG;
  ISVG mOnSVG;
  SVGButtonColors mColors;
  EColorReplacement mColorReplacement = EColorReplacement::None;
};

// One image turned about the centre of the control from the start angle (value 0) to the end angle (value 1).
class ISVGKnobControl : public IKnobControlBase
{
public:
  ISVGKnobControl(const IRECT& bounds, const ISVG& image, int paramIdx = kNoParameter);

  void Draw(IGraphics& g) override;
  void SetSVG(const ISVG& image);

protected:
  ISVG mSVG;
  float mStartAngle = -135.0f; // degrees, clockwise from upright
  float mEndAngle = 135.0f;
};

// One image per state, fitted into the control.
class ISVGSwitchControl : public ISwitchControlBase
{
public:
  // As many states as images; a linked parameter's range replaces the count when the switch is attached.
  ISVGSwitchControl(const IRECT& bounds, std::initializer_list<ISVG> images, int paramIdx = kNoParameter,
                    ControlActionFunc actionFunc = nullptr);
  ISVGSwitchControl(const IRECT& bounds, const std::vector<ISVG>& images, int paramIdx = kNoParameter,
                    ControlActionFunc actionFunc = nullptr);

  // A state without an image (a parameter with more states than images) draws nothing.
  void Draw(IGraphics& g) override;

protected:
  std::vector<ISVG> mSVGs;
};

// A handle image moved along a track image. The track image is scaled to the control's width (horizontal) or
// height (vertical) and centred; the handle is scaled by the same factor and travels from one end of the track
// image to the other, its right edge (horizontal) or top (vertical) on the track's end at the value 1.
class ISVGSliderControl : public ISliderControlBase
{
public:
  ISVGSliderControl(const IRECT& bounds, const ISVG& handleImage, const ISVG& trackImage, int paramIdx = kNoParameter,
                    EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing);

  void OnResize() override;
  void Draw(IGraphics& g) override;

  // Where the handle is drawn at value (0..1); a value below 0 stands for the current value.
  IRECT GetHandleBounds(double value = -1.0) const;
  const IRECT& GetTrackSVGBounds() const { return mTrackSVGBounds; }

protected:
  IRECT mTrackSVGBounds;    // where the track image is drawn; empty until the first resize
  IRECT mHandleBoundsAtMax; // the handle at the value 1
  ISVG mHandleSVG;
  ISVG mTrackSVG;
};

} // namespace iplugin::igraphics
