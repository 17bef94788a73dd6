// The vector control base: style, layout of label, value and widget, and the pressable widget shapes.
#include "IGraphics/Controls/IVectorBase.h"

#include <algorithm>
#include <cmath>

#include "IGraphics/IControl.h"
#include "IGraphics/IControlActions.h"
#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

namespace
{
// How far a disabled widget's unblended colours darken: a quarter of full scale, truncated.
constexpr int kDisabledDimming = static_cast<int>(-0.25 * 255);

// The centre stays put and both sides scale: with f 0.5, a 100 x 70 rectangle centred on (50, 55)
// becomes (25, 37.5, 75, 72.5). 1 leaves the rectangle as it is.
IRECT ScaledAboutCentre(const IRECT& r, float f)
{
  const float cx = r.MW(), cy = r.MH(), hw = 0.5f * f * r.W(), hh = 0.5f * f * r.H();
  return IRECT(cx - hw, cy - hh, cx + hw, cy + hh);
}

// A w x h rectangle centred on r; a width under 1 becomes 1, and a height of 0 or less makes it square.
IRECT CentredInside(const IRECT& r, float w, float h)
{
  const float wc = std::max(w, 1.0f);
  const float hc = h > 0.0f ? h : wc;
  const float l = r.MW() - 0.5f * wc, t = r.MH() - 0.5f * hc;
  return IRECT(l, t, l + wc, t + hc);
}
} // namespace

IVectorBase::IVectorBase(const IVStyle& style, bool labelInWidget, bool valueInWidget)
    : mLabelInWidget(labelInWidget), mValueInWidget(valueInWidget)
{
  // The base's own: a derived control's override cannot run while the object is being built.
  IVectorBase::SetStyle(style);
}

// Only the pointer and the text are stored here. The label rectangle follows the new text at the
// next MakeRects.
void IVectorBase::BindControl(IControl* control, const char* label)
{
  mControl = control;
  SetLabelString(label);
}

// The copy comes before the hook, so an override of OnStyleChanged already reads the new style.
// The rectangles keep their old layout until MakeRects runs again, which matters when label side,
// text or widget fraction change.
void IVectorBase::SetStyle(const IVStyle& style)
{
  mStyle = style;
  OnStyleChanged();
}

const IBlend* IVectorBase::ControlBlend() const
{
  return mControl ? &mControl->GetBlend() : nullptr;
}

bool IVectorBase::ControlAnimating() const
{
  return mControl && mControl->GetAnimationFunction();
}

// Meant for fills that pass no blend, since nothing else would show the disabled state there. Each
// channel drops by 63 and is clamped: 200 becomes 137, while 40 becomes 0 instead of going
// negative.
IColor IVectorBase::Dimmed(const IColor& c, bool disabled)
{
  if (!disabled) return c;
  auto dim = [](int v) { return std::clamp(v + kDisabledDimming, 0, 255); };
  return IColor(c.A, dim(c.R), dim(c.G), dim(c.B));
}

// --- Text ---

void IVectorBase::DrawBackground(IGraphics& g, const IRECT& r)
{
  g.FillRect(GetRoleColor(kBG), r, ControlBlend());
}

void IVectorBase::DrawLabel(IGraphics& g)
{
  // A label that MakeRects gave no room has an empty rectangle, and the height test keeps its text
  // from being drawn there.
  if (mLabelBounds.H() != 0.0f && mStyle.showLabel && mLabelStr.GetLength() > 0)
    g.DrawText(mStyle.labelText, mLabelStr.Get(), mLabelBounds, ControlBlend());
}

void IVectorBase::DrawValue(IGraphics& g, bool mouseOver)
{
  if (mouseOver) g.FillRect(COLOR_TRANSLUCENT, mValueBounds);
  if (mStyle.showValue && mValueStr.GetLength() > 0)
    g.DrawText(mStyle.valueText, mValueStr.Get(), mValueBounds, ControlBlend());
}

// --- Layout ---

IRECT IVectorBase::GetAdjustedHandleBounds(const IRECT& bounds) const
{
  IRECT h = bounds;
  if (mStyle.drawFrame) h = h.GetPadded(-0.5f * mStyle.frameThickness);
  // The shadow falls to the right and below, so the top needs no room. With a frame of 1 and an
  // offset of 3, (0, 0, 100, 100) becomes (3.5, 0.5, 96.5, 96.5), and the shadow then ends at 99.5
  // on the right and bottom, still inside the frame's inset.
  if (mStyle.drawShadows)
  {
    h.L += mStyle.shadowOffset;
    h.R -= mStyle.shadowOffset;
    h.B -= mStyle.shadowOffset;
  }
  return h;
}

// Works from the outside in: the label is cut off parent first, then the value off what remains,
// and the widget is scaled into the rest. Each step reads the result of the one before, so the
// order matters. The value's strip still takes the mouse, because only the label shrinks
// clickable.
IRECT IVectorBase::MakeRects(const IRECT& parent, bool hasHandle)
{
  IRECT clickable = parent;
  IGraphics* g = mControl ? mControl->GetUI() : nullptr;

  if (!mLabelInWidget)
  {
    // Text is measured by the graphics object; before the control is attached nothing is measured and the label
    // takes no room.
    if (mStyle.showLabel && mLabelStr.GetLength() > 0 && g)
    {
      IRECT box;
      g->MeasureText(mStyle.labelText, mLabelStr.Get(), box);
      const float tw = box.W(), th = box.H();
      IRECT strip;
      // The strip spans the full parent along the chosen side and is only as deep as the text. For
      // a 40 x 20 label on top of (0, 0, 100, 100) it is (0, 0, 100, 20), and centring the text in
      // it gives (30, 0, 70, 20).
      switch (mStyle.labelSide)
      {
      case 1:
        strip = IRECT(parent.R - tw, parent.T, parent.R, parent.B);
        break;
      case 2:
        strip = IRECT(parent.L, parent.B - th, parent.R, parent.B);
        break;
      case 3:
        strip = IRECT(parent.L, parent.T, parent.L + tw, parent.B);
        break;
      default:
        strip = IRECT(parent.L, parent.T, parent.R, parent.T + th);
        break;
      }
      mLabelBounds = CentredInside(strip, tw, th);
    }
    else
    {
      // Clears what an earlier layout left, so a label since hidden or emptied takes no room
      // below.
      mLabelBounds = IRECT();
    }

    if (!mLabelBounds.Empty())
    {
      switch (mStyle.labelSide)
      {
      case 1:
        clickable.R = parent.R - mLabelBounds.W();
        break;
      case 2:
        clickable.B = parent.B - mLabelBounds.H();
        break;
      case 3:
        clickable.L = parent.L + mLabelBounds.W();
        break;
      default:
        clickable.T = parent.T + mLabelBounds.H();
        break;
      }
    }
  }

  if (mStyle.showValue && !mValueInWidget)
  {
    // With no text, or no graphics object to measure it, both sizes stay 0: the value rectangle
    // has no area and the widget loses no height.
    float tw = 0.0f, th = 0.0f;
    if (mValueStr.GetLength() > 0 && g)
    {
      IRECT box;
      g->MeasureText(mStyle.valueText, mValueStr.Get(), box);
      tw = box.W();
      th = box.H();
    }
    // This is a half-width, so the default factor of 0.66 makes the rectangle 1.32 times as wide
    // as the text: 30 points of text give 19.8 to each side of the middle.
    const float hw = tw * mValueWidthFactor;
    const float mx = clickable.MW();
    IRECT widgetArea = clickable;
    switch (mStyle.valueText.valign)
    {
    case ETextAlignV::Top:
      mValueBounds = IRECT(mx - hw, clickable.T, mx + hw, clickable.T + th);
      widgetArea.T += th;
      break;
    // A value in the middle lies over the widget, so widgetArea keeps its full height, unlike in
    // the other two cases.
    case ETextAlignV::Middle:
      mValueBounds = IRECT(mx - hw, clickable.MH() - 0.5f * th, mx + hw, clickable.MH() + 0.5f * th);
      break;
    case ETextAlignV::Bottom:
      mValueBounds = IRECT(mx - hw, clickable.B - th, mx + hw, clickable.B);
      widgetArea.B -= th;
      break;
    }
    mWidgetBounds = ScaledAboutCentre(widgetArea, mStyle.widgetFraction);
  }
  else
  {
    mWidgetBounds = ScaledAboutCentre(clickable, mStyle.widgetFraction);
  }

  // Replaces the widget rectangle computed above. It starts from clickable, not widgetArea, so a
  // value at the top or bottom takes no height from a handle.
  if (hasHandle) mWidgetBounds = ScaledAboutCentre(GetAdjustedHandleBounds(clickable), mStyle.widgetFraction);
  // These copies must come last, when the widget rectangle is final.
  if (mLabelInWidget) mLabelBounds = mWidgetBounds;
  if (mValueInWidget) mValueBounds = mWidgetBounds;
  return clickable;
}

// --- Pressable shapes ---

void IVectorBase::DrawPressableShape(IGraphics& g, EVShape shape, const IRECT& bounds, bool pressed, bool mouseOver,
                                     bool disabled)
{
  switch (shape)
  {
  case EVShape::Rectangle:
  // Shares the Rectangle case because the corner flags default to true; how round the corners look
  // depends on the style's roundness alone.
  case EVShape::AllRounded:
    DrawPressableRectangle(g, bounds, pressed, mouseOver, disabled);
    break;
  case EVShape::TopRounded:
    DrawPressableRectangle(g, bounds, pressed, mouseOver, disabled, true, true, false, false);
    break;
  case EVShape::Ellipse:
    DrawPressableEllipse(g, bounds, pressed, mouseOver, disabled);
    break;
  case EVShape::Triangle:
    DrawPressableTriangle(g, bounds, pressed, mouseOver, mStyle.angle, disabled);
    break;
  }
}

IRECT IVectorBase::DrawPressableRectangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver,
                                          bool disabled, bool roundTopLeft, bool roundTopRight, bool roundBottomLeft,
                                          bool roundBottomRight)
{
  const IBlend* blend = ControlBlend();
  const float offset = mStyle.shadowOffset;
  const IRECT handle = GetAdjustedHandleBounds(bounds);
  const IRECT centre = handle.GetPadded(-offset);
  IRECT shadow = handle;
  shadow.Translate(offset, offset);

  // Roundness 1 gives half the shorter side. For a 90 x 40 handle, roundness 0.5 gives a radius of
  // 10.
  const float r = mStyle.roundness * std::min(handle.W(), handle.H()) * 0.5f;
  const float tl = roundTopLeft ? r : 0.0f, tr = roundTopRight ? r : 0.0f;
  const float bl = roundBottomLeft ? r : 0.0f, br = roundBottomRight ? r : 0.0f;
  auto fill = [&](const IColor& c, const IRECT& rect, const IBlend* b) { g.FillRoundRect(c, rect, tl, tr, bl, br, b); };

  if (!pressed)
  {
    if (mStyle.drawShadows) fill(GetRoleColor(kSH), shadow, blend);
    // The three layers overlap to form the bevel, so their order counts. With opaque colours, a
    // handle from 0 to 40 and an offset of 3, the shadow covers 3 to 43 and the centre 3 to 37:
    // kPR stays visible along the top and left, kSH along the bottom and right.
    if (mStyle.emboss)
    {
      fill(Dimmed(GetRoleColor(kPR), disabled), handle, nullptr);
      fill(Dimmed(GetRoleColor(kSH), disabled), shadow, nullptr);
      fill(Dimmed(GetRoleColor(kFG), disabled), centre, nullptr);
      if (mouseOver) fill(GetRoleColor(kHL), centre, blend);
    }
    else
    {
      fill(Dimmed(GetRoleColor(kFG), disabled), handle, nullptr);
      if (mouseOver) fill(GetRoleColor(kHL), handle, blend);
    }
  }
  else
  {
    // Here the rectangle is no longer a cast shadow but the sunken face: it is inset at the left
    // and top only and stays within the handle.
    shadow = IRECT(handle.L + offset, handle.T + offset, handle.R, handle.B);
    if (mStyle.emboss)
    {
      fill(GetRoleColor(kPR), handle, blend);
      fill(GetRoleColor(kSH), handle, blend);
      fill(Dimmed(GetRoleColor(kFG), disabled), shadow, nullptr);
      fill(GetRoleColor(kPR), centre, blend);
    }
    else
    {
      fill(Dimmed(GetRoleColor(kPR), disabled), handle, nullptr);
    }
    // Painted over the fills but before the frame, so the outline stays on top of the splash.
    if (ControlAnimating()) DrawSplash(g, handle);
  }

  if (mStyle.drawFrame) g.DrawRoundRect(GetRoleColor(kFR), handle, tl, tr, bl, br, blend, mStyle.frameThickness);
  return handle;
}

void IVectorBase::DrawPressableEllipse(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool disabled)
{
  const IBlend* blend = ControlBlend();
  const float offset = mStyle.shadowOffset;
  const IRECT centre = bounds.GetPadded(-offset);
  IRECT shadow = bounds;
  shadow.Translate(offset, offset);

  if (!pressed)
  {
    // This fill carries no blend and is not dimmed, so a disabled ellipse leaves it out.
    if (mStyle.drawShadows && !disabled) g.FillEllipse(GetRoleColor(kSH), shadow);
    if (mStyle.emboss)
    {
      g.FillEllipse(Dimmed(GetRoleColor(kPR), disabled), bounds);
      g.FillEllipse(Dimmed(GetRoleColor(kSH), disabled), shadow);
      g.FillEllipse(Dimmed(GetRoleColor(kFG), disabled), centre);
      if (mouseOver) g.FillEllipse(GetRoleColor(kHL), centre, blend);
    }
    else
    {
      g.FillEllipse(Dimmed(GetRoleColor(kFG), disabled), bounds);
      if (mouseOver) g.FillEllipse(GetRoleColor(kHL), bounds, blend);
    }
  }
  else
  {
    if (mStyle.emboss)
    {
      shadow = IRECT(bounds.L + offset, bounds.T + offset, bounds.R, bounds.B);
      g.FillEllipse(GetRoleColor(kPR), bounds, blend);
      g.FillEllipse(GetRoleColor(kSH), bounds, blend);
      g.FillEllipse(Dimmed(GetRoleColor(kFG), disabled), shadow);
      g.FillEllipse(Dimmed(GetRoleColor(kPR), disabled), centre);
    }
    else
    {
      g.FillEllipse(Dimmed(GetRoleColor(kPR), disabled), bounds);
    }
    if (ControlAnimating()) DrawSplash(g, bounds);
  }

  if (mStyle.drawFrame) g.DrawEllipse(GetRoleColor(kFR), bounds, blend, mStyle.frameThickness);
}

// The triangle has its tip at the middle of the handle's top edge and its base along the bottom,
// then turns about the handle's centre. The returned handle is the unturned rectangle; in a handle
// that is not square, turned corners can lie outside it.
IRECT IVectorBase::DrawPressableTriangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, float angle,
                                         bool disabled)
{
  const IBlend* blend = ControlBlend();
  const IRECT handle = GetAdjustedHandleBounds(bounds);
  const float cx = handle.MW(), cy = handle.MH();
  const double a = angle * 3.14159265358979323846 / 180.0;
  const float cosA = static_cast<float>(std::cos(a)), sinA = static_cast<float>(std::sin(a));
  float x[3] = {handle.L, cx, handle.R};
  float y[3] = {handle.B, handle.T, handle.B};
  // With y growing downward, a positive angle turns clockwise on screen. At 90 degrees about (50,
  // 50), a tip at (50, 10) has dx 0 and dy -40 and lands at (90, 50), pointing right.
  for (int i = 0; i < 3; ++i)
  {
    const float dx = x[i] - cx, dy = y[i] - cy;
    x[i] = cx + dx * cosA - dy * sinA;
    y[i] = cy + dx * sinA + dy * cosA;
  }

  if (!pressed)
  {
    if (mStyle.drawShadows)
    {
      const float o = mStyle.shadowOffset;
      g.FillTriangle(GetRoleColor(kSH), x[0] + o, y[0] + o, x[1] + o, y[1] + o, x[2] + o, y[2] + o, blend);
    }
    g.FillTriangle(Dimmed(GetRoleColor(kFG), disabled), x[0], y[0], x[1], y[1], x[2], y[2]);
  }
  else
  {
    g.FillTriangle(Dimmed(GetRoleColor(kPR), disabled), x[0], y[0], x[1], y[1], x[2], y[2]);
  }
  // Unlike the rectangle and the ellipse, the triangle shows the highlight while pressed too.
  if (mouseOver) g.FillTriangle(GetRoleColor(kHL), x[0], y[0], x[1], y[1], x[2], y[2], blend);
  // No clip is passed, so the circle can spread beyond the triangle's edges.
  if (pressed && ControlAnimating()) DrawSplash(g);
  if (mStyle.drawFrame)
    g.DrawTriangle(GetRoleColor(kFR), x[0], y[0], x[1], y[1], x[2], y[2], blend, mStyle.frameThickness);
  return handle;
}

void IVectorBase::DrawSplash(IGraphics& g, const IRECT& clip)
{
  g.PathClipRegion(clip);
  g.FillCircle(GetRoleColor(kHL), mSplashPointX, mSplashPointY, mSplashRadius);
  // Lifts the clip again; otherwise whatever is drawn next, such as the frame, would be cut to the
  // splash's area.
  g.PathClipRegion(IRECT());
}

void SplashAnimationFunc(IControl* control)
{
  const double progress = control->GetAnimationProgress();
  // Progress of exactly 1 still draws a frame at full radius. Past 1 the function returns before
  // touching the radius, so it never exceeds the maximum.
  if (progress > 1.0)
  {
    control->OnEndAnimation();
    return;
  }
  if (auto* vector = dynamic_cast<IVectorBase*>(control))
  {
    // With the default maximum of 50, progress 0.4 gives a radius of 20.
    vector->SetSplashRadius(static_cast<float>(progress) * vector->GetMaxSplashRadius());
    vector->OnStyleChanged();
  }
  // Setting the radius does not ask for a redraw, so the control is marked dirty on every step.
  control->SetDirty(false);
}

void SplashClickActionFunc(IControl* control)
{
  if (auto* vector = dynamic_cast<IVectorBase*>(control))
  {
    // The point stays at (0, 0) when the control has no graphics object.
    float x = 0.0f, y = 0.0f;
    if (const IGraphics* g = control->GetUI()) g->GetMouseDownPoint(x, y);
    vector->SetSplashPoint(x, y);
    vector->OnStyleChanged();
  }
  control->SetAnimation(SplashAnimationFunc, kClickAnimationMs);
}

void StyleAllVectorControls(IGraphics& g, const IVStyle& style)
{
  // SetStyle is virtual, so a control's own override runs. The style is captured by reference, so
  // the function must not be kept beyond this call.
  g.ForStandardControlsFunc(
      [&style](IControl* control)
      {
        if (auto* vector = dynamic_cast<IVectorBase*>(control)) vector->SetStyle(style);
      });
}

} // namespace iplugin::igraphics
