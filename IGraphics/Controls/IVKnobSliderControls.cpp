// The vector knob and slider: geometry, drawing, and the value text's prompt, hover and hit rules.
#include "IGraphics/Controls/IVKnobSliderControls.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{

namespace
{
// A square of the given side (at least 1) centred on (cx, cy).
IRECT SquareAround(float cx, float cy, float side)
{
  const float half = 0.5f * std::max(side, 1.0f);
  return IRECT(cx - half, cy - half, cx + half, cy + half);
}
} // namespace

// --- IVKnobControl ---

IVKnobControl::IVKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                             bool valueIsEditable, bool valueInWidget, float a1, float a2, float aAnchor,
                             EDirection direction, double gearing, float trackSize)
    : IKnobControlBase(bounds, paramIdx, direction, gearing), IVectorBase(style, false, valueInWidget), mAngle1(a1),
      mAngle2(a2), mAnchorAngle(aAnchor)
{
  mHideCursorOnDrag = style.hideCursor;
  DisablePrompt(!valueIsEditable);
  mText = style.valueText;
  mShape = EVShape::Ellipse;
  mTrackSize = trackSize;
  BindControl(this, label);
}

IVKnobControl::IVKnobControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label, const IVStyle& style,
                             bool valueIsEditable, bool valueInWidget, float a1, float a2, float aAnchor,
                             EDirection direction, double gearing, float trackSize)
    : IVKnobControl(bounds, kNoParameter, label, style, valueIsEditable, valueInWidget, a1, a2, aAnchor, direction,
                    gearing, trackSize)
{
  SetActionFunction(std::move(actionFunc));
}

float IVKnobControl::GetRadius() const
{
  return 0.5f * std::min(mWidgetBounds.W(), mWidgetBounds.H()) - 0.5f * mTrackSize;
}

IRECT IVKnobControl::GetTrackBounds() const
{
  return SquareAround(mWidgetBounds.MW(), mWidgetBounds.MH(), 2.0f * (GetRadius() + mTrackSize));
}

IRECT IVKnobControl::GetHandleBounds() const
{
  return SquareAround(mWidgetBounds.MW(), mWidgetBounds.MH(), 2.0f * (GetRadius() - mTrackToHandleDistance));
}

float IVKnobControl::GetAngleForValue(double v) const
{
  return mAngle1 + static_cast<float>(v) * (mAngle2 - mAngle1);
}

IRECT IVKnobControl::GetKnobDragBounds()
{
  const IRECT& w = mWidgetBounds;
  float width = w.W(), height = w.H();
  if (width > height)
    width = 0.5f * height;
  else
    height = 0.5f * width;
  width = std::max(width, 1.0f);
  if (height <= 0.0f) height = width;
  const float l = w.MW() - 0.5f * width, t = w.MH() - 0.5f * height;
  return IRECT(l, t, l + width, t + height);
}

void IVKnobControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRect);
  DrawLabel(g);
  DrawWidget(g);
  DrawValue(g, mValueMouseOver);
}

void IVKnobControl::DrawWidget(IGraphics& g)
{
  const float angle = GetAngleForValue(GetValue(0));
  const float cx = mWidgetBounds.MW(), cy = mWidgetBounds.MH();
  const IRECT handle = GetHandleBounds();
  DrawIndicatorTrack(g, angle, cx, cy, GetRadius());
  DrawHandle(g, handle);
  DrawPointer(g, angle, cx, cy, 0.5f * handle.W());
}

void IVKnobControl::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius)
{
  if (mTrackSize <= 0.0f) return;
  g.DrawArc(GetRoleColor(kX1), cx, cy, radius, std::min(angle, mAnchorAngle), std::max(angle, mAnchorAngle),
            &GetBlend(), mTrackSize);
}

void IVKnobControl::DrawHandle(IGraphics& g, const IRECT& bounds)
{
  DrawPressableShape(g, EVShape::Ellipse, bounds, mMouseDown, mMouseIsOver, IsDisabled());
}

void IVKnobControl::DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius)
{
  g.DrawRadialLine(GetRoleColor(kFR), cx, cy, angle, mInnerPointerFrac * radius, mOuterPointerFrac * radius,
                   &GetBlend(), mPointerThickness);
}

bool IVKnobControl::OverEditableValue(float x, float y) const
{
  return mStyle.showValue && !GetPromptsDisabled() && mValueBounds.Contains(x, y);
}

void IVKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (OverEditableValue(x, y))
    PromptUserInput(mValueBounds, 0);
  else
    IKnobControlBase::OnMouseDown(x, y, mod);
  SetDirty(false);
}

void IVKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  IKnobControlBase::OnMouseUp(x, y, mod);
  SetDirty(true);
}

void IVKnobControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  SetValueToDefault(GetValIdxForPos(x, y));
}

void IVKnobControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (mStyle.showValue && !GetPromptsDisabled()) mValueMouseOver = mValueBounds.Contains(x, y);
  IControl::OnMouseOver(x, y, mod);
  SetDirty(false);
}

void IVKnobControl::OnMouseOut()
{
  mValueMouseOver = false;
  IControl::OnMouseOut();
}

bool IVKnobControl::IsHit(float x, float y) const
{
  if (!GetPromptsDisabled() && mValueBounds.Contains(x, y)) return true;
  return mWidgetBounds.Contains(x, y);
}

void IVKnobControl::OnInit()
{
  const IParam* param = GetParam(0);
  if (!param) return;
  param->GetDisplayWithLabel(mValueStr, true);
  if (mLabelStr.GetLength() == 0) SetLabelString(param->GetName());
}

void IVKnobControl::SetDirty(bool triggerAction, int)
{
  IControl::SetDirty(triggerAction, -1);
  if (const IParam* param = GetParam(0)) param->GetDisplayWithLabel(mValueStr, true);
}

void IVKnobControl::OnResize()
{
  SetTargetRECT(MakeRects(mRect, false));
  SetDirty(false);
}

// --- IVSliderControl ---

IVSliderControl::IVSliderControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 bool valueIsEditable, EDirection direction, double gearing, float handleSize,
                                 float trackSize, bool handleInsideTrack, float handleXOffset, float handleYOffset)
    : ISliderControlBase(bounds, paramIdx, direction, gearing, handleSize), IVectorBase(style, false, false),
      mHandleInsideTrack(handleInsideTrack), mHandleXOffset(handleXOffset), mHandleYOffset(handleYOffset)
{
  DisablePrompt(!valueIsEditable);
  mText = style.valueText;
  mHideCursorOnDrag = style.hideCursor;
  mShape = EVShape::Ellipse;
  mTrackSize = trackSize;
  BindControl(this, label);
}

IVSliderControl::IVSliderControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label,
                                 const IVStyle& style, bool valueIsEditable, EDirection direction, double gearing,
                                 float handleSize, float trackSize, bool handleInsideTrack, float handleXOffset,
                                 float handleYOffset)
    : ISliderControlBase(bounds, std::move(actionFunc), direction, gearing, handleSize),
      IVectorBase(style, false, false), mHandleInsideTrack(handleInsideTrack), mHandleXOffset(handleXOffset),
      mHandleYOffset(handleYOffset)
{
  DisablePrompt(!valueIsEditable);
  mText = style.valueText;
  mHideCursorOnDrag = style.hideCursor;
  mShape = EVShape::Ellipse;
  mTrackSize = trackSize;
  BindControl(this, label);
}

void IVSliderControl::OnResize()
{
  SetTargetRECT(MakeRects(mRect, false));
  const IRECT& w = mWidgetBounds;
  const float hs = mHandleSize;
  const IRECT p(w.L + hs, w.T + hs, w.R - hs, w.B - hs);
  if (mDirection == EDirection::Horizontal)
  {
    const float m = 0.5f * (p.T + p.B);
    mTrack = IRECT(p.L, m - mTrackSize, p.R, m + mTrackSize);
  }
  else
  {
    const float m = 0.5f * (p.L + p.R);
    mTrack = IRECT(m - mTrackSize, p.T, m + mTrackSize, p.B);
  }
  SetDirty(false);
}

IRECT IVSliderControl::GetFilledArea() const
{
  const float v = static_cast<float>(GetValue(0));
  if (mDirection == EDirection::Horizontal) return IRECT(mTrack.L, mTrack.T, mTrack.L + v * mTrack.W(), mTrack.B);
  return IRECT(mTrack.L, mTrack.B - v * mTrack.H(), mTrack.R, mTrack.B);
}

IRECT IVSliderControl::GetHandleBounds() const
{
  const IRECT filled = GetFilledArea();
  // The handle sits half its shadow lower, so shadow and handle centre on the track together.
  const float offset = mStyle.drawShadows && mShape != EVShape::Ellipse ? 0.5f * mStyle.shadowOffset : 0.0f;
  float cx, cy;
  if (mDirection == EDirection::Horizontal)
  {
    cx = filled.R;
    cy = filled.MH() + offset;
  }
  else
  {
    cx = filled.MW() + offset;
    cy = filled.T;
  }
  const float hs = mHandleSize;
  return IRECT(cx - hs + mHandleXOffset, cy - hs + mHandleYOffset, cx + hs + mHandleXOffset, cy + hs + mHandleYOffset);
}

void IVSliderControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRect);
  DrawLabel(g);
  DrawWidget(g);
  DrawValue(g, mValueMouseOver);
}

void IVSliderControl::DrawWidget(IGraphics& g)
{
  if (mTrackSize > 0.0f) DrawTrack(g, GetFilledArea());
  if (mHandleSize > 0.0f) DrawHandle(g, GetHandleBounds());
}

void IVSliderControl::DrawTrack(IGraphics& g, const IRECT& filledArea)
{
  const float e = mHandleInsideTrack ? mHandleSize : 0.0f;
  IRECT track = mTrack, filled = filledArea;
  if (mDirection == EDirection::Horizontal)
  {
    track = IRECT(track.L - e, track.T, track.R + e, track.B);
    filled = IRECT(filled.L - e, filled.T, filled.R + e, filled.B);
  }
  else
  {
    track = IRECT(track.L, track.T - e, track.R, track.B + e);
    filled = IRECT(filled.L, filled.T - e, filled.R, filled.B + e);
  }
  const float radius = 0.5f * std::min(track.W(), track.H()) * mStyle.roundness;
  g.FillRoundRect(GetRoleColor(kSH), track, radius, &GetBlend());
  g.FillRoundRect(GetRoleColor(kX1), filled, radius, &GetBlend());
  if (mStyle.drawFrame) g.DrawRoundRect(GetRoleColor(kFR), track, radius, &GetBlend(), mStyle.frameThickness);
}

void IVSliderControl::DrawHandle(IGraphics& g, const IRECT& bounds)
{
  DrawPressableShape(g, mShape, bounds, mMouseDown, mMouseIsOver, IsDisabled());
}

bool IVSliderControl::OverEditableValue(float x, float y) const
{
  return mStyle.showValue && !GetPromptsDisabled() && mValueBounds.Contains(x, y);
}

void IVSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (OverEditableValue(x, y))
    PromptUserInput(mValueBounds, 0);
  else
    ISliderControlBase::OnMouseDown(x, y, mod);
}

void IVSliderControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  ISliderControlBase::OnMouseUp(x, y, mod);
  SetDirty(true);
}

void IVSliderControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  SetValueToDefault(GetValIdxForPos(x, y));
}

void IVSliderControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (mStyle.showValue && !GetPromptsDisabled()) mValueMouseOver = mValueBounds.Contains(x, y);
  IControl::OnMouseOver(x, y, mod);
  SetDirty(false);
}

void IVSliderControl::OnMouseOut()
{
  mValueMouseOver = false;
  IControl::OnMouseOut();
}

bool IVSliderControl::IsHit(float x, float y) const
{
  if (!GetPromptsDisabled() && mValueBounds.Contains(x, y)) return true;
  return mWidgetBounds.Contains(x, y);
}

void IVSliderControl::OnInit()
{
  const IParam* param = GetParam(0);
  if (!param) return;
  if (mLabelStr.GetLength() == 0) SetLabelString(param->GetName());
  param->GetDisplayWithLabel(mValueStr, true);
}

void IVSliderControl::SetDirty(bool triggerAction, int)
{
  IControl::SetDirty(triggerAction, -1);
  if (const IParam* param = GetParam(0)) param->GetDisplayWithLabel(mValueStr, true);
}

} // namespace iplugin::igraphics
