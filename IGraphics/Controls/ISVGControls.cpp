// The SVG-drawn button, toggle, knob, switch and slider: which image each draws, and where.
#include "IGraphics/Controls/ISVGControls.h"

#include <cmath>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

namespace
{
// Opaque black: the colour of every state until colours are given.
const SVGButtonColors kDefaultColors{COLOR_BLACK, COLOR_BLACK, COLOR_BLACK, COLOR_BLACK};

// Draws the off or on image over bounds; with a replacement, the state's colour (its mouse-over variant while the
// mouse is over) paints every fill or every stroke of the image.
void DrawTwoStateSVG(IGraphics& g, const IControl& control, const ISVG& offImage, const ISVG& onImage,
                     const SVGButtonColors& colors, EColorReplacement replacement)
{
  // Exactly 0.5 still shows the off image.
  const bool on = control.GetValue(0) > 0.5;
  const ISVG& image = on ? onImage : offImage;
  // The index is a sum, so the enumerators must keep their order: the off colour at 0, and each
  // mouse-over colour kSVGOffOverColor places after its plain one.
  const IColor& color = colors[(on ? kSVGOnColor : kSVGOffColor) + (control.GetMouseIsOver() ? kSVGOffOverColor : 0)];
  // At most one of the two pointers is set; with any other replacement both stay null and no
  // colour is passed on.
  const IColor* stroke = replacement == EColorReplacement::Stroke ? &color : nullptr;
  const IColor* fill = replacement == EColorReplacement::Fill ? &color : nullptr;
  g.DrawSVG(image, control.GetRECT(), &control.GetBlend(), stroke, fill);
}

// numerator / denominator, or 0 when the quotient is not a finite number (a zero-size image).
float Ratio(float numerator, float denominator)
{
  // Testing the quotient covers both 0 / 0, which is not a number, and 5 / 0, which is infinite.
  const float r = numerator / denominator;
  return std::isfinite(r) ? r : 0.0f;
}

// A box of w x h centred on (cx, cy), a width below 1 made 1 and a height not above 0 made the width.
IRECT CentredBox(float cx, float cy, float w, float h)
{
  // The negated comparisons also catch a value that is not a number. The width is corrected first
  // because the height may copy it: 0 x 0 becomes 1 x 1, and 40 x 0 becomes 40 x 40.
  if (!(w >= 1.0f)) w = 1.0f;
  if (!(h > 0.0f)) h = w;
  return IRECT(cx - 0.5f * w, cy - 0.5f * h, cx + 0.5f * w, cy + 0.5f * h);
}
} // namespace

// --- Button ---

ISVGButtonControl::ISVGButtonControl(const IRECT& bounds, ControlActionFunc actionFunc, const ISVG& offImage,
                                     const ISVG& onImage)
    : IButtonControlBase(bounds, std::move(actionFunc)), mOffSVG(offImage), mOnSVG(onImage), mColors(kDefaultColors)
{
}

// Both states share one image, so only the colours can tell them apart, and only when a
// replacement is chosen.
ISVGButtonControl::ISVGButtonControl(const IRECT& bounds, ControlActionFunc actionFunc, const ISVG& image,
                                     const SVGButtonColors& colors, EColorReplacement replacement)
    : IButtonControlBase(bounds, std::move(actionFunc)), mOffSVG(image), mOnSVG(image), mColors(colors),
      mColorReplacement(replacement)
{
}

void ISVGButtonControl::Draw(IGraphics& g)
{
  DrawTwoStateSVG(g, *this, mOffSVG, mOnSVG, mColors, mColorReplacement);
}

// --- Toggle ---

ISVGToggleControl::ISVGToggleControl(const IRECT& bounds, ControlActionFunc actionFunc, const ISVG& offImage,
                                     const ISVG& onImage)
    : ISwitchControlBase(bounds, kNoParameter, std::move(actionFunc), 2), mOffSVG(offImage), mOnSVG(onImage),
      mColors(kDefaultColors)
{
}

// Bound to a parameter, the toggle is given no action function; the forms that take one pass
// kNoParameter instead.
ISVGToggleControl::ISVGToggleControl(const IRECT& bounds, int paramIdx, const ISVG& offImage, const ISVG& onImage)
    : ISwitchControlBase(bounds, paramIdx, nullptr, 2), mOffSVG(offImage), mOnSVG(onImage), mColors(kDefaultColors)
{
}

ISVGToggleControl::ISVGToggleControl(const IRECT& bounds, ControlActionFunc actionFunc, const ISVG& image,
                                     const SVGButtonColors& colors, EColorReplacement replacement)
    : ISwitchControlBase(bounds, kNoParameter, std::move(actionFunc), 2), mOffSVG(image), mOnSVG(image),
      mColors(colors), mColorReplacement(replacement)
{
}

ISVGToggleControl::ISVGToggleControl(const IRECT& bounds, int paramIdx, const ISVG& image,
                                     const SVGButtonColors& colors, EColorReplacement replacement)
    : ISwitchControlBase(bounds, paramIdx, nullptr, 2), mOffSVG(image), mOnSVG(image), mColors(colors),
      mColorReplacement(replacement)
{
}

void ISVGToggleControl::Draw(IGraphics& g)
{
  DrawTwoStateSVG(g, *this, mOffSVG, mOnSVG, mColors, mColorReplacement);
}

// --- Knob ---

ISVGKnobControl::ISVGKnobControl(const IRECT& bounds, const ISVG& image, int paramIdx)
    : IKnobControlBase(bounds, paramIdx, EDirection::Vertical, kDefaultGearing), mSVG(image)
{
}

void ISVGKnobControl::Draw(IGraphics& g)
{
  // Linear between the two end angles: from -135 to 135, a value of 0.25 gives -135 + 0.25 * 270 =
  // -67.5.
  const float angle = mStartAngle + static_cast<float>(GetValue(0)) * (mEndAngle - mStartAngle);
  g.DrawRotatedSVG(mSVG, mRect.MW(), mRect.MH(), mRect.W(), mRect.H(), angle, &mBlend);
}

void ISVGKnobControl::SetSVG(const ISVG& image)
{
  mSVG = image;
  // Asks for a redraw without running the action function, since the value hasn't changed.
  SetDirty(false);
}

// --- Switch ---

ISVGSwitchControl::ISVGSwitchControl(const IRECT& bounds, std::initializer_list<ISVG> images, int paramIdx,
                                     ControlActionFunc actionFunc)
    : ISVGSwitchControl(bounds, std::vector<ISVG>(images), paramIdx, std::move(actionFunc))
{
}

// The number of images sets the number of states. It is read from the argument, not from mSVGs,
// because the base is initialised before the members.
ISVGSwitchControl::ISVGSwitchControl(const IRECT& bounds, const std::vector<ISVG>& images, int paramIdx,
                                     ControlActionFunc actionFunc)
    : ISwitchControlBase(bounds, paramIdx, std::move(actionFunc), static_cast<int>(images.size())), mSVGs(images)
{
}

void ISVGSwitchControl::Draw(IGraphics& g)
{
  // Rounds to the nearest state: with 4 states, 0.33 gives floor(1.49) = 1 and 0.5 gives
  // floor(2.0) = 2.
  const double state = std::floor((mNumStates - 1) * GetValue(0) + 0.5);
  // Guards the index below: a state that is negative, not a number or past the last image draws
  // nothing, and so does an empty image list.
  if (!(state >= 0.0) || state >= static_cast<double>(mSVGs.size())) return;
  g.DrawSVG(mSVGs[static_cast<size_t>(state)], mRect, &mBlend);
}

// --- Slider ---

ISVGSliderControl::ISVGSliderControl(const IRECT& bounds, const ISVG& handleImage, const ISVG& trackImage, int paramIdx,
                                     EDirection direction, double gearing)
    : ISliderControlBase(bounds, paramIdx, direction, gearing, 0.0f), mHandleSVG(handleImage), mTrackSVG(trackImage)
{
}

// Works out three rectangles from the control's size: where the track image goes, where the handle
// sits at value 1, and mTrack, whose length is the distance the handle can travel. The base runs
// first so that the mTrack set here is the one that stands.
void ISVGSliderControl::OnResize()
{
  ISliderControlBase::OnResize();
  const float tW = mTrackSVG.W(), tH = mTrackSVG.H();
  const float hW = mHandleSVG.W(), hH = mHandleSVG.H();
  const float cx = mRect.MW(), cy = mRect.MH();
  // A zero-size image gives ratios of 0 (never a division by zero): its boxes take the minimum sizes.
  if (mDirection == EDirection::Horizontal)
  {
    // The track image fills the control's width and keeps its proportions. In a control 200 wide,
    // a 100 x 10 track becomes 200 x 20; a 20 x 30 handle is scaled by the same factor of 2 to 40
    // x 60.
    const IRECT& track = mTrackSVGBounds = CentredBox(cx, cy, mRect.W(), mRect.W() * Ratio(tH, tW));
    const float hh = Ratio(track.H(), tH) * hH;
    const float hw = hh * Ratio(hW, hH);
    // Centred on x = 0 because only the box's width, top and bottom are used; the next line places
    // it against the track's right end.
    const IRECT box = CentredBox(0.0f, track.MH(), hw, hh);
    mHandleBoundsAtMax = IRECT(track.R - box.W(), box.T, track.R, box.B);
    // Leaving out one handle width makes mTrack.W() the travel. In the 200 wide example it is 160,
    // so at value 0 the handle's left edge meets the track's left edge.
    mTrack = IRECT(track.L + box.W(), track.T, track.R, track.B);
  }
  else
  {
    // Here the height is the fixed side: track and handle are both scaled by mRect.H() / tH.
    const IRECT& track = mTrackSVGBounds = CentredBox(cx, cy, mRect.H() * Ratio(tW, tH), mRect.H());
    const IRECT box = CentredBox(cx, 0.0f, mRect.H() * Ratio(hW, tH), mRect.H() * Ratio(hH, tH));
    mHandleBoundsAtMax = IRECT(box.L, track.T, box.R, track.T + box.H());
    // One handle height is taken off the top, so at value 0 the handle's bottom edge meets the
    // track's bottom edge.
    mTrack = IRECT(track.L, track.T + box.H(), track.R, track.B);
  }
  SetDirty(false);
}

IRECT ISVGSliderControl::GetHandleBounds(double value) const
{
  // A negative value stands for the control's current one.
  if (value < 0.0) value = GetValue(0);
  const bool vertical = mDirection == EDirection::Vertical;
  // The distance back from the maximum position: with a travel of 160, a value of 1 gives 0 and
  // 0.25 gives 120, applied downwards when vertical and to the left when horizontal.
  const float d = static_cast<float>((1.0 - value) * (vertical ? mTrack.H() : mTrack.W()));
  IRECT r = mHandleBoundsAtMax;
  if (vertical)
  {
    r.T += d;
    r.B += d;
  }
  else
  {
    r.L -= d;
    r.R -= d;
  }
  return r;
}

void ISVGSliderControl::Draw(IGraphics& g)
{
  // The track goes first so that the handle is painted over it.
  g.DrawSVG(mTrackSVG, mTrackSVGBounds, &mBlend);
  g.DrawSVG(mHandleSVG, GetHandleBounds(), &mBlend);
}

} // namespace iplugin::igraphics
