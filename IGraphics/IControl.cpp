// The control base: value slots and their sending, rectangles, prompts, animation and gestures.
#include "IGraphics/IControl.h"

#include <cassert>
#include <cmath>

#include "IGraphics/IClock.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/IGraphics.h"
#include "IGraphics/IPopupMenu.h"
#include "IPlugin/Core/IParam.h"

namespace iplugin::igraphics
{

namespace
{
// A slot's value after SetDirty; a NaN would pass any clamp, so it becomes 0.
double ClampNormalized(double v)
{
  if (std::isnan(v) || v < 0.0) return 0.0;
  return v > 1.0 ? 1.0 : v;
}

constexpr double kSnapQuantum = 0.001; // jump-to-mouse resolution, normalised units
constexpr float kPromptWidth = 40.0f;  // points: the text entry over a control without display texts
constexpr float kPromptHeight = 16.0f;
constexpr float kDisabledWeight = 0.25f; // blend weight of a disabled control
} // namespace

IControl::IControl(const IRECT& bounds, int paramIdx, ControlActionFunc actionFunc)
    : mRect(bounds), mTargetRect(bounds), mActionFunc(std::move(actionFunc)), mValueSlots{ParamTuple(paramIdx, 0.0)}
{
}

IControl::IControl(const IRECT& bounds, std::initializer_list<int> paramIdxs, ControlActionFunc actionFunc)
    : mRect(bounds), mTargetRect(bounds), mActionFunc(std::move(actionFunc))
{
  for (int idx : paramIdxs) mValueSlots.emplace_back(idx, 0.0);
}

IControl::IControl(const IRECT& bounds, ControlActionFunc actionFunc)
    : IControl(bounds, kNoParameter, std::move(actionFunc))
{
}

// --- Events ---

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // With several slots the base GetValIdxForPos gives -1, for which GetParam is null, so no prompt
  // opens unless a subclass maps the point to a slot.
  if (mod.R) PromptUserInput(GetValIdxForPos(x, y));
}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  SetValueToDefault(GetValIdxForPos(x, y));
}

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  const bool was = mMouseIsOver;
  mMouseIsOver = true;
  // Only the arrival marks the control dirty; further moves inside it cost no redraw.
  if (!was) SetDirty(false);
}

void IControl::OnMouseOut()
{
  const bool was = mMouseIsOver;
  mMouseIsOver = false;
  if (was) SetDirty(false);
}

void IControl::OnDropMultiple(const std::vector<const char*>& paths)
{
  if (!paths.empty()) OnDrop(paths.front());
}

bool IControl::OnGesture(const IGestureInfo& info)
{
  const auto it = mGestureFuncs.find(info.type);
  if (it == mGestureFuncs.end()) return false;
  mLastGesture = info.type;
  if (it->second) it->second(this, info);
  return true;
}

void IControl::OnPopupMenuSelection(IPopupMenu* menu, int valIdx)
{
  if (!menu || valIdx < 0 || mPromptsDisabled) return;
  const IParam* param = GetParam(valIdx);
  // A slot linked to a parameter the plug-in lacks has no units to read the choice in.
  if (!param) return;
  // The item's index itself is read as the value in parameter units, so the menu's order has to
  // match whole units counted from 0.
  SetValueFromUserInput(NormalizedFromParamUnits(*param, menu->GetChosenItemIdx()), valIdx);
}

// --- Values ---

void IControl::SetParamIdx(int paramIdx, int valIdx)
{
  assert(HasSlot(valIdx) && "SetParamIdx: the control has no such value slot");
  if (!HasSlot(valIdx)) return;
  mValueSlots[valIdx].idx = paramIdx;
  SetDirty(false);
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  if (!HasSlot(valIdx)) return;
  // A value that arrives during a drag is dropped, not kept for later; the slot holds what the
  // pointer set until the delegate sends again.
  if (mGraphics && mGraphics->ControlIsCaptured(this)) return;
  if (mValueSlots[valIdx].value == value) return;
  SetValue(value, valIdx);
  SetDirty(false);
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  // The comparison sees the value before clamping: 1.5 for a slot at 1.0 counts as a change, is
  // clamped back to 1.0 by SetDirty and is sent again.
  if (!HasSlot(valIdx) || mValueSlots[valIdx].value == value) return;
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
}

void IControl::SetValueToDefault(int valIdx)
{
  // A one-slot control takes any index as slot 0, as SetDirty does, so both act on the same slot.
  if (NVals() == 1) valIdx = 0;
  if (valIdx >= NVals()) return;
  const int first = valIdx < 0 ? 0 : valIdx;
  const int end = valIdx < 0 ? NVals() : valIdx + 1;
  for (int i = first; i < end; ++i)
    if (const IParam* param = GetParam(i)) SetValue(NormalizedFromParamUnits(*param, param->GetDefault()), i);
  // This sends every linked slot in the range, even one that already held its default.
  SetDirty(true, valIdx);
}

void IControl::SetValue(double value, int valIdx)
{
  if (HasSlot(valIdx)) mValueSlots[valIdx].value = value;
}

void IControl::SetPosition(float x, float y)
{
  if (x < 0.0f) x = 0.0f;
  if (y < 0.0f) y = 0.0f;
  // The shift is taken before SetRECT overwrites mRect, and the target then moves by the same
  // amount, keeping its offset. From (10, 10), a call with (-5, 30) clamps x to 0 and shifts both
  // rectangles by (-10, 20).
  const float dx = x - mRect.L, dy = y - mRect.T;
  SetRECT(IRECT(x, y, x + mRect.W(), y + mRect.H()));
  IRECT target = mTargetRect;
  target.Translate(dx, dy);
  SetTargetRECT(target);
}

void IControl::SetSize(float width, float height)
{
  if (width < 0.0f) width = 0.0f;
  if (height < 0.0f) height = 0.0f;
  // A target rectangle that differed from mRect loses its own offset and size here.
  SetTargetAndDrawRECTs(IRECT(mRect.L, mRect.T, mRect.L + width, mRect.T + height));
}

void IControl::Hide(bool hide)
{
  mHidden = hide;
  SetDirty(false);
}

void IControl::SetDisabled(bool disable)
{
  // Enabling sets the weight to 1 whatever it was before, so a custom weight does not survive; the
  // blend mode does.
  mBlend.weight = disable ? kDisabledWeight : 1.0f;
  mDisabled = disable;
  SetDirty(false);
}

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  if (NVals() == 1) valIdx = 0;
  if (valIdx >= NVals()) return; // a slot the control does not have
  // A negative index widens the range to all slots: with three slots, -1 gives 0 up to 3
  // (exclusive), while 1 gives 1 up to 2.
  const int first = valIdx < 0 ? 0 : valIdx;
  const int end = valIdx < 0 ? NVals() : valIdx + 1;
  // Goes through the virtual SetValue, so a subclass that overrides it sees the clamped value. All
  // slots of the range are clamped before the first one is sent.
  for (int i = first; i < end; ++i) SetValue(ClampNormalized(mValueSlots[i].value), i);
  mDirty = true;
  if (!triggerAction) return;
  // Slots go out before the action function runs, so the action finds the delegate already told of
  // the new values.
  for (int i = first; i < end; ++i) SendSlot(i);
  if (!mActionFunc) return;
  // A copy runs, for an action that replaces the action function.
  const ControlActionFunc func = mActionFunc;
  func(this);
}

bool IControl::IsDirty()
{
  return mAnimationFunc ? true : mDirty;
}

void IControl::SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx, double scalarMin,
                           double scalarMax)
{
  // Bounds without extent along the direction would give 0/0: the pointer then says nothing about the value.
  const float extent = direction == EDirection::Horizontal ? bounds.W() : bounds.H();
  // Written as a negated test so that a NaN extent is refused too.
  if (!(extent > 0.0f) || !std::isfinite(extent)) return;
  x = std::fmin(std::fmax(x, bounds.L), bounds.R);
  y = std::fmin(std::fmax(y, bounds.T), bounds.B);
  // The vertical direction is turned over because y grows downwards: the top edge gives 1 and the
  // bottom edge 0.
  double v = direction == EDirection::Horizontal ? (x - bounds.L) / bounds.W() : 1.0 - (y - bounds.T) / bounds.H();
  // In bounds 200 wide, a pointer 33.33 from the left gives 0.16665, which snaps to 0.167.
  // Clamping follows the snap, so a limit between two steps, such as 0.0005, is still met exactly.
  v = std::round(v / kSnapQuantum) * kSnapQuantum;
  v = std::fmin(std::fmax(v, scalarMin), scalarMax);
  if (valIdx < 0)
    for (int i = 0; i < NVals(); ++i) SetValue(v, i);
  else
    SetValue(v, valIdx);
  SetDirty(true, valIdx);
}

void IControl::OnEndAnimation()
{
  // Cleared before the end function runs, so an animation which that function starts with
  // SetAnimation is not wiped out again.
  mAnimationFunc = nullptr;
  SetDirty(false);
  if (mAnimationEndFunc) mAnimationEndFunc(this);
}

double IControl::GetValue(int valIdx) const
{
  return HasSlot(valIdx) ? mValueSlots[valIdx].value : 0.0;
}

int IControl::GetParamIdx(int valIdx) const
{
  return HasSlot(valIdx) ? mValueSlots[valIdx].idx : -1;
}

const IParam* IControl::GetParam(int valIdx) const
{
  const int idx = GetParamIdx(valIdx);
  return idx >= 0 && mDelegate ? mDelegate->GetParam(idx) : nullptr;
}

int IControl::LinkedToParam(int paramIdx) const
{
  // Unlinked slots hold -1, so without this test a search for -1 would find one of them.
  if (paramIdx < 0) return -1;
  for (int i = 0; i < NVals(); ++i)
    if (mValueSlots[i].idx == paramIdx) return i;
  return -1;
}

void IControl::SendSlot(int valIdx)
{
  const ParamTuple& slot = mValueSlots[valIdx];
  if (slot.idx < 0) return;
  // A detached control has nobody to tell.
  if (mDelegate) mDelegate->SendParameterValueFromUI(slot.idx, slot.value);
  // Peers are updated after the delegate has been told, and also when there is no delegate but a
  // graphics object is set.
  if (mGraphics) mGraphics->UpdatePeers(this, valIdx);
}

double IControl::NormalizedFromParamUnits(const IParam& param, double value) const
{
  // Constrain snaps a stepped value to its step and clamps it to the range.
  return ClampNormalized(param.ToNormalized(param.Constrain(value)));
}

// --- Prompts ---

void IControl::PromptUserInput(int valIdx)
{
  // A slot linked to a parameter the plug-in lacks has nothing to show or to set.
  const IParam* param = mPromptsDisabled ? nullptr : GetParam(valIdx);
  if (!param || !mGraphics) return;
  IRECT area = mRect;
  // Only the size of the 40 x 16 rectangle matters, as it is centred in mRect; its origin at 0 is
  // just a placeholder.
  if (param->NDisplayTexts() == 0) area = mRect.GetCentredInside(IRECT(0.0f, 0.0f, kPromptWidth, kPromptHeight));
  mGraphics->PromptUserInput(*this, area, valIdx);
  SetDirty(false);
}

void IControl::PromptUserInput(const IRECT& bounds, int valIdx)
{
  if (mPromptsDisabled || !GetParam(valIdx) || !mGraphics) return;
  mGraphics->PromptUserInput(*this, bounds, valIdx);
}

// --- Rectangles and flags ---

void IControl::SetRECT(const IRECT& bounds)
{
  mRect = bounds;
  // The pointer may no longer be over the new rectangle. Clearing the flag also lets the next
  // OnMouseOver count as an arrival and redraw.
  mMouseIsOver = false;
  // Runs last, so that an override lays out its contents from the new mRect.
  OnResize();
}

void IControl::SetTargetRECT(const IRECT& bounds)
{
  mTargetRect = bounds;
  mMouseIsOver = false;
}

void IControl::SetTargetAndDrawRECTs(const IRECT& bounds)
{
  mRect = mTargetRect = bounds;
  mMouseIsOver = false;
  OnResize();
}

void IControl::SetPTParameterHighlight(bool on, int colour)
{
  static const IColor kColours[] = {COLOR_RED, COLOR_BLUE, COLOR_GREEN, COLOR_YELLOW};
  if (colour >= 0 && colour < 4) mPTHighlightColor = kColours[colour];
  mPTHighlighted = on;
  SetDirty(false);
}

// --- Animation and gestures ---

const IClock& IControl::GetClock() const
{
  return mGraphics ? mGraphics->GetClock() : SteadyClock();
}

void IControl::SetAnimation(ControlActionFunc func, double durationMs)
{
  mAnimationFunc = std::move(func);
  StartAnimation(durationMs);
}

void IControl::StartAnimation(double durationMs)
{
  mAnimationStart = GetClock().Milliseconds();
  mAnimationDuration = durationMs;
}

double IControl::GetAnimationProgress() const
{
  if (!mAnimationFunc) return 0.0;
  // The result runs past 1: started at 1000 ms with a duration of 250, it gives 1.2 at 1300.
  // Animate does not stop there, so the animation function has to test for 1 and call
  // OnEndAnimation itself.
  return (GetClock().Milliseconds() - mAnimationStart) / mAnimationDuration;
}

void IControl::Animate()
{
  if (!mAnimationFunc) return;
  // A copy runs: the function may end or replace the animation, which would destroy it while it runs.
  const ControlActionFunc func = mAnimationFunc;
  func(this);
}

IControl* IControl::AttachGestureRecognizer(EGestureType type, GestureFunc func)
{
  // On a std::map, emplace leaves an existing entry alone, so a second function for the same type
  // is discarded.
  mGestureFuncs.emplace(type, std::move(func));
  if (mGraphics) mGraphics->AttachGestureRecognizer(type);
  return this;
}

void IControl::DrawPTHighlight(IGraphics& g)
{
  // The dot follows the target rectangle, not mRect: for a target from (0, 0) to (100, 50) its
  // centre is (95, 5).
  if (mPTHighlighted) g.FillCircle(mPTHighlightColor, mTargetRect.R - 5.0f, mTargetRect.T + 5.0f, 2.0f);
}

} // namespace iplugin::igraphics
