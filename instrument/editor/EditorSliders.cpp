// The strip faders: state tint, modulation band and marker, polarity badge, hover value, and the master meters.
#include "instrument/editor/EditorSliders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IGraphics/IGraphics.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IPlugin/Core/IParam.h"

using namespace iplugin::igraphics;

namespace
{
constexpr float kSilentMeter = 0.001f; // a meter level at or below this draws nothing
}

// A negative onParamIdx marks a fader with no on/off state and so a fixed tint; a negative
// lfoParamIdx only skips the LFO check.
RuvSlider::RuvSlider(const IRECT& bounds, int paramIdx, const IVStyle& style, int onParamIdx, int lfoParamIdx,
                     double gearing, float handleSize, float trackSize)
    : IVSliderControl(bounds, paramIdx, "", style, false, EDirection::Vertical, gearing, handleSize, trackSize, false,
                      0.0f, 0.0f),
      mOnParamIdx(onParamIdx), mLfoParamIdx(lfoParamIdx)
{
}

// The first matching rule wins, so the order is the priority: muted beats off, and off beats LFO.
// A muted strip therefore keeps its muted tint even when its on parameter is below 0.5.
IColor RuvSlider::StateBgColor() const
{
  if (mOnParamIdx < 0) return IColor::FromHSLA(0.12f, 0.5f, 0.3f, 0.35f);
  if (mIsMuted && mIsMuted()) return IColor::FromHSLA(0.12f, 0.5f, 0.4f, 0.15f);
  IGEditorDelegate* d = GetDelegate();
  if (!d) return IColor::FromHSLA(0.12f, 0.5f, 0.4f, 0.35f);
  const iplugin::IParam* on = d->GetParam(mOnParamIdx);
  if (!on || on->Value() < 0.5) return IColor::FromHSLA(0.0f, 0.0f, 0.0f, 0.15f);
  const iplugin::IParam* lfo = mLfoParamIdx >= 0 ? d->GetParam(mLfoParamIdx) : nullptr;
  if (lfo && lfo->Value() >= 0.5) return IColor::FromHSLA(0.787f, 0.5f, 0.34f, 0.15f);
  return IColor::FromHSLA(0.12f, 0.5f, 0.4f, 0.35f);
}

// Maps a normalised value to a y inside the track; y grows downwards, so 0 is the bottom and 1 the
// top. With mTrack.B = 200 and a height of 100, 0.25 gives 175. Values outside 0..1 stop at the
// track's ends.
float RuvSlider::TrackY(float v) const
{
  const float p = std::clamp(v, 0.0f, 1.0f);
  return mTrack.B - p * mTrack.H();
}

// Half the shorter side times the style's roundness: a 40 x 200 widget at 0.2 gives 4. The master
// meters use it too, so their corners match the backdrop.
float RuvSlider::BackdropRadius() const
{
  return std::min(mWidgetBounds.W(), mWidgetBounds.H()) / 2.0f * mStyle.roundness;
}

void RuvSlider::DrawBackdrop(IGraphics& g)
{
  g.FillRoundRect(StateBgColor(), mWidgetBounds, BackdropRadius());
}

void RuvSlider::DrawStripModRange(IGraphics& g)
{
  const StripModDisplay& d = mModDisplay;
  // Written as a negated comparison so that an empty or reversed range, or one with a NaN bound,
  // draws nothing.
  if (!d.on || !(d.lo < d.hi)) return;
  const float yLo = TrackY(d.lo), yHi = TrackY(d.hi);
  const float mx = mWidgetBounds.MW(), half = 0.62f * mWidgetBounds.W() / 2.0f;
  g.FillRoundRect(IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.34f), IRECT(mx - half, yHi, mx + half, yLo), 2.0f);
  const IColor edge = IColor::FromHSLA(0.12f, 0.5f, 0.5f, 0.55f);
  g.DrawLine(edge, mx - half, yLo, mx + half, yLo, nullptr, 1.0f);
  g.DrawLine(edge, mx - half, yHi, mx + half, yHi, nullptr, 1.0f);
}

// Paint order matters: the band lies under the stock track and handle, the position marker over
// them. The marker is wider than the band (78% against 62% of the widget) and is drawn even when
// the band is empty.
void RuvSlider::DrawModAndStock(IGraphics& g)
{
  DrawStripModRange(g);
  IVSliderControl::DrawWidget(g);
  if (!mModDisplay.on) return;
  const float y = TrackY(mModDisplay.pos);
  const float mx = mWidgetBounds.MW(), half = 0.78f * mWidgetBounds.W() / 2.0f;
  g.DrawLine(IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.95f), mx - half, y, mx + half, y, nullptr, 2.0f);
}

void RuvSlider::DrawWidget(IGraphics& g)
{
  DrawBackdrop(g);
  DrawModAndStock(g);
}

// Reshapes the handle around its centre into a flat ellipse: a 10 x 10 rectangle becomes 16.1 x
// 6.1.
void RuvSlider::DrawHandle(IGraphics& g, const IRECT& r)
{
  const float mx = r.MW(), my = r.MH();
  const float hw = 1.61f * r.W() / 2.0f, hh = 0.61f * r.H() / 2.0f;
  DrawPressableEllipse(g, IRECT(mx - hw, my - hh, mx + hw, my + hh), mMouseDown, mMouseIsOver, IsDisabled());
}

void RuvSlider::Draw(IGraphics& g)
{
  IVSliderControl::Draw(g);
  if (!mIsFlipped || !mIsFlipped()) return;
  const IRECT badge(mWidgetBounds.L, mWidgetBounds.T, mWidgetBounds.L + 14.0f, mWidgetBounds.T + 14.0f);
  g.FillRoundRect(IColor::FromHSLA(0.787f, 0.5f, 0.5f, 0.4f), badge, 3.0f);
  const IText minus(13.0f, COLOR_WHITE, "Roboto-Bold", ETextAlignH::Centre, ETextAlignV::Middle);
  g.DrawText(minus, "\xE2\x88\x92", badge);
}

void RuvSlider::DrawLabel(IGraphics& g)
{
  if (mShowLabel && mLabelBounds.H() != 0.0f && mStyle.showLabel)
    g.DrawText(mStyle.labelText, mLabelStr.Get(), mLabelBounds, &GetBlend());
}

// The value takes over the label's row but spans the control's full width, so longer text has
// room. It relies on the hover handlers showing only one of the two at a time.
void RuvSlider::DrawValue(IGraphics& g, bool)
{
  if (mShowValue && mLabelBounds.H() != 0.0f)
    g.DrawText(mStyle.valueText, mValueStr.Get(), IRECT(mRect.L, mLabelBounds.T, mRect.R, mLabelBounds.B), &GetBlend());
}

void RuvSlider::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IVSliderControl::OnMouseOver(x, y, mod);
  mShowLabel = false;
  mShowValue = true;
  SetDirty(false);
}

void RuvSlider::OnMouseOut()
{
  // The slider's own OnMouseOut is bypassed for the IControl one, so the value hover flag has to
  // be cleared here.
  mValueMouseOver = false;
  IControl::OnMouseOut();
  mShowLabel = true;
  mShowValue = false;
  SetDirty(false);
}

// Adds no items to the menu; the opener callback, if set, runs in its place.
void RuvSlider::CreateContextMenu(IPopupMenu&)
{
  if (mOpener) mOpener();
  SetDirty(false);
}

// --- MasterFader ---

void MasterFader::OnMsgFromDelegate(int msgTag, int dataSize, const void* data)
{
  if (msgTag != kMsgTagMeters || dataSize != static_cast<int>(sizeof(mMeters)) || !data) return;
  float levels[3];
  std::memcpy(levels, data, sizeof(levels));
  // A level that is not a number would fill a meter whole, and one too small to draw shows nothing: both read
  // as silence. The fader is redrawn only when what it shows changes, so a silent instrument draws nothing.
  for (float& m : levels)
    if (!std::isfinite(m) || m <= kSilentMeter) m = 0.0f;
  // A byte comparison is enough because NaN and negative zero have already become plain 0.
  if (std::memcmp(levels, mMeters, sizeof(levels)) == 0) return;
  std::memcpy(mMeters, levels, sizeof(mMeters));
  SetDirty(false);
}

// Paints the meters between the backdrop and the slider parts, which is why it calls the two
// halves of RuvSlider::DrawWidget separately: calling that whole would tint over the meters.
void MasterFader::DrawWidget(IGraphics& g)
{
  DrawBackdrop(g);
  const float L = mWidgetBounds.L, T = mWidgetBounds.T, R = mWidgetBounds.R, B = mWidgetBounds.B;
  const float h = mWidgetBounds.H(), radius = BackdropRadius();
  // Rises from the bottom to at most 45% of the height: level 0.5 on a height of 200 gives 45
  // points.
  const float f1 = std::min(1.0f, mMeters[1]);
  if (f1 > kSilentMeter)
    g.FillRoundRect(IColor::FromHSLA(0.287f, 0.5f, 0.5f, 0.75f), IRECT(L, B - 0.45f * f1 * h, R, B), radius);
  const float f2 = std::min(1.0f, mMeters[2]);
  if (f2 > kSilentMeter) g.FillRect(IColor::FromHSLA(0.453f, 0.5f, 0.5f, 0.85f), IRECT(R - 4.0f, T, R, T + f2 * h));
  // Halved before the clamp, so this meter fills the height only at level 2; level 1 on a height
  // of 200 hangs 100 points down from the top.
  const float f0 = std::min(1.0f, 0.5f * mMeters[0]);
  if (f0 > kSilentMeter)
    g.FillRoundRect(IColor::FromHSLA(0.953f, 0.5f, 0.5f, 0.85f), IRECT(L, T, R, T + f0 * h), radius);
  DrawModAndStock(g);
}
