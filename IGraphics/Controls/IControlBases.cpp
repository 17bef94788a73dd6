// The button, switch, knob and slider bases: their click, drag, wheel and snapping rules.
#include "IGraphics/Controls/IControlBases.h"

#include <cmath>

#include "IGraphics/IGraphics.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{

namespace
{
constexpr double kFineFactor = 10.0;     // gearing multiplier with the fine modifier
constexpr double kWheelStep = 0.01;      // normalised units per wheel unit
constexpr double kFineWheelStep = 0.001; // the same with the fine modifier
// A switch's accumulated thirds (or any 1 / (n - 1)) may land a hair above 1 and still mean the last state.
constexpr double kSwitchWrapAbove = 1.0 + 0x1p-52;

bool IsFine(const IMouseMod& mod)
{
  return mod.S || mod.C;
}

// The parameter of slot 0 when it is stepped with a step above 0, else null.
const IParam* SteppedParam(const IControl& control)
{
  const IParam* param = control.GetParam(0);
  if (!param || !(param->GetFlags() & IParam::kFlagStepped) || !(param->GetStep() > 0.0)) return nullptr;
  return param;
}

// The drag value moved by delta over an extent (signed, points) at a gearing; unchanged when the step is not a
// number (an extent or gearing of 0, a non-finite delta).
double DragValueAfter(double dragValue, float delta, float extent, double gearing)
{
  const double step = static_cast<double>(delta) / static_cast<double>(extent) / gearing;
  if (!std::isfinite(step)) return dragValue;
  return std::fmin(std::fmax(dragValue + step, 0.0), 1.0);
}

// The wheel rule shared by knob and slider: one whole step of a stepped parameter per event whatever d is, else
// d times the increment. A non-finite d is no turn at all.
void TurnWheel(IControl& control, const IMouseMod& mod, float d)
{
  double value = control.GetValue(0);
  if (std::isfinite(d))
  {
    if (const IParam* param = SteppedParam(control))
    {
      if (d != 0.0f)
      {
        const double units = param->FromNormalized(value) + (d > 0.0f ? param->GetStep() : -param->GetStep());
        value = param->ToNormalized(param->Constrain(units));
      }
    }
    else
    {
      value += static_cast<double>(d) * (IsFine(mod) ? kFineWheelStep : kWheelStep);
    }
  }
  control.SetValue(value, 0);
  control.SetDirty(true);
}
} // namespace

double SnapToParamStep(const IControl& control, double v)
{
  const IParam* param = SteppedParam(control);
  // FromNormalized rounds to the step (halves away from zero) and clamps to the range.
  return param ? param->ToNormalized(param->FromNormalized(v)) : v;
}

// --- Button ---

IButtonControlBase::IButtonControlBase(const IRECT& bounds, ControlActionFunc actionFunc)
    : IControl(bounds, kNoParameter, std::move(actionFunc))
{
  mDoubleClickAsSingle = true;
}

void IButtonControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  SetValue(1.0, 0);
  SetDirty(true);
}

void IButtonControlBase::OnEndAnimation()
{
  SetValue(0.0, 0);
  IControl::OnEndAnimation();
}

// --- Switch ---

ISwitchControlBase::ISwitchControlBase(const IRECT& bounds, int paramIdx, ControlActionFunc actionFunc, int numStates)
    : IControl(bounds, paramIdx, std::move(actionFunc)), mNumStates(numStates),
      mDisabledStates(numStates > 0 ? numStates : 0, false)
{
  mDoubleClickAsSingle = true;
}

void ISwitchControlBase::OnInit()
{
  if (const IParam* param = GetParam(0)) mNumStates = static_cast<int>(param->GetMax() - param->GetMin()) + 1;
}

void ISwitchControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  double value = GetValue(0);
  if (mNumStates == 2)
    value = value == 0.0 ? 1.0 : 0.0;
  else
  {
    // One state (1 / 0) or none gives a step past the end or below 0: the switch stays at 0.
    value += 1.0 / static_cast<double>(mNumStates - 1);
    if (value > kSwitchWrapAbove || !std::isfinite(value)) value = 0.0;
  }
  SetValue(value, 0);
  mMouseDown = true;
  SetDirty(true);
}

void ISwitchControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  mMouseDown = false;
  SetDirty(false);
}

void ISwitchControlBase::SetStateDisabled(int state, bool disabled)
{
  if (state >= 0 && state < mNumStates && state < static_cast<int>(mDisabledStates.size()))
    mDisabledStates[state] = disabled;
  SetDirty(false);
}

void ISwitchControlBase::SetAllStatesDisabled(bool disabled)
{
  for (int state = 0; state < mNumStates; ++state) SetStateDisabled(state, disabled);
  SetDirty(false);
}

bool ISwitchControlBase::GetStateDisabled(int state) const
{
  if (state < 0 || state >= mNumStates || state >= static_cast<int>(mDisabledStates.size())) return false;
  return mDisabledStates[state];
}

// --- Knob ---

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing)
{
}

void IKnobControlBase::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mMouseDown = true;
  mDragValue = GetValue(0);
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(true, true);
  if (mod.R) PromptUserInput(GetValIdxForPos(x, y));
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(false, true);
  mMouseDown = false;
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  const double gearing = IsFine(mod) ? mGearing * kFineFactor : mGearing;
  const IRECT r = GetKnobDragBounds();
  // Vertical: the extent is negative, so moving the mouse up raises the value.
  const bool vertical = mDirection == EDirection::Vertical;
  const float extent = vertical ? r.T - r.B : r.R - r.L;
  // Drag bounds without length would divide by zero: the drag is ignored.
  if (extent == 0.0f || !std::isfinite(extent)) return;
  mDragValue = DragValueAfter(mDragValue, vertical ? dY : dX, extent, gearing);
  SetValue(SnapToParamStep(*this, mDragValue), 0);
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  TurnWheel(*this, mod, d);
}

// --- Slider ---

ISliderControlBase::ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing,
                                       float handleSize)
    : IControl(bounds, paramIdx), mDirection(direction), mHandleSize(handleSize), mGearing(gearing)
{
}

ISliderControlBase::ISliderControlBase(const IRECT& bounds, ControlActionFunc actionFunc, EDirection direction,
                                       double gearing, float handleSize)
    : IControl(bounds, std::move(actionFunc)), mDirection(direction), mHandleSize(handleSize), mGearing(gearing)
{
}

bool ISliderControlBase::IsFineControl(const IMouseMod& mod, bool /*wheel*/)
{
  return IsFine(mod);
}

bool ISliderControlBase::TrackHasLength() const
{
  const float length = mDirection == EDirection::Vertical ? mTrack.H() : mTrack.W();
  return length != 0.0f && std::isfinite(length);
}

void ISliderControlBase::FollowMouse(float x, float y)
{
  // SnapToMouse ignores a track without length.
  SnapToMouse(x, y, mDirection, mTrack, -1, 0.0, 1.0);
}

void ISliderControlBase::OnResize()
{
  mTargetRect = mRect;
  mMouseIsOver = false;
  mTrack = mRect;
  SetDirty(false);
}

void ISliderControlBase::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mMouseDown = true;
  if (!SteppedParam(*this)) FollowMouse(x, y);
  mDragValue = GetValue(0);
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(true, true);
  if (mod.R) PromptUserInput(GetValIdxForPos(x, y));
}

void ISliderControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(false, true);
  mMouseDown = false;
  SetDirty(false);
}

void ISliderControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  const bool relative = (mod.touchID == 0 && mHideCursorOnDrag) || SteppedParam(*this);
  if (!relative)
  {
    FollowMouse(x, y);
    return;
  }
  if (!TrackHasLength()) return;
  const double gearing = IsFine(mod) ? mGearing * kFineFactor : mGearing;
  mDragValue = mDirection == EDirection::Vertical ? DragValueAfter(mDragValue, dY, mTrack.T - mTrack.B, gearing)
                                                  : DragValueAfter(mDragValue, dX, mTrack.R - mTrack.L, gearing);
  SetValue(SnapToParamStep(*this, mDragValue), 0);
  SetDirty(true);
}

void ISliderControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  TurnWheel(*this, mod, d);
}

} // namespace iplugin::igraphics
