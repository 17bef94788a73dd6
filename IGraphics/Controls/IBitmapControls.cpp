// The bitmap-drawn button, switch, slider, knobs, text and meter: placement, rescaling, the switch's stepping,
// the slider's track and handle, and the meter's level records.
#include "IGraphics/Controls/IBitmapControls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

namespace
{
// A switch value this far above 1 has passed the last frame.
constexpr double kSwitchWrapAbove = 1.001;
// The rotating knob's travel, degrees clockwise from upright.
constexpr double kRotaterStartAngle = -130.0;
constexpr double kRotaterRange = 260.0;

// One frame of bitmap at (x, y).
IRECT FrameAt(float x, float y, const IBitmap& bitmap)
{
  return IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH()));
}

// One frame of bitmap centred in bounds.
IRECT FrameCentredIn(const IRECT& bounds, const IBitmap& bitmap)
{
  return bounds.GetCentredInside(FrameAt(0.0f, 0.0f, bitmap));
}

// The bitmap loaded again, by its resource name, for the screen scale of control's graphics object.
void Rescale(const IControl& control, IBitmap& bitmap)
{
  if (IGraphics* g = control.GetUI()) bitmap = g->GetScaledBitmap(bitmap);
}

// The slider's rectangle from its origin, track length and handle.
IRECT SliderRect(float x, float y, float trackLength, const IBitmap& handle, EDirection direction)
{
  if (direction == EDirection::Vertical) return IRECT(x, y, x + static_cast<float>(handle.W()), y + trackLength);
  return IRECT(x, y, x + trackLength, y + static_cast<float>(handle.H()));
}

float HandleSize(const IBitmap& handle, EDirection direction)
{
  return static_cast<float>(direction == EDirection::Vertical ? handle.H() : handle.W());
}
} // namespace

// --- Button ---

IBButtonControl::IBButtonControl(float x, float y, const IBitmap& bitmap, ControlActionFunc actionFunc)
    : IButtonControlBase(FrameAt(x, y, bitmap), std::move(actionFunc)), IBitmapBase(bitmap)
{
  AttachIControl(this);
}

IBButtonControl::IBButtonControl(const IRECT& bounds, const IBitmap& bitmap, ControlActionFunc actionFunc)
    : IButtonControlBase(FrameCentredIn(bounds, bitmap), std::move(actionFunc)), IBitmapBase(bitmap)
{
  AttachIControl(this);
}

void IBButtonControl::OnRescale()
{
  Rescale(*this, mBitmap);
}

// --- Switch ---

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : ISwitchControlBase(FrameAt(x, y, bitmap), paramIdx, nullptr, 2), IBitmapBase(bitmap)
{
  AttachIControl(this);
}

IBSwitchControl::IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
    : ISwitchControlBase(FrameCentredIn(bounds, bitmap), paramIdx, nullptr, 2), IBitmapBase(bitmap)
{
  AttachIControl(this);
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&)
{
  const int frames = mBitmap.N();
  double value = GetValue(0) + (frames < 2 ? 1.0 : 1.0 / (frames - 1));
  if (value > kSwitchWrapAbove) value = 0.0;
  SetValue(value, 0);
  SetDirty(true);
}

void IBSwitchControl::OnRescale()
{
  Rescale(*this, mBitmap);
}

// --- Slider ---

IBSliderControl::IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                                 const IBitmap& trackBitmap, int paramIdx, EDirection direction, double gearing)
    : ISliderControlBase(SliderRect(x, y, trackLength, handleBitmap, direction), paramIdx, direction, gearing,
                         HandleSize(handleBitmap, direction)),
      IBitmapBase(handleBitmap), mTrackBitmap(trackBitmap)
{
  AttachIControl(this);
}

IBSliderControl::IBSliderControl(const IRECT& bounds, const IBitmap& handleBitmap, const IBitmap& trackBitmap,
                                 int paramIdx, EDirection direction, double gearing)
    : ISliderControlBase(bounds, paramIdx, direction, gearing, HandleSize(handleBitmap, direction)),
      IBitmapBase(handleBitmap), mTrackBitmap(trackBitmap)
{
  AttachIControl(this);
}

void IBSliderControl::OnResize()
{
  ISliderControlBase::OnResize();
  if (mTrackBitmap.IsValid())
    mTrack = FrameCentredIn(mRect, mTrackBitmap);
  else if (mDirection == EDirection::Vertical)
    mTrack = IRECT(mRect.MW() - 0.5f * mBitmap.W(), mRect.T, mRect.MW() + 0.5f * mBitmap.W(), mRect.B);
  else
    mTrack = IRECT(mRect.L, mRect.MH() - 0.5f * mBitmap.H(), mRect.R, mRect.MH() + 0.5f * mBitmap.H());
  SetDirty(false);
}

IRECT IBSliderControl::GetHandleBounds(double value) const
{
  if (value < 0.0) value = GetValue(0);
  IRECT r = FrameAt(mTrack.L, mTrack.T, mBitmap);
  if (mDirection == EDirection::Vertical)
  {
    const float d = static_cast<float>((1.0 - value) * (mTrack.H() - static_cast<float>(mBitmap.H())));
    r.T += d;
    r.B += d;
  }
  else
  {
    const float d = static_cast<float>(value * (mTrack.W() - static_cast<float>(mBitmap.W())));
    r.L += d;
    r.R += d;
  }
  return r;
}

void IBSliderControl::Draw(IGraphics& g)
{
  if (mTrackBitmap.IsValid()) g.DrawBitmap(mTrackBitmap, FrameCentredIn(mRect, mTrackBitmap), 1, &mBlend);
  if (mBitmap.IsValid()) g.DrawBitmap(mBitmap, GetHandleBounds(), 1, &mBlend);
}

void IBSliderControl::OnRescale()
{
  Rescale(*this, mBitmap);
}

// --- Knobs ---

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(FrameAt(x, y, bitmap), paramIdx, direction, gearing), IBitmapBase(bitmap)
{
  AttachIControl(this);
}

IBKnobControl::IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(FrameCentredIn(bounds, bitmap), paramIdx, direction, gearing), IBitmapBase(bitmap)
{
  AttachIControl(this);
}

void IBKnobControl::OnRescale()
{
  Rescale(*this, mBitmap);
}

void IBKnobRotaterControl::Draw(IGraphics& g)
{
  if (!mBitmap.IsValid()) return;
  const double angle = kRotaterStartAngle + kRotaterRange * GetValue(0);
  g.DrawRotatedBitmap(mBitmap, mRect.MW(), mRect.MH(), angle, &mBlend);
}

// --- Text ---

IBTextControl::IBTextControl(const IRECT& bounds, const IBitmap& bitmap, const IText& text, const char* str,
                             int charWidth, int charHeight, int charOffset, bool multiLine, bool vCentre, EBlend blend)
    : ITextControl(bounds, str, text, DEFAULT_BGCOLOR, false), IBitmapBase(bitmap), mCharWidth(charWidth),
      mCharHeight(charHeight), mCharOffset(charOffset), mMultiLine(multiLine), mVCentre(vCentre)
{
  mBlend = IBlend(blend, 1.0f);
}

void IBTextControl::Draw(IGraphics& g)
{
  if (!mBitmap.IsValid()) return;
  const char* str = mStr.Get();
  g.DrawBitmapedText(mBitmap, mRect, mText, &mBlend, str ? str : "", mVCentre, mMultiLine, mCharWidth, mCharHeight,
                     mCharOffset);
}

void IBTextControl::OnRescale()
{
  Rescale(*this, mBitmap);
}

// --- Meter ---

IBMeterControl::IBMeterControl(float x, float y, const IBitmap& bitmap, float highDb, float lowDb, int response)
    : IBitmapControl(x, y, bitmap), mHighDb(highDb), mLowDb(lowDb), mResponse(response)
{
}

double IBMeterControl::ValueForLevel(float level) const
{
  double v = level;
  if (mResponse == kMeterLogarithmic)
    v = (20.0 * std::log10(std::fabs(static_cast<double>(level))) + std::fabs(mLowDb)) /
        std::fabs(static_cast<double>(mHighDb) - mLowDb);
  // A NaN level (or a range of no width at the range's own level) shows nothing.
  if (std::isnan(v)) return 0.0;
  return std::clamp(v, 0.0, 1.0);
}

void IBMeterControl::OnMsgFromDelegate(int msgTag, int dataSize, const void* data)
{
  if (msgTag != kUpdateMessage || mDisabled) return;
  int32_t count = 1, first = 0;
  float level = 0.0f;
  if (data && dataSize >= kRecordSize)
  {
    // The record may sit anywhere in the sender's buffer: copied, not cast.
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::memcpy(&count, bytes + 4, sizeof count);
    std::memcpy(&first, bytes + 8, sizeof first);
    std::memcpy(&level, bytes + 16, sizeof level);
  }
  // The record carries channel 0's level only, for slot 0; a range that misses it, or a control without that
  // slot, changes nothing. Counted in 64 bits, so no first channel and count overflow.
  const int64_t last = static_cast<int64_t>(first) + count - 1;
  if (first <= 0 && last >= 0 && NVals() > 0) SetValue(ValueForLevel(level), 0);
  SetDirty(false);
}

} // namespace iplugin::igraphics
