// The vector label, slide switch and radio buttons: their drawing, the slide animation and the option hit test.
#include "IGraphics/Controls/IVLabelRadioControls.h"

#include <algorithm>
#include <cmath>

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{

// --- IVLabelControl ---

IVLabelControl::IVLabelControl(const IRECT& bounds, const char* label, const IVStyle& style)
    : ITextControl(bounds, label, DEFAULT_TEXT, DEFAULT_BGCOLOR, false), IVectorBase(style, false, false)
{
  mText = style.valueText;
  BindControl(this, label);
}

void IVLabelControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRect);
  if (mStr.GetLength() > 0)
  {
    if (mStyle.drawShadows && !mDisabled)
    {
      IText shadow = mStyle.valueText;
      shadow.fgColor = GetRoleColor(kSH);
      IRECT r = mRect;
      r.Translate(mStyle.shadowOffset, mStyle.shadowOffset);
      g.DrawText(shadow, mStr.Get(), r, &mBlend);
    }
    g.DrawText(mStyle.valueText, mStr.Get(), mRect, &mBlend);
  }
  if (mStyle.drawFrame) g.DrawRect(GetRoleColor(kFR), mRect, &mBlend, mStyle.frameThickness);
}

// --- IVSlideSwitchControl ---

IVSlideSwitchControl::IVSlideSwitchControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                           bool valueInButton, EDirection direction)
    : IVSwitchControl(bounds, paramIdx, label, style, valueInButton), mDirection(direction)
{
  SetActionFunction(StartSlide);
}

IVSlideSwitchControl::IVSlideSwitchControl(const IRECT& bounds, ControlActionFunc actionFunc, const char* label,
                                           const IVStyle& style, bool valueInButton, EDirection direction,
                                           int numStates, int initialState)
    : IVSwitchControl(bounds, nullptr, label, style, numStates, valueInButton), mDirection(direction)
{
  // A state index becomes its normalised value, so that the nearest-state rule below reads it back.
  const double value = numStates > 1 ? static_cast<double>(initialState) / (numStates - 1) : 0.0;
  SetValue(std::clamp(value, 0.0, 1.0));
  SetActionFunction(StartSlide);
  SetAnimationEndActionFunction(std::move(actionFunc));
}

void IVSlideSwitchControl::StartSlide(IControl* control)
{
  control->SetAnimation(Slide, kSlideMs);
}

void IVSlideSwitchControl::Slide(IControl* control)
{
  auto* self = static_cast<IVSlideSwitchControl*>(control);
  const double progress = self->GetAnimationProgress();
  const float p = static_cast<float>(progress);
  const IRECT& s = self->mStartRect;
  const IRECT& e = self->mEndRect;
  self->mHandleBounds =
      IRECT(s.L + (e.L - s.L) * p, s.T + (e.T - s.T) * p, s.R + (e.R - s.R) * p, s.B + (e.B - s.B) * p);
  if (self->mValueInWidget) self->mValueBounds = self->mHandleBounds;
  if (progress > 1.0) self->OnEndAnimation();
}

IRECT IVSlideSwitchControl::StateCell(int k, int numStates) const
{
  const IRECT& w = mWidgetBounds;
  if (mDirection == EDirection::Horizontal)
  {
    const float cw = w.W() / static_cast<float>(numStates);
    return IRECT(w.L + k * cw, w.T, w.L + k * cw + cw, w.B);
  }
  const float ch = w.H() / static_cast<float>(numStates);
  return IRECT(w.L, w.T + k * ch, w.R, w.T + k * ch + ch);
}

void IVSlideSwitchControl::UpdateRects()
{
  // A switch without states still shows one cell rather than dividing by nothing.
  const int n = std::max(mNumStates, 1);
  const int s = std::clamp(static_cast<int>((n - 1) * GetValue(0) + 0.5), 0, n - 1);
  mStartRect = StateCell(s, n);
  mHandleBounds = mStartRect;
  mEndRect = StateCell((s + 1) % n, n);
  if (mValueInWidget) mValueBounds = mHandleBounds;
}

void IVSlideSwitchControl::SetDirty(bool triggerAction, int)
{
  IControl::SetDirty(triggerAction, -1);
  if (const IParam* param = GetParam(0)) param->GetDisplay(param->Value(), false, mValueStr, true);
  if (!GetAnimationFunction()) UpdateRects();
}

void IVSlideSwitchControl::OnResize()
{
  SetTargetRECT(MakeRects(mRect, true));
  SetDirty(false);
  UpdateRects();
}

void IVSlideSwitchControl::OnEndAnimation()
{
  UpdateRects();
  IControl::OnEndAnimation();
}

void IVSlideSwitchControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRect);
  DrawWidget(g);
  DrawLabel(g);
  if (!GetAnimationFunction()) DrawValue(g, false);
}

void IVSlideSwitchControl::DrawWidget(IGraphics& g)
{
  DrawTrack(g, mWidgetBounds);
  DrawHandle(g, mHandleBounds);
}

void IVSlideSwitchControl::DrawTrack(IGraphics& g, const IRECT& r)
{
  const float radius = std::min(mHandleBounds.W(), mHandleBounds.H()) * 0.5f * mStyle.roundness;
  g.FillRoundRect(GetRoleColor(kSH), r, radius);
}

void IVSlideSwitchControl::DrawHandle(IGraphics& g, const IRECT& r)
{
  DrawPressableShape(g, mShape, r, mMouseDown, mMouseIsOver, mDisabled);
}

// --- IVRadioButtonControl ---

IVRadioButtonControl::IVRadioButtonControl(const IRECT& bounds, int paramIdx, const std::vector<const char*>& options,
                                           const char* label, const IVStyle& style, EVShape shape, EDirection direction,
                                           float buttonSize)
    : IVTabSwitchControl(bounds, paramIdx, options, label, style, shape, direction), mButtonSize(buttonSize),
      mButtonAreaWidth(buttonSize * 3.0f)
{
  AlignTextsLeft();
}

IVRadioButtonControl::IVRadioButtonControl(const IRECT& bounds, ControlActionFunc actionFunc,
                                           const std::vector<const char*>& options, const char* label,
                                           const IVStyle& style, EVShape shape, EDirection direction, float buttonSize)
    : IVTabSwitchControl(bounds, std::move(actionFunc), options, label, style, shape, direction),
      mButtonSize(buttonSize), mButtonAreaWidth(buttonSize * 3.0f)
{
  AlignTextsLeft();
}

void IVRadioButtonControl::AlignTextsLeft()
{
  mStyle.valueText.align = ETextAlignH::Left;
  mStyle.valueText.valign = ETextAlignV::Middle;
  mText.align = ETextAlignH::Left;
  mText.valign = ETextAlignV::Middle;
}

void IVRadioButtonControl::DrawWidget(IGraphics& g)
{
  const int selected = GetSelectedIdx();
  const float side = std::max(1.0f, mButtonSize);
  for (int i = 0; i < NTabs(); ++i)
  {
    const IRECT& c = mButtons[i];
    const float cx = c.L + mButtonAreaWidth / 2.0f;
    const float cy = c.MH();
    const IRECT button(cx - side / 2.0f, cy - side / 2.0f, cx + side / 2.0f, cy + side / 2.0f);
    DrawButton(g, button, i == selected, i == mMouseOverButton, ETabSegment::Mid, mDisabled || GetStateDisabled(i));
    const char* text = GetTabLabel(i);
    if (text[0] != '\0')
    {
      IText t = mStyle.valueText;
      t.fgColor = GetRoleColor(i == selected ? kPR : kX1);
      g.DrawText(t, text, IRECT(c.L + mButtonAreaWidth, c.T, c.R, c.B), &mBlend);
    }
  }
}

int IVRadioButtonControl::GetButtonForPoint(float x, float y) const
{
  for (int i = 0; i < NTabs(); ++i)
  {
    const IRECT& c = mButtons[i];
    const IRECT area = mOnlyButtonsRespondToMouse ? IRECT(c.L, c.T, c.L + mButtonAreaWidth, c.B) : c;
    if (area.Contains(x, y)) return i;
  }
  return -1;
}

} // namespace iplugin::igraphics
